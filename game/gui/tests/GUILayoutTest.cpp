/*
 * Checks how a GUILayout places, nests, hit tests and restores its elements, and how GUIMgr loads
 * layouts from a folder. Most tests describe a small layout in JSON, pass it to Add, which returns
 * its index, and read the result back as element words or zone rectangles. Words stay in the
 * layout's own units, while zone rectangles are in screen units after scale, anchor and offset.
 * The screen is set before Add because stretching is already done when Add returns, and zones are
 * rebuilt after a change that affects them.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/LayoutScreen.h"
#include "game/gui/tests/LayoutTestSupport.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

using game::GUILayout;
using game::GUIMgr;
using guitest::LayoutTest;
namespace w = game::layout_word;

class GUILayoutTest : public LayoutTest {
protected:
    void Put(const std::string& name, const std::vector<std::uint8_t>& bytes) { m_dir.Put(name, bytes); }
    kesto_test::TempDir m_dir;
};

// No anchor and no stretch are given, so the rectangle comes straight from these numbers.
const char* const kZoneExample =
    R"({"elements": [{"type": "zone", "id": 7, "x": 100, "y": 50, "width": 40, "height": 30, "silent": true}]})";

TEST_F(GUILayoutTest, FilesWrittenByTheToolLoadByNumberWithGapsAndBadFilesEmpty) {
    Put("level1.layers", Bytes(kZoneExample));
    Put("level2.layers", {});
    Put("level3.layers", {2, 0, 0, 0, 0xFF, 0xFF});  // a negative count
    // level4 is missing; level5 makes the folder hold four files.
    Put("level5.layers", Bytes(R"({"elements": [{"type": "box"}, {"type": "box"}]})"));
    GUIMgr& mgr = *GUIMgr::GetInstance();
    // The number of files sets how far the loader counts. Files 1, 2, 3 and 5 make four, so
    // numbers 1 to 4 are tried and land at indexes 0 to 3. Number 4 becomes an empty layout that
    // keeps the numbering intact, and level5 with its two boxes is never reached.
    EXPECT_EQ(mgr.LoadLayouts(m_dir.Path()), 4);
    ASSERT_NE(mgr.GetLayout(0), nullptr);
    EXPECT_EQ(mgr.GetLayout(0)->GetElementCount(), 1);
    EXPECT_EQ(mgr.GetLayout(1)->GetElementCount(), 0);
    EXPECT_EQ(mgr.GetLayout(2)->GetElementCount(), 0);
    EXPECT_EQ(mgr.GetLayout(3)->GetElementCount(), 0);  // number 4: no file
    EXPECT_EQ(mgr.GetLayout(4), nullptr);
    EXPECT_EQ(mgr.GetLayout(-1), nullptr);

    // The zone record example: a silent, enabled 40 x 30 zone at (100, 50).
    GUILayout& layout = *mgr.GetLayout(0);
    ASSERT_EQ(layout.GetZoneCount(), 1);
    EXPECT_EQ(layout.GetZoneElementIndex(0), 0);
    EXPECT_TRUE(layout.IsZoneSilent(0));
    EXPECT_EQ(layout.GetElementAnchor(0), 0);
    const GUILayout::ZoneRect r = layout.GetZoneRect(0);
    EXPECT_FLOAT_EQ(r.left, 100);
    EXPECT_FLOAT_EQ(r.top, 50);
    EXPECT_FLOAT_EQ(r.right, 140);
    EXPECT_FLOAT_EQ(r.bottom, 80);
    // Edges belong to the zone: (100, 80) is its bottom left corner and still hits, while x = 141
    // is just past the right edge at 140.
    EXPECT_TRUE(layout.HitTestZone(0, 100, 80));
    EXPECT_FALSE(layout.HitTestZone(0, 141, 60));

    // Loading again replaces every layout.
    EXPECT_EQ(mgr.LoadLayouts(m_dir.Path()), 4);
    // Four and not eight: the second load doesn't append.
    EXPECT_EQ(mgr.GetLayoutCount(), 4);
}

TEST_F(GUILayoutTest, StretchAndAnchorsFollowTheScreen) {
    struct Case {
        float width, height, scale;
        int flags;
        int x, boxWidth;
    };
    // 1136 is 176 wider than the 960 the layouts are drawn for, and a stretched box grows by all
    // of that, 560 + 176 = 736. Flag 1 moves the left edge out, 200 - 176 = 24; flag 2 moves the
    // right edge and keeps x. Both together share the growth, 200 - 88 = 112. The last two screens
    // have no extra width to give.
    const Case cases[] = {
        {1136, 640, 1, 3, 112, 736}, {1136, 640, 1, 2, 200, 736}, {1136, 640, 1, 1, 24, 736},
        {1136, 640, 1, 0, 200, 560}, {960, 640, 1, 3, 200, 560},  {480, 320, 1, 3, 200, 560},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " flags " + std::to_string(c.flags));
        SetScreen(c.width, c.height, c.scale);
        const int index = Add(R"({"elements": [{"type": "box", "x": 200, "y": 10, "width": 560, "height": 20,
                                  "stretch": )" +
                              std::to_string(c.flags) + "}]}");
        GUILayout& layout = Layout(index);
        EXPECT_EQ(layout.GetWord(0, game::kLayoutWordX), c.x);
        EXPECT_EQ(layout.GetWord(0, w::kBoxWidth), c.boxWidth);
        EXPECT_EQ(layout.GetWord(0, w::kBoxHeight), 20);  // no vertical flag
    }

    // 480 x 320: exact, halved, never anchored.
    SetScreen(480, 320, 1);
    EXPECT_FLOAT_EQ(GUILayout::GetUIScale(), 0.5f);
    int index = Add(R"({"elements": [{"type": "zone", "x": 100, "y": 50, "width": 40, "height": 30,
                        "anchor": "bottomRight"}]})");
    GUILayout::ZoneRect r = Layout(index).GetZoneRect(0);
    // Half of 100; the bottom is half of 50 + 30. The anchor adds nothing here.
    EXPECT_FLOAT_EQ(r.left, 50);
    EXPECT_FLOAT_EQ(r.bottom, 40);

    // 2048 x 1536 at content scale 2: scale 2, anchor 8 adds (128, 256) after scaling.
    SetScreen(2048, 1536, 2);
    // At scale 2 the 960 x 640 design takes 1920 x 1280, which leaves the 128 and 256 that the
    // anchor adds. The left edge is 100 x 2 + 128 = 328 and the right edge 140 x 2 + 128 = 408.
    EXPECT_FLOAT_EQ(GUILayout::GetUIScale(), 2.0f);
    index = Add(R"({"elements": [{"type": "zone", "x": 100, "y": 50, "width": 40, "height": 30,
                    "anchor": "bottomRight"}]})");
    r = Layout(index).GetZoneRect(0);
    EXPECT_FLOAT_EQ(r.left, 328);
    EXPECT_FLOAT_EQ(r.top, 356);
    EXPECT_FLOAT_EQ(r.right, 408);
    float out[4];
    Layout(index).ScaleRectToScreen(0, 0, 10, 10, 8, out);
    // The output runs left, top, right, bottom: 10 x 2 + 128, then 10 x 2 + 256.
    EXPECT_FLOAT_EQ(out[2], 148);
    EXPECT_FLOAT_EQ(out[3], 276);
}

TEST_F(GUILayoutTest, NestedZonesCarryTheirLayoutAndSelfNestingStops) {
    // The first layout added gets index 0 and the parent index 1; the nested elements below refer
    // to these indexes.
    const int child = Add(R"({"elements": [{"type": "box"},
        {"type": "zone", "x": 5, "width": 10, "height": 10},
        {"type": "zone", "x": 50, "width": 10, "height": 10}]})");
    const int parent = Add(R"({"elements": [{"type": "zone", "width": 10, "height": 10},
        {"type": "nested", "layout": 0}, {"type": "nested", "layout": 1},
        {"type": "zone", "x": 90, "width": 10, "height": 10}]})");
    // The parent nests itself (element 2); the child made before the parent
    // existed gathers nothing from it.
    GUILayout& p = Layout(parent);
    p.RebuildTouchZones();
    ASSERT_EQ(p.GetZoneCount(), 4);
    // Zones are gathered in element order, with a nested layout's zones at its place. An element
    // index counts within the zone's own layout, so it means nothing without GetZoneLayout: here 1
    // and 2 belong to the child.
    const int elements[4] = {0, 1, 2, 3};
    GUILayout* layouts[4] = {&p, &Layout(child), &Layout(child), &p};
    for (int z = 0; z < 4; ++z) {
        EXPECT_EQ(p.GetZoneElementIndex(z), elements[z]) << z;
        EXPECT_EQ(p.GetZoneLayout(z), layouts[z]) << z;
    }
    EXPECT_EQ(p.GetZoneLayout(4), nullptr);
    EXPECT_EQ(p.GetZoneElementIndex(-1), -1);

    // Two layouts nesting each other: followed once each way.
    const int a =
        Add(R"({"elements": [{"type": "zone", "width": 1, "height": 1}, {"type": "nested", "layout": 3}]})");
    const int b =
        Add(R"({"elements": [{"type": "zone", "width": 1, "height": 1}, {"type": "nested", "layout": 2}]})");
    // Layout 3 didn't exist when this one was added, so its zones are picked up only by a rebuild.
    // The other layout was added second and needs none.
    Layout(a).RebuildTouchZones();
    EXPECT_EQ(Layout(a).GetZoneCount(), 2);
    // Drawing must stop at the cycle as well; following it without end would overflow the stack.
    Layout(a).Render();
    EXPECT_EQ(Layout(b).GetZoneCount(), 2);
}

TEST_F(GUILayoutTest, HitTestAddsTheOffsetOnceAndOnlyEnabledOneReacts) {
    SetScreen(960, 640, 1);
    const int index =
        Add(R"({"elements": [{"type": "zone", "x": 100, "y": 50, "width": 40, "height": 30}]})");
    GUILayout& layout = Layout(index);
    // Each coordinate goes to the nearest whole number, 9.6 up and 20.4 down.
    layout.RoundPosition(9.6f, 20.4f);
    EXPECT_FLOAT_EQ(layout.GetOffsetX(), 10);
    EXPECT_FLOAT_EQ(layout.GetOffsetY(), 20);
    layout.RebuildTouchZones();
    // With the offset (10, 20) the zone covers 110 to 150 by 70 to 100, and these two points are
    // opposite corners.
    EXPECT_TRUE(layout.HitTestZone(0, 110, 70));
    EXPECT_TRUE(layout.HitTestZone(0, 150, 100));
    EXPECT_FALSE(layout.HitTestZone(0, 105, 60));   // not yet inside once moved
    EXPECT_FALSE(layout.HitTestZone(0, 160, 110));  // where a second offset would put it
    // The enabled word is compared with exactly 1, so 2 counts as disabled just like 0.
    for (int enabled : {0, 2}) {
        layout.SetElementEnabled(0, enabled);
        EXPECT_FALSE(layout.HitTestZone(0, 120, 80)) << enabled;
    }
    layout.SetElementEnabled(0, 1);
    EXPECT_TRUE(layout.IsElementEnabled(0));
    EXPECT_TRUE(layout.HitTestZone(0, 120, 80));
}

TEST_F(GUILayoutTest, ButtonsAndResetRestoreTheFilesState) {
    SetScreen(1136, 640, 1);
    // The zone names its two sprites, elements 0 and 1, as its normal and pressed looks; pressing
    // swaps which one is visible.
    const int index = Add(R"({"elements": [
        {"name": "up", "type": "sprite", "id": 1},
        {"name": "down", "type": "sprite", "id": 2, "visible": false},
        {"type": "zone", "x": 10, "width": 40, "height": 30, "normal": "up", "pressed": "down", "resettable": true,
         "stretch": {"h": "centre"}},
        {"type": "sprite", "animation": 1, "frame": 5}]})");
    GUILayout& layout = Layout(index);
    EXPECT_EQ(layout.GetWord(3, w::kSpriteFrame), 0);  // an animated sprite starts at its first frame
    layout.SetButtonPressed(2, true);
    EXPECT_EQ(layout.GetWord(0, w::kSpriteVisible), 0);
    EXPECT_EQ(layout.GetWord(1, w::kSpriteVisible), 1);
    layout.ResetPressedButtons();
    EXPECT_EQ(layout.GetWord(0, w::kSpriteVisible), 1);
    EXPECT_EQ(layout.GetWord(1, w::kSpriteVisible), 0);
    layout.SetButtonPressed(2, true);
    // Hiding a button hides both looks, even while it is pressed, and disables its zone.
    layout.SetButtonVisible(2, false);
    EXPECT_EQ(layout.GetWord(0, w::kSpriteVisible), 0);
    EXPECT_EQ(layout.GetWord(1, w::kSpriteVisible), 0);
    EXPECT_FALSE(layout.IsElementEnabled(2));
    // The reset has to throw this position away but keep the offset set on the next line.
    layout.SetElementPosition(2, 300, 400);
    layout.RoundPosition(4, 6);

    layout.ResetAndRebuildZones();
    EXPECT_EQ(layout.GetWord(0, w::kSpriteVisible), 1);
    EXPECT_EQ(layout.GetWord(1, w::kSpriteVisible), 0);
    EXPECT_TRUE(layout.IsElementEnabled(2));
    // Stretched again from the file's x, with the current offset: 4 + 10 - 88.
    EXPECT_EQ(layout.GetWord(2, game::kLayoutWordX), -74);
    // The width from the file, 40, plus the 176 extra of a 1136 wide screen.
    EXPECT_EQ(layout.GetWord(2, w::kZoneWidth), 216);

    // Indexes from callers are checked.
    layout.SetWord(99, 2, 1);
    layout.SetWord(0, 500, 1);
    layout.SetButtonPressed(-1, true);
    layout.OffsetElement(7, 1, 1);
    EXPECT_EQ(layout.GetWord(-1, 0), 0);
    EXPECT_EQ(layout.GetElement(4), nullptr);
    // Returns the element's index, not its id: the sprite with id 2 is element 1.
    EXPECT_EQ(layout.FindElementById(2), 1);
    EXPECT_EQ(layout.FindElementById(77), -1);
}

}  // namespace
