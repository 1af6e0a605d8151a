// The font manager without GL: the decoder, glyph look-up, loading the slots
// of a language, switching languages, measuring and wrapping.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/contracts/FontHost.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/SpriteCache.h"
#include "game/fonts/Font.h"
#include "game/fonts/FontMgr.h"
#include "game/fonts/LanguageManager.h"
#include "game/fonts/Utf8.h"
#include "game/fonts/WrappedTextLayout.h"
#include "game/fonts/tests/FontTestSupport.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Pellis/Sprite.h"
#include "renderer/TextureLoader.h"

namespace {

using fonttest::FakeFont;
using fonttest::Template;
using game::FontMgr;
using game::WrappedTextLayout;
using kesto::stream::StreamManager;

// --- UTF-8 -------------------------------------------------------------------

TEST(Utf8, DecodesATableOfSequences) {
    // For "two bytes" the payload bits are 0x03 and 0x29, giving (3 << 6) | 0x29 = 0xE9. The
    // literals with a letter after a hex escape are split in two, because "\xC3A" would be read as
    // one escape.
    const struct {
        const char* name;
        const char* text;
        std::vector<int> codes;
    } cases[] = {
        {"ascii", "Ab1", {'A', 'b', '1'}},
        {"two bytes", "\xC3\xA9", {0xE9}},
        {"three bytes", "\xE4\xB8\xAD", {0x4E2D}},
        {"euro sign", "\xE2\x82\xAC", {0x80}},
        {"stray byte 0x80", "\x80", {0x80}},
        {"tab", "\t", {32}},
        {"no-break space", "\xC2\xA0", {32}},
        {"ideographic space", "\xE3\x80\x80", {32}},
        // Read as three bytes (no meaning: '?'), the fourth on its own.
        {"four bytes", "\xF0\x9F\x98\x80", {'?', 0x80}},
        {"cut by the end (2)", "\xC3", {'?'}},
        {"cut by the end (3)", "\xE4\xB8", {'?', 0xB8}},
        {"not continued",
         "\xC3"
         "A",
         {'?', 'A'}},
        {"not continued (3)",
         "\xE4"
         "AB",
         {'?', 'A', 'B'}},
    };
    // Each call on a non-zero byte moves the cursor by at least one, so the loop ends. The two
    // checks after it show that a sequence cut short did not carry the cursor over the terminator,
    // and that decoding there again gives 0 and stays.
    for (const auto& c : cases) {
        std::vector<int> got;
        const char* p = c.text;
        while (*p != 0) got.push_back(game::DecodeUtf8Char(p));
        EXPECT_EQ(got, c.codes) << c.name;
        EXPECT_EQ(game::DecodeUtf8Char(p), 0) << c.name;
        EXPECT_EQ(*p, 0) << c.name;
    }
    // Peeking must give the whole two-byte character while the pointer still stands on its lead
    // byte.
    const char* text = "\xC3\xA9x";
    EXPECT_EQ(game::PeekUtf8Char(text), 0xE9);
    EXPECT_EQ(*text, '\xC3');
}

// --- The font manager ----------------------------------------------------------

class RecordingHost : public game::IFontHost {
public:
    bool IsHighRes() const override { return highRes; }
    // This flag and the next are handed out by reference: FontMgr::Update clears them in place,
    // and the tests read the cleared value back from the fields below.
    bool& FontTemplatesChanged() override { return templatesChanged; }
    bool& FontRefresh() override { return refresh; }
    // Keeps the whole sequence of stored languages, not just the last one, so a test can tell a
    // repeated store from a refused switch.
    void StoreLanguageSetting(int language) override { stored.push_back(language); }
    void ClearProfileUploadTime() override { ++profileClears; }

