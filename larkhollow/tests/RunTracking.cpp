/*
 * Starts one tracking client per run, gathers the errors it reports, and turns the events it wrote
 * to disk into test expectations. RunTracking has to come first, because it stores the folder
 * CheckRunTracking reads from. Both share one process-wide Run, while the counts by type are kept
 * apart from it and outlast the client's reset.
 */
#include "larkhollow/tests/RunTracking.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "larkhollow/GameTracking.h"
#include "larkhollow/TrackingIdentity.h"
#include "lib/ovot/src/TrackingManager.h"
#include "lib/ovot/src/testing/RecordReadBack.h"
#include "master_libs/Kesto/System.h"

namespace larktest {

namespace {

struct Run {
    std::mutex mutex;
    std::string folder;
    std::vector<std::pair<int, std::string>> errors;
};

Run& TheRun() {
    static Run run;
    return run;
}

std::map<int, int>& LastCounts() {
    static std::map<int, int> counts;
    return counts;
}

}  // namespace

const std::map<int, int>& LastRunEventCounts() {
    return LastCounts();
}

game::ITrackingServices* RunTracking() {
    static ovot::GameTracking adapter;
    Run& run = TheRun();
    // With a client already there, a repeated call just returns the adapter and keeps the errors
    // gathered so far.
    if (ovot::TrackingManager::GetExisting() == nullptr) {
        {
            std::lock_guard<std::mutex> hold(run.mutex);
            run.folder = kesto::System::GetUserFolder(nullptr);
            run.errors.clear();
        }
        ovot::TrackingHost host = ovot::MakeProgramTrackingHost(run.folder);
        // Holding run by reference works because TheRun returns a function static, which outlives
        // this call.
        host.errors = [&run](int code, int, const std::string& text) {
            std::lock_guard<std::mutex> hold(run.mutex);
            run.errors.emplace_back(code, text);
        };
        ovot::SetTrackingHost(std::move(host));
        ovot::TrackingManager::GetInstance();
    }
    return &adapter;
}

void CheckRunTracking() {
    Run& run = TheRun();
    // A run without tracking returns here, before the clear below, so the counts of an earlier run
    // stay.
    if (ovot::TrackingManager::GetExisting() == nullptr) return;
    EXPECT_TRUE(ovot::TrackingManager::GetExisting()->IsInitialised())
        << "the run never initialised tracking";
    std::map<int, int>& types = LastCounts();
    types.clear();
    const std::vector<Json::Value> events =
        ovot_test::ReadBackRecords(run.folder + "/" + ovot::kWriteEventsFile);
    for (const Json::Value& event : events) {
        EXPECT_EQ(ovot_test::ReadErrorOf(event), 0)
            << "a record read back as an error: " << event.toStyledString();
        // A new type starts at zero: events of types 5, 5 and 9 are printed as " 5x2 9x1".
        ++types[event["type"].asInt()];
    }
    std::string recorded;
    for (const auto& [type, count] : types)
        recorded += " " + std::to_string(type) + "x" + std::to_string(count);
    std::printf("tracking: %zu events recorded:%s\n", events.size(), recorded.c_str());
    {
        std::lock_guard<std::mutex> hold(run.mutex);
        for (const auto& [code, text] : run.errors) {
            std::printf("tracking: error %d (%s)\n", code, text.c_str());
            // Other codes are printed but do not fail the test.
            EXPECT_TRUE(code != 57251 && code != 57252 && code != 57253)
                << "an event refused: error " << code << " (" << text << ")";
        }
    }
    // Otherwise the next RunTracking would find this client and keep its folder and errors.
    ovot::TrackingManager::ResetForTests();
}

}  // namespace larktest
