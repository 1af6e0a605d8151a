// One marketing action on an injected clock and draw: what a configuration
// element must hold, the frequency draw, pointcut entries and conditions,
// the impression limits and their cap, and what a run dispatches.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "lib/zephra/source/CrmAction.h"
#include "lib/zephra/source/tests/CrmTestSupport.h"

namespace {

using zephra::CrmAction;

struct ActionRig {
    std::int64_t now = 1700000000;
    int draw = 0;
    zephra::CrmActionEnvironment environment{[this] { return now; }, [this] { return draw; }};
    crm_test::Events events;
    CrmAction action{&environment};

    ActionRig() { events.Watch(action); }
    int Load(const std::string& element) { return action.Initialize(crm_test::ParseJson(element)); }
};

// A launch_store action (no keys of its own) reacting to "level_up".
std::string Element(const std::string& frequency, const std::string& limits = "",
                    const std::string& pointcuts = R"([{"name": "level_up"}])") {
    std::string element = R"({"id": "a", "type": "launch_store", "frequency": )" + frequency;
    if (!limits.empty()) element += R"(, "limit": )" + limits;
    return element + R"(, "pointcuts": )" + pointcuts + "}";
}

const Json::Value kLevel6 = crm_test::ParseJson(R"({"level": 6})");

TEST(CrmAction, ConfigurationElementsTheActionTakesOrRefuses) {
    const struct {
        const char* element;
        int result;
    } cases[] = {
        {R"({"id": "a", "type": "launch_store", "frequency": 1.0})", 0},
        {R"({"id": "a", "type": "launch_store", "frequency": 1})", 3},  // an integer frequency
        {R"({"id": "a", "type": "launch_store", "frequency": 1e0})", 0},
        {R"({"type": "launch_store", "frequency": 1.0})", 3},
        {R"({"id": 7, "type": "launch_store", "frequency": 1.0})", 3},
        {R"({"id": "a", "type": "sleep", "frequency": 1.0})", 3},  // no such type
        {R"({"id": "a", "type": "launch_store", "frequency": 1.0, "limit": "daily"})", 0},
        {R"({"id": "a", "type": "launch_store", "frequency": 1.0, "limit": [{"max": 1}]})", 3},
        {R"({"id": "a", "type": "launch_store", "frequency": 1.0, "limit": [{"max": 1.0, "interval": 5}]})",
         3},
        {R"({"id": "a", "type": "launch_store", "frequency": 1.0, "limit": [{"max": 1, "interval": 5}, 4]})",
         3},
        {R"({"id": "a", "type": "popup", "frequency": 1.0})", 3},
        {R"({"id": "a", "type": "popup", "frequency": 1.0, "popup_id": "sale"})", 0},
        {R"({"id": "a", "type": "ad_3rd_party", "frequency": 1.0, "tags": "x"})", 3},
        {R"({"id": "a", "type": "give_object", "frequency": 1.0, "item": "coin", "quantity": 2.0})", 3},
        {R"({"id": "a", "type": "give_object", "frequency": 1.0, "item": "coin", "quantity": 2})", 0},
        {R"({"id": "a", "type": "launch_url", "frequency": 1.0})", 3},
        {R"([1, 2])", 3},
    };
    for (const auto& c : cases) {
        ActionRig rig;
        EXPECT_EQ(rig.Load(c.element), c.result) << c.element;
    }
    ActionRig stringLimit;
    ASSERT_EQ(stringLimit.Load(Element("1.0", R"("daily")")), 0);
    EXPECT_TRUE(stringLimit.action.GetLimits().empty());
}

TEST(CrmAction, TheDrawFiresAFrequencyOfItsRunsAndZeroNever) {
    const struct {
        const char* frequency;
        int passes;  // of the draws 0 to 99
    } cases[] = {{"0.0", 0}, {"0.5", 50}, {"0.25", 25}, {"0.99", 99}, {"1.0", 100}, {"-1.0", 0}};
    for (const auto& c : cases) {
        ActionRig rig;
        ASSERT_EQ(rig.Load(Element(c.frequency)), 0);
        int passes = 0;
        for (int r = 0; r < 100; ++r) {
            rig.draw = r + 100 * (r % 3);  // taken modulo 100
            passes += rig.action.CheckLimits() == 0 ? 1 : 0;
        }
        EXPECT_EQ(passes, c.passes) << c.frequency;
    }
}

TEST(CrmAction, PointcutEntriesMatchByNameAndTheirConditions) {
    const struct {
        const char* pointcuts;
        const char* name;
        bool matches;
    } cases[] = {
        {R"([{"name": "level_up"}])", "level_up", true},
        {R"([{"name": "level_up"}])", "launch", false},
        {R"([{"name": "level_up", "conditions": ["level > 5"]}])", "level_up", true},
        {R"([{"name": "level_up", "conditions": ["level > 9"]}])", "level_up", false},
        {R"([{"name": "level_up", "conditions": []}])", "level_up", true},
        {R"([{"name": "level_up", "conditions": "level > 9"}])", "level_up", true},
        // A failing entry after one without conditions undoes the match; the other way round it stands.
        {R"([{"name": "level_up"}, {"name": "level_up", "conditions": ["level > 9"]}])", "level_up", false},
        {R"([{"name": "level_up", "conditions": ["level > 9"]}, {"name": "level_up"}])", "level_up", true},
        {R"([{"name": "level_up", "conditions": ["level > 5"]}, {"name": "level_up", "conditions": ["level > 9"]}])",
         "level_up", true},
        {R"([{"name": 5}, "level_up", {"name": "level_up", "conditions": ["level > 5", 3]}])", "level_up",
         false},
    };
    for (const auto& c : cases) {
        ActionRig rig;
        ASSERT_EQ(rig.Load(Element("1.0", "", c.pointcuts)), 0) << c.pointcuts;
        EXPECT_EQ(rig.action.MatchesPointcut(c.name, kLevel6) == 0, c.matches) << c.pointcuts;
    }
    ActionRig none;
    ASSERT_EQ(none.Load(R"({"id": "a", "type": "launch_store", "frequency": 1.0, "pointcuts": {}})"), 0);
    EXPECT_EQ(none.action.MatchesPointcut("level_up", kLevel6), 4) << "without pointcuts nothing matches";
}

TEST(CrmAction, ConditionsOnNumbersBooleansAndTexts) {
    const Json::Value params = crm_test::ParseJson(
        R"({"level": 6, "five": 5, "zero": 0, "first_time": false, "yes": true, "section": "shop",
            "name": "a b", "padded": " a", "big": 3000000000, "real": 5.5, "none": null, "list": [1]})");
    const struct {
        const char* condition;
        bool holds;
    } cases[] = {
        {"level > 5", true},
        {"five > 5", false},
        {"level > 5abc", true},  // compares with 5
        {"five > 5abc", false},
        {"zero > -3", false},  // no sign: compares with 0
        {"level > -3", true},
        {"zero == 1234567890", true},  // ten characters: 0
        {"level < 7", true},
        {"level != 6", false},
        {"level >= 5", false},          // no such operator
        {"   level    ==   6", false},  // the value keeps the spaces after the first
        {"  level  == 6", true},
        {"first_time == yes", true},  // anything but "true" is false
        {"first_time == true", false},
        {"yes != false", true},
        {"yes > true", false},
        {"section == shop", true},
        {"section == Shop", false},
        {"section != Shop", true},
        {"section < zoo", false},
        {"name == a b", true},
        {"padded ==  a", true},
        {"padded == a", false},
        {"missing == 1", false},
        {"big > 5", false},  // an unsigned parameter
        {"real > 5", false},
        {"none == null", false},
        {"list == [1]", false},
        {"level >", false},  // no value
        {"level", false},
        {"", false},
    };
    for (const auto& c : cases) {
        Json::Value conditions(Json::arrayValue);
        conditions.append(c.condition);
        EXPECT_EQ(CrmAction::EvaluateConditions(conditions, params), c.holds) << '"' << c.condition << '"';
    }
    // Every element is evaluated and all must hold; a non-string fails the whole array.
    EXPECT_FALSE(CrmAction::EvaluateConditions(crm_test::ParseJson(R"(["level > 5", "five > 5"])"), params));
    EXPECT_TRUE(
        CrmAction::EvaluateConditions(crm_test::ParseJson(R"(["level > 5", "section == shop"])"), params));
    EXPECT_FALSE(CrmAction::EvaluateConditions(crm_test::ParseJson(R"(["level > 5", 1])"), params));
    EXPECT_TRUE(CrmAction::EvaluateConditions(crm_test::ParseJson("[]"), params));
}

