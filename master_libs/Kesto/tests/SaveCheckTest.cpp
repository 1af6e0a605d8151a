/*
 * Damages saves on disk in known ways and checks what CheckFile says about each. WriteCheckedFile
 * stores a save together with its check, while a change made with Put reaches one file alone, so
 * the two can fall out of step. The verdict is kMatches, kDiffers or, when there is no usable
 * check to compare with, kUnchecked. The second test follows a set of files through one atomic
 * write, and one damaged file through KeepAside.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "master_libs/Kesto/stream/SaveCheck.h"
#include "master_libs/Kesto/stream/StreamUtil.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

using kesto::stream::FileCheck;

std::string Read(const std::string& path) {
    std::string text;
    EXPECT_TRUE(kesto::stream::ReadWholeFile(path, text)) << path;
    return text;
}

// Replaces one file and leaves its check alone, which is how cases below create a mismatch. An
// ASSERT returns from the function it stands in and needs a void one; Read returns a value, so it
// uses EXPECT.
void Put(const std::string& path, const std::string& text) {
    ASSERT_TRUE(kesto::stream::WriteFileAtomically(path, text.data(), text.size()));
}

void Write(const std::string& path, const std::string& text) {
    ASSERT_TRUE(kesto::stream::WriteCheckedFile(path, text.data(), text.size()));
}

// What a save written twice with its check reads as after each change.
TEST(SaveCheck, TellsDamageFromWhatWasWritten) {
    const std::string first = "the first save, forty bytes of content..";
    const std::string second = "the second save, its value 1450 inside.";
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> change;
        FileCheck expected;
    };
    const Case cases[] = {
        {"as written", [](const std::string&) {}, FileCheck::kMatches},
        {"a bit flipped mid-record",
         [](const std::string& path) {
             std::string bytes = Read(path);
             bytes[bytes.size() / 2] ^= 0x04;
             Put(path, bytes);
         },
         FileCheck::kDiffers},
        {"its last byte cut",
         [](const std::string& path) {
             std::string bytes = Read(path);
             bytes.pop_back();
             Put(path, bytes);
         },
         FileCheck::kDiffers},
        {"another content of the same size",
         [&](const std::string& path) { Put(path, std::string(second.size(), 'x')); }, FileCheck::kDiffers},
        {"a 3 GiB sparse file",
         [](const std::string& path) { ASSERT_EQ(::truncate(path.c_str(), 3LL << 30), 0); },
         FileCheck::kDiffers},
        {"a folder in its place",
         [](const std::string& path) {
             ASSERT_TRUE(kesto::stream::RemoveFile(path));
             ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
         },
         FileCheck::kDiffers},
        {"killed after the next check was renamed in",
         [](const std::string& path) {
             // Only the check moves on to the next content; the file still holds the second save.
             // kMatches here means that stopping between the two steps must not make a good save
             // look damaged.
             const kesto::stream::FileContent check =
                 kesto::stream::MakeCheckFile(path, {'n', 'e', 'x', 't'});
             Put(check.path, std::string(check.bytes.begin(), check.bytes.end()));
         },
         FileCheck::kMatches},
        {"no check (an older save)",
         [](const std::string& path) { ASSERT_TRUE(kesto::stream::RemoveFile(path + ".check")); },
         FileCheck::kUnchecked},
        {"a check that does not read", [](const std::string& path) { Put(path + ".check", "check 1\nzz\n"); },
         FileCheck::kUnchecked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so a folder or a damaged check left by one case cannot reach
        // the next.
        const kesto_test::TempDir dir;
        const std::string path = dir / "save";
        Write(path, first);
        Write(path, second);
        c.change(path);
        EXPECT_EQ(kesto::stream::CheckFile(path), c.expected);
    }
}

TEST(SaveCheck, ASetCarriesEachFilesCheckAndKeepAsideTakesItAlong) {
    const kesto_test::TempDir dir;
    std::vector<kesto::stream::FileContent> files{{dir / "a", {'a'}}, {dir / "b", {'b', 'b'}}};
    kesto::stream::AddCheckFiles(files);
    ASSERT_EQ(files.size(), 4u);
    // Each check goes in before its file.
    EXPECT_EQ(files[0].path, dir / "a.check");
    EXPECT_EQ(files[1].path, dir / "a");
    ASSERT_TRUE(kesto::stream::WriteFileSetAtomically(files));
    EXPECT_EQ(kesto::stream::CheckFile(dir / "a"), FileCheck::kMatches);
    EXPECT_EQ(kesto::stream::CheckFile(dir / "b"), FileCheck::kMatches);

    Put(dir / "b", "bB");
    ASSERT_EQ(kesto::stream::CheckFile(dir / "b"), FileCheck::kDiffers);
    EXPECT_EQ(kesto::stream::KeepAside(dir / "b"), dir / "b.damaged");
    // kDiffers rather than kUnchecked shows that the check moved along with the damaged file.
    EXPECT_EQ(kesto::stream::CheckFile(dir / "b.damaged"), FileCheck::kDiffers);
    EXPECT_FALSE(kesto::stream::FileExists(dir / "b.check"));
    // The next save in its place starts a check of its own.
    Write(dir / "b", "new");
    EXPECT_EQ(kesto::stream::CheckFile(dir / "b"), FileCheck::kMatches);
    EXPECT_EQ(Read(dir / "b.damaged"), "bB");
}

}  // namespace
