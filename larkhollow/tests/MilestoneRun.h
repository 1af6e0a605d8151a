#pragma once
// What the scripted milestone runs share: the program's arguments for a
// headless run, byte and area comparisons of two runs' shots, and a saved
// player and town without what time alone changes, a town's newest element,
// the tracking library's logged tokens and the server's. The process and dump functions
// are in ProgramRun.h and SavedDump.h.

#include <json/json.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "larkhollow/tests/ProgramRun.h"
#include "larkhollow/tests/Screenshot.h"

namespace larktest {

// One headless run: `script` is a path (empty: no input script), its shots
// go beside `screenshot`. "--draw-every 1" draws every frame; the default
// draws the frames a shot reads and every 16th.
struct Headless {
    std::string script;
    std::string user;
    std::string screenshot;
    long long startMs = 0;
    std::string frames = "2400";
    std::string drawEvery = "16";
    std::string size = "960x640";
    // The device's region; outside the age gate's unless a run names one.
    std::string country = "GB";
};

inline std::vector<std::string> HeadlessProgram(const Headless& run) {
    std::vector<std::string> args = {
        LARKHOLLOW_EXE, "--headless",   "--size",      run.size,       "--frames",
        run.frames,     "--draw-every", run.drawEvery, "--start-time", std::to_string(run.startMs),
        "--user-dir",   run.user,       "--data",      LARK_DATA_DIR,  "--country",
        run.country};
    if (!run.script.empty()) args.insert(args.end(), {"--input", run.script});
    if (!run.screenshot.empty()) args.insert(args.end(), {"--screenshot", run.screenshot});
    return args;
}

// Whether two files hold the same bytes (an empty or missing file never does).
inline bool SameBytes(const std::string& a, const std::string& b) {
    const std::string x = ReadText(a);
    return !x.empty() && x == ReadText(b);
}

// Whether two shots hold the same pixels in [x0, x1) x [y0, y1).
inline bool SameArea(const std::string& a, const std::string& b, int x0, int y0, int x1, int y1) {
    const Shot first(a);
    const Shot second(b);
    if (!first.Valid() || !second.Valid()) return false;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            if (!second.Near(x, y, first.At(x, y), 0)) return false;
        }
    }
    return true;
}

// How many pixels differ between two shots in [x0, x1) x [y0, y1); -1 when
// either is unreadable. For areas a walker may cross between the shots.
inline int DifferingPixels(const std::string& a, const std::string& b, int x0, int y0, int x1, int y1) {
    const Shot first(a);
    const Shot second(b);
    if (!first.Valid() || !second.Valid()) return -1;
    int differing = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) differing += second.Near(x, y, first.At(x, y), 0) ? 0 : 1;
    }
    return differing;
}

// Tokens of the events the tracking library's log ("ovot_log.txt") says
// were recorded.
inline std::vector<std::uint32_t> LoggedTokens(const std::string& log) {
    static const std::regex recorded(R"("Data":\{"data":.*,"type":\d+,"token":(\d+),)");
    std::vector<std::uint32_t> tokens;
    std::ifstream file(log);
    for (std::string line; std::getline(file, line);) {
        std::smatch match;
        if (std::regex_search(line, match, recorded)) tokens.push_back(std::stoul(match[1].str()));
    }
    return tokens;
}

// The tokens of the events the server kept (`GET /tracking/events`), by
// udid; error events, which carry no token of their own, left out.
inline std::map<std::string, std::multiset<std::uint32_t>> ServerTokens(const Json::Value& kept) {
    std::map<std::string, std::multiset<std::uint32_t>> tokens;
    for (const Json::Value& entry : kept["events"]) {
        const std::uint32_t token = entry["event"]["token"].asUInt();
        if (token != 0) tokens[entry["udid"].asString()].insert(token);
    }
    return tokens;
}

// A dumped player save without its energy, which refills with time alone.
inline Json::Value PlayerWithoutEnergy(Json::Value save) {
    Json::Value& fields = save["player"]["fields"];
    fields.removeMember("Currency2");
    fields.removeMember("EnergyRestorationStart");
    return save;
}

// A dumped town without what the dwarfs' trips add to its mines (their load
// and upgrade progress), and the load in `load` (summed over the mines).
inline Json::Value WithoutMineLoad(Json::Value town, int& load) {
    load = 0;
    for (Json::Value& element : town["elements"]) {
        if (element["tag"].asString() != "MINE") continue;
        Json::Value& fields = element["fields"];
        load += fields["MiningSteps"].asInt();
        fields.removeMember("MiningSteps");
        fields.removeMember("UpgradeProgress");
    }
    return town;
}

// The fields of the dumped town's element of the template placed last (the
// highest element id); null when there is none.
inline const Json::Value* NewestElement(const Json::Value& town, int templateId) {
    const Json::Value* found = nullptr;
    for (const Json::Value& element : town["elements"]) {
        const Json::Value& f = element["fields"];
        if (f["TemplateId"].asInt() != templateId) continue;
        if (found == nullptr || f["ElementId"].asInt() > (*found)["ElementId"].asInt()) found = &f;
    }
    return found;
}

}  // namespace larktest
