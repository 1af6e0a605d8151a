// Every build verb against malformed descriptions: each value of a good
// description replaced by values of every other JSON type, and nesting past
// the parser's limit. The answer is a file or one line on stderr with a
// non-zero exit, never an abort or an escaping exception.

#include <gtest/gtest.h>
#include <json/value.h>
#include <json/writer.h>
#include <stb_image_write.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <set>
#include <string>
#include <vector>

#include "master_libs/Kesto/testing/TempDir.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/Verbs.h"

namespace {

using kesto_test::TempDir;

// The outcome of one verb run. `code` is the verb's own return value, or -1 when it threw and -2
// when no verb has the name asked for; in both of those cases `thrown` carries the text.
struct Result {
    int code = 0;
    std::string out;
    std::string err;
    std::string thrown;
};

// Standard output and error go to two files for the test's life; each run
// reads back what it added. Cheaper than capturing anew for thousands of runs.
class Redirected {
public:
    // The flush comes before dup2, so that text still in the stdio buffer goes to the old
    // destination and not into the temporary file. Descriptor i + 1 is 1 for stdout and 2 for
    // stderr; a duplicate of the old one is kept for the destructor.
    Redirected() {
        for (int i = 0; i < 2; ++i) {
            std::fflush(i == 0 ? stdout : stderr);
            m_saved[i] = ::dup(i + 1);
            // tmpfile() gives a file that is deleted when closed, so nothing has to be cleaned up
            // by name.
            m_files[i] = std::tmpfile();
            ::dup2(::fileno(m_files[i]), i + 1);
        }
    }
    // Reverses the constructor. Flushing first sends the last buffered text to the temporary file;
    // after dup2 it would turn up on the real stream. The saved duplicate is closed once it has
    // been copied back, or each object would leak two descriptors.
    ~Redirected() {
        for (int i = 0; i < 2; ++i) {
            std::fflush(i == 0 ? stdout : stderr);
            ::dup2(m_saved[i], i + 1);
            ::close(m_saved[i]);
            std::fclose(m_files[i]);
        }
    }
    // What was written to `fd` (1 or 2) since the last call.
    std::string Take(int fd) {
        // Text the verb printed through stdio may still be in its buffer, where lseek would not
        // count it.
        std::fflush(fd == 1 ? stdout : stderr);
        // Seeking to the end gives the file's size and leaves the offset there, so the next run
        // appends. If the first run wrote 40 bytes and the second 25, `end` is 65, m_read is 40,
        // and the 25 bytes from offset 40 are returned.
        const off_t end = ::lseek(fd, 0, SEEK_END);
        std::string text(static_cast<std::size_t>(end - m_read[fd - 1]), '\0');
        // pread takes its own offset and does not move the shared one, which the next write
        // depends on. The `!` under the cast keeps compilers quiet about the ignored result.
        if (!text.empty()) (void)!::pread(fd, text.data(), text.size(), m_read[fd - 1]);
        m_read[fd - 1] = end;
        return text;
    }

private:
    int m_saved[2] = {-1, -1};
    std::FILE* m_files[2] = {nullptr, nullptr};
    // How far each file has been handed out, indexed by fd - 1. The files are never truncated, so
    // these only grow.
    off_t m_read[2] = {0, 0};
};

// Looks the verb up by words[0], which must exist, and passes it the remaining words. A
// std::exception is turned into a Result so that one throwing input does not end a loop over
// thousands. Both streams are taken after a throw too; otherwise the leftover text would be blamed
// on the next run.
Result RunVerb(Redirected& io, const std::vector<std::string>& words) {
    Result r;
    for (const larktool::Verb& verb : larktool::GetVerbs()) {
        if (words[0] != verb.name) continue;
        try {
            r.code = verb.run(std::vector<std::string>(words.begin() + 1, words.end()));
        } catch (const std::exception& e) {
            r.code = -1;
            r.thrown = e.what();
        }
        r.out = io.Take(1);
        r.err = io.Take(2);
        return r;
    }
    // `thrown` is filled here so that Problem() reports an unknown name. With the code alone a
    // misspelt verb could look like an ordinary refusal.
    r.code = -2;
    r.thrown = "no verb " + words[0];
    return r;
}

// A good description of each build verb, small but touching every kind of member.
const struct {
    // `verb` must match a name from GetVerbs(), and `spec` must build as it stands. The tests loop
    // over this table, so a verb or a member is covered only once it appears here. Image paths
    // such as img.png refer to what SetUp() puts beside the description.
    const char* verb;
    const char* spec;
} kVerbs[] = {
    {"db",
     R"({"records": [{"key": "a", "type": "int", "value": 1}, {"key": "b", "type": "float", "value": 0.5},
                {"key": "c", "type": "string", "value": "x"}, {"key": "d", "type": "blob", "hex": "00ff"},
                {"key": "e", "type": "blob", "entities": [{"tag": "MAPI", "fields": {"Int1": 1}}]},
                {"key": "f", "type": "db", "records": [{"key": "g", "type": "int", "value": 2}]}]})"},
    {"entity", R"({"records": [
       {"tag": "WLEV", "head": 4, "version": 1, "fields": {"Id": 7, "WaveIds": [3, 1]}},
       {"tag": "OSSG", "fields": {"String1": "town", "Entity1": {"tag": "PLAN", "fields": {"PlantTime": 1.5}},
         "MapElements": [{"tag": "MELE", "fields": {}}]}},
       {"tag": "COMT", "fields": {"Name": {"hex": "c3a9"}, "CollectionDropChance": 0.1}}]})"},
    {"data", R"({"records": [{"tag": "MAPI", "fields": {"Int1": 1}},
       {"tag": "OSSG", "fields": {"String1": "town", "MapElements": [{"tag": "MELE", "fields": {}}]}}]})"},
    {"text", R"({"texts": [{"key": "STR_OK", "text": "Ok"}, {"key": "STR_HI", "text": "Hello/nthere"}]})"},
    {"packs", R"({"packs": [{"name": "winter", "version": 3, "id": 7, "kind": 2, "endDate": "2030-12-31",
                             "packed": 1, "installed": 0, "receivedBytes": 4, "listed": true, "files": ["state"],
                             "entries": [{"name": "a.data", "text": "x", "pack": true}]}]})"},
    {"anim", R"({"header": 7, "nodes": [
       {"name": "Bip01", "position": {"keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 40, "step": true, "value": [4, 0, 0]}]},
        "rotation": {"keys": [{"time": 0, "value": [0, 0, 0, 1]}]}, "scale": {"init": [2, 2, 2]}},
       {"name": "Head", "compressed": true, "rotation": {"keys": [{"time": 80, "raw": [23171, 0, 0]}]},
        "position": {"init": [0.5, 0, 0]}}],
     "materials": [{"name": "Water", "layers": [{"offset": {"keys": [{"time": 0, "value": [0, 0]}]},
                                                 "rotation": {"initRaw": 1024}}, {}]}]})"},
    {"sprite", R"({"header": 513, "flags": 6,
       "modules": [{"x": 40, "y": 8, "width": 20, "height": 10}, {"marker": true, "x": 7, "y": 9}],
       "frameModules": [{"module": 0, "x": -3, "y": 3, "flags": 5}, {"module": 1}],
       "frameRects": [{"x": -1, "y": 2, "width": 5, "height": 6}],
       "frames": [{"count": 2, "rects": 1}],
       "animationFrames": [{"frame": 0, "time": 12, "x": -2, "y": 3, "flags": 65}],
       "animations": [{"count": 1}]})"},
    {"model", R"({"lodCount": 1,
       "nodes": [{"name": "Bip01"}, {"name": "hat", "dummy": true, "parent": 0, "position": [0, 2.5, 0],
                 "properties": [["kind", "hat"]], "rotation": [0, 0, 0, 1], "scale": [1, 1, 1]}],
       "groups": [{"anchor": 0, "entries": [
         {"slot": 0, "mesh": {"format": ["positions", "colours", "texCoords0"], "boxMin": [0, 0, 0], "boxMax": [1, 1, 0],
           "subMeshes": [{"vertexCount": 3, "positions": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "colours": [1, 0, 255],
             "texCoords0": [[0, 0], [1, 0], [0, 1]], "centre": [0.3, 0.3, 0], "indices": [0, 1, 2],
             "material": "Wood", "textures": ["wood.tga"]}]}},
         {"slot": 1, "mesh": {"skinned": true, "format": ["positions", "normals"],
           "subMeshes": [{"vertexCount": 2, "indices": [0, 1, 1], "rootNode": 0, "rigidIndices": [0],
             "rigidPositions": [[1, 2, 3]], "rigidNormals": [[0, 0, 1]],
             "bones": [{"node": 1, "vertices": [{"index": 1, "position": [4, 0, 0], "normal": [0, 1, 0],
                                                 "weight": 1}]}]}]}}]}]})"},
    {"pvr", R"({"image": "img.png", "format": "rgb565", "mips": true, "cube": false})"},
    {"tamsa", R"({"header": 7,
       "types": [{"name": "Mood", "enumerators": ["Calm", "Happy"]}],
       "templates": [{"id": 1, "name": "Pet", "flag": true}],
       "folders": [{"id": 1, "name": "Scene", "children": [
         {"entity": {"template": 1, "id": 10, "name": "cat", "position": [1, 2, 3], "rotation": [0, 0, 0.5, 1],
           "scale": [2, 2, 2], "clip": {"id": 50, "start": 2, "end": 8}, "parent": {"id": 11, "flags": 5},
           "params": [{"id": 1, "name": "speed", "kind": "double", "values": [{"value": -2.7}]},
                      {"id": 2, "name": "anim", "kind": "int_name", "values": [{"value": [7, "walk"]}]},
                      {"id": 5, "name": "parts", "kind": "entity", "values": [
                        {"name": "hat", "value": {"template": 1, "id": 20}}, {"name": "none", "value": null},
                        {"name": "odd", "value": {"tag": "x"}}]},
                      {"id": 6, "name": "pair", "kind": "names", "values": [{"value": ["l", "r"]}]},
                      {"id": 7, "name": "c", "kind": "floats", "values": [{"value": [0.5]}]}]}},
         {"tag": "x"},
         {"group": {"id": 30, "name": "friends", "members": [10]}},
         {"folder": {"id": 2, "name": "Inner", "children": [
           {"clip": {"id": 50, "name": "walk", "frame_rate": 30, "frame_count": 45,
             "position_keys": [[10, 1, 2, 3]], "rotation_keys": [[0, 0, 0, 0, 1]],
             "tracks": [{"name": "colour", "keys": [{"frame": 0, "kind": "floats",
                                                      "values": [{"value": [1, 1]}]}]}]}}]}}]}]})"},
};