    // False is the normal mode: templates with scaling 1 are preferred and slot 5 is drawn at 2.0.
    // Tests set it to true to get the other rules.
    bool highRes = false;
    bool templatesChanged = false;
    bool refresh = false;
    std::vector<int> stored;
    int profileClears = 0;
};

// A font manager over files held in memory. The singletons it works with are made anew for each
// test and taken down afterwards, so no font, sprite or text carries over to the next one.
class FontMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        StreamManager::ResetForTests();
        m_files = std::make_shared<kestotest::MemoryFiles>();
        // The files go into the main group, the one that LoadFont is given as "main" below. A test
        // may add or change files after this, since the map is shared with the stream manager.
        StreamManager::GetInstance().AddFactory(StreamManager::GetMainGroup(), m_files);
        StringMgr::CreateInstance();
        // Built directly and not by CreateInstance, so that it gets the recording host. The
        // fixture does not delete it: DestroyInstance in TearDown does the release.
        m_fonts = new FontMgr(m_host);
    }
    void TearDown() override {
        // The manager goes first, as its slots still hold counted sprites of the cache. The sprite
        // cache, the texture loader and the streams beneath them are reset only after that.
        FontMgr::DestroyInstance();
        TLanguageManager::DestroyInstance();
        StringMgr::DestroyInstance();
        game::SpriteCache::ResetForTests();
        kesto::video::TextureLoader::ResetForTests();
        StreamManager::ResetForTests();
    }

    // Fonts "<prefix>0".."<prefix>5" of 'A'..'Z', '?' and the given extra codes.
    void PutSet(const std::string& prefix, std::vector<int> extra = {}) {
        FakeFont font;
        // '?' to 'Z' is 28 codes ('?', '@' and the capitals), and the small letters add 26, so a
        // plain set has 54 glyphs. Pass `extra` in ascending order and above 'z': the look-up test
        // searches the table with lower_bound, which needs it sorted.
        font.codes = fonttest::Range('?', 'Z');
        for (int c : fonttest::Range('a', 'z')) font.codes.push_back(c);
        font.codes.insert(font.codes.end(), extra.begin(), extra.end());
        for (int i = 0; i < 6; ++i) fonttest::PutFont(*m_files, prefix + std::to_string(i), font);
    }
    // Finds the font by the template's name for the slot, not by the slot number, so two slots
    // with one name give the same font.
    game::Font* Slot(const Template& t, int slot) {
        return m_fonts->GetFont(FontMgr::FontName(t.fonts[slot].c_str()));
    }

    std::shared_ptr<kestotest::MemoryFiles> m_files;
    RecordingHost m_host;
    FontMgr* m_fonts = nullptr;
};

// Covers what one load leaves behind: fonts by name, sprites by slot, the scale and folding of
// each slot, and the use counts after a second load.
TEST_F(FontMgrTest, LoadsTheSixSlotsOfALanguageAndASharedFontOnce) {
    PutSet("f");
    Template t = fonttest::NamedTemplate(1, 0, "f");
    t.scale = 0.75f;
    t.fonts[4] = t.fonts[1];  // slots 1 and 4 share a font
    fonttest::LoadTemplates(*m_files, {t});

    ASSERT_TRUE(m_fonts->LoadLanguageFonts(0, 0));
    // Six slots with five different names: the font that slots 1 and 4 share is counted once.
    EXPECT_EQ(m_fonts->GetFontCount(), 5u);
    ASSERT_EQ(m_fonts->GetSlotCount(), 6);
    for (int slot : {0, 1, 2, 3, 5}) {
        ASSERT_NE(m_fonts->GetSlotSprite(slot), nullptr) << slot;
        EXPECT_EQ(m_fonts->GetSlotSprite(slot)->GetUseCount(), 1) << slot;
        ASSERT_NE(Slot(t, slot), nullptr) << slot;
        EXPECT_EQ(Slot(t, slot)->GetSprite(), m_fonts->GetSlotSprite(slot));
        EXPECT_EQ(Slot(t, slot)->GetGlyphCount(), 28 + 26) << slot;  // '?', '@', A-Z, a-z
    }
    // The shared font was already loaded for slot 1, so slot 4 has no sprite of its own. Code that
    // goes by slot number must expect null here.
    EXPECT_EQ(m_fonts->GetSlotSprite(4), nullptr);
    // Accent folding on the fonts of slots 1 and 3 only.
    for (int slot : {0, 1, 2, 3, 5})
        EXPECT_EQ(Slot(t, slot)->HasAccentFolding(), slot == 1 || slot == 3) << slot;
    // Not high-resolution: slot 5 is drawn at 2.0 whatever the template says.
    EXPECT_FLOAT_EQ(Slot(t, 0)->GetScale(), 0.75f);
    EXPECT_FLOAT_EQ(Slot(t, 5)->GetScale(), 2.0f);
    // Font names compare without regard to case.
    EXPECT_NE(m_fonts->GetFont(FontMgr::FontName("FONTS/F0.SPRITE")), nullptr);

    // A reload gives the sprites back: nobody else used them, so they leave the cache.
    const std::size_t cached = game::SpriteCache::GetInstance()->GetEntryCount();
    // Were the old sprites not given back, the use counts checked below would read 2 instead of 1.
    ASSERT_TRUE(m_fonts->LoadLanguageFonts(0, 1));
    EXPECT_EQ(game::SpriteCache::GetInstance()->GetEntryCount(), cached);
    for (int slot : {0, 1, 2, 3, 5}) EXPECT_EQ(m_fonts->GetSlotSprite(slot)->GetUseCount(), 1) << slot;
}

