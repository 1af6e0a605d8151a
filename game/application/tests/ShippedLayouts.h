#pragma once
// The window tests' layouts: GUIMgr's table filled in index order, each
// layout written from its JSON with the content tool's writer, the shipped
// ones from their sources (data/gui/level<N+1>.json holds layout N).

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/core/graphics/LevelRecord.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "master_libs/Kesto/testing/TestData.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/LayoutVerb.h"

namespace apptest {

// The source of shipped layout `index`.
inline std::string ShippedLayout(int index) {
    std::ifstream in(kesto_test::DataPath("gui/level" + std::to_string(index + 1) + ".json"));
    std::stringstream json;
    json << in.rdbuf();
    return json.str();
}

// Appends the layout `json` describes to GUIMgr's table.
inline void AddLayout(const std::string& json) {
    Json::Value spec;
    std::string error;
    std::vector<game::LayoutRecord> records;
    ASSERT_TRUE(larktool::ParseJson(json, spec, error)) << error;
    ASSERT_TRUE(larktool::LayoutFromJson(spec, records, error)) << error;
    auto layout = std::make_unique<game::GUILayout>();
    layout->SetRecords(records);
    game::GUIMgr::GetInstance()->AddLayout(std::move(layout));
}

constexpr const char* kEmptyLayout = R"({"elements": []})";

}  // namespace apptest
