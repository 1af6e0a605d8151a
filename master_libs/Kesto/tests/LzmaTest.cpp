/*
 * Checks the LZMA code in four ways: the pack and unpack functions, a packed entry read as a
 * stream, the converter that unpacks from one stream to another, and a list that runs several
 * converters. Nearly all tests start from Sample, which makes repeatable data, and Pack, which
 * turns it into a 13-byte header followed by LZMA data. ConvertInMemory then drives the converter
 * with chosen buffer sizes, so that the same input can be cut up in different ways. The damaged
 * inputs go through both the entry stream and the converter, and the two must agree. The size
 * limit is shared by the whole process, so the one test that changes it must put the default back.
 */
#include <gtest/gtest.h>
#include <lzma.h>

#include <cstring>
#include <string>
#include <vector>

#include "master_libs/Kesto/stream/FileStream.h"
#include "master_libs/Kesto/stream/LzmaCodec.h"
#include "master_libs/Kesto/stream/LzmaStreamConverter.h"
#include "master_libs/Kesto/stream/MemLinkLzmaStream.h"
#include "master_libs/Kesto/stream/MemLinkStream.h"
#include "master_libs/Kesto/stream/MemoryStream.h"
#include "master_libs/Kesto/stream/StreamConverterList.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

using kesto::stream::FileStream;
using kesto::stream::LzmaStreamConverter;
using kesto::stream::MemLinkLzmaStream;
using kesto::stream::MemLinkStream;
using kesto::stream::MemoryStream;
using kesto::stream::StreamConverterList;
using kesto_test::TempDir;

// Text-like data with repeats and noise, so packing has work to do.
std::string Sample(std::size_t size, uint32_t seed = 1) {
    // The bytes depend only on `size` and `seed`, so a failing run can be repeated. A step adds
    // either a "tile_N;" word with N from 0 to 96, or one byte from the top of `x`. With seed 1
    // the first `x` is 1103527590; its upper half is 16838, which leaves 2 when divided by 4, so
    // the first output byte is 65, an 'A'.
    std::string out;
    out.reserve(size);
    uint32_t x = seed;
    while (out.size() < size) {
        x = x * 1103515245u + 12345u;
        if ((x >> 16) % 4 == 0) {
            out += "tile_" + std::to_string((x >> 8) % 97) + ";";
        } else {
            out += static_cast<char>(x >> 24);
        }
    }
    // A "tile_" word may run past the wanted length, so the end is cut to give exactly `size`
    // bytes.
    out.resize(size);
    return out;
}

// This returns a value, so it can use EXPECT but not ASSERT, which needs a void function. After a
// failed pack the caller still goes on with whatever is in `packed`.
std::string Pack(const std::string& data) {
    std::string packed;
    EXPECT_TRUE(kesto::stream::LzmaPack(reinterpret_cast<const uint8_t*>(data.data()), data.size(), packed));
    return packed;
}

