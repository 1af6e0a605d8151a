#pragma once
// larktool's verbs: one per file format. Each verb writes its format from a
// readable JSON description ("build") and dumps a file back as JSON ("dump").

#include <string>
#include <vector>

namespace larktool {

struct Verb {
    const char* name;   // format name, the first word on the command line
    const char* usage;  // one line per sub-command
    // args excludes the program and verb names; returns the process exit code.
    int (*run)(const std::vector<std::string>& args);
};

const std::vector<Verb>& GetVerbs();

}  // namespace larktool
