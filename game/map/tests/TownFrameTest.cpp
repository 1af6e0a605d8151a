// The town map's touches and frame: picking and clicks, the update order,
// removal marks, birds, the worker boost, warm-up and music.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CDecorationEntity.h"
#include "datarecords/entities/gen/CDecorationTemplateEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/types/CMapStateEntity.h"
#include "game/contracts/Session.h"
#include "game/core/framework/GameClock.h"
#include "game/core/graphics/SpriteCache.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/map/ElementFactory.h"
#include "game/map/FlyingIcon.h"
#include "game/map/IsoRenderer.h"
#include "game/map/MapCamera.h"
#include "game/map/TownInput.h"
#include "game/map/Worker.h"
#include "game/map/tests/TownTestSupport.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/core/Random.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/SpriteVerb.h"

namespace {

using game::CGameMap;
using game::CMapElement;
using kesto::core::TVector2D;
using kesto::core::Vector2f;

// Place() stamps this id on its records and SetUp inserts the template under it, so both must keep
// using the same constant.
constexpr int kBlock = 1001;

// The module sits at (-30, -40) from the anchor, so the one hit rectangle covers x -30 to 30 and y
// -40 to 0: the anchor is the bottom centre. On() and the mark arrow test count on this height of
// 40.
const char* const kBlockSprite = R"({
  "modules": [{"x": 0, "y": 0, "width": 60, "height": 40}],
  "frameModules": [{"module": 0, "x": -30, "y": -40}],
  "frameRects": [{"x": -30, "y": -40, "width": 60, "height": 40}],
  "frames": [{"count": 1, "first": 0, "rects": 1}],
  "animationFrames": [{"frame": 0, "time": 1}],
  "animations": [{"count": 1, "first": 0}]
})";

// Points at the running test's own list between SetUp and TearDown, and is null otherwise. One
// shared list is what lets a test check the order between workers, elements, effects and icons.
std::vector<std::string>* g_log = nullptr;

// With no list set the entry is dropped, so a logging object may still be updated outside a test's
// body.
void Log(const std::string& what) {
    if (g_log != nullptr) g_log->push_back(what);
}

// A clickable element that logs its updates.
class LogElement : public towntest::PlainElement {
public:
    using PlainElement::PlainElement;
    // Logs before the base class runs, so the entry marks when the map reached this element. The
    // sum and the call count are kept apart because the warm-up test works out the step sizes from
    // both.
    void Update(int elapsedMs) override {
        Log("element " + std::to_string(GetEntity().GetElementId()));
        total += elapsedMs;
        ++updates;
        PlainElement::Update(elapsedMs);
    }
    int total = 0;
    int updates = 0;
};

// Registered for the DECO tag in SetUp. It is the reason Place() may cast the created element to
// LogElement without a check.
std::unique_ptr<CMapElement> MakeLogElement(const CMapElementEntity& record, CGameMap* map,
                                            const game::SElementMakeContext&) {
    return std::make_unique<LogElement>(record, map);
}

class LogWorker : public game::CWorker {
public:
    // The kind is written straight into the base class's field. The tests use kind 0, which the
    // worker boost speeds up, and kind 6, which it leaves alone.
    LogWorker(game::CIsoRenderer* renderer, int kind) : CWorker(renderer) { m_kind = kind; }
    // Does not call the base class, so these workers neither walk nor finish by themselves; a test
    // ends one by setting `finished`.
    void Update(int) override { Log("worker " + std::to_string(m_kind)); }
    bool IsFinished() const override { return finished; }
    // Keeps the last factor the map handed out instead of applying it. It starts at 1, so a worker
    // the boost skips still reads 1.
    void SetSpeedFactor(float f) override { factor = f; }
    bool finished = false;
    float factor = 1.0f;
};

// A worker with the block sprite that logs what a finger tells it.
class TouchWorker : public game::CWorker {
public:
    // The sprite gives the worker something to hit. block.bsprite has to be built and its folder
    // added first, which SetUp does before a test makes a worker.
    TouchWorker(game::CIsoRenderer* renderer, int column, int row) : CWorker(renderer) {
        SetSprite(std::make_unique<game::SpritePlayer>(kesto::String("block.bsprite"), 0.0f, 0.0f));
        SetTilePosition(column, row);
        SetTile(column, row);
    }
    bool CanBeClicked() const override { return true; }
    // The three calls go into one list because their order is the point: touch on the press, press
    // on a release over the worker, then lost.
    void OnTouch() override { told.emplace_back("touch"); }
    void OnPress() override { told.emplace_back("press"); }
    void OnLostFocus() override { told.emplace_back("lost"); }
    std::vector<std::string> told;
};

