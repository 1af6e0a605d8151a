/*
 * Keeps one busy window in step with its state: on the window stack after a resume, off it after a
 * suspend or destruction.
 */
#include "game/states/GS_BusyOverlay.h"

#include <utility>

#include "game/gui/BusyOverlayGui.h"
#include "game/gui/GUIStack.h"

namespace game {

GS_BusyOverlay::GS_BusyOverlay(std::string text, int mode)
    : m_window(std::make_unique<CBusyOverlayGui>(std::move(text), mode)) {}

GS_BusyOverlay::~GS_BusyOverlay() {
    // The stack never holds a deleted window.
    SuspendState();
}

void GS_BusyOverlay::ResumeState() {
    // The Contains checks make repeated resumes and suspends harmless, so the destructor can
    // suspend once more.
    if (GUIStack::HasInstance() && !GUIStack::GetInstance()->Contains(m_window.get()))
        GUIStack::GetInstance()->AddGui(m_window.get());
}

void GS_BusyOverlay::SuspendState() {
    if (GUIStack::HasInstance() && GUIStack::GetInstance()->Contains(m_window.get()))
        GUIStack::GetInstance()->RemoveGui(m_window.get());
}

}  // namespace game
