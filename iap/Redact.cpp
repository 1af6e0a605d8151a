#include "iap/Redact.h"

#include <cstddef>

namespace iap {

namespace {

constexpr std::string_view kSecretNames[] = {
    "access_token",      "token", "rdata", "receipt", "transaction_receipt", "password", "syndra_credential",
    "syndra_credentials"};

std::size_t SkipBlanks(std::string_view text, std::size_t at) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r'))
        ++at;
    return at;
}

bool StartsWith(std::string_view text, std::size_t at, std::string_view prefix) {
    return text.substr(at, prefix.size()) == prefix;
}

// Just past a string value opened by `quote` ("\"" or the escaped "\\\"" of
// a JSON text held in a string), or the text's end. The backslashes before a
// quote decide: an even run ends the outer string; under an escaped quote a
// run of 4k+1 ends the inner one, and an outer end stops before its quote.
std::size_t StringEnd(std::string_view text, std::size_t at, bool escaped) {
    for (std::size_t i = at; i < text.size(); ++i) {
        if (text[i] != '"') continue;
        std::size_t run = 0;
        while (run < i - at && text[i - 1 - run] == '\\') ++run;
        if (!escaped) {
            if (run % 2 == 0) return i + 1;
            continue;
        }
        if (run % 4 == 1) return i + 1;
        if (run % 2 == 0) return i - run;
    }
    return text.size();
}

// The end of a value that is not a string: a balanced object or array, or a
// bare word up to the next separator.
std::size_t BareEnd(std::string_view text, std::size_t at) {
    if (at < text.size() && (text[at] == '{' || text[at] == '[')) {
        int depth = 0;
        for (std::size_t i = at; i < text.size(); ++i) {
            if (text[i] == '{' || text[i] == '[') ++depth;
            if ((text[i] == '}' || text[i] == ']') && --depth == 0) return i + 1;
        }
        return text.size();
    }
    std::size_t i = at;
    while (i < text.size() && text[i] != ',' && text[i] != '}' && text[i] != ']' && text[i] != '\\' &&
           text[i] != '"' && text[i] != ' ' && text[i] != '\n')
        ++i;
    return i;
}

// A secret JSON member at `at` ("name": or \"name\":): the offsets of its
// value's start and end and its quote; false when there is none.
bool JsonSecret(std::string_view text, std::size_t at, std::size_t& valueStart, std::size_t& valueEnd,
                std::string_view& quote) {
    quote = StartsWith(text, at, "\\\"") ? std::string_view("\\\"") : std::string_view("\"");
    if (!StartsWith(text, at, quote)) return false;
    for (std::string_view name : kSecretNames) {
        const std::size_t nameEnd = at + quote.size() + name.size();
        if (!StartsWith(text, at + quote.size(), name) || !StartsWith(text, nameEnd, quote)) continue;
        std::size_t colon = SkipBlanks(text, nameEnd + quote.size());
        if (colon >= text.size() || text[colon] != ':') continue;
        valueStart = SkipBlanks(text, colon + 1);
        if (StartsWith(text, valueStart, quote)) {
            valueEnd = StringEnd(text, valueStart + quote.size(), quote.size() == 2);
        } else {
            valueEnd = BareEnd(text, valueStart);
        }
        return true;
    }
    return false;
}

// A secret form field at `at` (after the start, "&" or "?"): its value's
// offsets.
bool FormSecret(std::string_view text, std::size_t at, std::size_t& valueStart, std::size_t& valueEnd) {
    if (at != 0 && text[at - 1] != '&' && text[at - 1] != '?') return false;
    for (std::string_view name : kSecretNames) {
        if (!StartsWith(text, at, name) || !StartsWith(text, at + name.size(), "=")) continue;
        valueStart = at + name.size() + 1;
        valueEnd = valueStart;
        while (valueEnd < text.size() && text[valueEnd] != '&' && text[valueEnd] != '"' &&
               text[valueEnd] != ' ' && text[valueEnd] != '\n')
            ++valueEnd;
        return true;
    }
    return false;
}

}  // namespace

std::string RedactSecrets(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t start = 0;
        std::size_t end = 0;
        std::string_view quote;
        if (JsonSecret(text, at, start, end, quote)) {
            out.append(text.substr(at, start - at));
            out.append(quote).append("***").append(quote);
            at = end;
        } else if (FormSecret(text, at, start, end)) {
            out.append(text.substr(at, start - at)).append("***");
            at = end;
        } else {
            out.push_back(text[at++]);
        }
    }
    return out;
}

bool IsSecretName(std::string_view name) {
    for (std::string_view secret : kSecretNames) {
        if (name == secret) return true;
    }
    return false;
}

std::string ShownValue(std::string_view name, std::string_view value) {
    return IsSecretName(name) ? std::string("***") : RedactSecrets(value);
}

}  // namespace iap
