#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "master_libs/Kesto/testing/TempDir.h"
#include "platform/keystore/PreferenceStore.h"
#include "platform/keystore/SecureItemStore.h"
#include "platform/keystore/StoreFile.h"

namespace {

using platform::PreferenceStore;
using platform::PreferenceValue;
using platform::SecureItem;
using platform::SecureItemKey;
using platform::SecureItemStore;

std::string AllBytes() {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
    return bytes;
}

unsigned Mode(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return 0;
    return static_cast<unsigned>(info.st_mode & 07777);
}

// Runs `body` in a child process; its exit status (-1 when it did not exit).
template <typename Body>
int InChild(Body body) {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(body());
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

class KeyStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder.Path().empty());
        platform::SetKeyStoreLog([this](const std::string& line) { log.push_back(line); });
    }
    void TearDown() override { platform::SetKeyStoreLog(nullptr); }

    bool Logged(const std::string& part) const {
        for (const std::string& line : log) {
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
    }

    kesto_test::TempDir folder;
    std::vector<std::string> log;
};

struct Preference {
    const char* key;
    PreferenceValue value;
};

const std::vector<Preference>& EveryKind() {
    static const std::vector<Preference> table = {
        {"text", PreferenceValue::Text("abc")},
        {"empty text", PreferenceValue::Text("")},
        {"text with a zero", PreferenceValue::Text(std::string("a\0b", 3))},
        {"data", PreferenceValue::Data(AllBytes())},
        {"empty data", PreferenceValue::Data("")},
        {"zero", PreferenceValue::Number(0.0)},
        {"negative", PreferenceValue::Number(-1.5)},
        {"tenth", PreferenceValue::Number(0.1)},
        {"large", PreferenceValue::Number(1e300)},
        {"", PreferenceValue::Text("under the empty key")},
    };
    return table;
}

TEST_F(KeyStoreTest, PreferencesKeepEveryKindOfValue) {
    const std::string path = folder / "preferences";
    {
        PreferenceStore writer(path);
        for (const Preference& p : EveryKind()) ASSERT_TRUE(writer.Set(p.key, p.value)) << p.key;
    }
    PreferenceStore reader(path);
    for (const Preference& p : EveryKind()) {
        PreferenceValue read;
        ASSERT_TRUE(reader.Get(p.key, read)) << p.key;
        EXPECT_TRUE(read == p.value) << p.key;
    }
    EXPECT_EQ(reader.GetText("text"), "abc");
    EXPECT_EQ(reader.GetText("data"), "") << "data is no text";

    // Replacing keeps one value per key; removing leaves the others.
    ASSERT_TRUE(reader.Set("text", PreferenceValue::Number(7)));
    ASSERT_TRUE(reader.Remove("zero"));
    PreferenceValue read;
    ASSERT_TRUE(reader.Get("text", read));
    EXPECT_TRUE(read == PreferenceValue::Number(7));
    EXPECT_FALSE(reader.Get("zero", read));
    EXPECT_TRUE(reader.Get("negative", read));
    EXPECT_TRUE(reader.Remove("never set"));
    EXPECT_FALSE(reader.Get("never set", read));
}

TEST_F(KeyStoreTest, SecureItemsAreFoundByServiceAccessGroupAndIdentifier) {
    SecureItemStore store(folder / "secure");
    const SecureItemKey key{"org.example", "", "OV_OVUN"};
    const SecureItem item{"account text", "label", "description", AllBytes()};
    SecureItem read;
    EXPECT_EQ(store.Find(key, read), SecureItemStore::kItemNotFound);
    EXPECT_EQ(store.Update(key, item), SecureItemStore::kItemNotFound);
    EXPECT_EQ(store.Delete(key), SecureItemStore::kItemNotFound);
    ASSERT_EQ(store.Add(key, item), SecureItemStore::kOk);
    EXPECT_EQ(store.Add(key, item), SecureItemStore::kDuplicateItem);

    // Keys that differ in one part name other items.
    const SecureItemKey others[] = {
        {"org.other", "", "OV_OVUN"}, {"org.example", "group", "OV_OVUN"}, {"org.example", "", "OV_PS"}};
    for (const SecureItemKey& other : others) {
        EXPECT_EQ(store.Find(other, read), SecureItemStore::kItemNotFound)
            << other.service << other.accessGroup;
    }
    ASSERT_EQ(store.Add(others[1], SecureItem{"grouped", "", "", ""}), SecureItemStore::kOk);

    SecureItemStore again(folder / "secure");
    ASSERT_EQ(again.Find(key, read), SecureItemStore::kOk);
    EXPECT_EQ(read.account, item.account);
    EXPECT_EQ(read.label, item.label);
    EXPECT_EQ(read.description, item.description);
    EXPECT_EQ(read.data, item.data);

    ASSERT_EQ(again.Update(key, SecureItem{"changed", "", "", "x"}), SecureItemStore::kOk);
    ASSERT_EQ(store.Find(key, read), SecureItemStore::kOk);
    EXPECT_EQ(read.account, "changed");
    EXPECT_EQ(read.data, "x");
    ASSERT_EQ(store.Delete(key), SecureItemStore::kOk);
    EXPECT_EQ(store.Find(key, read), SecureItemStore::kItemNotFound);
    ASSERT_EQ(store.Find(others[1], read), SecureItemStore::kOk);
    EXPECT_EQ(read.account, "grouped");
}

