#pragma once
// Recording stand-ins for the application object, the device and the
// subsystems around the shell, and a fixture that builds a headless shell.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/AppController.h"
#include "app/DeviceQueries.h"
#include "app/FrameDriver.h"
#include "app/ShellServices.h"
#include "app/ShellState.h"
#include "master_libs/Kesto/Application.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "master_libs/Kesto/thread/WorkerThread.h"
#include "platform/device/DeviceInfo.h"
#include "platform/host/HeadlessPlatform.h"

namespace shell_test {

using Log = std::vector<std::string>;

// An application that writes every call it gets into a log the test owns.
class RecordingApp : public kesto::Application {
public:
    explicit RecordingApp(std::shared_ptr<Log> log) : m_log(std::move(log)) {}
    void Init() override { Add("Init"); }
    void Shutdown() override { Add("Shutdown"); }
    void Frame() override {
        Add("Frame");
        if (onFrame) onFrame(*this);
    }
    void Pause() override { Add("Pause"); }
    void Resume() override { Add("Resume"); }
    void OnEnterBackground() override { Add("OnEnterBackground"); }
    void OnEnterForeground() override { Add("OnEnterForeground"); }
    void OnTerminate() override { Add("OnTerminate"); }
    void OnMemoryWarning() override { Add("OnMemoryWarning"); }
    void SaveState() override { Add("SaveState"); }
    void OnKeyPressed(int) override { Add("OnKeyPressed"); }
    void OnKeyReleased(int) override { Add("OnKeyReleased"); }
    void OnTouchMoved(int id, int x, int y) override { Touch("Moved", id, x, y); }
    void OnTouchPressed(int id, int x, int y) override { Touch("Pressed", id, x, y); }
    void OnTouchReleased(int id, int x, int y) override { Touch("Released", id, x, y); }
    void OnTouchCancelled(int id, int x, int y) override { Touch("Cancelled", id, x, y); }
    void OnRightPointerPressed() override {}
    void OnRightPointerReleased() override {}
    void OnwheelDragged(int) override {}
    void OnReservedEvent() override {}
    bool GetReservedState() override { return false; }
    bool GetReservedSupport() override { return true; }
    void SetChangeFlag(bool changed) override {
        Add(changed ? "SetChangeFlag(true)" : "SetChangeFlag(false)");
    }

    std::function<void(RecordingApp&)> onFrame;

private:
    void Add(const std::string& call) { m_log->push_back(call); }
    void Touch(const char* what, int id, int x, int y) {
        Add(std::string(what) + " " + std::to_string(id) + " " + std::to_string(x) + " " + std::to_string(y));
    }
    std::shared_ptr<Log> m_log;
};

// The device with answers the test chooses.
class FakeDevice : public platform::DeviceInfo {
public:
    bool GetFreeBytes(const std::string& path, std::uint64_t& bytes) override {
        askedPath = path;
        if (!freeKnown) return false;
        bytes = freeBytes;
        return true;
    }
    bool IsNetworkReachable() override { return reachable; }
    std::string GetMachineModel() override { return model; }
    std::string GetSystemVersion() override { return version; }
    std::string GetLocaleName() override { return locale; }
    std::string GetLanguageList() override { return languages; }
    bool OpenUrl(const std::string& url) override {
        opened.push_back(url);
        return true;
    }

