#pragma once
// Test support of the windows: a headless game whose one state drives the
// window stack, the layouts of GUIMgr with a recording canvas and fonts, a
// window and a background receiver that log what reaches them, and a sound
// engine that counts the sounds started.

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/contracts/FontHost.h"
#include "game/contracts/ShareBubble.h"
#include "game/gui/Gui.h"
#include "game/gui/tests/LayoutTestSupport.h"
#include "game/input/SoundEngine.h"
#include "game/input/TouchReceiver.h"
#include "game/input/testing/RecordingSoundEngine.h"
#include "game/states/testing/HeadlessGame.h"

namespace kestotest {
class MemoryFiles;
}
class CPlayer;
namespace game {
class CGameMap;
}

namespace guitest {

// Counts the sounds started, over the recording engine. A sound ends at once
// unless `playing` is set; while set it plays until it is marked done or
// `playing` is cleared. Group pauses and resumes are logged in `groups`
// ("pause <mask>", "resume <mask>") besides the engine's calls.
struct CountingSoundEngine : game_test::RecordingEngine {
    game::SoundEmitterHandle CreateEmitter(game::SoundDataHandle data, std::uint32_t voice) override {
        ++started;
        return RecordingEngine::CreateEmitter(data, voice);
    }
    bool IsDone(game::SoundEmitterHandle e) override { return !playing || RecordingEngine::IsDone(e); }
    void PauseGroup(std::uint32_t mask, float fade) override {
        groups.push_back("pause " + std::to_string(mask));
        RecordingEngine::PauseGroup(mask, fade);
    }
    void ResumeGroup(std::uint32_t mask, float fade) override {
        groups.push_back("resume " + std::to_string(mask));
        RecordingEngine::ResumeGroup(mask, fade);
    }
    int started = 0;
    bool playing = false;
    std::vector<std::string> groups;
};

// Logs "<name> <what>" for presses offered, keys offered, renders, clicks,
// openings and closings; takes the keys it is told to.
class LoggingWindow : public game::CGui {
public:
    struct Options {
        bool modal = false, opaque = false, blocks = false, covers = false;
        int order = 0;
        int takesKey = -1;  // the key it consumes (press and release)
        bool closeInUpdate = false;
    };
    LoggingWindow(std::string name, int layout, const Options& options, std::vector<std::string>* log,
                  bool* deleted = nullptr);
    ~LoggingWindow() override;

    game::TouchReceiver* OnTouchPress(int touch, kesto::core::TVector2D<float> pos) override;
    bool OnKeyPress(int key) override;
    bool OnKeyRelease(int key) override;
    void OnOpened() override;
    void OnClose() override;
    void Update(int elapsedMs) override;
    void RenderBackground() override;
    void OnButtonClicked(int element) override;
    void OnNestedButtonClicked(int layoutIndex, int element) override;

    std::vector<int> clicks;
    std::vector<std::pair<int, int>> nestedClicks;  // layout index, element
    int opened = 0;
    int closed = 0;
    int updates = 0;
    bool closeInUpdate = false;

private:
    std::string m_name;
    int m_takesKey;
    std::vector<std::string>* m_log;
    bool* m_deleted;
};

// The map under the windows: logs presses and keys, takes presses when told.
class LoggingBackground : public game::TouchReceiver {
public:
    explicit LoggingBackground(std::vector<std::string>* log) : TouchReceiver(false), m_log(log) {}
    game::TouchReceiver* OnTouchPress(int touch, kesto::core::TVector2D<float> pos) override;
    bool OnKeyPress(int key) override;
    bool OnKeyRelease(int key) override;
    bool takes = true;

private:
    std::vector<std::string>* m_log;
};

// A share bubble: an empty window of its own.
struct Bubble : game::IShareBubble {
    explicit Bubble(int layout) : window("bubble", layout, LoggingWindow::Options{}, &ignored) {}
    game::CGui* GetWindow() override { return &window; }
    void PlaceAtElement(int layout, int element) override {
        placed = std::to_string(layout) + "/" + std::to_string(element);
    }
    void SetShareContent(const std::array<std::string, 5>& texts, int value) override {
        shared = texts;
        sharedValue = value;
    }
    std::array<std::string, 5> shared;
    int sharedValue = 0;
    std::vector<std::string> ignored;
    LoggingWindow window;
    std::string placed;
};

// The session's bubble maker: once a test turns it on, each bubble it makes
// is kept in `made`.
struct Bubbles : game::IShareBubbleMaker {
    std::unique_ptr<game::IShareBubble> Make(std::function<void()>, int, int) override {
        if (!on) return nullptr;
        auto bubble = std::make_unique<Bubble>(0);
        made.push_back(bubble.get());
        return bubble;
    }
    bool on = false;
    std::vector<Bubble*> made;
};

// The game object as the fonts and windows ask it: high resolution or not.
struct FontHostStandIn : game::IFontHost {
    FontHostStandIn() = default;
    explicit FontHostStandIn(bool high) : highRes(high) {}
    bool IsHighRes() const override { return highRes; }
    bool& FontTemplatesChanged() override { return flag; }
    bool& FontRefresh() override { return flag; }
    void StoreLanguageSetting(int) override {}
    void ClearProfileUploadTime() override {}
    bool highRes = false;
    bool flag = false;
};

class WindowTest : public LayoutTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The layout described in data/gui/level<number>.json of the sources.
    int AddDemoLayout(int number);
    // One update step (the stack's update) and a render.
    void Step() { m_game->Frame(); }
    void Steps(int count) {
        for (int i = 0; i < count; ++i) Step();
    }

    // Layouts 0 to `last` of GUIMgr: the demo layouts of `demo` (file numbers
    // are index + 1), empty ones elsewhere.
    void AddLayoutsUpTo(int last, std::initializer_list<int> demo);
    // Taps the touch zone of `element` in layout `layout` (press, release)
    // and runs the two steps it takes.
    void TapElement(int layout, int element);
    // Whether the window stack holds `window`.
    static bool IsOpen(const game::CGui* window);
    // The texts one step draws, in order.
    std::vector<std::string> DrawnTexts();
    // The town map (the instance) of a 960 x 640 screen over `session`,
    // an own town of 40 x 40 tiles without terrain; the game uses `session`.
    std::unique_ptr<game::CGameMap> MakeTownMap(game::Session& session);

    // The text table the game starts with ("KEY#$#text" lines); set before SetUp.
    std::string m_texts;
    std::unique_ptr<game::harness::HeadlessGame> m_game;
    CountingSoundEngine m_sound;
    std::shared_ptr<kestotest::MemoryFiles> m_files;
    std::vector<std::string> m_log;
};

// Windows over a town map: the test makes the map (MakeTownMap) and the
// player; TearDown empties the window stack, then lets the player, the map
// and the template table go.
class TownWindowTest : public WindowTest {
protected:
    void TearDown() override;

    std::unique_ptr<game::CGameMap> m_map;
    std::unique_ptr<CPlayer> m_player;
};

}  // namespace guitest
