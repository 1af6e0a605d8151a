/*
 * Two X-macro lists, one of entry points and one of constants, feed the declarations below, each
 * expanded by a small macro that is undefined right after use. A call such as gl::DrawArrays(mode,
 * first, count) enters an inline wrapper, reads the pointer of the same name from the shared
 * `table` and jumps through it. Because the struct members, the wrappers and the initializer in
 * GLCalls.cpp come from the same function list, they stay in step when an entry is added or moved.
 * `table` is one mutable object for the whole program with no locking, so replace its entries only
 * while no other thread is making GL calls.
 */
#pragma once
// The renderer's one door to OpenGL ES 2.0. Every GL call of the renderer, the
// shell and its host goes through `table`, a table of entry points that starts
// out as the library's own; tests swap entries to count or record calls. This header declares the GL
// types and constants itself so that no renderer header needs the GL headers
// (GLCalls.cpp checks every type and constant against them).

#include <cstddef>
#include <cstdint>

namespace kesto {
namespace video {
namespace gl {

using GLenum = unsigned int;
using GLuint = unsigned int;
using GLint = int;
using GLsizei = int;
using GLboolean = unsigned char;
using GLbitfield = unsigned int;
using GLfloat = float;
using GLclampf = float;
using GLchar = char;
using GLubyte = unsigned char;
using GLbyte = signed char;
using GLshort = short;
using GLushort = unsigned short;
using GLfixed = std::int32_t;
using GLintptr = std::intptr_t;
using GLsizeiptr = long;

// X(return type, name without "gl", parameter list, argument list): every
// entry point of OpenGL ES 2.0.
#define LARK_GL_FUNCTIONS(X)                                                                                 \
    X(void, ActiveTexture, (GLenum texture), (texture))                                                      \
    X(void, AttachShader, (GLuint program, GLuint shader), (program, shader))                                \
    X(void, BindAttribLocation, (GLuint program, GLuint index, const GLchar* name), (program, index, name))  \
    X(void, BindBuffer, (GLenum target, GLuint buffer), (target, buffer))                                    \
    X(void, BindFramebuffer, (GLenum target, GLuint framebuffer), (target, framebuffer))                     \
    X(void, BindRenderbuffer, (GLenum target, GLuint renderbuffer), (target, renderbuffer))                  \
    X(void, BindTexture, (GLenum target, GLuint texture), (target, texture))                                 \
    X(void, BlendColor, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha),                           \
      (red, green, blue, alpha))                                                                             \
    X(void, BlendEquation, (GLenum mode), (mode))                                                            \
    X(void, BlendEquationSeparate, (GLenum modeRGB, GLenum modeAlpha), (modeRGB, modeAlpha))                 \
    X(void, BlendFunc, (GLenum sfactor, GLenum dfactor), (sfactor, dfactor))                                 \
    X(void, BlendFuncSeparate,                                                                               \
      (GLenum sfactorRGB, GLenum dfactorRGB, GLenum sfactorAlpha, GLenum dfactorAlpha),                      \
      (sfactorRGB, dfactorRGB, sfactorAlpha, dfactorAlpha))                                                  \
    X(void, BufferData, (GLenum target, GLsizeiptr size, const void* data, GLenum usage),                    \
      (target, size, data, usage))                                                                           \
    X(void, BufferSubData, (GLenum target, GLintptr offset, GLsizeiptr size, const void* data),              \
      (target, offset, size, data))                                                                          \
    X(GLenum, CheckFramebufferStatus, (GLenum target), (target))                                             \
    X(void, Clear, (GLbitfield mask), (mask))                                                                \
    X(void, ClearColor, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha),                           \
      (red, green, blue, alpha))                                                                             \
    X(void, ClearDepthf, (GLfloat d), (d))                                                                   \
    X(void, ClearStencil, (GLint s), (s))                                                                    \
    X(void, ColorMask, (GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha),                    \
      (red, green, blue, alpha))                                                                             \
    X(void, CompileShader, (GLuint shader), (shader))                                                        \
    X(void, CompressedTexImage2D,                                                                            \
      (GLenum target, GLint level, GLenum internalformat, GLsizei width, GLsizei height, GLint border,       \
       GLsizei imageSize, const void* data),                                                                 \
      (target, level, internalformat, width, height, border, imageSize, data))                               \
    X(void, CompressedTexSubImage2D,                                                                         \
      (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height,              \
       GLenum format, GLsizei imageSize, const void* data),                                                  \
      (target, level, xoffset, yoffset, width, height, format, imageSize, data))                             \
    X(void, CopyTexImage2D,                                                                                  \
      (GLenum target, GLint level, GLenum internalformat, GLint x, GLint y, GLsizei width, GLsizei height,   \
       GLint border),                                                                                        \
      (target, level, internalformat, x, y, width, height, border))                                          \
    X(void, CopyTexSubImage2D,                                                                               \
      (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y, GLsizei width,            \
       GLsizei height),                                                                                      \
      (target, level, xoffset, yoffset, x, y, width, height))                                                \
    X(GLuint, CreateProgram, (), ())                                                                         \
    X(GLuint, CreateShader, (GLenum type), (type))                                                           \
    X(void, CullFace, (GLenum mode), (mode))                                                                 \
    X(void, DeleteBuffers, (GLsizei n, const GLuint* buffers), (n, buffers))                                 \
    X(void, DeleteFramebuffers, (GLsizei n, const GLuint* framebuffers), (n, framebuffers))                  \
    X(void, DeleteProgram, (GLuint program), (program))                                                      \
    X(void, DeleteRenderbuffers, (GLsizei n, const GLuint* renderbuffers), (n, renderbuffers))               \
    X(void, DeleteShader, (GLuint shader), (shader))                                                         \
    X(void, DeleteTextures, (GLsizei n, const GLuint* textures), (n, textures))                              \
    X(void, DepthFunc, (GLenum func), (func))                                                                \
    X(void, DepthMask, (GLboolean flag), (flag))                                                             \
    X(void, DepthRangef, (GLfloat n, GLfloat f), (n, f))                                                     \
    X(void, DetachShader, (GLuint program, GLuint shader), (program, shader))                                \
    X(void, Disable, (GLenum cap), (cap))                                                                    \
    X(void, DisableVertexAttribArray, (GLuint index), (index))                                               \
    X(void, DrawArrays, (GLenum mode, GLint first, GLsizei count), (mode, first, count))                     \
    X(void, DrawElements, (GLenum mode, GLsizei count, GLenum type, const void* indices),                    \
      (mode, count, type, indices))                                                                          \
    X(void, Enable, (GLenum cap), (cap))                                                                     \
    X(void, EnableVertexAttribArray, (GLuint index), (index))                                                \
    X(void, Finish, (), ())                                                                                  \
    X(void, Flush, (), ())                                                                                   \
    X(void, FramebufferRenderbuffer,                                                                         \
      (GLenum target, GLenum attachment, GLenum renderbuffertarget, GLuint renderbuffer),                    \
      (target, attachment, renderbuffertarget, renderbuffer))                                                \
    X(void, FramebufferTexture2D,                                                                            \
      (GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level),                     \
      (target, attachment, textarget, texture, level))                                                       \
    X(void, FrontFace, (GLenum mode), (mode))                                                                \
    X(void, GenBuffers, (GLsizei n, GLuint * buffers), (n, buffers))                                         \
    X(void, GenerateMipmap, (GLenum target), (target))                                                       \
    X(void, GenFramebuffers, (GLsizei n, GLuint * framebuffers), (n, framebuffers))                          \
    X(void, GenRenderbuffers, (GLsizei n, GLuint * renderbuffers), (n, renderbuffers))                       \
    X(void, GenTextures, (GLsizei n, GLuint * textures), (n, textures))                                      \
    X(void, GetActiveAttrib,                                                                                 \
      (GLuint program, GLuint index, GLsizei bufSize, GLsizei * length, GLint * size, GLenum * type,         \
       GLchar * name),                                                                                       \
      (program, index, bufSize, length, size, type, name))                                                   \
    X(void, GetActiveUniform,                                                                                \
      (GLuint program, GLuint index, GLsizei bufSize, GLsizei * length, GLint * size, GLenum * type,         \
       GLchar * name),                                                                                       \
      (program, index, bufSize, length, size, type, name))                                                   \
    X(void, GetAttachedShaders, (GLuint program, GLsizei maxCount, GLsizei * count, GLuint * shaders),       \
      (program, maxCount, count, shaders))                                                                   \
    X(GLint, GetAttribLocation, (GLuint program, const GLchar* name), (program, name))                       \
    X(void, GetBooleanv, (GLenum pname, GLboolean * data), (pname, data))                                    \
    X(void, GetBufferParameteriv, (GLenum target, GLenum pname, GLint * params), (target, pname, params))    \
    X(GLenum, GetError, (), ())                                                                              \
    X(void, GetFloatv, (GLenum pname, GLfloat * data), (pname, data))                                        \
    X(void, GetFramebufferAttachmentParameteriv,                                                             \
      (GLenum target, GLenum attachment, GLenum pname, GLint * params), (target, attachment, pname, params)) \
    X(void, GetIntegerv, (GLenum pname, GLint * data), (pname, data))                                        \
    X(void, GetProgramiv, (GLuint program, GLenum pname, GLint * params), (program, pname, params))          \
    X(void, GetProgramInfoLog, (GLuint program, GLsizei bufSize, GLsizei * length, GLchar * infoLog),        \
      (program, bufSize, length, infoLog))                                                                   \
    X(void, GetRenderbufferParameteriv, (GLenum target, GLenum pname, GLint * params),                       \
      (target, pname, params))                                                                               \
    X(void, GetShaderiv, (GLuint shader, GLenum pname, GLint * params), (shader, pname, params))             \
    X(void, GetShaderInfoLog, (GLuint shader, GLsizei bufSize, GLsizei * length, GLchar * infoLog),          \
      (shader, bufSize, length, infoLog))                                                                    \
    X(void, GetShaderPrecisionFormat,                                                                        \
      (GLenum shadertype, GLenum precisiontype, GLint * range, GLint * precision),                           \
      (shadertype, precisiontype, range, precision))                                                         \
    X(void, GetShaderSource, (GLuint shader, GLsizei bufSize, GLsizei * length, GLchar * source),            \
      (shader, bufSize, length, source))                                                                     \
    X(const GLubyte*, GetString, (GLenum name), (name))                                                      \
    X(void, GetTexParameterfv, (GLenum target, GLenum pname, GLfloat * params), (target, pname, params))     \
    X(void, GetTexParameteriv, (GLenum target, GLenum pname, GLint * params), (target, pname, params))       \
    X(void, GetUniformfv, (GLuint program, GLint location, GLfloat * params), (program, location, params))   \
    X(void, GetUniformiv, (GLuint program, GLint location, GLint * params), (program, location, params))     \
    X(GLint, GetUniformLocation, (GLuint program, const GLchar* name), (program, name))                      \
    X(void, GetVertexAttribfv, (GLuint index, GLenum pname, GLfloat * params), (index, pname, params))       \
    X(void, GetVertexAttribiv, (GLuint index, GLenum pname, GLint * params), (index, pname, params))         \
    X(void, GetVertexAttribPointerv, (GLuint index, GLenum pname, void** pointer), (index, pname, pointer))  \
    X(void, Hint, (GLenum target, GLenum mode), (target, mode))                                              \
    X(GLboolean, IsBuffer, (GLuint buffer), (buffer))                                                        \
    X(GLboolean, IsEnabled, (GLenum cap), (cap))                                                             \
    X(GLboolean, IsFramebuffer, (GLuint framebuffer), (framebuffer))                                         \
    X(GLboolean, IsProgram, (GLuint program), (program))                                                     \
    X(GLboolean, IsRenderbuffer, (GLuint renderbuffer), (renderbuffer))                                      \
    X(GLboolean, IsShader, (GLuint shader), (shader))                                                        \
    X(GLboolean, IsTexture, (GLuint texture), (texture))                                                     \
    X(void, LineWidth, (GLfloat width), (width))                                                             \
    X(void, LinkProgram, (GLuint program), (program))                                                        \
    X(void, PixelStorei, (GLenum pname, GLint param), (pname, param))                                        \
    X(void, PolygonOffset, (GLfloat factor, GLfloat units), (factor, units))                                 \
    X(void, ReadPixels,                                                                                      \
      (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels),           \
      (x, y, width, height, format, type, pixels))                                                           \
    X(void, ReleaseShaderCompiler, (), ())                                                                   \
    X(void, RenderbufferStorage, (GLenum target, GLenum internalformat, GLsizei width, GLsizei height),      \
      (target, internalformat, width, height))                                                               \
    X(void, SampleCoverage, (GLfloat value, GLboolean invert), (value, invert))                              \
    X(void, Scissor, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))               \
    X(void, ShaderBinary,                                                                                    \
      (GLsizei count, const GLuint* shaders, GLenum binaryFormat, const void* binary, GLsizei length),       \
      (count, shaders, binaryFormat, binary, length))                                                        \
    X(void, ShaderSource, (GLuint shader, GLsizei count, const GLchar* const* string, const GLint* length),  \
      (shader, count, string, length))                                                                       \
    X(void, StencilFunc, (GLenum func, GLint ref, GLuint mask), (func, ref, mask))                           \
    X(void, StencilFuncSeparate, (GLenum face, GLenum func, GLint ref, GLuint mask),                         \
      (face, func, ref, mask))                                                                               \
    X(void, StencilMask, (GLuint mask), (mask))                                                              \
    X(void, StencilMaskSeparate, (GLenum face, GLuint mask), (face, mask))                                   \
    X(void, StencilOp, (GLenum fail, GLenum zfail, GLenum zpass), (fail, zfail, zpass))                      \
    X(void, StencilOpSeparate, (GLenum face, GLenum sfail, GLenum dpfail, GLenum dppass),                    \
      (face, sfail, dpfail, dppass))                                                                         \
    X(void, TexImage2D,                                                                                      \
      (GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLint border,        \
       GLenum format, GLenum type, const void* pixels),                                                      \
      (target, level, internalformat, width, height, border, format, type, pixels))                          \
    X(void, TexParameterf, (GLenum target, GLenum pname, GLfloat param), (target, pname, param))             \
    X(void, TexParameterfv, (GLenum target, GLenum pname, const GLfloat* params), (target, pname, params))   \
    X(void, TexParameteri, (GLenum target, GLenum pname, GLint param), (target, pname, param))               \
    X(void, TexParameteriv, (GLenum target, GLenum pname, const GLint* params), (target, pname, params))     \
    X(void, TexSubImage2D,                                                                                   \
      (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height,              \
       GLenum format, GLenum type, const void* pixels),                                                      \
      (target, level, xoffset, yoffset, width, height, format, type, pixels))                                \
    X(void, Uniform1f, (GLint location, GLfloat v0), (location, v0))                                         \
    X(void, Uniform1fv, (GLint location, GLsizei count, const GLfloat* value), (location, count, value))     \
    X(void, Uniform1i, (GLint location, GLint v0), (location, v0))                                           \
    X(void, Uniform1iv, (GLint location, GLsizei count, const GLint* value), (location, count, value))       \
    X(void, Uniform2f, (GLint location, GLfloat v0, GLfloat v1), (location, v0, v1))                         \
    X(void, Uniform2fv, (GLint location, GLsizei count, const GLfloat* value), (location, count, value))     \
    X(void, Uniform2i, (GLint location, GLint v0, GLint v1), (location, v0, v1))                             \
    X(void, Uniform2iv, (GLint location, GLsizei count, const GLint* value), (location, count, value))       \
    X(void, Uniform3f, (GLint location, GLfloat v0, GLfloat v1, GLfloat v2), (location, v0, v1, v2))         \
    X(void, Uniform3fv, (GLint location, GLsizei count, const GLfloat* value), (location, count, value))     \
    X(void, Uniform3i, (GLint location, GLint v0, GLint v1, GLint v2), (location, v0, v1, v2))               \
    X(void, Uniform3iv, (GLint location, GLsizei count, const GLint* value), (location, count, value))       \
    X(void, Uniform4f, (GLint location, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3),                     \
      (location, v0, v1, v2, v3))                                                                            \
    X(void, Uniform4fv, (GLint location, GLsizei count, const GLfloat* value), (location, count, value))     \
    X(void, Uniform4i, (GLint location, GLint v0, GLint v1, GLint v2, GLint v3), (location, v0, v1, v2, v3)) \
    X(void, Uniform4iv, (GLint location, GLsizei count, const GLint* value), (location, count, value))       \
    X(void, UniformMatrix2fv, (GLint location, GLsizei count, GLboolean transpose, const GLfloat* value),    \
      (location, count, transpose, value))                                                                   \
    X(void, UniformMatrix3fv, (GLint location, GLsizei count, GLboolean transpose, const GLfloat* value),    \
      (location, count, transpose, value))                                                                   \
    X(void, UniformMatrix4fv, (GLint location, GLsizei count, GLboolean transpose, const GLfloat* value),    \
      (location, count, transpose, value))                                                                   \
    X(void, UseProgram, (GLuint program), (program))                                                         \
    X(void, ValidateProgram, (GLuint program), (program))                                                    \
    X(void, VertexAttrib1f, (GLuint index, GLfloat x), (index, x))                                           \
    X(void, VertexAttrib1fv, (GLuint index, const GLfloat* v), (index, v))                                   \
    X(void, VertexAttrib2f, (GLuint index, GLfloat x, GLfloat y), (index, x, y))                             \
    X(void, VertexAttrib2fv, (GLuint index, const GLfloat* v), (index, v))                                   \
    X(void, VertexAttrib3f, (GLuint index, GLfloat x, GLfloat y, GLfloat z), (index, x, y, z))               \
    X(void, VertexAttrib3fv, (GLuint index, const GLfloat* v), (index, v))                                   \
    X(void, VertexAttrib4f, (GLuint index, GLfloat x, GLfloat y, GLfloat z, GLfloat w), (index, x, y, z, w)) \
    X(void, VertexAttrib4fv, (GLuint index, const GLfloat* v), (index, v))                                   \
    X(void, VertexAttribPointer,                                                                             \
      (GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride, const void* pointer),    \
      (index, size, type, normalized, stride, pointer))                                                      \
    X(void, Viewport, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))

