#include "webtools/JsonReader.h"

#include <json/json.h>

#include <cstring>
#include <exception>
#include <memory>
#include <string_view>

#include "webtools/JsonParse.h"
#include "webtools/JsonText.h"

namespace ovwebtools {

namespace {

// A hostile answer nests deeper than any of ours: jsoncpp's stack limit.
constexpr int kNestingLimit = 256;

const Json::Value& NullValue() {
    static const Json::Value kNull;
    return kNull;
}

std::unique_ptr<Json::CharReader> MakeCharReader() {
    Json::CharReaderBuilder builder;
    builder["stackLimit"] = kNestingLimit;
    return std::unique_ptr<Json::CharReader>(builder.newCharReader());
}

const Json::StreamWriterBuilder& CompactBuilder() {
    static const Json::StreamWriterBuilder kBuilder = [] {
        Json::StreamWriterBuilder builder;
        builder["indentation"] = "";
        builder["commentStyle"] = "None";
        builder["emitUTF8"] = true;
        return builder;
    }();
    return kBuilder;
}

bool IsIntegerKind(const Json::Value& value) {
    return value.type() == Json::intValue || value.type() == Json::uintValue;
}

}  // namespace

bool ParseJson(const char* begin, const char* end, Json::Value& value) {
    // A reader per thread: parsing keeps state in the reader.
    thread_local const std::unique_ptr<Json::CharReader> reader = MakeCharReader();
    try {
        std::string errors;
        if (reader->parse(begin, end, &value, &errors)) return true;
    } catch (const std::exception&) {
        // Past the nesting limit jsoncpp throws; the text is refused like any other.
    }
    value = Json::Value();
    return false;
}

bool ReadJson(std::string_view text, Json::Value& value, const JsonRules& rules) {
    value = Json::Value();
    if (text.empty()) return false;
    try {
        Json::CharReaderBuilder builder;
        builder["stackLimit"] = rules.nestingLimit;
        builder["allowComments"] = rules.comments;
        builder["collectComments"] = false;
        builder["failIfExtra"] = rules.failIfExtra;
        builder["rejectDupKeys"] = rules.rejectDupKeys;
        builder["strictRoot"] = rules.strictRoot;
        const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        std::string errors;
        if (reader->parse(text.data(), text.data() + text.size(), &value, &errors)) return true;
    } catch (const std::exception&) {
        // Past the nesting limit jsoncpp throws; refused like any other text.
    }
    value = Json::Value();
    return false;
}

std::string CompactJson(const Json::Value& value) {
    return Json::writeString(CompactBuilder(), value);
}

struct JsonReader::Iterator::Items {
    std::vector<const Json::Value*> values;
    std::vector<std::string> names;
};

JsonReader JsonReader::Iterator::operator*() const {
    if (!m_items || m_index >= m_items->values.size()) return JsonReader();
    return JsonReader(m_root, m_items->values[m_index]);
}

const std::string& JsonReader::Iterator::key() const {
    static const std::string kNone;
    if (!m_items || m_index >= m_items->names.size()) return kNone;
    return m_items->names[m_index];
}

JsonReader::Iterator& JsonReader::Iterator::operator++() {
    ++m_index;
    return *this;
}

JsonReader::Iterator JsonReader::Iterator::operator++(int) {
    Iterator before = *this;
    ++m_index;
    return before;
}

JsonReader::JsonReader() = default;

JsonReader::JsonReader(const std::string& text) {
    parse(text);
}

JsonReader::JsonReader(const char* text) {
    parse(text);
}

JsonReader::JsonReader(std::shared_ptr<const Json::Value> root, const Json::Value* value)
    : m_root(std::move(root)), m_value(value) {
    if (m_value != nullptr && m_value->isNull()) m_value = nullptr;
}

JsonReader::JsonReader(const JsonReader& other) = default;
JsonReader& JsonReader::operator=(const JsonReader& other) = default;
JsonReader::~JsonReader() = default;

ResultCode JsonReader::parse(const std::string& text) {
    return Load(text.data(), text.data() + text.size()) ? kOk : kErrorBadArgument;
}

ResultCode JsonReader::parse(const char* text) {
    if (text == nullptr) {
        m_root.reset();
        m_value = nullptr;
        return kErrorBadArgument;
    }
    return Load(text, text + std::strlen(text)) ? kOk : kErrorBadArgument;
}

bool JsonReader::Load(const char* begin, const char* end) {
    auto document = std::make_shared<Json::Value>();
    const bool parsed = ParseJson(begin, end, *document);
    m_root = std::move(document);
    m_value = parsed && !m_root->isNull() ? m_root.get() : nullptr;
    return parsed;
}

bool JsonReader::IsValid() const {
    return m_value != nullptr;
}

bool JsonReader::IsObject() const {
    return m_value != nullptr && m_value->isObject();
}

bool JsonReader::IsArray() const {
    return m_value != nullptr && m_value->isArray();
}

unsigned JsonReader::size() const {
    return IsObject() || IsArray() ? m_value->size() : 0;
}

bool JsonReader::HasMember(const char* name) const {
    return name != nullptr && IsObject() && m_value->find(name, name + std::strlen(name)) != nullptr;
}

JsonReader JsonReader::operator[](const char* name) const {
    if (name == nullptr || !IsObject()) return JsonReader();
    return JsonReader(m_root, m_value->find(name, name + std::strlen(name)));
}

JsonReader JsonReader::operator[](int index) const {
    if (!IsArray() || index < 0 || static_cast<unsigned>(index) >= m_value->size()) return JsonReader();
    return JsonReader(m_root, &(*m_value)[static_cast<Json::ArrayIndex>(index)]);
}

JsonReader::Iterator JsonReader::begin() const {
    Iterator it;
    if (!IsObject() && !IsArray()) return it;
    auto items = std::make_shared<Iterator::Items>();
    items->values.reserve(m_value->size());
    const bool object = m_value->isObject();
    // Object members iterate in their map's order: by name, byte by byte.
    for (auto member = m_value->begin(); member != m_value->end(); ++member) {
        items->values.push_back(&*member);
        if (object) items->names.push_back(member.name());
    }
    it.m_root = m_root;
    it.m_items = std::move(items);
    return it;
}

JsonReader::Iterator JsonReader::end() const {
    Iterator it;
    it.m_index = size();
    return it;
}

ResultCode JsonReader::read(std::string& target) const {
    if (m_value == nullptr) return kErrorWrongState;
    if (!m_value->isString()) return kErrorBadArgument;
    target = m_value->asString();
    return kOk;
}

namespace {

// An integer read: the value must be a JSON integer that `fits` the target.
template <class T>
ResultCode ReadInteger(const Json::Value* value, bool (Json::Value::*fits)() const,
                       T (Json::Value::*get)() const, T& target) {
    if (value == nullptr) return kErrorWrongState;
    if (!IsIntegerKind(*value) || !(value->*fits)()) return kErrorBadArgument;
    target = (value->*get)();
    return kOk;
}

}  // namespace

ResultCode JsonReader::read(int& target) const {
    return ReadInteger<int>(m_value, &Json::Value::isInt, &Json::Value::asInt, target);
}

ResultCode JsonReader::read(unsigned& target) const {
    return ReadInteger<unsigned>(m_value, &Json::Value::isUInt, &Json::Value::asUInt, target);
}

ResultCode JsonReader::read(std::int64_t& target) const {
    return ReadInteger<std::int64_t>(m_value, &Json::Value::isInt64, &Json::Value::asInt64, target);
}

ResultCode JsonReader::read(std::uint64_t& target) const {
    return ReadInteger<std::uint64_t>(m_value, &Json::Value::isUInt64, &Json::Value::asUInt64, target);
}

ResultCode JsonReader::read(bool& target) const {
    if (m_value == nullptr) return kErrorWrongState;
    if (!m_value->isBool()) return kErrorBadArgument;
    target = m_value->asBool();
    return kOk;
}

ResultCode JsonReader::read(double& target) const {
    if (m_value == nullptr) return kErrorWrongState;
    if (!IsIntegerKind(*m_value) && m_value->type() != Json::realValue) return kErrorBadArgument;
    target = m_value->asDouble();
    return kOk;
}

ResultCode JsonReader::read(std::map<std::string, std::string>& members) const {
    if (!IsObject()) return kErrorWrongState;
    members.clear();
    for (auto member = m_value->begin(); member != m_value->end(); ++member) {
        members[member.name()] = CompactJson(*member);
    }
    return kOk;
}

ResultCode JsonReader::readMembersExcept(const char* const* begin, const char* const* end,
                                         std::vector<std::pair<std::string, std::string>>& members) const {
    if (!IsObject()) return kErrorWrongState;
    if (begin == nullptr || end == nullptr || end < begin) return kErrorBadArgument;
    for (const char* const* name = begin; name != end; ++name) {
        if (*name == nullptr) return kErrorBadArgument;
    }
    for (auto member = m_value->begin(); member != m_value->end(); ++member) {
        const std::string name = member.name();
        bool excluded = false;
        for (const char* const* skip = begin; skip != end && !excluded; ++skip) excluded = name == *skip;
        if (!excluded) members.emplace_back(name, CompactJson(*member));
    }
    return kOk;
}

std::string JsonReader::ToString() const {
    return CompactJson(GetValue());
}

ResultCode JsonReader::ToString(std::string& text) const {
    text = ToString();
    return kOk;
}

const Json::Value& JsonReader::GetValue() const {
    return m_value != nullptr ? *m_value : NullValue();
}

}  // namespace ovwebtools