// The same two templates for language 0 are chosen between twice. In normal mode scaling 1 wins,
// in high resolution scaling 0 does, and slot 5 then keeps the template's 1.5 instead of the fixed
// 2.0.
TEST_F(FontMgrTest, HighResolutionKeepsTheTemplateScaleAndPrefersScalingZero) {
    PutSet("lo");
    PutSet("hi");
    Template low = fonttest::NamedTemplate(1, 0, "lo");
    low.scaling = 1;
    low.priority = 9;
    Template high = fonttest::NamedTemplate(2, 0, "hi");
    high.scaling = 0;
    high.scale = 1.5f;
    fonttest::LoadTemplates(*m_files, {low, high});

    EXPECT_EQ(m_fonts->GetFontName0(0), low.fonts[0]);
    m_host.highRes = true;
    // The first name look-up has already made the choice for normal mode, so the templates must be
    // chosen again after the flag changes.
    m_fonts->ResetLanguageTemplates();
    EXPECT_EQ(m_fonts->GetFontName0(0), high.fonts[0]);
    ASSERT_TRUE(m_fonts->LoadLanguageFonts(0, 0));
    EXPECT_FLOAT_EQ(Slot(high, 4)->GetScale(), 1.5f);
    EXPECT_FLOAT_EQ(Slot(high, 5)->GetScale(), 1.5f);
}

TEST_F(FontMgrTest, ChoosesTemplatesByScalingPriorityAndId) {
    // The id becomes part of the font names, so a name shows which template was chosen: id 2 gives
    // "fonts/t2_4.sprite" for slot 4.
    const auto make = [](int id, int language, int priority, int scaling) {
        Template t = fonttest::NamedTemplate(id, language, "t" + std::to_string(id) + "_");
        t.priority = priority;
        t.scaling = scaling;
        return t;
    };
    fonttest::LoadTemplates(*m_files, {
                                          make(1, 0, 3, 1), make(2, 0, 5, 1),  // priority 5 wins
                                          make(3, 1, 4, 1), make(4, 1, 4, 1),  // equal: the lower id
                                          make(5, 2, 1, 0), make(6, 2, 7, 0),  // no scaling 1: best of 0
                                          make(7, 3, 9, 0), make(8, 3, 1, 1),  // scaling 1 beats priority
                                      });
    EXPECT_EQ(m_fonts->GetLanguageTemplate(0)->GetId(), 2);
    EXPECT_EQ(m_fonts->GetLanguageTemplate(1)->GetId(), 3);
    EXPECT_EQ(m_fonts->GetLanguageTemplate(2)->GetId(), 6);
    EXPECT_EQ(m_fonts->GetLanguageTemplate(3)->GetId(), 8);
    // Language 4 has no template here. An index of -1 or 10 has to give the same plain false.
    EXPECT_FALSE(m_fonts->HasLanguage(4));
    EXPECT_FALSE(m_fonts->HasLanguage(-1));
    EXPECT_FALSE(m_fonts->HasLanguage(10));
    EXPECT_EQ(m_fonts->GetFontName1(4), "");
    EXPECT_EQ(m_fonts->GetFontName4(0), "fonts/t2_4.sprite");
    // A language without a template shares its font set with no other, so the comparison with
    // language 4 is false.
    EXPECT_FALSE(m_fonts->IsSameFontSet(0, 4));
    EXPECT_TRUE(m_fonts->IsSameFontSet(1, 1));
    EXPECT_FALSE(m_fonts->IsSameFontSet(0, 1));
}

TEST_F(FontMgrTest, ALanguageWithoutTemplateFallsBackAndNoTemplateStopsCleanly) {
    // Nothing has loaded templates yet, so the load has to report failure and leave no font
    // behind.
    EXPECT_FALSE(m_fonts->LoadLanguageFonts(0, 0));  // no template manager at all
    EXPECT_EQ(m_fonts->GetFontCount(), 0u);

    PutSet("ru");
    fonttest::LoadTemplates(*m_files, {fonttest::NamedTemplate(1, 9, "ru")});
    EXPECT_TRUE(m_fonts->LoadLanguageFonts(2, 0));  // Spanish has none: Russian's fonts
    EXPECT_EQ(m_fonts->GetFontCount(), 6u);
}

