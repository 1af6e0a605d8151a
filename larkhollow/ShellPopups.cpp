#include "larkhollow/ShellPopups.h"

#include <utility>

#include "game/gui/NativePopupMgr.h"

namespace game {

void ShellPopups::AddPopup(const std::string& message, const std::string* cancelText,
                           const std::string& okText, bool exclusive, std::function<void()> onOk,
                           std::function<void()> onCancel) {
    // The game's queue: a one-button alert runs its cancel callback.
    if (cancelText == nullptr) {
        game::AddNativePopup(message, nullptr, okText, exclusive, {}, std::move(onOk));
    } else if (okText.empty()) {
        game::AddNativePopup(message, nullptr, *cancelText, exclusive, {}, std::move(onCancel));
    } else {
        game::AddNativePopup(message, &okText, *cancelText, exclusive, std::move(onOk), std::move(onCancel));
    }
}

}  // namespace game
