/*
 * Provides test doubles for the graphics and platform interfaces, so code can run without a GPU,
 * real timers or a network. StubGL writes each command as a short text line to a shared log, which
 * tests compare, and tracks just enough state to answer size queries. StubPlatform hands out
 * StubContext objects that forward to the same StubGL, and it keeps the timers, queued work and
 * observers it was given for tests to inspect. The log and the renderbuffer state are guarded by
 * one lock, while the platform's own containers are not locked.
 */
#include "lib/ovf/source/tests/StubPlatform.h"

#include <algorithm>

namespace ovf_test {
namespace {

const char* TargetName(ovf::GLApi::Target target) {
    switch (target) {
        case ovf::GLApi::kReadFramebuffer:
            return "read";
        case ovf::GLApi::kDrawFramebuffer:
            return "draw";
        default:
            return "fb";
    }
}

const char* FormatName(ovf::GLApi::Format format) {
    switch (format) {
        case ovf::GLApi::kRGB565:
            return "RGB565";
        case ovf::GLApi::kRGBA8:
            return "RGBA8";
        case ovf::GLApi::kDepth16:
            return "D16";
        case ovf::GLApi::kDepth24:
            return "D24";
        case ovf::GLApi::kDepth24Stencil8:
            return "D24S8";
        default:
            return "S8";
    }
}

const char* AttachmentName(ovf::GLApi::Attachment attachment) {
    switch (attachment) {
        case ovf::GLApi::kColor0:
            return "color";
        case ovf::GLApi::kDepth:
            return "depth";
        default:
            return "stencil";
    }
}

// Kept per thread, as OpenGL itself does, so making a context current on one thread does not
// change another. It is not a member, so stub platforms used on the same thread share it.
thread_local ovf::GLContext* t_current = nullptr;

}  // namespace

// Gives the bound renderbuffer the drawable size set in the stub; the view is ignored.
bool StubContext::RenderbufferStorageFromDrawable(ovf::GenericGLView*) {
    m_gl->StoreFromDrawable();
    return true;
}

bool StubContext::PresentRenderbuffer() {
    m_gl->Record("present");
    return true;
}

// Returns a copy taken under the lock, so a caller can go through it while other threads keep
// recording.
std::vector<std::string> StubGL::Calls() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_calls;
}

void StubGL::ClearCalls() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_calls.clear();
}

// Takes the lock itself, and std::mutex is not recursive, so functions that already hold m_lock
// add to m_calls directly instead of calling this.
void StubGL::Record(const std::string& call) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_calls.push_back(call);
}

// Framebuffers and renderbuffers draw their names from the same counter, so a number in the log
// identifies one object. With m_next at 5, this returns 5 and a following GenRenderbuffer returns
// 6.
unsigned StubGL::GenFramebuffer() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_framebuffers.insert(m_next);
    m_calls.push_back("genfb " + std::to_string(m_next));
    return m_next++;
}

void StubGL::DeleteFramebuffer(unsigned framebuffer) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_framebuffers.erase(framebuffer);
    m_calls.push_back("delfb " + std::to_string(framebuffer));
}

void StubGL::BindFramebuffer(Target target, unsigned framebuffer) {
    Record(std::string("bind ") + TargetName(target) + " " + std::to_string(framebuffer));
}

unsigned StubGL::GenRenderbuffer() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_renderbuffers.insert(m_next);
    m_calls.push_back("genrb " + std::to_string(m_next));
    return m_next++;
}

// The recorded size stays behind, which does no harm because names are not handed out twice. An
// unknown name is logged too.
void StubGL::DeleteRenderbuffer(unsigned renderbuffer) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_renderbuffers.erase(renderbuffer);
    m_calls.push_back("delrb " + std::to_string(renderbuffer));
}

// Remembered because the storage calls and the size queries act on the bound renderbuffer and take
// no name.
void StubGL::BindRenderbuffer(unsigned renderbuffer) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_boundRenderbuffer = renderbuffer;
    m_calls.push_back("bindrb " + std::to_string(renderbuffer));
}

void StubGL::RenderbufferStorage(Format format, int width, int height) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_sizes[m_boundRenderbuffer] = {width, height};
    m_calls.push_back(std::string("storage ") + FormatName(format) + " " + std::to_string(width) + "x" +
                      std::to_string(height));
}

// Logs the sample count in front, as in "storage4x RGBA8 320x480", but records the plain width and
// height, so size queries do not reflect the samples.
void StubGL::RenderbufferStorageMultisample(int samples, Format format, int width, int height) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_sizes[m_boundRenderbuffer] = {width, height};
    m_calls.push_back("storage" + std::to_string(samples) + "x " + FormatName(format) + " " +
                      std::to_string(width) + "x" + std::to_string(height));
}

