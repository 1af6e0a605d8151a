/*
 * Holds the life of a single marketing action, from its JSON element to the events it dispatches.
 * Initialize fills the type, frequency, limits, data object and pointcuts, and is strict about
 * number kinds. TryArm then chains MatchesPointcut and CheckLimits and sets a flag, which Execute
 * consumes later. The list of impressions, oldest first, ties the rest together: Execute appends
 * to it, CheckLimits reads and prunes it, and SaveImpressions and LoadImpressions carry it over a
 * restart.
 */
#include "lib/zephra/source/CrmAction.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace zephra {

namespace {

// Shared by the actions built without an environment. Both of its functions are empty, which sends
// Now and CheckLimits to the system clock and std::rand.
const CrmActionEnvironment& DefaultEnvironment() {
    static const CrmActionEnvironment environment;
    return environment;
}

const Json::Value* StringMember(const Json::Value& value, const char* name) {
    const Json::Value* member = JsonMember(value, name);
    return member != nullptr && member->isString() ? member : nullptr;
}

// The JSON reader's number kinds: a number without a decimal point or an
// exponent is an integer when it fits 32 signed bits and unsigned when it
// fits 32 unsigned ones; everything else is real.
enum class NumberKind { kNone, kInteger, kUnsigned, kReal };

// Integers outside both 32-bit ranges count as real: 3000000000 is kUnsigned, 5000000000 is kReal.
// Booleans and strings give kNone, so they never pass for numbers.
NumberKind KindOf(const Json::Value& value) {
    switch (value.type()) {
        case Json::realValue:
            return NumberKind::kReal;
        case Json::intValue:
        case Json::uintValue:
            if (value.isInt()) return NumberKind::kInteger;
            return value.isUInt() ? NumberKind::kUnsigned : NumberKind::kReal;
        default:
            return NumberKind::kNone;
    }
}

// Leaves out untouched on failure. Real and unsigned numbers are refused too, so 5.0 or 3000000000
// does not pass where 5 does.
bool IntegerMember(const Json::Value& value, const char* name, std::int32_t& out) {
    const Json::Value* member = JsonMember(value, name);
    if (member == nullptr || KindOf(*member) != NumberKind::kInteger) return false;
    out = member->asInt();
    return true;
}

int TypeCode(const std::string& name) {
    static const struct {
        const char* name;
        int code;
    } kTypes[] = {
        {"popup", CrmAction::kPopup},
        {"ad_non_game_popups", CrmAction::kAdNonGamePopups},
        {"ad_3rd_party", CrmAction::kAd3rdParty},
        {"give_object", CrmAction::kGiveObject},
        {"launch_url", CrmAction::kLaunchUrl},
        {"launch_store", CrmAction::kLaunchStore},
        {"log_event", CrmAction::kLogEvent},
    };
    // The match is exact and case-sensitive. 0 is no type's code, which lets Initialize use it as
    // the mark of an unknown name.
    for (const auto& type : kTypes)
        if (name == type.name) return type.code;
    return 0;
}

// The elements' texts joined with "-": a string itself, a boolean "true" or
// "false", anything else nothing.
std::string JoinTags(const Json::Value& tags) {
    std::string joined;
    bool first = true;
    for (const Json::Value& tag : tags) {
        // The separator depends on the position, not on the text: ["a", 3, "b"] gives "a--b",
        // since the number adds nothing between its two dashes.
        if (!first) joined += '-';
        first = false;
        if (tag.isString())
            joined += tag.asString();
        else if (tag.isBool())
            joined += tag.asBool() ? "true" : "false";
    }
    return joined;
}

// The digits at the start of a text of at most 9 characters (no sign); 0
// for a longer text or one without a leading digit.
std::int32_t ConditionNumber(const std::string& text) {
    // Nine digits reach at most 999999999, so the sum below cannot overflow 32 signed bits. The
    // length counts trailing characters as well: "12 coins" gives 12, "12 gold coins" gives 0.
    if (text.size() > 9) return 0;
    std::int32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
    }
    return value;
}

// A stored impression: integers as they are, reals toward zero, booleans 0
// or 1; anything else, and what does not fit 32 signed bits, 0.
std::int32_t ImpressionValue(const Json::Value& value) {
    if (value.isBool()) return value.asBool() ? 1 : 0;
    if (value.isInt()) return value.asInt();
    if (value.type() == Json::realValue) {
        const double real = value.asDouble();
        // The bounds are open because the cast drops the fraction: -2147483648.5 still becomes
        // -2147483648. A value outside them must not reach the cast, whose result would be
        // undefined.
        if (real > -2147483649.0 && real < 2147483648.0) return static_cast<std::int32_t>(real);
    }
    return 0;
}

