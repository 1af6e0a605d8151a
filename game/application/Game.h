#pragma once
// Game: the game application object the device shell drives. Init makes the
// framework services and managers, registers the resource folders, loads the
// tables, the settings ("gamesettings") and the session file ("sessions")
// and pushes the first state; Frame runs the fixed 17 ms update steps (at
// most three per frame) and renders the top state; Pause saves. It is its
// session's game host (gameHost). What the game calls in
// subsystems that do not exist yet goes through the small service interfaces
// of their folders, null until they come. Its functions are in the Game*.cpp
// files named for what they serve, its answers to the session in answers/.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "datarecords/tamsa/RecordDB.h"
#include "game/application/QuestScreenServices.h"
#include "game/contracts/FontHost.h"
#include "game/contracts/GameHost.h"
#include "game/contracts/LoadingHost.h"
#include "game/contracts/MarketHost.h"
#include "game/contracts/PetBuildingScreens.h"
#include "game/contracts/PetCamera.h"
#include "game/contracts/ShapePainter.h"
#include "game/contracts/TownHost.h"
#include "game/core/framework/GameClock.h"
#include "game/features/GameSessionFlags.h"
#include "game/onlinecore/PackManager.h"
#include "master_libs/Kesto/Application.h"
#include "master_libs/Kesto/core/Singleton.h"
#include "master_libs/Kesto/core/Vector.h"

namespace kesto {
namespace video {
class Painter;
}
}  // namespace kesto

namespace oi {
class OfflineStore;
}

namespace platform {
class ILocalNotificationScheduler;
}

namespace sociallib {
class ISocialLibrary;
}

namespace zephra {
class ICrmPointcuts;
class IOnlineClient;
}  // namespace zephra

class CPlayer;

namespace game::sns {
class OnlineServices;
}

namespace game {
class CQuestSideGui;
class PictureSprites;
class IFriendCache;
class ISocialNetworks;
class ExternalQuestScreens;
class DailyRewardCalendar;
class GameState;
class GameStateMachine;
class ParticleSystem2D;
struct Session;
class IAdBanner;
class IAdServices;
class IAgeGate;
class IBuildingActions;
class ICoppaAccessor;
class IElementScreens;
class IExplorationHost;
class IPendingPopups;
class IPendingTownPopups;
class GameRatePrompt;
class IFeatureServices;
class IFileDownloads;
class IFontServices;
class IGuiServices;
class IItemExplanations;
class IKeyboard;
class ITrophyNotice;
class ILoadingStateFactory;
class IMapHost;
class IMapServices;
class InGameAlert;
class IOnlineServices;
class OfflineCatalogue;
class SNSSelectionBubbles;
class GameOptionsServices;
class IPetServices;
class IPlayerHost;
class IPlayerInfoServices;
class IPlayerServices;
class IPopupServices;
class ITownWindowFactory;
class IQuestHost;
class IShopServices;
class ISoundEngine;
class ISoundServices;
class IStateServices;
class ITownHudServices;
class ITownFeatures;
class ITrackingServices;
class ForwardPurchaseProducts;
class ForwardTownOnline;
struct PurchaseHost;
namespace common {
class TrackingSession;
}
namespace DLC {
class DLCThreadManager;
struct PackWorkerHooks;
}  // namespace DLC
}  // namespace game

