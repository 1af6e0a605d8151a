/*
 * Builds an OnlineSettings value from JSON text, starting from defaults made on the server address
 * and overwriting a member only once its value has passed its check. LoadOnlineSettings reads the
 * file up to a size limit and hands the text to ReadOnlineSettings, which logs one line for each
 * member it ignores or refuses. One table of address members drives the defaults, the parsing and
 * the list of origins, so the three agree. EncryptQueryData stands apart and works only on the
 * strings it is given.
 */
#include "platform/web/OnlineSettings.h"

#include <json/reader.h>
#include <json/value.h>

#include <algorithm>
#include <exception>
#include <fstream>
#include <memory>

#include "platform/web/WebAddress.h"
#include "webtools/Codecs.h"
#include "webtools/Des.h"
#include "webtools/ErrorCodes.h"
#include "webtools/JsonParse.h"
#include "webtools/ServiceUrl.h"

namespace platform {

namespace {

constexpr std::size_t kKeyLength = 8;
constexpr std::size_t kMaxFileBytes = 64 * 1024;
constexpr std::size_t kMaxStorePrefixes = 16;

// Ties a JSON member name to the field it fills and to the path its default has on the server. The
// pointer to member lets one loop serve every address.
struct AddressMember {
    const char* name;
    std::string OnlineSettings::*field;
    const char* defaultPath;
};

// A new row here is enough to give an address its default, its parsing and its place in
// OnlineOrigins. An empty path makes the default the bare server address.
const AddressMember kAddresses[] = {
    {"redirectServer", &OnlineSettings::redirectServer, ""},
    {"offerServer", &OnlineSettings::offerServer, ""},
    {"gamePortal", &OnlineSettings::gamePortal, "/portal/"},
    {"staticImages", &OnlineSettings::staticImages, "/static/"},
    {"makerSite", &OnlineSettings::makerSite, "/site/"},
    {"communityWebApp", &OnlineSettings::communityWebApp, "/webapp/"},
};

const char* const kStoreDefaults[] = {"/store/apps/", "/store/links/"};

// Refuses spaces, control characters and every byte from 0x7F up, so non-ASCII text fails. Empty
// text passes, which ReadAddress relies on to accept "".
bool Printable(const std::string& text) {
    for (const unsigned char c : text)
        if (c <= 0x20 || c >= 0x7F) return false;
    return true;
}

// Searching backwards from position 0 can match only at the start, so the rest of the text is not
// scanned.
bool StartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// The address a member's value names, or false.
bool ReadAddress(const Json::Value& value, const std::string& server, std::string& out) {
    if (!value.isString()) return false;
    const std::string text = value.asString();
    if (!Printable(text) || text.size() > 512) return false;
    if (text.empty() || text[0] == '/') {
        out = server + text;
        return true;
    }
    if ((StartsWith(text, "https://") && text.size() > 8) ||
        (StartsWith(text, "http://") && ovwebtools::IsAllowedServiceUrl(text))) {
        out = text;
        return true;
    }
    return false;
}

// A member name fit for the log: its first 40 printable characters.
std::string Named(const std::string& name) {
    std::string shown;
    for (const unsigned char c : name) {
        if (shown.size() >= 40) break;
        shown += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    }
    return shown;
}

// The type is tested first because asString throws on an array or object.
bool IsKey(const Json::Value& value) {
    return value.isString() && value.asString().size() == kKeyLength && Printable(value.asString());
}

// "TYPE:ID" of letters, digits, "_", "-" and ".", at most 64 characters.
bool IsSender(const Json::Value& value) {
    if (!value.isString()) return false;
    const std::string text = value.asString();
    const std::size_t colon = text.find(':');
    // Both sides of the colon must hold something: ":7" and "A:" are refused.
    if (text.size() > 64 || colon == std::string::npos || colon == 0 || colon + 1 == text.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '_' || c == '-' || c == '.';
        // Only the first colon is let through, so "A:B:C" fails at its second one.
        if (!plain && i != colon) return false;
    }
    return true;
}

bool IsAccessGroup(const Json::Value& value) {
    if (!value.isString()) return false;
    const std::string text = value.asString();
    if (text.empty() || text.size() > 128) return false;
    for (const char c : text) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '_' || c == '-' || c == '.';
        if (!plain) return false;
    }
    return true;
}

}  // namespace

// The keys and the sender stay empty here, and the access group keeps the value its declaration
// gives it.
OnlineSettings DefaultOnlineSettings(const std::string& serverUrl) {
    OnlineSettings settings;
    for (const AddressMember& member : kAddresses) settings.*member.field = serverUrl + member.defaultPath;
    for (const char* path : kStoreDefaults) settings.storeLinkPrefixes.push_back(serverUrl + path);
    return settings;
}

