#include "renderer/gl/GLCalls.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <type_traits>

namespace kesto {
namespace video {
namespace gl {

static_assert(std::is_same_v<GLenum, ::GLenum>);
static_assert(std::is_same_v<GLuint, ::GLuint>);
static_assert(std::is_same_v<GLint, ::GLint>);
static_assert(std::is_same_v<GLsizei, ::GLsizei>);
static_assert(std::is_same_v<GLboolean, ::GLboolean>);
static_assert(std::is_same_v<GLbitfield, ::GLbitfield>);
static_assert(std::is_same_v<GLfloat, ::GLfloat>);
static_assert(std::is_same_v<GLclampf, ::GLclampf>);
static_assert(std::is_same_v<GLchar, ::GLchar>);
static_assert(std::is_same_v<GLubyte, ::GLubyte>);
static_assert(std::is_same_v<GLbyte, ::GLbyte>);
static_assert(std::is_same_v<GLshort, ::GLshort>);
static_assert(std::is_same_v<GLushort, ::GLushort>);
static_assert(std::is_same_v<GLfixed, ::GLfixed>);
static_assert(std::is_same_v<GLintptr, ::GLintptr>);
static_assert(std::is_same_v<GLsizeiptr, ::GLsizeiptr>);

#define LARK_GL_CHECK_CONSTANT(name, value) static_assert(name == GL_##name, #name);
LARK_GL_CONSTANTS(LARK_GL_CHECK_CONSTANT)
LARK_GL_EXT_CONSTANTS(LARK_GL_CHECK_CONSTANT)
#undef LARK_GL_CHECK_CONSTANT

// Built from the library's functions at compile time, so the table is valid
// before any static constructor runs; a signature that does not match the GL
// header does not compile.
#define LARK_GL_NATIVE_ENTRY(ret, name, params, args) &::gl##name,
constexpr Functions kNative = {LARK_GL_FUNCTIONS(LARK_GL_NATIVE_ENTRY)};
#undef LARK_GL_NATIVE_ENTRY

const Functions& Native() {
    return kNative;
}

Functions table = kNative;

void ResetForTests() {
    table = Native();
}

}  // namespace gl
}  // namespace video
}  // namespace kesto