// A reward icon with the block sprite that counts its early collections.
class TouchIcon : public game::CFlyingIcon {
public:
    // Keeps the tile in a field of its own as well, since GetColumnAndRow() is overridden here to
    // answer from that field.
    TouchIcon(game::CIsoRenderer* renderer, int column, int row) : CFlyingIcon(renderer) {
        SetSprite(std::make_unique<game::SpritePlayer>(kesto::String("block.bsprite"), 0.0f, 0.0f));
        SetTilePosition(column, row);
        m_tile = {column, row};
    }
    std::pair<int, int> GetColumnAndRow() const override { return m_tile; }
    // Counts without calling the base class, so the icon stays where it is. The test can then
    // release on the same spot and see that the release does not collect a second time.
    void CollectNow() override { ++collected; }
    int collected = 0;

private:
    std::pair<int, int> m_tile;
};

struct Bird {
    int kind;
    int column;
    int row;
    float offsetY;
};

class LogEffects : public game::IMapEffects {
public:
    void SpawnParticleFx(const char*, int, int) override {}
    // Keeps the arguments a bird is checked by and drops the unnamed float. Each call adds an
    // entry, so the list's size is the number of effects asked for.
    void CreateFx(int kind, int column, int row, float, float offsetY) override {
        birds.push_back({kind, column, row, offsetY});
    }
    void Update(int) override { Log("effects"); }
    std::vector<Bird> birds;
};

class LogIcons : public game::IFlyingIconManager {
public:
    void AddIcons(int, int, const Vector2f&, bool, bool) override {}
    void Update(int) override { Log("icons"); }
};

class Audio : public game::ITownAudio {
public:
    // Records the group but leaves `playing` alone: a track counts as running only when the test
    // says so, which lets it walk through the music's states by hand.
    void PlaySoundGroup(int group, int, int) override { groups.push_back(group); }
    bool IsMusicPlaying() const override { return playing; }
    std::vector<int> groups;
    bool playing = false;
};

// Presses, clicks, map clicks and cancels share one list so that their order can be compared.
// Drags and closed menus are mere counts and do not disturb that comparison.
class Input : public game::ITownInput {
public:
    void OnElementPress(CMapElement* element) override { events.push_back("press " + Id(element)); }
    void OnElementClick(CMapElement* element) override { events.push_back("click " + Id(element)); }
    // The screen x is cut to a whole number to make a stable string: a click at (5.0, 590.0) is
    // logged as "map 5".
    void OnMapClick(const Vector2f&, const Vector2f& screen) override {
        events.push_back("map " + std::to_string(static_cast<int>(screen.x)));
    }
    void OnDrag(const Vector2f&, const Vector2f&) override { ++drags; }
    void OnTouchInputCancel() override { events.push_back("cancel"); }
    void CloseMenu() override { ++menus; }
    bool CanStartAmbience() const override { return ambience; }
    static std::string Id(const CMapElement* element) {
        return std::to_string(element->GetEntity().GetElementId());
    }
    std::vector<std::string> events;
    int drags = 0;
    int menus = 0;
    bool ambience = true;
};

// The fake clock in milliseconds. It stands still unless a test moves it, so time passed to
// Update() and time on this clock are independent of each other.
std::int64_t g_nowMs = 0;
std::int64_t Now() {
    return g_nowMs;
}

class TownFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_log = &log;
        g_nowMs = 1'700'000'000'000;
        kesto::SystemImpl::SetTimeSource(&Now);
        // A fixed seed makes the random bird, warm-up and music values repeat from run to run. The
        // tests still check ranges, so another seed should not break them.
        kesto::core::RandomSeedWith(7);
        // The stream manager is a singleton shared by all tests of the process; folders left by
        // another test must be gone before this one's folder is added.
        kesto::stream::StreamManager::ResetForTests();
        ASSERT_TRUE(larktool::WriteFileBytes(m_data / "block.json", kBlockSprite));
        // Compiles the JSON description into the binary sprite; 0 means success. The template
        // below names sprites/block.sprite while the file is block.bsprite in the folder's root,
        // so a rename has to keep both names leading to the same file.
        ASSERT_EQ(larktool::RunSprite({"build", m_data / "block.json", m_data / "block.bsprite"}), 0);
        ASSERT_TRUE(kesto::stream::StreamManager::GetInstance().AddFolder(
            kesto::stream::StreamManager::GetMainGroup(), m_data.Path(), ""));
        auto* templates = CTemplateManager::CreateInstance();
        auto block = std::make_shared<CDecorationTemplateEntity>();
        block->SetId(kBlock);
        block->SetMapSprite("sprites/block.sprite");
        templates->Insert(kBlock, block);
        // Must be registered before the first Place(), which asks CMapElement::Create for an
        // element by the record's tag.
        game::CElementFactory::Register(MakeEntityTag("DECO"), &MakeLogElement);
        m_map = std::make_unique<CGameMap>(m_session, 800.0f, 600.0f);
        CMapStateEntity town;
        // The 40 x 40 size returns in the bird test, which expects the first bird at 40 and later
        // ones at 80.
        town.SetMapWidth(40);
        town.SetMapHeight(40);
        // The town comes straight from a record in memory, so these tests need no database file
        // and start with no elements.
        m_map->CreateMapObjects(town, nullptr, true);
        m_map->SetTownState(&visit);
        m_map->SetTownInput(&input);
        // Island 1 with 3 is the town island on which warm-up and music run; the warm-up test
        // switches to (2, 1) to see that nothing is simulated there.
        m_map->SetIsland(1, 3);
        game::CIsoRenderer* iso = m_map->GetIsoRenderer();
        iso->SetScreenSize(800.0f, 600.0f);
        iso->SetDrawBackend(&backend);
    }
    void TearDown() override {
        // The map goes first, while the templates, sprites and stream folders its elements were
        // made from still exist. The log pointer is cleared last, so whatever logs during the
        // teardown still has a list.
        m_map.reset();
        game::CElementFactory::ResetForTests();
        CTemplateManager::DestroyInstance();
        game::SpriteCache::ResetForTests();
        kesto::stream::StreamManager::ResetForTests();
        kesto::SystemImpl::SetTimeSource(nullptr);
        g_log = nullptr;
    }

    // The map takes ownership and the caller gets a plain pointer. It is valid until the element
    // leaves the map, by RemoveElement() or by the update after MarkForRemoval().
    LogElement* Place(int id, int column, int row) {
        CDecorationEntity record;
        record.SetElementId(id);
        record.SetTemplateId(kBlock);
        record.SetTileX(column);
        record.SetTileY(row);
        auto element = CMapElement::Create(record, m_map.get());
        return static_cast<LogElement*>(m_map->AddElement(std::move(element), false));
    }

    // The screen point over the element's hit area (the map drawn first).
    TVector2D<float> On(const game::CVisualMapObject& element) {
        // The camera and a draw come first so that the origin and zoom read below are those of the
        // current layout. Reading them earlier would give a point computed from stale values.
        m_map->GetCamera()->UpdateDrawables();
        m_map->GetIsoRenderer()->Draw();
        const game::CIsoRenderer& iso = *m_map->GetIsoRenderer();
        const Vector2f at = element.GetScreenPosition(iso.GetOrigin(), iso.GetZoom());
        // The anchor is the sprite's bottom edge, so the point is moved 10 units up into the 40
        // high rectangle. The step is scaled along: at zoom 1.5 it is 15 of 60 pixels.
        return TVector2D<float>(at.x, at.y - 10.0f * iso.GetZoom());
    }

    kesto_test::TempDir m_data;
    std::vector<std::string> log;
    towntest::FakePlayer player;
    // Mode 0 is the player's own town; the boost test sets 1 for a friend's town.
    maptest::VisitMode visit{0};
    maptest::RecordingBackend backend;
    Input input;
    LogEffects effects;
    LogIcons icons;
    Audio audio;
    // Built from the doubles declared above, which therefore have to come first in the class. The
    // map is declared after it and so is destroyed before the session and the doubles.
    game::Session m_session{.flyingIcons = icons,
                            .mapEffects = effects,
                            .mapQueries = visit,
                            .townAudio = audio,
                            .townPlayer = player};
    std::unique_ptr<CGameMap> m_map;
};

