/*
 * Holds the current language's texts in a table by key and maps the language index to codes and
 * tags. Both file loaders open a stream through LoadFrom, which passes it to LoadFromStream for
 * the bytes and on to LoadFromText for parsing. Loading adds to the table without emptying it, so
 * a change of language needs Clear before the new files are read.
 */
#include "game/core/framework/StringMgr.h"

#include <algorithm>
#include <vector>

#include "game/features/NumberFormatServices.h"
#include "master_libs/Kesto/core/StringUtil.h"
#include "master_libs/Kesto/stream/IStream.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace {

game::NullNumberFormat g_nullNumberFormat;

// "/n" and "\n" become line feeds, searching afresh after each change, as a
// replacement can make a new sequence ("//nn").
void ReplaceLineBreaks(std::string& text) {
    // Each round replaces two characters with one, so the text shrinks and the loop ends.
    for (;;) {
        size_t at = text.find("/n");
        if (at == std::string::npos) at = text.find("\\n");
        if (at == std::string::npos) return;
        text.replace(at, 2, 1, '\n');
    }
}

}  // namespace

// The formatter pointer starts at the null formatter and never becomes null, so SetLanguage can
// call it unchecked.
StringMgr::StringMgr() : m_texts(11), m_numberFormat(&g_nullNumberFormat) {}

StringMgr::~StringMgr() = default;

// The reference points into the table. It survives further loads, as unordered_map does not move
// its elements when it grows, but not Clear.
const std::string& StringMgr::GetString(const kesto::String& key) const {
    static const std::string kEmpty;
    const auto found = m_texts.find(key);
    return found != m_texts.end() ? found->second.text : kEmpty;
}

bool StringMgr::LoadTextFile(const kesto::String& file) {
    return LoadFrom(kesto::stream::StreamManager::GetMainGroup(), file);
}

bool StringMgr::LoadTextFileFromFolder(const kesto::String& group, const kesto::String& file) {
    return LoadFrom(group, file);
}

bool StringMgr::LoadFrom(const kesto::String& group, const kesto::String& file) {
    kesto::stream::StreamManager& streams = kesto::stream::StreamManager::GetInstance();
    kesto::stream::IStream* stream = streams.Open(group, file);
    if (stream == nullptr) return false;
    const bool loaded = LoadFromStream(*stream);
    // Reached whether or not parsing succeeded, so an opened stream is closed in the group it came
    // from.
    streams.Close(group, stream);
    return loaded;
}

bool StringMgr::LoadFromStream(kesto::stream::IStream& stream) {
    stream.Start();
    const uint32_t size = stream.Size();
    if (size < 2) {
        stream.Finish();
        return false;
    }
    std::string bytes(size, '\0');
    const uint32_t read = stream.Read(bytes.data(), size);
    stream.Finish();
    // A short read would otherwise leave trailing zero bytes in the text to parse.
    bytes.resize(read);
    return LoadFromText(bytes);
}

bool StringMgr::LoadFromText(const std::string& bytes) {
    if (bytes.size() < 2) return false;
    for (auto& [key, value] : kesto::core::SplitTextTable(bytes)) {
        if (key.find("MISSING_ID") != std::string::npos) continue;
        // Emptying the value makes the check below drop the entry, so a later file can still
        // supply this key.
        if (value.find("missing(") != std::string::npos) value.clear();
        if (key.find("STR_ABOUT") == std::string::npos) ReplaceLineBreaks(value);
        if (key.empty() || value.empty()) continue;
        // Takes off one final line feed, after the replacement above, so a written "/n" at the end
        // counts too.
        if (value.back() == '\n') value.pop_back();
        // emplace ignores a key already present, so the file loaded first wins.
        m_texts.emplace(kesto::String(key), TextData{value});
    }
    return true;
}

void StringMgr::SetLanguage(int language) {
    m_language = language;
    m_numberFormat->SetNumberFormatLanguage(language);
}

// The language is not passed on here; a new formatter learns it at the next SetLanguage. The
// caller keeps ownership.
void StringMgr::SetNumberFormat(game::INumberFormat* format) {
    m_numberFormat = format != nullptr ? format : &g_nullNumberFormat;
}

std::string StringMgr::GetLanguageCode() const {
    // Both this table and the one in GetLanguageTag are indexed by LanguageEnum, so a new language
    // needs an entry at the same place in each. They differ for five languages, such as "ES" here
    // and "SP" there.
    static const char* const kCodes[] = {"EN", "FR", "ES", "IT", "DE", "PT", "JA", "KO", "ZH", "RU"};
    return m_language >= 0 && m_language < LANG_COUNT ? kCodes[m_language] : "EN";
}

std::string StringMgr::GetLanguageTag(int language) {
    static const char* const kTags[] = {"EN", "FR", "SP", "IT", "DE", "BR", "JP", "KR", "CN", "RU"};
    return language >= 0 && language < LANG_COUNT ? kTags[language] : "EN";
}

// With a manager present, an unknown key gives an empty text, not the key. `key` must not be null,
// as std::string cannot be built from null.
std::string GetTextOrKey(const char* key) {
    const StringMgr* texts = StringMgr::GetInstance();
    return texts != nullptr ? texts->GetString(kesto::String(key)) : std::string(key);
}
