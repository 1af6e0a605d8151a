#pragma once
// The user profile's texts and rules, apart from the profile object: the
// encoded form the profile is cached in (the styled JSON text, zero-padded to
// whole words, enciphered with XXTEA under the profile key, Base64 without
// line breaks), the built-in default profile, and the field filter that lets
// through only what the default profile names.

#include <json/value.h>

#include <string>

#include "lib/zephra/source/EncipheredText.h"

namespace zephra {

// The profile key unless the client's settings name another:
// 3B91D46E0AC752F819A36DE0842FB547.
CipherKey DefaultProfileKey();

enum : int {
    kProfileNotDecrypted = -6,  // empty, or not whole words of at least 8 bytes
    kProfileTooShort = -8,      // a text under 8 bytes does not encipher
    kProfileNotEncoded = -11,   // Base64 failed
    kProfileNotJson = -24,      // the deciphered text does not parse
};

// `out` cleared, then the encoded text: 0, -8 or -11.
int EncodeProfileText(const Json::Value& profile, const CipherKey& key, std::string& out);
// 0 with `profile` read, -6 or -24 (`profile` null).
int DecodeProfileText(const std::string& text, const CipherKey& key, Json::Value& profile);

// The default profile: its members' names and JSON types are what counts;
// the values are placeholders.
Json::Value MakeDefaultProfile();

// Whether the member passes the filter: an underscore name always, another
// non-empty name only when the default has a member of that name whose type
// the value converts to (jsoncpp's convertibility). Top-level members only.
bool PassesProfileFilter(const std::string& name, const Json::Value& value, const Json::Value& defaults);
// `object` without the members that do not pass; a non-object becomes {}.
void FilterProfileMembers(Json::Value& object, const Json::Value& defaults);
// A copy without the members whose names begin with "_".
Json::Value WithoutUnderscoreMembers(const Json::Value& profile);

}  // namespace zephra
