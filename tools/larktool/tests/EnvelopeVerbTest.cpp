// larktool's envelope verb: a sealed JSON text opens back as written, under
// the default key or a given one only; what it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "master_libs/Kesto/testing/TempDir.h"
#include "tools/larktool/EnvelopeVerb.h"
#include "tools/larktool/JsonFile.h"

namespace {

// Returns the exit code alone. Capturing stderr keeps the messages of expected refusals out of the
// test log; the text is dropped, so these tests cannot tell one refusal from another.
int Envelope(const std::vector<std::string>& args) {
    testing::internal::CaptureStderr();
    const int code = larktool::RunEnvelope(args);
    testing::internal::GetCapturedStderr();
    return code;
}

TEST(EnvelopeVerb, SealThenOpenGivesTheTextBack) {
    kesto_test::TempDir dir;
    // The comparison is on bytes, so line breaks and indentation have to survive as well as the
    // values.
    const std::string text = "{\n  \"expiry\": \"\",\n  \"offline_store\": {\"prices\": []}\n}\n";
    ASSERT_TRUE(larktool::WriteFileBytes(dir / "in.json", text));
    ASSERT_EQ(Envelope({"seal", dir / "in.json", dir / "sealed"}), 0);
    std::string sealed;
    ASSERT_TRUE(larktool::ReadFileBytes(dir / "sealed", sealed));
    // A member name from the text must not show up as it stands in the sealed bytes.
    EXPECT_EQ(sealed.find("offline_store"), std::string::npos);
    ASSERT_EQ(Envelope({"open", dir / "sealed", dir / "out.json"}), 0);
    std::string out;
    ASSERT_TRUE(larktool::ReadFileBytes(dir / "out.json", out));
    EXPECT_EQ(out, text);

    // A key is four numbers split by commas, in hex or decimal: 0xFFFFFFFF here and 4294967295 in
    // the later open are the same value.
    ASSERT_EQ(Envelope({"seal", dir / "in.json", dir / "keyed", "--key", "1,2,3,0xFFFFFFFF"}), 0);
    EXPECT_NE(Envelope({"open", dir / "keyed", dir / "x.json"}), 0) << "another key";
    EXPECT_EQ(Envelope({"open", dir / "keyed", dir / "y.json", "--key", "1,2,3,4294967295"}), 0);
    ASSERT_TRUE(larktool::ReadFileBytes(dir / "y.json", out));
    EXPECT_EQ(out, text);
}

TEST(EnvelopeVerb, WhatItRefuses) {
    kesto_test::TempDir dir;
    ASSERT_TRUE(larktool::WriteFileBytes(dir / "bad.json", "{\"a\": "));
    ASSERT_TRUE(larktool::WriteFileBytes(dir / "good.json", "{}"));
    ASSERT_TRUE(larktool::WriteFileBytes(dir / "plain", "not sealed at all"));
    // One cause per row: broken JSON, no such input, three key numbers, an unknown option, an
    // input that was never sealed, an unknown command, no output name.
    const std::vector<std::vector<std::string>> cases = {
        {"seal", dir / "bad.json", dir / "o"},
        {"seal", dir / "missing.json", dir / "o"},
        {"seal", dir / "good.json", dir / "o", "--key", "1,2,3"},
        {"seal", dir / "good.json", dir / "o", "--kee", "1,2,3,4"},
        {"open", dir / "plain", dir / "o"},
        {"grind", dir / "good.json", dir / "o"},
        {"seal", dir / "good.json"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        EXPECT_NE(Envelope(args), 0);
    }
    std::string none;
    // The rows that name an output all use o, so one look after the loop covers them.
    EXPECT_FALSE(larktool::ReadFileBytes(dir / "o", none)) << "nothing written";
}

}  // namespace
