#pragma once
// larktool's "lzma" verb: files in the LZMA-alone layout.

#include <string>
#include <vector>

namespace larktool {

// lzma pack IN OUT | lzma unpack IN OUT (unpacking runs the engine's converter)
int RunLzma(const std::vector<std::string>& args);

}  // namespace larktool