    bool freeKnown = true;
    std::uint64_t freeBytes = 1ull << 40;
    bool reachable = true;
    std::string model = "x86_64";
    std::string version = "6.1.0-18-amd64";
    std::string locale = "en_US.UTF-8";
    std::string languages = "en_US.UTF-8";
    std::string askedPath;
    std::vector<std::string> opened;
};

// Every neighbour of the shell, recording into one log.
class Neighbours : public app::TextSource,
                   public app::PopupQueue,
                   public app::GameConfig,
                   public app::AudioOutput,
                   public app::OnlineOperations,
                   public app::WelcomeScreen,
                   public app::AdServer,
                   public app::CrossPromotionScreen,
                   public app::CrossPromotionTracking,
                   public app::PushRegistrationStore,
                   public app::BannerController,
                   public app::CommunityScreens,
                   public app::ShellScreens,
                   public app::TextInput {
public:
    explicit Neighbours(std::shared_ptr<Log> log) : m_log(std::move(log)) {}

    // Fills `services` with every neighbour.
    void Install(app::ShellServices& services) {
        services.texts = this;
        services.popups = this;
        services.gameConfig = this;
        services.audio = this;
        services.online = this;
        services.welcomeScreen = this;
        services.adServer = this;
        services.crossPromotion = this;
        services.crossPromotionTracking = this;
        services.pushStore = this;
        services.community = this;
        services.screens = this;
        services.textInput = this;
    }

    std::string GetString(const char* key) override { return std::string("text of ") + key; }
    int GetLanguageIndex() override { return languageIndex; }
    void AddPopup(const std::string& message, const std::string* cancelText, const std::string& okText,
                  bool exclusive, std::function<void()> onOk, std::function<void()> onCancel) override {
        Add("AddPopup " + message + " | " + (cancelText != nullptr ? *cancelText : "(none)") + " | " +
            okText + (exclusive ? " | exclusive" : "") + (onOk ? " | ok callback" : "") +
            (onCancel ? " | cancel callback" : ""));
    }
    std::string GetGameVersion() override { return "1.2.3a"; }
    std::string GetShortGameVersion() override { return "1.2.3"; }
    std::string GetGameId() override { return "game-id"; }
    void SuspendOutput() override { Add("SuspendOutput"); }
    void ResumeOutput() override { Add("ResumeOutput"); }
    void PauseGroup(std::uint32_t mask, float fade) override {
        Add("PauseGroup " + std::to_string(mask) + " " + std::to_string(fade));
    }
    void SetMasterGain(float gain, float fade) override {
        masterGain = gain;
        Add("SetMasterGain " + std::to_string(gain) + " " + std::to_string(fade));
    }
    float GetMasterGain() override { return masterGain; }
    void RegisterAPNS() override { Add("RegisterAPNS"); }
    std::string BuildSupportUrl(const std::string& code, const std::string& hashedMac) override {
        Add("BuildSupportUrl " + code + " " + hashedMac);
        return supportUrl;
    }
    bool IsInWelcomeScreen() override { return inWelcome; }
    void SetView(const std::string& version) override { Add("welcome SetView " + version); }
    void ShowOnView(int language, const std::string& version) override {
        Add("welcome ShowOnView " + std::to_string(language) + " " + version);
    }
    void ShowOnView(int language, const std::string& version, const std::string& code) override {
        Add("cross-promotion ShowOnView " + std::to_string(language) + " " + version + " " + code);
    }
    void SendAction(int language, const std::string& version, const std::string& code, int action) override {
        Add("SendAction " + std::to_string(language) + " " + version + " " + code + " " +
            std::to_string(action));
    }
    void ShowBanner(int a, const std::string& code, int b, int c, int d, int orientation) override {
        Add("ShowBanner " + std::to_string(a) + " " + code + " " + std::to_string(b) + " " +
            std::to_string(c) + " " + std::to_string(d) + " " + std::to_string(orientation));
    }
    void HideBanner() override { Add("HideBanner"); }
    int IsShowingFreeCash() override { return freeCash ? 1 : 0; }
    void SetSupportedOrientations(int orientations) override {
        Add("SetSupportedOrientations " + std::to_string(orientations));
    }
    bool IsInFreemiumIGP() override { return inCrossPromotion; }
    void SendLaunch(int language, const std::string& version, const std::string& code, int resume) override {
        Add("SendLaunch " + std::to_string(language) + " " + version + " " + code + " " +
            std::to_string(resume));
    }
    void SetRegisteredForPushNotification(bool registered) override {
        Add(std::string("SetRegisteredForPushNotification ") + (registered ? "YES" : "NO"));
    }
    void SetBannerOrientation(int orientation) override {
        Add("SetBannerOrientation " + std::to_string(orientation));
    }
    bool IsInOVive() override { return inCommunity; }
    void DidRotate(int orientation) override { Add("community DidRotate " + std::to_string(orientation)); }
    void ReloadOVive() override { Add("ReloadOVive"); }
    void StopRefresh() override { Add("StopRefresh"); }
    void OpenPromoLinkFromPush() override { Add("OpenPromoLinkFromPush"); }
    void DeliverCommunityLogin() override { Add("DeliverCommunityLogin"); }
    int ShowWelcomeBack() override {
        Add("ShowWelcomeBack");
        return welcomeBackAnswer;
    }
    void OnText(const std::string& utf8) override { Add("OnText " + utf8); }

    int languageIndex = 0;
    bool inWelcome = false;
    bool freeCash = false;
    bool inCrossPromotion = false;
    bool inCommunity = false;
    int welcomeBackAnswer = 0;
    float masterGain = 1.0f;
    std::string supportUrl;

private:
    void Add(const std::string& call) { m_log->push_back(call); }
    std::shared_ptr<Log> m_log;
};

// The clean system, fake device and scratch folders (data, documents,
// caches) that one shell or host run needs; StopSandbox puts the process's
// system, device, resource folder and working folder back.
class HostSandbox {
protected:
    void StartSandbox() {
        kesto::System::ResetForTests();
        app::SetDeviceInfo(&device);
        previousFolder = std::filesystem::current_path();
        folders.resources = scratch / "data";
        folders.documents = scratch / "documents";
        folders.caches = scratch / "caches";
        for (const std::string& f : {folders.resources, folders.documents, folders.caches}) {
            std::filesystem::create_directories(f);
        }
    }
    void StopSandbox() {
        kesto::System::ResetForTests();
        app::SetDeviceInfo(nullptr);
        app::SetResourceFolder(std::string());
        std::filesystem::current_path(previousFolder);
    }

