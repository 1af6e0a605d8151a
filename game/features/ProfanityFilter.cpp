/*
 * Reads the word list on each check and tries its words in file order against the text. The first
 * word that occurs decides the answer, and later words are not tried. An empty result means no
 * match, which is also the answer when the list cannot be read.
 */
#include "game/features/ProfanityFilter.h"

#include <algorithm>
#include <utility>

#include "master_libs/Kesto/DataFolder.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/StreamUtil.h"

namespace game {

namespace {

std::string Upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// The upper-case text with `word` starred out, or empty when it does not occur.
std::string Match(const std::string& word, const std::string& text) {
    // Keeps a word of one or two bytes from matching inside longer names.
    if (word.size() <= 2 && text.size() >= 3) return std::string();
    std::string upper = Upper(text);
    const std::size_t at = upper.find(Upper(word));
    if (at == std::string::npos) return std::string();
    // Replaces byte for byte, so the length stays: "bad" in "Mybadpet" gives "MY***PET".
    upper.replace(at, word.size(), word.size(), '*');
    return upper;
}

}  // namespace

CProfanityFilter::CProfanityFilter() = default;

CProfanityFilter::CProfanityFilter(std::string listPath) : m_listPath(std::move(listPath)) {}

std::string CProfanityFilter::CheckText(const std::string& text) const {
    const std::string path = m_listPath.empty() ? kesto::GetDataFolder() + "badWordList.csv" : m_listPath;
    std::string list;
    if (!kesto::stream::ReadWholeFile(path, list)) {
        if (!m_missingLogged) {
            m_missingLogged = true;
            kesto::LogFormat(kesto::LogLevel::kWarning,
                             "Name filter: no word list at %s; names stay as typed", path.c_str());
        }
        return std::string();
    }
    return CheckTextWithList(list, text);
}

std::string CProfanityFilter::CheckTextWithList(const std::string& list, const std::string& text) {
    std::size_t start = 0;
    while (start < list.size()) {
        std::size_t end = list.find_first_of("\r\n", start);
        // A last word without a line end counts like the others.
        if (end == std::string::npos) end = list.size();
        // A line ending in both characters leaves an empty piece between them; as a word it would
        // be found at position 0 of a short text.
        if (end > start) {
            const std::string word = list.substr(start, std::min(end - start, kMaxWordBytes));
            std::string result = Match(word, text);
            if (!result.empty()) return result;
        }
        start = end + 1;
    }
    return std::string();
}

}  // namespace game