// X(name without "GL_", value): every constant of OpenGL ES 2.0.
#define LARK_GL_CONSTANTS(X)                                \
    X(DEPTH_BUFFER_BIT, 0x00000100)                         \
    X(STENCIL_BUFFER_BIT, 0x00000400)                       \
    X(COLOR_BUFFER_BIT, 0x00004000)                         \
    X(FALSE, 0)                                             \
    X(TRUE, 1)                                              \
    X(POINTS, 0x0000)                                       \
    X(LINES, 0x0001)                                        \
    X(LINE_LOOP, 0x0002)                                    \
    X(LINE_STRIP, 0x0003)                                   \
    X(TRIANGLES, 0x0004)                                    \
    X(TRIANGLE_STRIP, 0x0005)                               \
    X(TRIANGLE_FAN, 0x0006)                                 \
    X(ZERO, 0)                                              \
    X(ONE, 1)                                               \
    X(SRC_COLOR, 0x0300)                                    \
    X(ONE_MINUS_SRC_COLOR, 0x0301)                          \
    X(SRC_ALPHA, 0x0302)                                    \
    X(ONE_MINUS_SRC_ALPHA, 0x0303)                          \
    X(DST_ALPHA, 0x0304)                                    \
    X(ONE_MINUS_DST_ALPHA, 0x0305)                          \
    X(DST_COLOR, 0x0306)                                    \
    X(ONE_MINUS_DST_COLOR, 0x0307)                          \
    X(SRC_ALPHA_SATURATE, 0x0308)                           \
    X(FUNC_ADD, 0x8006)                                     \
    X(BLEND_EQUATION, 0x8009)                               \
    X(BLEND_EQUATION_RGB, 0x8009)                           \
    X(BLEND_EQUATION_ALPHA, 0x883D)                         \
    X(FUNC_SUBTRACT, 0x800A)                                \
    X(FUNC_REVERSE_SUBTRACT, 0x800B)                        \
    X(BLEND_DST_RGB, 0x80C8)                                \
    X(BLEND_SRC_RGB, 0x80C9)                                \
    X(BLEND_DST_ALPHA, 0x80CA)                              \
    X(BLEND_SRC_ALPHA, 0x80CB)                              \
    X(CONSTANT_COLOR, 0x8001)                               \
    X(ONE_MINUS_CONSTANT_COLOR, 0x8002)                     \
    X(CONSTANT_ALPHA, 0x8003)                               \
    X(ONE_MINUS_CONSTANT_ALPHA, 0x8004)                     \
    X(BLEND_COLOR, 0x8005)                                  \
    X(ARRAY_BUFFER, 0x8892)                                 \
    X(ELEMENT_ARRAY_BUFFER, 0x8893)                         \
    X(ARRAY_BUFFER_BINDING, 0x8894)                         \
    X(ELEMENT_ARRAY_BUFFER_BINDING, 0x8895)                 \
    X(STREAM_DRAW, 0x88E0)                                  \
    X(STATIC_DRAW, 0x88E4)                                  \
    X(DYNAMIC_DRAW, 0x88E8)                                 \
    X(BUFFER_SIZE, 0x8764)                                  \
    X(BUFFER_USAGE, 0x8765)                                 \
    X(CURRENT_VERTEX_ATTRIB, 0x8626)                        \
    X(FRONT, 0x0404)                                        \
    X(BACK, 0x0405)                                         \
    X(FRONT_AND_BACK, 0x0408)                               \
    X(TEXTURE_2D, 0x0DE1)                                   \
    X(CULL_FACE, 0x0B44)                                    \
    X(BLEND, 0x0BE2)                                        \
    X(DITHER, 0x0BD0)                                       \
    X(STENCIL_TEST, 0x0B90)                                 \
    X(DEPTH_TEST, 0x0B71)                                   \
    X(SCISSOR_TEST, 0x0C11)                                 \
    X(POLYGON_OFFSET_FILL, 0x8037)                          \
    X(SAMPLE_ALPHA_TO_COVERAGE, 0x809E)                     \
    X(SAMPLE_COVERAGE, 0x80A0)                              \
    X(NO_ERROR, 0)                                          \
    X(INVALID_ENUM, 0x0500)                                 \
    X(INVALID_VALUE, 0x0501)                                \
    X(INVALID_OPERATION, 0x0502)                            \
    X(OUT_OF_MEMORY, 0x0505)                                \
    X(CW, 0x0900)                                           \
    X(CCW, 0x0901)                                          \
    X(LINE_WIDTH, 0x0B21)                                   \
    X(ALIASED_POINT_SIZE_RANGE, 0x846D)                     \
    X(ALIASED_LINE_WIDTH_RANGE, 0x846E)                     \
    X(CULL_FACE_MODE, 0x0B45)                               \
    X(FRONT_FACE, 0x0B46)                                   \
    X(DEPTH_RANGE, 0x0B70)                                  \
    X(DEPTH_WRITEMASK, 0x0B72)                              \
    X(DEPTH_CLEAR_VALUE, 0x0B73)                            \
    X(DEPTH_FUNC, 0x0B74)                                   \
    X(STENCIL_CLEAR_VALUE, 0x0B91)                          \
    X(STENCIL_FUNC, 0x0B92)                                 \
    X(STENCIL_FAIL, 0x0B94)                                 \
    X(STENCIL_PASS_DEPTH_FAIL, 0x0B95)                      \
    X(STENCIL_PASS_DEPTH_PASS, 0x0B96)                      \
    X(STENCIL_REF, 0x0B97)                                  \
    X(STENCIL_VALUE_MASK, 0x0B93)                           \
    X(STENCIL_WRITEMASK, 0x0B98)                            \
    X(STENCIL_BACK_FUNC, 0x8800)                            \
    X(STENCIL_BACK_FAIL, 0x8801)                            \
    X(STENCIL_BACK_PASS_DEPTH_FAIL, 0x8802)                 \
    X(STENCIL_BACK_PASS_DEPTH_PASS, 0x8803)                 \
    X(STENCIL_BACK_REF, 0x8CA3)                             \
    X(STENCIL_BACK_VALUE_MASK, 0x8CA4)                      \
    X(STENCIL_BACK_WRITEMASK, 0x8CA5)                       \
    X(VIEWPORT, 0x0BA2)                                     \
    X(SCISSOR_BOX, 0x0C10)                                  \
    X(COLOR_CLEAR_VALUE, 0x0C22)                            \
    X(COLOR_WRITEMASK, 0x0C23)                              \
    X(UNPACK_ALIGNMENT, 0x0CF5)                             \
    X(PACK_ALIGNMENT, 0x0D05)                               \
    X(MAX_TEXTURE_SIZE, 0x0D33)                             \
    X(MAX_VIEWPORT_DIMS, 0x0D3A)                            \
    X(SUBPIXEL_BITS, 0x0D50)                                \
    X(RED_BITS, 0x0D52)                                     \
    X(GREEN_BITS, 0x0D53)                                   \
    X(BLUE_BITS, 0x0D54)                                    \
    X(ALPHA_BITS, 0x0D55)                                   \
    X(DEPTH_BITS, 0x0D56)                                   \
    X(STENCIL_BITS, 0x0D57)                                 \
    X(POLYGON_OFFSET_UNITS, 0x2A00)                         \
    X(POLYGON_OFFSET_FACTOR, 0x8038)                        \
    X(TEXTURE_BINDING_2D, 0x8069)                           \
    X(SAMPLE_BUFFERS, 0x80A8)                               \
    X(SAMPLES, 0x80A9)                                      \
    X(SAMPLE_COVERAGE_VALUE, 0x80AA)                        \
    X(SAMPLE_COVERAGE_INVERT, 0x80AB)                       \
    X(NUM_COMPRESSED_TEXTURE_FORMATS, 0x86A2)               \
    X(COMPRESSED_TEXTURE_FORMATS, 0x86A3)                   \
    X(DONT_CARE, 0x1100)                                    \
    X(FASTEST, 0x1101)                                      \
    X(NICEST, 0x1102)                                       \
    X(GENERATE_MIPMAP_HINT, 0x8192)                         \
    X(BYTE, 0x1400)                                         \
    X(UNSIGNED_BYTE, 0x1401)                                \
    X(SHORT, 0x1402)                                        \
    X(UNSIGNED_SHORT, 0x1403)                               \
    X(INT, 0x1404)                                          \
    X(UNSIGNED_INT, 0x1405)                                 \
    X(FLOAT, 0x1406)                                        \
    X(FIXED, 0x140C)                                        \
    X(DEPTH_COMPONENT, 0x1902)                              \
    X(ALPHA, 0x1906)                                        \
    X(RGB, 0x1907)                                          \
    X(RGBA, 0x1908)                                         \
    X(LUMINANCE, 0x1909)                                    \
    X(LUMINANCE_ALPHA, 0x190A)                              \
    X(UNSIGNED_SHORT_4_4_4_4, 0x8033)                       \
    X(UNSIGNED_SHORT_5_5_5_1, 0x8034)                       \
    X(UNSIGNED_SHORT_5_6_5, 0x8363)                         \
    X(FRAGMENT_SHADER, 0x8B30)                              \
    X(VERTEX_SHADER, 0x8B31)                                \
    X(MAX_VERTEX_ATTRIBS, 0x8869)                           \
    X(MAX_VERTEX_UNIFORM_VECTORS, 0x8DFB)                   \
    X(MAX_VARYING_VECTORS, 0x8DFC)                          \
    X(MAX_COMBINED_TEXTURE_IMAGE_UNITS, 0x8B4D)             \
    X(MAX_VERTEX_TEXTURE_IMAGE_UNITS, 0x8B4C)               \
    X(MAX_TEXTURE_IMAGE_UNITS, 0x8872)                      \
    X(MAX_FRAGMENT_UNIFORM_VECTORS, 0x8DFD)                 \
    X(SHADER_TYPE, 0x8B4F)                                  \
    X(DELETE_STATUS, 0x8B80)                                \
    X(LINK_STATUS, 0x8B82)                                  \
    X(VALIDATE_STATUS, 0x8B83)                              \
    X(ATTACHED_SHADERS, 0x8B85)                             \
    X(ACTIVE_UNIFORMS, 0x8B86)                              \
    X(ACTIVE_UNIFORM_MAX_LENGTH, 0x8B87)                    \
    X(ACTIVE_ATTRIBUTES, 0x8B89)                            \
    X(ACTIVE_ATTRIBUTE_MAX_LENGTH, 0x8B8A)                  \
    X(SHADING_LANGUAGE_VERSION, 0x8B8C)                     \
    X(CURRENT_PROGRAM, 0x8B8D)                              \
    X(NEVER, 0x0200)                                        \
    X(LESS, 0x0201)                                         \
    X(EQUAL, 0x0202)                                        \
    X(LEQUAL, 0x0203)                                       \
    X(GREATER, 0x0204)                                      \
    X(NOTEQUAL, 0x0205)                                     \
    X(GEQUAL, 0x0206)                                       \
    X(ALWAYS, 0x0207)                                       \
    X(KEEP, 0x1E00)                                         \
    X(REPLACE, 0x1E01)                                      \
    X(INCR, 0x1E02)                                         \
    X(DECR, 0x1E03)                                         \
    X(INVERT, 0x150A)                                       \
    X(INCR_WRAP, 0x8507)                                    \
    X(DECR_WRAP, 0x8508)                                    \
    X(VENDOR, 0x1F00)                                       \
    X(RENDERER, 0x1F01)                                     \
    X(VERSION, 0x1F02)                                      \
    X(EXTENSIONS, 0x1F03)                                   \
    X(NEAREST, 0x2600)                                      \
    X(LINEAR, 0x2601)                                       \
    X(NEAREST_MIPMAP_NEAREST, 0x2700)                       \
    X(LINEAR_MIPMAP_NEAREST, 0x2701)                        \
    X(NEAREST_MIPMAP_LINEAR, 0x2702)                        \
    X(LINEAR_MIPMAP_LINEAR, 0x2703)                         \
    X(TEXTURE_MAG_FILTER, 0x2800)                           \
    X(TEXTURE_MIN_FILTER, 0x2801)                           \
    X(TEXTURE_WRAP_S, 0x2802)                               \
    X(TEXTURE_WRAP_T, 0x2803)                               \
    X(TEXTURE, 0x1702)                                      \
    X(TEXTURE_CUBE_MAP, 0x8513)                             \
    X(TEXTURE_BINDING_CUBE_MAP, 0x8514)                     \
    X(TEXTURE_CUBE_MAP_POSITIVE_X, 0x8515)                  \
    X(TEXTURE_CUBE_MAP_NEGATIVE_X, 0x8516)                  \
    X(TEXTURE_CUBE_MAP_POSITIVE_Y, 0x8517)                  \
    X(TEXTURE_CUBE_MAP_NEGATIVE_Y, 0x8518)                  \
    X(TEXTURE_CUBE_MAP_POSITIVE_Z, 0x8519)                  \
    X(TEXTURE_CUBE_MAP_NEGATIVE_Z, 0x851A)                  \
    X(MAX_CUBE_MAP_TEXTURE_SIZE, 0x851C)                    \
    X(TEXTURE0, 0x84C0)                                     \
    X(TEXTURE1, 0x84C1)                                     \
    X(TEXTURE2, 0x84C2)                                     \
    X(TEXTURE3, 0x84C3)                                     \
    X(TEXTURE4, 0x84C4)                                     \
    X(TEXTURE5, 0x84C5)                                     \
    X(TEXTURE6, 0x84C6)                                     \
    X(TEXTURE7, 0x84C7)                                     \
    X(TEXTURE8, 0x84C8)                                     \
    X(TEXTURE9, 0x84C9)                                     \
    X(TEXTURE10, 0x84CA)                                    \
    X(TEXTURE11, 0x84CB)                                    \
    X(TEXTURE12, 0x84CC)                                    \
    X(TEXTURE13, 0x84CD)                                    \
    X(TEXTURE14, 0x84CE)                                    \
    X(TEXTURE15, 0x84CF)                                    \
    X(TEXTURE16, 0x84D0)                                    \
    X(TEXTURE17, 0x84D1)                                    \
    X(TEXTURE18, 0x84D2)                                    \
    X(TEXTURE19, 0x84D3)                                    \
    X(TEXTURE20, 0x84D4)                                    \
    X(TEXTURE21, 0x84D5)                                    \
    X(TEXTURE22, 0x84D6)                                    \
    X(TEXTURE23, 0x84D7)                                    \
    X(TEXTURE24, 0x84D8)                                    \
    X(TEXTURE25, 0x84D9)                                    \
    X(TEXTURE26, 0x84DA)                                    \
    X(TEXTURE27, 0x84DB)                                    \
    X(TEXTURE28, 0x84DC)                                    \
    X(TEXTURE29, 0x84DD)                                    \
    X(TEXTURE30, 0x84DE)                                    \
    X(TEXTURE31, 0x84DF)                                    \
    X(ACTIVE_TEXTURE, 0x84E0)                               \
    X(REPEAT, 0x2901)                                       \
    X(CLAMP_TO_EDGE, 0x812F)                                \
    X(MIRRORED_REPEAT, 0x8370)                              \
    X(FLOAT_VEC2, 0x8B50)                                   \
    X(FLOAT_VEC3, 0x8B51)                                   \
    X(FLOAT_VEC4, 0x8B52)                                   \
    X(INT_VEC2, 0x8B53)                                     \
    X(INT_VEC3, 0x8B54)                                     \
    X(INT_VEC4, 0x8B55)                                     \
    X(BOOL, 0x8B56)                                         \
    X(BOOL_VEC2, 0x8B57)                                    \
    X(BOOL_VEC3, 0x8B58)                                    \
    X(BOOL_VEC4, 0x8B59)                                    \
    X(FLOAT_MAT2, 0x8B5A)                                   \
    X(FLOAT_MAT3, 0x8B5B)                                   \
    X(FLOAT_MAT4, 0x8B5C)                                   \
    X(SAMPLER_2D, 0x8B5E)                                   \
    X(SAMPLER_CUBE, 0x8B60)                                 \
    X(VERTEX_ATTRIB_ARRAY_ENABLED, 0x8622)                  \
    X(VERTEX_ATTRIB_ARRAY_SIZE, 0x8623)                     \
    X(VERTEX_ATTRIB_ARRAY_STRIDE, 0x8624)                   \
    X(VERTEX_ATTRIB_ARRAY_TYPE, 0x8625)                     \
    X(VERTEX_ATTRIB_ARRAY_NORMALIZED, 0x886A)               \
    X(VERTEX_ATTRIB_ARRAY_POINTER, 0x8645)                  \
    X(VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, 0x889F)           \
    X(IMPLEMENTATION_COLOR_READ_TYPE, 0x8B9A)               \
    X(IMPLEMENTATION_COLOR_READ_FORMAT, 0x8B9B)             \
    X(COMPILE_STATUS, 0x8B81)                               \
    X(INFO_LOG_LENGTH, 0x8B84)                              \
    X(SHADER_SOURCE_LENGTH, 0x8B88)                         \
    X(SHADER_COMPILER, 0x8DFA)                              \
    X(SHADER_BINARY_FORMATS, 0x8DF8)                        \
    X(NUM_SHADER_BINARY_FORMATS, 0x8DF9)                    \
    X(LOW_FLOAT, 0x8DF0)                                    \
    X(MEDIUM_FLOAT, 0x8DF1)                                 \
    X(HIGH_FLOAT, 0x8DF2)                                   \
    X(LOW_INT, 0x8DF3)                                      \
    X(MEDIUM_INT, 0x8DF4)                                   \
    X(HIGH_INT, 0x8DF5)                                     \
    X(FRAMEBUFFER, 0x8D40)                                  \
    X(RENDERBUFFER, 0x8D41)                                 \
    X(RGBA4, 0x8056)                                        \
    X(RGB5_A1, 0x8057)                                      \
    X(RGB565, 0x8D62)                                       \
    X(DEPTH_COMPONENT16, 0x81A5)                            \
    X(STENCIL_INDEX8, 0x8D48)                               \
    X(RENDERBUFFER_WIDTH, 0x8D42)                           \
    X(RENDERBUFFER_HEIGHT, 0x8D43)                          \
    X(RENDERBUFFER_INTERNAL_FORMAT, 0x8D44)                 \
    X(RENDERBUFFER_RED_SIZE, 0x8D50)                        \
    X(RENDERBUFFER_GREEN_SIZE, 0x8D51)                      \
    X(RENDERBUFFER_BLUE_SIZE, 0x8D52)                       \
    X(RENDERBUFFER_ALPHA_SIZE, 0x8D53)                      \
    X(RENDERBUFFER_DEPTH_SIZE, 0x8D54)                      \
    X(RENDERBUFFER_STENCIL_SIZE, 0x8D55)                    \
    X(FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, 0x8CD0)           \
    X(FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, 0x8CD1)           \
    X(FRAMEBUFFER_ATTACHMENT_TEXTURE_LEVEL, 0x8CD2)         \
    X(FRAMEBUFFER_ATTACHMENT_TEXTURE_CUBE_MAP_FACE, 0x8CD3) \
    X(COLOR_ATTACHMENT0, 0x8CE0)                            \
    X(DEPTH_ATTACHMENT, 0x8D00)                             \
    X(STENCIL_ATTACHMENT, 0x8D20)                           \
    X(NONE, 0)                                              \
    X(FRAMEBUFFER_COMPLETE, 0x8CD5)                         \
    X(FRAMEBUFFER_INCOMPLETE_ATTACHMENT, 0x8CD6)            \
    X(FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT, 0x8CD7)    \
    X(FRAMEBUFFER_INCOMPLETE_DIMENSIONS, 0x8CD9)            \
    X(FRAMEBUFFER_UNSUPPORTED, 0x8CDD)                      \
    X(FRAMEBUFFER_BINDING, 0x8CA6)                          \
    X(RENDERBUFFER_BINDING, 0x8CA7)                         \
    X(MAX_RENDERBUFFER_SIZE, 0x84E8)                        \
    X(INVALID_FRAMEBUFFER_OPERATION, 0x0506)

