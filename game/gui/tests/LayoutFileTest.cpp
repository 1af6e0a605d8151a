/*
 * Checks both ends of the binary layout format: the game's reader, which cuts a run of 16-bit
 * words into one record per element, and the tool's conversion of JSON descriptions to such
 * records and back. A record is five header words, the fifth giving how many words follow, then
 * those words. The first test feeds hand-written word lists to the reader. The second starts from
 * JSON and reuses `again`, `error`, `tinted` and `patched` from one block to the next, so its
 * blocks depend on their order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/gui/format/LayoutFile.h"
#include "game/gui/tests/LayoutTestSupport.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/LayoutVerb.h"

namespace {

using game::LayoutRecord;

// Lays each int out as two bytes, low byte first, keeping only its low 16 bits. A negative count
// survives this: -3 becomes FD FF, which the reader must take as signed to refuse it.
std::vector<std::uint8_t> Words(const std::vector<int>& words) {
    std::vector<std::uint8_t> bytes;
    for (int w : words) {
        bytes.push_back(static_cast<std::uint8_t>(w & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>((w >> 8) & 0xFF));
    }
    return bytes;
}

TEST(LayoutFileTest, RecordsAreReadPaddedOrRefused) {
    struct Case {
        const char* what;
        std::vector<int> words;
        bool ok;
        std::vector<std::size_t> lengths;  // of the records read
    };
    // Lengths are total words after padding. The short zone declares 2 words, so 5 + 2 = 7 are in
    // the file, yet 14 come back. In the truncated case the first record is whole, but the second
    // declares 9 words and has one; the expected list is empty because a failure also drops the
    // records already read.
    const Case cases[] = {
        {"empty file", {}, true, {}},
        {"zone record", {5, 7, 100, 50, 9, 40, 30, 1, 0, 1, 0, 0, 0, 0}, true, {14}},
        {"short zone padded to its type", {5, 7, 100, 50, 2, 40, 30}, true, {14}},
        {"unknown type keeps its length", {9, 0, 0, 0, 1, 3, 2, 0, 0, 0, 4, 1, 1, 1, 1}, true, {6, 9}},
        {"negative count", {2, 0, 0, 0, -3, 1, 1, 1, 1}, false, {}},
        {"last record truncated", {2, 0, 0, 0, 4, 1, 1, 1, 1, 5, 0, 0, 0, 9, 1}, false, {}},
        {"header cut short", {2, 0, 0}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::uint8_t> bytes = Words(c.words);
        // Starts with a stale record, so a reader that appended, or left its output alone on
        // failure, would fail the size check below.
        std::vector<LayoutRecord> records = {LayoutRecord{1}};
        std::string error;
        EXPECT_EQ(game::ReadLayoutRecords(bytes.data(), bytes.size(), records, error), c.ok);
        ASSERT_EQ(records.size(), c.lengths.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].size(), c.lengths[i]);
            // Padding must also raise the stored count: the short zone's 2 becomes 14 - 5 = 9, so
            // the count agrees with the record's real length.
            EXPECT_EQ(records[i][game::kLayoutWordCount], static_cast<int>(c.lengths[i]) - 5);
        }
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
        }
    }
    // An odd last byte is ignored; the padded words are zeros.
    std::vector<std::uint8_t> bytes = Words({5, 7, 100, 50, 2, 40, 30});
    bytes.push_back(0x7F);
    std::vector<LayoutRecord> records;
    std::string error;
    ASSERT_TRUE(game::ReadLayoutRecords(bytes.data(), bytes.size(), records, error));
    ASSERT_EQ(records.size(), 1u);
    // Word 6 is the last one the file supplied; word 9 lies in the padding.
    EXPECT_EQ(records[0][6], 30);
    EXPECT_EQ(records[0][9], 0);
}

TEST(LayoutFileTest, TheToolWritesWhatTheDescriptionMeansAndDumpsItBack) {
    const std::string json = R"({"elements": [
      {"name": "panel", "type": "colour", "x": 10, "y": 20, "width": 300, "height": 200, "colour": "#80102030",
       "anchor": "bottomRight", "stretch": {"h": "centre", "v": "top"}},
      {"name": "up", "type": "sprite", "id": 3, "slot": 2, "animation": 4, "play": "onceHide", "clip": "area"},
      {"name": "area", "type": "box", "id": 9, "width": 50, "height": 60},
      {"name": "ok", "type": "zone", "x": 100, "y": 50, "width": 40, "height": 30, "silent": true, "normal": "up",
       "pressed": 4},
      {"name": "label", "type": "text", "width": 200, "height": 40, "vAlign": "middle", "hAlign": "right",
       "colour": "#FF000000", "shrink": true, "words": {"12": 7, "40": 1}}]})";
    const std::vector<LayoutRecord> records = guitest::LayoutTest::Records(json);
    ASSERT_EQ(records.size(), 5u);
    // The colour takes four words, alpha first, and the two stretch choices share the last word as
    // separate bits, 3 | 8 = 11.
    EXPECT_EQ(records[0], (LayoutRecord{3, 0, 10, 20, 10, 300, 200, 0x80, 0x10, 0x20, 0x30, 1, 0, 8, 3 | 8}));
    // The play mode is a flag above the animation number in the same word, so code that wants the
    // number has to mask it off.
    EXPECT_EQ(records[1][7], 4 | 0x400);
    EXPECT_EQ(records[1][8], 1);   // visible by default
    EXPECT_EQ(records[1][12], 9);  // the clip names the box's id
    EXPECT_EQ(records[1][13], 255);
    // "normal" names the sprite `up` and is stored as that element's id, 3, not its index, 1.
    // "pressed" is given as a number and goes in unchanged, though no element here has id 4.
    EXPECT_EQ(records[3], (LayoutRecord{5, 0, 100, 50, 9, 40, 30, 1, 0, 1, 0, 3, 4, 0}));
    EXPECT_EQ(records[4].size(), 41u);
    // Keys under "words" are indices counted from the start of the record, header included, so 40
    // is the last word of the 41.
    EXPECT_EQ(records[4][12], 7);
    EXPECT_EQ(records[4][32], 1000);
    EXPECT_EQ(records[4][34], 1);

    // The dump builds the same records again.
    std::vector<LayoutRecord> again;
    std::string error;
    ASSERT_TRUE(larktool::LayoutFromJson(larktool::LayoutToJson(records), again, error)) << error;
    EXPECT_EQ(again, records);

    // A framed box: a colour box's words, then its slot, frame and border.
    const std::vector<LayoutRecord> framed = guitest::LayoutTest::Records(R"({"elements": [
      {"type": "frame", "x": 4, "y": 5, "width": 120, "height": 42, "frame": 3, "border": 14, "anchor": "centre"},
      {"type": "frame", "slot": 18, "colour": "#80102030", "visible": false, "icon": 31}]})");
    ASSERT_EQ(framed.size(), 2u);
    EXPECT_EQ(framed[0],
              (LayoutRecord{6, 0, 4, 5, 13, 120, 42, 0xFF, 0xFF, 0xFF, 0xFF, 1, 95, 4, 0, 3, 14, -1}));
    EXPECT_EQ(framed[1][12], 18);
    EXPECT_EQ(framed[1][11], 0);
    EXPECT_EQ(framed[1][7], 0x80);
    EXPECT_EQ(framed[1][17], 31);
    // `again` still holds five records from the dump above, so equality with these two also
    // requires the output to be replaced.
    ASSERT_TRUE(larktool::LayoutFromJson(larktool::LayoutToJson(framed), again, error)) << error;
    EXPECT_EQ(again, framed);
    EXPECT_EQ(game::LayoutMinimumWords(game::kLayoutFrame), 18);

    // The play set's build leaves its frames untinted (white, their alpha
    // kept); a colour box keeps its colour.
    Json::Value tinted;
    ASSERT_TRUE(larktool::ParseJson(R"({"elements": [
      {"type": "frame", "colour": "#80102030"}, {"type": "colour", "colour": "#80102030"}]})",
                                    tinted, error));
    std::vector<std::uint8_t> bytes;
    // The final `true` asks for the untinted build. The bytes then go through the game's own
    // reader, which ties the tool's output to what the game accepts.
    ASSERT_TRUE(larktool::BuildLayoutBytes(tinted, bytes, error, true)) << error;
    std::vector<LayoutRecord> untinted;
    ASSERT_TRUE(game::ReadLayoutRecords(bytes.data(), bytes.size(), untinted, error)) << error;
    ASSERT_EQ(untinted.size(), 2u);
    EXPECT_EQ((std::vector<int>{untinted[0][7], untinted[0][8], untinted[0][9], untinted[0][10]}),
              (std::vector<int>{0x80, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ((std::vector<int>{untinted[1][7], untinted[1][8], untinted[1][9], untinted[1][10]}),
              (std::vector<int>{0x80, 0x10, 0x20, 0x30}));

    // A patch sets parameters over elements by index, the rest kept; one
    // naming an element the layout lacks leaves the description as it was.
    Json::Value patched = tinted;
    // Patch elements form an object keyed by index written as a string, unlike the array in a
    // description. `patched` is a copy, leaving `tinted` as the baseline for the comparisons
    // below.
    Json::Value patch;
    ASSERT_TRUE(
        larktool::ParseJson(R"({"elements": {"1": {"x": 12, "colour": "#FF000000"}}})", patch, error));
    ASSERT_TRUE(larktool::ApplyLayoutPatch(patched, patch, error)) << error;
    EXPECT_EQ(patched["elements"][1]["x"].asInt(), 12);
    EXPECT_EQ(patched["elements"][1]["colour"].asString(), "#FF000000");
    EXPECT_EQ(patched["elements"][1]["type"].asString(), "colour");
    EXPECT_EQ(patched["elements"][0], tinted["elements"][0]);
    // A null removes a parameter: a frame becomes a box, which has no colour.
    ASSERT_TRUE(larktool::ParseJson(R"({"elements": {"0": {"type": "box", "colour": null, "width": 4}}})",
                                    patch, error));
    ASSERT_TRUE(larktool::ApplyLayoutPatch(patched, patch, error)) << error;
    EXPECT_EQ(patched["elements"][0]["type"].asString(), "box");
    EXPECT_FALSE(patched["elements"][0].isMember("colour"));
    EXPECT_EQ(patched["elements"][0]["width"].asInt(), 4);
    // The patched description must still build. A box carrying a parameter it lacks is refused, as
    // "silent" is in the last list, so changing a type can mean removing parameters too.
    ASSERT_TRUE(larktool::BuildLayoutBytes(patched, bytes, error, true)) << error;
    // In order: an index past the two elements, a key that is no number, an element patch that is
    // no object, elements given as an array, and a top level that is no object.
    for (const char* bad : {R"({"elements": {"2": {"x": 1}}})", R"({"elements": {"x": {"x": 1}}})",
                            R"({"elements": {"0": 5}})", R"({"elements": [{"x": 1}]})", R"([1])"}) {
        Json::Value refused;
        ASSERT_TRUE(larktool::ParseJson(bad, refused, error));
        // A fresh copy per case, so a partial change made by one refused patch cannot carry into
        // the next comparison.
        Json::Value kept = tinted;
        EXPECT_FALSE(larktool::ApplyLayoutPatch(kept, refused, error)) << bad;
        EXPECT_EQ(kept, tinted) << bad;
    }

    // These parse as JSON but fail in conversion: an unknown element name, text where a number
    // belongs, a parameter the type lacks, a value too big for a signed 16-bit word (40000 against
    // 32767), and a colour not in # form.
    for (const char* bad : {R"({"elements": [{"type": "zone", "normal": "nobody"}]})",
                            R"({"elements": [{"type": "frame", "border": "wide"}]})",
                            R"({"elements": [{"type": "box", "silent": true}]})",
                            R"({"elements": [{"type": "sprite", "x": 40000}]})",
                            R"({"elements": [{"type": "text", "colour": "red"}]})"}) {
        Json::Value spec;
        ASSERT_TRUE(larktool::ParseJson(bad, spec, error));
        EXPECT_FALSE(larktool::LayoutFromJson(spec, again, error)) << bad;
    }
}

}  // namespace
