#pragma once
// One parsed item of a service's JSON answer, tagged with the response-type
// number the operation gives it (0 when made from a value alone).

#include <json/value.h>

#include <cstdint>

namespace zephra {

class BaseJSONServiceResponse {
public:
    BaseJSONServiceResponse() = default;
    explicit BaseJSONServiceResponse(const Json::Value& value) : m_value(value) {}
    BaseJSONServiceResponse(const Json::Value& value, std::int32_t type) : m_value(value), m_type(type) {}

    const Json::Value& GetJSONMessage() const { return m_value; }
    std::int32_t GetType() const { return m_type; }

private:
    Json::Value m_value;
    std::int32_t m_type = 0;
};

}  // namespace zephra