// Every value of the tree, as the steps that lead to it; of the elements of
// an array at the same place only the first of each member path is taken
// (they are read by the same code).
using Step = Json::Value;  // a string key or an index
// Walks depth first, with `at` as the stack of steps to the current value; each push is popped
// again, so the caller gets it back unchanged. The root comes out first, as the empty path.
void CollectPaths(const Json::Value& v, std::vector<Step>& at, std::vector<std::vector<Step>>& out,
                  std::set<std::string>& seen) {
    // The shape leaves out indices: nodes[0].name and nodes[1].name are both ".nodes[].name", so
    // the second is dropped. The walk still goes into later elements, which is how nodes[1].dummy
    // is found in the model description although nodes[0] has no such member.
    std::string shape;
    for (const Step& s : at) shape += s.isString() ? "." + s.asString() : "[]";
    if (seen.insert(shape).second) out.push_back(at);
    if (v.isObject()) {
        for (const std::string& key : v.getMemberNames()) {
            at.emplace_back(key);
            CollectPaths(v[key], at, out, seen);
            at.pop_back();
        }
    } else if (v.isArray()) {
        for (Json::ArrayIndex i = 0; i < v.size(); ++i) {
            at.emplace_back(i);
            CollectPaths(v[i], at, out, seen);
            at.pop_back();
        }
    }
}