// Follows one finger through the three outcomes of a release: over the pressed element, over
// another one, and on the ground.
TEST_F(TownFrameTest, TouchesBecomeClicksMapClicksOrCancels) {
    LogElement* a = Place(1, 4, 4);
    LogElement* b = Place(2, 12, 4);
    const TVector2D<float> onA = On(*a);
    const TVector2D<float> onB = On(*b);
    // A point near the lower left corner of the 800 x 600 screen, away from both elements.
    const TVector2D<float> ground(5.0f, 590.0f);

    // Press and release on one element: a click.
    EXPECT_EQ(m_map->OnTouchPress(0, onA), m_map.get());
    EXPECT_TRUE(a->IsPressed());
    m_map->OnTouchRelease(0, onA);
    EXPECT_FALSE(a->IsPressed());
    // Released over another element: no click, nothing else.
    m_map->OnTouchPress(0, onA);
    // Neither element gets a click, and it does not turn into a map click either. In the list
    // below this gesture leaves just the second "press 1".
    m_map->OnTouchRelease(0, onB);
    // Ground: a map click with the screen point.
    m_map->OnTouchPress(0, ground);
    m_map->OnTouchRelease(0, ground);
    EXPECT_EQ(input.events, (std::vector<std::string>{"press 1", "click 1", "press 1", "map 5"}));
    EXPECT_EQ(input.menus, 3) << "every accepted press closes the menu";
    EXPECT_EQ(m_map->GetActiveTouches(), 0);
}

// The drag ends the press with a cancel, so coming back to the element before the release does not
// bring the click back.
TEST_F(TownFrameTest, ADragTakenByTheCameraIsNoClick) {
    LogElement* a = Place(1, 4, 4);
    const TVector2D<float> onA = On(*a);
    m_map->OnTouchPress(0, onA);
    // 100 pixels sideways is far enough for the camera to take the finger over, which clears the
    // pressed state at once and not at the release.
    m_map->OnTouchDrag(0, TVector2D<float>(onA.x + 100.0f, onA.y));
    EXPECT_FALSE(a->IsPressed());
    m_map->OnTouchRelease(0, onA);
    EXPECT_EQ(input.events, (std::vector<std::string>{"press 1", "cancel"}));
    EXPECT_EQ(input.drags, 1);
}

TEST_F(TownFrameTest, ASecondFingerOrAnotherTargetPressesNothing) {
    LogElement* a = Place(1, 4, 4);
    LogElement* b = Place(2, 12, 4);
    const TVector2D<float> onA = On(*a);
    // The first finger goes on the ground, so a pressed element could come only from the second
    // finger.
    m_map->OnTouchPress(0, TVector2D<float>(5.0f, 590.0f));
    m_map->OnTouchPress(1, onA);
    EXPECT_FALSE(a->IsPressed()) << "the second finger pinches";
    m_map->OnTouchRelease(1, onA);
    m_map->OnTouchRelease(0, TVector2D<float>(5.0f, 590.0f));
    // Counts just the unwanted entry and not the whole list, because the two ground touches may
    // log events of their own that are not the subject here.
    EXPECT_EQ(std::count(input.events.begin(), input.events.end(), "press 1"), 0);

    input.events.clear();
    // With a target set, other elements become transparent to the finger: the press on the first
    // element ends as a map click at that element's x.
    m_map->SetTouchTarget(b);
    m_map->OnTouchPress(0, onA);
    EXPECT_FALSE(a->IsPressed()) << "only the target may be hit";
    m_map->OnTouchRelease(0, onA);
    EXPECT_EQ(input.events, (std::vector<std::string>{"map " + std::to_string(static_cast<int>(onA.x))}));
    // `b` must not be used after this. The map has to forget it as the target too, or the next
    // press would still be limited to an element that is gone.
    m_map->RemoveElement(b, true);
    m_map->OnTouchPress(0, onA);
    EXPECT_TRUE(a->IsPressed()) << "a target that left the map no longer limits presses";
    m_map->OnTouchRelease(0, onA);
}

