/*
 * Loads a language's bitmap fonts and draws, measures and wraps text with them. A language's
 * template names the fonts; LoadLanguageFonts turns it into sprites in numbered slots and fonts
 * found by name, and SetLanguage and Update decide when that happens. DrawWrappedText hands the
 * lines of a layout made by WrapText to DrawStringRange, which paints an optional outline and then
 * the text through DrawGlyphs. Drawing, measuring and wrapping share ReadEscape, so they agree on
 * which characters belong to an escape. Measurements use the sprite's current scale, which
 * DrawGlyphs changes and leaves set.
 */
#include "game/fonts/FontMgr.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "game/contracts/FontHost.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/GameFiles.h"
#include "game/core/graphics/SpriteCache.h"
#include "game/fonts/EntityUtils.h"
#include "game/fonts/Font.h"
#include "game/fonts/LanguageManager.h"
#include "game/fonts/Utf8.h"
#include "game/fonts/WrappedTextLayout.h"
#include "game/onlinecore/PackManager.h"
#include "master_libs/Kesto/stream/ByteReader.h"
#include "master_libs/Kesto/stream/IStream.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Pellis/Sprite.h"
#include "renderer/TextureLoader.h"

namespace game {

namespace {

// What an escape ('#' and what follows) does.
enum class Escape {
    kNothing,
    kLineBreak,
    kBlack,
    kBlue,
    kRed,
    kOtherColour,  // "#F" with another selector: only painting restarts
};

// Skips up to `count` characters, stopping at the terminator.
void SkipChars(const char*& cursor, int count) {
    for (int i = 0; i < count && *cursor != 0; ++i) DecodeUtf8Char(cursor);
}

// Reads the escape after a '#' (the cursor is past the '#'), its argument
// characters included.
Escape ReadEscape(const char*& cursor) {
    // The cursor has to end behind the whole escape, because callers go on decoding from there and
    // leftover arguments would show as text. In "#F30Hi" the selector is '3', the '0' is skipped
    // and "Hi" is left; "#T12ab" leaves "ab".
    const std::uint16_t command = DecodeUtf8Char(cursor);
    switch (command) {
        case 'F':
        case 'f': {
            const std::uint16_t selector = DecodeUtf8Char(cursor);
            SkipChars(cursor, 1);
            if (selector == '1') return Escape::kBlack;
            if (selector == '2') return Escape::kBlue;
            if (selector == '3') return Escape::kRed;
            return Escape::kOtherColour;
        }
        case 'C':
        case 'c':
        case 'P':
        case 'p':
            SkipChars(cursor, 1);
            return Escape::kNothing;
        case 'D':
        case 'd':
            SkipChars(cursor, 3);
            return Escape::kNothing;
        case 'T':
        case 't':
            while (*cursor >= '0' && *cursor <= '9') ++cursor;
            return Escape::kNothing;
        case 'N':
        case 'n':
            return Escape::kLineBreak;
        // An unknown command is swallowed together with its '#', so "##" shows nothing.
        default:
            return Escape::kNothing;
    }
}

// Offset of `p` from `text`.
int Offset(const char* text, const char* p) {
    return static_cast<int>(p - text);
}

// A negative count becomes so large that the loops using it stop at the terminator instead.
int CountOrAll(int byteCount) {
    return byteCount < 0 ? INT_MAX : byteCount;
}

constexpr std::uint32_t kBlack = 0xFF000000u;
constexpr std::uint32_t kBlue = 0xFF1B528Au;
// The zero alpha has no effect, since Font::SetColour takes alpha from the font. kCallerRed needs
// a full one: it is written to the caller's colour, whose top byte DrawGlyphs turns into the
// font's alpha.
constexpr std::uint32_t kRed = 0x00FF0000u;
constexpr std::uint32_t kCallerRed = 0xFFFF0000u;
constexpr const char* kNoBreakChars = "!?:;%$-+0123456789";
constexpr const char* kLanguageTemplateFile = "languagetemplate.data";

// Chinese and Japanese write without spaces: a line may break between two of
// their characters, except before closing marks and small kana and after
// opening brackets. Hangul is left out: Korean breaks at its spaces.
bool IsWideScript(std::uint16_t c) {
    // Hangul syllables, U+AC00 to U+D7A3, fall in the gap between the first two ranges.
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

constexpr std::u16string_view kWideNoBreakBefore =
    u"\u3001\u3002\uFF0C\uFF0E\uFF01\uFF1F\uFF1A\uFF1B\uFF09\u300D\u300F\u3011\u3009\u300B\u3015"
    u"\u2026\u30FC\u30FB\uFF5E\u3005\u3041\u3043\u3045\u3047\u3049\u3063\u3083\u3085\u3087\u308E"
    u"\u30A1\u30A3\u30A5\u30A7\u30A9\u30C3\u30E3\u30E5\u30E7\u30EE\u30F5\u30F6";
constexpr std::u16string_view kWideNoBreakAfter = u"\uFF08\u300C\u300E\u3010\u3008\u300A\u3014";

// A break between `previous` and `c` that the wide scripts allow.
bool IsWideBreak(std::uint16_t previous, std::uint16_t c) {
    // One wide character on either side is enough, so a Latin letter next to a kanji may be parted
    // from it. U+65E5 before U+672C allows a break; U+65E5 before U+3002 does not, as the latter
    // is in kWideNoBreakBefore. WrapText passes 0 for previous after a space, which is in no range
    // or list and so forbids nothing.
    if (!IsWideScript(c) && !IsWideScript(previous)) return false;
    return kWideNoBreakBefore.find(static_cast<char16_t>(c)) == std::u16string_view::npos &&
           kWideNoBreakAfter.find(static_cast<char16_t>(previous)) == std::u16string_view::npos;
}

}  // namespace

FontMgr::FontMgr() : FontMgr(NullFontHost()) {}

// m_templates gets one empty entry per language; GetLanguageTemplate indexes it without growing
// it.
FontMgr::FontMgr(IFontHost& host) : m_host(host), m_templates(kLanguageCount) {
    for (const char* c = kNoBreakChars; *c != 0; ++c) m_noBreak.insert(*c);
}

FontMgr::~FontMgr() {
    m_fonts.clear();
    m_slots.clear();
    m_templates.clear();
    m_noBreak.clear();
}

// --- Languages and loading ---

std::shared_ptr<CLanguageTemplateEntity> FontMgr::GetLanguageTemplate(int language) {
    if (language < 0 || language >= kLanguageCount) return nullptr;
    // The choice is made once per language and kept until ResetLanguageTemplates. A null result is
    // not kept, so a language without a template is looked up again on the next call.
    std::shared_ptr<CLanguageTemplateEntity>& cached = m_templates[static_cast<std::size_t>(language)];
    if (cached) return cached;
    // The wanted scaling is a preference only: CEntityUtils takes a template of another scaling
    // when none has this one.
    const int scaling = m_host.IsHighRes() ? 0 : 1;
    cached = CEntityUtils<TLanguageManager>::GetHighestPriorityEntityOfTargetScaling(
        language, TLanguageManager::GetInstance(), scaling);
    return cached;
}

std::string FontMgr::GetFontName0(int language) {
    const auto chosen = GetLanguageTemplate(language);
    return chosen ? chosen->GetFont0Name() : std::string();
}

std::string FontMgr::GetFontName1(int language) {
    const auto chosen = GetLanguageTemplate(language);
    return chosen ? chosen->GetFont1Name() : std::string();
}

std::string FontMgr::GetFontName4(int language) {
    const auto chosen = GetLanguageTemplate(language);
    return chosen ? chosen->GetFont4Name() : std::string();
}

// Only font 0's name is compared, so templates that share it have to share their other fonts too,
// or SetLanguage would keep the old ones. A language without a template matches none, not even
// itself.
bool FontMgr::IsSameFontSet(int a, int b) {
    const auto first = GetLanguageTemplate(a);
    const auto second = GetLanguageTemplate(b);
    return first && second && first->GetFont0Name() == second->GetFont0Name();
}

// Has to run before newly loaded templates can take effect, since GetLanguageTemplate goes on
// returning the entries it has kept.
void FontMgr::ResetLanguageTemplates() {
    m_templates.assign(kLanguageCount, nullptr);
}

// Fills the slots from the language's template, or else from that of the lowest-numbered language
// that has one. The false return comes before anything is dropped, so fonts loaded earlier stay
// usable. A single font that fails to load does not change the result.
bool FontMgr::LoadLanguageFonts(int language, int reload) {
    std::shared_ptr<CLanguageTemplateEntity> chosen = GetLanguageTemplate(language);
    if (!chosen) {
        // Start-up must not go on with no fonts at all, nor with a null template.
        for (int other = 0; other < kLanguageCount && !chosen; ++other) {
            chosen = GetLanguageTemplate(other);
            if (chosen) {
                std::fprintf(stderr,
                             "fonts: language %d has no template in \"%s\"; using language %d's fonts\n",
                             language, kLanguageTemplateFile, other);
            }
        }
        if (!chosen) {
            std::fprintf(stderr, "fonts: no language has a template in \"%s\"; no fonts loaded\n",
                         kLanguageTemplateFile);
            return false;
        }
    }

    // Each non-null slot holds one use, taken by Grab in LoadFont and given back here; a sprite
    // with no use left also leaves the cache. The fonts keep plain pointers to these sprites, so
    // both containers are emptied together, and a pointer from GetFont must not be kept across a
    // reload.
    if (reload == 1) {
        for (kesto::Pellis::Sprite* sprite : m_slots) {
            if (sprite == nullptr) continue;
            sprite->Drop();
            if (sprite->GetUseCount() <= 0) SpriteCache::GetInstance()->Remove(sprite);
        }
        m_slots.clear();
        m_fonts.clear();
    }
    m_slots.resize(kSlotCount, nullptr);

    const float scale = chosen->GetFontScale();
    // Fonts 4 and 5 use the resource groups of fonts 1 and 3 but this scale, which ignores the
    // template's value unless the host is high-resolution.
    const float largeScale = m_host.IsHighRes() ? scale : 2.0f;
    const auto fold = [this](const std::string& name) {
        if (Font* font = GetFont(FontName(name.c_str()))) font->SetAccentFolding(true);
    };
    // The fonts' pages go up to the device when first drawn: most of them are
    // not drawn for a long while after they are loaded, some never.
    kesto::video::TextureLoader* textures = kesto::video::TextureLoader::GetInstance();
    // The earlier mode is put back after the last font. There is no return in between, so textures
    // loaded later are not left in the deferred mode by accident.
    const bool deferred = textures->IsAsyncLoading();
    textures->SetAsyncLoading(true);
    LoadFont(0, chosen->GetFont0Name(), chosen->GetFont0Sprite(), scale);
    LoadFont(1, chosen->GetFont1Name(), chosen->GetFont1Sprite(), scale);
    fold(chosen->GetFont1Name());
    LoadFont(2, chosen->GetFont2Name(), chosen->GetFont2Sprite(), scale);
    LoadFont(3, chosen->GetFont3Name(), chosen->GetFont3Sprite(), scale);
    fold(chosen->GetFont3Name());
    LoadFont(4, chosen->GetFont4Name(), chosen->GetFont1Sprite(), largeScale);
    LoadFont(5, chosen->GetFont5Name(), chosen->GetFont3Sprite(), largeScale);
    textures->SetAsyncLoading(deferred);
    return true;
}

// Leaves the slot as it was when the code table is missing, empty or damaged, or when a font of
// this name exists already. Two entries of a template with the same name therefore share one font,
// with the scale of the first.
void FontMgr::LoadFont(int slot, const std::string& name, const std::string& group, float scale) {
    if (slot < 0 || slot >= kSlotCount) return;
    if (static_cast<int>(m_slots.size()) <= slot) m_slots.resize(kSlotCount, nullptr);
    const std::string spriteFile = ToBinarySpritePath(name);
    const kesto::String groupName(group);
    const std::vector<int> codes = LoadGlyphCodeTable(spriteFile, groupName);
    const FontName key(name.c_str());
    if (codes.empty() || m_fonts.count(key) != 0) return;

    kesto::String spriteName(spriteFile);
    kesto::Pellis::Sprite* sprite = SpriteCache::GetInstance()->GetSprite(spriteName, groupName);
    // Written before the null check, so a sprite that fails to load leaves null in the slot and
    // not an older pointer.
    m_slots[static_cast<std::size_t>(slot)] = sprite;
    if (sprite == nullptr) return;
    sprite->Grab();
    auto font = std::make_shared<Font>();
    font->Init(sprite, codes);
    font->SetScale(scale);
    m_fonts[key] = std::move(font);
}

std::vector<int> FontMgr::LoadGlyphCodeTable(const std::string& spriteFileName, const kesto::String& group) {
    // The table lies beside the sprite: "a.bsprite" leads to "a.cod". It holds a 16-bit count and
    // then that many 16-bit codes. They have to be ascending, because Font::Search bisects them,
    // and the order is not checked here. A count of 0 gives an empty list, which LoadFont treats
    // as no font.
    std::string name = spriteFileName;
    const std::size_t at = name.find("bsprite");
    if (at == std::string::npos) return {};
    name.replace(at, 7, "cod");

    kesto::stream::StreamManager& streams = kesto::stream::StreamManager::GetInstance();
    kesto::stream::IStream* stream = streams.Open(group, kesto::String(name));
    if (stream == nullptr) return {};
    stream->Start();
    std::vector<int> codes;
    kesto::stream::ByteReader reader(*stream);
    const std::uint16_t count = reader.U16();
    codes.reserve(count);
    for (std::uint16_t i = 0; i < count; ++i) {
        std::uint16_t code = 0;
        if (!reader.U16(code)) break;
        codes.push_back(code);
    }
    // A table shorter than its count is damaged: no font rather than a wrong one.
    if (reader.Failed()) codes.clear();
    // A failed read breaks out of the loop instead of returning, so the stream is finished and
    // closed in that case too.
    stream->Finish();
    streams.Close(group, stream);
    return codes;
}

int FontMgr::CurrentLanguage() {
    const StringMgr* texts = StringMgr::GetInstance();
    return texts != nullptr ? texts->GetLanguage() : StringMgr::LANG_EN;
}

void FontMgr::LoadTexts(int language) {
    if (DLC::PackManager* packs = DLC::PackManager::GetInstance()) {
        packs->LoadTexts(language);
        return;
    }
    // No content packs yet: the base data's file alone.
    if (StringMgr* texts = StringMgr::GetInstance()) {
        texts->Clear();
        texts->LoadTextFile(kesto::String(DLC::PackManager::GetTextFileName(language)));
        // From here CurrentLanguage gives the new language, which is why SetLanguage reads the old
        // one before it loads the texts.
        texts->SetLanguage(language);
    }
}

void FontMgr::SetLanguage(int language) {
    const int current = CurrentLanguage();
    if (language != current) m_languageChanged = true;
    // An unavailable language leaves the texts, the fonts and the stored setting as they are.
    if (!HasLanguage(language)) return;

    // A loaded sprite in slot 0 is taken as the sign that fonts are in place; they are then
    // replaced only when the font set differs. Without it they are loaded in any case.
    kesto::Pellis::Sprite* first = GetSlotSprite(0);
    if (first != nullptr && first->IsLoaded()) {
        const bool same = IsSameFontSet(current, language);
        LoadTexts(language);
        if (!same) LoadLanguageFonts(language, 1);
    } else {
        LoadTexts(language);
        LoadLanguageFonts(language, 1);
    }
    IFontHost& host = m_host;
    host.StoreLanguageSetting(language);
    if (m_languageChanged) host.ClearProfileUploadTime();
}

void FontMgr::Update() {
    IFontHost& host = m_host;
    // The kept templates are forgotten first, so that the next lookup chooses among those the
    // packs bring. When a refresh is waiting as well, SetLanguage is left to the block below and
    // the texts load once in this update, not twice.
    if (host.FontTemplatesChanged()) {
        host.FontTemplatesChanged() = false;
        ResetLanguageTemplates();
        if (DLC::PackManager* packs = DLC::PackManager::GetInstance())
            packs->LoadFromAllPacks<TLanguageManager>(kLanguageTemplateFile);
        if (!host.FontRefresh()) SetLanguage(CurrentLanguage());
    }
    if (host.FontRefresh()) {
        // Lowered before the work, so a request raised while SetLanguage runs is kept for the next
        // update.
        host.FontRefresh() = false;
        SetLanguage(CurrentLanguage());
    }
}

Font* FontMgr::GetFont(const FontName& name) const {
    const auto it = m_fonts.find(name);
    return it != m_fonts.end() ? it->second.get() : nullptr;
}

kesto::Pellis::Sprite* FontMgr::GetSlotSprite(int slot) const {
    // Before the first load the vector is empty and even slot 0 is out of range; SetLanguage
    // relies on getting null then.
    if (slot < 0 || slot >= static_cast<int>(m_slots.size())) return nullptr;
    return m_slots[static_cast<std::size_t>(slot)];
}

Font* FontMgr::FindDrawable(const FontName& name) const {
    Font* font = GetFont(name);
    return font != nullptr && font->GetSprite() != nullptr ? font : nullptr;
}

// --- Drawing ---

void FontMgr::DrawString(const char* text, float x, float y, int anchor, const FontName& font, int lineFlags,
                         std::uint32_t* colour, std::uint32_t outlineColour, float scale, int doubleSize) {
    DrawStringRange(text, 0, -1, x, y, anchor, font, lineFlags, colour, outlineColour, scale, doubleSize);
}

void FontMgr::DrawStringRange(const char* text, int start, int end, float x, float y, int anchor,
                              const FontName& font, int lineFlags, std::uint32_t* colour,
                              std::uint32_t outlineColour, float scale, int doubleSize) {
    if (text == nullptr) return;
    // DrawGlyphs refuses a null colour and may write red through the pointer, so a null is
    // replaced by a local variable.
    std::uint32_t white = 0xFFFFFFFFu;
    if (colour == nullptr) colour = &white;

    // The outline goes first so that the text is painted over it. Font 1 is outlined with font 3,
    // font 4 with font 5, and any other font with font 2. An outline colour with zero alpha means
    // no outline.
    if ((outlineColour >> 24) != 0) {
        if (const auto chosen = GetLanguageTemplate(CurrentLanguage())) {
            const std::string name(font.data(), font.size());
            const std::string& outlineName = name == chosen->GetFont1Name()   ? chosen->GetFont3Name()
                                             : name == chosen->GetFont4Name() ? chosen->GetFont5Name()
                                                                              : chosen->GetFont2Name();
            const FontName outlineKey(outlineName.c_str());
            if (Font* outline = FindDrawable(outlineKey)) {
                // A red escape in the outline pass changes this copy, so the text pass still
                // begins with the caller's own colour.
                std::uint32_t outlineCopy = outlineColour;
                outline->GetSprite()->BeginPaint();
                DrawGlyphs(text, start, end, x, y, anchor, outlineKey, lineFlags, &outlineCopy, 0, scale, 0);
                outline->GetSprite()->EndPaint();
            }
        }
    }
    if (Font* own = FindDrawable(font)) {
        own->GetSprite()->BeginPaint();
        DrawGlyphs(text, start, end, x, y, anchor, font, lineFlags, colour, outlineColour, scale, doubleSize);
        own->GetSprite()->EndPaint();
    }
}

void FontMgr::DrawGlyphs(const char* text, int start, int end, float x, float y, int anchor,
                         const FontName& font, int /*lineFlags*/, std::uint32_t* colour,
                         std::uint32_t /*outlineColour*/, float scale, int doubleSize) {
    Font* f = FindDrawable(font);
    if (f == nullptr || text == nullptr || colour == nullptr) return;
    if (start < 0) start = 0;
    // A start past the terminator draws nothing (and reads nothing beyond it).
    if (static_cast<int>(strnlen(text, static_cast<std::size_t>(start))) < start) return;
    // A negative end, such as the last entry of a wrapped layout, means on to the terminator, but
    // not past byte 65535.
    const int rangeEnd = end < 0 ? 65535 : end;
    if (rangeEnd <= start) return;

    kesto::Pellis::Sprite* sprite = f->GetSprite();
    // A font scale of 0.5 with scale 1.5 gives 0.75; with doubleSize it is 2 * 1.5 = 3, whatever
    // the font's own scale. Results under 0.01, zero and negative ones included, are drawn at 1.
    float effective = (doubleSize != 0 ? 2.0f : f->GetScale()) * scale;
    if (effective < 0.01f) effective = 1.0f;
    // The order counts: SetColour joins the alpha stored just before to the colour, and the scale
    // has to be on the sprite before the anchors are worked out, as GetTextHeight and
    // GetStringWidth read it from there.
    f->SetAlpha(static_cast<int>(*colour >> 24));
    f->SetColour(*colour);
    sprite->SetScale(effective);
    const float s = effective;

    const char* range = text + start;
    const int count = rangeEnd - start;
    if ((anchor & kBottom) != 0) {
        y -= GetTextHeight(range, count, font);
    } else if ((anchor & kVCenter) != 0) {
        y -= GetTextHeight(range, count, font) * 0.5f;
    }
    const auto lineStartFor = [&](const char* from, int bytes) {
        if ((anchor & kRight) != 0) return x - GetStringWidth(from, bytes, font);
        if ((anchor & kHCenter) != 0) return x - GetStringWidth(from, bytes, font) * 0.5f;
        return x;
    };
    float lineStart = lineStartFor(range, count);
    float pen = 0.0f;
    const float spacing = f->GetCharSpacing() * s;

    const char* p = range;
    while (*p != 0 && Offset(text, p) < rangeEnd) {
        const std::uint16_t c = DecodeUtf8Char(p);
        bool lineFeed = c == '\n';
        // A '|' marks a place where WrapText may break a line; it is painted only in plain text
        // mode.
        if (c == '|' && !m_plainText) continue;
        if (c == '#' && !m_plainText) {
            const Escape escape = ReadEscape(p);
            if (escape == Escape::kLineBreak) {
                lineFeed = true;
            } else if (escape != Escape::kNothing) {
                if (escape == Escape::kBlack) f->SetColour(kBlack);
                if (escape == Escape::kBlue) f->SetColour(kBlue);
                // Red is the one colour also written to the caller, so it outlasts this call: the
                // later lines of DrawWrappedText start in red. Black and blue end with the call.
                if (escape == Escape::kRed) {
                    f->SetColour(kRed);
                    *colour = kCallerRed;
                }
                // Quads already in the batch keep their colour; the new one
                // applies from here.
                sprite->EndPaint();
                sprite->BeginPaint();
                continue;
            } else {
                continue;
            }
        }
        if (lineFeed) {
            y += (f->GetRawLineHeight() + f->GetLineSpacing()) * s;
            // Each line is anchored by its own width, hence a new measurement from the byte after
            // the break.
            lineStart = lineStartFor(p, rangeEnd - Offset(text, p));
            pen = 0.0f;
            continue;
        }
        pen += f->DrawChar(c, lineStart + pen, y) + spacing;
    }
    // Takes back a black or blue escape, so the sprite is left in the caller's colour, which is
    // red after a red escape.
    f->SetAlpha(static_cast<int>(*colour >> 24));
    f->SetColour(*colour);
}

// --- Measuring ---

float FontMgr::GetStringWidth(const char* text, int byteCount, const FontName& font) const {
    const Font* f = GetFont(font);
    if (f == nullptr || text == nullptr) return 0.0f;
    const int n = CountOrAll(byteCount);
    // Taken at the sprite's present scale, so the width fits only a drawing at that scale.
    // GetStringWidthScaled sets another one for the length of its call.
    const float spacing = f->GetCharSpacing() * f->GetSpriteScale();
    float width = 0.0f;
    const char* p = text;
    while (*p != 0 && Offset(text, p) < n) {
        const std::uint16_t c = DecodeUtf8Char(p);
        if (c == '\n') break;
        if (c == '|' && !m_plainText) continue;
        if (c == '#' && !m_plainText) {
            ReadEscape(p);
            continue;
        }
        // The break space that ends a wrapped line takes no room.
        if (c == ' ' && Offset(text, p) == n) continue;
        // Spacing follows each character, the last one included, just as the pen moves in
        // DrawGlyphs: three characters of 10 with spacing 1 measure 33.
        width += f->GetCharAdvance(c) + spacing;
    }
    return width;
}

float FontMgr::GetStringWidthScaled(const char* text, int byteCount, const FontName& font,
                                    float factor) const {
    const Font* f = GetFont(font);
    // Without a drawable font the result is 1, where GetStringWidth gives 0.
    if (f == nullptr || f->GetSprite() == nullptr) return 1.0f;
    kesto::Pellis::Sprite* sprite = f->GetSprite();
    const kesto::core::Vector2f before = sprite->GetScale();
    // The same rule as in DrawGlyphs, lower limit included, so the width matches a drawing whose
    // scale is factor and which has no doubleSize. The sprite's own scale is put back afterwards,
    // because other measurements depend on it.
    float scale = factor * f->GetScale();
    if (scale < 0.01f) scale = 1.0f;
    sprite->SetScale(scale);
    const float width = GetStringWidth(text, byteCount, font);
    sprite->SetScale(before);
    return width;
}

float FontMgr::GetTextHeight(const char* text, int byteCount, const FontName& font) const {
    const Font* f = GetFont(font);
    if (f == nullptr || text == nullptr) return 0.0f;
    const int n = CountOrAll(byteCount);
    const float s = f->GetSpriteScale();
    const float line = f->GetRawLineHeight() * s;
    const float gap = f->GetLineSpacing() * s;
    int breaks = 0;
    const char* p = text;
    while (*p != 0 && Offset(text, p) < n) {
        const std::uint16_t c = DecodeUtf8Char(p);
        bool lineBreak = c == '\n';
        if (c == '#' && !m_plainText) lineBreak = ReadEscape(p) == Escape::kLineBreak;
        // A break at the very end of the range opens no new line. With a line of 20 and a gap of
        // 4, "a\nb" gives 20 + 24 = 44 but "a\n" gives 20. Wrapped lines carry their break at the
        // end and so count as one line.
        if (lineBreak && *p != 0 && Offset(text, p) < n) ++breaks;
    }
    return line + static_cast<float>(breaks) * (line + gap);
}

// --- Wrapping ---

float FontMgr::WrapText(const char* text, float maxWidth, WrappedTextLayout& layout, const FontName& font,
                        int paging, int linesPerPage, int charMode) const {
    // Fills lineEnds with the byte offset just past each line, and -1 for the last. Take 10 per
    // character, no spacing, maxWidth 60 and "Lost sheep": the space brings the width to 50 and
    // marks offset 5, the 's' brings it to 60, so the line ends at 5 and the 's' is read again.
    // The result is {5, -1}.
    const Font* f = GetFont(font);
    // This return leaves the layout untouched, so whatever an earlier call put there is still in
    // it.
    if (text == nullptr || *text == 0 || f == nullptr) return -1.0f;
    const float s = f->GetSpriteScale();
    const float spacing = f->GetCharSpacing() * s;
    const float lineHeight = (f->GetRawLineHeight() + f->GetLineSpacing()) * s;

    layout.lineEnds.clear();
    layout.lineHeights.clear();
    float total = 0.0f;
    const char* lineStart = text;
    const auto endLine = [&](int end) {
        if (end >= 0) lineStart = text + end;
        layout.lineEnds.push_back(end);
        layout.lineHeights.push_back(lineHeight);
        total += lineHeight;
    };

    float width = 0.0f;
    // The latest place where the current line may end. It counts only while mayBreak is true, and
    // each finished line clears that flag.
    const char* breakAt = text;
    bool mayBreak = false;
    bool spaceSeen = false;
    const char* p = text;
    std::uint16_t previous = 0;  // the last character that takes room on this line
    while (*p != 0) {
        const char* at = p;
        const std::uint16_t c = DecodeUtf8Char(p);
        bool lineBreak = c == '\n';
        const bool escape = c == '#' && !m_plainText;
        // The escape's arguments go with it, so a line never ends inside one.
        if (escape) lineBreak = ReadEscape(p) == Escape::kLineBreak;
        // In this mode the mark follows every character, so even a word without spaces can be cut.
        // Once a space has been marked, it stops doing so until the next line.
        if (charMode == 1 && !spaceSeen) {
            breakAt = p;
            mayBreak = true;
        }
        if (lineBreak) {
            endLine(Offset(text, p));
            width = 0.0f;
            spaceSeen = false;
            mayBreak = false;
            previous = 0;
            continue;
        }
        if (escape) continue;
        if (c == ' ' || (c == '|' && !m_plainText)) {
            previous = 0;
            if (c == ' ') width += f->GetCharAdvance(' ') + spacing;
            // A space or '|' in front of a character that IsNoBreak accepts is not marked as a
            // place to break.
            if (IsNoBreak(PeekUtf8Char(p))) continue;
            // Past the limit the line ends at the earlier mark. When there is none, the overlong
            // word stays whole and the place behind this space becomes the mark.
            if (width < maxWidth || !mayBreak) {
                breakAt = p;
                spaceSeen = true;
                mayBreak = true;
            } else {
                // Going back to the mark makes the text behind it be read again as part of the
                // next line.
                p = breakAt;
                endLine(Offset(text, p));
                width = 0.0f;
                spaceSeen = false;
                mayBreak = false;
            }
            continue;
        }
        // Never at the line's start: each break must move on.
        if (at != lineStart && IsWideBreak(previous, c)) {
            breakAt = at;
            mayBreak = true;
        }
        previous = c;
        const float w = f->GetCharAdvance(c) + spacing;
        width += w;
        // Reaching maxWidth exactly already breaks the line. Without a mark the line runs on past
        // the limit until one appears.
        if (mayBreak && width >= maxWidth) {
            // Breaking before this character reads it again on the next line.
            const bool before = breakAt == at;
            p = breakAt;
            endLine(Offset(text, p));
            width = before ? 0.0f : w;
            spaceSeen = false;
            mayBreak = false;
            previous = 0;
        }
    }
    // What is left is a line even when it is empty, so "a\n" makes two lines.
    endLine(-1);

    layout.lineCount = static_cast<int>(layout.lineEnds.size());
    if (paging == 1) {
        // At least 1, since the page count divides by it and the loop below steps by it.
        const int perPage = std::max(linesPerPage, 1);
        layout.linesPerPage = perPage;
        // Rounds up: 7 lines at 3 per page give (7 + 2) / 3 = 3 pages.
        layout.pageCount = (layout.lineCount + perPage - 1) / perPage;
        layout.tallestPageHeight = 0.0f;
        for (int first = 0; first < layout.lineCount; first += perPage) {
            float page = 0.0f;
            for (int i = first; i < std::min(layout.lineCount, first + perPage); ++i)
                page += layout.lineHeights[static_cast<std::size_t>(i)];
            layout.tallestPageHeight = std::max(layout.tallestPageHeight, page);
        }
        layout.firstLine = 0;
        layout.paging = 1;
    } else {
        // DrawWrappedText takes -1 as the sign to draw all lines; any other value makes it draw
        // one page from that line on.
        layout.firstLine = -1;
        layout.paging = 0;
    }
    layout.yOffset = 0.0f;
    layout.totalHeight = total;
    return total;
}

void FontMgr::DrawWrappedText(const char* text, float x, float y, int /*unused*/, int anchor,
                              const WrappedTextLayout& layout, const FontName& font, int lineFlags,
                              int linesPerPage, std::uint32_t colour, std::uint32_t outlineColour,
                              float scale) {
    if (text == nullptr) return;
    if ((anchor & kVCenter) != 0) {
        y -= layout.totalHeight * 0.5f;
    } else if ((anchor & kBottom) != 0) {
        y -= layout.totalHeight;
    }
    y += layout.yOffset;

    // A layout a caller changed may disagree with itself: draw only the lines it holds.
    const int held = std::min({layout.lineCount, static_cast<int>(layout.lineEnds.size()),
                               static_cast<int>(layout.lineHeights.size())});
    int first = 0;
    int last = held;
    if (layout.firstLine != -1) {
        first = std::max(layout.firstLine, 0);
        last = std::min(held, first + linesPerPage);
    }
    if (first >= last) return;

    std::uint32_t shared = colour;
    // The block was anchored above by its total height. Left in, the vertical flags would make
    // DrawGlyphs move each line up again by its own height.
    const int lineAnchor = anchor & ~(kVCenter | kBottom);
    int start = first == 0 ? 0 : layout.lineEnds[static_cast<std::size_t>(first - 1)];
    for (int i = first; i < last; ++i) {
        const float height = layout.lineHeights[static_cast<std::size_t>(i)];
        const float t = (lineFlags & kVCenter) != 0  ? height * 0.5f
                        : (lineFlags & kBottom) != 0 ? height
                                                     : 0.0f;
        const int end = layout.lineEnds[static_cast<std::size_t>(i)];
        // A start of -1 comes after the entry that runs to the end of the text, so nothing is left
        // to draw.
        if (start >= 0) {
            DrawStringRange(text, start, end, x, y + t, lineAnchor, font, lineFlags, &shared, outlineColour,
                            scale, 0);
        }
        y += height;
        start = end;
    }
}

}  // namespace game
