#pragma once
// Plain functions through which the rest of the system asks the device about
// itself (storage, network, model, identifiers, locale) and reads shipped or
// saved files without knowing the folder layout. Answered from Linux through
// platform::DeviceInfo; device identifiers come from a generated install id
// kept in the user folder, never from hardware, and are never logged.

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {
class DeviceInfo;
}

namespace app {

// The device the queries ask; null restores the real one. Tests put a stand-in here.
void SetDeviceInfo(platform::DeviceInfo* device);
// The folder of the shipped data (with '/'); set by the frame driver when it
// makes that folder current.
void SetResourceFolder(const std::string& folder);

// Files. Mode 1: the name joined to the documents folder. Any other mode: an
// absolute name stays; a relative one that is a file in the shipped data
// becomes its path there; otherwise the name comes back unchanged.
std::string ResolveFilePath(const char* name, int mode);
// The whole file (resolved with mode 0) and a zero byte after it, from the
// engine's allocator (release with kesto::Free); null when it cannot be read.
// `size` (optional) receives the file's size.
std::uint8_t* ReadFileToBuffer(const char* name, std::size_t* size = nullptr);

// Storage and network.
// True unless the free size of the user folder's file system is smaller than
// `bytes`; true when the device cannot tell.
bool HasFreeStorage(std::uint32_t bytes);
// Free bytes of that file system; 0 when the device cannot tell.
std::uint64_t GetFreeStorage();
bool IsNetworkReachable();

// Device identity.
std::string GetDeviceModel();
// The system version text ("6.1.0-18-amd64").
std::string GetSystemVersion();
// A hardware-address-shaped identity ("%02X:" six times) made from the install
// id; false (empty text) when no install id can be kept.
bool GetMacAddress(std::string& address);
std::string GetMacAddressCString();
// 32 lower-case hex digits of the MD5 of `text` up to its first zero byte;
// false for an empty text.
bool Md5Hex(const std::string& text, std::string& hex);
std::string GetHashedMacAddress();
// The zero UUID: this device has no advertising identifier.
void GetAdvertisingIdentifier(std::string& out);
// The install id as a UUID text; the zero UUID when none can be kept.
void GetVendorIdentifier(std::string& out);

// Locale and texts.
void GetLanguageCode(std::string& out);   // "en" unless the locale names a language
void GetCountryCode(std::string& out);    // "US" unless the locale names a country
void GetLocaleCountry(std::string& out);  // the locale's country; empty when it names none
// The user's first preferred language as the phone writes it ("en", "pt",
// "zh-Hans", ...; "en" when none is set), cut to fit `capacity` with its zero.
void GetPreferredLanguage(char* out, std::size_t capacity);
// The game's fonts have neither sign: "₹" becomes "INR", then "₪" becomes "ILS".
void ReplaceUnsupportedCurrencySymbols(std::string& out, const std::string& price);
// The text of `key` in the current language from the game's text manager;
// empty when there is no text manager (or no key).
std::string GetLocalizedNSString(const char* key);
// Opens the link in the desktop's browser or the application that owns it.
void OpenURL(const std::string& url);

}  // namespace app