// Constants of the extensions the renderer and the host use when the device
// reports them.
#define LARK_GL_EXT_CONSTANTS(X)                \
    X(TEXTURE_MAX_ANISOTROPY_EXT, 0x84FE)       \
    X(MAX_TEXTURE_MAX_ANISOTROPY_EXT, 0x84FF)   \
    X(COMPRESSED_RGB_PVRTC_4BPPV1_IMG, 0x8C00)  \
    X(COMPRESSED_RGB_PVRTC_2BPPV1_IMG, 0x8C01)  \
    X(COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 0x8C02) \
    X(COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 0x8C03) \
    X(RGBA8_OES, 0x8058)

// Turns X(TEXTURE_2D, 0x0DE1) into `constexpr GLenum TEXTURE_2D = 0x0DE1;`, used as
// gl::TEXTURE_2D. Being constexpr at namespace scope, each constant has internal linkage, so many
// source files can include the header without duplicate definitions. Leaving out the GL_ prefix
// keeps the names apart from the GL header's own GL_ macros, which is what lets GLCalls.cpp see
// both and compare them. The preprocessor does not respect namespaces, though: if a header
// included earlier defines a macro called TRUE, FALSE or NO_ERROR, that macro is replaced here
// first and the declaration does not compile.
#define LARK_GL_DECLARE_CONSTANT(name, value) constexpr GLenum name = value;
// Both lists expand into the same namespace, so a name may appear once across the two; a repeat is
// a redefinition error. Values may repeat: BLEND_EQUATION and BLEND_EQUATION_RGB are both 0x8009,
// and so cannot both be case labels of one switch. Runs of consecutive values allow arithmetic:
// TEXTURE0 + 5 is 0x84C5, which is TEXTURE5, and TEXTURE_CUBE_MAP_POSITIVE_X + 5 is 0x851A, the
// negative Z face. The buffer bits combine with |, all three giving 0x4500. Every constant is a
// GLenum, even TRUE and FALSE, and converts implicitly where a parameter is a GLboolean or GLint.
LARK_GL_CONSTANTS(LARK_GL_DECLARE_CONSTANT)
LARK_GL_EXT_CONSTANTS(LARK_GL_DECLARE_CONSTANT)
#undef LARK_GL_DECLARE_CONSTANT

