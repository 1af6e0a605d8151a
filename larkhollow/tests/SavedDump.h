#pragma once
// A saved file read back as the content tool dumps it: `larktool VERB dump
// FILE` ("save" for the player blocks, "town" for a town), parsed as JSON.
// A failed dump or parse is a test failure and gives null.

#include <gtest/gtest.h>
#include <json/json.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "larkhollow/tests/ProgramRun.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace larktest {

inline Json::Value DumpSaved(const kesto_test::TempDir& dir, const std::string& verb,
                             const std::string& file) {
    const std::string out = dir / ("dump-" + verb + ".json");
    ProgramRun run;
    Json::Value json;
    const bool dumped = Start({LARKTOOL_EXE, verb, "dump", file}, out, run) && Finish(run) == 0;
    std::ifstream stream(out, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    if (!dumped) {
        ADD_FAILURE() << "larktool " << verb << " dump " << file << ": " << text;
        return json;
    }
    std::string errors;
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    if (!reader->parse(text.data(), text.data() + text.size(), &json, &errors))
        ADD_FAILURE() << file << ": " << errors;
    return json;
}

}  // namespace larktest
