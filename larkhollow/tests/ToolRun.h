#pragma once
// The content tool as the program runs use it to write a run's saves:
// `larktool` with arguments (a failure is a test failure), JSON texts parsed,
// and the demo town's description read for a run to change before writing it.

#include <gtest/gtest.h>
#include <json/json.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "larkhollow/tests/ProgramRun.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "master_libs/Kesto/testing/TestData.h"

namespace larktest {

// `larktool args...`, its output in `out`; logged in `dir`.
inline bool Larktool(const kesto_test::TempDir& dir, const std::vector<std::string>& args, std::string& out) {
    std::vector<std::string> all{LARKTOOL_EXE};
    all.insert(all.end(), args.begin(), args.end());
    const bool ok = RunToEnd(all, dir / "larktool.log", out);
    if (!ok) ADD_FAILURE() << "larktool " << args[0] << " " << args[1] << ": " << out;
    return ok;
}

inline Json::Value ParseJson(const std::string& text) {
    Json::Value json;
    std::istringstream in(text);
    Json::CharReaderBuilder reader;
    std::string error;
    EXPECT_TRUE(Json::parseFromStream(reader, in, &json, &error)) << error;
    return json;
}

// data/towns/defaultisomap.json.
inline Json::Value DemoTown() {
    std::ifstream demo(kesto_test::DataPath("towns/defaultisomap.json"));
    std::stringstream text;
    text << demo.rdbuf();
    return ParseJson(text.str());
}

}  // namespace larktest
