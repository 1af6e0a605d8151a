// What an element draws over itself: the progress bar (its kinds, easing,
// fade-out and place, drawn through a recording bar), the bar's text, the
// status icon under the bar and the bonus texts (through recording fonts),
// by device class and in a popup.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/gen/CMineralSourceEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "game/contracts/ElementBar.h"
#include "game/contracts/FontText.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/map/IsoRenderer.h"
#include "game/map/MapElement.h"
#include "game/map/MineralSource.h"
#include "game/map/tests/TownTestSupport.h"
#include "game/map/tests/WorkerBuildingSupport.h"

namespace {

using game::CMapElement;
using kesto::core::Vector2f;

// 40 x 30 pixels standing on its anchor: the sprite's top is 30 above it.
const char* const kTallSprite = R"({
  "modules": [{"x": 0, "y": 0, "width": 40, "height": 30}],
  "frameModules": [{"module": 0, "x": -20, "y": -30}],
  "frames": [{"count": 1}],
  "animationFrames": [{"frame": 0, "time": 1}],
  "animations": [{"count": 1}]
})";

// A bar 50 x 8 pixels that records what it is told.
class FakeBar : public game::IElementBar {
public:
    explicit FakeBar(const game::SElementBarSpec& made) : spec(made) {}
    // Overwrites the frames in the stored spec, so a test reads the current art from spec in both
    // cases: after making and after a change of kind. The counter leaves out the frames given at
    // construction, so 0 means the bar still has the ones it was made with.
    void SetFrames(int background, int fill) override {
        spec.backgroundAnimation = background;
        spec.fillAnimation = fill;
        ++frameChanges;
    }
    void SetMaxValue(float maximum) override { spec.maximum = maximum; }
    // SetValue and SetTarget both store the number and differ only in jumped, which is how a test
    // tells an immediate change from an eased one. Resets and maximum are recorded apart, so value
    // stays exactly what the element last sent.
    void SetValue(float v) override {
        value = v;
        jumped = true;
    }
    void SetTarget(float v) override {
        value = v;
        jumped = false;
    }
    void ResetDisplayedValue() override { ++resets; }
    void StartFadeOut() override { fading = true; }
    void StopFadeOut() override { fading = false; }
    void Update(int elapsedMs) override { updated += elapsedMs; }
    int GetAlpha() const override { return alpha; }
    float GetWidth() const override { return 50.0f; }
    float GetHeight() const override { return 8.0f; }
    // The position is that of the last Draw, (0, 0) or whatever Vector2f starts with before that,
    // so a test must draw the bar before it compares anything with its place.
    float GetX() const override { return drawnAt.x; }
    float GetY() const override { return drawnAt.y; }
    void Draw(float x, float y) override {
        drawnAt = Vector2f(x, y);
        ++draws;
    }

    game::SElementBarSpec spec;
    // Starts at a value the tests do not send, so a bar that was given no value can be told from
    // one set to 0.
    float value = -1.0f;
    bool jumped = false;
    // Starts true, the opposite of a shown bar, so reading false proves that StopFadeOut was
    // really called.
    bool fading = true;
    int frameChanges = 0;
    int resets = 0;
    int updated = 0;
    int alpha = 255;
    int draws = 0;
    Vector2f drawnAt;
};

// Borrowed pointers, in the order the bars were made. The receiver of the unique_ptr owns each
// bar, so an entry dangles once its element drops the bar or dies; clear the list before relying
// on it again.
std::vector<FakeBar*> g_bars;

// The session's bar maker: fake bars, each kept in g_bars.
class FakeBars : public game::IElementBarMaker {
public:
    std::unique_ptr<game::IElementBar> Make(const game::SElementBarSpec& spec) override {
        auto bar = std::make_unique<FakeBar>(spec);
        // The raw pointer has to be taken before the return hands the ownership over to the
        // caller.
        g_bars.push_back(bar.get());
        return bar;
    }
};
FakeBars g_barMaker;

struct DrawnText {
    std::string font;
    std::string text;
    game::TextDraw draw;
};

class RecordingFonts : public game::NoFontText {
public:
    // Puts the slot number in the name, so an expected "font2" proves that the element asked for
    // slot 2. The second argument is ignored and has no influence on the checks.
    std::string GetFontName(int slot, int) override { return "font" + std::to_string(slot); }
    void DrawString(const std::string& font, const std::string& text, const game::TextDraw& draw) override {
        texts.push_back({font, text, draw});
    }
    std::vector<DrawnText> texts;
};

