#pragma once
// The records' typed fields and how they move through the JSON reader and
// writer: `reader >> ByName("name", field)` and `writer << ByName("name",
// field)`, by these rules (codes of webtools/ResultCodes.h):
//
//   rule      not an object  absent      null        wrong type  otherwise
//   required  0x80000003     0x80000002  0x80000003  0x80000002  stored, set, 0
//   optional  0, unset       0, unset    0, unset    0x80000002  stored, set, 0
//
// A plain value (no wrapper) and a record with its own `read` follow the
// required rule. Writing makes the writer's value an object; a required field
// that is not set answers 0x80000002 and writes nothing, an unset optional
// one writes nothing. No validator runs inside reads or writes: records check
// their values themselves.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "webtools/Codecs.h"
#include "webtools/CustomArgument.h"
#include "webtools/JsonReader.h"
#include "webtools/JsonWriter.h"
#include "webtools/ResultCodes.h"

namespace ovwebtools {

// Accepts every value.
struct NoValidator {
    template <class T>
    static bool IsValid(const T&) {
        return true;
    }
};

// A text is valid when it is not empty.
struct StringValidator {
    static bool IsValid(const std::string& text) { return !text.empty(); }
};

// The text of a field's value, as the dumps print it.
struct AttributeFormatter {
    static std::string Format(const std::string& value) { return value; }
    static std::string Format(bool value) { return ovwebtools::ToString(value); }
    static std::string Format(int value) { return ovwebtools::ToString(value); }
    static std::string Format(unsigned value) { return std::to_string(value); }
    static std::string Format(std::int64_t value) { return std::to_string(value); }
    static std::string Format(std::uint64_t value) { return std::to_string(value); }
    static std::string Format(double value) { return ovwebtools::ToString(value, 2); }
};

// A value plus its "set" flag.
template <class T, class Validator = NoValidator, class Formatter = AttributeFormatter>
class ArgumentWrapper {
public:
    using ValueType = T;

    ArgumentWrapper() = default;
    explicit ArgumentWrapper(T value) : m_value(std::move(value)), m_set(true) {}

    const T& Get() const { return m_value; }
    T& Get() { return m_value; }
    void Set(T value) {
        m_value = std::move(value);
        m_set = true;
    }
    void Unset() { m_set = false; }
    bool IsSet() const { return m_set; }
    // Set, and the validator accepts the value.
    bool IsValid() const { return m_set && Validator::IsValid(m_value); }
    // The value as text (a text-valued field gives its text).
    std::string ToString() const { return Formatter::Format(m_value); }

private:
    T m_value{};
    bool m_set = false;
};

template <class T, class Validator = NoValidator, class Formatter = AttributeFormatter>
class RequiredArgument : public ArgumentWrapper<T, Validator, Formatter> {
public:
    static constexpr bool kRequired = true;
    using ArgumentWrapper<T, Validator, Formatter>::ArgumentWrapper;
};

template <class T, class Validator = NoValidator, class Formatter = AttributeFormatter>
class OptionalArgument : public ArgumentWrapper<T, Validator, Formatter> {
public:
    static constexpr bool kRequired = false;
    using ArgumentWrapper<T, Validator, Formatter>::ArgumentWrapper;
};

// The element `index` of an array reader, read into `value`: the reader must
// hold an array (else 0x80000003) and the index be inside it (else 0x80000002).
template <class T>
struct IndexedValuePair {
    int index;
    T& value;
};

template <class T>
IndexedValuePair<T> IndexedValue(int index, T& value) {
    return {index, value};
}

// Every member of an object reader whose name is not in `names`, stored into
// `members` (texts and integers as text, other kinds as JSON text):
// 0x80000003 when the reader is not an object, 0x80000002 for a null name in
// the list or a member whose value is null (members before it are stored).
struct ExcludeItems {
    ExcludeItems(const std::vector<const char*>& names, std::map<std::string, CustomArgument>& target)
        : begin(names.data()), end(names.data() + names.size()), members(target) {}
    template <std::size_t N>
    ExcludeItems(const char* const (&names)[N], std::map<std::string, CustomArgument>& target)
        : begin(names), end(names + N), members(target) {}

    const char* const* begin;
    const char* const* end;
    std::map<std::string, CustomArgument>& members;
};

ResultCode operator>>(const JsonReader& reader, const ExcludeItems& items);

namespace detail {

template <class T>
concept Argument = requires {
    { T::kRequired } -> std::convertible_to<bool>;
    typename T::ValueType;
};

template <class T>
concept Readable = requires(T& target, const JsonReader& reader) {
    { target.read(reader) } -> std::convertible_to<ResultCode>;
};

template <class T>
concept Writable = requires(T& value, JsonWriter& writer) {
    value.write(writer);
};

// A basic value through the reader's typed read; a record through its own
// `read` (a null value answers 0x80000003 before it runs).
template <class T>
ResultCode ReadValue(const JsonReader& reader, T& target) {
    if constexpr (Readable<T>) {
        if (!reader.IsValid()) return kErrorWrongState;
        return target.read(reader);
    } else {
        return reader.read(target);
    }
}

template <class T>
ResultCode WriteValue(JsonWriter& writer, const char* name, T& value) {
    if constexpr (Writable<T>) {
        JsonWriter member(writer, name);
        return static_cast<ResultCode>(value.write(member));
    } else {
        return writer.insert(name, value);
    }
}

}  // namespace detail

template <class T>
ResultCode operator>>(const JsonReader& reader, NameValuePair<T> pair) {
    if constexpr (detail::Argument<T>) {
        if constexpr (!T::kRequired) {
            if (!reader.IsObject() || !reader[pair.name].IsValid()) {
                pair.value.Unset();
                return kOk;
            }
        }
        if (!reader.IsObject()) return kErrorWrongState;
        if (!reader.HasMember(pair.name)) return kErrorBadArgument;
        typename T::ValueType value{};
        const ResultCode code = detail::ReadValue(reader[pair.name], value);
        if (code == kOk) pair.value.Set(std::move(value));
        return code;
    } else {
        if (!reader.IsObject()) return kErrorWrongState;
        if (!reader.HasMember(pair.name)) return kErrorBadArgument;
        return detail::ReadValue(reader[pair.name], pair.value);
    }
}

template <class T>
ResultCode operator>>(const JsonReader& reader, IndexedValuePair<T> pair) {
    if (!reader.IsArray()) return kErrorWrongState;
    if (pair.index < 0 || static_cast<unsigned>(pair.index) >= reader.size()) return kErrorBadArgument;
    return detail::ReadValue(reader[pair.index], pair.value);
}

template <class T>
ResultCode operator<<(JsonWriter& writer, NameValuePair<T> pair) {
    if (pair.name == nullptr) return kErrorBadArgument;
    writer.MakeObject();
    if constexpr (detail::Argument<std::remove_const_t<T>>) {
        if (!pair.value.IsSet()) return std::remove_const_t<T>::kRequired ? kErrorBadArgument : kOk;
        return detail::WriteValue(writer, pair.name, pair.value.Get());
    } else {
        return detail::WriteValue(writer, pair.name, pair.value);
    }
}

}  // namespace ovwebtools