struct Functions {
// Makes one function pointer member per entry: X(void, Clear, (GLbitfield mask), (mask)) becomes
// `void(*Clear)(GLbitfield mask);`. The parameter list travels in its own parentheses so that its
// commas do not split it into extra macro arguments. `args` is not needed here but has to be
// accepted, since the list passes four arguments to whichever macro it is given. A plain function
// pointer carries no state, so a replacement must be a free function, a static member function or
// a lambda without captures, of exactly this signature, and whatever it counts or records has to
// live in static or global storage.
#define LARK_GL_DECLARE_POINTER(ret, name, params, args) ret(*name) params;
    // Members follow the order of the list, and GLCalls.cpp fills them by position from that same
    // list, so entries can be reordered there freely but a member written by hand before or
    // between them would shift the initializer. The struct must also stay an aggregate: a
    // constructor would break that brace initialization. The pointers have no default values and
    // the wrappers do not test them, so a table that replaces only a few entries should start as a
    // copy of Native(). Assigning one Functions to another copies every pointer, which is how
    // ResetForTests() undoes all replacements in one step.
    LARK_GL_FUNCTIONS(LARK_GL_DECLARE_POINTER)
#undef LARK_GL_DECLARE_POINTER
};

// The entry points the renderer calls through.
extern Functions table;

