#pragma once
// What the device tells about itself, answered from Linux: free storage,
// network reachability, the machine and system version, the user's locale,
// the install identity and opening links. The shell asks through this
// interface so tests can stand in for the device.

#include <cstdint>
#include <string>

namespace platform {

class DeviceInfo {
public:
    virtual ~DeviceInfo() = default;

    // Free bytes for the user on the file system holding `path`; false when unknown.
    virtual bool GetFreeBytes(const std::string& path, std::uint64_t& bytes) = 0;
    // Some network besides the loopback is up.
    virtual bool IsNetworkReachable() = 0;
    // The hardware model ("x86_64") and the system version ("6.1.0-18-amd64").
    virtual std::string GetMachineModel() = 0;
    virtual std::string GetSystemVersion() = 0;
    // The user's locale name as POSIX writes it ("de_DE.UTF-8"), empty when unset.
    virtual std::string GetLocaleName() = 0;
    // The user's preferred languages, first choice first ("de_DE:en").
    virtual std::string GetLanguageList() = 0;
    // Hands `url` to the desktop's opener; false when it could not be started.
    virtual bool OpenUrl(const std::string& url) = 0;
};

// The real device.
class LinuxDeviceInfo : public DeviceInfo {
public:
    bool GetFreeBytes(const std::string& path, std::uint64_t& bytes) override;
    bool IsNetworkReachable() override;
    std::string GetMachineModel() override;
    std::string GetSystemVersion() override;
    std::string GetLocaleName() override;
    std::string GetLanguageList() override;
    bool OpenUrl(const std::string& url) override;
};

// Locale helpers. A POSIX locale name ("pt_BR.UTF-8@euro") splits into its
// language ("pt") and country ("BR"); "C" and "POSIX" have neither.
std::string LocaleLanguage(const std::string& localeName);
std::string LocaleCountry(const std::string& localeName);
// The language code the phone's preferred-language list would hold for a
// locale: "en", "fr", "de", "es", "it", "pt" (Brazilian), "pt-PT", "ja", "ko",
// "zh-Hans", "zh-Hant", "ru", ...; empty for "C" and "POSIX".
std::string PreferredLanguageCode(const std::string& localeName);
// `localeName` in the region `country` (two capitals): "de_DE.UTF-8" and "AT"
// give "de_AT.UTF-8"; a locale without a language ("C", empty) gives English
// there, "en_AT.UTF-8".
std::string LocaleWithCountry(const std::string& localeName, const std::string& country);
// Sets the region of the device, as the phone's settings do, before anything
// asks for it: the locale the device reports is in `country`, its preferred
// languages stay as they were. Every reader of the device's locale (the
// registration, the profile, the age gate, the community) then sees one
// country.
void SetDeviceRegion(const std::string& country);

// The identity of this installation: 32 lower-case hex digits of random bytes,
// made on first use and kept in the file `path`. Not derived from any hardware
// address. False when it can be neither read nor made.
bool LoadOrCreateInstallId(const std::string& path, std::string& id);

// The install id in the shape of a link-layer address: its first six bytes as
// "%02X:%02X:%02X:%02X:%02X:%02X", the first marked locally administered and
// single-station, so it is never a real adapter's. The shell's device
// queries, the web tools' adapter 0 and the online client's device id all
// use this one text. False (address empty) unless the id is 32 hex digits.
bool InstallIdAddress(const std::string& installId, std::string& address);
// The install id as an upper-case UUID text (8-4-4-4-12 digits); empty unless
// the id is 32 hex digits.
std::string InstallIdUuid(const std::string& installId);

}  // namespace platform
