/*
 * Checks a value that carries a tag beside its content, from comparison through copying to
 * conversion into JSON. EveryTag supplies one value for each constructor, and the tests use it to
 * show that tags are kept apart even where the numbers are equal. A null text has a special role:
 * it is the marker that ends a list, and it must stay distinct from an empty text. The conversion
 * cases sit on the borders of the 32-bit ranges, where the JSON type changes.
 */
#include <gtest/gtest.h>
#include <json/value.h>
#include <json/writer.h>

#include <cstdint>
#include <string>
#include <vector>

#include "lib/ovot/src/EventValue.h"

namespace {

using ovot::EventValue;

// One value of every tag, and a few that differ from them only slightly.
std::vector<EventValue> EveryTag() {
    // The same number under several tags is deliberate: a comparison that converted its operands
    // would find 5 and 5u equal.
    return {EventValue(1.5f),
            EventValue(1.5),
            EventValue(5),
            EventValue(5u),
            EventValue(std::int64_t{5}),
            EventValue(std::uint64_t{5}),
            EventValue(true),
            EventValue("five"),
            EventValue(nullptr)};
}

TEST(EventValueTest, EqualityNeedsTheSameTagAndContent) {
    const std::vector<EventValue> values = EveryTag();
    for (std::size_t a = 0; a < values.size(); ++a) {
        for (std::size_t b = 0; b < values.size(); ++b) {
            // The indexes serve as the expected result: a value equals itself and none of the
            // other eight.
            EXPECT_EQ(values[a] == values[b], a == b) << "values " << a << " and " << b;
        }
    }
    // A second list, built separately, shows that texts are compared by content and not by
    // address.
    const std::vector<EventValue> again = EveryTag();
    for (std::size_t i = 0; i < values.size(); ++i) EXPECT_TRUE(values[i] == again[i]) << "value " << i;

    struct Case {
        EventValue a, b;
        bool equal;
    };
    // The int64 of 1 << 32 has 32 zero bits at its low end, so comparing just the low half would
    // call it equal to 0.
    const Case cases[] = {
        {EventValue(1.5f), EventValue(2.5f), false},
        {EventValue(2.0), EventValue(2.5), false},
        {EventValue(-1), EventValue(-2), false},
        {EventValue(7u), EventValue(8u), false},
        // Both halves count.
        {EventValue(std::int64_t{1} << 32), EventValue(std::int64_t{0}), false},
        {EventValue(std::uint64_t{1} << 40), EventValue(std::uint64_t{1} << 40), true},
        {EventValue(true), EventValue(false), false},
        {EventValue("a"), EventValue(std::string("a")), true},
        {EventValue("a"), EventValue("b"), false},
        // The marker equals only another marker, never an empty text.
        {EventValue(static_cast<const char*>(nullptr)), EventValue::EndOfList(), true},
        {EventValue::EndOfList(), EventValue(""), false},
        {EventValue(std::string()), EventValue(""), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << "tags " << c.a.GetTag() << " and " << c.b.GetTag();
    }
}

TEST(EventValueTest, OnlyANullTextEndsAList) {
    EXPECT_TRUE(EventValue(static_cast<const char*>(nullptr)).IsEndOfList());
    EXPECT_TRUE(EventValue::EndOfList().IsEndOfList());
    EXPECT_FALSE(EventValue("").IsEndOfList());
    EXPECT_FALSE(EventValue(std::string()).IsEndOfList());
    // The pointer tells the two apart: an empty text gives a pointer to "", while the marker is
    // made from a null one.
    ASSERT_NE(EventValue(std::string()).GetText(), nullptr);
    EXPECT_STREQ(EventValue(std::string()).GetText(), "");
    for (const EventValue& value : EveryTag()) {
        // The string tag is left out because the marker bears it too; "five" and the null text are
        // skipped here.
        if (value.GetTag() != EventValue::kString) {
            EXPECT_FALSE(value.IsEndOfList());
        }
    }
}

TEST(EventValueTest, ACopyOwnsItsText) {
    // The source is on the heap so that it can be destroyed before the copy is read. A copy that
    // merely shared the pointer would then read freed memory.
    auto* source = new EventValue(std::string("kept text"));
    const EventValue copy(*source);
    delete source;
    EXPECT_STREQ(copy.GetText(), "kept text");
    EXPECT_EQ(copy, EventValue("kept text"));
}

TEST(EventValueTest, EachTagConvertsToItsJsonValue) {
    struct Case {
        EventValue value;
        Json::Value expected;
    };
    // A 64-bit value that fits 32 bits becomes a JSON number, otherwise its decimal text. So
    // 2147483647 stays a number and 2147483648 becomes "2147483648"; unsigned values change over
    // after 4294967295. The lowest int is written as -2147483647 - 1 because 2147483648 doesn't
    // fit an int literal.
    const Case cases[] = {
        {EventValue(0.1f), Json::Value(static_cast<double>(0.1f))},
        {EventValue(0.1), Json::Value(0.1)},
        {EventValue(-7), Json::Value(Json::Int{-7})},
        {EventValue(4000000000u), Json::Value(Json::UInt{4000000000u})},
        {EventValue(std::int64_t{2147483647}), Json::Value(Json::Int{2147483647})},
        {EventValue(std::int64_t{-2147483648LL}), Json::Value(Json::Int{-2147483647 - 1})},
        {EventValue(std::int64_t{2147483648LL}), Json::Value("2147483648")},
        {EventValue(std::int64_t{-2147483649LL}), Json::Value("-2147483649")},
        {EventValue(std::uint64_t{4294967295u}), Json::Value(Json::UInt{4294967295u})},
        {EventValue(std::uint64_t{4294967296u}), Json::Value("4294967296")},
        {EventValue(std::uint64_t{18446744073709551615u}), Json::Value("18446744073709551615")},
        {EventValue(true), Json::Value(true)},
        {EventValue("text \"quoted\""), Json::Value("text \"quoted\"")},
        {EventValue(""), Json::Value("")},
    };
    for (const Case& c : cases) {
        Json::Value out;
        c.value.ToJsonValue(out);
        EXPECT_EQ(out.type(), c.expected.type())
            << "tag " << c.value.GetTag() << ": " << c.expected.toStyledString();
        EXPECT_EQ(out, c.expected) << "tag " << c.value.GetTag();
    }
    // The float is widened, not rounded to the text it was written as.
    Json::Value widened;
    // As a double 0.1f is about 0.1000000015, which differs from the double nearest to 0.1.
    EventValue(0.1f).ToJsonValue(widened);
    EXPECT_NE(widened.asDouble(), 0.1);
}

}  // namespace
