#include "renderer/ShaderSource.h"

#include <algorithm>
#include <vector>

#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/core/CiString.h"
#include "master_libs/Kesto/stream/IStream.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "renderer/Driver.h"
#include "renderer/gl/GLCalls.h"

namespace kesto {
namespace video {

namespace {

// Shader include files come from the stream manager's main group.
class StreamIncludeReader : public IncludeReader {
public:
    bool Read(const std::string& name, std::string& text) override {
        stream::StreamManager& manager = stream::StreamManager::GetInstance();
        const String& group = stream::StreamManager::GetMainGroup();
        stream::IStream* in = manager.Open(group, String(name));
        if (in == nullptr) return false;
        in->Start();
        in->SeekBeg(0);
        // One byte past the limit is enough for the expansion to refuse it,
        // without reading a huge file whole first.
        const std::uint32_t size =
            static_cast<std::uint32_t>(std::min<std::size_t>(in->Size(), kMaxExpandedShaderSize + 1));
        text.assign(size, '\0');
        const std::uint32_t read = size != 0 ? in->Read(text.data(), size) : 0;
        text.resize(read);
        in->Finish();
        manager.Close(group, in);
        return true;
    }
};

StreamIncludeReader g_streamReader;
IncludeReader* g_reader = nullptr;

const char kDirective[] = "#include";
constexpr std::size_t kDirectiveLength = sizeof(kDirective) - 1;

bool IsOpen(const std::vector<std::string>& open, const std::string& name) {
    const ci_string folded(name.c_str(), name.size());
    for (const std::string& n : open) {
        if (ci_string(n.c_str(), n.size()) == folded) return true;
    }
    return false;
}

// What one expansion may still spend; a fan-out of small files would
// otherwise grow without bound long before the depth limit.
struct Budget {
    int directives = kMaxIncludeDirectives;
    bool exceeded = false;
    std::string reason;

    bool Exceed(const std::string& why) {
        exceeded = true;
        reason = why;
        return false;
    }
};

// `open` holds the files being expanded around this call, outermost first.
// The result is built once, piece by piece, so many includes never copy the
// whole text for each one.
std::string Expand(const std::string& text, IncludeReader& reader, std::vector<std::string>& open,
                   Budget& budget) {
    if (text.empty()) return text;
    std::string out;
    std::size_t from = 0;  // the input not copied to `out` yet starts here
    std::size_t p = text.find(kDirective);
    while (p != std::string::npos) {
        if (budget.exceeded) return text;
        const std::size_t argumentStart = p + kDirectiveLength;
        std::size_t e = text.find('\n', argumentStart);
        if (e == std::string::npos) e = text.size();
        const std::string argument = text.substr(argumentStart, e - argumentStart);

        // The name lies between the first and the last double quote; without
        // a pair of quotes it is the whole argument.
        std::string name = argument;
        const std::size_t first = argument.find('"');
        const std::size_t last = argument.rfind('"');
        if (first != std::string::npos && first != last) name = argument.substr(first + 1, last - first - 1);

        if (--budget.directives < 0) {
            budget.Exceed("more than " + std::to_string(kMaxIncludeDirectives) + " include directives");
            return text;
        }
        std::string content;
        if (static_cast<int>(open.size()) >= kMaxIncludeDepth || IsOpen(open, name) ||
            !reader.Read(name, content)) {
            return text;
        }
        open.push_back(name);
        const std::string expanded = Expand(content, reader, open, budget);
        open.pop_back();
        if (budget.exceeded) return text;
        if (out.size() + (p - from) + expanded.size() + (text.size() - e) > kMaxExpandedShaderSize) {
            budget.Exceed("the text grows past " + std::to_string(kMaxExpandedShaderSize) + " bytes");
            return text;
        }

        out.append(text, from, p - from);
        out += expanded;
        // The inserted text is already expanded: the search goes on after it.
        from = e < text.size() ? e + 1 : text.size();
        p = text.find(kDirective, from);
    }
    if (from == 0) return text;
    out.append(text, from, std::string::npos);
    return out;
}

}  // namespace

void SetIncludeReader(IncludeReader* reader) {
    g_reader = reader;
}

IncludeReader& GetIncludeReader() {
    return g_reader != nullptr ? *g_reader : g_streamReader;
}

std::string ExpandIncludes(const std::string& text) {
    return ExpandIncludes(text, GetIncludeReader());
}

std::string ExpandIncludes(const std::string& text, IncludeReader& reader) {
    std::vector<std::string> open;
    Budget budget;
    std::string expanded = Expand(text, reader, open, budget);
    if (!budget.exceeded) return expanded;
    LogFormat(LogLevel::kWarning, "Shader includes not expanded: %s", budget.reason.c_str());
    return text;
}

std::string BuildDefinePreamble(const Driver& driver) {
    std::string preamble;
    for (const auto& [name, value] : driver.GetDefines()) {
        preamble += "#define ";
        preamble += name.c_str();
        if (value.length() != 0) {
            preamble += ' ';
            preamble += value.c_str();
        }
        preamble += '\n';
    }
    return preamble;
}

std::uint32_t CompileShaderStage(std::uint32_t stage, const std::string& preamble,
                                 const std::string& source) {
    const gl::GLuint shader = gl::CreateShader(stage);
    if (shader == 0) return 0;
    const gl::GLchar* strings[2] = {preamble.c_str(), source.c_str()};
    gl::ShaderSource(shader, 2, strings, nullptr);
    gl::CompileShader(shader);
    gl::GLint status = 0;
    gl::GetShaderiv(shader, gl::COMPILE_STATUS, &status);
    if (status != 0) return shader;

    // The log is read, as the driver always has, and dropped: a failed stage
    // shows as 0 to the program that asked for it.
    gl::GLint length = 0;
    gl::GetShaderiv(shader, gl::INFO_LOG_LENGTH, &length);
    if (length > 0) {
        std::string log(static_cast<std::size_t>(length), '\0');
        gl::GetShaderInfoLog(shader, length, nullptr, log.data());
    }
    gl::DeleteShader(shader);
    return 0;
}

std::uint32_t CompileVertexShader(const Driver& driver, const std::string& source) {
    return CompileShaderStage(gl::VERTEX_SHADER, BuildDefinePreamble(driver), source);
}

std::uint32_t CompileFragmentShader(const Driver& driver, const std::string& source) {
    return CompileShaderStage(gl::FRAGMENT_SHADER, BuildDefinePreamble(driver), source);
}

}  // namespace video
}  // namespace kesto