// Runs the action at each offset (seconds after the start) it arms at, and
// tells which offsets armed it.
std::vector<int> RunsAt(ActionRig& rig, const std::vector<int>& offsets) {
    const std::int64_t start = rig.now;
    std::vector<int> ran;
    for (int offset : offsets) {
        rig.now = start + offset;
        if (rig.action.TryArm("level_up", kLevel6) != 0) continue;
        rig.action.Execute();
        ran.push_back(offset);
    }
    return ran;
}

TEST(CrmAction, LimitsAllowMaxRunsWithinTheirWindowOnTheClock) {
    const struct {
        const char* limits;
        std::vector<int> tries;
        std::vector<int> runs;
    } cases[] = {
        {R"([{"max": 1, "interval": 86400}])", {0, 1, 86399, 86400, 86401}, {0, 86400}},
        {R"([{"max": 3, "interval": 3600}])", {0, 10, 20, 30, 3599, 3600, 3601}, {0, 10, 20, 3600}},
        {R"([{"max": 1, "interval": 60}, {"max": 2, "interval": 3600}])",
         {0, 59, 60, 120, 3600, 3660},
         {0, 60, 3600, 3660}},
        {R"([{"max": 0, "interval": 60}])", {0, 100, 100000}, {}},         // no run allowed
        {R"([{"max": -1, "interval": 60}])", {0, 1, 2}, {0, 1, 2}},        // a very large max
        {R"([{"max": 1, "interval": -1}])", {0, 100000, 100000000}, {0}},  // a very long window
    };
    for (const auto& c : cases) {
        ActionRig rig;
        ASSERT_EQ(rig.Load(Element("1.0", c.limits)), 0) << c.limits;
        EXPECT_EQ(RunsAt(rig, c.tries), c.runs) << c.limits;
    }
}

