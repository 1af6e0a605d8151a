/*
 * Answers the platform's and the GL interface's questions from plain public fields that a test
 * sets, and keeps what was asked for in other fields that the test reads back. StubPlatform owns
 * one StubGL and hands that same one out from GetGL; a StubContext holds a pointer to a StubGL, so
 * drawing through a context can reach the same log as direct GL calls. Work for the main thread is
 * queued and the run loop calls a function the test supplies, so the test decides when either
 * happens. Set the answer fields before the code under test asks.
 */
#pragma once
// A recording stand-in for the user-interface platform and its OpenGL ES
// calls, so the delegate's and views' rules run without a window.

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "lib/ovf/source/iphone/GLApi.h"
#include "lib/ovf/source/iphone/Platform.h"

namespace ovf_test {

// Starts as a 320 by 480 screen at scale 1 with a current mode but an empty mode list. The setters
// only store what they were given, for the test to compare afterwards; selectedMode stays -1 until
// a mode is chosen.
class StubScreen : public ovf::Screen {
public:
    ovf::Size bounds{320, 480};
    bool respondsToScale = true;
    float scale = 1.0f;
    bool hasMode = true;
    ovf::Size currentMode{320, 480};
    std::vector<ovf::Size> modes;
    int selectedMode = -1;
    bool overscanSupported = true;
    int overscan = 0;

    ovf::Size GetBounds() override { return bounds; }
    bool RespondsToScale() override { return respondsToScale; }
    float GetScale() override { return scale; }
    bool GetCurrentModeSize(ovf::Size* pixels) override {
        // Without a current mode the caller's size is left untouched, so only the returned false
        // tells it that nothing was written.
        if (hasMode) *pixels = currentMode;
        return hasMode;
    }
    int GetModeCount() override { return static_cast<int>(modes.size()); }
    // The index must lie in 0 to GetModeCount() - 1, as it is used unchecked; -1, the unset
    // selectedMode, is no valid argument.
    ovf::Size GetModeSize(int index) override { return modes[static_cast<std::size_t>(index)]; }
    void SetCurrentMode(int index) override { selectedMode = index; }
    bool SupportsOverscanCompensation() override { return overscanSupported; }
    void SetOverscanCompensation(int value) override { overscan = value; }
};

// Declared early because StubContext keeps a pointer to it and the definition comes later; a
// pointer needs no more than the name.
class StubGL;

class StubContext : public ovf::GLContext {
public:
    StubContext(int contextApi, StubGL* gl, ovf::GLContext* shared)
        : api(contextApi), share(shared), m_gl(gl) {}
    int GetApi() override { return api; }
    bool RenderbufferStorageFromDrawable(ovf::GenericGLView* view) override;
    bool PresentRenderbuffer() override;
    int api;
    ovf::GLContext* share;

private:
    StubGL* m_gl;
};

class StubGL : public ovf::GLApi {
public:
    std::string extensions = "GL_OES_depth24 GL_OES_packed_depth_stencil";
    int maxSamples = 4;
    int drawableWidth = 640;  // what storage from the drawable gives
    int drawableHeight = 960;
    unsigned status = kComplete;

    // Every call as text, in order.
    std::vector<std::string> Calls();
    void ClearCalls();
    void Record(const std::string& call);
    // Counts the names now held, by which a test sees that a failed setup left nothing behind.
    int LiveFramebuffers() const { return static_cast<int>(m_framebuffers.size()); }
    int LiveRenderbuffers() const { return static_cast<int>(m_renderbuffers.size()); }

    // The pointer leads into the extensions string, so it is good only until a test assigns that
    // field again.
    const char* GetExtensions() override { return extensions.c_str(); }
    int GetMaxSamples() override { return maxSamples; }
    unsigned GenFramebuffer() override;
    void DeleteFramebuffer(unsigned framebuffer) override;
    void BindFramebuffer(Target target, unsigned framebuffer) override;
    unsigned GenRenderbuffer() override;
    void DeleteRenderbuffer(unsigned renderbuffer) override;
    void BindRenderbuffer(unsigned renderbuffer) override;
    void RenderbufferStorage(Format format, int width, int height) override;
    void RenderbufferStorageMultisample(int samples, Format format, int width, int height) override;
    void FramebufferRenderbuffer(Attachment attachment, unsigned renderbuffer) override;
    int GetRenderbufferWidth() override;
    int GetRenderbufferHeight() override;
    unsigned CheckFramebufferStatus() override;
    void DiscardDepthStencil(Target target) override;
    void ResolveMultisampleFramebuffer() override;

