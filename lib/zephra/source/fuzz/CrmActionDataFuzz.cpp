// libFuzzer target: a "CRMActionData.dat" text offered to three actions
// (ids "a", "b" and the empty one, which takes every entry). A text that
// does not parse changes no action; one that does leaves at most 100
// impressions each, and the text the manager writes for them reads back
// into fresh actions as the same impressions.

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "lib/zephra/source/CrmAction.h"
#include "lib/zephra/source/CrmManager.h"

namespace {

std::vector<std::unique_ptr<zephra::CrmAction>> Actions(const std::deque<std::int32_t>& seed) {
    std::vector<std::unique_ptr<zephra::CrmAction>> actions;
    for (const char* id : {"a", "b", ""}) {
        auto action = std::make_unique<zephra::CrmAction>();
        Json::Value element(Json::objectValue);
        element["id"] = id;
        element["type"] = "log_event";
        element["frequency"] = 1.5;
        if (action->Initialize(element) != 0) __builtin_trap();
        Json::Value entry(Json::objectValue);
        entry["id"] = id;
        Json::Value& impressions = entry["impressions"] = Json::Value(Json::arrayValue);
        for (std::int32_t impression : seed) impressions.append(impression);
        if (action->LoadImpressions(entry) != 0) __builtin_trap();
        actions.push_back(std::move(action));
    }
    return actions;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::deque<std::int32_t> seed{7};
    auto actions = Actions(seed);
    if (!zephra::ApplyActionDataText(text, actions)) {
        for (const auto& action : actions)
            if (action->GetImpressions() != seed) __builtin_trap();
        return 0;
    }
    for (const auto& action : actions)
        if (action->GetImpressions().size() > 100) __builtin_trap();

    // The empty id takes every entry the text writes, in order, so it ends
    // with the last one: the last action that has impressions.
    const std::string written = zephra::ActionDataText(actions, "tags");
    auto fresh = Actions({});
    if (!zephra::ApplyActionDataText(written, fresh)) __builtin_trap();
    for (std::size_t i = 0; i + 1 < actions.size(); ++i)
        if (fresh[i]->GetImpressions() != actions[i]->GetImpressions()) __builtin_trap();
    std::deque<std::int32_t> last;
    for (const auto& action : actions)
        if (!action->GetImpressions().empty()) last = action->GetImpressions();
    if (fresh.back()->GetImpressions() != last) __builtin_trap();
    return 0;
}
