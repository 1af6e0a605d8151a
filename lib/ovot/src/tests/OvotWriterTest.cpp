/*
 * Compares the text of a JSON writer with fixed strings, with the JSON library's own compact
 * output and with what the library's reader gets back. Reals are the one kind of value with a
 * format of their own, so they have a table of expected texts, while the other kinds are held
 * against the library. Each text ends with a line break, which the library's compact form lacks.
 * One writer serves many calls in a test, so nothing may carry over from one write to the next.
 */
#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>
#include <json/writer.h>

#include <limits>
#include <memory>
#include <sstream>
#include <string>

#include "lib/ovot/src/OvotWriter.h"

namespace {

TEST(OvotWriterTest, RealsAreFixedPointTrimmedToOneTrailingZero) {
    struct Case {
        double value;
        int precision;
        const char* text;
    };
    // The value is printed with the given number of digits, then trailing zeros are cut down to
    // one: 1.500 becomes 1.50, while 0.125 has none to cut. 1000.0004 rounds to 1000.000 and ends
    // as 1000.0. Precision 0 keeps the bare point, and 1.25, exact in binary, rounds to the even
    // 1.2.
    const Case cases[] = {
        {1.5, 3, "1.50"},         {2.0, 3, "2.0"},    {0.125, 3, "0.125"}, {100.0, 3, "100.0"},
        {-0.25, 3, "-0.250"},     {12.5, 3, "12.50"}, {0.0, 3, "0.0"},     {-3.0, 3, "-3.0"},
        {1000.0004, 3, "1000.0"}, {7.0, 0, "7."},     {0.1, 16, "0.10"},   {1.25, 1, "1.2"},
        {10.0, 1, "10.0"},
    };
    Json::OVOTWriter writer;
    for (const Case& c : cases) {
        EXPECT_EQ(writer.write(Json::Value(c.value), c.precision), std::string(c.text) + "\n")
            << c.value << " at precision " << c.precision;
    }
    // Without a precision: 16 digits.
    EXPECT_EQ(writer.write(Json::Value(0.1)), "0.10\n");
    // A magnitude beyond any fixed buffer keeps all its digits.
    const std::string big = writer.write(Json::Value(1e30), 3);
    // These 31 digits are the exact value of the double nearest to 1e30.
    EXPECT_EQ(big.substr(0, 31), "1000000000000000019884624838656");
    EXPECT_EQ(big.substr(31), ".0\n");
    // Values without a fixed-point text are written as the compact form writes them.
    EXPECT_EQ(writer.write(Json::Value(std::numeric_limits<double>::quiet_NaN()), 3), "null\n");
    EXPECT_EQ(writer.write(Json::Value(-std::numeric_limits<double>::infinity()), 3), "-1e+9999\n");
}

TEST(OvotWriterTest, ObjectsKeepTheLibrarysMemberOrderWithoutSpaces) {
    Json::Value value;
    value["b"] = 1;
    value["a"].append(true);
    value["a"].append(Json::Value());
    Json::OVOTWriter writer;
    // The library sorts members by key, so "a" comes first although "b" was set first.
    EXPECT_EQ(writer.write(value, 3), "{\"a\":[true,null],\"b\":1}\n");
    // Reused: each write starts afresh.
    EXPECT_EQ(writer.write(Json::Value(Json::arrayValue), 3), "[]\n");
    EXPECT_EQ(writer.write(Json::Value(Json::objectValue), 3), "{}\n");
}

// Everything but reals as the JSON library's compact form writes it.
TEST(OvotWriterTest, NonRealsMatchTheLibrarysCompactText) {
    Json::StreamWriterBuilder builder;
    // An empty indentation makes the library leave out line breaks and spaces.
    builder["indentation"] = "";
    const std::unique_ptr<Json::StreamWriter> compact(builder.newStreamWriter());
    const auto library = [&compact](const Json::Value& value) {
        std::ostringstream out;
        compact->write(value, &out);
        return out.str();
    };
    Json::Value nested;
    nested["z"]["deep"].append(Json::Value(Json::Int64{-9223372036854775807LL - 1}));
    nested["z"]["deep"].append(Json::Value(Json::UInt64{18446744073709551615ULL}));
    nested["a b"] = "x";
    // The explicit length keeps the zero byte and what follows it in the key; a plain literal
    // would end at "n".
    nested[std::string("n\0ul", 4)] = false;
    // Some texts are broken UTF-8: a cut sequence, an overlong form, a surrogate. No result is
    // spelled out for them; what the library writes is the expectation.
    const Json::Value values[] = {
        Json::Value(),
        Json::Value(0),
        Json::Value(-42),
        Json::Value(Json::UInt{4294967295u}),
        Json::Value("plain"),
        Json::Value("quote \" backslash \\ slash / tab \t newline \n cr \r bell \a"),
        Json::Value(std::string("zero\0byte", 9)),
        Json::Value("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"),
        Json::Value("bad \xc3 tail \xff \xe0\x80\x80 \xed\xa0\x80 \xf8"),
        Json::Value(true),
        nested,
    };
    Json::OVOTWriter writer;
    for (const Json::Value& value : values) {
        EXPECT_EQ(writer.write(value, 3), library(value) + "\n") << library(value);
    }
}

TEST(OvotWriterTest, QuotedTextsReadBackUnchanged) {
    const std::string texts[] = {"", "a\"b\\c", "line\nbreak\x01",
                                 "\xe4\xb8\xad\xe6\x96\x87 \xf0\x9f\x98\x80"};
    Json::OVOTWriter writer;
    for (const std::string& text : texts) {
        // The closing line break stays in the parsed range, as JSON allows white space after the
        // value.
        const std::string written = writer.write(Json::Value(text), 3);
        Json::CharReaderBuilder builder;
        const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        Json::Value read;
        std::string errors;
        ASSERT_TRUE(reader->parse(written.data(), written.data() + written.size(), &read, &errors)) << errors;
        EXPECT_EQ(read.asString(), text);
    }
}

}  // namespace
