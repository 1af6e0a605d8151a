/*
 * Checks how PropertyMap stores typed values, looks them up, turns them into text and keeps
 * persistent ones in properties.bin under base folder 1. With saving switched on, a change to a
 * persistent property rewrites the whole file, which the tests then read back as plain text. Each
 * line holds name, type, flags and value in that order. The tests rely on this layout both to
 * check what was saved and to feed damaged lines to Load.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "lib/ovf/source/Console.h"
#include "lib/ovf/source/PropertyMap.h"
#include "lib/ovf/source/tests/TestCore.h"

namespace {

using ovf::PropertyMap;
using Value = ovf::PropertyMap::Value;

class PropertyMapTest : public ovf_test::CoreTest {
protected:
    // Saving is off unless asked for, so the fixture switches it on; the core must exist by then
    // because the file's location depends on its base folders.
    void SetUp() override {
        CoreTest::SetUp();
        MakeCore(MakeSettings());
        m_map.SetSaveEnabled(true);
    }
    std::string File() const { return ovf_test::ReadFile(Base(1) + "/properties.bin"); }
    bool FileExists() const {
        struct stat info {};
        return stat((Base(1) + "/properties.bin").c_str(), &info) == 0;
    }
    PropertyMap m_map;
};

// Bit 1 of the flags marks a property as persistent and is left out of the file, since being
// listed there already says so. Flags 5 are therefore written as 4, and 3 as 2. The later change
// to "a" passes flags 0 but still saves with 4.
TEST_F(PropertyMapTest, PersistentChangesRewriteTheFile) {
    ASSERT_TRUE(m_map.SetIntProperty("a", 3, 5));
    EXPECT_EQ(File(), "a int32 4 3\n");
    // Its stored flags win over the flags of a later change.
    ASSERT_TRUE(m_map.SetProperty("a", Value::Float(0.25f), 0));
    EXPECT_EQ(File(), "a float 4 0.25\n");
    ASSERT_TRUE(m_map.SetProperty("b", Value::Bool(true), 1));
    ASSERT_TRUE(m_map.SetProperty("0first", Value::String("two words"), 3));
    // Lines come out sorted by name, not by the order of the changes, so equal contents give equal
    // files.
    EXPECT_EQ(File(), "0first string 2 two words\na float 4 0.25\nb bool 0 1\n");
}

TEST_F(PropertyMapTest, NonPersistentChangesNeverWrite) {
    ASSERT_TRUE(m_map.SetIntProperty("counter", 1, 0));
    EXPECT_FALSE(FileExists());
    ASSERT_TRUE(m_map.SetIntProperty("kept", 1, 1));
    // Replacing the file with a marker makes an unwanted save visible: a rewrite would remove the
    // word.
    ovf_test::WriteFile(Base(1) + "/properties.bin", "untouched");
    // Persistence is settled when the property is first set, so passing 1 now does not turn it on.
    ASSERT_TRUE(m_map.SetIntProperty("counter", 2, 1));  // still not persistent
    EXPECT_EQ(File(), "untouched");
    m_map.SetSaveEnabled(false);
    // The change itself still succeeds; just the write to disk is held back.
    ASSERT_TRUE(m_map.SetIntProperty("kept", 9, 1));
    EXPECT_EQ(File(), "untouched");
}

// Asking for the wrong type is told apart from a missing name: the result is kOtherType and the
// stored value comes along with its real type. GetIntProperty does not convert, so a float yields
// the fallback, -4, just as a missing name does.
TEST_F(PropertyMapTest, LookupsByType) {
    m_map.SetProperty("f", Value::Float(1.5f), 0);
    PropertyMap::Lookup lookup = m_map.GetProperty("f", PropertyMap::kInt32);
    EXPECT_EQ(lookup.result, PropertyMap::kOtherType);
    EXPECT_EQ(lookup.value.type, PropertyMap::kFloat);
    EXPECT_EQ(lookup.value.data.real, 1.5f);
    EXPECT_EQ(m_map.GetProperty("f", PropertyMap::kAny).result, PropertyMap::kFound);
    lookup = m_map.GetProperty("missing", PropertyMap::kAny);
    EXPECT_EQ(lookup.result, PropertyMap::kNotFound);
    EXPECT_EQ(lookup.value.type, PropertyMap::kInvalid);
    EXPECT_EQ(m_map.GetIntProperty("missing", -4), -4);
    EXPECT_EQ(m_map.GetIntProperty("f", -4), -4);
    m_map.SetIntProperty("i", 12, 0);
    EXPECT_EQ(m_map.GetIntProperty("i", -4), 12);
}

// Floats keep six significant digits: 123456 is printed in full, while 1234567 becomes
// 1.23457e+06. Small values switch to an exponent below 0.0001. An invalid value gives empty text
// even when the type prefix is asked for.
TEST(PropertyValue, TextForms) {
    struct Case {
        Value value;
        std::string plain, prefixed;
    };
    const Case cases[] = {
        {Value::Int32(-3), "-3", "(int32) -3"},
        {Value::Int64(1LL << 40), "1099511627776", "(int64) 1099511627776"},
        {Value::Float(0.5f), "0.5", "(float) 0.5"},
        {Value::Float(123456.0f), "123456", "(float) 123456"},
        {Value::Float(1234567.0f), "1.23457e+06", "(float) 1.23457e+06"},
        {Value::Float(0.00001f), "1e-05", "(float) 1e-05"},
        {Value::Float(0.0001f), "0.0001", "(float) 0.0001"},
        {Value::Bool(false), "0", "(bool) 0"},
        {Value::String("a b"), "a b", "(string) a b"},
        {Value(), "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PropertyMap::ValueToString(c.value, false), c.plain);
        EXPECT_EQ(PropertyMap::ValueToString(c.value, true), c.prefixed);
    }
}

// Blanks separate the fields and a line break ends the record, so a name may hold neither and a
// text may not hold a line break. Such a change is refused as a whole, leaving both the map and
// the disk as they were.
TEST_F(PropertyMapTest, NamesAndTextsThatCannotBeSavedAreRefused) {
    EXPECT_FALSE(m_map.SetIntProperty("", 1, 1));
    EXPECT_FALSE(m_map.SetIntProperty("two words", 1, 1));
    EXPECT_FALSE(m_map.SetIntProperty("line\nbreak", 1, 1));
    EXPECT_FALSE(m_map.SetProperty("text", Value::String("one\ntwo"), 1));
    EXPECT_EQ(m_map.GetCount(), 0u);
    EXPECT_FALSE(FileExists());
}

TEST_F(PropertyMapTest, SavedPropertiesLoadBack) {
    m_map.SetProperty("session.memoryWarningLevel", Value::Int32(2), 5);
    m_map.SetProperty("big", Value::Int64(-(1LL << 50)), 1);
    m_map.SetProperty("ratio", Value::Float(0.125f), 1);
    m_map.SetProperty("on", Value::Bool(true), 9);
    m_map.SetProperty("title", Value::String("The Town 1"), 1);
    m_map.SetProperty("volatile", Value::Int32(7), 0);
    const std::string saved = File();
    // The added lines have too few fields, trailing characters after the number, a number beyond
    // the int32 range and an unknown type. Load skips each one and still succeeds with the five
    // good properties.
    ovf_test::WriteFile(Base(1) + "/properties.bin",
                        saved + "broken line\nbad int32 0 12x\nhuge int32 0 99999999999\nodd weird 0 1\n");

    PropertyMap loaded;
    ASSERT_TRUE(loaded.Load());
    EXPECT_EQ(loaded.GetCount(), 5u);
    PropertyMap::Lookup level = loaded.GetProperty("session.memoryWarningLevel", PropertyMap::kInt32);
    EXPECT_EQ(level.result, PropertyMap::kFound);
    EXPECT_EQ(level.value.data.int32, 2);
    // Saved as 4, the flags return as 5 because loading puts the persistent bit back.
    EXPECT_EQ(level.value.flags, 5u);
    EXPECT_EQ(loaded.GetProperty("big", PropertyMap::kInt64).value.data.int64, -(1LL << 50));
    EXPECT_EQ(loaded.GetProperty("ratio", PropertyMap::kFloat).value.data.real, 0.125f);
    EXPECT_TRUE(loaded.GetProperty("on", PropertyMap::kBool).value.data.boolean);
    EXPECT_EQ(loaded.GetProperty("on", PropertyMap::kBool).value.flags, 9u);
    EXPECT_EQ(loaded.GetProperty("title", PropertyMap::kString).value.text, "The Town 1");
    EXPECT_EQ(loaded.GetProperty("volatile", PropertyMap::kAny).result, PropertyMap::kNotFound);

    loaded.SetSaveEnabled(true);
    // Setting the same value still triggers a save. As the file held the damaged lines until now,
    // matching the earlier text proves that it was rewritten without them.
    loaded.SetIntProperty("session.memoryWarningLevel", 2, 0);
    EXPECT_EQ(File(), saved);  // the same properties write the same file
}

// The printed form differs from the saved one: a bool reads "true" instead of 1, and 0.5 appears
// as 0.500000.
TEST_F(PropertyMapTest, VerboseChangesArePrinted) {
    std::string printed;
    ovf::SetConsoleEnabled(true);
    ovf::SetConsoleWriter([](const char* piece, std::size_t length,
                             void* context) { static_cast<std::string*>(context)->append(piece, length); },
                          &printed);
    m_map.SetVerbose(true);
    m_map.SetProperty("b", Value::Bool(true), 0);
    m_map.SetProperty("i", Value::Int32(-2), 0);
    m_map.SetProperty("l", Value::Int64(5000000000LL), 0);
    m_map.SetProperty("f", Value::Float(0.5f), 0);
    m_map.SetProperty("s", Value::String("text"), 0);
    // The writer points at the local string, so it is detached before that string is destroyed.
    ovf::SetConsoleWriter(nullptr, nullptr);
    ovf::SetConsoleEnabled(false);
    EXPECT_EQ(printed,
              "SetProperty b -> true\nSetProperty i -> -2\nSetProperty l -> 5000000000\n"
              "SetProperty f -> 0.500000\nSetProperty s -> text\n");
}

// A failed save does not undo the change in memory: setting still returns true and the value can
// be read. An explicit Save or Load reports the failure.
TEST_F(PropertyMapTest, AFileThatDoesNotOpenIsSkipped) {
    ovf::Core::Destroy();
    ovf::CoreSettings settings = MakeSettings();
    settings.baseFolders[1] = m_temp / "missing-folder";
    m_core = ovf::Core::Create(settings);
    ASSERT_NE(m_core, nullptr);
    EXPECT_TRUE(m_map.SetIntProperty("a", 1, 1));
    EXPECT_EQ(m_map.GetIntProperty("a", 0), 1);
    EXPECT_FALSE(m_map.Save());
    EXPECT_FALSE(PropertyMap().Load());
}

}  // namespace
