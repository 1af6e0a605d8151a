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

ResultCode JsonWriter::write(const std::string& text) {
    *m_value = Json::Value(text);
    return kOk;
}

ResultCode JsonWriter::write(const char* text) {
    if (text == nullptr) return kErrorBadArgument;
    *m_value = Json::Value(text);
    return kOk;
}

ResultCode JsonWriter::write(int value) {
    *m_value = Json::Value(value);
    return kOk;
}

ResultCode JsonWriter::write(unsigned value) {
    *m_value = Json::Value(value);
    return kOk;
}

ResultCode JsonWriter::write(std::int64_t value) {
    *m_value = Json::Value(static_cast<Json::Int64>(value));
    return kOk;
}

ResultCode JsonWriter::write(std::uint64_t value) {
    *m_value = Json::Value(static_cast<Json::UInt64>(value));
    return kOk;
}

ResultCode JsonWriter::write(double value) {
    *m_value = Json::Value(value);
    return kOk;
}

ResultCode JsonWriter::write(bool value) {
    *m_value = Json::Value(value);
    return kOk;
}

ResultCode JsonWriter::insert(const std::string& name, const std::string& text) {
    MakeObject();
    (*m_value)[name] = Json::Value(text);
    return kOk;
}

ResultCode JsonWriter::insert(const std::string& name, const char* text) {
    if (text == nullptr) return kErrorBadArgument;
    MakeObject();
    (*m_value)[name] = Json::Value(text);
    return kOk;
}

ResultCode JsonWriter::insert(const std::string& name, int value) {
    MakeObject();
    (*m_value)[name] = Json::Value(value);
    return kOk;
}

ResultCode JsonWriter::insert(const std::string& name, unsigned value) {
    MakeObject();
    (*m_value)[name] = Json::Value(value);
    return kOk;
}

ResultCode JsonWriter::insert(const std::string& name, std::int64_t value) {
    MakeObject();
    (*m_value)[name] = Json::Value(static_cast<Json::Int64>(value));
    return kOk;
}

ResultCode JsonWriter::insert(const std::string& name, std::uint64_t value) {
    MakeObject();
    (*m_value)[name] = Json::Value(static_cast<Json::UInt64>(value));
    return kOk;
}

ResultCode JsonWriter::insert(const std::string& name, double value) {
    MakeObject();
    (*m_value)[name] = Json::Value(value);
    return kOk;
}

ResultCode JsonWriter::insert(const std::string& name, bool value) {
    MakeObject();
    (*m_value)[name] = Json::Value(value);
    return kOk;
}

ResultCode JsonWriter::insert(const std::string& name, const JsonWriter& value) {
    // Copied first: `value` may be a child of this writer.
    Json::Value copy = *value.m_value;
    MakeObject();
    (*m_value)[name] = std::move(copy);
    return kOk;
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
