#include <gtest/gtest.h>

#include <map>
#include <string>

#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "renderer/ShaderSource.h"
#include "renderer/gl/GLCalls.h"
#include "renderer/testing/FakeDriver.h"
#include "renderer/testing/GLRecorder.h"
#include "renderer/testing/GLTestContext.h"

namespace {

using namespace kesto::video;
using kesto::String;
using test::GLRecorder;

// Files by exact name; counts reads.
class MapReader : public IncludeReader {
public:
    explicit MapReader(std::map<std::string, std::string> files) : m_files(std::move(files)) {}
    MapReader(std::initializer_list<std::pair<const std::string, std::string>> files) : m_files(files) {}
    bool Read(const std::string& name, std::string& text) override {
        ++reads;
        const auto it = m_files.find(name);
        if (it == m_files.end()) return false;
        text = it->second;
        return true;
    }
    int reads = 0;

private:
    std::map<std::string, std::string> m_files;
};

TEST(ExpandIncludes, ReplacesDirectivesWithTheirFiles) {
    MapReader reader({
        {"common.glsl", "float common;"},
        {"outer.glsl", "outer begin\n#include \"inner.glsl\"\nouter end"},
        {"inner.glsl", "inner"},
        {"a", "x"},
        {"b", "y"},
        {" spaced\"", "quote alone"},
        {"", "empty name"},
    });
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},
        {"void main() {}\n", "void main() {}\n"},
        // The newline after the directive goes with it.
        {"#include \"common.glsl\"\nvoid main() {}", "float common;void main() {}"},
        // Depth first.
        {"#include \"outer.glsl\"\nmain", "outer begin\ninnerouter endmain"},
        // The last line without a newline: the rest of the text is the argument.
        {"top\n#include \"common.glsl\"", "top\nfloat common;"},
        // Text after the closing quote belongs to the directive's line.
        {"#include \"a\" // note\nz", "xz"},
        // An inserted text shorter than the directive line never hides the next directive.
        {"#include \"a\"\n#include \"b\"\nend", "xyend"},
        // The name runs from the first to the last quote of the line.
        {"#include \"a\"#include \"b\"\n", "#include \"a\"#include \"b\"\n"},
        // One quote: the whole argument, blanks included, is the name.
        {"#include spaced\"\n", "quote alone"},
        {"#include \"\"\n.", "empty name."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExpandIncludes(c.in, reader), c.out) << c.in;
    }
}

TEST(ExpandIncludes, AnUnreadableFileLeavesItsLevelUnexpanded) {
    MapReader reader({
        {"good", "G"},
        {"broken", "before\n#include \"missing\"\nafter"},
    });
    // The call that meets the missing file returns its own input as it was ...
    const std::string top = "#include \"good\"\n#include \"missing\"\n";
    EXPECT_EQ(ExpandIncludes(top, reader), top);
    // ... while the levels above it go on with that text.
    EXPECT_EQ(ExpandIncludes("#include \"broken\"\n#include \"good\"\nend", reader),
              "before\n#include \"missing\"\nafterGend");
}

TEST(ExpandIncludes, CyclesAndDepthEndInsteadOfRecursing) {
    std::map<std::string, std::string> files = {
        {"self.glsl", "s\n#include \"self.glsl\"\n"},
        // Names are compared without regard to case, as the stream manager opens them.
        {"ping", "ping\n#include \"PONG\"\n"},
        {"PONG", "pong\n#include \"Ping\"\n"},
        {"Ping", "never read"},
    };
    // A chain deeper than the limit: level0 includes level1, and so on.
    for (int i = 0; i <= kMaxIncludeDepth + 2; ++i) {
        files["level" + std::to_string(i)] =
            std::to_string(i) + "\n#include \"level" + std::to_string(i + 1) + "\"\n";
    }
    MapReader reader(files);

    // The inner level that would open a file again keeps its directive.
    EXPECT_EQ(ExpandIncludes("#include \"self.glsl\"\n", reader), "s\n#include \"self.glsl\"\n");
    EXPECT_EQ(ExpandIncludes("#include \"ping\"\n", reader), "ping\npong\n#include \"Ping\"\n");

    const std::string chain = ExpandIncludes("#include \"level0\"\n", reader);
    std::string expected;
    for (int i = 0; i < kMaxIncludeDepth - 1; ++i) expected += std::to_string(i) + "\n";
    expected += std::to_string(kMaxIncludeDepth - 1) + "\n#include \"level" +
                std::to_string(kMaxIncludeDepth) + "\"\n";
    EXPECT_EQ(chain, expected);
    EXPECT_LT(reader.reads, 50);

    // A shallower chain goes as far as its files.
    EXPECT_EQ(ExpandIncludes("#include \"level" + std::to_string(kMaxIncludeDepth + 1) + "\"\n", reader),
              std::to_string(kMaxIncludeDepth + 1) + "\n" + std::to_string(kMaxIncludeDepth + 2) +
                  "\n#include \"level" + std::to_string(kMaxIncludeDepth + 3) + "\"\n");
}

