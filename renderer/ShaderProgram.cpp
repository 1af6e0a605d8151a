/*
 * Gates a "shader" element by its version attribute before the subclass's ParseXml sees any of its
 * content.
 */
#include "renderer/ShaderProgram.h"

#include <tinyxml.h>

namespace kesto {
namespace video {

bool ShaderProgram::LoadXml(const TiXmlElement* element) {
    if (element == nullptr) return false;
    int version = 100;
    if (element->QueryIntAttribute("version", &version) == TIXML_WRONG_TYPE) version = -1;
    if (version != 100) return true;
    return ParseXml(element);
}

}  // namespace video
}  // namespace kesto