    FakeDevice device;
    kesto_test::TempDir scratch;
    std::filesystem::path previousFolder;
    app::HostFolders folders;
};

// A headless shell (platform, state, frame driver, delegate) with recording
// neighbours and a recording application, all calls in one log.
class ShellFixture : public ::testing::Test, protected HostSandbox {
protected:
    void SetUp() override {
        StartSandbox();
        platform = std::make_unique<app::HeadlessPlatform>(folders, 64, 48);
        platform->SetKeepFrames(true);
        driver = std::make_unique<app::FrameDriver>(*platform, services, shell, [this] {
            auto made = std::make_unique<RecordingApp>(log);
            made->onFrame = onFrame;
            recordingApp = made.get();
            return made;
        });
        controller = std::make_unique<app::AppController>(*platform, services, shell, *driver);
    }

    void TearDown() override {
        if (kesto::thread::WorkerThread::HasInstance()) kesto::thread::WorkerThread::FreeInstance();
        controller.reset();
        kesto::System::ResetForTests();
        driver.reset();
        platform.reset();
        StopSandbox();
    }

    // Launches and marks the application active, as the platform does.
    void Launch(const app::LaunchOptions& options = app::LaunchOptions()) {
        controller->DidFinishLaunching(options);
        platform->SetActive(true);
    }

    // Launches and runs the first frame; the log then starts empty.
    void LaunchAndStart() {
        Launch();
        controller->DrawView();
        ASSERT_NE(driver->GetState().game, nullptr);
        log->clear();
    }

    Log Take() {
        Log taken = *log;
        log->clear();
        return taken;
    }

    std::shared_ptr<Log> log = std::make_shared<Log>();
    Neighbours neighbours{log};
    app::ShellServices services;
    app::ShellState shell;
    std::unique_ptr<app::HeadlessPlatform> platform;
    std::unique_ptr<app::FrameDriver> driver;
    std::unique_ptr<app::AppController> controller;
    RecordingApp* recordingApp = nullptr;
    std::function<void(RecordingApp&)> onFrame;
};

}  // namespace shell_test