    void StoreFromDrawable();

private:
    std::mutex m_lock;
    std::vector<std::string> m_calls;
    // Starts at 1 because GL keeps 0 for no object; tests compare names with 0 to see whether one
    // was made.
    unsigned m_next = 1;
    unsigned m_boundRenderbuffer = 0;
    std::map<unsigned, std::pair<int, int>> m_sizes;
    std::set<unsigned> m_framebuffers;
    std::set<unsigned> m_renderbuffers;
};

class StubPlatform : public ovf::Platform {
public:
    StubPlatform();
    ~StubPlatform() override;

    // Answers.
    std::vector<ovf::Screen*> screens;
    std::string systemVersion = "6.1";
    std::string hardwareModel = "iPhone5,1";
    int memoryPressure = 1;
    std::vector<std::string> interfaces{"lo0", "en0"};
    std::map<std::string, std::string> networkNames;
    std::set<int> availableApis{1, 2};
    bool multiThreaded = false;
    bool makeCurrentFails = false;
    // Called by RunLoopRunOnce; answers whether a source was handled.
    std::function<bool()> runLoopSource;

    // Records.
    struct Timer {
        double seconds;
        bool repeats;
        int frameInterval;  // display links only
        Callback fire;
        bool valid;
    };
    // Held by pointer so that a Timer* from LastTimer stays good when the vector grows.
    std::vector<std::unique_ptr<Timer>> timers;
    std::vector<std::unique_ptr<StubContext>> contexts;
    std::deque<Callback> mainThreadWork;
    std::set<ovf::Notification> observed;
    bool orientationNotifications = false;
    std::vector<ovf::Window*> shownWindows;
    std::vector<ovf::Window*> hiddenWindows;
    int detachedThreads = 0;
    int reachabilityNotifiers = 0;
    StubGL gl;

    Timer* LastTimer() { return timers.empty() ? nullptr : timers.back().get(); }
    int ValidTimers() const;
    void RunMainThreadWork();

    std::vector<ovf::Screen*> GetScreens() override { return screens; }
    std::string GetSystemVersion() override { return systemVersion; }
    std::string GetHardwareModel() override { return hardwareModel; }
    int GetMemoryPressureLevel() override { return memoryPressure; }
    std::vector<std::string> GetNetworkInterfaces() override { return interfaces; }
    std::string GetNetworkName(const std::string& interfaceName) override;
    void* StartWifiReachability() override;
    void StopWifiReachability(void* notifier) override;
    ovf::GLContext* CreateContext(int api, ovf::GLContext* shareWith) override;
    void DestroyContext(ovf::GLContext* context) override;
    bool SetCurrentContext(ovf::GLContext* context) override;
    ovf::GLContext* GetCurrentContext() override;
    ovf::GLApi& GetGL() override { return gl; }
    void* CreateDisplayLink(int frameInterval, Callback tick) override;
    void* CreateTimer(double seconds, bool repeats, Callback fire) override;
    void Invalidate(void* linkOrTimer) override;
    // With no source set this answers false, since calling an empty std::function would throw.
    bool RunLoopRunOnce() override { return runLoopSource ? runLoopSource() : false; }
    void PerformOnMainThread(Callback work) override { mainThreadWork.push_back(std::move(work)); }
    bool IsMultiThreaded() override { return multiThreaded; }
    void DetachThread(Callback work) override;
    // Shown and hidden windows go to separate lists, so a window shown twice is listed twice and
    // the order between a show and a hide is not kept.
    void ShowWindow(ovf::Window* window, bool) override { shownWindows.push_back(window); }
    void HideWindow(ovf::Window* window) override { hiddenWindows.push_back(window); }
    void Observe(ovf::Notification notification, bool observe) override;
    void SetOrientationNotifications(bool on) override { orientationNotifications = on; }
    bool SetFirstResponder(ovf::TextField*, bool first) override { return first; }

private:
    int m_reachabilityToken = 0;
};

}  // namespace ovf_test