// Follows a path to a value that can be assigned to; the empty path gives the root. The non-const
// operator[] adds a null for a member that is not there, so the path has to come from a tree of
// the same structure.
Json::Value& At(Json::Value& root, const std::vector<Step>& path) {
    Json::Value* v = &root;
    for (const Step& s : path) v = s.isString() ? &(*v)[s.asString()] : &(*v)[s.asUInt()];
    return *v;
}

// Unlike the shape in CollectPaths(), this keeps the real indices, as in ".nodes[1].dummy", so a
// report points at the exact value.
std::string PathText(const std::vector<Step>& path) {
    std::string text;
    for (const Step& s : path)
        text += s.isString() ? "." + s.asString() : "[" + std::to_string(s.asUInt()) + "]";
    return text.empty() ? "(root)" : text;
}

// An empty indentation makes the writer put the whole tree on one line, which keeps the failure
// reports short as well.
std::string Compact(const Json::Value& v) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, v);
}

// One line on stderr and a failing code, or success; nothing thrown.
std::string Problem(const Result& r) {
    // Checked first, because a throw also sets a non-zero code and would otherwise be judged by
    // what is on stderr.
    if (!r.thrown.empty()) return "threw: " + r.thrown;
    // Success is accepted whatever was printed. Many mutants stay valid: `true` put over the pvr
    // description's "mips" changes nothing.
    if (r.code == 0) return std::string();
    // The first newline must also be the last character: "a\nb\n" has it at 1, not 3, and is
    // reported. The test for empty text is needed because size() - 1 would wrap round to npos, the
    // very value find() returns, and silence would pass.
    if (r.err.empty() || r.err.find('\n') != r.err.size() - 1) return "not one line on stderr: " + r.err;
    if (!r.out.empty()) return "printed on stdout: " + r.out;
    return std::string();
}

