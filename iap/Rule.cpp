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

// A name, then the list of its parts: the read of a rule and of a rule set.
// The first failing member is logged with the record's name and returned.
template <class Element, class List, class Add>
Code ReadNamed(const ovwebtools::JsonReader& reader, const char* record, std::string& name,
               const char* listName, List& list, Add add, const char* listStep) {
    Code code = ReadText(reader, "name", name);
    if (code != kOk) {
        LogParseFailure(record, code, "reader >> ovwebtools::ByName(\"name\", m_name)");
        return code;
    }
    code = ReadList<Element>(reader, listName, list, add);
    if (code != kOk) LogParseFailure(record, code, listStep);
    return code;
}

// A named object's name; a null one stays empty and is logged.
void TakeName(const char* name, std::string& target, const char* invalid) {
    if (name == nullptr) {
        ovwebtools::Log(ovwebtools::kLogMinor, "%s", invalid);
        return;
    }
    target = name;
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
    TakeName(name, m_name, "Invalid name for Rule");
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
    return ReadNamed<Action>(
        reader, "Rule", m_name, "actions", m_actions,
        [this](const Action& action) { m_actions.push_back(action); },
        "reader >> ovwebtools::ByName(\"actions\", m_actions)");
}

RuleSet::RuleSet(const char* name) {
    TakeName(name, m_name, "Invalid name for RuleSet");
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
    return ReadNamed<Rule>(
        reader, "RuleSet", m_name, "rules", m_rules, [this](const Rule& rule) { AddRule(rule); },
        "reader >> ovwebtools::ByName(\"rules\", m_rules)");
}

}  // namespace iap
