#pragma once
// The encoded queries to the maker's redirect server and the device values
// they carry. A query is plain "key=value&..." text, values unescaped; its
// bytes are enciphered with single DES (ECB, PKCS#7) under the ad-server key
// of the online settings and put into the address as raw Base64:
// BASE/redir/SCRIPT?data=...&enc=2. Without the key or the cipher no address
// is made, so nothing is sent. No identifier is ever logged.

#include <ctime>
#include <string>

namespace platform {
class DeviceInfo;
}

namespace game::ads {

// What the queries say about the device. The "MAC" texts are the install
// id's address (never a hardware address).
struct AdDeviceValues {
    std::string macUpper;       // "02:AB:..:..:..:.."
    std::string macLower;       // the same in lower case
    std::string advertisingId;  // the zero UUID: there is no advertising identifier
    std::string vendorId;       // the install id as a UUID
    std::string model;          // the machine ("x86_64")
    std::string firmware;       // the system version
    std::string country;        // the locale's country, "XX" when it names none
};

inline constexpr const char* kZeroUuid = "00000000-0000-0000-0000-000000000000";

// The values of the install id (32 hex digits) and the device; the MAC and
// vendor texts fall back to the zero address and UUID for an unreadable id.
AdDeviceValues MakeAdDeviceValues(const std::string& installId, platform::DeviceInfo& device);

// The ad-server language code of an index: 0 "EN" ... 9 "RU"; "EN" for any
// other.
const char* AdLanguageCode(int index);
// The tracker's codes: the ten above, 10 "TR", 11 "AR", 12 "TH"; "EN" beyond.
const char* TrackingLanguageCode(int index);

// 32 lower-case hex digits of the MD5 of the text's bytes.
std::string Md5Lower(const std::string& text);

// The address of `script` on the redirect server `base` carrying `plain`
// enciphered under `key`; false (address empty) without a key or when the
// cipher cannot be had.
bool MakeScriptAddress(const std::string& base, const std::string& script, const std::string& plain,
                       const std::string& key, std::string& address);

// Well-formed UTF-8: no stray continuation bytes, overlong forms, surrogates
// or code points past U+10FFFF.
bool IsUtf8Text(const std::string& text);

// A time as local time, "%Y-%m-%d_%H:%M:%S".
std::string FormatTrackingDate(std::time_t when);

}  // namespace game::ads