// now - then >= interval, on 32 unsigned bits.
bool Elapsed(std::int32_t now, std::int32_t then, std::int32_t interval) {
    // The unsigned difference stays right when the 32-bit clock wraps. A stamp later than now
    // gives a huge difference: now 100 and then 110 make 4294967286, so ordinary intervals count
    // as elapsed.
    return static_cast<std::uint32_t>(now) - static_cast<std::uint32_t>(then) >=
           static_cast<std::uint32_t>(interval);
}

}  // namespace

// The pointer refers into value and is good only while value lives and keeps that member.
const Json::Value* JsonMember(const Json::Value& value, const char* name) {
    if (!value.isObject()) return nullptr;
    return value.find(name, name + std::strlen(name));
}

CrmAction::CrmAction(const CrmActionEnvironment* environment)
    : m_environment(environment != nullptr ? environment : &DefaultEnvironment()),
      m_data(Json::objectValue) {}

// The first invalid part ends the work and leaves the object half filled, so an action that did
// not return kOk is to be discarded, as CrmManager::LoadActions does.
int CrmAction::Initialize(const Json::Value& element) {
    const Json::Value* id = StringMember(element, "id");
    if (id == nullptr) return kInvalid;
    m_id = id->asString();

    const Json::Value* type = StringMember(element, "type");
    if (type == nullptr) return kInvalid;
    m_typeName = type->asString();
    m_type = TypeCode(m_typeName);
    // A type of another name would dispatch an event nobody defined.
    if (m_type == 0) return kInvalid;
    m_data["crm_action_type"] = m_type;

    const Json::Value* frequency = JsonMember(element, "frequency");
    // Only a number of kind kReal passes: 1.0 is accepted, while a plain 1 is an integer and makes
    // the action invalid.
    if (frequency == nullptr || KindOf(*frequency) != NumberKind::kReal) return kInvalid;
    m_frequency = frequency->asDouble();

    const Json::Value* limits = JsonMember(element, "limit");
    // A missing "limit", or one that is not an array, means no limits. Inside an array each entry
    // must carry both integers, or the whole action is refused.
    if (limits != nullptr && limits->isArray()) {
        for (const Json::Value& limit : *limits) {
            CrmImpressionLimit parsed;
            if (!IntegerMember(limit, "max", parsed.max) ||
                !IntegerMember(limit, "interval", parsed.interval))
                return kInvalid;
            m_limits.push_back(parsed);
        }
    }

    switch (m_type) {
        case kPopup: {
            const Json::Value* popup = StringMember(element, "popup_id");
            if (popup == nullptr) return kInvalid;
            m_data["popup_id"] = *popup;
            break;
        }
        case kAdNonGamePopups:
        case kAd3rdParty: {
            const Json::Value* tags = JsonMember(element, "tags");
            if (tags == nullptr || !tags->isArray()) return kInvalid;
            // For ["gold", "vip"] the first type stores "tags_gold-vip", the second "gold-vip".
            // The joined text then serves as the page id, and CrmManager::OnPopupClick looks for
            // "tags" in it.
            m_data["tags"] = (m_type == kAdNonGamePopups ? "tags_" : "") + JoinTags(*tags);
            break;
        }
        case kGiveObject: {
            const Json::Value* item = StringMember(element, "item");
            std::int32_t quantity = 0;
            if (item == nullptr || !IntegerMember(element, "quantity", quantity)) return kInvalid;
            m_data["item"] = *item;
            // Stored unsigned, so a quantity of -1 in the element becomes 4294967295 in the event.
            m_data["quantity"] = Json::UInt(static_cast<std::uint32_t>(quantity));
            break;
        }
        case kLaunchUrl: {
            const Json::Value* url = StringMember(element, "url");
            if (url == nullptr) return kInvalid;
            m_data["url"] = *url;
            break;
        }
        // kLaunchStore and kLogEvent need no member of their own; their data holds the type code
        // and, once armed, the pointcut.
        default:
            break;
    }

    const Json::Value* pointcuts = JsonMember(element, "pointcuts");
    // Without an array m_pointcuts stays null, and MatchesPointcut then refuses every name.
    if (pointcuts != nullptr && pointcuts->isArray()) m_pointcuts = *pointcuts;
    return kOk;
}

