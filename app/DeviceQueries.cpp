#include "app/DeviceQueries.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "app/AppController.h"
#include "app/ShellServices.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/core/Memory.h"
#include "platform/device/DeviceInfo.h"
#include "webtools/Codecs.h"

namespace app {

namespace {

const char kZeroUuid[] = "00000000-0000-0000-0000-000000000000";

struct QueryState {
    platform::DeviceInfo* device = nullptr;
    std::string resourceFolder;
};

QueryState& State() {
    static QueryState* state = new QueryState();  // lives for the whole process
    return *state;
}

platform::DeviceInfo& Device() {
    static platform::LinuxDeviceInfo* real = new platform::LinuxDeviceInfo();
    platform::DeviceInfo* device = State().device;
    return device != nullptr ? *device : *real;
}

std::string UserFolder() {
    return kesto::System::GetUserFolder(nullptr);
}

bool FileExists(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}

// The install id kept in the user folder; false when there is none and none can be made.
bool InstallId(std::string& id) {
    const std::string folder = UserFolder();
    if (folder.empty()) return false;
    return platform::LoadOrCreateInstallId(folder + "installid", id);
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

}  // namespace

void SetDeviceInfo(platform::DeviceInfo* device) {
    State().device = device;
}

void SetResourceFolder(const std::string& folder) {
    State().resourceFolder = folder;
}

std::string ResolveFilePath(const char* name, int mode) {
    const std::string plain = name != nullptr ? name : "";
    if (mode == 1) return UserFolder() + plain;
    if (!plain.empty() && plain[0] == '/') return plain;
    const std::string& resources = State().resourceFolder;
    if (!resources.empty() && !plain.empty()) {
        const std::string shipped = resources + plain;
        if (FileExists(shipped)) return shipped;
    }
    return plain;
}

std::uint8_t* ReadFileToBuffer(const char* name, std::size_t* size) {
    const std::string path = ResolveFilePath(name, 0);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return nullptr;
    std::uint8_t* buffer = nullptr;
    long length = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) length = std::ftell(file);
    if (length >= 0 && std::fseek(file, 0, SEEK_SET) == 0) {
        const std::size_t bytes = static_cast<std::size_t>(length);
        buffer = static_cast<std::uint8_t*>(kesto::Calloc(bytes + 1));
        if (buffer != nullptr && std::fread(buffer, 1, bytes, file) != bytes) {
            kesto::Free(buffer);
            buffer = nullptr;
        }
        if (buffer != nullptr && size != nullptr) *size = bytes;
    }
    std::fclose(file);
    return buffer;
}

bool HasFreeStorage(std::uint32_t bytes) {
    const std::string folder = UserFolder();
    std::uint64_t free = 0;
    if (!Device().GetFreeBytes(folder.empty() ? std::string(".") : folder, free)) return true;
    return free >= bytes;
}

std::uint64_t GetFreeStorage() {
    const std::string folder = UserFolder();
    std::uint64_t free = 0;
    if (!Device().GetFreeBytes(folder.empty() ? std::string(".") : folder, free)) return 0;
    return free;
}

bool IsNetworkReachable() {
    return Device().IsNetworkReachable();
}

std::string GetDeviceModel() {
    return Device().GetMachineModel();
}

std::string GetSystemVersion() {
    return Device().GetSystemVersion();
}

bool GetMacAddress(std::string& address) {
    std::string id;
    if (!InstallId(id) || !platform::InstallIdAddress(id, address)) {
        kesto::LogLine(kesto::LogLevel::kWarning, "Error: no install id");
        address.clear();
        return false;
    }
    return true;
}

std::string GetMacAddressCString() {
    std::string address;
    GetMacAddress(address);
    return address;
}

bool Md5Hex(const std::string& text, std::string& hex) {
    char digest[33];
    if (ovwebtools::Md5HexDigest(text.data(), std::strlen(text.c_str()), digest) == 0) return false;
    hex = digest;
    for (char& c : hex) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return true;
}

std::string GetHashedMacAddress() {
    std::string hashed;
    Md5Hex(GetMacAddressCString(), hashed);
    return hashed;
}

void GetAdvertisingIdentifier(std::string& out) {
    out = kZeroUuid;
}

void GetVendorIdentifier(std::string& out) {
    std::string id;
    out = InstallId(id) ? platform::InstallIdUuid(id) : std::string();
    if (out.empty()) out = kZeroUuid;
}

void GetLanguageCode(std::string& out) {
    const std::string language = platform::LocaleLanguage(Device().GetLocaleName());
    out = language.empty() ? "en" : language;
}

void GetCountryCode(std::string& out) {
    GetLocaleCountry(out);
    if (out.empty()) out = "US";
}

void GetLocaleCountry(std::string& out) {
    out = platform::LocaleCountry(Device().GetLocaleName());
}

void GetPreferredLanguage(char* out, std::size_t capacity) {
    if (out == nullptr || capacity == 0) return;
    const std::string list = Device().GetLanguageList();
    const std::string first = list.substr(0, list.find(':'));
    std::string code = platform::PreferredLanguageCode(first);
    if (code.empty()) code = "en";
    std::snprintf(out, capacity, "%s", code.c_str());
}

void ReplaceUnsupportedCurrencySymbols(std::string& out, const std::string& price) {
    out = ReplaceAll(ReplaceAll(price, "\xE2\x82\xB9", "INR"), "\xE2\x82\xAA", "ILS");
}

std::string GetLocalizedNSString(const char* key) {
    AppController* controller = AppController::SharedInstance();
    if (key == nullptr || controller == nullptr || controller->Services().texts == nullptr)
        return std::string();
    return controller->Services().texts->GetString(key);
}

void OpenURL(const std::string& url) {
    Device().OpenUrl(url);
}

}  // namespace app
