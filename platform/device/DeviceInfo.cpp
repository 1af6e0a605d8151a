#include "platform/device/DeviceInfo.h"

#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <spawn.h>
#include <sys/random.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

extern char** environ;

namespace platform {

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

// "ll_CC.codeset@modifier" without codeset and modifier.
std::string LocaleBase(const std::string& localeName) {
    const std::size_t end = localeName.find_first_of(".@");
    return localeName.substr(0, end);
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// 32 hex digits of either case.
bool IsHexId(const std::string& text) {
    if (text.size() != 32) return false;
    for (char c : text) {
        if (HexValue(c) < 0) return false;
    }
    return true;
}

bool IsHex32(const std::string& text) {
    if (text.size() != 32) return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

}  // namespace

bool LinuxDeviceInfo::GetFreeBytes(const std::string& path, std::uint64_t& bytes) {
    struct statvfs info;
    if (statvfs(path.c_str(), &info) != 0) return false;
    bytes = static_cast<std::uint64_t>(info.f_bavail) * static_cast<std::uint64_t>(info.f_frsize);
    return true;
}

bool LinuxDeviceInfo::IsNetworkReachable() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool reachable = false;
    for (ifaddrs* a = list; a != nullptr && !reachable; a = a->ifa_next) {
        if (a->ifa_addr == nullptr) continue;
        const unsigned flags = a->ifa_flags;
        const bool up = (flags & IFF_UP) != 0 && (flags & IFF_RUNNING) != 0 && (flags & IFF_LOOPBACK) == 0;
        const int family = a->ifa_addr->sa_family;
        reachable = up && (family == AF_INET || family == AF_INET6);
    }
    freeifaddrs(list);
    return reachable;
}

std::string LinuxDeviceInfo::GetMachineModel() {
    struct utsname names;
    if (uname(&names) != 0) return std::string();
    return names.machine;
}

std::string LinuxDeviceInfo::GetSystemVersion() {
    struct utsname names;
    if (uname(&names) != 0) return std::string();
    return names.release;
}

std::string LinuxDeviceInfo::GetLocaleName() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const std::string value = Env(name);
        if (!value.empty()) return value;
    }
    return std::string();
}

std::string LinuxDeviceInfo::GetLanguageList() {
    const std::string list = Env("LANGUAGE");
    return list.empty() ? GetLocaleName() : list;
}

bool LinuxDeviceInfo::OpenUrl(const std::string& url) {
    // The link goes to the opener as one argument, never through a shell; a
    // text that does not start like a URL could be read as an option.
    if (url.empty() || !std::isalpha(static_cast<unsigned char>(url[0])) ||
        url.find(':') == std::string::npos) {
        return false;
    }
    char program[] = "xdg-open";
    std::string argument = url;
    char* argv[] = {program, argument.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, program, nullptr, nullptr, argv, environ) != 0) return false;
    // The opener hands the link on and returns at once.
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string LocaleLanguage(const std::string& localeName) {
    const std::string base = LocaleBase(localeName);
    if (base.empty() || base == "C" || base == "POSIX") return std::string();
    const std::size_t underscore = base.find('_');
    return base.substr(0, underscore);
}

std::string LocaleCountry(const std::string& localeName) {
    const std::string base = LocaleBase(localeName);
    const std::size_t underscore = base.find('_');
    if (underscore == std::string::npos || LocaleLanguage(localeName).empty()) return std::string();
    return base.substr(underscore + 1);
}

std::string LocaleWithCountry(const std::string& localeName, const std::string& country) {
    const std::string language = LocaleLanguage(localeName);
    if (language.empty()) return "en_" + country + ".UTF-8";
    const std::string base = LocaleBase(localeName);
    return language + "_" + country + localeName.substr(base.size());
}

void SetDeviceRegion(const std::string& country) {
    LinuxDeviceInfo device;
    const std::string languages = device.GetLanguageList();
    const std::string locale = LocaleWithCountry(device.GetLocaleName(), country);
    // The variable the locale is read from first, so the answer changes and
    // nothing else of the environment does.
    const char* which = "LANG";
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (!Env(name).empty()) {
            which = name;
            break;
        }
    }
    if (Env("LANGUAGE").empty() && !languages.empty()) ::setenv("LANGUAGE", languages.c_str(), 1);
    ::setenv(which, locale.c_str(), 1);
}

std::string PreferredLanguageCode(const std::string& localeName) {
    const std::string language = LocaleLanguage(localeName);
    const std::string country = LocaleCountry(localeName);
    if (language == "zh")
        return country == "TW" || country == "HK" || country == "MO" ? "zh-Hant" : "zh-Hans";
    // The phone writes Brazilian Portuguese as plain "pt" and the European one as "pt-PT".
    if (language == "pt" && country == "PT") return "pt-PT";
    return language;
}

bool LoadOrCreateInstallId(const std::string& path, std::string& id) {
    {
        std::ifstream in(path, std::ios::binary);
        std::string text;
        if (in && std::getline(in, text) && IsHex32(text)) {
            id = text;
            return true;
        }
    }
    unsigned char bytes[16] = {};
    std::size_t got = 0;
    while (got < sizeof(bytes)) {
        const ssize_t n = getrandom(bytes + got, sizeof(bytes) - got, 0);
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    std::string made;
    static const char kHex[] = "0123456789abcdef";
    for (unsigned char b : bytes) {
        made.push_back(kHex[b >> 4]);
        made.push_back(kHex[b & 15]);
    }
    // Written aside and renamed, so a crash never leaves half an identity.
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << made << '\n';
        if (!out.flush()) return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    id = made;
    return true;
}

bool InstallIdAddress(const std::string& installId, std::string& address) {
    address.clear();
    if (!IsHexId(installId)) return false;
    unsigned bytes[6];
    for (int i = 0; i < 6; ++i)
        bytes[i] = static_cast<unsigned>(HexValue(installId[2 * i]) * 16 + HexValue(installId[2 * i + 1]));
    bytes[0] = (bytes[0] & 0xFCu) | 0x02u;
    char text[18];
    std::snprintf(text, sizeof(text), "%02X:%02X:%02X:%02X:%02X:%02X", bytes[0], bytes[1], bytes[2], bytes[3],
                  bytes[4], bytes[5]);
    address = text;
    return true;
}

std::string InstallIdUuid(const std::string& installId) {
    if (!IsHexId(installId)) return std::string();
    std::string uuid;
    for (std::size_t i = 0; i < installId.size(); ++i) {
        if (i == 8 || i == 12 || i == 16 || i == 20) uuid.push_back('-');
        uuid.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(installId[i]))));
    }
    return uuid;
}

}  // namespace platform
