#pragma once
// What the game asks of the queue of platform alerts before it exists: to
// queue one alert. The alert queue registers itself; the null form shows
// nothing (and says so on stderr, so a lost alert is not silent).

#include <functional>
#include <string>

namespace game {

class INativePopupServices {
public:
    virtual ~INativePopupServices() = default;
    // Queues an alert with `message` and an OK button (`okText`), and a cancel
    // button unless `cancelText` is null. An exclusive alert replaces the
    // queue. Empty callbacks are skipped.
    virtual void AddPopup(const std::string& message, const std::string* cancelText,
                          const std::string& okText, bool exclusive, std::function<void()> onOk,
                          std::function<void()> onCancel) = 0;
};

// The registered alert queue, or the null form.
INativePopupServices& GetNativePopupServices();
// `services` (not owned) answer from now on; null restores the null form.
void SetNativePopupServices(INativePopupServices* services);

}  // namespace game