TEST(CrmAction, ImpressionsAreCappedAtTheLargestMaxOrAHundred) {
    // Runs far enough apart for every limit that may block, close enough
    // for the longest window to keep them all.
    const struct {
        const char* limits;
        int gap;
        std::size_t kept;
    } cases[] = {
        {"", 10, 100},
        {R"([{"max": 5, "interval": 1000}, {"max": -1, "interval": 1000000}])", 1001, 5},
        {R"([{"max": -3, "interval": 1000000}])", 10, 100},
    };
    for (const auto& c : cases) {
        ActionRig rig;
        ASSERT_EQ(rig.Load(Element("1.0", c.limits)), 0);
        std::vector<int> offsets;
        for (int i = 0; i < 150; ++i) offsets.push_back(i * c.gap);
        ASSERT_EQ(RunsAt(rig, offsets).size(), 150u) << c.limits;
        const std::deque<std::int32_t>& impressions = rig.action.GetImpressions();
        ASSERT_EQ(impressions.size(), c.kept) << c.limits;
        EXPECT_EQ(impressions.back(), static_cast<std::int32_t>(rig.now)) << "the newest are kept";
    }
    // Pruning drops what no window needs any more.
    ActionRig pruned;
    ASSERT_EQ(pruned.Load(Element("1.0", R"([{"max": 10, "interval": 100}])")), 0);
    RunsAt(pruned, {0, 50, 300});
    pruned.action.CheckLimits();
    EXPECT_EQ(pruned.action.GetImpressions().size(), 1u);
}