// Overwrites the 8-byte little-endian size that follows the properties byte and the 4-byte
// dictionary size, and leaves the data alone. For 20001 (0x4E21), byte 5 becomes 0x21, byte 6
// becomes 0x4E and the rest become 0. `packed` must hold at least 13 bytes.
void SetDeclaredSize(std::string& packed, uint64_t size) {
    for (int i = 0; i < 8; ++i) packed[5 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
}

TEST(LzmaCodec, PackWritesTheEntryMarkAndTheRealSize) {
    const std::string data = Sample(5000);
    const std::string packed = Pack(data);
    // The header is 5 + 8 = 13 bytes, so a longer result has data after it. This is an ASSERT
    // because the next check reads the first 5 bytes directly.
    ASSERT_GT(packed.size(), 13u);
    // The mark contains zero bytes, so it is compared by length; a C string compare would stop
    // after the first byte.
    EXPECT_EQ(std::memcmp(packed.data(), "\x5D\x00\x00\x80\x00", 5), 0);
    uint32_t size = 0;
    EXPECT_TRUE(
        kesto::stream::ReadLzmaSize(reinterpret_cast<const uint8_t*>(packed.data()), packed.size(), size));
    EXPECT_EQ(size, 5000u);
    // The buffer takes its length from the header, so unpacking relies on the size read just
    // above.
    std::string back(size, '\0');
    EXPECT_TRUE(kesto::stream::LzmaUnpack(reinterpret_cast<const uint8_t*>(packed.data()), packed.size(),
                                          reinterpret_cast<uint8_t*>(back.data()), size));
    EXPECT_EQ(back, data);
}

TEST(MemLinkLzmaStream, ReadTellAndSizeAgreeBeforeAndAfterMap) {
    const std::string data = Sample(70000);
    const std::string packed = Pack(data);
    MemLinkLzmaStream s(packed.data(), static_cast<uint32_t>(packed.size()), "entry.bin");
    EXPECT_EQ(s.Size(), data.size());
    // The size is already known here although nothing has been unpacked: asking for it must not
    // trigger the unpacking.
    EXPECT_FALSE(s.IsUnpacked());

    // Reading before any Map gives the unpacked bytes.
    s.SeekBeg(100);
    char head[16];
    ASSERT_EQ(s.Read(head, 16), 16u);
    EXPECT_EQ(std::string(head, 16), data.substr(100, 16));
    EXPECT_EQ(s.Tell(), 116u);

    s.SeekBeg(0);
    const uint8_t* first = s.Map(s.Size(), false);
    ASSERT_NE(first, nullptr);
    // The bytes are copied out because they are compared again after Unmap, when `first` must no
    // longer be used.
    const std::string once(reinterpret_cast<const char*>(first), s.Size());
    EXPECT_EQ(once, data);
    EXPECT_EQ(s.Size(), data.size());
    s.Unmap();
    EXPECT_FALSE(s.IsUnpacked());
    EXPECT_EQ(s.Size(), data.size());

    // There is no seek between the two maps. The second must give the same bytes, so mapping does
    // not use the entry up.
    const uint8_t* again = s.Map(s.Size(), false);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(again), s.Size()), once);
    s.Unmap();

    // After Unmap the position is kept and reads unpack again.
    s.SeekBeg(69990);
    char tail[32];
    // Only 70000 - 69990 = 10 bytes are left, so a read of 32 comes back short and does not fail.
    EXPECT_EQ(s.Read(tail, 32), 10u);
    EXPECT_EQ(std::string(tail, 10), data.substr(69990));
    // The entry is read-only: a write reports 0 bytes taken.
    EXPECT_EQ(s.Write("x", 1), 0u);
}

// Converts `input` with a one-converter list and the given buffer sizes.
bool ConvertInMemory(const std::string& input, std::string& output, uint32_t inSize, uint32_t outSize) {
    // Nothing here deletes the streams or the converter. The streams are handed to the converter
    // and the converter to the list, so a caller must not free them as well.
    MemoryStream* in = new MemoryStream(input.data(), static_cast<uint32_t>(input.size()), "in");
    MemoryStream* out = new MemoryStream("out");
    StreamConverterList list(inSize, outSize);
    list.Add(new LzmaStreamConverter(in, out));
    const bool ok = list.Run();
    // The result is copied after Run and while `list` still exists. It is copied on failure too,
    // and replaces whatever `output` held before.
    output.assign(reinterpret_cast<const char*>(out->GetData()), out->Size());
    return ok;
}

TEST(LzmaStreamConverter, OutputIsByteIdenticalForAnyBufferSizes) {
    // The second input ends in a long run: its last match is still being
    // written out after the decoder has taken the last input byte.
    for (const std::string& data : {Sample(300000, 7), Sample(3000, 2) + std::string(20000, 'z')}) {
        const std::string packed = Pack(data);
        // The pairs put the strain on different sides. An input buffer of 7 or 1 cannot hold the
        // 13-byte header in one fill; an output buffer of 3 must be emptied many times while the
        // input is already there.
        struct Sizes {
            uint32_t in, out;
        } sizes[] = {{0x10000, 0x20000}, {7, 5}, {1, 1 << 20}, {1 << 20, 3}, {61, 37}};
        for (const Sizes& s : sizes) {
            std::string out;
            EXPECT_TRUE(ConvertInMemory(packed, out, s.in, s.out)) << s.in << "/" << s.out;
            // Comparing inside EXPECT_TRUE keeps a failure from printing hundreds of thousands of
            // bytes; the buffer sizes are printed instead.
            EXPECT_TRUE(out == data) << s.in << "/" << s.out;
        }
    }
}

