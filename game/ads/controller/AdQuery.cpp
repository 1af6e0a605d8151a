/*
 * Turns an install id and a device into the texts that ad queries carry, and a plain query into an
 * enciphered redirect address. The functions keep no state between calls, so their order is free.
 * An unreadable id, a locale without a country and a failed time conversion become fixed fallback
 * texts, while a failed encipherment is answered with false.
 */
#include "game/ads/controller/AdQuery.h"

#include <cctype>
#include <cstdint>

#include "platform/device/DeviceInfo.h"
#include "platform/web/OnlineSettings.h"
#include "webtools/Codecs.h"

namespace game::ads {

namespace {

// The order is the index contract: the last three codes are reached through TrackingLanguageCode
// alone, so index 10 gives "EN" from one lookup and "TR" from the other.
const char* const kLanguageCodes[] = {"EN", "FR", "DE", "IT", "SP", "JP", "KR",
                                      "CN", "BR", "RU", "TR", "AR", "TH"};

}  // namespace

AdDeviceValues MakeAdDeviceValues(const std::string& installId, platform::DeviceInfo& device) {
    AdDeviceValues values;
    if (!platform::InstallIdAddress(installId, values.macUpper)) values.macUpper = "00:00:00:00:00:00";
    values.macLower = values.macUpper;
    // The cast to unsigned char is needed because std::tolower is undefined for the negative
    // values a signed char can hold.
    for (char& c : values.macLower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    values.advertisingId = kZeroUuid;
    values.vendorId = platform::InstallIdUuid(installId);
    if (values.vendorId.empty()) values.vendorId = kZeroUuid;
    values.model = device.GetMachineModel();
    values.firmware = device.GetSystemVersion();
    values.country = platform::LocaleCountry(device.GetLocaleName());
    if (values.country.empty()) values.country = "XX";
    return values;
}

const char* AdLanguageCode(int index) {
    return index >= 0 && index < 10 ? kLanguageCodes[index] : "EN";
}

const char* TrackingLanguageCode(int index) {
    return index >= 0 && index < 13 ? kLanguageCodes[index] : "EN";
}

std::string Md5Lower(const std::string& text) {
    return ovwebtools::Md5LowerHex(text);
}

bool MakeScriptAddress(const std::string& base, const std::string& script, const std::string& plain,
                       const std::string& key, std::string& address) {
    // Cleared before the cipher runs, so a failure leaves no earlier address in the caller's
    // string.
    address.clear();
    std::string data;
    if (!platform::EncryptQueryData(plain, key, data)) return false;
    address = base + "/redir/" + script + "?data=" + data + "&enc=2";
    return true;
}

bool IsUtf8Text(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        // `least` is the smallest code point that needs the sequence's length: C0 80 decodes to 0,
        // below 0x80, and is refused as overlong.
        std::uint32_t code = 0, least = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1, code = lead & 0x1F, least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, code = lead & 0x0F, least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, code = lead & 0x07, least = 0x10000;
        } else {
            return false;
        }
        // Refuses a cut-off sequence before the loop reads past the end: a three-byte lead in a
        // two-byte text gives 0 + 2 >= 2.
        if (i + extra >= text.size()) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

std::string FormatTrackingDate(std::time_t when) {
    std::tm local{};
    char text[32] = {};
    if (localtime_r(&when, &local) == nullptr ||
        std::strftime(text, sizeof text, "%Y-%m-%d_%H:%M:%S", &local) == 0)
        return "1970-01-01_00:00:00";
    return text;
}

}  // namespace game::ads
