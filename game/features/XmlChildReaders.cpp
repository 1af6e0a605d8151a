/*
 * Finds a named child with TinyXML and copies its text out; ReadXmlChildInt then runs that text
 * through a string stream.
 */
#include "game/features/XmlChildReaders.h"

#include <tinyxml.h>

#include <sstream>

namespace game {

namespace {

// The child's text: that of its first node when it is a text node.
std::string ChildText(const TiXmlElement& child) {
    const TiXmlNode* first = child.FirstChild();
    // A child that starts with a comment or an element yields the empty text, even if text
    // follows.
    const TiXmlText* text = first != nullptr ? first->ToText() : nullptr;
    return text != nullptr && text->Value() != nullptr ? text->Value() : std::string();
}

}  // namespace

bool ReadXmlChildString(const TiXmlElement& element, const char* name, std::string& out) {
    const TiXmlElement* child = element.FirstChildElement(name);
    if (child == nullptr) return false;
    out = ChildText(*child);
    return true;
}

bool ReadXmlChildInt(const TiXmlElement& element, const char* name, int& out) {
    const TiXmlElement* child = element.FirstChildElement(name);
    if (child == nullptr) return false;
    std::istringstream stream(ChildText(*child));
    int value = 0;
    // Extraction sets value to 0 on failure, hence the separate variable: "12px" gives 12, "abc"
    // leaves out alone.
    if (stream >> value) out = value;
    return true;
}

}  // namespace game
