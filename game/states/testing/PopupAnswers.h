#pragma once
// The ways a player answers a generic popup's question in tests: its first
// or second button, its silent corner zone or the back key.

#include "game/features/KeyEventManager.h"
#include "game/gui/PopupGui.h"

namespace game::harness {

enum class PopupAnswer { kFirstButton, kSecondButton, kCorner, kBackKey };

inline void Answer(CPopupGui& popup, PopupAnswer answer) {
    switch (answer) {
        case PopupAnswer::kFirstButton:
            popup.OnButtonClicked(CPopupGui::kFirstZone);
            break;
        case PopupAnswer::kSecondButton:
            popup.OnButtonClicked(CPopupGui::kSecondZone);
            break;
        case PopupAnswer::kCorner:
            popup.OnButtonClicked(CPopupGui::kBackdropZone);
            break;
        case PopupAnswer::kBackKey:
            popup.OnKeyRelease(KeyEventManager::kKeyBack);
            break;
    }
}

}  // namespace game::harness
