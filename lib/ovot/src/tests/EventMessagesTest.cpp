// The stored event messages byte for byte: the wire format the event files
// hold, generated from the schema by protoc.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "lib/ovot/src/ProtocolBuffers/OvotEvents.pb.h"

namespace {

// Taking each byte as unsigned char keeps 0xff as "ff"; a signed char would be sign-extended to
// "ffffffff" and cut to fit. The three characters of pair are two digits and the terminator.
std::string Hex(const std::string& bytes) {
    std::string hex;
    for (unsigned char c : bytes) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", c);
        hex += pair;
    }
    return hex;
}

TEST(EventMessagesTest, TheMessagesHaveTheirBytesOnDisk) {
    struct Case {
        const char* what;
        std::function<std::string()> encode;
        const char* hex;
    };
    // A tag is the field number times 8 plus the wire type, so 0x10 is field 2 as a varint. A
    // negative int32 is sign-extended to 64 bits, which seven bits at a time takes ten bytes: nine
    // or eight ff after the first, then 01. Zigzag would have made -2 a single 03.
    const Case cases[] = {
        {"an int32 of -1 is its tag and ten varint bytes",
         [] {
             OvotEvents::Parameters parameter;
             parameter.set_int_value(-1);
             return parameter.SerializeAsString();
         },
         "10ffffffffffffffffff01"},
        {"a negative int64 is a plain varint, no zigzag",
         [] {
             OvotEvents::Parameters parameter;
             parameter.set_int64_value(-2);
             return parameter.SerializeAsString();
         },
         "30feffffffffffffffff01"},
        {"the always-set fields without a version: no field 7",
         [] {
             OvotEvents::Event event;
             event.set_type(5);
             event.set_token(1);
             event.set_ts(1700000000);
             // Presence is tracked, so a field set to false is still written, here as 20 00.
             // Leaving out this call would drop both bytes.
             event.set_offline(false);
             event.set_gt(2);
             event.set_sts(3);
             event.set_ses_id(4);
             event.set_ses_t(1);
             return event.SerializeAsString();
         },
         "0805100118"
         "80e2cfaa06"
         "2000280230034804"
         "5001"},
        {"a text parameter, then a float, in list order",
         [] {
             OvotEvents::Event event;
             event.set_type(7);
             // Each parameter is field 8 with its length: 42 04, then 0a 02 and the two letters.
             // The float is 25 and four little-endian bytes, 1.0f being 3f800000.
             event.add_params()->set_str_value("ab");
             event.add_params()->set_float_value(1.0f);
             return event.SerializeAsString();
         },
         "0807"
         "42040a026162"
         "4205250000803f"},
    };
    for (const Case& c : cases) {
        const std::string bytes = c.encode();
        EXPECT_EQ(Hex(bytes), c.hex) << c.what;
    }
    // Type names don't appear in the encoded bytes, so the cases above would pass with a renamed
    // package or message.
    EXPECT_EQ(OvotEvents::Parameters::default_instance().GetTypeName(), "OvotEvents.Parameters");
    EXPECT_EQ(OvotEvents::Event::default_instance().GetTypeName(), "OvotEvents.Event");
}

TEST(EventMessagesTest, DecodingSkipsUnknownFieldsAndKeepsTheValues) {
    OvotEvents::Event event;
    event.set_type(13033);
    event.set_ts(-5);
    event.set_ver("1.2.3");
    event.add_params()->set_int64_value(-2);
    // Field 11, a varint, between the known fields.
    const std::string bytes =
        event.SerializeAsString() + std::string("\x58\x07", 2) + std::string("\x48\x09", 2);
    OvotEvents::Event decoded;
    // The event never set ses_id; its 9 comes from the appended bytes 48 09. Reading it proves
    // that the parser went on past the unknown field 58 07 instead of stopping there.
    ASSERT_TRUE(decoded.ParseFromString(bytes));
    EXPECT_EQ(decoded.type(), 13033);
    EXPECT_EQ(decoded.ts(), -5);
    EXPECT_EQ(decoded.ses_id(), 9u);
    ASSERT_EQ(decoded.params_size(), 1);
    EXPECT_EQ(decoded.params(0).int64_value(), -2);
    EXPECT_FALSE(decoded.has_token());
    // Clear has to drop presence as well as content, since ver() gives "" for an unset field and
    // for one set to an empty text.
    decoded.Clear();
    EXPECT_FALSE(decoded.has_ver());
    EXPECT_EQ(decoded.ver(), "");
    EXPECT_EQ(decoded.params_size(), 0);
}

}  // namespace
