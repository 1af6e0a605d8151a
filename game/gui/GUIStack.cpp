/*
 * Keeps the open windows in one vector, bottom first, and derives from it where drawing starts,
 * how far down input reaches and whether the background gets input. Sort recomputes those values,
 * so a change to the vector must be followed by it before the next draw or input. Single windows
 * leave through Take; those that cannot be deleted on the spot wait in a second list for the next
 * Update. Deleting a window calls back into the stack, since its destructor runs Forget, and the
 * deletion code is ordered around that.
 */
#include "game/gui/GUIStack.h"

#include <algorithm>

#include "game/contracts/FlyingIcons.h"
#include "game/contracts/Session.h"
#include "game/features/KeyEventManager.h"
#include "game/gui/Gui.h"
#include "game/input/TouchDispatcher.h"

namespace game {

namespace {

// The holder starts empty, so HasInstance can look without making a stack. ~CGui depends on that:
// a window deleted when no stack stands must not create one.
std::unique_ptr<GUIStack>& Instance() {
    static std::unique_ptr<GUIStack> instance;
    return instance;
}

bool g_mapCovered = false;

}  // namespace

GUIStack* GUIStack::GetInstance() {
    std::unique_ptr<GUIStack>& instance = Instance();
    if (instance == nullptr) instance.reset(new GUIStack());
    return instance.get();
}

bool GUIStack::HasInstance() {
    return Instance() != nullptr;
}

void GUIStack::ResetForTests() {
    std::unique_ptr<GUIStack>& instance = Instance();
    // The windows go while the instance is still set: ~CGui calls Forget only when HasInstance is
    // true, and DeleteDoomed needs Forget to shorten its list.
    if (instance != nullptr) instance->DeleteClosedAndForget();
    instance.reset();
    g_mapCovered = false;
}

bool GUIStack::IsMapCovered() {
    return g_mapCovered;
}

GUIStack::GUIStack()
    : TouchReceiver(false),
      m_session(&NullSession()),
      m_dispatcher(std::make_unique<TouchDispatcher>(this)) {}

GUIStack::~GUIStack() = default;

void GUIStack::DeleteClosedAndForget() {
    std::vector<CGui*> closed;
    for (CGui* window : m_windows) {
        const WindowOwnership ownership = window->GetOwnership();
        if (ownership == WindowOwnership::kStack ||
            (ownership == WindowOwnership::kClosedByStack && window->IsCloseRequested())) {
            closed.push_back(window);
        }
    }
    // Emptied before the deletions, so the Forget run by each destructor finds no entry and its
    // Sort reads no deleted window.
    m_windows.clear();
    for (CGui* window : closed) delete window;
    DeleteDoomed();
    Sort();
}

void GUIStack::DeleteIfStackOwned(CGui* window) {
    if (window->GetOwnership() == WindowOwnership::kStack &&
        std::find(m_doomed.begin(), m_doomed.end(), window) == m_doomed.end()) {
        m_doomed.push_back(window);
    }
}

void GUIStack::DeleteDoomed() {
    // Each destructor takes its window off the list (Forget).
    while (!m_doomed.empty()) delete m_doomed.back();
}

void GUIStack::AddGui(CGui* window) {
    // A second entry would be deleted or closed under the first.
    if (window == nullptr || Contains(window)) return;
    // A stack-owned window added again before the next update is still on the doomed list; left
    // there, it would be deleted while on the stack.
    m_doomed.erase(std::remove(m_doomed.begin(), m_doomed.end(), window), m_doomed.end());
    m_windows.push_back(window);
    // Windows whose Show skips the base's still start closed, hidden and faded out.
    window->ResetShowState();
    window->Show();
    Sort();
}

bool GUIStack::Take(CGui* window, bool notify) {
    auto it = std::find(m_windows.begin(), m_windows.end(), window);
    if (it == m_windows.end()) return false;
    // The entry goes first, so an OnClose that removes the same window again finds nothing and
    // does not recurse. Touches are dropped here as well because an override of OnClose may not
    // call the base's. Callers must run Sort afterwards, as the stored indices still count the old
    // entry.
    m_windows.erase(it);
    if (notify) window->OnClose();
    UnregisterTouches(window);
    return true;
}

void GUIStack::RemoveGui(CGui* window) {
    if (Take(window, true)) DeleteIfStackOwned(window);
    Sort();
}

void GUIStack::RemoveGuiByLayout(int layoutIndex) {
    if (CGui* window = FindGuiByLayout(layoutIndex)) {
        Take(window, true);
        DeleteIfStackOwned(window);
    }
    Sort();
}

void GUIStack::Forget(CGui* window) {
    m_doomed.erase(std::remove(m_doomed.begin(), m_doomed.end(), window), m_doomed.end());
    // No OnClose: this runs from ~CGui, when the derived part of the window is already gone.
    // Touches are unregistered once more because Take returns early for a window that left the
    // stack before.
    Take(window, false);
    UnregisterTouches(window);
    // The window is going: none of its touches may be delivered again.
    m_dispatcher->PurgeRemoved();
    Sort();
}

CGui* GUIStack::FindGuiByLayout(int layoutIndex) const {
    for (CGui* window : m_windows) {
        if (window->GetLayoutIndex() == layoutIndex) return window;
    }
    return nullptr;
}

bool GUIStack::Contains(const CGui* window) const {
    return std::find(m_windows.begin(), m_windows.end(), window) != m_windows.end();
}

void GUIStack::BringToFront(CGui* window) {
    auto it = std::find(m_windows.begin(), m_windows.end(), window);
    if (it == m_windows.end()) return;
    m_windows.erase(it);
    // With A, B and C of orders 1, 1 and 2, bringing A to the front gives B, C, A here and B, A, C
    // after the stable sort.
    m_windows.push_back(window);
    Sort();
}

bool GUIStack::IsTopLayout(const CGui* window) const {
    return !m_windows.empty() && window != nullptr &&
           window->GetLayoutIndex() == m_windows.back()->GetLayoutIndex();
}

bool GUIStack::IsRendered(const CGui* window) const {
    if (window == nullptr) return false;
    for (std::size_t i = m_renderStart; i < m_windows.size(); ++i) {
        if (m_windows[i] == window) return true;
    }
    return false;
}

void GUIStack::Clear() {
    DeleteClosedAndForget();
}

void GUIStack::UnregisterTouches(TouchReceiver* receiver) {
    m_dispatcher->UnregisterReceiver(receiver);
}

void GUIStack::CancelActiveTouches() {
    m_dispatcher->CancelAll(true, true);
}

void GUIStack::ClearTutorialHighlights() {
    for (CGui* window : m_windows) window->ClearTutorialHighlight();
}

void GUIStack::Sort() {
    std::stable_sort(m_windows.begin(), m_windows.end(),
                     [](const CGui* a, const CGui* b) { return a->GetOrder() < b->GetOrder(); });
    m_backgroundAllowed = true;
    m_renderStart = 0;
    for (std::size_t i = 0; i < m_windows.size(); ++i) {
        if (m_windows[i]->IsOpaque()) m_renderStart = i;
        if (m_windows[i]->BlocksBackground()) m_backgroundAllowed = false;
    }
    g_mapCovered = false;
    // Covering windows below the last opaque one do not count. With an opaque window at 3, a
    // covering one at 1 is ignored and drawing starts at 3; a covering one at 4 moves the start to
    // 4 and marks the map covered.
    for (std::size_t i = m_renderStart; i < m_windows.size(); ++i) {
        if (m_windows[i]->CoversScreen()) {
            m_renderStart = i;
            g_mapCovered = true;
        }
    }
    m_touchStop = 0;
    // With four windows and the topmost modal one at 2, the stop is 2: windows 3 and 2 are asked
    // for input, 1 and 0 are not. Without a modal window it stays 0.
    for (std::size_t i = m_windows.size(); i > 0; --i) {
        if (m_windows[i - 1]->IsModal()) {
            m_touchStop = i - 1;
            break;
        }
    }
}

void GUIStack::Update(int elapsedMs) {
    // Windows may add or remove windows from their updates: the walk goes
    // over a copy and skips those no longer here.
    DeleteDoomed();
    // Contains only compares pointers, so it can be asked about a window deleted during the walk.
    // A window added meanwhile gets its first update next frame.
    const std::vector<CGui*> walk = m_windows;
    bool removed = false;
    for (CGui* window : walk) {
        if (!Contains(window)) continue;
        // Close wins when both were requested. A window that asks for either inside its own Update
        // is taken off in the next frame's walk.
        if (window->IsCloseRequested()) {
            Take(window, true);
            // A window its owner keeps only leaves.
            if (window->GetOwnership() != WindowOwnership::kOwner) delete window;
            removed = true;
        } else if (window->IsHideRequested()) {
            Take(window, true);
            if (window->GetOwnership() == WindowOwnership::kStack) delete window;
            removed = true;
        } else {
            window->Update(elapsedMs);
        }
    }
    if (removed) {
        Sort();
        m_dispatcher->PurgeRemoved();
    }
    m_dispatcher->Update();
    DispatchKeys();
}

TouchReceiver* GUIStack::OnTouchPress(int touch, kesto::core::TVector2D<float> pos) {
    // A window's answer may change the stack: the walk goes over a copy.
    const std::vector<CGui*> walk = m_windows;
    const std::size_t stop = m_touchStop;
    for (std::size_t i = walk.size(); i > stop; --i) {
        if (TouchReceiver* receiver = walk[i - 1]->OnTouchPress(touch, pos)) return receiver;
    }
    // A modal window ends the walk above but does not by itself shut out the background; only a
    // window that blocks the background does.
    if (m_backgroundAllowed && m_backgroundReceiver != nullptr) {
        return m_backgroundReceiver->OnTouchPress(touch, pos);
    }
    return nullptr;
}

bool GUIStack::OnTouchDoubleClick(int touch, kesto::core::TVector2D<float> pos,
                                  kesto::core::TVector2D<float> firstPos) {
    const std::vector<CGui*> walk = m_windows;
    const std::size_t stop = m_touchStop;
    for (std::size_t i = walk.size(); i > stop; --i) {
        if (walk[i - 1]->OnTouchDoubleClick(touch, pos, firstPos)) return true;
    }
    if (m_backgroundAllowed && m_backgroundReceiver != nullptr) {
        return m_backgroundReceiver->OnTouchDoubleClick(touch, pos, firstPos);
    }
    return false;
}

void GUIStack::DispatchKeys() {
    KeyEventManager* keys = KeyEventManager::GetInstance();
    if (keys == nullptr) return;
    while (KeyEvent* event = keys->NextEvent()) {
        // Copied anew for each event, because the handler of the previous one may have changed the
        // stack.
        const std::vector<CGui*> walk = m_windows;
        const std::size_t stop = m_touchStop;
        for (std::size_t i = walk.size(); i > stop; --i) {
            CGui* window = walk[i - 1];
            if (!Contains(window) || window->IsCloseRequested() || window->IsHideRequested()) continue;
            const bool taken = event->kind == KeyEventManager::kPressed ? window->OnKeyPress(event->key)
                                                                        : window->OnKeyRelease(event->key);
            if (taken) {
                event->kind = 0;
                break;
            }
        }
        if (!m_backgroundAllowed || m_backgroundReceiver == nullptr) continue;
        if (event->kind == KeyEventManager::kPressed) {
            m_backgroundReceiver->OnKeyPress(event->key);
        } else if (event->kind == KeyEventManager::kReleased) {
            m_backgroundReceiver->OnKeyRelease(event->key);
        }
    }
}

void GUIStack::Render() {
    const std::vector<CGui*> walk = m_windows;
    for (std::size_t i = m_renderStart; i < walk.size(); ++i) walk[i]->Render();
    // What flies from the map to the windows goes over them.
    GetSession().flyingIcons.DrawOverlayParticles();
}

}  // namespace game
