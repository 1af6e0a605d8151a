#include "lib/ovf/source/App.h"

#include "lib/ovf/source/Clock.h"

namespace ovf {
namespace {

std::atomic<App*> g_app{nullptr};

}  // namespace

App::App()
    : m_running(0),
      m_events(),
      m_keyboard(),
      m_orientation(CreationSettings::kPortrait),
      m_scale(1.0f),
      m_settings(),
      m_displayWidth(0),
      m_displayHeight(0),
      m_sharedContexts(),
      m_sharedContextCount(0),
      m_borrowedCount(0),
      m_contextLockWord(0),
      m_contextLock(&m_contextLockWord),
      m_contexts(nullptr) {
    for (void*& context : m_sharedContexts) context = nullptr;
    m_events.RegisterFrameworkTypes();
}

App::~App() {
    App* self = this;
    g_app.compare_exchange_strong(self, nullptr);
}

int App::Init(const CreationSettings& settings) {
    m_settings = settings;
    return 1;
}

App* App::GetInstance() {
    return g_app.load();
}

void App::SetInstance(App* app) {
    g_app.store(app);
}

void App::SetDisplay(int orientation, float scale, int width, int height) {
    m_orientation.store(orientation);
    m_scale.store(scale);
    m_displayWidth.store(width);
    m_displayHeight.store(height);
}

bool App::PostTouchEvent(InputDevice* device, int slot, std::uint16_t type, const void* touch, float x,
                         float y, int transformFlags) {
    if (device == nullptr || slot < 0 || slot >= device->GetTouches().GetCount()) return false;
    CoreEvent::Touch event;
    event.input.header.type = type;
    event.input.device = device;
    event.input.timeStamp = GetMilliseconds();
    event.slot = slot;
    event.identity = touch;
    event.position = TransformTouchPosition(x, y, transformFlags, GetScale(), GetOrientation(),
                                            GetDisplayWidth(), GetDisplayHeight());
    return m_events.PostEvent(event.input.header);
}

bool App::AddSharedContext(void* context) {
    m_contextLock.Lock();
    const bool added = context != nullptr && m_sharedContextCount < kMaxSharedContexts;
    if (added) m_sharedContexts[m_sharedContextCount++] = context;
    m_contextLock.Unlock();
    return added;
}

void* App::BorrowSharedContext() {
    m_contextLock.Lock();
    void* context = nullptr;
    if (m_borrowedCount < m_sharedContextCount) context = m_sharedContexts[m_borrowedCount++];
    m_contextLock.Unlock();
    return context;
}

void App::ResetBorrowedContexts() {
    m_contextLock.Lock();
    m_borrowedCount = 0;
    m_contextLock.Unlock();
}

int App::GetBorrowedContextCount() {
    m_contextLock.Lock();
    const int count = m_borrowedCount;
    m_contextLock.Unlock();
    return count;
}

bool App::ReturnThreadContext() {
    GraphicsContexts* contexts = m_contexts.load();
    if (contexts == nullptr) return false;
    m_contextLock.Lock();
    bool released = false;
    void* current = contexts->GetCurrentContext();
    if (current != nullptr && current != contexts->GetMainContext() && contexts->ClearCurrentContext()) {
        released = true;
        for (int i = 0; i < m_borrowedCount; ++i) {
            if (m_sharedContexts[i] != current) continue;
            m_sharedContexts[i] = m_sharedContexts[m_borrowedCount - 1];
            --m_borrowedCount;
            m_sharedContexts[m_borrowedCount] = current;
            break;
        }
    }
    m_contextLock.Unlock();
    return released;
}

}  // namespace ovf