TEST_F(FontMgrTest, MissingOrDamagedGlyphTablesAndSpritesMakeNoFont) {
    FakeFont font;
    font.codes = fonttest::Range('?', 'Z');
    // One sound font and four broken ones: no glyph table, an empty table, a table cut short, and
    // a table without a sprite. Each failure is reached on its own, as the rest of that font is in
    // order.
    fonttest::PutFont(*m_files, "ok", font);
    fonttest::PutFont(*m_files, "nocod", font);
    m_files->files.erase(kesto::String("nocod.cod"));
    fonttest::PutFont(*m_files, "empty", font);
    fonttest::PutGlyphTable(*m_files, "empty.cod", {});
    fonttest::PutFont(*m_files, "short", font);
    // Six bytes hold the 16-bit count and two 16-bit codes. The count still promises 28, so the
    // reader has to check it against the bytes that are there.
    m_files->files[kesto::String("short.cod")].resize(6);  // count 28, two codes
    fonttest::PutGlyphTable(*m_files, "nosprite.cod", font.codes);

    // The table is asked for by the name of the .bsprite file and read from the .cod file of the
    // same name. A name ending in .sprite gives an empty table although ok.cod exists.
    EXPECT_EQ(FontMgr::LoadGlyphCodeTable("ok.bsprite", StreamManager::GetMainGroup()).size(),
              font.codes.size());
    EXPECT_TRUE(FontMgr::LoadGlyphCodeTable("short.bsprite", StreamManager::GetMainGroup()).empty());
    EXPECT_TRUE(FontMgr::LoadGlyphCodeTable("ok.sprite", StreamManager::GetMainGroup()).empty());

    const char* names[] = {"fonts/ok.sprite",    "fonts/nocod.sprite",    "fonts/empty.sprite",
                           "fonts/short.sprite", "fonts/nosprite.sprite", "fonts/ok.png"};
    // Each name goes to a slot of its own, so a slot without a sprite points at the name that
    // failed. The last one, a .png, fails by its extension.
    for (int slot = 0; slot < 6; ++slot) m_fonts->LoadFont(slot, names[slot], "main", 1.0f);
    EXPECT_EQ(m_fonts->GetFontCount(), 1u);
    EXPECT_NE(m_fonts->GetFont(FontMgr::FontName("fonts/ok.sprite")), nullptr);
    EXPECT_NE(m_fonts->GetSlotSprite(0), nullptr);
    for (int slot = 1; slot < 6; ++slot) EXPECT_EQ(m_fonts->GetSlotSprite(slot), nullptr) << slot;
    // Another group does not hold the files.
    m_fonts->LoadFont(1, "fonts/ok.sprite", "elsewhere", 1.0f);
    EXPECT_EQ(m_fonts->GetSlotSprite(1), nullptr);
}

// Slot 0 has no accent folding and slot 1 has it, with the same glyphs in both. The differences
// between the two in the table below therefore come from the folding alone.
TEST_F(FontMgrTest, GlyphLookUpFoldsFrenchAccentsAndFallsBackToQuestionMark) {
    PutSet("f", {0xC9, 0xE9, 0x20AC});
    const Template t = fonttest::NamedTemplate(1, 0, "f");
    fonttest::LoadTemplates(*m_files, {t});
    ASSERT_TRUE(m_fonts->LoadLanguageFonts(0, 0));
    const game::Font& plain = *Slot(t, 0);
    const game::Font& folding = *Slot(t, 1);
    // Gives the position expected for a code. It holds for both fonts, as they are written from
    // the same list, but only for codes in that list: for an absent one lower_bound would give a
    // neighbour's position.
    const auto index = [&](int c) {
        return static_cast<int>(
            std::lower_bound(plain.GetGlyphCodes().begin(), plain.GetGlyphCodes().end(), c) -
            plain.GetGlyphCodes().begin());
    };

    // In French a capital such as 0xC9 loses its accent on the plain font too, even though the
    // font has the glyph, while small 0xE9 does so only on the folding font. In English neither
    // folds. Code 0x80, the decoder's form of the euro sign, is looked up as 0x20AC, and a code
    // without a glyph shows '?'.
    const struct {
        int language;
        const game::Font* font;
        int code;
        int shown;
    } cases[] = {
        {StringMgr::LANG_FR, &plain, 0xC9, 'E'},      {StringMgr::LANG_FR, &plain, 0xE9, 0xE9},
        {StringMgr::LANG_FR, &folding, 0xC9, 'E'},    {StringMgr::LANG_FR, &folding, 0xE9, 'e'},
        {StringMgr::LANG_FR, &folding, 0xF9, 'u'},    {StringMgr::LANG_FR, &plain, 0xD8, 'O'},
        {StringMgr::LANG_EN, &plain, 0xC9, 0xC9},     {StringMgr::LANG_EN, &folding, 0xE9, 0xE9},
        {StringMgr::LANG_EN, &plain, 0xD8, '?'},      {StringMgr::LANG_EN, &plain, 0x80, 0x20AC},
        {StringMgr::LANG_EN, &plain, 0x20AC, 0x20AC}, {StringMgr::LANG_EN, &plain, '~', '?'},
        {StringMgr::LANG_EN, &plain, 0x4E2D, '?'},
    };
    for (const auto& c : cases) {
        // GetGlyphIndex takes no language, so the current one of the StringMgr decides about the
        // folding and must be set before each case.
        StringMgr::GetInstance()->SetLanguage(c.language);
        EXPECT_EQ(c.font->GetGlyphIndex(c.code), index(c.shown))
            << std::hex << c.code << " lang " << c.language;
    }

    // One glyph: itself, or the '?' search's end, index 0.
    game::Font one;
    one.Init(Slot(t, 0)->GetSprite(), {'A'});
    EXPECT_EQ(one.GetGlyphIndex('A'), 0);
    EXPECT_EQ(one.GetGlyphIndex('B'), 0);
    // No '?': where the search for '?' ended.
    game::Font noQuestion;
    // '?' (0x3F) sorts between '0' (0x30) and 'A' (0x41). The expected index is 0, the entry
    // before the gap, not the insertion point 1.
    noQuestion.Init(Slot(t, 0)->GetSprite(), {'0', 'A', 'B', 'C'});
    EXPECT_EQ(noQuestion.GetGlyphIndex('X'), 0);
}