// The match comes first because CheckLimits has effects: it prunes impressions and uses up a draw.
// A refused attempt leaves an earlier arming in place, and a second success before Execute only
// replaces the pointcut id, so the action still runs once.
int CrmAction::TryArm(const std::string& pointcut, const Json::Value& params) {
    if (MatchesPointcut(pointcut, params) != kOk) return kNotArmed;
    if (CheckLimits() != kOk) return kNotArmed;
    m_armed = true;
    m_data["pointcut_id"] = pointcut;
    return kOk;
}

int CrmAction::MatchesPointcut(const std::string& pointcut, const Json::Value& params) const {
    if (!m_pointcuts.isArray()) return kNotArmed;
    bool matched = false;
    for (const Json::Value& entry : m_pointcuts) {
        const Json::Value* name = StringMember(entry, "name");
        if (name == nullptr || name->asString() != pointcut) continue;
        const Json::Value* conditions = JsonMember(entry, "conditions");
        // Conditions that are missing, empty or not an array put the entry on the unconditional
        // path. That path does not stop the loop, so later entries of the same name are still
        // looked at.
        if (conditions != nullptr && conditions->isArray() && !conditions->empty()) {
            // A later entry of the same name with failing conditions undoes
            // an earlier match without conditions.
            matched = EvaluateConditions(*conditions, params);
            if (matched) break;
        } else {
            matched = true;
        }
    }
    return matched ? kOk : kNotArmed;
}

// Works in three steps: prune, draw, then test each limit. Pruning happens even when the draw
// refuses the run.
int CrmAction::CheckLimits() {
    const std::int32_t now = Now();
    if (!m_limits.empty()) {
        while (!m_impressions.empty()) {
            const std::int32_t oldest = m_impressions.front();
            bool needed = false;
            // An impression may go only when every limit's interval has passed since it. The list
            // is in time order as Execute appends, so the loop stops at the first one still
            // needed.
            for (const CrmImpressionLimit& limit : m_limits)
                needed = needed || !Elapsed(now, oldest, limit.interval);
            if (needed) break;
            m_impressions.pop_front();
        }
    }

    const int drawn = m_environment->draw ? m_environment->draw() : std::rand();
    // Brings a negative draw into 0 to 99 as well: -7 % 100 is -7, which becomes 93. With a
    // frequency of 0.25 the values 0 to 24 pass; 0.0 never passes and 1.0 always does.
    const int r = (drawn % 100 + 100) % 100;
    if (r / 100.0 >= m_frequency) return kNotArmed;

    for (const CrmImpressionLimit& limit : m_limits) {
        // Must come before the index below, where a max of 0 would point one past the last
        // impression.
        if (limit.max == 0) return kNotArmed;
        const std::uint32_t max = static_cast<std::uint32_t>(limit.max);
        if (max <= m_impressions.size()) {
            // The run that is max places from the end decides. With max 2, interval 60 and
            // impressions 50 and 80, t is 50: at 100 only 50 seconds have passed and the action is
            // refused, at 110 it may run.
            const std::int32_t t = m_impressions[m_impressions.size() - max];
            if (!Elapsed(now, t, limit.interval)) return kNotArmed;
        }
    }
    return kOk;
}

// Splits each text at spaces into a key, an operator and a value, for example "level > 10". A
// condition that is not a string fails the whole set at once.
bool CrmAction::EvaluateConditions(const Json::Value& conditions, const Json::Value& params) {
    if (!conditions.isArray()) return false;
    bool all = true;
    for (const Json::Value& condition : conditions) {
        if (!condition.isString()) return false;
        const std::string text = condition.asString();
        std::size_t at = text.find_first_not_of(' ');
        // npos is turned into the text's length here and below, because substr throws when its
        // start lies past the end.
        if (at == std::string::npos) at = text.size();
        std::size_t end = std::min(text.find(' ', at), text.size());
        const std::string key = text.substr(at, end - at);
        at = std::min(text.find_first_not_of(' ', end), text.size());
        end = std::min(text.find(' ', at), text.size());
        const std::string op = text.substr(at, end - at);
        // Fewer than three words: no operator or no value, which never holds.
        const bool complete = !key.empty() && !op.empty() && end < text.size();
        // The check of complete guards substr, as end + 1 would lie past the end of a text without
        // a value. The value is everything after one space, so "item == gold bar" compares with
        // "gold bar".
        const bool holds = complete && EvaluateCondition(key, op, text.substr(end + 1), params);
        all = all && holds;
    }
    return all;
}

