#pragma once
// larktool's "text" verb: the game's "#$#" text tables to and from JSON.
//
// {"texts": [{"key": "STR_OK", "text": "Ok"}, {"key": "STR_HI", "text": "Hello/nthere"}]}
//
// Texts are kept as written in the file ("/n" stays "/n"); a key may appear
// twice (the game keeps the first). The file is key, "#$#", text, line feed,
// "#$#", key, ... as the game's files are written.

#include <string>
#include <utility>
#include <vector>

namespace larktool {

using TextEntries = std::vector<std::pair<std::string, std::string>>;

// The file bytes of `entries`; false with a message when an entry cannot be
// written so that it reads back as itself (an empty key, a separator or a
// zero byte inside, a first key or last text that white space trimming or
// separator dropping would change).
bool WriteTextTable(const TextEntries& entries, std::string& bytes, std::string& error);
// The entries of a text file as the game splits it (before it replaces line
// breaks and skips entries): pairs of pieces, a text's final line feed removed.
TextEntries ReadTextTable(const std::string& bytes);

int RunText(const std::vector<std::string>& args);
extern const char* const kTextUsage;

}  // namespace larktool