TEST_F(TownFrameTest, TheMarkArrowStandsAboveHalfwayOrAtTheElement) {
    LogElement* a = Place(1, 4, 4);
    // A zoom other than 1 is needed to tell a scaled lift from an unscaled one. At 1.5 the arrow
    // stands 60 pixels up for the mark above and 30 for halfway, where an unscaled lift would give
    // 40 and 20.
    m_map->GetCamera()->SetZoom(1.5f);
    On(*a);  // lays the map out
    // Guards the test itself: if the camera clamped the zoom back to 1, the cases below would pass
    // without proving the scaling.
    ASSERT_NE(m_map->GetCamera()->GetZoom(), 1.0f);
    const game::CIsoRenderer& iso = *m_map->GetIsoRenderer();
    const Vector2f at = a->GetScreenPosition(iso.GetOrigin(), iso.GetZoom());
    const float height = 40.0f * m_map->GetCamera()->GetZoom();  // the block sprite's height
    struct Case {
        int kind;
        float lift;
    };
    // Kinds 0 and 7 stand for values other than the two named ones; the arrow then falls back to
    // the element's own screen position.
    for (const Case& c : {Case{CMapElement::kMarkAbove, height}, Case{CMapElement::kMarkHalfway, height / 2},
                          Case{0, 0.0f}, Case{7, 0.0f}}) {
        SCOPED_TRACE(c.kind);
        a->SetMarked(true);
        a->SetMarkKind(c.kind);
        // The backend collects over several draws, so it is emptied before each one; the size
        // check below would otherwise count earlier arrows.
        backend.highlights.clear();
        m_map->GetIsoRenderer()->Draw();
        ASSERT_EQ(backend.highlights.size(), 1u);
        EXPECT_FLOAT_EQ(backend.highlights[0].first, at.x);
        EXPECT_FLOAT_EQ(backend.highlights[0].second, at.y - c.lift);
    }
    a->SetMarked(false);
    backend.highlights.clear();
    m_map->GetIsoRenderer()->Draw();
    EXPECT_TRUE(backend.highlights.empty()) << "no arrow once unmarked";
}

// Workers and icons are picked like elements but take other paths: a worker is told through its
// own calls, an icon reacts on the press, and the town input hears of neither.
TEST_F(TownFrameTest, AWorkerHearsOfTheFingerAndAPressedIconFliesOff) {
    auto* worker = static_cast<TouchWorker*>(
        m_map->AddWorker(std::make_unique<TouchWorker>(m_map->GetIsoRenderer(), 4, 4)));
    const TVector2D<float> onWorker = On(*worker);
    const TVector2D<float> ground(5.0f, 590.0f);
    m_map->OnTouchPress(0, onWorker);
    EXPECT_EQ(m_map->GetTouchedWorker(), worker);
    EXPECT_FALSE(worker->IsPressed()) << "a worker shows no pressed tint";
    m_map->OnTouchRelease(0, onWorker);
    // The touch arrives on press. On a release over the worker the press is reported first and the
    // loss of focus after it; a release elsewhere leaves out the middle call.
    EXPECT_EQ(worker->told, (std::vector<std::string>{"touch", "press", "lost"}));
    EXPECT_EQ(m_map->GetTouchedWorker(), nullptr);
    worker->told.clear();
    m_map->OnTouchPress(0, onWorker);
    m_map->OnTouchRelease(0, ground);
    EXPECT_EQ(worker->told, (std::vector<std::string>{"touch", "lost"})) << "released elsewhere: no press";
    EXPECT_TRUE(input.events.empty()) << "workers are no elements for the town state";
    // Taken off the map before the icon part, and the pointer is dead from here on.
    m_map->RemoveWorker(worker);

    // The icon lives on the stack and the renderer is given its bare address, so it has to be
    // removed again before this scope ends.
    TouchIcon icon(m_map->GetIsoRenderer(), 12, 4);
    m_map->GetIsoRenderer()->AddObject(&icon);
    const TVector2D<float> onIcon = On(icon);
    m_map->OnTouchPress(0, onIcon);
    EXPECT_EQ(icon.collected, 1) << "it leaves for the counters on the press";
    m_map->OnTouchRelease(0, onIcon);
    EXPECT_EQ(icon.collected, 1);
    EXPECT_TRUE(input.events.empty());
    m_map->GetIsoRenderer()->RemoveObject(&icon);
}