class DrawnElement : public towntest::PlainElement {
public:
    using PlainElement::PlainElement;
    // The player gets a borrowed sprite, which must outlive the element. The rectangle is
    // refreshed after the sprite is set because the bar, the icon and the texts are placed from
    // the sprite's top edge.
    void ShowSprite(kesto::Pellis::ASprite* sprite) {
        SetSprite(std::make_unique<game::SpritePlayer>(sprite, 0.0f, 0.0f));
        RefreshSpriteRect();
    }
};

class ElementDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The pointers left by an earlier test belong to a town that no longer exists, so they go
        // before anything can call Bar().
        g_bars.clear();
        game::CIsoRenderer& iso = *town.Map().GetIsoRenderer();
        iso.SetScreenSize(800.0f, 600.0f);
        iso.SetDrawBackend(&backend);
        auto made = std::make_unique<DrawnElement>(
            *towntest::TownFixture::Record(MakeEntityTag("DECO"), towntest::kLog, 4, 6, 9), &town.Map());
        // Taken before the move below, which leaves made empty. The map owns the element from then
        // on, and element is valid only while the map keeps it.
        element = made.get();
        town.Map().AddElement(std::move(made), false);
        sprite = maptest::MakeSprite(kTallSprite);
        element->ShowSprite(sprite.get());
    }
    FakeBar* Bar() const { return g_bars.empty() ? nullptr : g_bars.back(); }
    // Uses the same origin and zoom as the Draw calls in the tests, so the expected places follow
    // from the element's own projection and hold no hard-coded tile arithmetic.
    Vector2f ScreenAt() const { return element->GetScreenPositionAt(kOrigin.x, kOrigin.y, kZoom); }

    static constexpr float kZoom = 2.0f;
    const Vector2f kOrigin = Vector2f(100.0f, 50.0f);
    // The sprite and backend outlive the town's elements.
    std::unique_ptr<maptest::TableSprite> sprite;
    maptest::RecordingBackend backend;
    RecordingFonts fonts;
    // Declared after fonts, because its initialiser binds them, and after the sprite and backend:
    // members are destroyed in reverse order, so the town and its elements go first.
    towntest::TownFixture town{game::Session{.elementBarMaker = g_barMaker, .fontText = fonts}};
    DrawnElement* element = nullptr;
};

