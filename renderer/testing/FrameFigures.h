#pragma once
// Benchmark support: the GL draw calls of frames, counted through the GL
// call layer and passed on to OpenGL or dropped (the figures are then the
// program's own work, without the software rasterizer's), and the calling
// thread's CPU time.

#include <time.h>

#include "renderer/gl/GLCalls.h"

namespace kesto {
namespace video {
namespace test {

// While it lives, glDrawElements and glDrawArrays are counted; one counter
// at a time.
class DrawCounter {
public:
    explicit DrawCounter(bool forward) {
        Forward() = forward;
        Count() = 0;
        Install();
    }
    ~DrawCounter() {
        gl::table.DrawElements = gl::Native().DrawElements;
        gl::table.DrawArrays = gl::Native().DrawArrays;
    }
    DrawCounter(const DrawCounter&) = delete;
    DrawCounter& operator=(const DrawCounter&) = delete;

    // Puts the counting entries back, for a caller that had the table reset.
    static void Install() {
        gl::table.DrawElements = &Elements;
        gl::table.DrawArrays = &Arrays;
    }
    long long Draws() const { return Count(); }
    void Reset() { Count() = 0; }

private:
    static long long& Count() {
        static long long count = 0;
        return count;
    }
    static bool& Forward() {
        static bool forward = false;
        return forward;
    }
    static void Elements(gl::GLenum mode, gl::GLsizei count, gl::GLenum type, const void* indices) {
        ++Count();
        if (Forward()) gl::Native().DrawElements(mode, count, type, indices);
    }
    static void Arrays(gl::GLenum mode, gl::GLint first, gl::GLsizei count) {
        ++Count();
        if (Forward()) gl::Native().DrawArrays(mode, first, count);
    }
};

inline double ThreadCpuMicros() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

}  // namespace test
}  // namespace video
}  // namespace kesto