// On() still draws while the map is paused. The refused press returns null and is not counted as
// an active touch, so no release has to follow it.
TEST_F(TownFrameTest, APausedMapRefusesPresses) {
    LogElement* a = Place(1, 4, 4);
    m_map->SetPaused(true);
    EXPECT_EQ(m_map->OnTouchPress(0, On(*a)), nullptr);
    EXPECT_EQ(m_map->GetActiveTouches(), 0);
    EXPECT_TRUE(input.events.empty());
}

// Checks the order within a frame: workers as they were added, then elements, effects and flying
// icons. It also shows when things leave: a finished worker and a marked element both go without
// being updated again.
TEST_F(TownFrameTest, TheFrameRunsInItsOrderAndDeletesMarkedElements) {
    Place(1, 4, 4);
    LogElement* second = Place(2, 8, 4);
    Place(3, 12, 4);
    auto* gone =
        static_cast<LogWorker*>(m_map->AddWorker(std::make_unique<LogWorker>(m_map->GetIsoRenderer(), 6)));
    m_map->AddWorker(std::make_unique<LogWorker>(m_map->GetIsoRenderer(), 0));
    m_map->Update(17);
    EXPECT_EQ(log, (std::vector<std::string>{"worker 6", "worker 0", "element 1", "element 2", "element 3",
                                             "effects", "icons"}));
    log.clear();
    // The coming update drops the worker, so `gone` must not be read after it.
    gone->finished = true;
    m_map->Update(17);
    EXPECT_EQ(log, (std::vector<std::string>{"worker 0", "element 1", "element 2", "element 3", "effects",
                                             "icons"}))
        << "a finished worker goes without another update";
    EXPECT_EQ(m_map->GetWorkers().size(), 1u);

    log.clear();
    // The mark alone removes nothing. The update carries it out, and afterwards `second` is
    // dangling and id 2 finds no element.
    second->MarkForRemoval();
    m_map->Update(17);
    EXPECT_EQ(log, (std::vector<std::string>{"worker 0", "element 1", "element 3", "effects", "icons"}));
    EXPECT_EQ(m_map->GetElementById(2), nullptr);
    EXPECT_EQ(m_map->GetElements().size(), 2u);

    // Paused: the elements wait, the rest moves on.
    log.clear();
    m_map->SetPaused(true);
    m_map->Update(17);
    EXPECT_EQ(log, (std::vector<std::string>{"worker 0", "effects", "icons"}));
}

// Birds run on a countdown that starts out expired, so the first frame sends one and then draws a
// new wait of 5000 to 9999 ms.
TEST_F(TownFrameTest, BirdsCrossTheTownEveryFiveToTenSeconds) {
    m_map->Update(17);
    ASSERT_EQ(effects.birds.size(), 1u) << "the first frame sends a bird at once";
    const Bird& first = effects.birds[0];
    // Kind 1 starts with its row at the edge and a random column; for other kinds the two change
    // places. The checks below then hold for whichever kind the random numbers gave.
    const int edge = first.kind == 1 ? first.row : first.column;
    const int along = first.kind == 1 ? first.column : first.row;
    EXPECT_EQ(edge, 40) << "from the map's edge";
    EXPECT_TRUE(along >= 0 && along < 40);
    EXPECT_TRUE(first.offsetY <= -150.0f && first.offsetY >= -249.0f);
    const int timer = m_map->GetFlyoverTimer();
    ASSERT_TRUE(timer >= 5000 && timer < 10000) << timer;
    // Brings the countdown to exactly 0, which does not send a bird yet; the single millisecond
    // after it takes it to -1, and that does.
    m_map->Update(timer);
    EXPECT_EQ(effects.birds.size(), 1u) << "at 0 the timer has not run out";
    m_map->Update(1);
    ASSERT_EQ(effects.birds.size(), 2u);
    const Bird& next = effects.birds[1];
    // 80 is twice the town's 40 tiles, against 40 for the very first bird.
    EXPECT_EQ(next.kind == 1 ? next.row : next.column, 80) << "later birds start further out";
}

