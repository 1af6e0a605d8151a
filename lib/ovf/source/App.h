#pragma once
// The framework application object as the framework's delegate and threads
// use it. The program derives its application from it; the delegate asks for
// it through FrameworkCreateApp.

#include <atomic>
#include <cstdint>

#include "lib/ovf/source/CreationSettings.h"
#include "lib/ovf/source/EventManager.h"
#include "lib/ovf/source/InputDevice.h"
#include "lib/ovf/source/SpinLock.h"

namespace ovf {

// The graphics contexts of the calling thread, as the delegate's platform sees them.
class GraphicsContexts {
public:
    virtual ~GraphicsContexts() = default;
    virtual void* GetCurrentContext() = 0;
    // Makes no context current on the calling thread; true on success.
    virtual bool ClearCurrentContext() = 0;
    virtual void* GetMainContext() = 0;
};

class App {
public:
    static constexpr int kMaxSharedContexts = 8;

    App();
    virtual ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // 1 on success. The base only keeps the settings.
    virtual int Init(const CreationSettings& settings);
    // One frame.
    virtual void Update() {}

    // The process-wide application (null until one is set); not owned.
    static App* GetInstance();
    static void SetInstance(App* app);

    // The update thread loops while this is 1.
    std::atomic<std::uint8_t>& Running() { return m_running; }
    EventManager& GetEventManager() { return m_events; }
    KeyboardDevice& GetKeyboard() { return m_keyboard; }
    CreationSettings& GetCreationSettings() { return m_settings; }

    // Orientation code (1, 2, 4 or 8), scale and display size used by the touch transform.
    void SetDisplay(int orientation, float scale, int width, int height);
    int GetOrientation() const { return m_orientation.load(); }
    float GetScale() const { return m_scale.load(); }
    int GetDisplayWidth() const { return m_displayWidth.load(); }
    int GetDisplayHeight() const { return m_displayHeight.load(); }

    // Posts a touch of device `device` slot `slot` at (x, y) points; dropped
    // when the slot is at or above the device's touch count.
    bool PostTouchEvent(InputDevice* device, int slot, std::uint16_t type, const void* touch, float x,
                        float y, int transformFlags);

    // Shared graphics contexts: entries [0, count) are borrowed by threads,
    // the ones after them are free.
    void SetGraphicsContexts(GraphicsContexts* contexts) { m_contexts.store(contexts); }
    bool AddSharedContext(void* context);
    // The next free shared context, now counted as borrowed; null when none is free.
    void* BorrowSharedContext();
    // Forgets every borrowing.
    void ResetBorrowedContexts();
    // Called as a framework thread ends: makes its context non-current and
    // puts it back among the free ones. True when a context was made non-current.
    bool ReturnThreadContext();
    int GetBorrowedContextCount();

private:
    std::atomic<std::uint8_t> m_running;
    EventManager m_events;
    KeyboardDevice m_keyboard;
    std::atomic<int> m_orientation;
    std::atomic<float> m_scale;
    CreationSettings m_settings;
    std::atomic<int> m_displayWidth;
    std::atomic<int> m_displayHeight;
    void* m_sharedContexts[kMaxSharedContexts];
    int m_sharedContextCount;
    int m_borrowedCount;
    std::atomic<std::uint32_t> m_contextLockWord;
    SpinLock m_contextLock;
    std::atomic<GraphicsContexts*> m_contexts;
};

}  // namespace ovf
