// The main window's layout as plain arithmetic: where each control stands, in pixels at a DPI,
// for a client size and the positions that the last window resize or splitter drag left. It
// knows nothing of windows, so its rules are tested on every system.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <vector>

namespace vantorel::main_window {

// The layout's numbers, in layout units (pixels at 96 DPI).
inline constexpr int kClientWidth = 1000;  // at start, and the least size
inline constexpr int kClientHeight = 800;
inline constexpr int kHeaderHeight = 60;
inline constexpr int kHeaderLabelX = 362;  // until the first resize centres it on the demo list's edge
inline constexpr int kHeaderLabelWidth = 80;
inline constexpr int kHeaderLabelHeight = 26;
inline constexpr int kLicPanelWidth = 497;  // until the first resize halves the window
inline constexpr int kSplitterWidth = 6;
inline constexpr int kSplitterMinSize = 20;
inline constexpr int kFooterLayoutHeight = 128;  // until FormCreate sets the footer's height
inline constexpr int kFooterHeight = 80;         // room for three rows
inline constexpr int kFooterTopMargin = 8;
inline constexpr int kFooterRowHeight = 22;
inline constexpr int kFooterButtonWidth = 33;
inline constexpr int kFooterBoxGap = 4;  // between a row's "..." button and its check box
inline constexpr std::size_t kFooterRowCount = 5;  // VST3, VST2, AAX, AU and LUNA
inline constexpr int kKeepColumnWidth = 45;
inline constexpr int kLicNameColumnWidth = 317;  // until the first resize
inline constexpr int kDemoNameColumnWidth = 329;
inline constexpr int kNameColumnInset = 20;  // a name column is this much narrower than its list
// A position that no resize has set yet: the layout's own position holds.
inline constexpr int kNotResizedYet = -1;

// Layout units in pixels at a DPI, rounded to the nearest pixel and halves away from zero, as
// the system's MulDiv rounds them.
[[nodiscard]] int Scaled(int units, int dpi);

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    [[nodiscard]] bool Empty() const noexcept { return right <= left || bottom <= top; }
    bool operator==(const Rect&) const = default;
};

enum class Anchor {
    Left,      // keeps its distance from the window's left edge
    Right,     // keeps its distance from the window's right edge
    DemoEdge,  // at the demo list's left edge, where the last window resize put it
};

// Where a header button stands: layout units from the band's top-left corner.
struct ButtonPlace {
    int x, y, width, height;
    Anchor anchor = Anchor::Left;
};

struct Placement {
    int dpi = 96;
    int clientWidth = 0, clientHeight = 0;
    // Pixels, or kNotResizedYet.
    int licPanelWidth = kNotResizedYet;
    int headerLabelX = kNotResizedYet;
    int selectAllDemoX = kNotResizedYet;
    int footerHeight = kFooterHeight;                // layout units
    std::array<bool, kFooterRowCount> rowShown{};  // the footer's rows, top to bottom
};

struct Layout {
    std::vector<Rect> headerButtons;  // in the order of the places given
    Rect headerLabel, header, footer, licList, splitter, demoList;
    std::array<Rect, kFooterRowCount> editPathButtons{}, pathBoxes{};  // empty for hidden rows
    int keepColumnWidth = 0;
    int nameColumnInset = 0;  // a name column is this much narrower than its list
};

[[nodiscard]] Layout LayOut(const Placement& placement, std::span<const ButtonPlace> headerButtons);

// What a window resize sets, in pixels.
struct ResizedPositions {
    int licPanelWidth;
    int headerLabelX;
    int selectAllDemoX;
};

// The positions after the window took an outer width: the licensed list half of it, the demo
// list's Reverse at that list's left edge and the version label centred on that edge.
[[nodiscard]] ResizedPositions PositionsAfterResize(int outerWidth, int dpi);

// The licensed list's width after the splitter was dragged to x (client pixels): each list keeps
// at least kSplitterMinSize, and the licensed list keeps it even in a window too narrow for both.
[[nodiscard]] int LicPanelWidthAfterDrag(int x, int clientWidth, int dpi);

}  // namespace vantorel::main_window