// The countdown belongs to the test and the map works through its address. A positive value asks
// for a boost, 0 means nothing to do, and a value below 0 ends a running boost.
TEST_F(TownFrameTest, AWorkerBoostStartsInTheOwnTownAndEndsBelowZero) {
    int countdown = 5;
    m_map->SetWorkerBoostCountdown(&countdown);
    auto* dwarf =
        static_cast<LogWorker*>(m_map->AddWorker(std::make_unique<LogWorker>(m_map->GetIsoRenderer(), 0)));
    auto* citizen =
        static_cast<LogWorker*>(m_map->AddWorker(std::make_unique<LogWorker>(m_map->GetIsoRenderer(), 6)));
    // The countdown is already positive here, so the only thing holding the boost back is the
    // visit mode.
    visit.Set(1);
    m_map->Update(17);
    EXPECT_FALSE(m_map->IsWorkerBoostActive()) << "not in a friend's town";
    visit.Set(0);
    m_map->Update(17);
    EXPECT_TRUE(m_map->IsWorkerBoostActive());
    // The 5 served only as the request: the map overwrites it with the boost's full length, and
    // the update that starts the boost takes nothing off.
    EXPECT_EQ(countdown, 120000);
    EXPECT_FLOAT_EQ(dwarf->factor, 3.1f);
    EXPECT_FLOAT_EQ(citizen->factor, 1.0f) << "only kind 0 walks faster";
    countdown = 0;
    m_map->Update(17);
    EXPECT_TRUE(m_map->IsWorkerBoostActive()) << "0 is the idle value";
    // Ending the boost writes the countdown back to the idle 0 and returns the factor to 1, so the
    // next update does not end it a second time.
    countdown = -1;
    m_map->Update(17);
    EXPECT_FALSE(m_map->IsWorkerBoostActive());
    EXPECT_EQ(countdown, 0);
    EXPECT_FLOAT_EQ(dwarf->factor, 1.0f);
}

TEST_F(TownFrameTest, WarmUpSimulatesSecondsOnlyOnATownIsland) {
    LogElement* a = Place(1, 4, 4);
    m_map->WarmUp();
    // Warm-up is one big step of 5001 ms followed by 32 ms steps until a random 2 to 7 seconds are
    // covered. The shortest case is 63 small steps, 2016 ms: a total of 7017 in 64 updates.
    EXPECT_GE(a->total, 5001 + 2000);
    EXPECT_LT(a->total, 5001 + 7000 + 32);
    EXPECT_EQ((a->total - 5001) % 32, 0);
    // One call for the big step plus one for each 32 ms. A total of 8201, for example, means 3200
    // / 32 = 100 small steps and 101 updates.
    EXPECT_EQ(a->updates, 1 + (a->total - 5001) / 32);

    a->total = 0;
    // On this island no simulated time reaches the elements at all, not even the big first step.
    m_map->SetIsland(2, 1);
    m_map->WarmUp();
    EXPECT_EQ(a->total, 0);
}

// The first half checks the ambience, group 4, which plays once until it is cleared. The second
// half checks the music, group 0, with its pause between tracks.
TEST_F(TownFrameTest, AmbienceOncePerResumeAndMusicWithPauses) {
    input.ambience = false;
    m_map->Update(17);
    EXPECT_TRUE(audio.groups.empty()) << "not while the options window is open";
    input.ambience = true;
    m_map->Update(17);
    m_map->Update(17);
    EXPECT_EQ(audio.groups, (std::vector<int>{4}));
    // Clearing forgets that the ambience was started, so the next update plays it again.
    m_map->ClearAmbience();
    m_map->Update(17);
    EXPECT_EQ(audio.groups, (std::vector<int>{4, 4}));

    audio.groups.clear();
    m_map->UpdateMusic();
    EXPECT_EQ(audio.groups, (std::vector<int>{0})) << "a town island's music starts at once";
    audio.playing = true;
    // A call while a track is playing plays nothing but sets the time for the next one, which is
    // why the due time is read right after it.
    m_map->UpdateMusic();
    // Game time counts in seconds, so the pause is 15 to 34 seconds.
    const std::int64_t due = m_map->GetNextMusicTime() - m_map->GetSession().clock.GetGameTime();
    EXPECT_TRUE(due >= 15 && due <= 34) << due;
    audio.playing = false;
    m_map->UpdateMusic();
    EXPECT_EQ(audio.groups.size(), 1u) << "the pause between tracks";
    // One second beyond the due time, turned into the clock's milliseconds: a pause of 20 moves
    // the clock by 21000.
    g_nowMs += (due + 1) * 1000;
    m_map->UpdateMusic();
    EXPECT_EQ(audio.groups.size(), 2u);
}

}  // namespace
