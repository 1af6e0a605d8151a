#pragma once
// A text as a JSON string, for the records the shots and tests read: quotes
// and backslashes escaped, control characters as \u escapes, other bytes
// (UTF-8 included) as they are.

#include <string>

void AppendJsonQuoted(std::string& out, const std::string& text);
