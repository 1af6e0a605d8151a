#include "webtools/JsonArguments.h"

#include <json/json.h>

#include <cstring>

#include "webtools/JsonText.h"

namespace ovwebtools {

ResultCode CustomArgument::ToString(std::string& text) const {
    if (!IsText()) return kErrorBadArgument;
    text = m_text;
    return kOk;
}

ResultCode operator>>(const JsonReader& reader, const ExcludeItems& items) {
    if (!reader.IsObject()) return kErrorWrongState;
    for (const char* const* name = items.begin; name != items.end; ++name) {
        if (*name == nullptr) return kErrorBadArgument;
    }
    for (auto member = reader.begin(); member != reader.end(); ++member) {
        const std::string& name = member.key();
        bool excluded = false;
        for (const char* const* skip = items.begin; skip != items.end && !excluded; ++skip) {
            excluded = name == *skip;
        }
        if (excluded) continue;
        const Json::Value& value = (*member).GetValue();
        if (value.isNull()) return kErrorBadArgument;
        if (value.isString()) {
            items.members[name] = CustomArgument(value.asString());
        } else if (value.type() == Json::intValue || value.type() == Json::uintValue) {
            items.members[name] = CustomArgument(CustomArgument::Kind::Integer, CompactJson(value));
        } else {
            items.members[name] = CustomArgument(CustomArgument::Kind::Json, CompactJson(value));
        }
    }
    return kOk;
}

}  // namespace ovwebtools
