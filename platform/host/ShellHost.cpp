#include "platform/host/ShellHost.h"

#include <json/json.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "app/AppController.h"
#include "app/CameraViewController.h"
#include "app/CommunityBridge.h"
#include "app/EAGLView.h"
#include "app/HostedScreens.h"
#include "app/Keyboard.h"
#include "app/MainThread.h"
#include "app/ShellServices.h"
#include "app/ShellState.h"
#include "master_libs/Kesto/Application.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/VirtualClock.h"
#include "master_libs/Kesto/stream/StreamUtil.h"
#include "master_libs/Kesto/thread/WorkerThread.h"
#include "platform/alerts/AlertPresenter.h"
#include "platform/host/CameraStandIn.h"
#include "platform/host/HeadlessPlatform.h"
#include "platform/host/HostPlatform.h"
#include "platform/host/Screenshot.h"
#include "platform/host/WindowedPlatform.h"
#include "platform/input/InputScript.h"
#include "platform/sdl/SdlWindow.h"
#include "platform/web/OverlayPainter.h"
#include "platform/web/WebServices.h"
#include "renderer/gl/GLCalls.h"
#include "webtools/RequestsInFlight.h"

namespace app {

namespace {

using platform::InputEvent;
using platform::InputEventType;

// One display refresh of the phone's screen.
constexpr std::chrono::microseconds kRefreshPeriod(16667);

// A script's mark: its refresh and words on standard error, at once.
void LogMark(long refresh, const std::string& words) {
    std::fprintf(stderr, "host: mark at refresh %ld%s%s\n", refresh, words.empty() ? "" : " ", words.c_str());
    std::fflush(stderr);
}

// SIGINT and SIGTERM end a run as the window's close does: the loop sees the
// flag at its next frame and goes through terminate, which saves the town.
volatile std::sig_atomic_t g_stopSignal = 0;

void OnStopSignal(int) {
    g_stopSignal = 1;
}

// The handlers for one run; the caller's come back after it.
class StopSignals {
public:
    StopSignals() {
        g_stopSignal = 0;
        struct sigaction action = {};
        action.sa_handler = &OnStopSignal;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &m_int);
        sigaction(SIGTERM, &action, &m_term);
    }
    ~StopSignals() {
        sigaction(SIGINT, &m_int, nullptr);
        sigaction(SIGTERM, &m_term, nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    struct sigaction m_int = {};
    struct sigaction m_term = {};
};

bool ParseObject(const std::string& text, Json::Value& value) {
    Json::CharReaderBuilder builder;
    builder["stackLimit"] = 1000;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    // The library throws on nesting past the limit.
    try {
        return reader->parse(text.data(), text.data() + text.size(), &value, &errors) && value.isObject();
    } catch (const std::exception&) {
        return false;
    }
}

std::vector<Touch> Touches(const InputEvent& event, TouchPhase phase) {
    std::vector<Touch> touches;
    for (const platform::TouchPoint& point : event.touches) {
        touches.push_back(Touch{point.id, point.x, point.y, phase});
    }
    return touches;
}

// The save steps left before a scripted kill inside a save.
std::atomic<int> g_stepsBeforeKill{0};

const char* StepName(kesto::stream::SaveStep step) {
    switch (step) {
        case kesto::stream::SaveStep::kSetWritten:
            return "a set's files written";
        case kesto::stream::SaveStep::kJournalWritten:
            return "a set's journal written";
        case kesto::stream::SaveStep::kRenamed:
            return "renaming";
        case kesto::stream::SaveStep::kCheckWritten:
            return "the check file written for";
    }
    return "";
}

// Each step is logged, so a kill test can tell where it landed.
void KillAtSaveStep(kesto::stream::SaveStep step, const std::string& path) {
    const int left = g_stepsBeforeKill.fetch_sub(1);
    if (left < 1) return;
    std::fprintf(stderr, "host: %s after %s \"%s\"\n", left == 1 ? "killed while saving" : "save step",
                 StepName(step), path.c_str());
    if (left == 1) ::kill(::getpid(), SIGKILL);
}

// The input script's web lines, on the top-most visible web view (a test
// page for "web open"); a line without its view is reported and dropped.
void DeliverToWebView(const InputEvent& event, ShellServices& services) {
    if (services.web == nullptr) {
        std::fprintf(stderr, "host: no web services for a web line\n");
        return;
    }
    if (event.type == InputEventType::WebOpen) {
        services.web->OpenPage(event.text);
        return;
    }
    platform::WebView* view = services.web->WebViews().TopVisible();
    bool done = false;
    if (view != nullptr && event.type == InputEventType::WebTap) {
        done = view->TapLink(event.text);
    } else if (view != nullptr) {
        std::vector<std::pair<std::string, std::string>> values;
        std::istringstream words(event.text);
        for (std::string word; words >> word;) {
            const std::size_t equals = word.find('=');
            values.emplace_back(word.substr(0, equals), word.substr(equals + 1));
        }
        done = view->SubmitForm(values);
    }
    if (!done)
        std::fprintf(stderr, "host: web %s \"%s\" found nothing to act on\n",
                     event.type == InputEventType::WebTap ? "tap" : "submit", event.text.c_str());
}

// Whether the frame just drawn shows an until's condition: "text WORDS" a
// text the game drew; "web WORDS" the page of the top-most visible web view
// (its title, its text or one of its links' texts holds the words).
bool ShowsCondition(const std::string& condition, kesto::Application* game, const ShellServices& services) {
    const std::string web = "web ";
    if (condition.compare(0, web.size(), web) != 0) return game != nullptr && game->ShowsCondition(condition);
    const platform::WebView* view = services.web != nullptr ? services.web->WebViews().TopVisible() : nullptr;
    if (view == nullptr) return false;
    const std::string words = condition.substr(web.size());
    const platform::PageModel& page = view->Page();
    if (page.title.find(words) != std::string::npos || page.text.find(words) != std::string::npos)
        return true;
    return std::any_of(page.links.begin(), page.links.end(), [&words](const platform::PageLink& link) {
        return link.text.find(words) != std::string::npos;
    });
}

// A touch that a native screen over the game takes (its first finger).
bool TakenOverGame(const InputEvent& event, ShellServices& services) {
    if (services.web == nullptr || event.touches.empty()) return false;
    const platform::TouchPoint& first = event.touches.front();
    return services.web->TouchOverGame(platform::Point{first.x, first.y},
                                       event.type == InputEventType::TouchUp);
}

// Hands one device event to the delegate, its view or the keyboard, keeping
// the application's activity as the phone's platform would. True when the
// event terminated the application.
// The camera screen lies over the game's view: its touches are its own, a
// lifted finger a tap on its bar.
bool DeliverToCamera(const InputEvent& event, AppController& controller) {
    CameraViewController* camera = controller.GetCameraViewController();
    const bool touch = event.type == InputEventType::TouchDown || event.type == InputEventType::TouchMove ||
                       event.type == InputEventType::TouchUp || event.type == InputEventType::TouchCancel;
    if (camera == nullptr || !touch) return false;
    if (event.type != InputEventType::TouchUp) return true;
    // The exit takes the screen away: each finger asks for the one up then.
    for (const platform::TouchPoint& point : event.touches) {
        camera = controller.GetCameraViewController();
        if (camera != nullptr) camera->Tap({point.x, point.y});
    }
    return true;
}

bool Deliver(const InputEvent& event, AppController& controller, HostPlatform& platform,
             ShellServices& services) {
    EAGLView* view = controller.GetView();
    if (DeliverToCamera(event, controller)) return false;
    // The age gate's native screens lie over the game's view and take its touches.
    const bool touch = event.type == InputEventType::TouchDown || event.type == InputEventType::TouchMove ||
                       event.type == InputEventType::TouchUp || event.type == InputEventType::TouchCancel;
    if (touch && services.limitationScreens != nullptr && !event.touches.empty() &&
        services.limitationScreens->Touch(event.touches.front().x, event.touches.front().y,
                                          event.type == InputEventType::TouchUp))
        return false;
    switch (event.type) {
        case InputEventType::TouchDown:
            if (TakenOverGame(event, services)) break;
            if (view != nullptr) view->TouchesBegan(Touches(event, TouchPhase::Began));
            break;
        case InputEventType::TouchMove:
            if (TakenOverGame(event, services)) break;
            if (view != nullptr) view->TouchesMoved(Touches(event, TouchPhase::Moved));
            break;
        case InputEventType::TouchUp:
            if (TakenOverGame(event, services)) break;
            if (view != nullptr) view->TouchesEnded(Touches(event, TouchPhase::Ended));
            break;
        case InputEventType::TouchCancel:
            if (view != nullptr) view->TouchesCancelled(Touches(event, TouchPhase::Cancelled));
            break;
        case InputEventType::Text:
            // Typed text goes to the native keyboard unless a neighbour takes it.
            if (services.textInput != nullptr)
                services.textInput->OnText(event.text);
            else if (KeyboardInstance() != nullptr)
                KeyboardInstance()->OnText(event.text);
            break;
        case InputEventType::ResignActive:
            if (platform.IsActive()) {
                controller.WillResignActive();
                platform.SetActive(false);
            }
            break;
        case InputEventType::BecomeActive:
            if (!platform.IsActive() && !platform.IsInBackground()) {
                platform.SetActive(true);
                controller.DidBecomeActive();
            }
            break;
        case InputEventType::EnterBackground:
            if (!platform.IsInBackground()) {
                if (platform.IsActive()) {
                    controller.WillResignActive();
                    platform.SetActive(false);
                }
                platform.SetBackground(true);
                controller.DidEnterBackground();
            }
            break;
        case InputEventType::EnterForeground:
            if (platform.IsInBackground()) {
                controller.WillEnterForeground();
                platform.SetBackground(false);
            }
            break;
        case InputEventType::MemoryWarning:
            controller.DidReceiveMemoryWarning();
            break;
        case InputEventType::Terminate:
            controller.WillTerminate();
            return true;
        case InputEventType::Kill:
            // No save, no clean-up: what a kill at this instant leaves on disk.
            ::kill(::getpid(), SIGKILL);
            break;
        case InputEventType::KillWhileSaving:
            g_stepsBeforeKill.store(std::max(event.value, 1));
            kesto::stream::SetSaveStepHook(KillAtSaveStep);
            break;
        case InputEventType::LocalNotification:
        case InputEventType::RemoteNotification: {
            Json::Value payload;
            if (!ParseObject(event.text, payload)) break;
            if (event.type == InputEventType::LocalNotification) {
                controller.DidReceiveLocalNotification(payload);
            } else {
                controller.DidReceiveRemoteNotification(payload);
            }
            break;
        }
        case InputEventType::AlertButton:
            // The game's own alert box, when it shows one, is the latest alert.
            if (platform::AlertPresenter* alerts = platform::GetScriptedAlertTarget()) {
                if (alerts->PressButton(event.value)) break;
            }
            controller.AlertClicked(platform.GetLastAlert(), event.value);
            break;
        case InputEventType::Orientation:
            controller.OnDeviceOrientationChanged(event.value);
            break;
        case InputEventType::PushToken:
            controller.DidRegisterForRemoteNotifications(event.bytes);
            break;
        case InputEventType::PushTokenFailed:
            controller.DidFailToRegisterForRemoteNotifications(event.text);
            break;
        case InputEventType::Key:
            if (view != nullptr) view->KeyStroke(event.value);
            break;
        case InputEventType::Link:
            if (services.links != nullptr) services.links->OnLink(event.text);
            break;
        case InputEventType::WebTap:
        case InputEventType::WebSubmit:
        case InputEventType::WebOpen:
            DeliverToWebView(event, services);
            break;
        case InputEventType::AdClose:
            if (services.adServer == nullptr || !services.adServer->CloseFullScreenAd())
                std::fprintf(stderr, "host: ad close found no ad on screen\n");
            break;
        case InputEventType::ScreenPress:
        case InputEventType::ScreenType: {
            LimitationScreens* screens = services.limitationScreens;
            const bool press = event.type == InputEventType::ScreenPress;
            using Line = platform::WebServices::Line;
            const bool done =
                (screens != nullptr && (press ? screens->Press(event.text) : screens->Type(event.text))) ||
                (services.web != nullptr &&
                 services.web->LineOverGame(press ? Line::kPress : Line::kType, event.text));
            if (!done)
                std::fprintf(stderr, "host: screen line \"%s\" found nothing to act on\n",
                             event.text.c_str());
            break;
        }
        case InputEventType::Picture:
            if (services.web == nullptr ||
                !services.web->LineOverGame(platform::WebServices::Line::kPicture, event.text))
                std::fprintf(stderr, "host: picture \"%s\" found no picture picker\n", event.text.c_str());
            break;
        case InputEventType::Screenshot:
            break;  // the host's: kept after the frame is drawn
        case InputEventType::Mark:
            break;  // the host's: logged with its refresh
        case InputEventType::Until:
            break;  // the host's: asked of the game after each frame
    }
    return false;
}

namespace gl = kesto::video::gl;

void DropClear(gl::GLbitfield) {}
void DropDrawArrays(gl::GLenum, gl::GLint, gl::GLsizei) {}
void DropDrawElements(gl::GLenum, gl::GLsizei, gl::GLenum, const void*) {}

// While it lives, GL clears and draws do nothing: a frame nobody reads runs
// whole, its drawing included (a game's drawing keeps state of its own, such
// as its particles' emission and pool, and where its icons were shown), and
// only the rasterizing, most of a frame's cost on a software renderer, is
// left out.
class FrameUnread {
public:
    explicit FrameUnread(bool unread) : m_unread(unread) {
        if (!m_unread) return;
        m_kept = gl::table;
        gl::table.Clear = DropClear;
        gl::table.DrawArrays = DropDrawArrays;
        gl::table.DrawElements = DropDrawElements;
    }
    ~FrameUnread() {
        if (!m_unread) return;
        gl::table.Clear = m_kept.Clear;
        gl::table.DrawArrays = m_kept.DrawArrays;
        gl::table.DrawElements = m_kept.DrawElements;
    }
    FrameUnread(const FrameUnread&) = delete;
    FrameUnread& operator=(const FrameUnread&) = delete;

private:
    bool m_unread;
    gl::Functions m_kept{};
};

// The refreshes a run drawing every Nth only (--draw-every) draws besides
// those: a frame is kept when it is shown, and a game shows a picture on the
// refresh after the one that drew it, so a shot at refresh F needs F - 1 and
// F drawn, and the screenshot at the end the two refreshes before the script
// or the frame count stops the drawing.
std::set<long> FramesRead(const platform::InputScript& script, const HostOptions& options) {
    std::set<long> read;
    const auto upTo = [&read](long frame) {
        read.insert(frame - 1);
        read.insert(frame);
    };
    const bool screenshot = !options.screenshotPath.empty();
    for (const platform::ScriptedEvent& scripted : script.GetEvents()) {
        switch (scripted.event.type) {
            case InputEventType::Screenshot:
                upTo(scripted.frame);
                break;
            case InputEventType::Terminate:
            case InputEventType::ResignActive:
            case InputEventType::EnterBackground:
                if (screenshot) upTo(scripted.frame - 1);
                break;
            default:
                break;
        }
    }
    if (screenshot && options.frames > 0) upTo(options.frames - 1);
    return read;
}

}  // namespace

ShellHost::ShellHost(HostPlatform& platform, ShellServices& services, const HostOptions& options,
                     ApplicationFactory factory)
    : m_platform(platform), m_services(services), m_options(options), m_factory(std::move(factory)) {}

int ShellHost::Run(std::string& message) {
    platform::InputScript script;
    std::string error;
    if (!m_options.inputPath.empty() && !script.Load(m_options.inputPath, &error)) {
        message = "input script: " + error;
        return 2;
    }
    bool scriptShots = false;
    bool screenLines = false;
    bool untilLines = false;
    for (const platform::ScriptedEvent& scripted : script.GetEvents()) {
        scriptShots = scriptShots || scripted.event.type == InputEventType::Screenshot;
        untilLines = untilLines || scripted.event.type == InputEventType::Until;
        screenLines = screenLines || scripted.event.type == InputEventType::ScreenPress ||
                      scripted.event.type == InputEventType::ScreenType;
    }
    // A script that answers the age gate's screens replaces their stand-in player.
    if (m_services.limitationScreens != nullptr) m_services.limitationScreens->SetScripted(screenLines);
    m_platform.SetKeepFrames(!m_options.screenshotPath.empty() || scriptShots);
    const std::set<long> framesRead = FramesRead(script, m_options);
    m_framesRun = 0;
    // Installed before launch, so the application's first reading is virtual too.
    struct ClockInstall {
        kesto::VirtualClock* clock;
        ~ClockInstall() {
            if (clock != nullptr) clock->Uninstall();
        }
    } clockInstall{m_clock};
    if (m_clock != nullptr) m_clock->Install();

    int code = 0;
    ShellState shell;
    shell.systemMajorVersion = m_options.systemVersion;
    shell.interfaceIdiom = m_options.tabletIdiom ? 1 : 0;
    // The screens of missing neighbours are stood in for by hosted screens,
    // and the shell's own screens (links, community bridge) are ours.
    const ShellServices given = m_services;
    HostedScreens hosted(m_platform.Screens());
    hosted.InstallWhereMissing(m_services);
    {
        FrameDriver driver(m_platform, m_services, shell, m_factory);
        CommunityBridge bridge(shell, m_services, driver.GetState(), driver.GetDocumentsFolder(),
                               m_services.communityViews != nullptr ? m_services.communityViews
                               : m_services.community == &hosted    ? &hosted
                                                                    : nullptr,
                               m_services.communityAccounts);
        if (m_services.screens == nullptr) m_services.screens = &bridge;
        AppController controller(m_platform, m_services, shell, driver);
        // A notification line before the first refresh is the notification
        // the application was launched from, not one received while running.
        LaunchOptions launch;
        Json::Value launchLocal, launchRemote;
        InputEvent atLaunch;
        if (script.TakeAtLaunch(InputEventType::LocalNotification, atLaunch) &&
            ParseObject(atLaunch.text, launchLocal))
            launch.localNotification = &launchLocal;
        if (script.TakeAtLaunch(InputEventType::RemoteNotification, atLaunch) &&
            ParseObject(atLaunch.text, launchRemote))
            launch.remoteNotification = &launchRemote;
        controller.DidFinishLaunching(launch);
        // Refused at launch: the alert has told why, and nothing runs.
        if (!controller.HasDisplayLink()) {
            MainQueue().Stop();
            m_services = given;
            return 1;
        }
        m_platform.SetActive(true);
        controller.DidBecomeActive();

        std::vector<InputEvent> events;
        std::vector<std::string> shots;
        // The "until" the script is held at: its condition and the last
        // refresh it may wait to.
        std::string holdingFor;
        long holdUntil = 0;
        auto nextRefresh = std::chrono::steady_clock::now();
        const StopSignals stopSignals;
        // Every orderly end goes through terminate once: the window's close or
        // a script's line, a stop signal, the last of --frames, the game's exit.
        bool terminated = false;
        for (long frame = 0; m_options.frames < 0 || frame < m_options.frames; ++frame) {
            if (g_stopSignal != 0) break;
            MainQueue().RunPending();
            // The web services' answers, timers and animations, once a refresh.
            if (m_services.web != nullptr) m_services.web->Pump();
            events.clear();
            m_platform.PollEvents(events);
            script.TakeDue(frame, events);
            shots.clear();
            for (const InputEvent& event : events) {
                if (event.type == InputEventType::Screenshot) shots.push_back(event.text);
                if (event.type == InputEventType::Until) {
                    holdingFor = event.text;
                    holdUntil = frame + event.value;
                }
                if (event.type == InputEventType::Mark) LogMark(frame, event.text);
                if (Deliver(event, controller, m_platform, m_services)) {
                    terminated = true;
                    break;
                }
            }
            if (terminated) break;

            m_platform.RecordedScreens().Tick();
            // The game records the texts it draws for the shots' records and
            // the untils' conditions.
            const FrameState& drawing = driver.GetState();
            if ((scriptShots || untilLines) && drawing.game != nullptr) drawing.game->RecordDrawnTexts(true);
            // The display link does not fire in the background.
            if (!m_platform.IsInBackground()) {
                // A held script's frames are drawn: its condition is read off them.
                const FrameUnread unread(m_options.drawEvery > 1 && frame % m_options.drawEvery != 0 &&
                                         framesRead.count(frame - script.GetShift()) == 0 &&
                                         holdingFor.empty() && !script.IsHeld());
                controller.DrawView();
            }
            ++m_framesRun;
            if (!holdingFor.empty()) {
                if (ShowsCondition(holdingFor, drawing.game, m_services)) {
                    const long before = script.GetShift();
                    script.Release(frame);
                    std::fprintf(stderr,
                                 "host: \"%s\" shown at refresh %ld, the script %ld refreshes later on\n",
                                 holdingFor.c_str(), frame, script.GetShift() - before);
                    std::fflush(stderr);
                    holdingFor.clear();
                } else if (frame >= holdUntil) {
                    message = "input script: no frame showed \"" + holdingFor + "\" by refresh " +
                              std::to_string(holdUntil);
                    code = 1;
                    break;
                }
            }
            for (const std::string& name : shots) {
                if (!KeepShot(name, drawing.game)) {
                    message = "cannot write the screenshot " + ShotPath(name);
                    code = 1;
                }
            }
            if (code != 0) break;

            const FrameState& state = driver.GetState();
            if (state.setupFailed) {
                message = state.setupError;
                code = 1;
                break;
            }
            if (state.game != nullptr && state.game->IsExitRequested()) break;

            if (m_clock != nullptr) {
                // The game's clock does not run ahead of the answers it waits
                // for: no next frame while a request it sent is outstanding,
                // each for at most the count's cap of real time. Between
                // frames, so no game code waits.
                if (m_services.requestsInFlight != nullptr) m_services.requestsInFlight->WaitForAnswers();
                m_clock->AdvanceFrame(60);
                // The workers that step with the frames run their turn at
                // the new time before the next frame reads what they did.
                if (m_services.requestsInFlight != nullptr) {
                    m_services.requestsInFlight->FrameAdvanced();
                    m_services.requestsInFlight->WaitForAnswers();
                }
                continue;
            }
            if (!m_paced) continue;
            nextRefresh += kRefreshPeriod;
            const auto now = std::chrono::steady_clock::now();
            if (nextRefresh > now) {
                std::this_thread::sleep_until(nextRefresh);
            } else {
                nextRefresh = now;
            }
        }
        // The refresh after the last of --frames does not come: a mark due
        // there is logged now, once the last frame is drawn and shown, so a
        // watcher can tell the frames from the shutdown.
        if (code == 0 && !terminated && m_options.frames >= 0 && m_framesRun == m_options.frames) {
            events.clear();
            script.TakeDue(m_options.frames, events);
            for (const InputEvent& event : events)
                if (event.type == InputEventType::Mark) LogMark(m_options.frames, event.text);
        }
        // The kept frame is read while its context still exists.
        if (code == 0) m_platform.FetchKeptFrame();
        if (code == 0 && !terminated) controller.WillTerminate();
        // Threads still waiting for the main loop are let go.
        MainQueue().Stop();
        // The worker may hold the loader context: it stops before the contexts go.
        if (kesto::thread::WorkerThread::HasInstance()) kesto::thread::WorkerThread::FreeInstance();
        if (m_endsProcess) driver.LeaveContextsToProcessEnd();
    }
    m_services = given;

    if (code == 0 && !m_options.screenshotPath.empty()) {
        std::vector<unsigned char> pixels;
        int width = 0, height = 0;
        if (!m_platform.GetLastFrame(pixels, width, height)) {
            message = "no frame was shown, so there is no screenshot";
            code = 1;
        } else if (!WritePng(m_options.screenshotPath, pixels, width, height)) {
            message = "cannot write the screenshot " + m_options.screenshotPath;
            code = 1;
        }
    }
    return code;
}

std::string ShellHost::ShotPath(const std::string& name) const {
    const std::size_t slash = m_options.screenshotPath.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string(".") : m_options.screenshotPath.substr(0, slash);
    return folder + "/" + name + ".png";
}

bool ShellHost::KeepShot(const std::string& name, kesto::Application* game) {
    std::vector<unsigned char> pixels;
    int width = 0, height = 0;
    // The frame just shown; the next one is kept anew.
    m_platform.FetchKeptFrame();
    if (!m_platform.GetLastFrame(pixels, width, height)) return false;
    if (!WritePng(ShotPath(name), pixels, width, height)) return false;
    // Beside it, the texts the game drew and where (NAME.texts.json).
    if (game == nullptr) return true;
    std::string texts = game->DescribeDrawnTexts();
    if (texts.empty()) return true;
    // While a page is up this refresh's overlays drew it: their texts join the record.
    if (m_services.overlayPainter != nullptr && m_services.web != nullptr &&
        m_services.web->WebViews().AnyVisible()) {
        const std::string over = m_services.overlayPainter->DescribeDrawnTexts();
        const std::size_t end = texts.rfind(']');
        if (!over.empty() && end != std::string::npos)
            texts.insert(end, (texts.find('{') == std::string::npos ? "" : ",\n") + over + "\n");
    }
    const std::string path = ShotPath(name);
    std::ofstream out(path.substr(0, path.size() - 4) + ".texts.json", std::ios::binary | std::ios::trunc);
    out << texts;
    return static_cast<bool>(out);
}

int RunLarkhollow(int argc, const char* const* argv, ApplicationFactory factory,
                  const ShellServices& neighbours, RunEnd end) {
    HostOptions options;
    std::string error;
    if (!ParseCommandLine(argc, argv, options, error)) {
        std::fprintf(stderr, "larkhollow: %s\n%s", error.c_str(), Usage());
        return 2;
    }
    if (options.help) {
        std::fputs(Usage(), stdout);
        return 0;
    }
    // The log's threshold for this run only: an in-process run leaves the
    // caller's as it found it.
    struct LogThreshold {
        kesto::LogLevel before = kesto::GetLogThreshold();
        ~LogThreshold() { kesto::SetLogThreshold(before); }
    } logThreshold;
    if (options.verbose) kesto::SetLogThreshold(kesto::LogLevel::kDebug);
    // A data folder asked for by name must be there; the game would otherwise run without its files.
    if (!options.dataDir.empty()) {
        std::error_code failed;
        if (!std::filesystem::is_directory(options.dataDir, failed)) {
            std::fprintf(stderr, "larkhollow: the data folder %s is missing\n", options.dataDir.c_str());
            return 1;
        }
    }
    FillDefaultFolders(options, ExecutablePath());
    MakePathsAbsolute(options);
    // Every online service trusts this certificate: without it none works.
    if (!options.caFile.empty()) {
        std::ifstream certificate(options.caFile, std::ios::binary);
        if (!certificate || certificate.peek() == std::ifstream::traits_type::eof()) {
            std::fprintf(stderr, "larkhollow: cannot read the certificate file %s (--ca-file)\n",
                         options.caFile.c_str());
            return 1;
        }
    }

    HostFolders folders;
    folders.resources = options.dataDir;
    folders.documents = options.userDir + "/documents";
    folders.caches = options.userDir + "/caches";
    folders.album = options.userDir + "/album";
    for (const std::string& folder : {folders.documents, folders.caches}) {
        std::error_code failed;
        std::filesystem::create_directories(folder, failed);
        if (failed) {
            std::fprintf(stderr, "larkhollow: cannot make the folder %s: %s\n", folder.c_str(),
                         failed.message().c_str());
            return 1;
        }
    }

    // The run's working folder is the user folder, meant for writing: what
    // the process leaves there (a core file after a crash) never lands in
    // the shipped data. The caller's is back once the run ends.
    std::error_code failed;
    const std::filesystem::path caller = std::filesystem::current_path(failed);
    std::filesystem::current_path(options.userDir, failed);
    if (failed) {
        std::fprintf(stderr, "larkhollow: cannot work in the folder %s: %s\n", options.userDir.c_str(),
                     failed.message().c_str());
        return 1;
    }
    struct BackToCaller {
        const std::filesystem::path& folder;
        ~BackToCaller() {
            std::error_code ignored;
            if (!folder.empty()) std::filesystem::current_path(folder, ignored);
        }
    } backToCaller{caller};

    std::unique_ptr<HostPlatform> platform;
    // A headless session's time is the virtual clock's, from the wall clock's
    // reading at launch, unless it is asked to run in real time.
    kesto::VirtualClock clock(options.startMillis >= 0 ? options.startMillis
                                                       : kesto::SystemImpl::CurrentTimeMillis());
    bool virtualTime = false;
    if (!options.headless && platform::SdlWindow::DisplayAvailable()) {
        platform = WindowedPlatform::Create(folders, options.width, options.height, &error);
        if (platform == nullptr) {
            std::fprintf(stderr, "larkhollow: cannot open the window: %s\n", error.c_str());
            return 1;
        }
    } else {
        platform = std::make_unique<HeadlessPlatform>(folders, options.width, options.height);
        virtualTime = !options.realtime;
    }

    // What the hosted screens show goes to standard error.
    platform->RecordedScreens().SetEcho(stderr);
    // The camera screen opens only over a camera the stand-in can serve.
    if (!LoadCameraStill(options.cameraStill))
        std::fprintf(stderr, "larkhollow: cannot read the camera still %s\n", options.cameraStill.c_str());
    platform->RecordedScreens().SetHasCamera(platform::HasCameraDevice(CameraStandIn()));
    ShellServices services = neighbours;
    ShellHost host(*platform, services, options, std::move(factory));
    if (virtualTime) host.SetVirtualClock(&clock);
    host.SetEndsProcess(end == RunEnd::kEndsProcess);
    std::string message;
    const int code = host.Run(message);
    if (!message.empty()) std::fprintf(stderr, "larkhollow: %s\n", message.c_str());
    return code;
}

}  // namespace app
