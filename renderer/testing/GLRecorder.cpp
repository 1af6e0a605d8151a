/*
 * Swaps the entries of the GL call table for generated functions that log a call as text and then
 * forward it or return an empty result. One function list is expanded twice, first to define these
 * functions and then to install them. They reach the recorder through a file-wide pointer, valid
 * from constructor to destructor.
 */
#include "renderer/testing/GLRecorder.h"

#include <algorithm>

#include "renderer/gl/GLCalls.h"

namespace kesto {
namespace video {
namespace test {

namespace {

GLRecorder* g_active = nullptr;

using namespace gl;

// Result() also compiles for void; for an integer entry it yields 0.
#define LARK_GL_RECORDING_ENTRY(ret, name, params, args)               \
    ret Record##name params {                                          \
        using Result = ret;                                            \
        g_active->Record(GLRecorder::Call args_with_name(name, args)); \
        if (!g_active->Forwards()) return Result();                    \
        return gl::Native().name args;                                 \
    }
// Unwraps the parenthesized arguments: DepthFunc with (func) becomes ("DepthFunc", func), and an
// empty list adds no comma.
#define args_with_name(name, args) (#name LARK_GL_COMMA_ARGS args)
#define LARK_GL_COMMA_ARGS(...) __VA_OPT__(, ) __VA_ARGS__
LARK_GL_FUNCTIONS(LARK_GL_RECORDING_ENTRY)
#undef LARK_GL_RECORDING_ENTRY

}  // namespace

GLRecorder::GLRecorder(bool forwardToGL) : m_forward(forwardToGL) {
    // Set before the entries are installed, since they dereference it unchecked; the destructor
    // undoes both in reverse.
    g_active = this;
#define LARK_GL_INSTALL_ENTRY(ret, name, params, args) gl::table.name = &Record##name;
    LARK_GL_FUNCTIONS(LARK_GL_INSTALL_ENTRY)
#undef LARK_GL_INSTALL_ENTRY
}

GLRecorder::~GLRecorder() {
    gl::ResetForTests();
    g_active = nullptr;
}

std::size_t GLRecorder::Count(const std::string& name) const {
    // The parenthesis ends the name, so "Uniform1" does not match "Uniform1i(0, 0)".
    const std::string prefix = name + "(";
    return static_cast<std::size_t>(std::count_if(m_calls.begin(), m_calls.end(), [&](const std::string& c) {
        return c.compare(0, prefix.size(), prefix) == 0;
    }));
}

}  // namespace test
}  // namespace video
}  // namespace kesto
