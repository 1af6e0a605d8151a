#pragma once
// larktool's "lib" verb: packed resource libraries.

#include <string>
#include <vector>

namespace larktool {

// lib create OUT.lib [--lzma|--solid] FILE... | lib list LIB | lib extract LIB DIR
int RunLib(const std::vector<std::string>& args);
// True for a relative entry name without empty, "." or ".." parts, which
// cannot leave the folder it is extracted into.
bool IsSafeEntryName(const std::string& name);

}  // namespace larktool
