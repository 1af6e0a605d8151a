#include "lib/ovot/src/EventValue.h"

#include <json/value.h>

#include <limits>

namespace ovot {

bool EventValue::operator==(const EventValue& other) const {
    if (m_tag != other.m_tag) return false;
    switch (m_tag) {
        case kFloat:
            return m_value.f == other.m_value.f;
        case kDouble:
            return m_value.d == other.m_value.d;
        case kInt:
        case kUnsigned:
            return m_value.u == other.m_value.u;
        case kInt64:
        case kUInt64:
            return m_value.ul == other.m_value.ul;
        case kBool:
            return m_value.b == other.m_value.b;
        case kString:
            if (m_text && other.m_text) return *m_text == *other.m_text;
            return m_text.has_value() == other.m_text.has_value();
        default:
            return false;
    }
}

void EventValue::ToJsonValue(Json::Value& out) const {
    switch (m_tag) {
        case kFloat:
            out = Json::Value(static_cast<double>(m_value.f));
            return;
        case kDouble:
            out = Json::Value(m_value.d);
            return;
        case kInt:
            out = Json::Value(static_cast<Json::Int>(m_value.i));
            return;
        case kUnsigned:
            out = Json::Value(static_cast<Json::UInt>(m_value.u));
            return;
        case kInt64:
            if (m_value.l >= std::numeric_limits<std::int32_t>::min() &&
                m_value.l <= std::numeric_limits<std::int32_t>::max()) {
                out = Json::Value(static_cast<Json::Int>(m_value.l));
            } else {
                out = Json::Value(std::to_string(m_value.l));
            }
            return;
        case kUInt64:
            if ((m_value.ul >> 32) == 0) {
                out = Json::Value(static_cast<Json::UInt>(m_value.ul));
            } else {
                out = Json::Value(std::to_string(m_value.ul));
            }
            return;
        case kBool:
            out = Json::Value(m_value.b);
            return;
        case kString:
            out = m_text ? Json::Value(*m_text) : Json::Value();
            return;
        default:
            out = Json::Value();
            return;
    }
}

}  // namespace ovot
