// libFuzzer target: a configuration document read by the marketing-action
// manager (the "tags" and "pointcut_actions"), then every pointcut
// triggered and the armed actions run, on a fixed clock and draw. A failed
// load keeps no action; a good one keeps only actions of a known type with
// plain ids, none left armed after an update, whose impressions stay within
// their cap.

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "lib/zephra/source/CrmManager.h"
#include "lib/zephra/source/JsonAnswer.h"

namespace {

constexpr const char* kPointcuts[] = {
    "launch",        "pause",         "enter_section",  "purchase",           "level_up",
    "start_mission", "abort_mission", "finish_mission", "unlock_achievement", "resource_empty"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::int64_t now = 1700000000;
    zephra::CrmManager::Settings settings;
    settings.isAllowedServerLink = [](const std::string& link) { return link.rfind("https://", 0) == 0; };
    settings.environment.now = [] { return now; };
    settings.environment.draw = [] { return 0; };
    zephra::CrmManager manager(settings);
    const std::string text(reinterpret_cast<const char*>(data), size);
    const int loaded = manager.Initialize(text);
    if (loaded != 0) {
        if (manager.IsInitialized() || manager.GetActionCount() != 0) __builtin_trap();
        return 0;
    }

    // Every pointcut with the parameters the input itself offers.
    Json::Value parameters;
    zephra::ReadJsonAnswer(text.data(), text.size(), zephra::JsonStrictness::kLenient, parameters);
    for (int round = 0; round < 3; ++round) {
        for (const char* pointcut : kPointcuts) {
            manager.TriggerPointcut(pointcut, parameters);
            manager.Update();
            ++now;
        }
    }

    for (std::size_t i = 0; i < manager.GetActionCount(); ++i) {
        const zephra::CrmAction& action = manager.GetAction(i);
        if (action.GetType() < 6 || action.GetType() > 12 || action.IsArmed()) __builtin_trap();
        std::int64_t cap = -1;
        for (const auto& limit : action.GetLimits())
            if (limit.max >= 0 && limit.max > cap) cap = limit.max;
        if (cap < 0) cap = 100;
        if (action.GetImpressions().size() > static_cast<std::size_t>(cap)) __builtin_trap();
        const std::string& id = action.GetId();
        if (id.find("..") != std::string::npos || id.find('/') != std::string::npos) __builtin_trap();
    }
    if (manager.Shutdown() != 0 || manager.IsInitialized()) __builtin_trap();
    return 0;
}
