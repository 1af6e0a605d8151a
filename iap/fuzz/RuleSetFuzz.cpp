// libFuzzer target: the rule-set reader over arbitrary text; a rule set that
// reads and is valid must be found again by each of its rule names.

#include <cstddef>
#include <cstdint>
#include <string>

#include "iap/Rule.h"
#include "webtools/JsonReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ovwebtools::JsonReader reader(std::string(reinterpret_cast<const char*>(data), size));
    iap::RuleSet ruleSet;
    if (ruleSet.read(reader) != iap::kOk || !ruleSet.IsValid()) return 0;
    for (const iap::Rule& rule : ruleSet.m_rules) {
        iap::Rule found;
        if (ruleSet.GetRule(rule.m_name.c_str(), found) != iap::kOk) __builtin_trap();
        iap::Rule::Action action;
        for (std::uint32_t i = 0; i < found.m_actions.size(); ++i) found.GetAction(i, action);
    }
    return 0;
}
