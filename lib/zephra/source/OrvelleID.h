#pragma once
// The device identity behind the client's anonymous login: 16 identifier
// bytes and a password, made once per installation and kept twice, in the
// secure item store (the keychain) and in the preference store (the user
// defaults), as enciphered texts (XXTEA under the identity key, Base64) under
// "OV_OVUN" and "OV_PS". An identity found only in the older locations (the
// identifier as property-list data text under "ORVELLE_OVUID" and in the
// keychain item named by the bundle identifier) is moved to the new ones with
// a fresh password. The first retrieval in a process is kept and answered
// from then on; tests reset it.
//
// New identifiers and passwords come from getrandom. Texts that do not
// decipher to a 16-byte identifier or a password of letters and digits (a
// damaged store, another key) count as absent.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "lib/zephra/source/DeviceIdentity.h"

namespace zephra {

struct OVUID {
    DeviceIdBytes identifier{};
    std::string password;

    OVUID& operator=(const OVUID& source) = default;
    // Gives the identity a fresh 16-character password; false (password
    // unchanged) when no random bytes could be drawn.
    bool CreatePassword();
};

// The identity provider of the client's initialisation: the device identity
// as OrvelleID::RetrieveDeviceOVUID finds or makes it.
class StoredDeviceIdentity : public IDeviceIdentityProvider {
public:
    bool RetrieveDeviceIdentity(DeviceIdBytes& id, std::string& password) override;
};

}  // namespace zephra

namespace OrvelleID {

using IdentityKey = std::array<std::uint8_t, 16>;

// The key of every enciphered text: 5A3C91E72B8D46F397E21C584F6BA0D2 unless
// set otherwise (bytes in the order the cipher reads them).
IdentityKey DefaultIdentityKey();
void SetIdentityKey(const IdentityKey& key);

// The process's identity (found, moved or made on the first call); nothing
// only when no random bytes could be drawn for a new one.
std::optional<zephra::OVUID> RetrieveDeviceOVUID();
// Forgets the process's identity, so the next retrieval reads the stores.
void ResetDeviceOVUIDCache();

bool OVUIDDataExistsInOldLocations();
// The old identifier with an empty password; the keychain's value wins and is
// copied to the user defaults, a value only in the user defaults is copied
// to the keychain. Nothing when neither holds 16 bytes of data.
std::optional<zephra::OVUID> GetOvuidFromOldLocations();
bool OVUIDExistsInNewLocations();
// The identity of the first location holding a complete pair (copied to the
// other location); else one with an identifier and no password; else nothing.
std::optional<zephra::OVUID> GetOvuidFromNewLocations();
// Writes the user name, then the password, each to the user defaults and the
// keychain; false when one could not be enciphered.
bool EncryptAndSaveToNewLocations(const zephra::OVUID& ovuid);
bool DeleteFromOldLocations();
// Fresh identifier bytes, empty password; nothing without random bytes.
std::optional<zephra::OVUID> CreateNewOvuid();
// 16 characters of A-Z, a-z and 0-9; empty without random bytes.
std::string CreateRandomPassword();

// The stored text of `length` bytes: zero-padded to whole 32-bit words,
// enciphered, Base64 without line breaks; empty for fewer than 8 bytes.
std::string EncryptAndEncode(const void* bytes, std::size_t length);
// The deciphered bytes of a stored text (whole words, zero padding kept);
// nothing when the text decodes to no bytes or not to whole words.
std::optional<std::string> DecodeAndDecrypt(const std::string& text);

// The property-list text of data: "<" lower-case hex digits, a space after
// every four bytes, ">"; and its reading, which also takes upper-case digits
// and blanks around and between whole bytes. False (bytes empty) for
// anything else.
std::string PropertyListDataText(const std::uint8_t* bytes, std::size_t length);
bool ParsePropertyListData(const std::string& text, std::string& bytes);

}  // namespace OrvelleID
