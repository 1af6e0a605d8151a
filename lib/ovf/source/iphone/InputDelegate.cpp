/*
 * Turns one accelerometer reading into a framework event stamped with the current millisecond
 * clock and posts it to the application's event manager.
 */
#include "lib/ovf/source/iphone/InputDelegate.h"

#include "lib/ovf/source/App.h"
#include "lib/ovf/source/Clock.h"
#include "lib/ovf/source/Core.h"
#include "lib/ovf/source/InputDevice.h"

namespace ovf {

bool InputDelegate::accelerometerDidAccelerate(double x, double y, double z) {
    Core* core = Core::Get();
    App* app = App::GetInstance();
    if (core == nullptr || app == nullptr) return false;
    InputDeviceBlock* devices = core->GetInputManager().GetDevices();
    // Tested per reading, so switching the flag takes effect with the next one.
    if (devices == nullptr || !devices->accelerometerEnabled.load()) return false;
    CoreEvent::Accelerometer event;
    event.input.header.type = CoreEvent::kAccelerometer;
    event.input.device = &devices->devices[0];
    event.input.timeStamp = GetMilliseconds();
    // The event holds floats: 9.81 is stored as 9.81f.
    event.x = static_cast<float>(x);
    event.y = static_cast<float>(y);
    event.z = static_cast<float>(z);
    return app->GetEventManager().PostEvent(event.input.header);
}

}  // namespace ovf