TEST_F(FontMgrTest, SwitchingLanguagesReloadsTextsAndOnlyDifferentFonts) {
    PutSet("latin");
    PutSet("cjk");
    m_files->files[kesto::String("texts_en")] = {};
    const std::string en = "STR_HELLO#$#Hello";
    const std::string fr = "STR_HELLO#$#Bonjour";
    const std::string jp = "STR_HELLO#$#Konnichiwa";
    m_files->files[kesto::String("texts_en")].assign(en.begin(), en.end());
    m_files->files[kesto::String("texts_fr")].assign(fr.begin(), fr.end());
    m_files->files[kesto::String("texts_jp")].assign(jp.begin(), jp.end());
    // English and French name the same six fonts through two templates, and Japanese names others.
    // This lets the test tell a switch that keeps the fonts from one that loads them.
    fonttest::LoadTemplates(*m_files,
                            {fonttest::NamedTemplate(1, 0, "latin"), fonttest::NamedTemplate(2, 1, "latin"),
                             fonttest::NamedTemplate(3, 6, "cjk")});
    ASSERT_TRUE(m_fonts->LoadLanguageFonts(0, 0));
    // Kept to compare addresses: the same pointer after the switch to French shows that the font
    // was not built again.
    game::Font* english = m_fonts->GetFont(FontMgr::FontName("fonts/latin0.sprite"));

    m_fonts->SetLanguage(StringMgr::LANG_FR);  // same font set
    EXPECT_EQ(StringMgr::GetInstance()->GetLanguage(), StringMgr::LANG_FR);
    EXPECT_EQ(StringMgr::GetInstance()->GetString(kesto::String("STR_HELLO")), "Bonjour");
    EXPECT_EQ(m_fonts->GetFont(FontMgr::FontName("fonts/latin0.sprite")), english);
    EXPECT_EQ(m_host.stored, (std::vector<int>{1}));
    EXPECT_EQ(m_host.profileClears, 1);
    EXPECT_TRUE(m_fonts->HasLanguageChanged());

    m_fonts->SetLanguage(StringMgr::LANG_JP);  // other fonts
    EXPECT_EQ(StringMgr::GetInstance()->GetString(kesto::String("STR_HELLO")), "Konnichiwa");
    EXPECT_EQ(m_fonts->GetFont(FontMgr::FontName("fonts/latin0.sprite")), nullptr);
    EXPECT_NE(m_fonts->GetFont(FontMgr::FontName("fonts/cjk0.sprite")), nullptr);

    // No template: texts, fonts and setting stay.
    m_fonts->SetLanguage(StringMgr::LANG_RU);
    EXPECT_EQ(StringMgr::GetInstance()->GetLanguage(), StringMgr::LANG_JP);
    EXPECT_NE(m_fonts->GetFont(FontMgr::FontName("fonts/cjk0.sprite")), nullptr);
    EXPECT_EQ(m_host.stored, (std::vector<int>{1, 6}));

    // The refresh flags of the game record: templates again, then the language.
    fonttest::LoadTemplates(*m_files, {fonttest::NamedTemplate(3, 6, "latin")});
    m_host.templatesChanged = true;
    m_fonts->Update();  // no pack manager: the cache is emptied, the table kept
    EXPECT_FALSE(m_host.templatesChanged);
    // The template now names the latin fonts, while the fonts in memory are still the cjk ones, as
    // the next check shows.
    EXPECT_EQ(m_fonts->GetFontName0(StringMgr::LANG_JP), "fonts/latin0.sprite");
    // The language itself stayed, so its font set counts as the same: the
    // texts are read again, the fonts kept.
    EXPECT_NE(m_fonts->GetFont(FontMgr::FontName("fonts/cjk0.sprite")), nullptr);
    m_host.refresh = true;
    m_fonts->Update();
    EXPECT_FALSE(m_host.refresh);
    // The 1 and the first 6 come from the two switches. The other two 6s come from the two Update
    // calls, since each of them sets the language again and so stores it again.
    EXPECT_EQ(m_host.stored, (std::vector<int>{1, 6, 6, 6}));
}

