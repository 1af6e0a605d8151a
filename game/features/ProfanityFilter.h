#pragma once
// CProfanityFilter: checks a name the player typed (a player, town or pet
// name) against the shipped word list "badWordList.csv": one word per line,
// lines ending at a line feed or a carriage return (empty lines skipped),
// the whole line up to its first 127 bytes being the word. The player
// profile makes it; the session's name filter answers through it.

#include <string>

#include "master_libs/Kesto/core/Singleton.h"

namespace game {

class CProfanityFilter : public Singleton<CProfanityFilter> {
public:
    static constexpr std::size_t kMaxWordBytes = 127;

    // Reads "badWordList.csv" of the shipped data folder.
    CProfanityFilter();
    // Reads the list at `listPath` instead.
    explicit CProfanityFilter(std::string listPath);

    // Empty when no listed word occurs in `text`; otherwise `text` in upper
    // case (ASCII letters only) with the first occurrence of the first listed
    // word that occurs starred out, one "*" a byte. Words of one or two bytes
    // only count against texts of fewer than three bytes; case does not
    // matter. The list is read again at every call; a missing or empty list
    // masks nothing (a missing one is logged once).
    std::string CheckText(const std::string& text) const;

    // The same over a list held in memory.
    static std::string CheckTextWithList(const std::string& list, const std::string& text);

private:
    std::string m_listPath;
    mutable bool m_missingLogged = false;
};

}  // namespace game
