// Child texts of an XML element as strings and integers.

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>

#include "game/features/XmlChildReaders.h"

namespace {

// Parses one small quest document and runs two tables of child names through ReadXmlChildInt and
// ReadXmlChildString. Each case starts from a fresh known value, so the checks tell an output left
// alone from one that was written.
TEST(XmlChildReaders, ReadTheFirstNamedChildsTextAsAStringOrAnInteger) {
    TiXmlDocument document;
    document.Parse(
        "<quest><id>42</id><id>7</id><reward> 42abc</reward><empty/><title>Lost<b>sheep</b></title>"
        "<nested><b>inner</b></nested><word>abc</word><minus>-15</minus><huge>99999999999</huge></quest>");
    ASSERT_FALSE(document.Error()) << document.ErrorDesc();
    const TiXmlElement& quest = *document.RootElement();

    // Found means that the child exists, not that a number was read: "word" and "huge" (beyond a
    // 32-bit int) return true yet leave the 5, while " 42abc" gives 42.
    struct IntCase {
        const char* child;
        bool found;
        int value;  // starting from 5
    } const ints[] = {
        {"id", true, 42},     {"reward", true, 42}, {"empty", true, 5},    {"word", true, 5},
        {"minus", true, -15}, {"huge", true, 5},    {"missing", false, 5},
    };
    for (const IntCase& c : ints) {
        int value = 5;
        EXPECT_EQ(game::ReadXmlChildInt(quest, c.child, value), c.found) << c.child;
        EXPECT_EQ(value, c.value) << c.child;
    }

    // Text inside a nested element does not count, so "nested" gives an empty string and "title"
    // stops at "Lost".
    struct StringCase {
        const char* child;
        bool found;
        const char* text;  // starting from "before"
    } const strings[] = {
        {"id", true, "42"},   {"empty", true, ""},          {"title", true, "Lost"},
        {"nested", true, ""}, {"missing", false, "before"},
    };
    for (const StringCase& c : strings) {
        std::string text = "before";
        EXPECT_EQ(game::ReadXmlChildString(quest, c.child, text), c.found) << c.child;
        EXPECT_EQ(text, c.text) << c.child;
    }
}

}  // namespace
