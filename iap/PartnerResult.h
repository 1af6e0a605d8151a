#pragma once
// A partner service's result: iap::Result with the service's own error code
// and text, both optional ("syndra_error" and "syndra_error_string" for the
// content list, "assets_error" and "assets_error_string" for the assets).
// The services fill only the base members; the others are read and written.

#include <string>

#include "iap/Result.h"

namespace iap {

class PartnerResult : public Result {
public:
    // The record's names in its JSON and in its failure lines.
    struct Names {
        const char* record;             // "SyndraCRMService::ResultSyndra"
        const char* errorKey;           // "syndra_error"
        const char* errorMember;        // "m_syndraError"
        const char* errorStringKey;     // "syndra_error_string"
        const char* errorStringMember;  // "m_syndraErrorString"
    };

    explicit PartnerResult(const Names& names) : m_names(&names) {}

    // The base read, then the two optional members; a failure is logged as
    // "<record> parse failed" with the failing step and its code returned.
    Code read(const ovwebtools::JsonReader& reader) override;
    // The base write, then each member that is set.
    Code write(ovwebtools::JsonWriter& writer) const override;

    ovwebtools::OptionalArgument<int> m_serviceError;
    ovwebtools::OptionalArgument<std::string> m_serviceErrorString;

private:
    const Names* m_names;
};

}  // namespace iap