TEST(LzmaStreamConverter, AcceptsDataWithAnEndMarker) {
    // liblzma's own LZMA-alone encoder writes an end marker and "size
    // unknown"; with the real size put in, both readers take it.
    const std::string data = Sample(40000, 9);
    lzma_options_lzma options;
    // lzma_lzma_preset returns true on failure, so 0 is the good answer.
    ASSERT_EQ(lzma_lzma_preset(&options, 1), 0);
    lzma_stream stream = LZMA_STREAM_INIT;
    ASSERT_EQ(lzma_alone_encoder(&stream, &options), LZMA_OK);
    // The spare 4096 bytes leave room for the header, the end marker and data that does not
    // shrink. If the output filled up, the single LZMA_FINISH call below would not reach
    // LZMA_STREAM_END.
    std::string packed(data.size() + 4096, '\0');
    stream.next_in = reinterpret_cast<const uint8_t*>(data.data());
    stream.avail_in = data.size();
    stream.next_out = reinterpret_cast<uint8_t*>(packed.data());
    stream.avail_out = packed.size();
    ASSERT_EQ(lzma_code(&stream, LZMA_FINISH), LZMA_STREAM_END);
    packed.resize(stream.total_out);
    lzma_end(&stream);
    // Eight 0xFF bytes are how this format says "size unknown"; the converter must refuse them
    // until SetDeclaredSize puts 40000 in their place.
    EXPECT_EQ(packed.substr(5, 8), std::string(8, '\xFF'));
    std::string out;
    EXPECT_FALSE(ConvertInMemory(packed, out, 4096, 4096));  // unknown size is refused
    SetDeclaredSize(packed, data.size());
    EXPECT_TRUE(ConvertInMemory(packed, out, 4096, 4096));
    EXPECT_TRUE(out == data);
    MemLinkLzmaStream entry(packed.data(), static_cast<uint32_t>(packed.size()), "e");
    const uint8_t* mapped = entry.Map(entry.Size(), false);
    ASSERT_NE(mapped, nullptr);
    EXPECT_EQ(std::memcmp(mapped, data.data(), data.size()), 0);
}

TEST(LzmaStreamConverter, UnpacksFileToFileAsTheContentPackJobDoes) {
    TempDir dir;
    const std::string data = Sample(200000, 3);
    dir.Put("pack.lzma", Pack(data));
    FileStream* in = new FileStream();
    FileStream* out = new FileStream();
    ASSERT_TRUE(in->Open(dir / "pack.lzma", FileStream::kRead));
    ASSERT_TRUE(out->Open(dir / "pack.bin", FileStream::kWrite));
    {
        // The list lives in its own block so that it is gone before the output file is read back
        // below.
        StreamConverterList list(0x10000, 0x20000);
        list.Add(new LzmaStreamConverter(in, out));
        EXPECT_TRUE(list.Run());
        // This is checked while the list still exists, so it is Run that must close the files, not
        // the end of the list.
        EXPECT_FALSE(in->IsOpen());  // both finished
        EXPECT_FALSE(out->IsOpen());
    }
    EXPECT_TRUE(TempDir::Slurp(dir / "pack.bin") == data);
}

TEST(LzmaStreamConverter, DeclaredSizeZeroGivesEmptyOutput) {
    // The length is given because the literal holds zero bytes. With the eight zeros added next,
    // the input is a full header with no data at all, and that counts as success.
    std::string header("\x5D\x00\x00\x80\x00", 5);
    header.append(8, '\0');
    // The old text makes sure that an empty result really comes from the conversion.
    std::string out = "stale";
    EXPECT_TRUE(ConvertInMemory(header, out, 64, 64));
    EXPECT_TRUE(out.empty());
}

TEST(LzmaStreamConverter, TrailingBytesAfterTheDeclaredSizeAreNotDecoded) {
    const std::string data = Sample(1000);
    std::string out;
    // The extra 5000 bytes fill more than 19 input buffers of 256, so the converter meets them
    // whether it reads ahead or not. They must neither fail the conversion nor reach the output.
    EXPECT_TRUE(ConvertInMemory(Pack(data) + std::string(5000, '\xEE'), out, 256, 256));
    EXPECT_EQ(out, data);
}

TEST(LzmaStreamConverter, FailsOnClosedStreamsAndShortWrites) {
    const std::string packed = Pack(Sample(4000));
    {
        FileStream* missing = new FileStream();
        // The result of Open is left unchecked because the open is meant to fail; the converter
        // must notice the closed stream itself.
        missing->Open("/nonexistent/dir/x.lzma", FileStream::kRead);
        LzmaStreamConverter c(missing, new MemoryStream("out"));
        uint8_t a[64], b[64];
        EXPECT_FALSE(c.Convert(a, 64, b, 64));
    }
    {
        // The output can take only 100 bytes.
        std::vector<uint8_t> small(100);
        // `small` is declared before the converter, so it outlives the stream that was built on
        // it. The entry unpacks to 4000 bytes, so writing must come up short.
        MemLinkStream* out = new MemLinkStream(small, "small");
        LzmaStreamConverter c(new MemoryStream(packed.data(), static_cast<uint32_t>(packed.size()), "in"),
                              out);
        uint8_t a[512], b[512];
        EXPECT_FALSE(c.Convert(a, 512, b, 512));
    }
}