class Game : public kesto::Application,
             public Singleton<Game>,
             public game::IGameHost,
             private game::DLC::IPackHost,
             private game::IFontHost,
             private game::IMarketHost,
             private game::ILoadingHost,
             private game::IShapePainter,
             private game::ITownHost {
public:
    // The neighbours the game calls; a null member keeps the null form (for
    // the states: their own services).
    struct Services {
        game::IFeatureServices* features = nullptr;
        game::IMapServices* map = nullptr;
        game::IShopServices* shop = nullptr;
        game::IStateServices* states = nullptr;
        game::IGuiServices* gui = nullptr;
        game::ISoundServices* sound = nullptr;
        game::IOnlineServices* online = nullptr;
        game::ITrackingServices* tracking = nullptr;
        game::IPlayerServices* player = nullptr;
        game::IAdServices* ads = nullptr;
        // The session's ad banner (null: its null form).
        game::IAdBanner* adBanner = nullptr;
        game::IPetServices* pets = nullptr;
        sociallib::ISocialLibrary* social = nullptr;
        // The social-network manager the windows ask (logins, shares, users'
        // data); null: its null form.
        game::ISocialNetworks* socialNetworks = nullptr;
        // The world map's cached friends and their portraits; null: none.
        game::IFriendCache* friendCache = nullptr;
        zephra::IOnlineClient* onlineClient = nullptr;
        // The key of the game configuration's sealed files (the shipped "initialcrm.dat" and the online
        // client's cache; the online client's settings take the same one). All zero: the build's default.
        std::array<std::uint32_t, 4> configKey{};
        // Null: the string manager, when it exists.
        game::DLC::ITextTable* texts = nullptr;
        // The audio engine the sound manager plays through (null: silence).
        game::ISoundEngine* soundEngine = nullptr;
        // The font manager; null until it exists (no check, load or refresh).
        game::IFontServices* fonts = nullptr;
        // What the device answers; unset, a device that cannot tell: "en",
        // enough storage, the physical memory unknown (low memory).
        std::function<std::string()> preferredLanguage;
        std::function<bool(std::uint64_t bytes)> hasFreeStorage;
        std::function<bool(std::uint64_t& bytes)> physicalMemory;
        // Whether the device reaches the network; unset, it does not.
        std::function<bool()> isNetworkReachable;
        // The pack worker's sleep between its turns (ended early once its
        // `stopped` answers true; packWorkerWake, called on a stop, has it
        // ask again) and the end of its last turn (a clock that steps its
        // turns with the frames); unset: it sleeps on its own. The purchase
        // manager's worker waits with them too.
        std::function<void(int millis, const std::function<bool()>& stopped)> packWorkerSleep;
        std::function<void()> packWorkerWake;
        std::function<void()> packWorkerEnded;
        // The shell's screen scale factor (1 or 2).
        float screenScale = 1.0f;
        // Makes the language selection state (the game pushes it); unset or
        // null: there is none, and the first start goes on without a state.
        std::function<game::GameState*()> makeLanguageSelection;
        // Called once, when the first frame has rendered (the program times its start).
        std::function<void()> onFirstFrame;
        // Called once at the start-up, when the launch frame (the title
        // picture shown before the rest of the start-up loads) has been shown,
        // or with `shown` false when there was no driver or picture for it;
        // the program starts there what its first frame need not wait for.
        std::function<void(bool shown)> onLaunchFrame;
        // Called each time the player's own or a visited town is shown (not
        // the intro story's town).
        std::function<void()> onTownShown;
        // Runs work on the main loop's next pass (the device alerts are shown
        // so); unset: at once.
        std::function<void(std::function<void()>)> postToMainLoop;
        // The shell: makes the device keyboard unless it exists; hides it when
        // it shows and marks it hidden by the pause; hands the trophy store
        // its text; prepares the welcome screen and tells whether it is up.
        std::function<void()> createKeyboard;
        // The device keyboard as the text fields see it; null: none.
        game::IKeyboard* keyboard = nullptr;
        std::function<void()> hideKeyboardForPause;
        std::function<void(const std::string& text)> setTrophyText;
        // Adds a trophy to the shell's trophy store and shows its notice; unset: none.
        std::function<void(int trophy)> reportTrophy;
        // Opens the shell's community screen over the paused game, and logs
        // the player out of it; unset: nothing.
        std::function<void()> startCommunity;
        std::function<void()> logoutCommunity;
        // The shell's community trophy notice (the unlocked popup's banner
        // waits for it); null: a notice that never finishes.
        game::ITrophyNotice* trophyNotice = nullptr;
        std::function<void()> initWelcomeScreen;
        std::function<bool()> isInWelcomeScreen;
        // True while the shell's community overlay is up: one update step a frame.
        std::function<bool()> isOverlayUp;
        // True, with the notification's kind, while the game was launched from
        // a notification not yet reported (the town's launch event); the clear
        // hook ends that.
        std::function<bool(int& kind)> openedFromNotification;
        std::function<void()> clearOpenedFromNotification;
        // The same for a notification that arrived while the game was not
        // active, so that it came back through it (the resume event).
        std::function<bool(int& kind)> resumedFromNotification;
        std::function<void()> clearResumedFromNotification;
        // The downloaded quests' device check of a promoted game: exactly one
        // of yes, no and failed is called once, on the main loop; unset: every
        // check fails.
        std::function<void(const std::string& code, std::function<void()> yes, std::function<void()> no,
                           std::function<void()> failed)>
            checkCrossPromo;
        // Opens the store page of a promoted game (its code); unset: none.
        std::function<void(const std::string& gameCode)> openGamePromoLink;
        // The downloaded quests' file downloads; null: every download fails.
        game::IFileDownloads* fileDownloads = nullptr;
        // The server a "dlcUrl" path is resolved against (the program's
        // server); empty: such a path is not fetched.
        std::string contentServer;
        // The device's local-notification scheduler; null: none can be scheduled.
        platform::ILocalNotificationScheduler* notifications = nullptr;
        // The device's ids a news-feed entry may name; unset: none.
        std::function<void(std::string& mac, std::string& advertising, std::string& vendor)> deviceIds;
        // The shell's cross-promotion screen of the HUD's button; unset: none.
        std::function<void()> showCrossPromotion;
        // The shell's link side: the support page, and a page of the game's
        // own links (the opener takes allowed links only); unset: nothing opens.
        std::function<void()> openSupportPage;
        std::function<void(const std::string& link)> openLink;
        // The store's review page of the game (the rate prompt's "rate");
        // unset: nothing opens.
        std::function<void()> openStoreReview;
        // The shell's publishing of an open-graph story (action, object
        // type, object address) and its cross-promotion tracking request
        // (action id); unset: no story is published.
        std::function<void(const std::string& action, const std::string& objectType,
                           const std::string& objectUrl)>
            publishOpenGraph;
        std::function<void(int action)> sendCrossPromotionTracking;
        // The pet photo camera: whether the device has one the shell can
        // serve, the shell's camera screen opened with the overlay picture's
        // file bytes, and whether it is open; unset: no camera.
        std::function<bool()> hasCamera;
        std::function<void(const std::vector<std::uint8_t>& overlay)> openCameraView;
        std::function<bool()> isCameraViewOpen;
        // The age gate: the child-protection answer every reader asks, and
        // the profile's side of it; null: never limited, nothing stored.
        const game::ICoppaAccessor* coppaAccessor = nullptr;
        game::IAgeGate* ageGate = nullptr;
        // The shell's purchase notice and age screens once the player is
        // loaded; unset: none.
        std::function<void()> showLimitationScreens;
    };

    // The privacy policy page the options window opens.
    static constexpr const char* kPrivacyPolicyLink = "https://www.larkhollow.example/privacy";

    // One part of the game: what makes it, what it lives for and how it
    // goes. The game makes its parts in the order of GetParts and tears them
    // down in the reverse order, so nothing goes while a part made after it
    // (and so maybe using it) is still there.
    struct Part {
        enum Maker {
            kStartUp,   // Init
            kDataLoad,  // LoadGameData (at the start-up and again at each reload)
            kStates,    // a state, after the start-up (the loadings, the town)
        };
        enum Life {
            kRun,    // until the teardown
            kData,   // a reload throws it away and the data load or the states make it again
            kPacks,  // the content packs' managers and worker: until the full manager teardown
        };
        const char* name;
        Maker maker;
        Life life;
        // Null for a part a state makes.
        void (*make)(Game& game);
        // Null for a part with nothing to undo.
        void (*unmake)(Game& game);
    };
    // Every part, in the order it is made.
    static const std::vector<Part>& GetParts();

    // One row of the table catalogue: a table file and its manager's load.
    struct TableLoad {
        const char* file;
        void (*load)(game::DLC::PackManager& packs, const std::string& file);
    };
    // The 73 loads of the 68 table files, in the order they run.
    static const std::vector<TableLoad>& GetTableCatalogue();

    static constexpr std::int32_t kStepMs = 17;
    static constexpr std::int32_t kStepsPerFrame = 3;
    // However often states change inside a frame, it runs no more steps.
    static constexpr std::int32_t kHardStepCap = 2 * kStepsPerFrame;
    static constexpr std::uint64_t kLowMemoryBytes = 536870912;
    // Every this many frames the textures not drawn in the last
    // kUndrawnTextureFrames give their storage back (they stay held by those
    // that use them and load again when next drawn).
    static constexpr std::int32_t kTextureReleaseFrames = 60;
    static constexpr std::int32_t kUndrawnTextureFrames = 300;
    // Once this many frames have been drawn after a loading screen ended, the
    // textures not drawn in them give their storage back at once: the loading
    // screen's own (its fonts, the splash under it) would otherwise stay beside
    // the town's until kUndrawnTextureFrames later, at the peak of the
    // session's memory.
    static constexpr std::int32_t kAfterLoadingReleaseFrames = 10;
    // Update-step time between two checks of social network 6.
    static constexpr std::int32_t kSocialCheckMs = 30000;

    // Reads the clock; the settings database gets the user-folder path of
    // "gamesettings" (nothing is read yet).
    Game();
    // The teardown, then the settings and the painter.
    ~Game() override;

    void SetServices(const Services& services);

    // One contract of the session and whether the running program answers it
    // with a real form (false: the null form, or a hook nobody set).
    struct Seam {
        std::string name;
        bool real = false;
    };
    // Every contract of the session as it stands now: the neighbours and
    // hooks of Services, the members of the session, then the process-wide
    // slots of the game libraries.
    std::vector<Seam> ListSeams() const;

    // The start-up: makes the parts of the start-up and the data load in
    // their order (every service and manager, the resource folders, the
    // screen class, the level record, the tables, the particle templates of
    // "common.btamsa", the state machine, the settings, which push the first
    // state, and the session file). Nothing fails: what is missing is logged
    // and left out.
    void Init() override;
    // Saves the session file and tears the game down.
    void Shutdown() override;
    // The frame clock, up to three update steps, then the render.
    void Frame() override;
    // Saves (once the first town load finished) and stops rendering.
    void Pause() override;
    // Restarts the gameplay session and the step clock, and the top state.
    void Resume() override;
    // Makes the downloaded-quest manager unless it exists and gives it the
    // game's and the shell's services (the profile's load calls it).
    void ConnectDownloadedQuests();
    // Releases the engine's temporary buffers.
    void OnEnterBackground() override;
    void OnEnterForeground() override;
    void OnTerminate() override;
    // The memory clean-up runs on the next frame.
    void OnMemoryWarning() override { cleanupCounter = 1000; }
    // SaveOnBackground.
    void SaveState() override { SaveOnBackground(); }
    // The device's keys (4 back, 82 menu): queued in KeyEventManager for the
    // window stack's next update.
    void OnKeyPressed(int key) override;
    void OnKeyReleased(int key) override;
    // The shell's touches, in framebuffer pixels: queued in TouchManager (when
    // it exists) for the next update step.
    void OnTouchMoved(int id, int x, int y) override;
    void OnTouchPressed(int id, int x, int y) override { OnTouchBegan(id, x, y); }
    void OnTouchReleased(int id, int x, int y) override { OnTouchEnded(id, x, y); }
    void OnTouchCancelled(int id, int x, int y) override;
    void OnRightPointerPressed() override {}
    void OnRightPointerReleased() override {}
    void OnwheelDragged(int) override {}
    void OnReservedEvent() override {}
    bool GetReservedState() override { return refreshOnResume; }
    bool GetReservedSupport() override { return true; }
    void SetChangeFlag(bool) override {}
    // The window layouts' texts of the frame drawn last (GUIMgr's record).
    void RecordDrawnTexts(bool record) override;
    bool ShowsCondition(const std::string& condition) override;
    std::string DescribeDrawnTexts() override;
    void OnTouchBegan(std::intptr_t id, int x, int y);
    void OnTouchEnded(std::intptr_t id, int x, int y);

    bool IsRefreshOnResume() const { return refreshOnResume; }
    // SaveGame while `saveOnBackground` is set.
    void SaveOnBackground();
    // The player blocks (once the profile is loaded), the quest block (after
    // the tutorial), the player's own town (with the guided house the
    // profile's save names back at its first step), the world and the
    // session file.
    void SaveGame() override;
    // The game's side of the purchase manager: the market, the credit with
    // its save, tracking, the marketing pointcut, alerts and texts.
    game::PurchaseHost MakePurchaseHost();
    // The game's side of the layer's update notices (the server's versions,
    // the store page, the rate-prompt flag and prompt, tracking) and of its
    // fired notifications' report (the planner, the device's alerts, the
    // options, tracking).
    void ConnectNotices(game::sns::OnlineServices& layer);
    // The loading step of a game start, for the loading state: makes and
    // loads the player profile (once), wired to this game and its tracking,
    // and makes the quest manager it reports to (LoadQuests loads it).
    CPlayer* LoadPlayer();
    // The device's network, through the shell's hook.
    bool IsNetworkReachable() const override;
    // The block warning of a player banned from the game (the online layer's).
    void ShowBlockWarning();
    // The shop item the tutorial guides the player to now; -1 for none.
    int GetGuidedItemId();
    // The town state places the minigame givers whose unlocking task is done.
    void SpawnMinigameGivers();
    // The session tracker into "sessions" in the user folder; false (the old
    // file kept) when there is no tracker or the file could not be written.
    bool SaveSessions();
    // The settings database; false (the old file kept) when it failed.
    bool SaveSettings();
    // Pending pops, stack restarts: the step clock starts over so that one
    // more step runs for the new top before it is drawn.
    void OnStateChanged();

    // The session (the contracts the map, states and windows call): made on
    // first use, from what answers then (MakeSession).
    game::Session& GetSession();
    // Tests: the game answers through a copy of `fakes` (their members
    // outlive the game) from now on: its state machine, window stack and
    // layouts; best before Init, as what the states made (maps, market,
    // icons) keeps the session it was made over.
    void UseSession(const game::Session& fakes);
    // Makes the session and the state machine over it unless they exist, gives the window stack
    // the session (when there is one) and becomes the states' game host and
    // the town map's.
    void CreateStateMachine();
    // Adds the sixteen resource folders of the data to the main group.
    void RegisterResourceFolders();
    // The screen class and anchor table from the driver's viewport (or `w` x
    // `h` when given).
    void ClassifyScreen();
    void ClassifyScreen(float w, float h);
    // The title picture over the whole screen, drawn and shown before the
    // rest of the start-up loads behind it (the program's first frame), then
    // the launch hook; nothing is drawn when there is no driver or picture.
    void ShowLaunchFrame();
    // The windows that have a tablet and a phone layout pick theirs.
    void UpdateScreenLayoutTables();
    // `isLowMemory` from the device's physical memory (unknown: low).
    void CheckLowMemory();

    // The session file into the session tracker (made when missing), then
    // the gameplay session restarted; a damaged file is logged and skipped.
    void LoadSessions();
    // The file "trophies" of the user folder (empty when missing) to the
    // shell's trophy store.
    void LoadTrophies();
    // Settings: reads "gamesettings", applies the volumes, picks the language
    // and pushes the first state.
    void LoadSettings();
    // Each stores one record and saves the file at once.
    void SetLanguage(int language);
    void SetSoundVolume(float volume);
    void SetMusicVolume(float volume);
    void SetIntroStoryFinished(int finished);
    tamsa::RecordDB& GetSettings() { return settings; }
    game::GameSessionFlags& GetSessionFlags() { return sessionFlags; }
    // What the content packs ask of the game (the pack manager's host).
    game::DLC::IPackHost* GetPackHost() { return this; }
    // The game's clock (what the online layer dates its local notifications by).
    const game::GameClock& GetClock() const { return m_clock; }
    void ClearSessionSeconds() { sessionSeconds = 0; }

    // Makes the parts of the data load in their order: the pack managers
    // (unless one exists), every content manager that does not exist and the
    // singletons that go with them, the load of every table of the catalogue
    // from every usable pack and the base data, and the set-up steps that need
    // the tables. Nothing fails: a missing table leaves its manager empty.
    void LoadGameData();
    // Unmakes, in reverse order, the parts a reload throws away: the content
    // managers, the singletons made with them and what the states made over
    // them (the market, the reward icons, the fairies); with `full`, also the
    // content-pack worker's run (asked to stop, waited for up to 10 s) and
    // the pack managers once the worker finished.
    void DestroyGameManagers(bool full);
    // Throws every state and manager away, mounts the packs again, loads the
    // tables anew and pushes a loading state for the map.
    void Reload(const std::string& mapName, int mode) override;
    // Reload of map 1 ("gamemap1") in mode 1.
    void ReloadHomeMap();

    // The 2D painter of the solid-colour shapes, made on first use.
    kesto::video::Painter& GetPainter();
    // Solid-colour shapes through the painter (colours ARGB); see
    // game/core/graphics/GameDrawing.h. The quad and the ring are also the
    // town map's (game::IShapePainter, the session's shapePainter).
    void DrawSolidRect(const kesto::core::Vector2f& p0, const kesto::core::Vector2f& p1, uint32_t color);
    void DrawSolidQuad(const kesto::core::Vector2f points[4], uint32_t color) override;
    void DrawGradientRect(const kesto::core::Vector2f& p0, const kesto::core::Vector2f& p1,
                          const uint32_t colors[4]);
    void DrawSolidRing(const kesto::core::Vector2f& centre, float innerX, float innerY, float outerX,
                       float outerY, uint32_t middleColor, uint32_t edgeColor) override;

    // Screen queries.
    bool IsTablet() const { return isTablet; }
    // What the quest screens use of the game.
    game::QuestScreenServices QuestScreens();
    // The quest strip of the run (the HUD's quests button puts it on the
    // window stack); null before the layouts are loaded or without quests.
    game::CQuestSideGui* GetQuestStrip();
    game::CQuestSideGui* GetQuestStrip() const { return m_questStrip.get(); }
    // The strip on the window stack (false, nothing shown, without a strip
    // or a quest to list), and off it again.
    bool OpenQuestStrip();
    void CloseQuestStrip();
    bool IsQuestStripOpen() const;
    bool IsPhoneScreen() const { return isPhone32; }
    bool IsLowResolutionScreen() const { return screenWidth * (1.0f / 960.0f) == 0.5f; }
    bool IsDebugMode() const { return debugMode; }
    bool IsMapInputActive() const override { return mapInputActive; }
    void SetMapInputActive(bool active) override { mapInputActive = active; }
    bool IsTouchLocked() const { return touchLocked; }
    bool WasIntroStoryFinishedSetting() const;

    // game::IGameHost
    game::GameStateMachine* GetStateMachine() override { return stateMachine.get(); }
    // The top of the game's machine; null without a machine or a state.
    game::GameState* GetCurrentState() const;
    // The top is a state of windows only: the frame runs the window stack.
    bool TopShowsWindowsOnly() const;
    void ResetFrameTime() override { OnStateChanged(); }
    std::uint64_t GetAnimationMillis() const override { return simulatedMs; }
    float GetScreenWidth() const override { return screenWidth; }
    float GetScreenHeight() const override { return screenHeight; }
    std::int32_t GetScreenType() const override;
    bool IsWideScreen() const override { return isWide; }
    bool HasFreeSpace(std::uint64_t bytes) override;
    // What the content-pack worker asks of the game, from its own thread.
    game::DLC::PackWorkerHooks MakePackWorkerHooks();
    bool WasIntroStoryFinished() override { return WasIntroStoryFinishedSetting(); }
    void SetTownActive(bool active) override;
    void SetQuestWindowShown(bool shown) override { questWindowShown = shown; }
    void SetFirstLoadingPending(bool pending) override { firstLoadingPending = pending; }

    // The game record. Frame clock:
    bool updatedThisFrame = false;
    bool renderedThisFrame = false;
    std::int32_t frameUpdateMs = 0;
    std::int32_t targetStepMs = kStepMs;
    std::int32_t stepMs = kStepMs;
    std::uint64_t stepBaseMs = 0;
    std::uint64_t lastFrameMs = 0;
    std::uint64_t pendingMs = 0;
    std::int32_t stepsThisFrame = 0;
    std::uint64_t simulatedMs = 0;
    std::uint64_t uiClockMs = 0;
    std::int32_t framesPerSecond = 0;
    bool stopStepping = false;
    std::int32_t updateCount = 0;
    std::int32_t renderCount = 0;
    float timeScale = 1.0f;
    std::int32_t timeScaleDelayMs = 0;
    std::int32_t timeScaleDurationMs = 0;
    std::int32_t countdownMs = 0;
    std::int32_t cleanupCounter = 0;
    std::int32_t framesToTextureRelease = kTextureReleaseFrames;
    // Counts down the frames to that release when a loading screen ends; 0 when none is due.
    std::int32_t framesToLoadingRelease = 0;
    std::int32_t windowCountdown = 0;
    // Screen class.
    float screenWidth = 960.0f;
    float screenHeight = 640.0f;
    bool isHighRes = false;
    bool isLargeScreen = false;
    bool isPhone32 = false;
    bool isTablet = false;
    bool isWide = false;
    bool isIntegerScale = false;
    kesto::core::Vector2f anchorOffsets[9];
    bool isLowMemory = false;
    // Owned objects and state. The session goes after the state machine and
    // the map that reach it, the clock after the session.
    game::GameClock m_clock;
    std::unique_ptr<game::Session> session;
    std::unique_ptr<game::GameStateMachine> stateMachine;
    std::unique_ptr<game::ParticleSystem2D> sparks;
    tamsa::RecordDB settings;
    game::common::TrackingSession* gameplaySession = nullptr;
    std::int32_t sessionSeconds = 0;
    std::uint32_t lastGameTime = 0;
    game::GameSessionFlags sessionFlags;
    bool profileLoading = false;
    // Set by the profile: the tutorial was finished in this run; a new
    // player started (the town state reads it once).
    bool tutorialFinished = false;
    bool newPlayer = false;
    // Set by Init; the town's first own-town update reports the launch.
    bool launchReportPending = false;
    bool paused = false;
    bool touchLocked = false;
    bool refreshOnResume = false;
    bool saveOnBackground = true;
    bool mapBusy = false;
    bool shireEntered = false;
    bool debugMode = false;
    bool debugOverlay = true;
    bool mapInputActive = false;
    bool chineseDevice = false;
    bool updateNoticePending = false;
    std::uint64_t createdMs = 0;
    std::uint64_t pausedMs = 0;
    std::uint64_t resumedMs = 0;
    int32_t packInstallCount = 0;
    bool fontRefresh = false;
    bool fontTemplatesChanged = false;
    // Flags the screens set and read.
    bool townActive = false;
    bool questWindowShown = false;
    bool reopenShop = false;
    bool returnToWorld = false;
    // Set by the town's content-pack prompts while installed packs wait to
    // be loaded; the restart notice and the data reload clear it.
    bool restartPending = false;
    // Set when a prize brings the first of an item; the menu's my-stuff
    // entry opens the inventory on it and clears it.
    bool newInventoryItem = false;
    bool leftOwnTown = false;
    // While the states are discarded: a town state leaving saves nothing.
    bool discardingStates = false;
    // Set by the HUD and the world map, cleared by the shop; the town opens it.
    bool openShopRequest = false;
    // Set by the update-notification manager; the town refreshes them.
    bool updateNotificationsPending = false;
    // The game's millisecond clock, moved on by the town and the world map.
    std::uint64_t gameClockMs = 0;
    bool minigameActive = false;
    bool moveToolActive = false;
    // Set while a loading screen is current: the update reads no touches.
    bool loadingScreenActive = false;
    // Set until the first loading of the town finished; a pause saves only after.
    bool firstLoadingPending = true;

private:
    // The map's texts at full size on a high-resolution screen (game::IShapePainter).
    bool IsFullSizeText() const override { return isHighRes; }
    // What the town state asks (game::ITownHost).
    bool IsOpenShopRequested() const override { return openShopRequest; }
    void RequestOpenShop() override { openShopRequest = true; }
    void ClearOpenShopRequest() override { openShopRequest = false; }
    bool IsReturnToWorldRequested() const override { return returnToWorld; }
    void ClearReturnToWorld() override { returnToWorld = false; }
    void RequestReturnToWorld() override { returnToWorld = true; }
    bool IsUpdateNoticePending() const override { return updateNotificationsPending; }
    void RequestUpdateCheck() override { updateNoticePending = true; }
    void TrackFiredNotifications() override;
    void ClearUpdateNotice() override { updateNotificationsPending = false; }
    void SetLeftOwnTown(bool left) override { leftOwnTown = left; }
    // The age gate's answer, as every other reader has it.
    bool IsChildProtectionLimited() const override;
    void MarkIntroStoryFinished() override { SetIntroStoryFinished(1); }
    void AdvanceClocks(std::int32_t elapsedMs) override {
        gameClockMs += static_cast<std::uint64_t>(elapsedMs);
    }
    // The town's content-pack prompts and launch report.
    bool IsReloadRequested() const override { return sessionFlags.IsReloadRequested(); }
    void ClearReloadRequest() override { sessionFlags.ClearReloadRequest(); }
    void SetRestartPending() override { restartPending = true; }
    game::TownPlayerValues GetPlayerValues() const override;
    bool IsLaunchReportPending() const override { return launchReportPending; }
    void ClearLaunchReport() override { launchReportPending = false; }
    std::int32_t TakePlaySeconds() override { return std::exchange(sessionSeconds, 0); }
    bool TakeNewPlayer() override { return std::exchange(newPlayer, false); }
    bool GetLaunchNotification(int& type) override;
    void ClearLaunchNotification() override;
    bool GetLaunchTimes(game::LaunchTimes& out) const override;
    std::string GetDeviceLocaleName() const override;
    void GetQuestCounts(std::int32_t& running, std::int32_t& total) const override;
    std::int32_t CountAvailableShopItems() const override;
    void TrackTownEvent(int eventId, const std::vector<game::TrackingValue>& values) override;
    // The marketing actions are loaded: "launch" waits for them.
    bool IsMarketingReady() const override;
    void TriggerLaunchPointcut() override;
    void RequestServerTime() override;
    // What the content packs ask of the game (the pack manager's host).
    void OnPackMounted(const game::DLC::Pack& pack, bool reload) override;
    void AddPackWaitingForReload() override { ++packInstallCount; }
    std::uint32_t GetGameTime() override { return GameSeconds(); }
    void GetBackgroundTimes(std::uint64_t& pausedAt, std::uint64_t& resumedAt) override {
        pausedAt = pausedMs;
        resumedAt = resumedMs;
    }
    int GetTrackingLevel() override;
    // What the market asks of the game (registered from Init to TearDown).
    bool IsLargeScreen() const override { return isLargeScreen; }
    bool IsLowMemoryDevice() const override { return isLowMemory; }
    // What the font manager asks of the game (registered from Init to TearDown).
    bool IsHighRes() const override { return isHighRes; }
    bool& FontTemplatesChanged() override { return fontTemplatesChanged; }
    bool& FontRefresh() override { return fontRefresh; }
    void StoreLanguageSetting(int language) override { SetLanguage(language); }
    // The online profile goes at its next allowed time.
    void ClearProfileUploadTime() override;
    game::DLC::ITextTable* GetTextTable() const;
    // What the loading state asks of the game (registered with the machine).
    bool IsLoadingReloadSet() override { return sessionFlags.IsLoadingReloadSet(); }
    bool HasRecentMemoryWarning() override { return cleanupCounter > 0; }
    void SetLoadingScreenActive(bool active) override {
        // Two frames more, so the loading screen's last drawn frame lies outside the window.
        if (loadingScreenActive && !active) framesToLoadingRelease = kAfterLoadingReleaseFrames + 2;
        loadingScreenActive = active;
    }
    bool LoadPlayerProfile() override;
    void HideAdBanner() override;
    // The quest block, read again at every loading's end (CQuestManager::Load).
    void LoadQuests(std::int32_t mode) override;
    // The profile's load already set its rate rule from the configuration
    // and its record (CPlayer::LoadForGame); no online manager yet.
    void InitRatePrompt() override {}
    // The pending popups saved in the user folder, in place of the queue.
    void LoadPendingPopups() override;
    void ReportSampleTownVisit() override;
    // The own town to the online services' manager, for the cloud.
    void UpdateTownSnapshot() override;
    void ShowLimitationScreens() override {
        if (m_services.showLimitationScreens) m_services.showLimitationScreens();
    }
    // "LoadableMaxUpdates" and "LoadableMaxMillis" of the settings, else the defaults.
    game::LoadingLimits GetLoadingLimits() override;
    // Logs the message, shows it and ends the program once it is dismissed.
    void StopGame(const std::string& message) override;
    // The neighbours, or their null forms.
    game::IFeatureServices& Features();
    game::IMapServices& Map();
    game::IGuiServices& Gui();
    game::IStateServices& States();
    game::IShopServices& ShopServices();
    game::IOnlineServices& Online();
    game::ITrackingServices& Tracking();
    game::IPlayerServices& Player();
    game::IAdServices& Ads();
    game::IPetServices& Pets();
    sociallib::ISocialLibrary& Social();
    zephra::IOnlineClient& OnlineClient();
    void UpdateStep();
    // The steps of UpdateStep after the states.
    void ShowCountdownWindow();
    void UpdateManagers();
    void CheckSocialNetwork();
    void ReportResumeFromNotification();
    // Frame: the update notice once its conditions hold.
    void BuildUpdateNotice();
    // Resume: the resume event and the update notice check.
    void ReportResume();
    void CheckGameVersion();
    // Pause: the town state's sub-state or its minigame question.
    void PauseTownState();
    // Lets go of the content-pack worker and asks it to stop; it is kept in
    // m_packWorker until it finished.
    void ReleasePackWorker();
    // ReleasePackWorker, then waits up to 10 s for a running job to end.
    void StopPackWorker();
    void Render();
    // Gives the window layouts the classified screen and loads them from
    // "gui"; logs when there are none.
    void LoadLayouts();
    // Hands the tracking client the client id and "eventParameters.json";
    // logs when the file is missing.
    void ReadEventParameters();
    // The shop's offline catalogue from the shipped "config/initialcrm.dat"
    // (unless it has one already), its sealed bytes and text kept as the
    // default configuration; logs when it does not open or read.
    void LoadOfflineCatalogue();
    // The services' configuration key, or the build's default.
    std::array<std::uint32_t, 4> ConfigKey() const;
    // The screen particle manager over "common.btamsa", the effects'
    // services, and the background sparks; Unload... lets them go in reverse.
    void LoadCommonParticles();
    void UnloadCommonParticles();
    void StartGameplaySession();
    // Suspends and deletes every state, resuming none, deletes the machine and
    // stops being the states' game host and the town map's.
    void DiscardStates();
    // The states and the windows they left, then every part in the reverse
    // order of GetParts (the start-up's only once Init ran). Also from the
    // destructor: a second teardown finds nothing left to undo.
    void TearDown();
    // The session of what answers now: each member the part that answers
    // it, the null form where none does.
    game::Session MakeSession();
    // The states' own answers over this game (m_own), made once.
    void MakeOwnAnswers();

public:
    // The marketing engine's "enter_section" pointcut for the section.
    void TriggerSectionPointcut(const char* section);
    // The shell's cross-promotion screen, when the shell has one.
    void ShowCrossPromotion();
    // Hands a completed achievement's trophy to the shell's community screens.
    void ReportTrophy(int trophy);

private:
    // The window stack, once it exists, answers through the session; the
    // stack is made on first use, so each update step checks.
    void GiveWindowsTheSession();
    // The session clock's game time in 32 bits (the session tracker's).
    std::uint32_t GameSeconds();

    Services m_services;
    // What the player profile asks of the game.
    std::unique_ptr<game::IPlayerHost> m_playerHost;
    // The profile's pointcuts, through the online client as the game's own go.
    std::unique_ptr<zephra::ICrmPointcuts> m_playerCrm;
    std::unique_ptr<game::IQuestHost> m_questHost;
    std::unique_ptr<game::CQuestSideGui> m_questStrip;
    // Registered by Init, gone at the teardown.
    std::unique_ptr<game::PictureSprites> m_pictureSprites;
    // The daily-reward window the profile's daily rewards show.
    std::unique_ptr<game::DailyRewardCalendar> m_dailyRewardWindow;
    std::unique_ptr<game::IPendingPopups> m_pendingPopups;
    // Gives the pending popups' queue its save file and its level-up state.
    void ConnectPendingPopups();
    // What the town map asks of the game (the session's mapHost).
    std::unique_ptr<game::IMapHost> m_mapHost;
    // The shop's offline catalogue, first from the shipped default
    // configuration, and the session's view of it.
    std::unique_ptr<oi::OfflineStore> m_offlineStore;
    std::unique_ptr<game::OfflineCatalogue> m_offlineCatalogue;
    std::unique_ptr<game::SNSSelectionBubbles> m_shareBubbles;
    std::unique_ptr<game::QuestDialogWindows> m_questDialogs;
    std::unique_ptr<game::ExternalQuestScreens> m_externalQuestScreens;
    std::unique_ptr<game::GameOptionsServices> m_optionsServices;
    // The shipped default configuration: its sealed bytes and its text.
    std::string m_defaultConfigSealed;
    std::string m_defaultConfigText;
    // The states' own answers the session holds, over this game as their
    // host (MakeSession makes them).
    struct OwnAnswers {
        std::unique_ptr<game::IBuildingActions> buildingActions;
        std::unique_ptr<game::ILoadingStateFactory> loadingStates;
        std::unique_ptr<game::IExplorationHost> exploration;
        std::unique_ptr<game::IElementScreens> elementScreens;
        std::unique_ptr<game::IItemExplanations> itemExplanations;
        std::unique_ptr<game::IPlayerInfoServices> playerInfo;
        std::unique_ptr<game::IPopupServices> popupServices;
        std::unique_ptr<game::ITownWindowFactory> townWindows;
        std::unique_ptr<game::ITownHudServices> townHud;
        std::unique_ptr<game::ITownFeatures> townFeatures;
        // The idle tool's restart notice and new-content popup.
        std::unique_ptr<game::IPendingTownPopups> contentPopups;
        std::unique_ptr<game::IPetScreen> petScreen;
        std::unique_ptr<game::IPetCamera> petCamera;
    } m_own;
    // The profile's rate prompt (the window and its answers).
    std::unique_ptr<game::GameRatePrompt> m_ratePrompt;
    // The states' services when the shell gives none (States()).
    std::unique_ptr<game::IStateServices> m_ownStates;
    // The windows' services with the downloaded quests' calls (Gui()).
    std::unique_ptr<game::IGuiServices> m_ownGui;
    kesto::video::Painter* m_painter = nullptr;  // owned
    // The device alerts' box, drawn and touched over everything else.
    std::unique_ptr<game::InGameAlert> m_alert;
    std::int32_t m_socialStepMs = 0;
    // The online layer when the shell gives none: the notification log only.
    std::unique_ptr<game::IOnlineServices> m_ownOnline;
    // The session's purchase contracts, answered by the online services' purchase manager.
    std::unique_ptr<game::ForwardPurchaseProducts> m_purchaseProducts;
    std::unique_ptr<game::ForwardTownOnline> m_townOnline;
    // Whether the last SaveGame wrote the player's set.
    bool m_playerSaved = false;
    // The shell's networks behind the automatic sharing option.
    std::unique_ptr<game::ISocialNetworks> m_sharingNetworks;
    std::shared_ptr<game::DLC::DLCThreadManager> m_packWorker;
    bool m_initialised = false;
};