// --- Measuring and wrapping ------------------------------------------------------

class TextMetricsTest : public FontMgrTest {
protected:
    // Loads two fonts straight into slots 0 and 1, without templates or a language. "m" has uneven
    // widths and spacing for measuring; "e" is regular, so that the wrap widths can be counted in
    // tens.
    void SetUp() override {
        FontMgrTest::SetUp();
        FakeFont font;
        font.codes = fonttest::Range('!', 'z');
        // 'W' is wide; every other glyph 10; char spacing 1; line 10 + 2.
        font.advance = [](int c) { return c == 'W' ? 30 : 10; };
        font.spaceWidth = 5;
        font.lineHeight = 10;
        font.charSpacing = 1;
        font.lineSpacing = 2;
        fonttest::PutFont(*m_files, "m", font);
        FakeFont even;
        even.codes = fonttest::Range('!', 'z');
        fonttest::PutFont(*m_files, "e", even);
        m_fonts->LoadFont(0, "fonts/m.sprite", "main", 1.0f);
        m_fonts->LoadFont(1, "fonts/e.sprite", "main", 1.0f);
    }
    const FontMgr::FontName m_font = "fonts/m.sprite";
    const FontMgr::FontName m_even = "fonts/e.sprite";
};

TEST_F(TextMetricsTest, WidthsAndHeights) {
    // Each glyph adds its advance and the spacing of 1: "AB" is 11 + 11 = 22, and "#xAW" is 11 +
    // 31 = 42, as the unknown escape is skipped. The line spacing counts only between lines: two
    // lines are 10 + 2 + 10 = 22 high, three are 34, and an empty text still has one line of 10.
    const struct {
        const char* text;
        // Length of the range in bytes, not characters; -1 measures to the end of the text.
        int bytes;
        float width;
        float height;
    } cases[] = {
        {"AB", -1, 22, 10},
        {"A|B", -1, 22, 10},   // the bar takes no room
        {"A B", -1, 28, 10},   // a space: 5 + 1
        {"A B", 2, 11, 10},    // a space ending the range is not counted
        {"A\nB", -1, 11, 22},  // the width stops at a line feed
        {"A#NB", -1, 22, 22},  // "#N" does not end the width
        {"A\n", -1, 11, 10},   // nothing after the break: one line
        {"A\n\nB", -1, 11, 34},
        {"A\nB", 2, 11, 10},
        {"#F31AB", -1, 22, 10},  // escapes take no room
        {"#C1#D123#P1#T42A", -1, 11, 10},
        {"#xAW", -1, 42, 10},
        {"A#", -1, 11, 10},  // escapes cut by the end stop there
        {"A#F", -1, 11, 10},
        {"A#F3", -1, 11, 10},
        {"A#D1", -1, 11, 10},
        {"\xE4\xB8\xAD", -1, 11, 10},  // drawn as '?'
        {"", -1, 0, 10},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(m_fonts->GetStringWidth(c.text, c.bytes, m_font), c.width)
            << c.text << " " << c.bytes;
        EXPECT_FLOAT_EQ(m_fonts->GetTextHeight(c.text, c.bytes, m_font), c.height)
            << c.text << " " << c.bytes;
    }
    EXPECT_FLOAT_EQ(m_fonts->GetStringWidth("AB", -1, "fonts/unknown.sprite"), 0.0f);

    // Scaled: measured at factor x the font's scale, the sprite's scale kept.
    kesto::Pellis::Sprite* sprite = m_fonts->GetSlotSprite(0);
    // A scale of 3 set on the sprite shows which call heeds it. GetStringWidth does: 22 x 3 = 66.
    // GetStringWidthScaled measures with its own factor, 22 x 2 = 44, and puts the 3 back. A
    // factor as small as 0.001 counts as 1, hence 22.
    sprite->SetScale(3.0f);
    EXPECT_FLOAT_EQ(m_fonts->GetStringWidthScaled("AB", -1, m_font, 2.0f), 44.0f);
    EXPECT_FLOAT_EQ(m_fonts->GetStringWidthScaled("AB", -1, m_font, 0.001f), 22.0f);
    EXPECT_FLOAT_EQ(sprite->GetScale().x, 3.0f);
    EXPECT_FLOAT_EQ(m_fonts->GetStringWidth("AB", -1, m_font), 66.0f);
    // For an unknown font the scaled call gives 1, where the plain one above gives 0.
    EXPECT_FLOAT_EQ(m_fonts->GetStringWidthScaled("AB", -1, "fonts/unknown.sprite", 1.0f), 1.0f);
}

