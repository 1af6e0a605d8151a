#pragma once
// The shell's alert queue answered by the game's queue of device alerts
// (game::NativePopupMgr), so the shell's own alerts are shown, one at a time,
// among the game's. The shell names its buttons the other way round: its
// one-button alerts give either the OK caption alone (no cancel text) or the
// cancel text alone (an empty OK caption).

#include <functional>
#include <string>

#include "app/ShellServices.h"

namespace game {

class ShellPopups : public app::PopupQueue {
public:
    void AddPopup(const std::string& message, const std::string* cancelText, const std::string& okText,
                  bool exclusive, std::function<void()> onOk, std::function<void()> onCancel) override;
};

}  // namespace game