TEST_F(KeyStoreTest, ItemsFoundByGroupAndIdentifierCarryTheirServiceAsAnAttribute) {
    SecureItemStore store(folder / "secure");
    const SecureItemKey other{"org.example", "", "user-2"};  // no group: another item
    ASSERT_EQ(store.Add(other, SecureItem{"ungrouped", "", "", ""}), SecureItemStore::kOk);
    SecureItemKey key{"", "shared", "user-2"};
    SecureItem read;
    EXPECT_EQ(store.FindByIdentifier(key, read), SecureItemStore::kItemNotFound);
    EXPECT_EQ(store.DeleteByIdentifier(key), SecureItemStore::kItemNotFound);

    ASSERT_EQ(store.PutByIdentifier({"FIRST", "shared", "user-2"}, SecureItem{"a", "", "", ""}),
              SecureItemStore::kOk);
    // A new service replaces the item instead of adding a second one.
    ASSERT_EQ(store.PutByIdentifier({"SECOND", "shared", "user-2"}, SecureItem{"b", "", "", "x"}),
              SecureItemStore::kOk);
    ASSERT_EQ(store.FindByIdentifier(key, read), SecureItemStore::kOk);
    EXPECT_EQ(key.service, "SECOND");
    EXPECT_EQ(read.account, "b");
    EXPECT_EQ(read.data, "x");
    EXPECT_EQ(store.Find({"FIRST", "shared", "user-2"}, read), SecureItemStore::kItemNotFound);

    ASSERT_EQ(store.DeleteByIdentifier({"", "shared", "user-2"}), SecureItemStore::kOk);
    EXPECT_EQ(store.FindByIdentifier(key, read), SecureItemStore::kItemNotFound);
    ASSERT_EQ(store.Find(other, read), SecureItemStore::kOk);
    EXPECT_EQ(read.account, "ungrouped");
}

TEST_F(KeyStoreTest, ASecondProcessReadsWhatTheFirstWrote) {
    PreferenceStore preferences(folder / "preferences");
    SecureItemStore secure(folder / "secure");
    for (const Preference& p : EveryKind()) ASSERT_TRUE(preferences.Set(p.key, p.value));
    const SecureItemKey key{"org.example", "", "ORVELLE_OVDID"};
    ASSERT_EQ(secure.Add(key, SecureItem{"kept", "", "", AllBytes()}), SecureItemStore::kOk);

    const int status = InChild([&] {
        PreferenceStore childPreferences(folder / "preferences");
        for (const Preference& p : EveryKind()) {
            PreferenceValue read;
            if (!childPreferences.Get(p.key, read) || !(read == p.value)) return 1;
        }
        SecureItem item;
        if (SecureItemStore(folder / "secure").Find(key, item) != 0) return 2;
        if (item.account != "kept" || item.data != AllBytes()) return 3;
        // And the child's change is seen by the parent.
        return childPreferences.Set("from the child", PreferenceValue::Text("yes")) ? 0 : 4;
    });
    ASSERT_EQ(status, 0);
    EXPECT_EQ(preferences.GetText("from the child"), "yes");
}

