#pragma once
// The six texts that describe this device to the online services: model,
// carrier, country, language, a description made of device identifiers, and
// a device id. Answered from a device provider: the machine's answers unless
// the program or a test sets its own. There is no mobile network here (the
// carrier is "N/A") and no advertising identifier; the device id is the
// lower-case MD5 of the install id's link-address text (the one the shell and
// the web tools' adapter 0 use), never a hardware address. Without an install
// id, a UUID kept in the keychain item "ORVELLE_OVDID" stands in.

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace platform {
class DeviceInfo;
}

namespace zephra {

struct DeviceProvider {
    // Model, locale and preferred languages; null: the machine's.
    std::shared_ptr<platform::DeviceInfo> device;
    // The install id (32 lower-case hex digits); null, or false: none can be kept.
    std::function<bool(std::string&)> installId;
};
// The provider every call below asks; {} restores the machine without install id.
void SetDeviceProvider(DeviceProvider provider);

enum DeviceText {
    kDeviceModel,
    kDeviceCarrier,
    kDeviceCountry,
    kDeviceLanguage,
    kDeviceDescription,
    kDeviceId
};
using DeviceTexts = std::array<std::string, 6>;

// Model; "N/A"; the locale's country, else "XX"; the first preferred
// language, else "en"; "md5mac=<device id> idfa=<advertising id> idfv=<vendor
// id> " with each part only when its value is not empty; the device id.
void GetDeviceInfo(DeviceTexts& texts);
// The install id as an upper-case UUID text; empty without install id.
std::string GetVendorIdentifier();
// Empty: this device has no advertising identifier.
std::string GetAdvertisingIdentifier();

}  // namespace zephra
