#pragma once
// The outcome of one service request: a code (negative: the request failed)
// and an optional text, carried as JSON {"iap_error", "iap_error_string"}.

#include <string>

#include "iap/Codes.h"
#include "iap/HookAllocated.h"
#include "webtools/JsonArguments.h"

namespace iap {

class Result : public HookAllocated {
public:
    Result() = default;
    // A result of `code` with `text` (none when null).
    Result(int code, const char* text);
    virtual ~Result() = default;

    // "iap_error" required, "iap_error_string" optional; a failing member is
    // logged and its code returned, the record keeps what it read.
    virtual Code read(const ovwebtools::JsonReader& reader);
    // "iap_error" always, "iap_error_string" when set.
    virtual Code write(ovwebtools::JsonWriter& writer) const;

    // The compact JSON text and a newline.
    std::string ToText() const;
    bool IsFailure() const { return m_errorCode < 0; }

    int m_errorCode = static_cast<int>(kFailed);
    ovwebtools::OptionalArgument<std::string> m_errorString;
    // Filled from a partner's error replies; read and write leave them alone.
    ovwebtools::OptionalArgument<std::string> m_errorMessage;
    ovwebtools::OptionalArgument<std::string> m_transactionTime;
    ovwebtools::OptionalArgument<int> m_secondsBeforeTransaction;
};

}  // namespace iap