std::vector<std::string> OnlineOrigins(const OnlineSettings& settings) {
    std::vector<std::string> origins;
    for (const AddressMember& member : kAddresses) {
        const std::string origin = OriginOf(settings.*member.field);
        // Addresses on one server add a single entry, in table order; one without an origin adds
        // none. The store-link prefixes are not consulted.
        if (!origin.empty() && std::find(origins.begin(), origins.end(), origin) == origins.end())
            origins.push_back(origin);
    }
    return origins;
}

OnlineSettings ReadOnlineSettings(const std::string& text, const std::string& serverUrl,
                                  std::vector<std::string>& log) {
    OnlineSettings settings = DefaultOnlineSettings(serverUrl);
    Json::Value root;
    // Text after the object and repeated member names make the whole parse fail, so no member can
    // silently override an earlier one. The nesting limit bounds how deep the parser goes.
    ovwebtools::JsonRules rules;
    rules.nestingLimit = 32;
    rules.failIfExtra = true;
    rules.rejectDupKeys = true;
    if (!ovwebtools::ReadJson(text, root, rules) || !root.isObject()) {
        log.push_back("online settings: not a JSON object; the defaults hold");
        return settings;
    }
    for (const std::string& name : root.getMemberNames()) {
        const Json::Value& value = root[name];
        // `known` and `good` are kept apart because they lead to different log lines; a member
        // that is both known and good logs nothing.
        bool known = false, good = false;
        for (const AddressMember& member : kAddresses) {
            if (name != member.name) continue;
            known = true;
            std::string address;
            good = ReadAddress(value, serverUrl, address);
            if (good) settings.*member.field = address;
        }
        if (name == "storeLinkPrefixes") {
            known = true;
            std::vector<std::string> prefixes;
            // The list is taken whole or not at all: an empty array, more than 16 entries or one
            // bad address keeps the defaults. An accepted list replaces the default prefixes and
            // is not added to them.
            good = value.isArray() && !value.empty() && value.size() <= kMaxStorePrefixes;
            for (Json::ArrayIndex i = 0; good && i < value.size(); ++i) {
                std::string prefix;
                good = ReadAddress(value[i], serverUrl, prefix);
                prefixes.push_back(prefix);
            }
            if (good) settings.storeLinkPrefixes = prefixes;
        }
        if (name == "adServerKey" || name == "communityRequestKey") {
            known = true;
            good = IsKey(value);
            if (good)
                (name == "adServerKey" ? settings.adServerKey : settings.communityRequestKey) =
                    value.asString();
        }
        if (name == "customerCareSender") {
            known = true;
            good = IsSender(value);
            if (good) settings.customerCareSender = value.asString();
        }
        if (name == "communityAccessGroup") {
            known = true;
            good = IsAccessGroup(value);
            if (good) settings.communityAccessGroup = value.asString();
        }
        // Only an unknown name needs Named, since a known one equals a literal in this code. The
        // value is left out of both lines because it may be a key.
        if (!known)
            log.push_back("online settings: unknown member \"" + Named(name) + "\" ignored");
        else if (!good)
            log.push_back("online settings: member \"" + name + "\" refused; its default holds");
    }
    return settings;
}

OnlineSettings LoadOnlineSettings(const std::string& path, const std::string& serverUrl,
                                  std::vector<std::string>& log) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        log.push_back("online settings: " + path + " is missing; the defaults hold");
        return DefaultOnlineSettings(serverUrl);
    }
    // One byte more than the limit is asked for, so a file of 65536 bytes passes and a longer one
    // shows itself without being read to its end.
    std::string text(kMaxFileBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A short file ends the read early, which is expected; gcount tells how many bytes really
    // came.
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxFileBytes) {
        log.push_back("online settings: " + path + " is over 64 KiB; the defaults hold");
        return DefaultOnlineSettings(serverUrl);
    }
    return ReadOnlineSettings(text, serverUrl, log);
}

bool EncryptQueryData(const std::string& plain, const std::string& key, std::string& data) {
    // Cleared before anything can fail, so each false return leaves it empty. `data` must
    // therefore not be the same string as `plain` or `key`.
    data.clear();
    std::string cipher;
    if (key.empty() || ovwebtools::DesEcbEncrypt(key, plain, cipher) != ovwebtools::kOk) return false;
    data = ovwebtools::Base64EncodeText(cipher);
    return !data.empty();
}

}  // namespace platform