TEST(ExpandIncludes, AFanOutOfSmallFilesFailsFastWithAMessage) {
    // Each file includes the next one four times: eight levels would make
    // 4^8 copies of the last line.
    std::map<std::string, std::string> files;
    for (int i = 0; i < 8; ++i) {
        const std::string next = "#include \"f" + std::to_string(i + 1) + "\"\n";
        files["f" + std::to_string(i)] = next + next + next + next;
    }
    files["f8"] = "float x;\n";
    MapReader reader(files);
    const std::string source = "void main() {}\n#include \"f0\"\n";
    testing::internal::CaptureStderr();
    const std::string expanded = ExpandIncludes(source, reader);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(expanded, source);
    EXPECT_LE(reader.reads, kMaxIncludeDirectives);
    EXPECT_NE(printed.find("more than 256 include directives"), std::string::npos) << printed;

    // Few directives, but a text that grows past the size limit.
    MapReader big({{"big", std::string(kMaxExpandedShaderSize / 3, 'x') + "\n"}});
    const std::string thrice = "#include \"big\"\n#include \"big\"\n#include \"big\"\n#include \"big\"\n";
    testing::internal::CaptureStderr();
    EXPECT_EQ(ExpandIncludes(thrice, big), thrice);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("bytes"), std::string::npos);
    // Within the limits the same files expand.
    EXPECT_EQ(ExpandIncludes("#include \"big\"\n", big).size(), kMaxExpandedShaderSize / 3 + 1);
    files["f5"] = "float y;\n";
    MapReader shallow(files);
    EXPECT_EQ(ExpandIncludes("#include \"f3\"\n", shallow).size(), 16 * std::string("float y;\n").size());
}

TEST(ExpandIncludes, ReadsFromTheStreamManagerUnlessAReaderIsInstalled) {
    kesto::stream::StreamManager::ResetForTests();
    kesto_test::TempDir dir;
    dir.Put("common.glsl", "float shared;\n");
    dir.Put("huge.glsl", std::string(4 * kMaxExpandedShaderSize, 'x'));
    auto& manager = kesto::stream::StreamManager::GetInstance();
    ASSERT_TRUE(manager.AddFolder(kesto::stream::StreamManager::GetMainGroup(), dir.Path(), "*"));

    // Names are found as the stream manager finds them: letter case ignored.
    EXPECT_EQ(ExpandIncludes("#include \"Common.GLSL\"\nvoid main() {}"), "float shared;\nvoid main() {}");
    EXPECT_EQ(ExpandIncludes("#include \"other.glsl\"\n"), "#include \"other.glsl\"\n");
    // A file past the size limit is read only as far as its refusal needs.
    std::string huge;
    ASSERT_TRUE(GetIncludeReader().Read("huge.glsl", huge));
    EXPECT_EQ(huge.size(), kMaxExpandedShaderSize + 1);
    const std::string include = "#include \"huge.glsl\"\n";
    testing::internal::CaptureStderr();
    EXPECT_EQ(ExpandIncludes(include), include);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("bytes"), std::string::npos);

    MapReader reader({{"other.glsl", "X"}});
    SetIncludeReader(&reader);
    EXPECT_EQ(&GetIncludeReader(), &reader);
    EXPECT_EQ(ExpandIncludes("#include \"other.glsl\"\n"), "X");
    SetIncludeReader(nullptr);
    EXPECT_EQ(ExpandIncludes("#include \"common.glsl\"\n"), "float shared;\n");
    kesto::stream::StreamManager::ResetForTests();
}

TEST(ShaderPreamble, OneDefineLinePerEntryInKeyOrder) {
    test::FakeDriver driver;
    EXPECT_EQ(BuildDefinePreamble(driver), "");
    driver.AddDefine(String("SYSTEM_IOS"), String(""));
    driver.AddDefine(String("LIGHTS"), String("1"));
    driver.AddDefine(String("alpha_cut"), String("0.5"));
    EXPECT_EQ(BuildDefinePreamble(driver), "#define alpha_cut 0.5\n#define LIGHTS 1\n#define SYSTEM_IOS\n");
    // A name set again keeps one line with the new value.
    driver.AddDefine(String("lights"), String("2"));
    EXPECT_EQ(BuildDefinePreamble(driver), "#define alpha_cut 0.5\n#define LIGHTS 2\n#define SYSTEM_IOS\n");
}