TEST_F(TextMetricsTest, GlyphsPastAFramesWorthAreMeasured) {
    // 390 glyphs fill two frames: U+4EFA is glyph 340, U+4F2B the last.
    FakeFont font;
    // '!' to 'z' is 90 codes and the wide range adds 300. U+4EFA is 250 past the start of that
    // range, so its index is 90 + 250 = 340, and U+4F2B has index 389.
    font.codes = fonttest::Range('!', 'z');
    const std::vector<int> wide = fonttest::Range(0x4E00, 0x4F2B);
    font.codes.insert(font.codes.end(), wide.begin(), wide.end());
    // The glyphs under test have widths unlike the common 10, so reading another glyph's entry
    // would show in the result.
    font.advance = [](int c) { return c == 'A' ? 20 : c == 0x4EFA ? 40 : c == 0x4F2B ? 30 : 10; };
    fonttest::PutFont(*m_files, "w", font);
    m_fonts->LoadFont(2, "fonts/w.sprite", "main", 1.0f);
    const FontMgr::FontName name = "fonts/w.sprite";
    ASSERT_NE(m_fonts->GetFont(name), nullptr);
    EXPECT_FLOAT_EQ(m_fonts->GetStringWidth("A", -1, name), 20.0f);
    EXPECT_FLOAT_EQ(m_fonts->GetStringWidth("\u4EFA", -1, name), 40.0f);
    // 30 for the last glyph plus 10 for U+4E00, the first of the wide ones at index 90.
    EXPECT_FLOAT_EQ(m_fonts->GetStringWidth("\u4F2B\u4E00", -1, name), 40.0f);
}

TEST_F(TextMetricsTest, WrapsLines) {
    // Font "e": every glyph and the space 10, no spacing; a line is 10 high.
    const struct {
        const char* name;
        const char* text;
        float width;
        int charMode;
        // Byte offsets as in WrappedTextLayout::lineEnds. "AA BB" at 35: "AA " takes 30 and the
        // next B would make 40, so the line ends after the space, at byte 3. With U+3002 third at
        // width 25, two glyphs would fit, but the mark may not start a line, so the break moves
        // back to byte 3 and the next line runs to byte 9.
        std::vector<int> ends;
    } cases[] = {
        {"break after the space", "AA BB", 35, 0, {3, -1}},
        {"fits", "AA BB", 60, 0, {-1}},
        {"no break before a number", "AA 100", 35, 0, {-1}},
        {"no break before '!'", "AA !B", 35, 0, {-1}},
        {"a word wider than the line", "AAAAAAA", 30, 0, {-1}},
        {"bar is a break", "AA|BB", 25, 0, {3, -1}},
        {"line feed", "AA\nBB", 100, 0, {3, -1}},
        {"#N", "AA#NBB", 100, 0, {4, -1}},
        {"three lines", "AA BB CC", 35, 0, {3, 6, -1}},
        {"escapes take no room", "AA #F31BB", 35, 0, {3, -1}},
        {"character mode", "AAAAAAA", 30, 1, {3, 5, 7, -1}},
        {"character mode until a space", "AA BB", 35, 1, {3, -1}},
        {"character mode carries the width", "AA BBBB", 50, 1, {3, 7, -1}},
        {"escape at the end", "AA#", 100, 0, {-1}},
        // Wide scripts break between characters (each 3 bytes, drawn 10 wide).
        {"between ideographs", "\u65E5\u672C\u8A9E\u306E\u6587", 35, 0, {9, -1}},
        {"no closing mark first", "\u65E5\u672C\u3002\u8A9E", 25, 0, {3, 9, -1}},
        {"no break after an opening bracket", "\u65E5\u300C\u672C\u8A9E", 25, 0, {3, 9, -1}},
        {"before a wide character after Latin", "AA\u65E5\u672C", 35, 0, {5, -1}},
        {"Hangul breaks at spaces", "\uD55C\uAD6D\uC5B4\uC758", 25, 0, {-1}},
    };
    for (const auto& c : cases) {
        WrappedTextLayout layout;
        // The two zeros before the character mode turn paging off, which is why firstLine is
        // expected to be -1 below.
        const float total = m_fonts->WrapText(c.text, c.width, layout, m_even, 0, 0, c.charMode);
        EXPECT_EQ(layout.lineEnds, c.ends) << c.name;
        EXPECT_EQ(layout.lineCount, static_cast<int>(c.ends.size())) << c.name;
        EXPECT_FLOAT_EQ(total, 10.0f * static_cast<float>(c.ends.size())) << c.name;
        EXPECT_FLOAT_EQ(layout.totalHeight, total) << c.name;
        EXPECT_EQ(layout.firstLine, -1) << c.name;
        EXPECT_EQ(layout.paging, 0) << c.name;
    }
}

