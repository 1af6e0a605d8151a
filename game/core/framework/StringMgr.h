#pragma once
// StringMgr: the texts of the current language, by key ("STR_UI_OK"; keys
// ignore letter case), read from "#$#" text files of the base data and the
// content packs, and the language queries (codes, tags, scripts). The pack
// manager chooses the files (LoadTexts); this class parses and answers.

#include <string>
#include <unordered_map>

#include "game/onlinecore/PackManager.h"
#include "master_libs/Kesto/core/Singleton.h"
#include "master_libs/Kesto/core/String.h"

namespace game {
class INumberFormat;
}
namespace kesto {
namespace stream {
class IStream;
}
}  // namespace kesto

class StringMgr : public Singleton<StringMgr>, public game::DLC::ITextTable {
public:
    enum LanguageEnum {
        LANG_EN = 0,
        LANG_FR,
        LANG_SP,
        LANG_IT,
        LANG_DE,
        LANG_BR,
        LANG_JP,
        LANG_KR,
        LANG_SC,
        LANG_RU,
        LANG_COUNT
    };

    struct TextData {
        std::string text;
    };

    StringMgr();
    ~StringMgr() override;

    // The text of `key`, or a shared empty text when the table has none.
    const std::string& GetString(const kesto::String& key) const;
    bool HasString(const kesto::String& key) const { return m_texts.count(key) != 0; }
    size_t GetCount() const { return m_texts.size(); }

    // Reads a text file from the stream manager's main group; false, and
    // nothing changes, when it cannot be opened or holds under two bytes.
    bool LoadTextFile(const kesto::String& file) override;
    // The same from the stream group `group` (a content pack's).
    bool LoadTextFileFromFolder(const kesto::String& group, const kesto::String& file) override;
    // Adds the entries of one text file; a key already held keeps its text.
    // False when the stream holds fewer than two bytes.
    bool LoadFromStream(kesto::stream::IStream& stream);
    // The same over bytes in memory.
    bool LoadFromText(const std::string& bytes);
    void Clear() override { m_texts.clear(); }

    // Stores the language and switches the number formatter's grouping; loads
    // no texts.
    void SetLanguage(int language) override;
    // The index as set; SetLanguage takes any int, so this is not always 0..9.
    int GetLanguage() const { return m_language; }
    void SetNumberFormat(game::INumberFormat* format);

    // Two-letter code of the current language ("ZH" for Simplified Chinese).
    std::string GetLanguageCode() const;
    // Link tag of a language ("CN" for Simplified Chinese); "EN" outside 0..9.
    static std::string GetLanguageTag(int language);
    std::string GetCurrentLanguageTag() const { return GetLanguageTag(m_language); }
    bool IsCJKLanguage() const { return m_language >= LANG_JP && m_language <= LANG_SC; }
    bool IsChinese() const { return m_language == LANG_SC; }
    bool IsJapaneseOrKorean() const { return m_language == LANG_JP || m_language == LANG_KR; }

private:
    bool LoadFrom(const kesto::String& group, const kesto::String& file);

    int m_language = LANG_EN;
    std::unordered_map<kesto::String, TextData> m_texts;
    game::INumberFormat* m_numberFormat;
};

// The text of `key` in the current language; the key itself when there is
// no text manager (a window drawn before the texts load shows its keys).
std::string GetTextOrKey(const char* key);
