#pragma once
// Where a player sees a window's button: the centre of its caption as the
// layout's source (data/gui/levelN.json) draws it, at the 960 x 640 the
// program runs use, where a layout's anchors move nothing. Program runs tap
// there, so a button drawn away from its caption fails them.

#include <json/reader.h>
#include <json/value.h>

#include <fstream>
#include <string>
#include <utility>

#include "master_libs/Kesto/testing/TestData.h"

namespace larktest {

// The caption's centre; (-1, -1) when the layout or the caption is missing.
inline std::pair<int, int> CaptionCentre(const std::string& layoutFile, const std::string& caption) {
    std::ifstream in(kesto_test::DataPath("gui/" + layoutFile));
    Json::Value root;
    Json::CharReaderBuilder reader;
    std::string errors;
    if (!in || !Json::parseFromStream(reader, in, &root, &errors) || !root["elements"].isArray())
        return {-1, -1};
    for (const Json::Value& element : root["elements"]) {
        if (element["name"].asString() != caption || element["type"].asString() != "text") continue;
        return {element["x"].asInt() + element["width"].asInt() / 2,
                element["y"].asInt() + element["height"].asInt() / 2};
    }
    return {-1, -1};
}

// A tap's two script lines at `frame`: the press, and the release two frames later.
inline std::string TapAt(int frame, std::pair<int, int> at) {
    const std::string point = " 1 " + std::to_string(at.first) + " " + std::to_string(at.second) + "\n";
    return std::to_string(frame) + " down" + point + std::to_string(frame + 2) + " up" + point;
}

}  // namespace larktest
