#pragma once
// What the controller runs: a rule is an ordered list of actions, each a
// request to a named service; a rule set is a named set of rules, read from
// JSON {"name", "rules": [{"name", "actions": [{"service", "request"}]}]}.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "iap/Codes.h"
#include "iap/HookAllocated.h"
#include "webtools/JsonReader.h"

namespace iap {

class Rule {
public:
    struct Action {
        // Both texts non-empty.
        bool IsValid() const { return !m_serviceName.empty() && !m_requestName.empty(); }
        // "service", then "request"; the first failure is logged and returned.
        Code read(const ovwebtools::JsonReader& reader);

        std::string m_serviceName;
        std::string m_requestName;
    };
    using Actions = std::vector<Action, IapAllocator<Action>>;

    Rule() = default;
    // A null name keeps the name empty and is logged.
    explicit Rule(const char* name);

    // A name, and every action valid.
    bool IsValid() const;
    // 0x80000002 (logged) when the index is out of range.
    Code GetAction(std::uint32_t index, Action& out) const;
    // "name", then "actions" in array order.
    Code read(const ovwebtools::JsonReader& reader);

    std::string m_name;
    Actions m_actions;
};

// Orders rules and rule sets by name as zero-terminated byte strings.
struct ByName {
    template <class T>
    bool operator()(const T& a, const T& b) const {
        return NameLess(a.m_name, b.m_name);
    }
    static bool NameLess(const std::string& a, const std::string& b);
};

class RuleSet {
public:
    using Rules = std::set<Rule, ByName, IapAllocator<Rule>>;

    RuleSet() = default;
    // A null name keeps the name empty and is logged.
    explicit RuleSet(const char* name);

    // A name, and every rule valid (no rules is valid).
    bool IsValid() const;
    // 0x80000002 (logged) when no rule has the name.
    Code GetRule(const char* name, Rule& out) const;
    // The first rule of a name stays: false when `rule` was dropped.
    bool AddRule(const Rule& rule) { return m_rules.insert(rule).second; }
    // "name", then "rules"; a later rule of a present name is dropped.
    Code read(const ovwebtools::JsonReader& reader);

    std::string m_name;
    Rules m_rules;
};

}  // namespace iap
