/*
 * Locates the running executable through /proc/self/exe, then replaces the process with the
 * program of a fixed name in the same folder, handing on the verb and its arguments.
 */
#include "tools/larktool/ArtProgram.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace larktool {

namespace {

constexpr const char* kArtProgram = "larktool_art";

// The folder of this program's own file, with its slash; empty when unknown.
std::string OwnFolder() {
    std::vector<char> path(4096);
    const ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
    // readlink cuts a long path without an error, so a result that fills the buffer counts as
    // unknown.
    if (n <= 0 || static_cast<std::size_t>(n) >= path.size() - 1) return std::string();
    const std::string self(path.data(), static_cast<std::size_t>(n));
    const std::size_t slash = self.rfind('/');
    return slash == std::string::npos ? std::string() : self.substr(0, slash + 1);
}

}  // namespace

int RunInArtProgram(const char* verb, const std::vector<std::string>& args) {
    const std::string folder = OwnFolder();
    if (folder.empty()) {
        std::fprintf(stderr, "larktool: cannot find its own folder for %s\n", kArtProgram);
        return 2;
    }
    const std::string program = folder + kArtProgram;
    std::vector<std::string> words;
    words.reserve(args.size() + 2);
    words.push_back(program);
    words.emplace_back(verb);
    words.insert(words.end(), args.begin(), args.end());
    // The pointers lead into words, which must stay unchanged until execv; the list must end in
    // null.
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    // A successful execv discards buffered output, so it is flushed first.
    std::fflush(nullptr);
    execv(program.c_str(), argv.data());
    std::fprintf(stderr, "larktool: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
    return 2;
}

}  // namespace larktool
