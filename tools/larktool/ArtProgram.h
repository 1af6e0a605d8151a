#pragma once
// larktool's way to the verbs that draw or level art: they run in
// larktool_art, the program beside larktool's own file, which takes the
// same command line.

#include <string>
#include <vector>

namespace larktool {

// Replaces this process with larktool_art running `verb` on `args`; returns
// (2, the reason on standard error) only when that program cannot start.
int RunInArtProgram(const char* verb, const std::vector<std::string>& args);

}  // namespace larktool