// Each test gets its own fixture and so its own folder, holding the image, the description and the
// output.
class MalformedJson : public ::testing::Test {
protected:
    void SetUp() override {
        // 4 by 4 pixels of 4 bytes each, 64 bytes in all; the stride passed below is one row, 4 *
        // 4 = 16. stbi_write_png returns 0 on failure.
        const std::vector<unsigned char> rgba(4 * 4 * 4, 200);
        ASSERT_NE(stbi_write_png((dir / "img.png").c_str(), 4, 4, 4, rgba.data(), 16), 0);
    }
    // Every run uses the same file names, so output of an earlier run may still be lying there.
    // Callers therefore judge a run by its code and its text, not by whether a file exists.
    Result Build(Redirected& io, const char* verb, const std::string& text) {
        const std::string spec = dir.Put("spec.json", text);
        // The packs verb writes a cache folder, the others one file.
        if (std::string(verb) == "packs") return RunVerb(io, {verb, "cache", "write", spec, dir / "out"});
        return RunVerb(io, {verb, "build", spec, dir / "out.bin"});
    }
    TempDir dir;
};

// Gives the mutation test its meaning: if a description were refused as it stands, its mutants
// could be refused for that same reason without the changed value ever being looked at.
TEST_F(MalformedJson, EveryGoodDescriptionBuilds) {
    for (const auto& v : kVerbs) {
        Result r;
        {
            // The inner block ends the redirection before the check, since googletest prints
            // failures on stdout and they would vanish into the temporary file.
            Redirected io;
            r = Build(io, v.verb, v.spec);
        }
        EXPECT_EQ(r.code, 0) << v.verb << ": " << r.err << r.thrown;
    }
}

TEST_F(MalformedJson, EveryValueOfAnotherTypeGivesAFileOrOneLine) {
    // One value of each type, and a number of each kind.
    const char* const kReplacements[] = {"\"text\"", "true", "0.5", "[]", "{}", "[\"x\"]"};
    std::vector<Json::Value> replacements;
    for (const char* text : kReplacements) {
        Json::Value value;
        std::string error;
        ASSERT_TRUE(larktool::ParseJson(text, value, error)) << text;
        replacements.push_back(value);
    }
    for (const auto& v : kVerbs) {
        Json::Value good;
        std::string error;
        ASSERT_TRUE(larktool::ParseJson(v.spec, good, error)) << v.verb << ": " << error;
        std::vector<std::vector<Step>> paths;
        std::vector<Step> at;
        // Fresh for each verb. Shared between them, it would drop paths such as ".records", which
        // db, entity and data have in common.
        std::set<std::string> seen;
        CollectPaths(good, at, paths, seen);
        int problems = 0;
        std::vector<std::string> reports;
        {
            Redirected io;
            for (const auto& path : paths) {
                for (const Json::Value& replacement : replacements) {
                    // A new copy each time, so exactly one value differs from the good
                    // description. Changes made in place would also destroy the parents that later
                    // paths lead through.
                    Json::Value mutant = good;
                    At(mutant, path) = replacement;
                    const std::string problem = Problem(Build(io, v.verb, Compact(mutant)));
                    // The count goes up only for a real problem, and only the first ten texts are
                    // kept: 25 problems give ten reports, and the check at the end still shows 25.
                    if (!problem.empty() && ++problems <= 10) {
                        reports.push_back(PathText(path) + " = " + Compact(replacement) + ": " + problem);
                    }
                }
            }
        }
        // The reports were collected as text because a failure added inside the block above would
        // have been redirected.
        for (const std::string& report : reports) ADD_FAILURE() << v.verb << " " << report;
        EXPECT_EQ(problems, 0) << v.verb;
    }
}

// `deep` has 1001 arrays open at once; `deepMember` puts them under a member of an object, making
// 1002 levels.
TEST_F(MalformedJson, NestingPastTheLimitGivesOneLine) {
    const std::string deep = std::string(1001, '[') + std::string(1001, ']');
    const std::string deepMember = "{\"records\": " + deep + "}";
    for (const auto& v : kVerbs) {
        for (const std::string& text : {deep, deepMember}) {
            Result r;
            {
                Redirected io;
                r = Build(io, v.verb, text);
            }
            // Needed beside Problem(), which is also content with a successful run.
            EXPECT_NE(r.code, 0) << v.verb;
            EXPECT_EQ(Problem(r), "") << v.verb;
            // Shows that the parser did the refusing. An array at the root could also be turned
            // down for its type, which would prove nothing about nesting.
            EXPECT_NE(r.err.find("not valid JSON"), std::string::npos) << v.verb << ": " << r.err;
        }
    }
    // At the limit the text still parses.
    Json::Value value;
    std::string error;
    EXPECT_TRUE(larktool::ParseJson(std::string(999, '[') + std::string(999, ']'), value, error)) << error;
}

}  // namespace
