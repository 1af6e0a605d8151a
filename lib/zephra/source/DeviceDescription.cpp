#include "lib/zephra/source/DeviceDescription.h"

#include <sys/random.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <mutex>

#include "lib/zephra/source/DeviceStores.h"
#include "lib/zephra/source/Log.h"
#include "lib/zephra/source/XCode/XKeychainItemWrapper.h"
#include "platform/device/DeviceInfo.h"
#include "webtools/Codecs.h"

namespace zephra {

namespace {

const char kFallbackIdKey[] = "ORVELLE_OVDID";

struct ProviderState {
    std::mutex lock;
    DeviceProvider provider;
};

ProviderState& State() {
    static ProviderState* state = new ProviderState();  // lives for the whole process
    return *state;
}

DeviceProvider Provider() {
    ProviderState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    DeviceProvider provider = state.provider;
    if (provider.device == nullptr) provider.device = std::make_shared<platform::LinuxDeviceInfo>();
    return provider;
}

bool InstallId(const DeviceProvider& provider, std::string& id) {
    return provider.installId && provider.installId(id);
}

// A fresh version 4 UUID in upper case; empty without random bytes.
std::string FreshUuid() {
    unsigned char bytes[16];
    std::size_t got = 0;
    while (got < sizeof(bytes)) {
        const ssize_t n = getrandom(bytes + got, sizeof(bytes) - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::string();
        got += static_cast<std::size_t>(n);
    }
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    char hex[33];
    for (int i = 0; i < 16; ++i) std::snprintf(hex + 2 * i, 3, "%02X", bytes[i]);
    return platform::InstallIdUuid(hex);
}

// The lower-case MD5 of the install id's address text; empty when there is none.
std::string HashedAddress(const DeviceProvider& provider) {
    std::string id;
    std::string address;
    char digest[33];
    if (!InstallId(provider, id) || !platform::InstallIdAddress(id, address) ||
        ovwebtools::Md5HexDigest(address.data(), address.size(), digest) == 0) {
        return std::string();
    }
    std::string hex = digest;
    for (char& c : hex) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return hex;
}

std::string FallbackDeviceId() {
    XKeychainItemWrapper item(kFallbackIdKey, BundleIdentifier(), "");
    std::string id = item.ObjectForKey(XKeychainItemWrapper::kAccount);
    if (!id.empty()) return id;
    id = FreshUuid();
    if (id.empty()) {
        Log(2, "no random bytes for the device id");
        return id;
    }
    item.SetObjectForKey(id.c_str(), XKeychainItemWrapper::kAccount);
    return id;
}

}  // namespace

void SetDeviceProvider(DeviceProvider provider) {
    ProviderState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    state.provider = std::move(provider);
}

void GetDeviceInfo(DeviceTexts& texts) {
    const DeviceProvider provider = Provider();
    for (std::string& text : texts) text.clear();
    platform::DeviceInfo& device = *provider.device;
    texts[kDeviceModel] = device.GetMachineModel();

    const std::string languages = device.GetLanguageList();
    texts[kDeviceLanguage] = platform::PreferredLanguageCode(languages.substr(0, languages.find(':')));
    if (texts[kDeviceLanguage].empty()) texts[kDeviceLanguage] = "en";

    texts[kDeviceCountry] = platform::LocaleCountry(device.GetLocaleName());
    if (texts[kDeviceCountry].empty()) texts[kDeviceCountry] = "XX";
    texts[kDeviceCarrier] = "N/A";  // no mobile network

    texts[kDeviceId] = HashedAddress(provider);
    if (texts[kDeviceId].empty()) texts[kDeviceId] = FallbackDeviceId();

    const std::pair<const char*, std::string> parts[] = {{"md5mac=", texts[kDeviceId]},
                                                         {"idfa=", GetAdvertisingIdentifier()},
                                                         {"idfv=", GetVendorIdentifier()}};
    for (const auto& [name, value] : parts) {
        if (!value.empty()) texts[kDeviceDescription] += name + value + " ";
    }
}

std::string GetVendorIdentifier() {
    std::string id;
    if (!InstallId(Provider(), id)) return std::string();
    return platform::InstallIdUuid(id);
}

std::string GetAdvertisingIdentifier() {
    return std::string();
}

}  // namespace zephra
