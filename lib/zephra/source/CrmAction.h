#pragma once
// One remotely configured marketing action: the pointcuts it reacts to and
// their conditions, how often it may run (a probability and impression
// limits, each at most `max` runs within `interval` seconds) and what it
// dispatches when it runs. A trigger arms the action (TryArm); the manager's
// update runs it (Execute), which records the impression and dispatches the
// event of its type code with its data object, on the action itself.
//
// Counts, limits and time differences compare as unsigned 32-bit numbers, so
// a negative max or interval acts as a very large one. Impressions are kept
// at most as many as the largest non-negative max asks (100 without such a
// limit). A max of 0 allows no run. The clock and the random draw come from
// the environment the owner gives. No lock: the manager serialises its
// actions.

#include <json/value.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "lib/zephra/source/ZephraSimpleEventDispatcher.h"

namespace zephra {

// The member `name` of an object; null for a missing member or any other
// kind of value (jsoncpp asserts on member lookups in arrays and scalars).
const Json::Value* JsonMember(const Json::Value& value, const char* name);

// The clock and the random numbers of the actions; tests inject both.
struct CrmActionEnvironment {
    // Wall-clock seconds since 1970; empty: the system clock.
    std::function<std::int64_t()> now;
    // A non-negative number, taken modulo 100 for the frequency draw; empty: std::rand.
    std::function<int()> draw;
};

class CrmAction final : public ZephraSimpleEventDispatcher<Json::Value> {
public:
    enum Type : int {
        kPopup = 6,
        kAdNonGamePopups = 7,
        kAd3rdParty = 8,
        kGiveObject = 9,
        kLaunchUrl = 10,
        kLaunchStore = 11,
        kLogEvent = 12,
    };
    enum : int {
        kOk = 0,
        kNotTaken = 2,  // LoadImpressions: not an object, or another action's entry
        kInvalid = 3,
        kNotArmed = 4,
        kRewardRecord = 51855,  // the tracking record of a give_object run
        kImpressionsWithoutLimits = 100,
    };

    struct CrmImpressionLimit {
        std::int32_t max = 0;
        std::int32_t interval = 0;
    };

    // An empty action on `environment` (not owned, outlives the action; null:
    // the system clock and std::rand).
    explicit CrmAction(const CrmActionEnvironment* environment = nullptr);

    // From one "pointcut_actions" element: 0, or 3 when it is not a valid
    // action (an unknown "type" included). Called once, on a new action.
    int Initialize(const Json::Value& element);

    int GetType() const { return m_type; }
    const std::string& GetTypeName() const { return m_typeName; }
    const std::string& GetId() const { return m_id; }
    double GetFrequency() const { return m_frequency; }
    Json::Value& GetData() { return m_data; }
    const Json::Value& GetData() const { return m_data; }
    const Json::Value& GetPointcuts() const { return m_pointcuts; }
    const std::vector<CrmImpressionLimit>& GetLimits() const { return m_limits; }
    const std::deque<std::int32_t>& GetImpressions() const { return m_impressions; }
    bool IsArmed() const { return m_armed; }

    // 0 when armed (data "pointcut_id" set to `pointcut`), 4 when not; the
    // limits and the draw only for a matching pointcut.
    int TryArm(const std::string& pointcut, const Json::Value& params);
    // 0 for a match, 4 otherwise.
    int MatchesPointcut(const std::string& pointcut, const Json::Value& params) const;
    // 0 when the action may run now, 4 otherwise; prunes old impressions and draws.
    int CheckLimits();
    // All the conditions hold (each one evaluated); an empty array holds.
    static bool EvaluateConditions(const Json::Value& conditions, const Json::Value& params);
    static bool EvaluateCondition(const std::string& key, const std::string& op, const std::string& value,
                                  const Json::Value& params);
    // Runs an armed action; 0.
    int Execute();

    // The action-data file's entry: null without impressions.
    Json::Value SaveImpressions() const;
    // 0 when the entry was taken (replacing the impressions), else 2.
    int LoadImpressions(const Json::Value& entry);

private:
    std::int32_t Now() const;
    void CapImpressions();

    const CrmActionEnvironment* m_environment;
    int m_type = 0;
    std::string m_typeName;
    std::string m_id;
    double m_frequency = 0.0;
    Json::Value m_data;
    Json::Value m_pointcuts;
    std::vector<CrmImpressionLimit> m_limits;
    std::deque<std::int32_t> m_impressions;
    bool m_armed = false;
};

}  // namespace zephra
