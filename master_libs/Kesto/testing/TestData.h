#pragma once
// Where the tests find the project's readable data sources (data/...): the
// folder ctest names in LARK_TEST_DATA, or the source tree the tests were
// built from, so a test binary also runs on its own.

#include <cstdlib>
#include <string>

#include "kesto_test/SourceRoot.h"

namespace kesto_test {

// `sub` is a path below the project root, e.g. "game/gui".
inline std::string SourcePath(const std::string& sub) {
    const char* root = std::getenv("LARK_TEST_DATA");
    return std::string(root != nullptr && *root != '\0' ? root : LARK_SOURCE_DIR) + "/" + sub;
}

// `sub` is a path below data/, e.g. "tables" or "gui/level3.json".
inline std::string DataPath(const std::string& sub) {
    return SourcePath("data/" + sub);
}

}  // namespace kesto_test
