/*
 * Turns a Placement into pixel rectangles for the main window's controls. LayOut scales each
 * layout unit through Scaled and stacks the header band, the footer's shown rows and the two lists
 * with the splitter between them, preferring any pixel position a resize or drag stored over the
 * layout's own. PositionsAfterResize and LicPanelWidthAfterDrag compute those stored positions.
 */
#include "ui/main_layout.h"

#include <algorithm>

namespace vantorel::main_window {

namespace {

// Takes a width and height and returns right and bottom edges.
Rect RectAt(int x, int y, int width, int height) { return Rect{x, y, x + width, y + height}; }

}  // namespace

int Scaled(int units, int dpi)
{
    const long long product = static_cast<long long>(units) * dpi;
    // Integer division truncates toward zero, so adding or subtracting 48 (half of 96) rounds
    // halves away from zero: 6 units at 120 DPI is 7.5, giving 768 / 96 = 8, and -6 gives -8.
    return static_cast<int>((product >= 0 ? product + 48 : product - 48) / 96);
}

Layout LayOut(const Placement& p, std::span<const ButtonPlace> headerButtons)
{
    auto px = [&p](int units) { return Scaled(units, p.dpi); };
    const int W = p.clientWidth, H = p.clientHeight;
    Layout l;
    // Right-anchored buttons keep the distance from the right edge that they have in the layout.
    const int rightShift = W - px(kClientWidth);
    for (const ButtonPlace& b : headerButtons) {
        int x = px(b.x);
        if (b.anchor == Anchor::Right) x += rightShift;
        // A stored DemoEdge position is already in pixels, so it replaces the scaled x unscaled.
        if (b.anchor == Anchor::DemoEdge && p.selectAllDemoX != kNotResizedYet) x = p.selectAllDemoX;
        l.headerButtons.push_back(RectAt(x, px(b.y), px(b.width), px(b.height)));
    }
    l.header = Rect{0, 0, W, px(kHeaderHeight)};
    const int labelX = p.headerLabelX != kNotResizedYet ? p.headerLabelX : px(kHeaderLabelX);
    l.headerLabel = RectAt(labelX, 0, px(kHeaderLabelWidth), px(kHeaderLabelHeight));

    // footerHeight is in layout units, unlike the stored pixel positions.
    const int footerTop = H - px(p.footerHeight);
    l.footer = Rect{0, footerTop, W, H};
    const int buttonW = px(kFooterButtonWidth), rowH = px(kFooterRowHeight), boxX = buttonW + px(kFooterBoxGap);
    int rowY = footerTop + px(kFooterTopMargin);
    for (std::size_t i = 0; i < p.rowShown.size(); ++i) {
        if (!p.rowShown[i]) continue;  // hidden rows take no room
        l.editPathButtons[i] = RectAt(0, rowY, buttonW, rowH);
        // Each path box runs to the window's right edge, never below zero width.
        l.pathBoxes[i] = RectAt(boxX, rowY, std::max(0, W - boxX), rowH);
        rowY += rowH;
    }

    const int top = l.header.bottom;
    // A window shorter than header plus footer gives the lists zero height rather than negative.
    const int listH = std::max(0, footerTop - top);
    const int splitW = px(kSplitterWidth);
    const int licW = p.licPanelWidth != kNotResizedYet ? p.licPanelWidth : px(kLicPanelWidth);
    l.licList = RectAt(0, top, licW, listH);
    l.splitter = RectAt(licW, top, splitW, listH);
    l.demoList = RectAt(licW + splitW, top, std::max(0, W - licW - splitW), listH);
    l.keepColumnWidth = px(kKeepColumnWidth);
    l.nameColumnInset = px(kNameColumnInset);
    return l;
}

ResizedPositions PositionsAfterResize(int outerWidth, int dpi)
{
    // A window has whole pixels, so an odd width leaves the extra pixel to the demo list.
    const int licW = outerWidth / 2;
    const int demoX = licW + Scaled(kSplitterWidth, dpi);
    // The label's x is half its width left of the demo list's edge, centring it there.
    return {licW, demoX - Scaled(kHeaderLabelWidth / 2, dpi), demoX};
}

int LicPanelWidthAfterDrag(int x, int clientWidth, int dpi)
{
    const int minSize = Scaled(kSplitterMinSize, dpi);
    const int maxX = clientWidth - Scaled(kSplitterWidth, dpi) - minSize;
    // max keeps the upper bound at or above the lower, as std::clamp requires: with a client of 30
    // at 96 DPI, maxX is 4 and the result is always 20.
    return std::clamp(x, minSize, std::max(minSize, maxX));
}

}  // namespace vantorel::main_window
