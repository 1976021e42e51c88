/*
 * Tests the main window's layout arithmetic without any window. Scaled turns design units into
 * pixels for a DPI, and LayOut places every control from a Placement and a list of header buttons.
 * PositionsAfterResize gives the split and demo-edge positions after a resize, and
 * LicPanelWidthAfterDrag clamps a splitter drag. Expected rectangles are built from Scaled values
 * so each check holds at every DPI tried. The Placement's pixel fields (list width, label x,
 * demo-edge x) are used as given.
 */
#include "ui/main_layout.h"

#include <gtest/gtest.h>

#include <array>

namespace vantorel::main_window {
namespace {

// One button of each anchor: the Donate button, the Filter button, the demo list's Reverse.
constexpr std::array<ButtonPlace, 3> kButtons{{
    {4, 4, 75, 25, Anchor::Left},
    {806, 4, 60, 51, Anchor::Right},
    {457, 30, 75, 25, Anchor::DemoEdge},
}};

TEST(MainLayout, ScalesToTheNearestPixelWithHalvesAwayFromZero)
{
    struct Case {
        int units, dpi, pixels;
    };
    // Units times DPI over 96, rounded: 45 at 144 is 67.5 and becomes 68, and -6 at 120 is -7.5
    // and becomes -8, away from zero. 33 at 168 is 57.75 and becomes 58.
    for (const Case c : {Case{1000, 96, 1000}, Case{0, 144, 0}, Case{45, 144, 68}, Case{6, 120, 8}, Case{-6, 120, -8},
                         Case{1, 144, 2}, Case{33, 168, 58}, Case{22, 120, 28}, Case{497, 192, 994}})
        EXPECT_EQ(Scaled(c.units, c.dpi), c.pixels) << c.units << " at " << c.dpi;
}

TEST(MainLayout, EveryNumberFollowsTheDpi)
{
    for (const int dpi : {96, 144}) {
        SCOPED_TRACE(dpi);
        auto px = [dpi](int units) { return Scaled(units, dpi); };
        for (const int extra : {0, 101}) {  // the least window, and one a little wider
            Placement p;
            p.dpi = dpi;
            // The window is px(1000) wide plus extra, so only right-anchored items should move by
            // extra.
            p.clientWidth = px(1000) + extra;
            p.clientHeight = px(800);
            // These three are pixels, not units: the layout takes them unscaled, so the expected
            // rects below use them as they are.
            p.licPanelWidth = 510;
            p.headerLabelX = 476;
            p.selectAllDemoX = 516;
            // Three path rows shown and rows 3 and 4 hidden, so the loop below checks only rows 0
            // to 2.
            p.rowShown = {true, true, true, false, false};
            const Layout l = LayOut(p, kButtons);

            EXPECT_EQ(l.header, (Rect{0, 0, p.clientWidth, px(60)}));
            // The footer is the bottom 80 units; the path rows start 8 units into it, 22 units
            // each.
            EXPECT_EQ(l.footer, (Rect{0, p.clientHeight - px(80), p.clientWidth, p.clientHeight}));
            for (int i = 0; i < 3; ++i) {
                const int top = l.footer.top + px(8) + i * px(22);
                EXPECT_EQ(l.editPathButtons[i], (Rect{0, top, px(33), top + px(22)})) << i;
                // Each path box starts 4 units right of its 33-unit edit button and runs to the
                // client's right edge.
                EXPECT_EQ(l.pathBoxes[i], (Rect{px(33) + px(4), top, p.clientWidth, top + px(22)})) << i;
            }
            // The 8-unit margin plus three 22-unit rows use 74 of the footer's 80 units, so the
            // last row ends inside the window.
            EXPECT_LE(l.pathBoxes[2].bottom, p.clientHeight);

            // The lic list, splitter and demo list share the band between header and footer; the
            // 6-unit splitter starts at licPanelWidth.
            EXPECT_EQ(l.licList, (Rect{0, l.header.bottom, 510, l.footer.top}));
            EXPECT_EQ(l.splitter, (Rect{510, l.header.bottom, 510 + px(6), l.footer.top}));
            EXPECT_EQ(l.demoList, (Rect{510 + px(6), l.header.bottom, p.clientWidth, l.footer.top}));
            EXPECT_EQ(l.keepColumnWidth, px(45));
            EXPECT_EQ(l.nameColumnInset, px(20));

            ASSERT_EQ(l.headerButtons.size(), kButtons.size());
            EXPECT_EQ(l.headerButtons[0], (Rect{px(4), px(4), px(4) + px(75), px(4) + px(25)}));
            // The right-anchored button keeps its distance from the right edge, so it moves by
            // extra.
            EXPECT_EQ(l.headerButtons[1], (Rect{px(806) + extra, px(4), px(806) + extra + px(60), px(4) + px(51)}));
            // The demo-edge button's left is selectAllDemoX as given; only its top and size scale.
            EXPECT_EQ(l.headerButtons[2], (Rect{516, px(30), 516 + px(75), px(30) + px(25)}));
            // The label sits at headerLabelX and is 80 units wide and 26 high.
            EXPECT_EQ(l.headerLabel, (Rect{476, 0, 476 + px(80), px(26)}));
        }
    }
}

TEST(MainLayout, BeforeTheFirstResizeTheLayoutsOwnPositionsHold)
{
    // Only the DPI and client size are set, so the three pixel positions keep their defaults and
    // the layout uses the design positions 497, 362 and 457, scaled for 144 DPI.
    Placement p;
    p.dpi = 144;
    p.clientWidth = 1500;
    p.clientHeight = 1200;
    const Layout l = LayOut(p, kButtons);
    EXPECT_EQ(l.licList.right, Scaled(497, 144));
    EXPECT_EQ(l.headerLabel.left, Scaled(362, 144));
    EXPECT_EQ(l.headerButtons[2].left, Scaled(457, 144));
}

TEST(MainLayout, HiddenRowsTakeNoRoomAndStayEmpty)
{
    Placement p;
    p.clientWidth = 1000;
    p.clientHeight = 800;
    // Rows 1 and 3 are hidden, so row 2 must follow row 0 directly and row 4 must follow row 2.
    p.rowShown = {true, false, true, false, true};
    // No header buttons are passed, so headerButtons comes back empty.
    const Layout l = LayOut(p, {});
    EXPECT_EQ(l.pathBoxes[2].top, l.pathBoxes[0].bottom);
    EXPECT_EQ(l.pathBoxes[4].top, l.pathBoxes[2].bottom);
    EXPECT_EQ(l.editPathButtons[4].top, l.pathBoxes[4].top);
    for (const int hidden : {1, 3}) {
        EXPECT_TRUE(l.pathBoxes[hidden].Empty()) << hidden;
        EXPECT_TRUE(l.editPathButtons[hidden].Empty()) << hidden;
    }
    EXPECT_TRUE(l.headerButtons.empty());
}

TEST(MainLayout, AResizeHalvesTheWindowAndPutsTheDemoControlsAtTheDemoListsEdge)
{
    for (const int dpi : {96, 144}) {
        for (const int outer : {1016, 1017}) {  // an odd width leaves its extra pixel to the demo list
            // The lic panel takes half the outer width rounded down, whatever the DPI: 1016 and
            // 1017 both give 508.
            const ResizedPositions p = PositionsAfterResize(outer, dpi);
            EXPECT_EQ(p.licPanelWidth, 508) << outer;
            EXPECT_EQ(p.selectAllDemoX, 508 + Scaled(6, dpi)) << outer;
            // The header label starts 40 units left of the demo controls, which start a splitter's
            // width past the lic panel.
            EXPECT_EQ(p.headerLabelX + Scaled(40, dpi), p.selectAllDemoX) << outer;
        }
    }
}

// At 96 DPI a width of 1000 allows at most 1000 - 6 - 20 = 974, so 990 becomes 974; at 144 DPI the
// limit is 1500 - 9 - 30 = 1461. With a client only 40 wide the upper bound, 14, is below the
// least width of 20, and the left list's least width wins.
TEST(MainLayout, ASplitterDragLeavesEachListItsLeastWidth)
{
    struct Case {
        int x, clientWidth, dpi, licWidth;
    };
    // At 96 DPI the splitter is 6 wide and each list keeps 20; at 144 DPI 9 and 30.
    for (const Case c : {Case{400, 1000, 96, 400}, Case{5, 1000, 96, 20}, Case{-50, 1000, 96, 20},
                         Case{990, 1000, 96, 974}, Case{974, 1000, 96, 974}, Case{10, 1500, 144, 30},
                         Case{1490, 1500, 144, 1461}, Case{30, 40, 96, 20}})
        EXPECT_EQ(LicPanelWidthAfterDrag(c.x, c.clientWidth, c.dpi), c.licWidth)
            << c.x << " in " << c.clientWidth << " at " << c.dpi;
}

// A client area smaller than the layout (a minimised window's, or one squeezed by a tiny screen)
// gives no control a negative size.
TEST(MainLayout, ATinyClientAreaGivesNoNegativeSizes)
{
    // The lic width of 400 is already wider than the 20-pixel client, so the demo list and the
    // path boxes have no room at all.
    Placement p;
    p.clientWidth = 20;
    p.clientHeight = 30;
    p.licPanelWidth = 400;
    p.rowShown = {true, true, true, false, false};
    const Layout l = LayOut(p, kButtons);
    for (const Rect& r : {l.licList, l.splitter, l.demoList, l.pathBoxes[0], l.pathBoxes[2]}) {
        EXPECT_GE(r.right, r.left);
        EXPECT_GE(r.bottom, r.top);
    }
    // With no room left, the demo list and the first path box must come out empty rather than
    // inverted.
    EXPECT_TRUE(l.demoList.Empty());
    EXPECT_TRUE(l.pathBoxes[0].Empty());
}

}  // namespace
}  // namespace vantorel::main_window
