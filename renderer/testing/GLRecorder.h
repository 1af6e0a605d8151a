#pragma once
// Test support: records every call the renderer makes through the GL call
// layer, as text such as "DepthFunc(515)", and passes it on to OpenGL unless
// told not to. One recorder at a time; the destructor restores the layer.

#include <cstddef>
#include <cstdio>
#include <string>
#include <type_traits>
#include <vector>

namespace kesto {
namespace video {
namespace test {

class GLRecorder {
public:
    explicit GLRecorder(bool forwardToGL = true);
    ~GLRecorder();
    GLRecorder(const GLRecorder&) = delete;
    GLRecorder& operator=(const GLRecorder&) = delete;

    const std::vector<std::string>& Calls() const { return m_calls; }
    void Clear() { m_calls.clear(); }
    // Number of calls of the entry point `name` ("DepthFunc").
    std::size_t Count(const std::string& name) const;

    // The text a call is recorded as.
    template <class... Args>
    static std::string Call(const char* name, const Args&... args) {
        std::string text = name;
        text += '(';
        bool first = true;
        ((text += (first ? "" : ", ") + Arg(args), first = false), ...);
        text += ')';
        return text;
    }

    void Record(std::string call) { m_calls.push_back(std::move(call)); }
    bool Forwards() const { return m_forward; }

private:
    template <class T>
    static std::string Arg(const T& value) {
        if constexpr (std::is_pointer_v<T>) {
            return value != nullptr ? "ptr" : "null";
        } else if constexpr (std::is_floating_point_v<T>) {
            char text[32];
            std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
            return text;
        } else {
            return std::to_string(static_cast<long long>(value));
        }
    }

    bool m_forward;
    std::vector<std::string> m_calls;
};

}  // namespace test
}  // namespace video
}  // namespace kesto
