#include "iap/Rule.h"

#include <cstring>

#include "iap/RecordLog.h"
#include "webtools/Log.h"

namespace iap {

namespace {

// The named string member: 0x80000003 not an object or null, 0x80000002
// missing or not a string.
Code ReadText(const ovwebtools::JsonReader& reader, const char* name, std::string& target) {
    return reader.read(name, target);
}

// The named array member, element by element into `add`: 0x80000003 for a
// reader that is not an object, a member that is null or not an array, or a
// null element; 0x80000002 for a missing member; an element's own failure
// stops the read, and what was read before it stays.
template <class Element, class List, class Add>
Code ReadList(const ovwebtools::JsonReader& reader, const char* name, List& target, Add add) {
    if (!reader.IsObject()) return kWrongState;
    if (!reader.HasMember(name)) return kBadArgument;
    target.clear();
    const ovwebtools::JsonReader list = reader[name];
    if (!list.IsArray()) return kWrongState;
    for (auto item = list.begin(); item != list.end(); ++item) {
        const ovwebtools::JsonReader element = *item;
        if (!element.IsValid()) return kWrongState;
        Element value;
        const Code code = value.read(element);
        if (code != kOk) return code;
        add(value);
    }
    return kOk;
}

}  // namespace

bool ByName::NameLess(const std::string& a, const std::string& b) {
    return std::strcmp(a.c_str(), b.c_str()) < 0;
}

Code Rule::Action::read(const ovwebtools::JsonReader& reader) {
    Code code = ReadText(reader, "service", m_serviceName);
    if (code != kOk) {
        LogParseFailure("Rule::Action", code, "reader >> ovwebtools::ByName(\"service\", m_serviceName)");
        return code;
    }
    code = ReadText(reader, "request", m_requestName);
    if (code != kOk) {
        LogParseFailure("Rule::Action", code, "reader >> ovwebtools::ByName(\"request\", m_requestName)");
    }
    return code;
}

Rule::Rule(const char* name) {
    if (name == nullptr) {
        ovwebtools::Log(ovwebtools::kLogMinor, "Invalid name for Rule");
        return;
    }
    m_name = name;
}

bool Rule::IsValid() const {
    if (m_name.empty()) return false;
    for (const Action& action : m_actions) {
        if (!action.IsValid()) return false;
    }
    return true;
}

Code Rule::GetAction(std::uint32_t index, Action& out) const {
    if (index >= m_actions.size()) {
        ovwebtools::Log(ovwebtools::kLogMinor, "Cannot find Action with index [%u] in Rule [%s]", index,
                        m_name.c_str());
        return kBadArgument;
    }
    out = m_actions[index];
    return kOk;
}

Code Rule::read(const ovwebtools::JsonReader& reader) {
    Code code = ReadText(reader, "name", m_name);
    if (code != kOk) {
        LogParseFailure("Rule", code, "reader >> ovwebtools::ByName(\"name\", m_name)");
        return code;
    }
    code = ReadList<Action>(reader, "actions", m_actions,
                            [this](const Action& action) { m_actions.push_back(action); });
    if (code != kOk) LogParseFailure("Rule", code, "reader >> ovwebtools::ByName(\"actions\", m_actions)");
    return code;
}

RuleSet::RuleSet(const char* name) {
    if (name == nullptr) {
        ovwebtools::Log(ovwebtools::kLogMinor, "Invalid name for RuleSet");
        return;
    }
    m_name = name;
}

bool RuleSet::IsValid() const {
    if (m_name.empty()) return false;
    for (const Rule& rule : m_rules) {
        if (!rule.IsValid()) return false;
    }
    return true;
}

Code RuleSet::GetRule(const char* name, Rule& out) const {
    Rule key;
    if (name != nullptr) key.m_name = name;
    const auto found = name != nullptr ? m_rules.find(key) : m_rules.end();
    if (found == m_rules.end()) {
        ovwebtools::Log(ovwebtools::kLogMinor, "Cannot find Rule [%s] in RuleSet [%s]",
                        name != nullptr ? name : "", m_name.c_str());
        return kBadArgument;
    }
    out = *found;
    return kOk;
}

Code RuleSet::read(const ovwebtools::JsonReader& reader) {
    Code code = ReadText(reader, "name", m_name);
    if (code != kOk) {
        LogParseFailure("RuleSet", code, "reader >> ovwebtools::ByName(\"name\", m_name)");
        return code;
    }
    code = ReadList<Rule>(reader, "rules", m_rules, [this](const Rule& rule) { AddRule(rule); });
    if (code != kOk) LogParseFailure("RuleSet", code, "reader >> ovwebtools::ByName(\"rules\", m_rules)");
    return code;
}

}  // namespace iap
