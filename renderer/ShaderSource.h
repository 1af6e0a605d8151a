#pragma once
// Assembling shader texts. "#include" lines pull in shared files, and every
// stage is compiled with the driver's defines in front, so one source serves
// several platforms and flavours.

#include <cstddef>
#include <cstdint>
#include <string>

namespace kesto {
namespace video {

class Driver;

// Reads the files that "#include" lines name.
class IncludeReader {
public:
    virtual ~IncludeReader() = default;
    // The whole text of the file `name`; false when it cannot be opened.
    virtual bool Read(const std::string& name, std::string& text) = 0;
};

// The reader ExpandIncludes uses. Null restores the default, which opens the
// files in the stream manager's main group.
void SetIncludeReader(IncludeReader* reader);
IncludeReader& GetIncludeReader();

// Includes nest at most this deep; a deeper one fails like a missing file.
constexpr int kMaxIncludeDepth = 8;

// One expansion reads at most this many include directives and grows its
// text to at most this many bytes; beyond either the whole expansion fails.
constexpr int kMaxIncludeDirectives = 256;
constexpr std::size_t kMaxExpandedShaderSize = 1u << 20;

// Replaces each line "#include "name"" by the text of the file, itself
// expanded first; the line's newline goes with it. When a file cannot be
// read, or would include itself again (directly or through others), or lies
// too deep, this level returns its input unexpanded, so the compile that
// follows fails on the "#include" left in it. Past the directive or size
// limit the whole text comes back unexpanded, with a message.
std::string ExpandIncludes(const std::string& text);
std::string ExpandIncludes(const std::string& text, IncludeReader& reader);

// One "#define NAME VALUE" line per driver define, in key order ("#define
// NAME" for an empty value).
std::string BuildDefinePreamble(const Driver& driver);

// Compiles one stage (gl::VERTEX_SHADER or gl::FRAGMENT_SHADER) from the
// preamble followed by the source. The shader object's name, or 0 when the
// compile failed (the log is discarded and the object deleted).
std::uint32_t CompileShaderStage(std::uint32_t stage, const std::string& preamble, const std::string& source);
std::uint32_t CompileVertexShader(const Driver& driver, const std::string& source);
std::uint32_t CompileFragmentShader(const Driver& driver, const std::string& source);

}  // namespace video
}  // namespace kesto
