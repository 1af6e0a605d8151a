#pragma once
// The text of a named child element of an XML element, as a string or as an
// integer; the readers of downloaded XML read their fields with these.

#include <string>

class TiXmlElement;

namespace game {

// The text of the first child element named `name` (the empty text when its
// first node is no text); false, with `out` untouched, when there is none.
bool ReadXmlChildString(const TiXmlElement& element, const char* name, std::string& out);
// A decimal integer read from that child's text as stream extraction reads
// it (leading blanks skipped, stopping at the first character that cannot
// belong to the number); `out` keeps its value when no number can be read.
// True whenever the child exists.
bool ReadXmlChildInt(const TiXmlElement& element, const char* name, int& out);

}  // namespace game