TEST(CrmAction, ArmedTwiceRunsOnceWithTheLastPointcut) {
    ActionRig rig;
    ASSERT_EQ(rig.Load(Element("1.0", "", R"([{"name": "level_up"}, {"name": "launch"}])")), 0);
    EXPECT_EQ(rig.action.TryArm("level_up", kLevel6), 0);
    EXPECT_EQ(rig.action.TryArm("launch", kLevel6), 0);
    EXPECT_EQ(rig.action.TryArm("pause", kLevel6), 4);
    EXPECT_TRUE(rig.action.IsArmed());
    rig.action.Execute();
    rig.action.Execute();
    ASSERT_EQ(rig.events.Ids(), std::vector<int>{11});
    EXPECT_EQ(rig.events.seen[0].payload["pointcut_id"], "launch");
    EXPECT_EQ(rig.action.GetImpressions().size(), 1u);
    EXPECT_EQ(rig.action.GetData()["pointcut_id"], "") << "emptied after the run";
    EXPECT_FALSE(rig.action.IsArmed());
}

TEST(CrmAction, EachTypeDispatchesItsCodeWithItsData) {
    const struct {
        const char* element;
        std::vector<int> events;
        const char* data;  // the first event's payload
    } cases[] = {
        {R"({"id": "a", "type": "popup", "frequency": 1.0, "popup_id": "sale", "pointcuts": [{"name": "x"}]})",
         {6},
         R"({"crm_action_type": 6, "popup_id": "sale", "pointcut_id": "x"})"},
        {R"({"id": "a", "type": "ad_non_game_popups", "frequency": 1.0, "tags": ["winter", "vip"], "pointcuts": [{"name": "x"}]})",
         {7},
         R"({"crm_action_type": 7, "tags": "tags_winter-vip", "pointcut_id": "x"})"},
        {R"({"id": "a", "type": "ad_3rd_party", "frequency": 1.0, "tags": ["winter", true, 3, "vip"], "pointcuts": [{"name": "x"}]})",
         {8},
         R"({"crm_action_type": 8, "tags": "winter-true--vip", "pointcut_id": "x"})"},
        {R"({"id": "a", "type": "launch_url", "frequency": 1.0, "url": "https://x/", "pointcuts": [{"name": "x"}]})",
         {10},
         R"({"crm_action_type": 10, "url": "https://x/", "pointcut_id": "x"})"},
        {R"({"id": "a", "type": "log_event", "frequency": 1.0, "pointcuts": [{"name": "x"}]})",
         {12},
         R"({"crm_action_type": 12, "pointcut_id": "x"})"},
        {R"({"id": "a", "type": "give_object", "frequency": 1.0, "item": "coin", "quantity": 25, "pointcuts": [{"name": "x"}]})",
         {9, 12},
         R"({"crm_action_type": 9, "item": "coin", "quantity": 25, "pointcut_id": "x"})"},
    };
    for (const auto& c : cases) {
        ActionRig rig;
        ASSERT_EQ(rig.Load(c.element), 0) << c.element;
        ASSERT_EQ(rig.action.TryArm("x", Json::Value(Json::objectValue)), 0);
        rig.action.Execute();
        ASSERT_EQ(rig.events.Ids(), c.events) << c.element;
        EXPECT_EQ(crm_test::Text(rig.events.seen[0].payload), crm_test::Text(crm_test::ParseJson(c.data)))
            << c.element;
    }
    ActionRig reward;
    ASSERT_EQ(
        reward.Load(R"({"id": "a", "type": "give_object", "frequency": 1.0, "item": "coin", "quantity": -1,
                              "pointcuts": [{"name": "x"}]})"),
        0);
    EXPECT_TRUE(reward.action.GetData()["quantity"].isUInt()) << "kept as an unsigned number";
    reward.action.TryArm("x", Json::Value(Json::objectValue));
    reward.action.Execute();
    ASSERT_EQ(reward.events.Ids(), (std::vector<int>{9, 12}));
    EXPECT_EQ(crm_test::Text(reward.events.seen[1].payload),
              crm_test::Text(
                  crm_test::ParseJson(R"({"type": 51855, "data": {"pointcut_id": "x", "reward_name": "coin",
                                      "reward_amount": 4294967295}})")));
}

}  // namespace
