#include "lib/zephra/source/OrvelleID.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "lib/zephra/source/DeviceStores.h"
#include "lib/zephra/source/EncipheredText.h"
#include "lib/zephra/source/Log.h"
#include "lib/zephra/source/XCode/XKeychainItemWrapper.h"

namespace {

using zephra::OVUID;

const char kOldKey[] = "ORVELLE_OVUID";
const char kUserNameKey[] = "OV_OVUN";
const char kPasswordKey[] = "OV_PS";
const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890";
constexpr std::size_t kPasswordLength = 16;

struct IdentityState {
    std::mutex retrieval;  // one retrieval at a time, so two never make two identities
    std::mutex lock;
    OrvelleID::IdentityKey key = OrvelleID::DefaultIdentityKey();
    std::optional<OVUID> cache;
};

IdentityState& State() {
    static IdentityState* state = new IdentityState();  // lives for the whole process
    return *state;
}

OrvelleID::IdentityKey CurrentKey() {
    IdentityState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    return state.key;
}

bool RandomBytes(void* out, std::size_t size) {
    auto* bytes = static_cast<std::uint8_t*>(out);
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = getrandom(bytes + got, size - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            zephra::Log(2, "no random bytes for the device identity");
            return false;
        }
        got += static_cast<std::size_t>(n);
    }
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool IsAlphanumeric(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// An old location's identifier: property-list data of at least 16 bytes.
std::optional<std::string> OldIdentifier(const std::string& text) {
    std::string bytes;
    if (text.empty() || !OrvelleID::ParsePropertyListData(text, bytes) || bytes.size() < 16)
        return std::nullopt;
    return bytes;
}

std::string OldKeychainText() {
    const std::string bundle = zephra::BundleIdentifier();
    zephra::XKeychainItemWrapper item(bundle, bundle, "");
    return item.ObjectForKey(zephra::XKeychainItemWrapper::kValueData);
}

OVUID FromBytes(const std::string& bytes) {
    OVUID ovuid;
    std::memcpy(ovuid.identifier.data(), bytes.data(), ovuid.identifier.size());
    return ovuid;
}

std::string PlistOf(const std::string& bytes) {
    return OrvelleID::PropertyListDataText(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// A stored user name: exactly 16 identifier bytes.
std::optional<std::string> DecipherUserName(const std::string& text) {
    if (text.empty()) return std::nullopt;
    std::optional<std::string> bytes = OrvelleID::DecodeAndDecrypt(text);
    if (!bytes || bytes->size() != 16) return std::nullopt;
    return bytes;
}

// A stored password: letters and digits, then the spaces and zero bytes of
// its padding; anything else is another key's or a damaged text. The
// password is the part before the first space.
std::optional<std::string> DecipherPassword(const std::string& text) {
    std::optional<std::string> bytes = OrvelleID::DecodeAndDecrypt(text);
    if (!bytes) return std::nullopt;
    std::size_t at = 0;
    while (at < bytes->size() && IsAlphanumeric((*bytes)[at])) ++at;
    const std::size_t end = at;
    while (at < bytes->size() && (*bytes)[at] == ' ') ++at;
    while (at < bytes->size() && (*bytes)[at] == '\0') ++at;
    if (at != bytes->size()) return std::nullopt;
    return bytes->substr(0, end);
}

struct Location {
    const char* name;
    std::string (*get)(const char*);
    bool isKeychain;
};

void Trace(const char* text) {
    zephra::Log(5, "%s", text);
}

}  // namespace

namespace zephra {

bool OVUID::CreatePassword() {
    std::string made = OrvelleID::CreateRandomPassword();
    if (made.empty()) return false;
    password = std::move(made);
    return true;
}

bool StoredDeviceIdentity::RetrieveDeviceIdentity(DeviceIdBytes& id, std::string& password) {
    const std::optional<OVUID> ovuid = OrvelleID::RetrieveDeviceOVUID();
    if (!ovuid) return false;
    id = ovuid->identifier;
    password = ovuid->password;
    return true;
}

}  // namespace zephra

namespace OrvelleID {

IdentityKey DefaultIdentityKey() {
    return {0x5A, 0x3C, 0x91, 0xE7, 0x2B, 0x8D, 0x46, 0xF3, 0x97, 0xE2, 0x1C, 0x58, 0x4F, 0x6B, 0xA0, 0xD2};
}

void SetIdentityKey(const IdentityKey& key) {
    IdentityState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    state.key = key;
}

void ResetDeviceOVUIDCache() {
    IdentityState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    state.cache.reset();
}

std::optional<OVUID> RetrieveDeviceOVUID() {
    IdentityState& state = State();
    std::lock_guard<std::mutex> retrieving(state.retrieval);
    {
        std::lock_guard<std::mutex> hold(state.lock);
        if (state.cache) return state.cache;
    }
    std::optional<OVUID> ovuid;
    if (OVUIDDataExistsInOldLocations()) {
        Trace("OrvelleID:: RetrieveDeviceOVUID data found in old locations");
        ovuid = GetOvuidFromOldLocations();
        if (ovuid && ovuid->CreatePassword()) {
            Trace("OrvelleID:: RetrieveDeviceOVUID data retrieved from old locations");
            if (EncryptAndSaveToNewLocations(*ovuid)) {
                Trace("OrvelleID:: RetrieveDeviceOVUID data saved in new locations");
                DeleteFromOldLocations();
                Trace("OrvelleID:: RetrieveDeviceOVUID data deleted from old locations");
            }
        } else {
            ovuid.reset();
        }
    } else {
        Trace("OrvelleID:: RetrieveDeviceOVUID data NOT found in old locations");
        if (OVUIDExistsInNewLocations()) {
            ovuid = GetOvuidFromNewLocations();
            Trace(ovuid ? "OrvelleID:: RetrieveDeviceOVUID data found in new locations"
                        : "OrvelleID:: RetrieveDeviceOVUID data in new locations does not decipher");
        } else {
            Trace("OrvelleID:: RetrieveDeviceOVUID data NOT found in new locations");
        }
    }
    if (!ovuid) {
        ovuid = CreateNewOvuid();
        if (!ovuid || !ovuid->CreatePassword()) return std::nullopt;
        Trace("OrvelleID:: RetrieveDeviceOVUID OVUID created");
        if (EncryptAndSaveToNewLocations(*ovuid))
            Trace("OrvelleID:: RetrieveDeviceOVUID NEW OVUID data saved");
    }
    std::lock_guard<std::mutex> hold(state.lock);
    state.cache = ovuid;
    return state.cache;
}

bool OVUIDDataExistsInOldLocations() {
    const bool inDefaults = OldIdentifier(zephra::GetUserDefaultsValue(kOldKey)).has_value();
    const bool inKeychain = OldIdentifier(OldKeychainText()).has_value();
    return inDefaults || inKeychain;
}

std::optional<OVUID> GetOvuidFromOldLocations() {
    const std::optional<std::string> defaults = OldIdentifier(zephra::GetUserDefaultsValue(kOldKey));
    const std::string bundle = zephra::BundleIdentifier();
    zephra::XKeychainItemWrapper item(bundle, bundle, "");
    const std::optional<std::string> keychain =
        OldIdentifier(item.ObjectForKey(zephra::XKeychainItemWrapper::kValueData));
    if (keychain) {
        if (defaults != keychain) zephra::SetUserDefaultsValue(kOldKey, PlistOf(*keychain).c_str());
        return FromBytes(*keychain);
    }
    if (!defaults) return std::nullopt;
    item.SetObjectForKey(PlistOf(*defaults).c_str(), zephra::XKeychainItemWrapper::kValueData);
    return FromBytes(*defaults);
}

bool DeleteFromOldLocations() {
    zephra::RemoveUserDefaultsValue(kOldKey);
    zephra::DeleteKeychainValue(zephra::BundleIdentifier().c_str());
    return true;
}

bool OVUIDExistsInNewLocations() {
    const std::string keychainName = zephra::GetKeychainValue(kUserNameKey);
    const std::string keychainPassword = zephra::GetKeychainValue(kPasswordKey);
    const std::string defaultsName = zephra::GetUserDefaultsValue(kUserNameKey);
    const std::string defaultsPassword = zephra::GetUserDefaultsValue(kPasswordKey);
    if (!keychainName.empty() && !keychainPassword.empty()) {
        Trace("OrvelleID::OVUIDExistsInNewLocations: account found in Keychain");
        return true;
    }
    if (!defaultsName.empty() && !defaultsPassword.empty()) {
        Trace("OrvelleID::OVUIDExistsInNewLocations: account found in UserDefaults");
        return true;
    }
    Trace("OrvelleID::OVUIDExistsInNewLocations: account not found");
    return false;
}

std::optional<OVUID> GetOvuidFromNewLocations() {
    const Location locations[] = {
        {"Keychain", &zephra::GetKeychainValue, true},
        {"UserDefaults", &zephra::GetUserDefaultsValue, false},
    };
    std::optional<OVUID> candidate;
    for (const Location& location : locations) {
        const std::string name = location.get(kUserNameKey);
        const std::optional<std::string> identifier = DecipherUserName(name);
        if (!identifier) continue;
        const std::string password = location.get(kPasswordKey);
        std::optional<std::string> deciphered;
        if (!password.empty()) {
            deciphered = DecipherPassword(password);
            if (!deciphered) {
                zephra::Log(
                    5, "OrvelleID::GetOvuidNewLocations password data from %s failed decoding and decryption",
                    location.name);
                continue;
            }
        }
        candidate = FromBytes(*identifier);
        if (!deciphered) continue;
        candidate->password = *deciphered;
        if (location.isKeychain) {
            zephra::SetUserDefaultsValue(kUserNameKey, name.c_str());
            zephra::SetUserDefaultsValue(kPasswordKey, password.c_str());
        } else {
            zephra::SetKeychainValue(kUserNameKey, name.c_str());
            zephra::SetKeychainValue(kPasswordKey, password.c_str());
        }
        return candidate;
    }
    return candidate;
}

bool EncryptAndSaveToNewLocations(const OVUID& ovuid) {
    const std::string name = EncryptAndEncode(ovuid.identifier.data(), ovuid.identifier.size());
    if (name.empty()) {
        Trace("OrvelleID:: EncryptAndSaveToNewLocations could not encrypt and encode username");
        return false;
    }
    bool written = zephra::SetUserDefaultsValue(kUserNameKey, name.c_str()) == 0;
    zephra::SetKeychainValue(kUserNameKey, name.c_str());
    std::string password = ovuid.password;
    if (password.size() < 8) password.resize(8, ' ');
    const std::string stored = EncryptAndEncode(password.data(), password.size());
    if (stored.empty()) {
        Trace("OrvelleID:: EncryptAndSaveToNewLocations could not encrypt and encode password");
        return false;
    }
    written = zephra::SetUserDefaultsValue(kPasswordKey, stored.c_str()) == 0 && written;
    zephra::SetKeychainValue(kPasswordKey, stored.c_str());
    return written;
}

std::optional<OVUID> CreateNewOvuid() {
    OVUID ovuid;
    if (!RandomBytes(ovuid.identifier.data(), ovuid.identifier.size())) return std::nullopt;
    return ovuid;
}

std::string CreateRandomPassword() {
    const std::size_t letters = sizeof(kAlphabet) - 1;  // 62
    const std::size_t limit = 256 - 256 % letters;      // no bias: bytes from 248 up are drawn again
    std::string password;
    while (password.size() < kPasswordLength) {
        std::uint8_t bytes[32];
        if (!RandomBytes(bytes, sizeof(bytes))) return std::string();
        for (std::uint8_t b : bytes) {
            if (b < limit && password.size() < kPasswordLength) password.push_back(kAlphabet[b % letters]);
        }
    }
    return password;
}

std::string EncryptAndEncode(const void* bytes, std::size_t length) {
    return zephra::EncipherToText(bytes, length, CurrentKey());
}

std::optional<std::string> DecodeAndDecrypt(const std::string& text) {
    return zephra::DecipherText(text, CurrentKey());
}

std::string PropertyListDataText(const std::uint8_t* bytes, std::size_t length) {
    static const char kHex[] = "0123456789abcdef";
    std::string text = "<";
    for (std::size_t i = 0; i < length; ++i) {
        text.push_back(kHex[bytes[i] >> 4]);
        text.push_back(kHex[bytes[i] & 15]);
        if (i % 4 == 3 && i + 1 < length) text.push_back(' ');
    }
    text.push_back('>');
    return text;
}

bool ParsePropertyListData(const std::string& text, std::string& bytes) {
    bytes.clear();
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    if (end - begin < 2 || text[begin] != '<' || text[end - 1] != '>') return false;
    std::string read;
    int high = -1;
    for (std::size_t at = begin + 1; at + 1 < end; ++at) {
        const char c = text[at];
        if (IsBlank(c)) {
            if (high >= 0) return false;  // blanks only between whole bytes
            continue;
        }
        const int digit = HexDigit(c);
        if (digit < 0) return false;
        if (high < 0) {
            high = digit;
        } else {
            read.push_back(static_cast<char>(high * 16 + digit));
            high = -1;
        }
    }
    if (high >= 0) return false;
    bytes = std::move(read);
    return true;
}

}  // namespace OrvelleID