TEST(StreamConverterList, RunsEveryConverterAndReportsAnyFailure) {
    const std::string data = Sample(3000);
    const std::string packed = Pack(data);
    // These 15 bytes are longer than the 13-byte header, so the input is not refused merely for
    // being too short.
    const std::string junk = "not lzma at all";
    MemoryStream* good = new MemoryStream("good");
    StreamConverterList list(0x10000, 0x20000);
    // The bad converter is added first on purpose: the good one after it must still run and give
    // its full output, while Run as a whole returns false.
    list.Add(new LzmaStreamConverter(new MemoryStream(junk.data(), static_cast<uint32_t>(junk.size()), "bad"),
                                     new MemoryStream("o")));
    list.Add(new LzmaStreamConverter(
        new MemoryStream(packed.data(), static_cast<uint32_t>(packed.size()), "in"), good));
    EXPECT_FALSE(list.Run());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(good->GetData()), good->Size()), data);

    // With nothing to run there is nothing to fail, so an empty list reports success.
    StreamConverterList empty(16, 16);
    EXPECT_TRUE(empty.Run());
}

// Damaged LZMA-alone inputs: each must fail cleanly both as a packed entry and
// through the converter.
TEST(LzmaDamaged, EveryDamagedInputFailsCleanly) {
    const std::string data = Sample(20000, 5);
    const std::string good = Pack(data);
    // `mayDecode`: damaged bytes that LZMA can still decode to the declared
    // size (decoding stops when the output is full, and any bit string is
    // some LZMA data); those must then give exactly that size.
    struct Case {
        const char* what;
        std::string bytes;
        bool mayDecode = false;
    };
    // The first four cases stop inside the mark, inside the size or right after the header.
    // "header only" still declares 20000 bytes, so it can be refused only once data is wanted.
    std::vector<Case> cases;
    cases.push_back({"empty", ""});
    cases.push_back({"mark only", std::string("\x5D\x00\x00\x80", 4)});
    cases.push_back({"header cut", good.substr(0, 12)});
    cases.push_back({"header only", good.substr(0, 13)});
    cases.push_back({"data cut in half", good.substr(0, good.size() / 2)});
    cases.push_back({"data cut 64 bytes short", good.substr(0, good.size() - 64)});
    {
        std::string s = good;
        SetDeclaredSize(s, ~uint64_t{0});
        cases.push_back({"all-ones size", s});
    }
    {
        std::string s = good;
        // The value is 4294987296, whose low 32 bits are exactly the true 20000. A reader that cut
        // the size to 32 bits would accept this entry, so the upper half must be looked at.
        SetDeclaredSize(s, uint64_t{1} << 32 | 20000);
        cases.push_back({"size above 32 bits", s});
    }
    {
        std::string s = good;
        SetDeclaredSize(s, kesto::stream::kDefaultLzmaSizeLimit + 1u);
        cases.push_back({"size above the limit", s});
    }
    {
        std::string s = good;
        SetDeclaredSize(s, 20001);  // the end marker comes one byte early
        cases.push_back({"size one too large", s});
    }
    {
        std::string s = good;
        // The properties byte is (pb * 5 + lp) * 9 + lc, so the highest valid value is (4 * 5 + 4)
        // * 9 + 8 = 224; 0xE1 is 225.
        s[0] = static_cast<char>(0xE1);  // lc/lp/pb out of range
        cases.push_back({"bad properties", s});
    }
    {
        std::string s = good;
        s[1] = s[2] = s[3] = s[4] = static_cast<char>(0xFF);  // 4 GiB dictionary
        // The data gives only 20000 bytes, so this must fail even where a dictionary of that size
        // is accepted.
        SetDeclaredSize(s, 40000);
        cases.push_back({"huge dictionary, size too large", s});
    }
    {
        std::string s = good;
        // Starting at 13 leaves the header whole, so the declared size is still 20000. An XOR with
        // a non-zero value changes each byte it touches.
        for (std::size_t i = 13; i < s.size(); i += 7) s[i] = static_cast<char>(s[i] ^ 0x5A);
        cases.push_back({"scrambled data", s, true});
    }
    {
        std::string s = good.substr(0, 13);
        s += std::string(3000, '\0');
        cases.push_back({"zero data", s, true});
    }
    {
        // Found by fuzzing: the decoder reports a data error in the very call
        // that writes the last declared byte. Both readers must judge it alike.
        static const char kLateError[] =
            "\x5D\x00\x00\x90\x00\x47\x05\x00\x00\x00\x00\x00\x00\x00\x39\x1B\xCB\x50\x20\xA8\x68\xD0\x3B\xEC"
            "\x75\xF1\x90\x9D\xAA\x2E\xFE\x64\x10\x69\x3D\x5D\xEC\x78\xD6\xE8\x9B\x38\x56\x39\xB7\x33\x78\xF0"
            "\x67\x57\xE3\x38\x24\xD0\x7D\x5A\xAD\xFF\xC5\xCB\x2C\x0C\x3E\x45\x46\xB1\xFC\x25\x68\x8D\x4D\x8D"
            "\x8D\x85\x91\x71\xDF\x67\xE8\x13\x45\xAD\xF4\xC3\x51\x91\xF9\x07\x9F\x9B\xF7\x3C\xED\x17\xE4\xCC"
            "\xC1\x91\x3D\xCA\x75\x72\x0D\x06\x3A\x20\xF6\x73\x62\x79\x0D\x4B\x54\xC1\xDE\xC4\xB5\xFA\x00\x00"
            "\x80\xF3\xE4\x8F\xC2\xA7\xCC\x3F\x41\x72\xEB\xAD\x86\xCE\x20\x0B\x6D\x63\x0E";
        // The data contains zero bytes, so the length is passed; the 1 taken off is the literal's
        // own closing zero.
        cases.push_back({"error after the last byte", std::string(kLateError, sizeof(kLateError) - 1), true});
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemLinkLzmaStream entry(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), "e");
        // The size is taken before Map, as a caller would do it, and later serves as the expected
        // length of the converter's output.
        const uint32_t size = entry.Size();
        const uint8_t* mapped = entry.Map(size, false);
        char buf[64];
        const uint32_t got = entry.Read(buf, sizeof(buf));
        // A damaged entry either refuses outright, or (scrambled data can
        // still decode) yields exactly its declared size.
        if (mapped == nullptr) {
            EXPECT_EQ(got, 0u);
            EXPECT_FALSE(entry.IsUnpacked());
        } else {
            EXPECT_TRUE(entry.IsUnpacked());
        }
        // The converter gets buffers of 536 and 512 bytes, then 61 and 37, so an error falls at a
        // different point of a buffer each time. The verdict must match Map's in both runs.
        for (const uint32_t chunk : {512u, 37u}) {
            std::string out;
            const bool converted = ConvertInMemory(c.bytes, out, chunk + 24, chunk);
            EXPECT_EQ(converted, mapped != nullptr) << chunk;
            if (converted) {
                EXPECT_EQ(out.size(), size);
                // `mapped` is still valid here because the entry has not been unmapped.
                EXPECT_EQ(std::memcmp(out.data(), mapped, size), 0);
            }
        }
        // The check goes one way only: a `mayDecode` case may be refused or accepted, as long as
        // both readers agree.
        if (!c.mayDecode) {
            EXPECT_EQ(mapped, nullptr);
        }
    }
}

TEST(LzmaDamaged, SizeLimitIsASetting) {
    const std::string packed = Pack(Sample(5000));
    // One byte less than the entry needs. The checks up to the reset are EXPECTs, so a failure
    // cannot leave the test early and keep the low limit for later tests.
    kesto::stream::SetLzmaSizeLimit(4999);
    MemLinkLzmaStream refused(packed.data(), static_cast<uint32_t>(packed.size()), "e");
    // A refused entry reports size 0, and asking to map those 0 bytes still gives null and not an
    // empty mapping.
    EXPECT_EQ(refused.Size(), 0u);
    EXPECT_EQ(refused.Map(0, false), nullptr);
    std::string out;
    EXPECT_FALSE(ConvertInMemory(packed, out, 64, 64));
    kesto::stream::SetLzmaSizeLimit(kesto::stream::kDefaultLzmaSizeLimit);
    MemLinkLzmaStream accepted(packed.data(), static_cast<uint32_t>(packed.size()), "e");
    EXPECT_EQ(accepted.Size(), 5000u);
    EXPECT_NE(accepted.Map(5000, false), nullptr);
}

}  // namespace