// Walks through the bar kinds. Type 3 is the one that changes its file on a large screen, type 1
// keeps its own there, and the types just outside 0 to 3 must give no bar at all instead of a
// default one.
TEST_F(ElementDrawTest, EachBarTypeHasItsArtAndOtherTypesShowNone) {
    struct Case {
        int type;
        bool largeScreen;
        const char* file;  // null: no bar
        int background;
        int fill;
    };
    const Case cases[] = {
        {0, false, "productionicons.bsprite", 3, 6},
        {1, false, "ui/energy_bar.bsprite", 0, 3},
        {2, false, "productionicons.bsprite", 12, 15},
        {3, false, "productionicons.bsprite", 24, 27},
        {3, true, "productionicons_2048.bsprite", 24, 27},
        {1, true, "ui/energy_bar.bsprite", 0, 3},
        {4, false, nullptr, 0, 0},
        {-1, false, nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Has to be set before the bar is made, since the file name is chosen from it at that
        // moment.
        town.host.largeScreen = c.largeScreen;
        // A new element for each case, never added to the map, so no bar or kind is carried over
        // from the case before and the fixture's element still has no bar for the checks after the
        // loop.
        auto fresh = std::make_unique<DrawnElement>(
            *towntest::TownFixture::Record(MakeEntityTag("DECO"), towntest::kLog, 20, 20), &town.Map());
        g_bars.clear();
        fresh->ShowProgressBar(3, 9, c.type, nullptr, nullptr);
        if (c.file == nullptr) {
            EXPECT_EQ(Bar(), nullptr);
            EXPECT_EQ(fresh->GetProgressBar(), nullptr);
            continue;
        }
        ASSERT_NE(Bar(), nullptr);
        EXPECT_EQ(Bar()->spec.file, c.file);
        EXPECT_EQ(Bar()->spec.backgroundAnimation, c.background);
        EXPECT_EQ(Bar()->spec.fillAnimation, c.fill);
        EXPECT_EQ(Bar()->spec.maximum, 9.0f);
        EXPECT_FALSE(Bar()->fading) << "shown";
        EXPECT_EQ(fresh->GetProgressBarType(), c.type);
    }

    // A read-only town island shows none; a read-only sample town does.
    town.Map().SetReadOnly(true);
    // Both flags are needed to suppress the bar: the map is still read-only in the second half,
    // where only the town island flag is cleared and the same call makes a bar.
    town.Map().SetOnTownIsland(true);
    g_bars.clear();
    element->ShowProgressBar(1, 2, 0, nullptr, nullptr);
    EXPECT_EQ(Bar(), nullptr);
    town.Map().SetOnTownIsland(false);
    element->ShowProgressBar(1, 2, 0, nullptr, nullptr);
    EXPECT_NE(Bar(), nullptr);
}

// Follows one bar through its life: shown, timed out, shown again as another kind, held back by
// the information window and dropped on unload. The steps build on each other, so their order
// matters.
TEST_F(ElementDrawTest, TheBarEasesOrJumpsAndFadesOut400MsAfterItsLastValue) {
    element->ShowProgressBar(5, 10, 0, "5/10", "bar font");
    // The reference stays good across the later ShowProgressBar calls because the element keeps
    // its bar and only changes its frames; the size check on g_bars below confirms it.
    FakeBar& bar = *Bar();
    EXPECT_EQ(bar.value, 5.0f);
    EXPECT_FALSE(bar.jumped) << "type 0 eases";
    EXPECT_EQ(element->GetProgressBarTimeLeft(), 400);

    // 399 of the 400 ms are used up, one short of the limit. The bar is still shown and has
    // received the same elapsed time for its own easing.
    element->Update(399);
    EXPECT_EQ(bar.updated, 399);
    EXPECT_FALSE(bar.fading);
    element->Update(1);
    EXPECT_TRUE(bar.fading) << "400 ms without a new value";
    // Pass 5 is the one that draws the bar and its text, as the placement test shows, so an empty
    // list here means the text was held back and not that the wrong pass was drawn.
    element->Draw(kOrigin.x, kOrigin.y, kZoom, 5);
    EXPECT_TRUE(fonts.texts.empty()) << "a fading bar loses its text";

    // A new kind: its frames, the shown value from 0, a jump for type 3.
    element->ShowProgressBar(700, 3000, 3, nullptr, nullptr);
    ASSERT_EQ(g_bars.size(), 1u) << "the bar is kept";
    EXPECT_EQ(bar.frameChanges, 1);
    EXPECT_EQ(bar.spec.backgroundAnimation, 24);
    EXPECT_EQ(bar.resets, 1);
    EXPECT_EQ(bar.spec.maximum, 3000.0f);
    EXPECT_TRUE(bar.jumped);
    EXPECT_FALSE(bar.fading);
    element->ShowProgressBar(800, 3000, 3, nullptr, nullptr);
    EXPECT_EQ(bar.frameChanges, 1) << "the same kind keeps its frames";

    // While the information window shows the element the bar keeps its value.
    element->SetInfoWindowOpen(true);
    // Only the maximum gets through: it becomes 4000 while the value stays at the 800 of the call
    // before.
    element->ShowProgressBar(900, 4000, 3, nullptr, nullptr);
    EXPECT_EQ(bar.value, 800.0f);
    EXPECT_EQ(bar.spec.maximum, 4000.0f);
    element->SetInfoWindowOpen(false);
    // No Update has run since the bar was last shown, so the fade seen here comes from opening the
    // window and not from the 400 ms timer.
    element->ShowInfoWindow();
    EXPECT_TRUE(bar.fading) << "opening the window fades the bar";
    // The element lets go of its bar here, so the reference bar must not be read after this line.
    element->Unload();
    EXPECT_EQ(element->GetProgressBar(), nullptr);
}

TEST_F(ElementDrawTest, TheBarAndItsTextStandOverTheSpriteInTheOwnTownOnly) {
    struct Case {
        bool largeScreen;
        float f;
    };
    for (const Case& c : {Case{false, 1.0f}, Case{true, 2.0f}}) {
        SCOPED_TRACE(c.f);
        town.host.largeScreen = c.largeScreen;
        fonts.texts.clear();
        element->ShowProgressBar(5, 10, 0, "5/10", "bar font");
        FakeBar& bar = *Bar();
        element->Draw(kOrigin.x, kOrigin.y, kZoom, 5);
        const Vector2f s = ScreenAt();
        // The bar is 50 wide and centred on the anchor, hence 25 to the left. Its own size does
        // not grow with the zoom, while the sprite's top does: 30 x 2 = 60 above the anchor, and 8
        // more for the bar's height, so 68 in all.
        EXPECT_FLOAT_EQ(bar.drawnAt.x, s.x - 25.0f);
        EXPECT_FLOAT_EQ(bar.drawnAt.y, s.y + kZoom * -30.0f - 8.0f);
        ASSERT_EQ(fonts.texts.size(), 1u);
        const DrawnText& t = fonts.texts[0];
        EXPECT_EQ(t.font, "bar font");
        EXPECT_EQ(t.text, "5/10");
        EXPECT_FLOAT_EQ(t.draw.x, bar.drawnAt.x + 25.0f);
        // Half of the bar's height at the text scale is 8 x 0.7 x 0.5 = 2.8, then 3 pixels times
        // the device factor: 5.8 below the bar's top on a normal screen and 8.8 on a large one.
        EXPECT_FLOAT_EQ(t.draw.y, bar.drawnAt.y + 8.0f * 0.7f * 0.5f + 3.0f * c.f);
        EXPECT_EQ(t.draw.colour, 0xFF1B528Au);
        EXPECT_EQ(t.draw.flags, game::kTextCentre | game::kTextMiddle);
        EXPECT_FLOAT_EQ(t.draw.size, 0.7f * c.f);
    }
    // No font: the bar alone. A friend's town: nothing.
    fonts.texts.clear();
    element->ShowProgressBar(6, 10, 0, "6/10", nullptr);
    element->Draw(kOrigin.x, kOrigin.y, kZoom, 5);
    EXPECT_TRUE(fonts.texts.empty());
    // The count is compared before and after, since the bar has already been drawn several times.
    // The visit mode is the only thing changed, so it alone stops the drawing.
    const int draws = Bar()->draws;
    town.visit.Set(1);
    element->Draw(kOrigin.x, kOrigin.y, kZoom, 5);
    EXPECT_EQ(Bar()->draws, draws);
}

TEST_F(ElementDrawTest, StatusPassDrawsTheIconUnderTheBarAndTheBonusTexts) {
    const Vector2f s = ScreenAt();

    // The status icon shows through as the bar fades: 255 minus its alpha.
    element->ShowStatusIcon(0);
    element->ShowProgressBar(1, 2, 0, nullptr, nullptr);
    // With the alpha at 200 the icon must come out at 255 - 200 = 55, read from the top byte of
    // its colour. A fully opaque bar would hide the icon.
    Bar()->alpha = 200;
    backend.sprites.clear();
    element->Draw(kOrigin.x, kOrigin.y, kZoom, 3);
    ASSERT_EQ(backend.sprites.size(), 1u);
    EXPECT_EQ(backend.sprites[0].sprite->color >> 24, 55u);
    // The icon starts at the sprite's top, 60 above the anchor at zoom 2, without the bar's 8
    // pixels, which places it right below the bar.
    EXPECT_FLOAT_EQ(backend.sprites[0].y, s.y + kZoom * -30.0f);
    EXPECT_FLOAT_EQ(backend.sprites[0].scaleX, 1.0f);
    town.Map().GetIsoRenderer()->SetScreenSize(480.0f, 320.0f);
    backend.sprites.clear();
    element->Draw(kOrigin.x, kOrigin.y, kZoom, 3);
    ASSERT_EQ(backend.sprites.size(), 1u);
    EXPECT_FLOAT_EQ(backend.sprites[0].scaleX, 0.5f) << "a narrow screen halves the icon";

    // Bonus texts, in the fourth font, sized by device; a popup state keeps
    // only them.
    element->SetBonusPercent(5);
    element->SetBonusPreview(10);
    element->SetOwnBonusPreview(7);
    element->SetMarked(true);
    struct Device {
        bool tablet;
        bool large;
        float size;
    };
    for (const Device& d :
         {Device{false, false, 0.5f}, Device{true, false, 1.0f}, Device{true, true, 2.0f}}) {
        SCOPED_TRACE(d.size);
        town.host.tablet = d.tablet;
        town.host.largeScreen = d.large;
        // The popup is tied to the last device row. The first two rows therefore expect the icon
        // and the highlight beside the texts, the third the texts alone.
        town.host.popup = d.large;
        fonts.texts.clear();
        backend.sprites.clear();
        backend.highlights.clear();
        element->Draw(kOrigin.x, kOrigin.y, kZoom, 3);
        ASSERT_EQ(fonts.texts.size(), 2u);
        EXPECT_EQ(fonts.texts[0].text, "+15 %");
        EXPECT_EQ(fonts.texts[1].text, "+7 %");
        for (const DrawnText& t : fonts.texts) {
            EXPECT_EQ(t.font, "font2");
            EXPECT_EQ(t.draw.colour, 0xFF00FFFFu);
            EXPECT_EQ(t.draw.flags, game::kTextCentre);
            EXPECT_FLOAT_EQ(t.draw.size, d.size);
            EXPECT_FLOAT_EQ(t.draw.x, s.x);
        }
        EXPECT_EQ(backend.sprites.empty(), town.host.popup);
        EXPECT_EQ(backend.highlights.empty(), town.host.popup);
    }
}

// A mine writes its load smaller, and names its upgrade over its bar.
TEST(MineDrawTest, TheUpgradeLabelStandsOverTheBarSizedByDevice) {
    g_bars.clear();
    RecordingFonts fonts;
    maptest::RecordingBackend backend;
    workertest::WorkerTown town{game::Session{.elementBarMaker = g_barMaker, .fontText = fonts}};
    town.Map().GetIsoRenderer()->SetDrawBackend(&backend);
    // The progress is written into the record before the mine is made from it. From 2, a single
    // delivery further down is enough to bring up the label.
    auto* mine = dynamic_cast<game::CMineralSource*>(
        town.PlaceEdited<CMineralSourceEntity>(MakeEntityTag("MINE"), workertest::kMine, 5, 5,
                                               [](CMineralSourceEntity& r) { r.SetUpgradeProgress(2); }));
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(mine->GetProgressBar(), nullptr) << "the load shows on joining the map";
    mine->Draw(0.0f, 0.0f, 1.0f, 5);
    ASSERT_EQ(fonts.texts.size(), 0u) << "no bar font: no load text";
    // The same load again, now with a font. Drawing it in pass 5 also records the bar's place,
    // which the label checks below measure from.
    mine->ShowProgressBar(1, 5, 2, "1/5", "bar font");
    mine->Draw(0.0f, 0.0f, 1.0f, 5);
    ASSERT_EQ(fonts.texts.size(), 1u);
    EXPECT_FLOAT_EQ(fonts.texts[0].draw.size, game::CMineralSource::kTextScale);

    mine->OnDwarfDelivery();
    ASSERT_TRUE(mine->IsUpgradeLabelShown());
    struct Device {
        bool tablet;
        bool large;
        float scale;
    };
    for (const Device& d :
         {Device{false, false, 0.5f}, Device{true, false, 1.0f}, Device{true, true, 2.0f}}) {
        SCOPED_TRACE(d.scale);
        town.host.tablet = d.tablet;
        town.host.largeScreen = d.large;
        fonts.texts.clear();
        // Pass 2 writes the label and not the load, so exactly one text is expected although the
        // bar still has its "1/5".
        mine->Draw(0.0f, 0.0f, 1.0f, 2);
        ASSERT_EQ(fonts.texts.size(), 1u);
        const DrawnText& t = fonts.texts[0];
        EXPECT_EQ(t.text, game::CMineralSource::kUpgradeLabelKey) << "no text table: the key";
        EXPECT_EQ(t.font, "font1");
        EXPECT_EQ(t.draw.flags, game::kTextCentre);
        EXPECT_FLOAT_EQ(t.draw.size, d.scale);
        // The label is centred on the 50-wide bar and stands above its top by 30 times the device
        // scale: 15, 30 and 60 pixels for the three rows.
        EXPECT_FLOAT_EQ(t.draw.x, g_bars.back()->drawnAt.x + 25.0f);
        EXPECT_FLOAT_EQ(t.draw.y, g_bars.back()->drawnAt.y - 30.0f * d.scale);
    }
    // One millisecond past the label's time, so the check does not depend on whether the limit
    // itself still counts as shown.
    mine->Update(game::CMineralSource::kUpgradeLabelMs + 1);
    fonts.texts.clear();
    mine->Draw(0.0f, 0.0f, 1.0f, 2);
    EXPECT_TRUE(fonts.texts.empty()) << "the label hides after 15 seconds";
}

}  // namespace