bool CrmAction::EvaluateCondition(const std::string& key, const std::string& op, const std::string& value,
                                  const Json::Value& params) {
    const Json::Value* member =
        params.isObject() ? params.find(key.data(), key.data() + key.size()) : nullptr;
    // A missing parameter fails under every operator, "!=" included.
    if (member == nullptr) return false;
    // The parameter's kind picks the comparison, not the condition's text. Reals and integers
    // beyond 32 signed bits match no branch and end in false.
    if (KindOf(*member) == NumberKind::kInteger) {
        const std::int32_t n = member->asInt();
        const std::int32_t v = ConditionNumber(value);
        if (op == ">") return n > v;
        if (op == "==") return n == v;
        if (op == "<") return n < v;
        if (op == "!=") return n != v;
        return false;
    }
    if (member->isBool()) {
        // Any value other than "true" counts as false, so "resumed == no" holds when resumed is
        // false.
        const bool t = value == "true";
        if (op == "==") return member->asBool() == t;
        if (op == "!=") return member->asBool() != t;
        return false;
    }
    if (member->isString()) {
        if (op == "==") return member->asString() == value;
        if (op == "!=") return member->asString() != value;
        return false;
    }
    return false;
}

// The flag is cleared and the impression recorded before the dispatch, so a listener already sees
// this run in the state. An action that is not armed returns kOk without effect, which lets the
// manager call this on each update.
int CrmAction::Execute() {
    if (!m_armed) return kOk;
    m_armed = false;
    m_impressions.push_back(Now());
    CapImpressions();
    Dispatch(m_type, true, m_data);
    // A gift sends two events: its own with the item, then a log event whose record wraps the same
    // values under "data".
    if (m_type == kGiveObject) {
        Json::Value record(Json::objectValue);
        record["type"] = kRewardRecord;
        Json::Value& data = record["data"];
        data["pointcut_id"] = m_data["pointcut_id"];
        data["reward_name"] = m_data["item"];
        data["reward_amount"] = m_data["quantity"];
        Dispatch(kLogEvent, true, record);
    }
    m_data["pointcut_id"] = "";
    return kOk;
}

Json::Value CrmAction::SaveImpressions() const {
    if (m_impressions.empty()) return Json::Value();
    Json::Value entry(Json::objectValue);
    entry["id"] = m_id;
    Json::Value& impressions = entry["impressions"] = Json::Value(Json::arrayValue);
    for (std::int32_t impression : m_impressions) impressions.append(impression);
    return entry;
}

// An entry without a string id, or an action with an empty id, skips the comparison and the entry
// is taken. Once taken it replaces the history, so an entry without an "impressions" array empties
// it.
int CrmAction::LoadImpressions(const Json::Value& entry) {
    if (!entry.isObject()) return kNotTaken;
    const Json::Value* id = StringMember(entry, "id");
    if (id != nullptr && !m_id.empty() && id->asString() != m_id) return kNotTaken;
    m_impressions.clear();
    const Json::Value* impressions = JsonMember(entry, "impressions");
    if (impressions != nullptr && impressions->isArray())
        for (const Json::Value& impression : *impressions)
            m_impressions.push_back(ImpressionValue(impression));
    CapImpressions();
    return kOk;
}

// Keeps the low 32 bits of the clock; Elapsed works on differences and needs no more.
std::int32_t CrmAction::Now() const {
    const std::int64_t seconds =
        m_environment->now ? m_environment->now() : static_cast<std::int64_t>(std::time(nullptr));
    return static_cast<std::int32_t>(seconds);
}

// Drops from the front, so the newest runs stay. Limits with max 3 and 10 keep 10, a lone max of 0
// keeps none, and a lone negative max falls back to kImpressionsWithoutLimits.
void CrmAction::CapImpressions() {
    // The limits look back at most `max` runs; more would only grow the file.
    std::int64_t cap = -1;
    for (const CrmImpressionLimit& limit : m_limits)
        if (limit.max >= 0 && limit.max > cap) cap = limit.max;
    if (cap < 0) cap = kImpressionsWithoutLimits;
    while (m_impressions.size() > static_cast<std::uint64_t>(cap)) m_impressions.pop_front();
}

}  // namespace zephra
