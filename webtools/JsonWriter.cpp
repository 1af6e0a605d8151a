#include "webtools/JsonWriter.h"

#include <json/json.h>

#include "webtools/JsonText.h"

namespace ovwebtools {

JsonWriter::JsonWriter() : m_own(std::make_unique<Json::Value>()), m_value(m_own.get()) {}

JsonWriter::JsonWriter(JsonWriter& parent, const char* name) {
    if (name == nullptr) {
        // Nowhere to write: the child writes into a value of its own.
        m_own = std::make_unique<Json::Value>();
        m_value = m_own.get();
        return;
    }
    parent.MakeObject();
    m_value = &(*parent.m_value)[name];
}

JsonWriter::~JsonWriter() = default;

Json::Value& JsonWriter::GetValue() {
    return *m_value;
}

const Json::Value& JsonWriter::GetValue() const {
    return *m_value;
}

void JsonWriter::MakeObject() {
    if (!m_value->isObject()) *m_value = Json::Value(Json::objectValue);
}

namespace {

ResultCode Assign(Json::Value& target, Json::Value value) {
    target = std::move(value);
    return kOk;
}

}  // namespace

ResultCode JsonWriter::write(const std::string& text) {
    return Assign(*m_value, Json::Value(text));
}

ResultCode JsonWriter::write(const char* text) {
    return text != nullptr ? Assign(*m_value, Json::Value(text)) : kErrorBadArgument;
}

ResultCode JsonWriter::write(int value) {
    return Assign(*m_value, Json::Value(value));
}

ResultCode JsonWriter::write(unsigned value) {
    return Assign(*m_value, Json::Value(value));
}

ResultCode JsonWriter::write(std::int64_t value) {
    return Assign(*m_value, Json::Value(static_cast<Json::Int64>(value)));
}

ResultCode JsonWriter::write(std::uint64_t value) {
    return Assign(*m_value, Json::Value(static_cast<Json::UInt64>(value)));
}

ResultCode JsonWriter::write(double value) {
    return Assign(*m_value, Json::Value(value));
}

ResultCode JsonWriter::write(bool value) {
    return Assign(*m_value, Json::Value(value));
}

ResultCode JsonWriter::InsertValue(const std::string& name, Json::Value value) {
    MakeObject();
    return Assign((*m_value)[name], std::move(value));
}

ResultCode JsonWriter::insert(const std::string& name, const std::string& text) {
    return InsertValue(name, Json::Value(text));
}

ResultCode JsonWriter::insert(const std::string& name, const char* text) {
    return text != nullptr ? InsertValue(name, Json::Value(text)) : kErrorBadArgument;
}

ResultCode JsonWriter::insert(const std::string& name, int value) {
    return InsertValue(name, Json::Value(value));
}

ResultCode JsonWriter::insert(const std::string& name, unsigned value) {
    return InsertValue(name, Json::Value(value));
}

ResultCode JsonWriter::insert(const std::string& name, std::int64_t value) {
    return InsertValue(name, Json::Value(static_cast<Json::Int64>(value)));
}

ResultCode JsonWriter::insert(const std::string& name, std::uint64_t value) {
    return InsertValue(name, Json::Value(static_cast<Json::UInt64>(value)));
}

ResultCode JsonWriter::insert(const std::string& name, double value) {
    return InsertValue(name, Json::Value(value));
}

ResultCode JsonWriter::insert(const std::string& name, bool value) {
    return InsertValue(name, Json::Value(value));
}

ResultCode JsonWriter::insert(const std::string& name, const JsonWriter& value) {
    // Copied first: `value` may be a child of this writer.
    return InsertValue(name, Json::Value(*value.m_value));
}

ResultCode JsonWriter::insertAll(const std::map<std::string, CustomArgument>& members) {
    MakeObject();
    for (const auto& [name, argument] : members) {
        if (argument.GetKind() == CustomArgument::Kind::Text) {
            (*m_value)[name] = Json::Value(argument.GetText());
            continue;
        }
        const std::string& text = argument.GetText();
        Json::Value value;
        if (!ParseJson(text.data(), text.data() + text.size(), value)) return kErrorBadArgument;
        if (argument.GetKind() == CustomArgument::Kind::Integer && !value.isIntegral())
            return kErrorBadArgument;
        (*m_value)[name] = std::move(value);
    }
    return kOk;
}

ResultCode JsonWriter::insertRawList(const std::vector<std::pair<std::string, std::string>>& members) {
    MakeObject();
    for (const auto& [name, text] : members) {
        Json::Value value;
        if (!ParseJson(text.data(), text.data() + text.size(), value)) return kErrorBadArgument;
        (*m_value)[name] = std::move(value);
    }
    return kOk;
}

ResultCode JsonWriter::makeArray() {
    if (!m_value->isArray()) *m_value = Json::Value(Json::arrayValue);
    return kOk;
}

ResultCode JsonWriter::append(const JsonWriter& element) {
    Json::Value copy = *element.m_value;
    makeArray();
    m_value->append(std::move(copy));
    return kOk;
}

bool JsonWriter::IsObject() const {
    return m_value->isObject();
}

bool JsonWriter::IsArray() const {
    return m_value->isArray();
}

std::string JsonWriter::ToString() const {
    return CompactJson(*m_value);
}

ResultCode JsonWriter::ToString(std::string& text) const {
    text = CompactJson(*m_value);
    text += '\n';
    return kOk;
}

}  // namespace ovwebtools
