#include "lib/ovot/src/EventValue.h"

#include <json/value.h>

#include <limits>

namespace ovot {

bool EventValue::operator==(const EventValue& other) const {
    if (mTag != other.mTag) return false;
    switch (mTag) {
        case kFloat:
            return mValue.f == other.mValue.f;
        case kDouble:
            return mValue.d == other.mValue.d;
        case kInt:
        case kUnsigned:
            return mValue.u == other.mValue.u;
        case kInt64:
        case kUInt64:
            return mValue.ul == other.mValue.ul;
        case kBool:
            return mValue.b == other.mValue.b;
        case kString:
            if (mText && other.mText) return *mText == *other.mText;
            return mText.has_value() == other.mText.has_value();
        default:
            return false;
    }
}

void EventValue::ToJsonValue(Json::Value& out) const {
    switch (mTag) {
        case kFloat:
            out = Json::Value(static_cast<double>(mValue.f));
            return;
        case kDouble:
            out = Json::Value(mValue.d);
            return;
        case kInt:
            out = Json::Value(static_cast<Json::Int>(mValue.i));
            return;
        case kUnsigned:
            out = Json::Value(static_cast<Json::UInt>(mValue.u));
            return;
        case kInt64:
            if (mValue.l >= std::numeric_limits<std::int32_t>::min() &&
                mValue.l <= std::numeric_limits<std::int32_t>::max()) {
                out = Json::Value(static_cast<Json::Int>(mValue.l));
            } else {
                out = Json::Value(std::to_string(mValue.l));
            }
            return;
        case kUInt64:
            if ((mValue.ul >> 32) == 0) {
                out = Json::Value(static_cast<Json::UInt>(mValue.ul));
            } else {
                out = Json::Value(std::to_string(mValue.ul));
            }
            return;
        case kBool:
            out = Json::Value(mValue.b);
            return;
        case kString:
            out = mText ? Json::Value(*mText) : Json::Value();
            return;
        default:
            out = Json::Value();
            return;
    }
}

}  // namespace ovot
