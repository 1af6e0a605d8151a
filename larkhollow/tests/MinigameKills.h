#pragma once
// What the minigame runs and the kill matrix share: the clock the scripted
// runs start on, the log's credit lines, the counts of the saved item
// blocks, the pond giver's last play, the silver pond's price, the user
// folder of users/minigames/ and one pond play killed and started again.
// The including target defines LARK_SCRIPT_DIR, LARK_MINIGAMES_USER_DIR,
// LARK_MINIGAME_TABLE, LARKHOLLOW_EXE, LARKTOOL_EXE and LARK_DATA_DIR.

#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "larkhollow/tests/MilestoneRun.h"
#include "larkhollow/tests/ProgramRun.h"
#include "larkhollow/tests/SavedDump.h"
#include "larkhollow/tests/StoryTold.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace larktest::minigames {

// The runs' clock (ms since 1970), the day users/dailyrewards-collected.json
// collected the daily reward on.
constexpr long long kStart = 1800000000000LL;
// The pond's minigame template and its giver's record (data/tables).
constexpr int kPond = 50314;
constexpr const char* kGiverRecord = "workerID50315";

// One "credit" line of the log: what a minigame paid.
struct Credit {
    int kind = -1;  // game::PurseEntry; -1 a magic whirl charge
    int id = 0;
    int amount = 0;
};

// The credit lines of a run's log in their order, a magic whirl charge
// picked up in the round among them.
inline std::vector<Credit> ReadCredits(const std::string& log) {
    std::vector<Credit> credits;
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t at = line.find("credit ");
        if (at == std::string::npos) continue;
        Credit credit;
        const std::size_t colon = line.find(": ", at);
        if (colon == std::string::npos) continue;
        const std::string rest = line.substr(colon + 2);
        if (std::sscanf(rest.c_str(), "kind %d, id %d, amount %d", &credit.kind, &credit.id,
                        &credit.amount) == 3) {
            credits.push_back(credit);
        } else if (std::sscanf(rest.c_str(), "magic whirl, amount %d", &credit.amount) == 1) {
            credit.kind = -1;
            credits.push_back(credit);
        }
    }
    return credits;
}

// The lines of `log` holding `text`.
inline int Lines(const std::string& log, const std::string& text) {
    int n = 0;
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size())) ++n;
    return n;
}

// The sum of the credits of `kind` (and `id`, unless negative).
inline int Sum(const std::vector<Credit>& credits, int kind, int id = -1) {
    int sum = 0;
    for (const Credit& c : credits)
        if (c.kind == kind && (id < 0 || c.id == id)) sum += c.amount;
    return sum;
}

// A sequence block's counts by item id ("inventorydata", "collectiondata");
// none when the file is missing.
inline std::map<int, int> Counts(const kesto_test::TempDir& dir, const std::string& file) {
    std::map<int, int> counts;
    if (!std::filesystem::exists(file)) return counts;
    const Json::Value dump = larktest::DumpSaved(dir, "save", file);
    for (const Json::Value& record : dump["records"]) {
        const Json::Value& fields = record["fields"];
        counts[fields["ItemId"].asInt()] += fields.isMember("Count") ? fields["Count"].asInt() : 1;
    }
    return counts;
}

// The counts of `start` changed by the credits of `kind`.
inline std::map<int, int> Credited(std::map<int, int> start, const std::vector<Credit>& credits, int kind) {
    for (const Credit& c : credits)
        if (c.kind == kind) start[c.id] += c.amount;
    return start;
}

// The game time (s) of the giver's last play in a dumped "minigameworker":
// its record's first 8 bytes, a little-endian double; below 0 when missing.
inline double LastPlay(const Json::Value& workers) {
    for (const Json::Value& record : workers["records"]) {
        if (record["key"].asString() != kGiverRecord) continue;
        const std::string hex = record["hex"].asString();
        if (hex.size() < 16) return -1.0;
        std::uint64_t bits = 0;
        for (int i = 7; i >= 0; --i) bits = bits << 8 | std::stoul(hex.substr(2 * i, 2), nullptr, 16);
        double time = 0.0;
        std::memcpy(&time, &bits, sizeof time);
        return time;
    }
    return -1.0;
}

// A table of data/tables as JSON; null when it cannot be read.
inline Json::Value ReadTable(const std::string& path) {
    Json::Value table;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::istringstream text(ReadText(path));
    if (!Json::parseFromStream(builder, text, &table, &errors)) return Json::Value();
    return table;
}

// The silver pond's price: the first of the pond template's prices.
inline int SilverPrice() {
    const Json::Value table = ReadTable(LARK_MINIGAME_TABLE);
    for (const Json::Value& record : table["records"])
        if (record["fields"]["Id"].asInt() == kPond) return record["fields"]["IntList1"][0].asInt();
    return -1;
}

inline std::vector<std::string> Program(const std::string& script, const std::string& user,
                                        const std::string& shots, long long startMs, const char* frames) {
    std::vector<std::string> args = larktest::HeadlessProgram(
        {std::string(LARK_SCRIPT_DIR) + "/" + script, user, shots + "/last.png", startMs, frames});
    // The credit lines are info lines.
    args.push_back("--verbose");
    return args;
}

inline void Prepare(const std::string& user) {
    std::filesystem::create_directories(user);
    std::filesystem::copy(LARK_MINIGAMES_USER_DIR, user + "/documents",
                          std::filesystem::copy_options::recursive);
}

