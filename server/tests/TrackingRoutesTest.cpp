// The tracking service in process: packages kept per game and device,
// duplicates answered and dropped, the acknowledgement of the last package
// kept, and the control listing of the kept events.
#include <gtest/gtest.h>

#include <string>

#include "server/tests/RouteTestSupport.h"

namespace {

using larkserver::Listener;

class TrackingRoutes : public larkserver_test::RouteTest {
protected:
    void SetUp() override { Open(larkserver::TrackingSchema(), {larkserver::AddTrackingRoutes}); }
    // A package of `udid` at `position` holding events numbered from `first`, `count` of them.
    static std::string Package(const std::string& udid, const std::string& position, int first, int count) {
        std::string events;
        for (int i = 0; i < count; ++i)
            events += std::string(i > 0 ? "," : "") + R"({"type":700,"data":{"n":)" +
                      std::to_string(first + i) + "}}";
        return R"({"anon_id":"","events":[)" + events + R"(],"ogid":7,"pkg_id":")" + position +
               R"(","proto_ver":"3","ts":1,"udid":")" + udid + R"("})";
    }
    std::string Acknowledged(const std::string& udid) {
        const larkserver::Answer answer = Send("POST", "/get_last_sent_package_id.php",
                                               R"({"ogid":7,"proto_ver":"3","udid":")" + udid + R"("})");
        EXPECT_EQ(answer.status, 200);
        return answer.body;
    }
    // The numbers of the kept events of `udid`, in order.
    std::string Kept(const std::string& udid) {
        const larkserver::Answer answer = Send("GET", "/tracking/events?udid=" + udid, "", Listener::Control);
        EXPECT_EQ(answer.status, 200);
        Json::Value body;
        std::string error;
        EXPECT_TRUE(larkserver::ReadJson(answer.body, body, error)) << error;
        std::string numbers;
        for (const Json::Value& entry : body["events"])
            numbers += (numbers.empty() ? "" : ",") + std::to_string(entry["event"]["data"]["n"].asInt());
        return numbers;
    }
};

TEST_F(TrackingRoutes, PackagesAreKeptOnceAndTheLastOneIsAcknowledged) {
    EXPECT_EQ(Acknowledged("u"), "200|0 | 0");
    struct Step {
        const char* what;
        std::string body;
        int status;
        const char* kept;  // the numbers kept for "u" afterwards
        const char* acknowledged;
    };
    const Step steps[] = {
        {"a first package", Package("u", "1536 | 1400000000", 1, 2), 200, "1,2", "200|1536 | 1400000000"},
        {"the same again", Package("u", "1536 | 1400000000", 1, 2), 200, "1,2", "200|1536 | 1400000000"},
        {"an earlier end of that file", Package("u", "1024 | 1400000000", 9, 1), 200, "1,2",
         "200|1536 | 1400000000"},
        {"the next one", Package("u", "2048 | 1400000000", 3, 1), 200, "1,2,3", "200|2048 | 1400000000"},
        {"the next read file", Package("u", "100 | 1400000001", 4, 1), 200, "1,2,3,4",
         "200|100 | 1400000001"},
        {"not JSON", "{", 400, "1,2,3,4", "200|100 | 1400000001"},
        {"no position", R"({"ogid":7,"udid":"u","events":[]})", 400, "1,2,3,4", "200|100 | 1400000001"},
        {"a position that does not read", Package("u", "x | 1", 5, 1), 400, "1,2,3,4",
         "200|100 | 1400000001"},
        {"no device", R"({"ogid":7,"pkg_id":"1 | 1","events":[]})", 400, "1,2,3,4", "200|100 | 1400000001"},
    };
    for (const Step& step : steps) {
        const larkserver::Answer answer = Send("POST", "/", step.body);
        EXPECT_EQ(answer.status, step.status) << step.what;
        if (step.status == 200) {
            EXPECT_EQ(answer.body, "200") << step.what;
        }
        EXPECT_EQ(Kept("u"), step.kept) << step.what;
        EXPECT_EQ(Acknowledged("u"), step.acknowledged) << step.what;
    }
    // Another device has its own packages.
    EXPECT_EQ(Acknowledged("v"), "200|0 | 0");
    EXPECT_EQ(Send("POST", "/", Package("v", "1536 | 1400000000", 7, 1)).status, 200);
    EXPECT_EQ(Kept("v"), "7");
    EXPECT_EQ(Kept("u"), "1,2,3,4");
}

}  // namespace
