// The larktool program itself: what its start-up loads, and that the verbs of
// art still run through it (in larktool_art, beside it).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "master_libs/Kesto/testing/TempDir.h"

namespace {

struct Outcome {
    int status = -1;
    std::string output;  // standard output and error
};

Outcome RunShell(const std::string& command) {
    Outcome outcome;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return outcome;
    std::array<char, 4096> buffer{};
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        outcome.output.append(buffer.data(), n);
    const int status = pclose(pipe);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

std::string Quoted(const std::string& text) {
    return "'" + text + "'";
}

TEST(LarktoolProgram, StartsWithoutTheDrawingLibraries) {
    // The loader lists every shared object the program would load, and stops.
    const Outcome listed = RunShell("LD_TRACE_LOADED_OBJECTS=1 " + Quoted(LARKTOOL_PROGRAM));
    ASSERT_EQ(listed.status, 0) << listed.output;
    EXPECT_NE(listed.output.find("libjsoncpp"), std::string::npos) << listed.output;
    for (const char* library : {"librsvg", "libcairo", "libfreetype", "libebur128", "libglib", "libpango"}) {
        EXPECT_EQ(listed.output.find(library), std::string::npos) << library;
    }
}

TEST(LarktoolProgram, TheVerbsOfArtRunThroughIt) {
    struct Case {
        const char* verb;
        const char* usage;  // a line of the verb's own usage text
    };
    const Case cases[] = {
        {"sprite", "usage: larktool sprite"},
        {"font", "usage: larktool font"},
        {"sound", "usage: larktool sound"},
        {"tilemap", "usage: larktool tilemap"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.verb);
        const Outcome outcome = RunShell(Quoted(LARKTOOL_PROGRAM) + " " + c.verb);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_NE(outcome.output.find(c.usage), std::string::npos) << outcome.output;
    }

    // A file written and dumped back through larktool, with its exit codes.
    kesto_test::TempDir dir;
    const std::string spec = dir.Put("spec.json", R"({"width": 2, "height": 1, "rows": ["g0 s1"]})");
    const Outcome built =
        RunShell(Quoted(LARKTOOL_PROGRAM) + " tilemap build " + Quoted(spec) + " " + Quoted(dir / "m.tlmap"));
    ASSERT_EQ(built.status, 0) << built.output;
    const Outcome dumped = RunShell(Quoted(LARKTOOL_PROGRAM) + " tilemap dump " + Quoted(dir / "m.tlmap"));
    EXPECT_EQ(dumped.status, 0) << dumped.output;
    EXPECT_NE(dumped.output.find("g0 s1"), std::string::npos) << dumped.output;
    const Outcome missing =
        RunShell(Quoted(LARKTOOL_PROGRAM) + " tilemap dump " + Quoted(dir / "none.tlmap"));
    EXPECT_NE(missing.status, 0) << missing.output;
}

}  // namespace
