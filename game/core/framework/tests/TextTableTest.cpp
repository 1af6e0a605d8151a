/*
 * Checks how text files become keyed strings, how look-ups and language codes behave, and how
 * texts from packs replace those of the base game. The first tests feed the table from memory; the
 * last one writes real folders and packs to disk and loads them through the stream and pack
 * managers. These managers are shared by the whole process, so that test sets them up and takes
 * them down itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/framework/StringMgr.h"
#include "game/features/NumberFormatServices.h"
#include "game/onlinecore/PackManager.h"
#include "game/onlinecore/testing/PackTestSupport.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

using game::DLC::Pack;
using game::DLC::PackManager;

class TextTableTest : public ::testing::Test {
protected:
    // Kept as a bare pointer because the class frees its own instance: DestroyInstance in TearDown
    // deletes this object, and a test must not.
    void SetUp() override { m_texts = new StringMgr(); }
    void TearDown() override { StringMgr::DestroyInstance(); }
    StringMgr* m_texts = nullptr;
};

std::string WithZero() {
    static const char kText[] = "K#$#v\0#$#L#$#w";
    // The length is given because a string built from the bare pointer would end at the zero byte
    // inside. The 1 taken off is the literal's own terminator.
    return std::string(kText, sizeof(kText) - 1);
}

std::vector<uint8_t> Bytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

TEST_F(TextTableTest, FilesParseIntoKeyedTexts) {
    // Keys and texts alternate between "#$#" separators. A leading '#' alone is taken for an
    // opening separator and costs three characters, which is why "#abK" turns into "K".
    struct Case {
        const char* what;
        std::string file;
        std::vector<std::pair<const char*, const char*>> expected;  // key, text; null text: absent
    } cases[] = {
        {"pairs, escapes, the final line feed",
         "STR_A#$#Hello/nWorld\n#$#STR_B#$#Bye\n",
         {{"STR_A", "Hello\nWorld"}, {"STR_B", "Bye"}}},
        {"both escapes", "K#$#a\\nb/nc\n", {{"K", "a\nb\nc"}}},
        {"a final slash-n is the final line feed", "K#$#abc/n", {{"K", "abc"}}},
        {"credits keep their escapes", "STR_ABOUT_001#$#a/nb\\nc\n", {{"STR_ABOUT_001", "a/nb\\nc"}}},
        {"the first definition wins", "K#$#first\n#$#K#$#second\n", {{"K", "first"}}},
        {"MISSING_ID keys are skipped",
         "X_MISSING_ID_Y#$#text\n#$#K#$#ok\n",
         {{"X_MISSING_ID_Y", nullptr}, {"K", "ok"}}},
        {"untranslated texts are skipped", "K#$#missing(K)\n#$#L#$#ok\n", {{"K", nullptr}, {"L", "ok"}}},
        {"an opening separator is dropped", "#$#K#$#v\n#$#", {{"K", "v"}}},
        {"a key opening with '#' loses three characters", "#abK#$#v\n", {{"K", "v"}, {"#abK", nullptr}}},
        {"an odd last piece is ignored",
         "A#$#1\n#$#B#$#2\n#$#C#$#3\n#$#D#$#4\n#$#E",
         {{"D", "4"}, {"E", nullptr}}},
        {"a lone line feed is stored as the empty text", "K#$#\n#$#L#$#x", {{"K", ""}, {"L", "x"}}},
        {"white space around the file", " \r\n\tK#$#v\n\n ", {{"K", "v"}}},
        {"no separator adds nothing", "just text", {{"just text", nullptr}}},
        {"the text stops at a zero byte", WithZero(), {{"K", "v"}, {"L", nullptr}}},
    };
    for (const Case& c : cases) {
        // Rows reuse keys such as K, and the first definition wins, so text left from an earlier
        // row would hide the new one.
        m_texts->Clear();
        EXPECT_TRUE(m_texts->LoadFromText(c.file)) << c.what;
        for (const auto& [key, text] : c.expected) {
            if (text == nullptr) {
                EXPECT_FALSE(m_texts->HasString(key)) << c.what << ": " << key;
            } else if (std::string(text).empty()) {
                // Stored or not, the look-up gives the empty text.
                EXPECT_EQ(m_texts->GetString(key), "") << c.what << ": " << key;
            } else {
                EXPECT_EQ(m_texts->GetString(key), text) << c.what << ": " << key;
            }
        }
    }
    m_texts->Clear();
    // The result depends on length, not on what was stored: fewer than two characters fail, while
    // "#$" succeeds without adding an entry.
    EXPECT_FALSE(m_texts->LoadFromText("K"));
    EXPECT_FALSE(m_texts->LoadFromText(""));
    EXPECT_TRUE(m_texts->LoadFromText("#$"));
    EXPECT_EQ(m_texts->GetCount(), 0u);
}

TEST_F(TextTableTest, LookUpsIgnoreCaseAndMissingKeysGiveTheEmptyText) {
    ASSERT_TRUE(m_texts->LoadFromText("STR_OK#$#Ok\n"));
    EXPECT_EQ(m_texts->GetString("str_ok"), "Ok");
    EXPECT_EQ(m_texts->GetString("STR_NONE"), "");
    EXPECT_FALSE(m_texts->HasString("STR_NONE"));
}

struct RecordingFormat : game::INumberFormat {
    void SetNumberFormatLanguage(int language) override { languages.push_back(language); }
    std::vector<int> languages;
};

TEST_F(TextTableTest, LanguagesGiveTheirCodesTagsAndScripts) {
    RecordingFormat format;
    // Attached before the loop so that each SetLanguage call is recorded.
    m_texts->SetNumberFormat(&format);
    // Tag and code are separate values: language 2 has the tag "SP" but the code "ES". Numbers
    // outside the known languages, here 10 and -1, fall back to English.
    const struct {
        int language;
        const char* tag;
        const char* code;
        bool cjk, chinese, japaneseOrKorean;
    } cases[] = {
        {0, "EN", "EN", false, false, false},  {2, "SP", "ES", false, false, false},
        {5, "BR", "PT", false, false, false},  {6, "JP", "JA", true, false, true},
        {7, "KR", "KO", true, false, true},    {8, "CN", "ZH", true, true, false},
        {9, "RU", "RU", false, false, false},  {10, "EN", "EN", false, false, false},
        {-1, "EN", "EN", false, false, false},
    };
    for (const auto& c : cases) {
        m_texts->SetLanguage(c.language);
        EXPECT_EQ(StringMgr::GetLanguageTag(c.language), c.tag) << c.language;
        EXPECT_EQ(m_texts->GetCurrentLanguageTag(), c.tag) << c.language;
        EXPECT_EQ(m_texts->GetLanguageCode(), c.code) << c.language;
        EXPECT_EQ(m_texts->IsCJKLanguage(), c.cjk) << c.language;
        EXPECT_EQ(m_texts->IsChinese(), c.chinese) << c.language;
        EXPECT_EQ(m_texts->IsJapaneseOrKorean(), c.japaneseOrKorean) << c.language;
    }
    // Unknown languages are passed on unchanged; the fallback to English affects only the tags and
    // codes.
    EXPECT_EQ(format.languages, (std::vector<int>{0, 2, 5, 6, 7, 8, 9, 10, -1}));
    // The recorder is a local and dies before TearDown destroys the table, so the table must not
    // keep a pointer to it.
    m_texts->SetNumberFormat(nullptr);
}

TEST_F(TextTableTest, PackTextsStandInForBaseTexts) {
    // Clears folders that an earlier test in the same process may have added; the same call at the
    // end does this for later tests.
    kesto::stream::StreamManager::ResetForTests();
    kesto_test::TempDir folder;
    folder.Put("main/texts_fr",
               Bytes("STR_A#$#base A\n#$#STR_B#$#base B\n#$#STR_C#$#base C\n#$#STR_D#$#base D\n"));
    folder.Put("main/texts_en", Bytes("STR_A#$#English A\n"));
    kesto::stream::StreamManager& streams = kesto::stream::StreamManager::GetInstance();
    ASSERT_TRUE(streams.AddFolder("main", folder / "main", kesto::ci_string()));
    using packtest::MakePack;
    // Has the highest id, 9, so its text for STR_D would win if it were read at all.
    game::DLC::PackContent expired =
        MakePack("old", 9, 1, Pack::kLive, {{"texts_fr", Bytes("STR_D#$#expired D\n")}});
    // Ending today already counts as expired: the end date is the first day without the pack.
    expired.state.info.endDate = packtest::FixedToday();
    packtest::WriteCache(
        folder / "packs/",
        {MakePack(
             "high", 5, 1, Pack::kStartup,
             {{"texts_fr", Bytes("STR_A#$#high A\n#$#STR_B#$#missing(STR_B)\n#$#STR_MISSING_ID#$#x\n")}}),
         MakePack("low", 2, 1, Pack::kLive, {{"texts_fr", Bytes("STR_A#$#low A\n#$#STR_C#$#low C\n")}}),
         expired});

    // Fixes today's date, so that the expiry does not depend on when the test runs.
    Pack::SetTodaySource(&packtest::FixedToday);
    PackManager* packs = new PackManager(folder / "packs/");
    packs->SetTextTable(m_texts);

    // Sets the table's language as well as filling it, which the last check of this block relies
    // on.
    packs->LoadTexts(StringMgr::LANG_FR);
    EXPECT_EQ(m_texts->GetString("STR_A"), "high A");  // the highest pack id wins
    EXPECT_EQ(m_texts->GetString("STR_B"), "base B");  // untranslated in the pack
    EXPECT_EQ(m_texts->GetString("STR_C"), "low C");
    EXPECT_EQ(m_texts->GetString("STR_D"), "base D");  // an expired pack is not read
    EXPECT_FALSE(m_texts->HasString("STR_MISSING_ID"));
    EXPECT_EQ(m_texts->GetLanguage(), StringMgr::LANG_FR);

    // Another language empties the table first; a pack without the file adds nothing.
    packs->LoadTexts(StringMgr::LANG_EN);
    // The packs hold French files only, so the English text comes from the base folder, and "high
    // A" must be gone.
    EXPECT_EQ(m_texts->GetString("STR_A"), "English A");
    EXPECT_FALSE(m_texts->HasString("STR_B"));
    EXPECT_FALSE(m_texts->LoadTextFile("texts_ru"));

    // Destroyed here, before TearDown deletes the text table that it was given.
    PackManager::DestroyInstance();
    Pack::SetTodaySource(nullptr);
    kesto::stream::StreamManager::ResetForTests();
}

}  // namespace
