#pragma once
// The shipped towns and tables as the build makes them from data/, written
// into a test's data folder with the content tool's writers.

#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "datarecords/tamsa/RecordDB.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "master_libs/Kesto/testing/TestData.h"
#include "tools/larktool/EntityVerb.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/TownVerb.h"

namespace apptest {

// The town database of data/towns/<name>.json, in `data`/<name>.
inline void WriteShippedTown(const kesto_test::TempDir& data, const std::string& name) {
    Json::Value json;
    std::string error;
    ASSERT_TRUE(larktool::ReadJsonFile(kesto_test::DataPath("towns/" + name + ".json"), json, error))
        << error;
    tamsa::RecordDB db(data / name);
    ASSERT_TRUE(larktool::TownFromJson(json, db, error)) << error;
    ASSERT_TRUE(db.Save());
}

// Every table of data/tables as `data`/<table>.data.
inline void WriteShippedTables(const kesto_test::TempDir& data) {
    for (const auto& entry : std::filesystem::directory_iterator(kesto_test::DataPath("tables"))) {
        Json::Value spec;
        std::string error;
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(larktool::ReadJsonFile(entry.path().string(), spec, error)) << error;
        ASSERT_TRUE(larktool::EntitiesFromJson(spec, bytes, error)) << entry.path() << ": " << error;
        data.Put(entry.path().stem().string() + ".data", bytes);
    }
}

}  // namespace apptest
