// The older community screens' links and request texts, read and made
// without a screen: the request template and its filling, the percent
// encoding, the command links a page opens, the page and badge counts.

#include <cstring>

#include "lib/ovlive2/screens/CommunityScreen.h"

namespace ovlive2 {

// The upper-case words are placeholders that FillRequestText swaps for values; the rest is sent as
// it stands. The match is case-sensitive, so the key "device=" is kept. A placeholder added here
// needs a row in that function's table, or its bare word goes out in the request.
const char* const kRequestTemplate =
    "from=FROM&ver=VERSION&lg=LANG&country=COUNTRY&d=DEVICE&f=FIRMWARE&udid=UDIDPHONE&OGI=OGIGAME&device_"
    "token="
    "DEV_TOKEN&username=USER_NAME&pass=PASSWORD&remember_me=AUTOLOGIN";

// Works byte by byte, so a multi-byte UTF-8 character becomes several escapes. A space becomes
// %20, not "+": "a b&" gives "a%20b%26".
std::string PercentEncoded(const std::string& text) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        // Where char is signed, a byte above 127 would be negative and index outside kHex; as
        // unsigned, 0xE9 gives digits 14 and 9, "%E9".
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
            byte == '-' || byte == '.' || byte == '_' || byte == '~') {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
    return out;
}

namespace {

// Touches ASCII letters alone, independent of the locale, and leaves UTF-8 bytes and the length as
// they are.
std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The leading integer of `text` (0 when none), held to 0-1000 pages.
int LeadingCount(const std::string& text) {
    std::size_t at = 0;
    long value = 0;
    // Stopping once the value passes 1000 keeps a long digit run from overflowing: the largest
    // value reached is 1000 * 10 + 9. "12&x" gives 12, "-3" gives 0, and "99999" stops at 9999 and
    // is held to 1000.
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && value <= 1000)
        value = value * 10 + (text[at++] - '0');
    return static_cast<int>(value > 1000 ? 1000 : value);
}

}  // namespace

ScreenLink ReadScreenLink(const std::string& url, const std::string& communityDomain) {
    ScreenLink link;
    if (const std::size_t at = url.find("transition="); at != std::string::npos) {
        // Takes everything up to the end of the URL, so a flag is set only when the value comes
        // last; "transition=no_transition&a=1" sets neither.
        const std::string rest = Lower(url.substr(at + std::strlen("transition=")));
        link.noTransition = rest == "no_transition";
        link.transitionLeft = rest == "transition_left";
    }
    // The key alone marks a delete: "iDelete=" without digits sets hasDelete with 0 pages to
    // remove.
    if (const std::size_t at = url.find("iDelete="); at != std::string::npos) {
        link.hasDelete = true;
        link.pagesToRemove = LeadingCount(url.substr(at + std::strlen("iDelete=")));
    }
    link.noBackground = url.find("bNoBackground") != std::string::npos;
    // With an empty domain the searches below would match a bare path on any host, so no signal is
    // looked for.
    if (communityDomain.empty()) return link;
    const std::string lower = Lower(url);
    const std::string domain = Lower(communityDomain);
    const auto exact = [&](const char* path) {
        return url.find(communityDomain + path) != std::string::npos;
    };
    const auto anyCase = [&](const char* path) {
        return lower.find(domain + Lower(path)) != std::string::npos;
    };
    // The first match wins. The photo and camera links must match in exact case, the others in any
    // case. Each path is searched for anywhere in the URL, so a query after it does not matter.
    if (exact("/ovive/account/signal-choose-photo"))
        link.signal = ScreenLink::kChoosePhoto;
    else if (exact("/ovive/account/signal-user-camera"))
        link.signal = ScreenLink::kUserCamera;
    else if (anyCase("/ovive/logout"))
        link.signal = ScreenLink::kLogout;
    else if (anyCase("/ovive/account/signal-upload"))
        link.signal = ScreenLink::kUpload;
    else if (anyCase("/ovive/account/signal-download"))
        link.signal = ScreenLink::kDownload;
    else if (anyCase("/ovive/friends/show-invite-email"))
        link.signal = ScreenLink::kInviteEmail;
    else if (anyCase("/ovive/friends/signal-email-search"))
        link.signal = ScreenLink::kEmailSearch;
    else if (anyCase("/ovive/friends/signal-facebook-search"))
        link.signal = ScreenLink::kFacebookSearch;
    return link;
}

// Unlike LeadingCount, the whole text must be a number: "12a" gives 0 here, and so do "" and a
// lone "-".
int PageCount(const std::string& text) {
    std::size_t at = text.size() > 0 && text[0] == '-' ? 1 : 0;
    // Ten digits cover the whole 32-bit range and cannot overflow the long long below. Leading
    // zeros count towards the ten, so eleven characters of "00000000001" give 0.
    if (at == text.size() || text.size() - at > 10) return 0;
    long long value = 0;
    for (std::size_t i = at; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return 0;
        value = value * 10 + (text[i] - '0');
    }
    if (at == 1) value = -value;
    // A number beyond 32 bits gives 0 rather than the nearest limit: "2147483648" gives 0, while
    // "-2147483648" is kept.
    return value < INT32_MIN || value > INT32_MAX ? 0 : static_cast<int>(value);
}

// The picture follows the number of digits: 9 takes the first, 10 the second, 100 the third. Zero
// and negative counts take the first as well.
BadgePicture BadgePictureOf(int count, bool red) {
    if (count <= 9) return {red ? "badge1.png" : "badge1_blue.png"};
    if (count <= 99) return {red ? "badge2.png" : "badge2_blue.png"};
    return {red ? "badge3.png" : "badge3_blue.png"};
}

std::string FillRequestText(const RequestValues& values) {
    // In the order a placeholder is looked for at each place of the template.
    const std::pair<const char*, std::string> fills[] = {
        {"VERSION", "1.0.0"},
        {"FROM", "TEST"},
        {"LANG", values.language},
        {"COUNTRY", values.country},
        {"DEVICE", values.device},
        {"FIRMWARE", values.firmware},
        {"UDIDPHONE", values.udid},
        {"OGIGAME", std::to_string(values.gameId)},
        {"DEV_TOKEN", values.deviceToken},
        {"USER_NAME", PercentEncoded(values.userName)},
        {"PASSWORD", PercentEncoded(values.password)},
        {"AUTOLOGIN", values.autologin ? "1" : "0"},
    };
    const std::string text = kRequestTemplate;
    std::string out;
    std::size_t at = 0;
    // One pass from left to right, in which inserted values are not scanned again; a user name
    // containing "PASSWORD" therefore stays as typed. "ver=VERSION&" becomes "ver=1.0.0&".
    while (at < text.size()) {
        bool filled = false;
        for (const auto& [word, value] : fills) {
            const std::size_t n = std::strlen(word);
            // Near the end of the template compare sees fewer than n characters and reports a
            // difference, so no length check is needed. No word begins another, so at most one row
            // can match at a place.
            if (text.compare(at, n, word) == 0) {
                out += value;
                at += n;
                filled = true;
                break;
            }
        }
        if (!filled) out += text[at++];
    }
    return out;
}

}  // namespace ovlive2