void StubGL::StoreFromDrawable() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_sizes[m_boundRenderbuffer] = {drawableWidth, drawableHeight};
    m_calls.push_back("storage drawable");
}

void StubGL::FramebufferRenderbuffer(Attachment attachment, unsigned renderbuffer) {
    Record(std::string("attach ") + AttachmentName(attachment) + " " + std::to_string(renderbuffer));
}

// A renderbuffer without storage gets an empty entry here and reports 0. Size queries are not
// logged.
int StubGL::GetRenderbufferWidth() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_sizes[m_boundRenderbuffer].first;
}

int StubGL::GetRenderbufferHeight() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_sizes[m_boundRenderbuffer].second;
}

// Returns the preset status without looking at the attachments, so a test can choose the outcome.
unsigned StubGL::CheckFramebufferStatus() {
    Record("check");
    return status;
}

void StubGL::DiscardDepthStencil(Target target) {
    Record(std::string("discard ") + TargetName(target));
}

void StubGL::ResolveMultisampleFramebuffer() {
    Record("resolve");
}

StubPlatform::StubPlatform() = default;

StubPlatform::~StubPlatform() = default;

// Invalidated timers stay in the list, so its length alone would not tell how many are active.
int StubPlatform::ValidTimers() const {
    return static_cast<int>(
        std::count_if(timers.begin(), timers.end(), [](const auto& t) { return t->valid; }));
}

// Each item is taken off the queue before it runs, so work may add more work, and that runs in the
// same call. Work that keeps queuing itself would never let this return.
void StubPlatform::RunMainThreadWork() {
    while (!mainThreadWork.empty()) {
        Callback work = std::move(mainThreadWork.front());
        mainThreadWork.pop_front();
        work();
    }
}

std::string StubPlatform::GetNetworkName(const std::string& interfaceName) {
    const auto found = networkNames.find(interfaceName);
    return found != networkNames.end() ? found->second : std::string();
}

// The token is merely a non-null address. The counter holds starts minus stops, which shows
// whether the two are balanced.
void* StubPlatform::StartWifiReachability() {
    ++reachabilityNotifiers;
    return &m_reachabilityToken;
}

void StubPlatform::StopWifiReachability(void*) {
    --reachabilityNotifiers;
}

// An API that is not listed as available gives null, which lets tests follow a fallback. The
// platform owns the context, and the returned pointer stays valid as the list grows, because each
// one is allocated separately.
ovf::GLContext* StubPlatform::CreateContext(int api, ovf::GLContext* shareWith) {
    if (availableApis.count(api) == 0) return nullptr;
    contexts.push_back(std::make_unique<StubContext>(api, &gl, shareWith));
    return contexts.back().get();
}

// Keeps the object in contexts, so its address remains valid, and clears it as current for the
// calling thread alone.
void StubPlatform::DestroyContext(ovf::GLContext* context) {
    if (t_current == context) t_current = nullptr;
}

bool StubPlatform::SetCurrentContext(ovf::GLContext* context) {
    // Clearing the current context still works while failures are simulated. On failure the
    // previous context stays current.
    if (makeCurrentFails && context != nullptr) return false;
    t_current = context;
    return true;
}

ovf::GLContext* StubPlatform::GetCurrentContext() {
    return t_current;
}

// Records the link as a repeating timer; nothing here calls the tick, so a test has to do that
// itself. The handle is the address of a separately allocated Timer, which does not move when more
// are added.
void* StubPlatform::CreateDisplayLink(int frameInterval, Callback tick) {
    timers.push_back(std::make_unique<Timer>(Timer{0.0, true, frameInterval, std::move(tick), true}));
    return timers.back().get();
}

void* StubPlatform::CreateTimer(double seconds, bool repeats, Callback fire) {
    timers.push_back(std::make_unique<Timer>(Timer{seconds, repeats, 0, std::move(fire), true}));
    return timers.back().get();
}

// Expects a handle from CreateDisplayLink or CreateTimer, or null. The entry is marked instead of
// removed, so the handle can still be examined afterwards.
void StubPlatform::Invalidate(void* linkOrTimer) {
    if (linkOrTimer != nullptr) static_cast<Timer*>(linkOrTimer)->valid = false;
}

// Runs the work on the calling thread before returning, which keeps tests predictable. The counter
// and flag are set first, so the work already sees them.
void StubPlatform::DetachThread(Callback work) {
    ++detachedThreads;
    multiThreaded = true;
    work();
}

// Observing the same notification twice still leaves one entry, so a single removal ends it;
// removing one that is absent changes nothing.
void StubPlatform::Observe(ovf::Notification notification, bool observe) {
    if (observe) {
        observed.insert(notification);
    } else {
        observed.erase(notification);
    }
}

}  // namespace ovf_test