TEST_F(KeyStoreTest, FilesAreOwnerOnlyAfterEveryWriteAndWiderOnesAreTightened) {
    const mode_t previous = ::umask(0);  // a permissive umask must not widen the files
    PreferenceStore preferences(folder / "preferences");
    SecureItemStore secure(folder / "secure");
    const SecureItemKey key{"s", "", "i"};
    const std::vector<std::pair<const char*, std::function<bool()>>> writes = {
        {"set", [&] { return preferences.Set("a", PreferenceValue::Text("1")); }},
        {"replace", [&] { return preferences.Set("a", PreferenceValue::Number(2)); }},
        {"remove", [&] { return preferences.Remove("a"); }},
        {"add",
         [&] {
             return secure.Add(key, SecureItem{"x", "", "", ""}) == 0;
         }},
        {"update",
         [&] {
             return secure.Update(key, SecureItem{"y", "", "", ""}) == 0;
         }},
        {"delete", [&] { return secure.Delete(key) == 0; }},
    };
    for (const auto& [name, write] : writes) {
        ASSERT_TRUE(write()) << name;
        EXPECT_EQ(Mode(folder / "preferences"), 0600u) << name;
        if (Mode(folder / "secure") != 0) {
            EXPECT_EQ(Mode(folder / "secure"), 0600u) << name;
        }
    }
    ::umask(previous);

    ASSERT_TRUE(preferences.Set("secret key", PreferenceValue::Text("secret value")));
    ASSERT_EQ(::chmod((folder / "preferences").c_str(), 0644), 0);
    EXPECT_EQ(preferences.GetText("secret key"), "secret value");
    EXPECT_EQ(Mode(folder / "preferences"), 0600u);
    EXPECT_TRUE(Logged("tightened")) << "a log line names the change";
    for (const std::string& line : log) EXPECT_EQ(line.find("secret value"), std::string::npos) << line;
}

TEST_F(KeyStoreTest, ADamagedFileReadsAsEmptyAndTheNextWriteReplacesIt) {
    const std::string path = folder / "preferences";
    PreferenceStore store(path);
    ASSERT_TRUE(store.Set("one", PreferenceValue::Text("first")));
    ASSERT_TRUE(store.Set("two", PreferenceValue::Data("second")));
    const std::string whole = kesto_test::TempDir::Slurp(path);
    std::string flipped = whole;
    flipped[flipped.size() / 2] ^= 0x01;
    const std::pair<const char*, std::string> damages[] = {
        {"one byte short", whole.substr(0, whole.size() - 1)},
        {"cut in half", whole.substr(0, whole.size() / 2)},
        {"empty", ""},
        {"one bit flipped", flipped},
        {"another format", "one=first\ntwo=second\n"},
        {"a byte more", whole + "x"},
    };
    for (const auto& [name, bytes] : damages) {
        ASSERT_FALSE(folder.Put("preferences", bytes).empty());
        log.clear();
        PreferenceValue read;
        EXPECT_FALSE(store.Get("one", read)) << name;
        EXPECT_TRUE(Logged("damaged")) << name;
        ASSERT_TRUE(store.Set("three", PreferenceValue::Text("third"))) << name;
        std::vector<platform::StoreRecord> records;
        ASSERT_TRUE(platform::DecodeStoreRecords(kesto_test::TempDir::Slurp(path), records)) << name;
        EXPECT_EQ(records, (std::vector<platform::StoreRecord>{{"three", "t", "third"}})) << name;
    }
}

TEST_F(KeyStoreTest, EveryCutOfAnEncodingIsRefused) {
    const std::vector<platform::StoreRecord> records = {{"a", "", std::string("\0\1", 2)}, {}, {"last"}};
    const std::string bytes = platform::EncodeStoreRecords(records);
    std::vector<platform::StoreRecord> read;
    ASSERT_TRUE(platform::DecodeStoreRecords(bytes, read));
    EXPECT_EQ(read, records);
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        EXPECT_FALSE(platform::DecodeStoreRecords(bytes.substr(0, size), read)) << size;
        EXPECT_TRUE(read.empty()) << size;
    }
}

TEST_F(KeyStoreTest, AWriterKilledBeforeTheRenameLeavesTheOldFileWhole) {
    const std::string path = folder / "preferences";
    PreferenceStore store(path);
    ASSERT_TRUE(store.Set("kept", PreferenceValue::Text("old value")));
    const std::string before = kesto_test::TempDir::Slurp(path);

    const pid_t child = ::fork();
    if (child == 0) {
        PreferenceStore dying(path);
        dying.File().SetBeforeRename([] { ::kill(::getpid(), SIGKILL); });
        dying.Set("kept", PreferenceValue::Text("new value"));
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);

    // The child got as far as its whole temporary file.
    std::vector<platform::StoreRecord> pending;
    ASSERT_TRUE(platform::DecodeStoreRecords(kesto_test::TempDir::Slurp(path + ".tmp"), pending));
    EXPECT_EQ(pending, (std::vector<platform::StoreRecord>{{"kept", "t", "new value"}}));

    EXPECT_EQ(kesto_test::TempDir::Slurp(path), before);
    EXPECT_EQ(store.GetText("kept"), "old value");
    // The lock died with the child: the next write goes through.
    ASSERT_TRUE(store.Set("kept", PreferenceValue::Text("after")));
    EXPECT_EQ(store.GetText("kept"), "after");
    EXPECT_EQ(Mode(path), 0600u);
}

}  // namespace
