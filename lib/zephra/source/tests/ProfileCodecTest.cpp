// The user profile's encoded text and field filter, without a server: the
// round trip under a key, the codes of texts that do not encode or decode,
// and the filter's convertibility over the default profile's member types.

#include <gtest/gtest.h>
#include <json/value.h>

#include <string>

#include "lib/zephra/source/EncipheredText.h"
#include "lib/zephra/source/JsonAnswer.h"
#include "lib/zephra/source/ProfileCodec.h"

namespace {

using zephra::CipherKey;

TEST(ProfileCodec, EncodedTextsReadBackUnderTheirKeyOnly) {
    const CipherKey key = zephra::DefaultProfileKey();
    CipherKey other = key;
    other[0] ^= 1;
    Json::Value profile(Json::objectValue);
    profile["level"] = 7;
    profile["_note"] = "ü";
    // Names that differ only after a zero byte stay apart.
    profile[std::string("a\0b", 3)] = 1;
    profile[std::string("a\0c", 3)] = 2;
    profile["bytes"] = "\xf9l\xff";  // not UTF-8
    std::string text = "left over";
    ASSERT_EQ(zephra::EncodeProfileText(profile, key, text), 0);
    EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos)
        << "Base64 without line breaks: " << text;
    // The styled text padded with zero bytes to whole words.
    const std::string styled = zephra::StyledJsonText(profile);
    const auto deciphered = zephra::DecipherText(text, key);
    ASSERT_TRUE(deciphered.has_value());
    EXPECT_EQ(deciphered->size(), (styled.size() + 3) / 4 * 4);
    EXPECT_EQ(deciphered->substr(0, styled.size()), styled);
    EXPECT_EQ(deciphered->find_first_not_of('\0', styled.size()), std::string::npos);

    Json::Value read;
    EXPECT_EQ(zephra::DecodeProfileText(text, key, read), 0);
    EXPECT_EQ(read, profile);
    EXPECT_NE(zephra::DecodeProfileText(text, other, read), 0) << "another key";
    EXPECT_TRUE(read.isNull());

    struct Case {
        const char* name;
        std::string text;
        int result;
    };
    const std::string notJson = "no JSON at all, just words";
    const Case cases[] = {
        {"empty", "", zephra::kProfileNotDecrypted},
        {"two bytes", "YWI=", zephra::kProfileNotDecrypted},
        {"one word", "YWJjZA==", zephra::kProfileNotDecrypted},
        {"whole words of no JSON", zephra::EncipherToText(notJson.data(), notJson.size(), key),
         zephra::kProfileNotJson},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(zephra::DecodeProfileText(c.text, key, read), c.result);
    }
    // "7\n" is too short to encipher; the out text is cleared all the same.
    EXPECT_EQ(zephra::EncodeProfileText(Json::Value(7), key, text), zephra::kProfileTooShort);
    EXPECT_EQ(text, "");
}

// A profile read from a lenient text with comments, one holding a zero byte:
// the comments are not part of the profile, so its encoded text reads back as
// the same profile, styled text and all.
TEST(ProfileCodec, AProfileReadFromATextWithCommentsReadsBackAsItself) {
    const CipherKey key = zephra::DefaultProfileKey();
    using namespace std::string_literals;
    const std::string text = "/* head */ {\"le_\": [1, 2.5] // ends\n} //tail\0\0F\0&//"s;
    Json::Value profile;
    ASSERT_TRUE(zephra::ReadJsonAnswer(text.data(), text.size(), zephra::JsonStrictness::kLenient, profile));
    EXPECT_EQ(profile["le_"][1].asDouble(), 2.5);
    const std::string styled = zephra::StyledJsonText(profile);
    EXPECT_EQ(styled.find("//"), std::string::npos) << styled;
    std::string encoded;
    ASSERT_EQ(zephra::EncodeProfileText(profile, key, encoded), 0);
    Json::Value back;
    ASSERT_EQ(zephra::DecodeProfileText(encoded, key, back), 0);
    EXPECT_EQ(zephra::StyledJsonText(back), styled);
}

TEST(ProfileCodec, TheFilterPassesUnderscoresAndConvertibleDefaultMembers) {
    const Json::Value defaults = zephra::MakeDefaultProfile();
    struct Case {
        const char* name;  // a member name
        Json::Value value;
        bool passes;
    };
    const Case cases[] = {
        {"level", 5, true},
        {"level", -5, true},
        {"level", 5u, true},
        {"level", 2.5, true},
        {"level", 3e9, false},  // beyond int
        {"level", true, true},
        {"level", "5", false},  // a non-empty text converts to text only
        {"level", Json::Value(), true},
        {"country", 7, true},  // a number converts to text
        {"country", false, true},
        {"country", Json::Value(Json::arrayValue), false},
        {"inventory", Json::Value(Json::arrayValue), false},  // an empty array converts to null or array
        {"inventory", Json::Value(Json::objectValue), true},
        {"devices", Json::Value(Json::arrayValue), true},
        {"devices", Json::Value(Json::objectValue), false},
        {"_anything", Json::Value(Json::arrayValue), true},
        {"pet", 1, false},  // the default has no such member
        {"", 1, false},
    };
    Json::Value object(Json::objectValue);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.value.toStyledString());
        EXPECT_EQ(zephra::PassesProfileFilter(c.name, c.value, defaults), c.passes);
    }
    object["level"] = 5;
    object["pet"] = 1;
    object["_seen"] = "x";
    object["language"] = Json::Value(Json::objectValue);
    zephra::FilterProfileMembers(object, defaults);
    Json::Value kept(Json::objectValue);
    kept["level"] = 5;
    kept["_seen"] = "x";
    EXPECT_EQ(object, kept);
    kept.removeMember("_seen");
    EXPECT_EQ(zephra::WithoutUnderscoreMembers(object), kept);
}

}  // namespace
