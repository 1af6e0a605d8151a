#pragma once
// GUIStack: every open window, sorted by order (stable: equal orders keep the
// order they were added or brought to the front in). The current state drives
// it once per frame: Update takes closed and hidden windows off, updates the
// others and routes touches and keys top-down as far as the topmost modal
// window, and what no window takes to the background receiver (the current
// map state) unless a window blocks the background; Render draws from the
// last opaque window, or from a covering window at or above it (which also
// tells the town to skip its map). Who deletes a window follows its
// ownership (Gui.h): by default the stack deletes a window whose close was
// requested and leaves the others to their owners; a stack-owned window is
// deleted at the next update after it leaves by any way. Made on first use;
// ResetForTests deletes it. Main thread only.

#include <cstddef>
#include <memory>
#include <vector>

#include "game/input/TouchReceiver.h"

namespace game {

class CGui;
class TouchDispatcher;
struct Session;

class GUIStack : public TouchReceiver {
public:
    // Made on the first call.
    static GUIStack* GetInstance();
    static bool HasInstance();
    // Deletes the stack: the windows whose close was requested are deleted
    // (they are the stack's), the others forgotten; the map is uncovered.
    static void ResetForTests();
    // Whether a covering window is drawn.
    static bool IsMapCovered();

    ~GUIStack() override;
    GUIStack(const GUIStack&) = delete;
    GUIStack& operator=(const GUIStack&) = delete;

    // Appends the window, shows it and sorts. A window already on the stack
    // (or null) changes nothing.
    void AddGui(CGui* window);
    // OnClose, its touches dropped, off the stack; not deleted unless the
    // stack owns it. Unknown windows change nothing.
    void RemoveGui(CGui* window);
    // The first window from the bottom with the layout, as RemoveGui.
    void RemoveGuiByLayout(int layoutIndex);
    // The first window from the bottom with the layout, or null.
    CGui* FindGuiByLayout(int layoutIndex) const;
    bool Contains(const CGui* window) const;
    // Makes the window the last of its order; nothing when it is not here.
    void BringToFront(CGui* window);
    // Whether the window's layout is that of the top window; false on an
    // empty stack.
    bool IsTopLayout(const CGui* window) const;
    // Whether the window lies at or above the render start.
    bool IsRendered(const CGui* window) const;
    // Takes every window off without calling anything on them (a map change);
    // windows whose close was requested (unless their owner keeps them) and
    // stack-owned windows are deleted.
    void Clear();

    void SetBackgroundReceiver(TouchReceiver* receiver) { m_backgroundReceiver = receiver; }
    TouchReceiver* GetBackgroundReceiver() const { return m_backgroundReceiver; }
    // Drops the receiver's touches at the dispatcher's next purge.
    void UnregisterTouches(TouchReceiver* receiver);
    // Every captured touch is cancelled and dropped.
    void CancelActiveTouches();
    void ClearTutorialHighlights();

    // Closed and hidden windows off (closed ones deleted), the others
    // updated, then touches and keys routed.
    void Update(int elapsedMs);
    void Render();

    // The dispatcher's provider: the windows from the top down to the touch
    // stop, then the background receiver when allowed.
    TouchReceiver* OnTouchPress(int touch, kesto::core::TVector2D<float> pos) override;
    bool OnTouchDoubleClick(int touch, kesto::core::TVector2D<float> pos,
                            kesto::core::TVector2D<float> firstPos) override;

    // The windows, bottom first.
    const std::vector<CGui*>& GetWindows() const { return m_windows; }
    // The contracts the windows call: the session the game gave the stack
    // (it outlives the stack), else the null session.
    Session& GetSession() const { return *m_session; }
    void UseSession(Session& session) { m_session = &session; }

    std::size_t GetRenderStart() const { return m_renderStart; }
    std::size_t GetTouchStop() const { return m_touchStop; }
    bool IsBackgroundAllowed() const { return m_backgroundAllowed; }

private:
    friend class CGui;

    GUIStack();
    void Sort();
    void DispatchKeys();
    // Takes a window being deleted off the stack and drops its touches.
    void Forget(CGui* window);
    // Off the array (OnClose and touches as asked); false when not here.
    bool Take(CGui* window, bool notify);
    void DeleteClosedAndForget();
    // A stack-owned window that left is deleted at the next update (it may
    // be on the call stack now).
    void DeleteIfStackOwned(CGui* window);
    void DeleteDoomed();

    Session* m_session;
    std::vector<CGui*> m_windows;
    std::vector<CGui*> m_doomed;
    std::unique_ptr<TouchDispatcher> m_dispatcher;
    TouchReceiver* m_backgroundReceiver = nullptr;
    std::size_t m_renderStart = 0;
    std::size_t m_touchStop = 0;
    bool m_backgroundAllowed = true;
};

}  // namespace game