// The GL library's own entry points.
const Functions& Native();

// Puts the library's own entry points back into `table`.
void ResetForTests();

// Makes the function that callers use, for example `inline void Clear(GLbitfield mask) { return
// table.Clear (mask); }`. Returning a void expression from a void function is legal C++, so the
// same body serves entries with and without a result. The pointer is read on each call, never
// cached, so a replaced entry takes effect from the next call. `inline` is required because the
// header defines these functions in every source file that includes it; without it the linker
// would find duplicates. No parameter in the list may be named `table`, as it would hide the
// global inside the wrapper.
#define LARK_GL_DEFINE_CALL(ret, name, params, args) \
    inline ret name params {                         \
        return table.name args;                      \
    }
// This expansion has to follow both the struct and the declaration of `table`, which the wrapper
// bodies use. It is the only one that uses the fourth item of an entry, which must repeat the
// parameter names in their declared order. The compiler catches a wrong type there but not two
// swapped arguments of the same type: BindAttribLocation with (index, program, name) would still
// compile, since both are GLuint, and would pass the wrong values to GL. The wrappers add no error
// check and no context check; a caller that wants the error state calls GetError() itself, which
// also goes through the table.
LARK_GL_FUNCTIONS(LARK_GL_DEFINE_CALL)
#undef LARK_GL_DEFINE_CALL

}  // namespace gl
}  // namespace video
}  // namespace kesto
