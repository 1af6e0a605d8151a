/*
 * Checks the database class by writing it to memory or disk, loading it back and comparing records
 * and raw bytes. Most tests follow one path: fill a RecordDB, turn it into bytes with WriteToBytes
 * or Save, then load those bytes into a second database. Others lay bytes out by hand with U8,
 * U16, U32 and RecordDBKey, so the layout is checked independently of the writer. The file tests
 * share one temporary folder and therefore need distinct names. In these tests Load returns 1 on
 * success and 0 for damaged data.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

#include "datarecords/tamsa/RecordDB.h"
#include "master_libs/Kesto/stream/FileStream.h"
#include "master_libs/Kesto/stream/MemLinkStream.h"
#include "master_libs/Kesto/stream/MemoryStream.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

using kesto::stream::MemLinkStream;
using kesto::stream::MemoryStream;
using tamsa::Record;
using tamsa::RecordDB;
using Bytes = std::vector<uint8_t>;

Bytes WriteToBytes(const RecordDB& db) {
    // The result of Write is dropped here, so tests that care about a refused write call Write
    // themselves.
    MemoryStream s;
    db.Write(s);
    return Bytes(s.GetData(), s.GetData() + s.Size());
}

int LoadFromBytes(RecordDB& db, const Bytes& bytes) {
    MemLinkStream s(bytes.data(), static_cast<uint32_t>(bytes.size()), "db");
    return db.Load(s);
}

// Little builders for hand-laid database bytes.
void U8(Bytes& b, uint8_t v) {
    b.push_back(v);
}
// Numbers are laid out low byte first whatever the host's byte order: 1234 is 0x04D2 and becomes
// D2 04, followed by two zero bytes when written by U32.
void U16(Bytes& b, uint16_t v) {
    b.push_back(v & 0xFF);
    b.push_back(v >> 8);
}
void U32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// A key is a 16-bit length followed by its characters, without a terminator. The cast would wrap
// at 65536, so keys passed here must be shorter.
void RecordDBKey(Bytes& b, const std::string& k) {
    U16(b, static_cast<uint16_t>(k.size()));
    b.insert(b.end(), k.begin(), k.end());
}

// A file in this run's own folder.
std::string TempPath(const char* name) {
    // Being static, the folder is created on the first call and lasts until the program exits, so
    // files survive from one test to the next.
    static const kesto_test::TempDir folder;
    return folder / name;
}

// Gives the bytes exactly as stored, still masked. A file that cannot be opened yields an empty
// vector.
Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

RecordDB MakeEveryType() {
    RecordDB db;
    Record i;
    i.SetInt(-42);
    db.Set("LaunchedFirstTime", i);
    Record f;
    f.SetFloat(0.25f);
    db.Set("MusicVolume", f);
    Record s;
    s.SetText("Larkhollow");
    db.Set("townName", s);
    Record blob;
    // The zero in the middle shows that a blob is kept by its size and does not end at a zero
    // byte.
    const uint8_t entity[] = {'P', 'L', 'Y', 'R', 4, 0, 1, 2, 3};
    blob.SetBlob(entity, sizeof entity);
    db.Set("gameplayer", blob);
    Record none;
    db.Set("nothing", none);
    Record nested(Record::TYPE_RECORDDB);
    Record inner;
    // The inner records are set through the nested record's own database before db.Set stores it,
    // giving two levels below the top one.
    inner.SetInt(7);
    nested.GetRecordDB()->Set("workerID3", inner);
    Record deeper(Record::TYPE_RECORDDB);
    deeper.GetRecordDB()->Set("s", s);
    nested.GetRecordDB()->Set("deeper", deeper);
    db.Set("minigameworker", nested);
    return db;
}

// The keys are looked up in other spellings than they were stored in, and the defaults differ from
// the stored values, so a missed lookup cannot pass. A failed ASSERT leaves only this function;
// the calling test carries on.
void ExpectEveryType(RecordDB& db) {
    EXPECT_EQ(db.GetCount(), 6u);
    EXPECT_EQ(db.Get("launchedfirsttime").GetInt(1), -42);
    EXPECT_FLOAT_EQ(db.Get("MUSICVOLUME").GetFloat(1.0f), 0.25f);
    EXPECT_EQ(db.Get("townName").GetText(), "Larkhollow");
    const Record& blob = db.Get("gameplayer");
    ASSERT_EQ(blob.GetType(), Record::TYPE_BLOB);
    EXPECT_EQ(*blob.GetBlobPtr(), (Record::Blob{'P', 'L', 'Y', 'R', 4, 0, 1, 2, 3}));
    EXPECT_EQ(db.Get("nothing").GetType(), Record::TYPE_NONE);
    // A stored record without a value is not null. That separates it from the fallback for a
    // missing key, which has the same type but reports IsNull.
    EXPECT_FALSE(db.Get("nothing").IsNull());
    auto nested = db.Get("minigameworker").GetRecordDB();
    ASSERT_TRUE(nested);
    EXPECT_EQ(nested->Get("workerid3").GetInt(), 7);
    ASSERT_TRUE(nested->Get("deeper").GetRecordDB());
    EXPECT_EQ(nested->Get("deeper").GetRecordDB()->Get("s").GetText(), "Larkhollow");
}

TEST(RecordDB, EveryTypeRoundTripsThroughAMaskedFile) {
    const std::string path = TempPath("every");
    RecordDB out(path);
    out = MakeEveryType();
    // The name is set again after the assignment, so Save goes to this path whatever name the
    // assigned database carried.
    out.SetName(path);
    ASSERT_TRUE(out.Save());

    const Bytes disk = ReadFile(path);
    const Bytes plain = WriteToBytes(out);
    ASSERT_EQ(disk.size(), plain.size());
    const uint8_t mask = kesto::stream::FileStream::GetSystemMask();
    // With a mask of 0 the XOR below would change nothing, and an unmasked file would pass.
    ASSERT_NE(mask, 0);
    for (std::size_t i = 0; i < disk.size(); ++i) ASSERT_EQ(disk[i], plain[i] ^ mask) << "byte " << i;

    RecordDB in(path);
    ASSERT_EQ(in.Load(), 1);
    ExpectEveryType(in);
    EXPECT_TRUE(in.Remove());
    EXPECT_FALSE(in.Remove());
}

TEST(RecordDB, MissingFileLoadsEmptyAndCallersUseTheirDefaults) {
    RecordDB db(TempPath("missing"));
    // A record put in before loading shows that Load clears old content even when there is no file
    // to read.
    db.Set("stale", Record(Record::TYPE_INT));
    EXPECT_EQ(db.Load(), 1);
    EXPECT_EQ(db.GetCount(), 0u);
    EXPECT_EQ(db.Get("MusicVolume").GetType(), Record::TYPE_NONE);
    EXPECT_FLOAT_EQ(db.Get("MusicVolume").GetFloat(1.0f), 1.0f);
    EXPECT_EQ(db.Get("LaunchedFirstTime").GetInt(1), 1);
}

TEST(RecordDB, LayoutEdgeCases) {
    {
        RecordDB empty;
        EXPECT_EQ(WriteToBytes(empty), (Bytes{0, 0, 0, 0}));
        EXPECT_EQ(LoadFromBytes(empty, Bytes{0, 0, 0, 0}), 1);
    }
    {
        RecordDB db;
        Record emptyText;
        emptyText.SetText("");
        db.Set("t", emptyText);
        Bytes expected;
        U32(expected, 1);
        RecordDBKey(expected, "t");
        U8(expected, 3);
        // The size covers the text's own 16-bit length, so an empty text still has 2 bytes of
        // payload.
        U32(expected, 2);
        U16(expected, 0);
        EXPECT_EQ(WriteToBytes(db), expected);
    }
    {
        RecordDB db;
        Record emptyBlob(Record::TYPE_BLOB);
        db.Set("b", emptyBlob);
        const Bytes bytes = WriteToBytes(db);
        // 4 bytes of count, 3 for the key (length 2 plus one character), then 1 type byte and 4
        // size bytes make 12.
        EXPECT_EQ(bytes.size(), 4u + 3u + 5u) << "S = 0 and no payload";
        RecordDB back;
        ASSERT_EQ(LoadFromBytes(back, bytes), 1);
        EXPECT_EQ(back.Get("b").GetType(), Record::TYPE_BLOB);
        EXPECT_FALSE(back.Get("b").GetBlobPtr());
    }
    {
        // A nested database with one int under "a": S counts 4 + 4, while 16 bytes follow.
        RecordDB db;
        Record nested(Record::TYPE_RECORDDB);
        Record a;
        a.SetInt(5);
        nested.GetRecordDB()->Set("a", a);
        db.Set("n", nested);
        const Bytes bytes = WriteToBytes(db);
        ASSERT_EQ(bytes.size(), 4u + 3u + 5u + 16u);
        // The size field starts at offset 8, after the count (4), the key (3) and the type (1).
        // Its value of 8 is the inner count plus the int; the inner key, type and size fields,
        // another 8 bytes, are left out.
        EXPECT_EQ(bytes[8] | bytes[9] << 8, 8);
        RecordDB back;
        ASSERT_EQ(LoadFromBytes(back, bytes), 1);
        EXPECT_EQ(back.Get("n").GetRecordDB()->Get("A").GetInt(), 5);
    }
}

TEST(RecordDB, NoneAndUnknownTypesAreSkippedByTheirSize) {
    Bytes b;
    U32(b, 3);
    RecordDBKey(b, "none");
    U8(b, 0);
    U32(b, 3);
    b.insert(b.end(), {9, 9, 9});
    RecordDBKey(b, "future");
    U8(b, 9);
    U32(b, 2);
    b.insert(b.end(), {7, 7});
    // This last entry is readable only if exactly 3 and 2 payload bytes were skipped before it;
    // one byte off and its key length would be garbage.
    RecordDBKey(b, "after");
    U8(b, 1);
    U32(b, 4);
    U32(b, 1234);
    RecordDB db;
    ASSERT_EQ(LoadFromBytes(db, b), 1);
    EXPECT_EQ(db.Get("after").GetInt(), 1234);
    EXPECT_EQ(db.Get("none").GetType(), Record::TYPE_NONE);
}

TEST(RecordDB, KeysIgnoreCaseAndKeepTheirFirstSpelling) {
    RecordDB db;
    Record one;
    one.SetInt(1);
    db.Set("giftData", one);
    Record two;
    two.SetInt(2);
    db.Set("giftdata", two);
    EXPECT_EQ(db.GetCount(), 1u);
    EXPECT_EQ(db.Get("GIFTDATA").GetInt(), 2);
    const Bytes bytes = WriteToBytes(db);
    // The first key's characters start at byte 6, after the 4-byte count and the 2-byte key
    // length, and "giftData" is 8 long.
    EXPECT_EQ(std::string(bytes.begin() + 6, bytes.begin() + 14), "giftData");
}

TEST(RecordDB, BlobsAreSharedAndTheFallbackStaysUntouched) {
    RecordDB db;
    Record r;
    r.GetBlob().push_back(1);
    Record& stored = db.Set("k", r);
    r.GetBlob().push_back(2);
    // The second byte was added to r after storing, yet the stored record sees it: Set shares the
    // blob and does not copy it.
    EXPECT_EQ(stored.GetBlob().size(), 2u);

    MemoryStream source;
    source.Write("abc", 3);
    source.SeekBeg(0);
    // The fallback is handed out read-only; a copy of it keeps its null flag,
    // so filling the copy from a stream does nothing either.
    static_assert(std::is_const_v<std::remove_reference_t<decltype(db.Get("missing"))>>);
    Record copy = db.Get("missing");
    copy.Set(source);
    EXPECT_EQ(copy.GetType(), Record::TYPE_NONE);
    // Changing a copy and storing it under another key leaves every missing key as it was.
    copy.SetInt(99);
    copy.SetText("poison");
    copy.GetBlob().push_back(7);
    db.Set("other", copy);
    // Two different missing keys are checked because a change to the fallback would show under
    // each of them.
    for (const char* key : {"missing", "absent"}) {
        const Record& fallback = db.Get(key);
        EXPECT_EQ(fallback.GetType(), Record::TYPE_NONE) << key;
        EXPECT_TRUE(fallback.IsNull()) << key;
        EXPECT_EQ(fallback.GetInt(-1), -1) << key;
        EXPECT_EQ(fallback.GetText(), "") << key;
        EXPECT_TRUE(fallback.GetBlob().empty()) << key;
        EXPECT_FALSE(fallback.GetBlobPtr()) << key;
    }

    Record filled;
    filled.Set(source);
    EXPECT_EQ(filled.GetType(), Record::TYPE_BLOB);
    EXPECT_EQ(filled.GetBlob(), (Record::Blob{'a', 'b', 'c'}));
}

TEST(RecordDB, DamagedDataIsRejectedWithoutCrashOrHang) {
    const Bytes good = WriteToBytes(MakeEveryType());
    // Every truncation of a valid database is damage.
    for (std::size_t n = 0; n < good.size(); ++n) {
        RecordDB db;
        const Bytes cut(good.begin(), good.begin() + n);
        EXPECT_EQ(LoadFromBytes(db, cut), 0) << "truncated to " << n;
        EXPECT_EQ(db.GetCount(), 0u);
    }

    struct Case {
        const char* what;
        Bytes bytes;
    };
    std::vector<Case> cases;
    {
        Bytes b;
        U32(b, 0xFFFFFFFF);
        cases.push_back({"absurd count", b});
    }
    {
        Bytes b;
        U32(b, 1);
        RecordDBKey(b, "x");
        U8(b, 4);
        U32(b, 0x7FFFFFFF);
        cases.push_back({"blob larger than the file", b});
    }
    {
        Bytes b;
        U32(b, 1);
        RecordDBKey(b, "x");
        U8(b, 3);
        // The size agrees with the text length (65535 + 2), so only the missing characters make
        // this entry bad.
        U32(b, 0xFFFF + 2);
        U16(b, 0xFFFF);
        cases.push_back({"string longer than the file", b});
    }
    {
        Bytes b;
        U32(b, 1);
        RecordDBKey(b, "x");
        U8(b, 0);
        U32(b, 1000);
        cases.push_back({"skip past the end", b});
    }
    {
        Bytes b;
        U32(b, 1);
        U16(b, 500);
        b.insert(b.end(), {'k', 'e', 'y'});
        cases.push_back({"key past the end", b});
    }
    {
        Bytes b;
        // The loop opens kMaxDepth + 3 databases inside one another, and the zero count after it
        // closes the innermost.
        for (int d = 0; d <= RecordDB::kMaxDepth + 2; ++d) {
            U32(b, 1);
            RecordDBKey(b, "n");
            U8(b, 5);
            U32(b, 4);
        }
        U32(b, 0);
        cases.push_back({"nesting too deep", b});
    }
    for (const Case& c : cases) {
        RecordDB db;
        EXPECT_EQ(LoadFromBytes(db, c.bytes), 0) << c.what;
        EXPECT_EQ(db.GetCount(), 0u) << c.what;
    }
}

// Saves `db` in a child process whose file size limit is too small for it;
// with `survive` the child sees the write fail, otherwise the limit kills it
// in the middle of the write. Returns the child's exit status.
int SaveInLimitedChild(RecordDB& db, bool survive) {
    // The limit and signal setting apply to the child alone, so the test process keeps its own.
    // The child leaves through _exit, which skips static destructors and does not flush output
    // buffers inherited from the parent.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Ignoring the signal turns a write beyond the limit into an ordinary error that Save can
        // report; by default the signal ends the process.
        if (survive) std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{64, 64};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(db.Save() ? 0 : 3);
    }
    // This is the raw wait status, so callers decode it with WIFEXITED or WIFSIGNALED first.
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

TEST(RecordDB, AFailedOrInterruptedSaveLeavesThePreviousSaveIntact) {
    const std::string path = TempPath("interrupted");
    RecordDB original(path);
    original = MakeEveryType();
    original.SetName(path);
    ASSERT_TRUE(original.Save());
    const Bytes before = ReadFile(path);

    RecordDB bigger(path);
    Record big;
    // 4096 bytes of payload are far beyond the child's 64-byte limit, so the save cannot complete
    // there.
    std::vector<uint8_t> payload(4096, 0xEE);
    big.SetBlob(payload.data(), payload.size());
    bigger.Set("gamemap", big);

    const int failed = SaveInLimitedChild(bigger, true);
    ASSERT_TRUE(WIFEXITED(failed));
    EXPECT_EQ(WEXITSTATUS(failed), 3) << "the failed write must be reported";

    const int killed = SaveInLimitedChild(bigger, false);
    ASSERT_TRUE(WIFSIGNALED(killed));
    EXPECT_EQ(WTERMSIG(killed), SIGXFSZ);

    EXPECT_EQ(ReadFile(path), before);
    RecordDB reloaded(path);
    ASSERT_EQ(reloaded.Load(), 1);
    ExpectEveryType(reloaded);

    // The next successful save replaces it, interrupted leftovers or not.
    ASSERT_TRUE(bigger.Save());
    // The same object is loaded again, so its earlier records must give way to the new file's.
    ASSERT_EQ(reloaded.Load(), 1);
    EXPECT_EQ(reloaded.Get("gamemap").GetBlob().size(), 4096u);
    reloaded.Remove();
    // The result is ignored because this leftover need not exist after a successful save.
    std::remove((path + ".saving").c_str());
}

TEST(RecordDB, TextsOf64KiBOrMoreAreRefusedNotCut) {
    Record text;
    ASSERT_TRUE(text.SetText("kept"));
    EXPECT_FALSE(text.SetText(std::string(70000, 'x')));
    // 65536 is the first length that does not fit the 16-bit length field, and 65535 below is the
    // last that does. A refused text leaves the old value in place.
    EXPECT_FALSE(text.SetText(std::string(65536, 'x')));
    EXPECT_EQ(text.GetText(), "kept");
    ASSERT_TRUE(text.SetText(std::string(65535, 'y')));

    // The longest text still round-trips whole.
    RecordDB db;
    db.Set("t", text);
    MemoryStream out;
    ASSERT_TRUE(db.Write(out));
    RecordDB back;
    const Bytes bytes(out.GetData(), out.GetData() + out.Size());
    ASSERT_EQ(LoadFromBytes(back, bytes), 1);
    EXPECT_EQ(back.Get("t").GetText().size(), 65535u);

    // A key the format cannot hold fails the write and the save, and the old file stays.
    const std::string path = TempPath("longkey");
    RecordDB saved(path);
    saved.Set("t", text);
    ASSERT_TRUE(saved.Save());
    const Bytes before = ReadFile(path);
    const std::string longKey(70000, 'k');
    saved.Set(kesto::String(longKey.c_str()), text);
    MemoryStream refused;
    EXPECT_FALSE(saved.Write(refused));
    EXPECT_FALSE(saved.Save());
    EXPECT_EQ(ReadFile(path), before);
    saved.Remove();
}

TEST(RecordDB, SaveWithoutAUsableFolderReportsFailure) {
    RecordDB db("/nonexistent-folder-for-lark/gameplayer");
    EXPECT_FALSE(db.Save());
    // A database without a name has no path to save to, which must also be reported as a failure.
    RecordDB unnamed;
    EXPECT_FALSE(unnamed.Save());
}

}  // namespace