TEST_F(TextMetricsTest, PagesAndEmptyTexts) {
    WrappedTextLayout layout;
    // Here the line spacing counts for the last line too: seven lines of 10 + 2 make 84, where
    // GetTextHeight would leave out the final 2.
    ASSERT_FLOAT_EQ(m_fonts->WrapText("A\nB\nC\nD\nE\nF\nG", 100, layout, m_font, 1, 3, 0), 7 * 12.0f);
    EXPECT_EQ(layout.lineCount, 7);
    // Seven lines at three to a page make pages of 3, 3 and 1. The tallest has three lines, 3 x 12
    // = 36.
    EXPECT_EQ(layout.pageCount, 3);
    EXPECT_EQ(layout.linesPerPage, 3);
    EXPECT_FLOAT_EQ(layout.tallestPageHeight, 36.0f);
    EXPECT_EQ(layout.firstLine, 0);
    EXPECT_EQ(layout.paging, 1);
    EXPECT_EQ(layout.lineHeights, std::vector<float>(7, 12.0f));

    // Lines per page below 1 count as 1.
    ASSERT_GT(m_fonts->WrapText("A\nB", 100, layout, m_font, 1, 0, 0), 0.0f);
    EXPECT_EQ(layout.pageCount, 2);

    // No text, an empty text or an unknown font leave the layout as it was.
    layout.yOffset = 5.0f;
    // A successful wrap would set yOffset to 0, so the 5 shows that the layout was not touched.
    // The line count of 2 checked below is left from the wrap before.
    EXPECT_FLOAT_EQ(m_fonts->WrapText("", 100, layout, m_font, 0, 0, 0), -1.0f);
    EXPECT_FLOAT_EQ(m_fonts->WrapText(nullptr, 100, layout, m_font, 0, 0, 0), -1.0f);
    EXPECT_FLOAT_EQ(m_fonts->WrapText("A", 100, layout, "fonts/unknown.sprite", 0, 0, 0), -1.0f);
    EXPECT_FLOAT_EQ(layout.yOffset, 5.0f);
    EXPECT_EQ(layout.lineCount, 2);
}

TEST_F(TextMetricsTest, RedEscapeWritesTheCallersColourWithoutGL) {
    // The alpha is 0x80 on purpose: the escape replaces the whole colour, alpha included, so the
    // result is opaque red and not a half-transparent one.
    std::uint32_t colour = 0x8000FF00u;
    m_fonts->DrawString("Price #F31000", 0, 0, 0, m_font, 0, &colour, 0, 1.0f, 0);
    EXPECT_EQ(colour, 0xFFFF0000u);
    // The font's colour follows the caller's colour as it is at the end.
    EXPECT_EQ(m_fonts->GetSlotSprite(0)->color.value, 0xFFFF0000u);

    // These escapes hold for one call only and the text has no glyphs, so both the caller's colour
    // and the sprite's must come out green.
    colour = 0xFF00FF00u;
    m_fonts->DrawString("#F11#F21", 0, 0, 0, m_font, 0, &colour, 0, 1.0f, 0);
    EXPECT_EQ(colour, 0xFF00FF00u);
    EXPECT_EQ(m_fonts->GetSlotSprite(0)->color.value, 0xFF00FF00u);
    // Drawing leaves the sprite at the scale it drew with (font scale x scale).
    m_fonts->DrawString("A", 0, 0, 0, m_font, 0, &colour, 0, 2.5f, 0);
    EXPECT_FLOAT_EQ(m_fonts->GetSlotSprite(0)->GetScale().x, 2.5f);
    // With the last argument 1 the text is drawn at twice the size: font scale 1.0 x 1.5 x 2 =
    // 3.0.
    m_fonts->DrawString("A", 0, 0, 0, m_font, 0, &colour, 0, 1.5f, 1);
    EXPECT_FLOAT_EQ(m_fonts->GetSlotSprite(0)->GetScale().x, 3.0f);
    // A start past the end draws nothing and reads nothing past it.
    m_fonts->DrawStringRange("A", 5, -1, 0, 0, 0, m_font, 0, &colour, 0, 1.0f, 0);
}

}  // namespace
