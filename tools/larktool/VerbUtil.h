#pragma once
// Small helpers shared by larktool's verbs.

#include <cstdio>
#include <string>

namespace larktool {

// Prints a one-line error on stderr and returns the failing exit code.
inline int Fail(const std::string& message) {
    std::fprintf(stderr, "larktool: %s\n", message.c_str());
    return 1;
}

}  // namespace larktool