class ShaderCompile : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_gl.Create(16, 16)) << m_gl.Error(); }

    test::GLTestContext m_gl;
};

const char kVertex[] =
    "#include \"position.glsl\"\n"
    "void main() { gl_Position = vec4(inPos, 0.0, 1.0); }\n";
const char kFragment[] =
    "#ifndef SYSTEM_IOS\n"
    "#error the platform define is missing\n"
    "#endif\n"
    "precision mediump float;\n"
    "void main() { gl_FragColor = vec4(RED_LEVEL, 0.0, 0.0, 1.0); }\n";

TEST_F(ShaderCompile, AssembledStagesCompileAndLinkOnStrictES2) {
    test::FakeDriver driver;
    driver.AddDefine(String("SYSTEM_IOS"), String(""));
    driver.AddDefine(String("RED_LEVEL"), String("0.5"));
    MapReader reader({{"position.glsl", "attribute vec2 inPos;\n"}});

    const std::uint32_t vs = CompileVertexShader(driver, ExpandIncludes(kVertex, reader));
    const std::uint32_t fs = CompileFragmentShader(driver, ExpandIncludes(kFragment, reader));
    ASSERT_NE(vs, 0u);
    ASSERT_NE(fs, 0u);
    const gl::GLuint program = gl::CreateProgram();
    gl::AttachShader(program, vs);
    gl::AttachShader(program, fs);
    gl::BindAttribLocation(program, 0, "inPos");
    gl::LinkProgram(program);
    gl::GLint linked = 0;
    gl::GetProgramiv(program, gl::LINK_STATUS, &linked);
    ASSERT_EQ(linked, 1);

    // The define's value reaches the pixels: a full-screen triangle in half red.
    const float triangle[] = {-1, -1, 3, -1, -1, 3};
    gl::UseProgram(program);
    gl::VertexAttribPointer(0, 2, gl::FLOAT, 0, 0, triangle);
    gl::EnableVertexAttribArray(0);
    gl::Disable(gl::DEPTH_TEST);
    gl::DrawArrays(gl::TRIANGLES, 0, 3);
    unsigned char pixel[4] = {};
    gl::ReadPixels(8, 8, 1, 1, gl::RGBA, gl::UNSIGNED_BYTE, pixel);
    EXPECT_NEAR(pixel[0], 128, 1);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_EQ(gl::GetError(), gl::NO_ERROR);

    gl::DisableVertexAttribArray(0);
    gl::UseProgram(0);
    gl::DeleteProgram(program);
    gl::DeleteShader(vs);
    gl::DeleteShader(fs);
}

TEST_F(ShaderCompile, AFailedStageIsDeletedAndGivesZero) {
    test::FakeDriver driver;
    MapReader reader({});
    const struct {
        const char* what;
        std::string source;
    } failures[] = {
        // Without SYSTEM_IOS the fragment stage stops at its #error.
        {"missing define", kFragment},
        // A missing include leaves its directive, which the compiler rejects.
        {"missing include", ExpandIncludes(kVertex, reader)},
        {"syntax", "void main() { gl_FragColor = ; }"},
    };
    for (const auto& f : failures) {
        GLRecorder recorder;
        EXPECT_EQ(CompileFragmentShader(driver, f.source), 0u) << f.what;
        EXPECT_EQ(recorder.Count("DeleteShader"), 1u) << f.what;
        EXPECT_EQ(recorder.Count("GetShaderInfoLog"), 1u) << f.what;
    }
}

TEST_F(ShaderCompile, ThePreambleAndTheSourceGoInAsTwoStrings) {
    test::FakeDriver driver;
    driver.AddDefine(String("SYSTEM_IOS"), String(""));
    driver.AddDefine(String("RED_LEVEL"), String("1.0"));
    static const int something = 0;
    const int* pointer = &something;
    const int* none = nullptr;
    GLRecorder recorder;
    const std::uint32_t fs = CompileFragmentShader(driver, kFragment);
    ASSERT_NE(fs, 0u);
    EXPECT_EQ(recorder.Calls(), (std::vector<std::string>{
                                    GLRecorder::Call("CreateShader", gl::FRAGMENT_SHADER),
                                    GLRecorder::Call("ShaderSource", fs, 2, pointer, none),
                                    GLRecorder::Call("CompileShader", fs),
                                    GLRecorder::Call("GetShaderiv", fs, gl::COMPILE_STATUS, pointer),
                                }));
    gl::DeleteShader(fs);
}

}  // namespace
