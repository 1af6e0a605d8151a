#pragma once
// A GLSL ES program built from its two stages' sources, with the current
// context.

#include <initializer_list>

namespace platform {
namespace gl {

// The linked program, the i-th attribute name bound to location i; 0 when a
// stage does not compile or the program does not link, with nothing left
// behind. The stages are deleted once linked.
unsigned BuildProgram(const char* vertexSource, const char* fragmentSource,
                      std::initializer_list<const char*> attributes);

}  // namespace gl
}  // namespace platform
