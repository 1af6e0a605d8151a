/*
 * Compiles two shader stages and links them into a program, freeing what was made when a step
 * fails.
 */
#include "platform/gl/ShaderProgram.h"

#include <GLES2/gl2.h>

namespace platform {
namespace gl {

namespace {

GLuint Compile(GLenum kind, const char* source) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

unsigned BuildProgram(const char* vertexSource, const char* fragmentSource,
                      std::initializer_list<const char*> attributes) {
    const GLuint vertex = Compile(GL_VERTEX_SHADER, vertexSource);
    const GLuint fragment = Compile(GL_FRAGMENT_SHADER, fragmentSource);
    if (vertex == 0 || fragment == 0) {
        // One of the two may have compiled; glDeleteShader ignores 0, so both can be passed.
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    GLuint location = 0;
    // Bindings take effect at link time, so they must precede glLinkProgram. {"a_position",
    // "a_uv"} would give locations 0 and 1.
    for (const char* name : attributes) glBindAttribLocation(program, location++, name);
    glLinkProgram(program);
    // Still attached, the shaders are only marked here and go when the program is deleted.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

}  // namespace gl
}  // namespace platform
