#pragma once
// The text-field helpers the records share. Internal to the library.

#include <string>

#include "webtools/JsonArguments.h"

namespace iap {

using TextField = ovwebtools::ArgumentWrapper<std::string>;

inline bool IsSetText(const TextField& field) {
    return field.IsSet() && !field.Get().empty();
}

// The text, or null when unset or empty.
inline const char* TextOrNull(const TextField& field) {
    return IsSetText(field) ? field.Get().c_str() : nullptr;
}

inline void ClearText(TextField& field) {
    field.Get().clear();
    field.Unset();
}

}  // namespace iap