// A pond play killed by the system at durable steps of the saves after the
// winning tap (scripts/pond-plays.txt, "kill-saving N" from refresh 1575),
// each followed by a start on what the kill left: the player holds the
// prize and what it cost (the silver pond's rubies, the free pond's
// cooldown) both or neither, and no save is kept aside.
struct PondKill {
    const char* name;
    const char* pondX;  // the pond's tap
    bool paid;          // rubies, else the giver's cooldown
};
inline const PondKill kPondKills[] = {{"silver pond", "480", true}, {"free pond", "150", false}};
// Tallies of a kill test.
struct KillTally {
    int tried = 0;
    int withPrize = 0;
    int mismatches = 0;
    // Restarts that kept a save aside or left a damaged one.
    int unreadable = 0;
};

// Whether the start logged in `restartLog` read every save of `documents`:
// none kept aside, none left damaged.
inline bool SavesReadable(const std::string& restartLog, const std::string& documents) {
    const std::string log = ReadText(restartLog);
    bool readable = log.find("kept aside") == std::string::npos;
    EXPECT_TRUE(readable) << log;
    for (const auto& entry : std::filesystem::directory_iterator(documents)) {
        const bool damaged = entry.path().filename().string().find(".damaged") != std::string::npos;
        EXPECT_FALSE(damaged) << entry.path();
        readable = readable && !damaged;
    }
    return readable;
}

// One play of `kill`'s pond ending in `killLine` (a "kill" or a
// "kill-saving" line of the input script), then a start on what the kill
// left: the player holds the prize and its price both or neither, nothing is
// kept aside. `inSave`: the kill must land in a save.
inline void KillPondPlayAndRestart(const PondKill& kill, const std::string& killLine, bool inSave,
                                   KillTally& tally) {
    std::string script = ReadText(std::string(LARK_SCRIPT_DIR) + "/pond-plays.txt");
    for (std::size_t at = script.find("POND"); at != std::string::npos; at = script.find("POND"))
        script.replace(at, 4, kill.pondX);
    SCOPED_TRACE(std::string(kill.name) + ", " + killLine);
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    Prepare(user);
    const std::string documents = user + "/documents";
    const Json::Value startPlayer = larktest::DumpSaved(dir, "save", documents + "/gameplayer");
    const std::map<int, int> startItems = Counts(dir, documents + "/inventorydata");
    const std::map<int, int> startCollection = Counts(dir, documents + "/collectiondata");
    const std::string path = dir / "plays.txt";
    std::ofstream(path) << script << killLine << "\n";
    ProgramRun killed;
    std::vector<std::string> play =
        larktest::HeadlessProgram({path, user, dir / "killed.png", kStart, "2000", "120"});
    // The credit lines are info lines.
    play.push_back("--verbose");
    ASSERT_TRUE(Start(play, dir / "killed.log", killed));
    Finish(killed);
    const std::string log = ReadText(dir / "killed.log");
    if (inSave) {
        ASSERT_NE(log.find("host: killed while saving"), std::string::npos)
            << "the kill did not land in a save";
    }
    ProgramRun again;
    ASSERT_TRUE(
        Start(larktest::HeadlessProgram({"", user, "", kStart + 1575 * 1000LL / 60 + 60000, "300", "120"}),
              dir / "restart.log", again));
    ASSERT_EQ(0, Finish(again)) << ReadText(dir / "restart.log");
    ++tally.tried;

    if (!SavesReadable(dir / "restart.log", documents)) ++tally.unreadable;
    const std::vector<Credit> credits = ReadCredits(log);
    // A kill in a save comes after the prize's credit; one at a refresh may come before it.
    if (inSave) {
        ASSERT_EQ(credits.size(), 1u) << "one prize credited before the kill";
    } else {
        ASSERT_LE(credits.size(), 1u) << "one prize at most";
    }
    const Json::Value& was = startPlayer["player"]["fields"];
    const Json::Value saved = larktest::DumpSaved(dir, "save", documents + "/gameplayer");
    const Json::Value& now = saved["player"]["fields"];
    const std::map<int, int> items = Counts(dir, documents + "/inventorydata");
    const std::map<int, int> collection = Counts(dir, documents + "/collectiondata");
    const double lastPlay = LastPlay(larktest::DumpSaved(dir, "db", documents + "/minigameworker"));
    const bool cooling = lastPlay >= static_cast<double>(kStart / 1000 * kGameTimeRatio);
    // Both: the price (or the cooldown) and the prize; neither: as before the play.
    const int price = kill.paid ? SilverPrice() : 0;
    const bool both = !credits.empty() && now["Coins"].asInt() == was["Coins"].asInt() + Sum(credits, 0, 0) &&
                      now["Rubies"].asInt() == was["Rubies"].asInt() - price + Sum(credits, 0, 1) &&
                      items == Credited(startItems, credits, 4) &&
                      collection == Credited(startCollection, credits, 6) && (kill.paid || cooling);
    const bool neither = now["Coins"].asInt() == was["Coins"].asInt() &&
                         now["Rubies"].asInt() == was["Rubies"].asInt() && items == startItems &&
                         collection == startCollection && (kill.paid || !cooling);
    EXPECT_TRUE(both || neither) << "rubies " << was["Rubies"].asInt() << " -> " << now["Rubies"].asInt()
                                 << ", coins " << was["Coins"].asInt() << " -> " << now["Coins"].asInt()
                                 << ", items " << items.size() << ", cooling " << cooling;
    if (both) ++tally.withPrize;
    if (!both && !neither) ++tally.mismatches;
}

}  // namespace larktest::minigames
