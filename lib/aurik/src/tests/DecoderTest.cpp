#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "lib/aurik/src/Decoder.h"
#include "lib/aurik/src/VorbisDecoder.h"
#include "lib/aurik/src/testing/AudioTestUtil.h"

namespace {

using aurik::Decoder;
using aurik::DecoderKind;
using namespace aurik_test;

TEST(DecoderTest, TheGeneratedToneDecodesToItsSamplesInEveryFormat) {
    const struct {
        const char* extension;
        DecoderKind kind;
        float tolerance;
    } cases[] = {
        {"wav", DecoderKind::Wav, 1.0f / 32767},
        {"ogg", DecoderKind::Vorbis, 0.02f},
        {"mpc", DecoderKind::Musepack, 0.02f},
    };
    for (const auto& c : cases) {
        std::string error;
        auto decoder = Decoder::Open(c.kind, Share(ReadFile(TonePath(c.extension))), &error);
        ASSERT_TRUE(decoder) << c.extension << ": " << error;
        EXPECT_EQ(decoder->GetChannels(), 2) << c.extension;
        EXPECT_EQ(decoder->GetSampleRate(), kToneRate) << c.extension;
        EXPECT_EQ(decoder->GetFrameCount(), kToneRate) << c.extension;
        const std::vector<float> pcm = DecodeFrames(*decoder, 1 << 20);
        ASSERT_EQ(pcm.size(), 2u * kToneRate) << c.extension;
        float worst = 0.0f;
        for (long i = 0; i < kToneRate; ++i)
            for (int ch = 0; ch < 2; ++ch) worst = std::max(worst, std::fabs(pcm[2 * i + ch] - Tone(i, ch)));
        EXPECT_LE(worst, c.tolerance + 1e-6f) << c.extension;
    }
}

TEST(DecoderTest, EveryWaveEncodingDecodesToTheSameSamples) {
    const std::vector<float> want = {0.0f, 0.5f, -0.5f, 0.25f, -1.0f, 0.75f};
    auto bytes = [&](int bits, bool isFloat) {
        std::vector<std::uint8_t> out;
        for (float v : want) {
            if (isFloat) {
                const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
                out.insert(out.end(), p, p + 4);
            } else if (bits == 8) {
                out.push_back(static_cast<std::uint8_t>(128 + std::lround(v * 128)));
            } else {
                const long long scaled = std::llround(v * static_cast<double>(1LL << (bits - 1)));
                for (int b = 0; b < bits / 8; ++b)
                    out.push_back(static_cast<std::uint8_t>(scaled >> (8 * b)));
            }
        }
        return out;
    };
    const struct {
        int format, channels, bits;
        bool extensible;
    } cases[] = {{1, 1, 8, false},  {1, 2, 16, false}, {1, 1, 24, false}, {1, 2, 32, false},
                 {3, 2, 32, false}, {1, 2, 16, true},  {3, 1, 32, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.format << "/" << c.channels << "/" << c.bits << "/" << c.extensible);
        std::string error;
        auto d = Decoder::Open(
            DecoderKind::Wav,
            Share(MakeWav(c.format, c.channels, 22050, c.bits, bytes(c.bits, c.format == 3), c.extensible)),
            &error);
        ASSERT_TRUE(d) << error;
        EXPECT_EQ(d->GetChannels(), c.channels);
        EXPECT_EQ(d->GetSampleRate(), 22050);
        EXPECT_EQ(d->GetFrameCount(), static_cast<long>(want.size()) / c.channels);
        const std::vector<float> got = DecodeFrames(*d, 100);
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1.0f / 128) << i;
        ASSERT_TRUE(d->Seek(1));
        float frame[2];
        ASSERT_EQ(d->Read(frame, 1), 1);
        EXPECT_NEAR(frame[0], want[static_cast<std::size_t>(c.channels)], 1.0f / 128);
    }
}

// Offsets in MakeWav's layout of a 16-bit stereo file of 2 frames: RIFF size
// 4, fmt size 16, channels 22, rate 24, block size 32, bits 34, LIST size 40,
// data size 54, samples from 58 to the end (66).
constexpr std::size_t kDataSizeAt = 54;
constexpr std::size_t kSamplesAt = 58;
const std::vector<float> kTwoFrames = {0.1f, 0.2f, 0.3f, 0.4f};

std::vector<std::uint8_t> With(std::vector<std::uint8_t> bytes, std::size_t at, std::uint32_t value,
                               int width) {
    for (int i = 0; i < width; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    return bytes;
}

TEST(DecoderTest, WaveFilesWithSizesOffOrCutShortPlayTheFramesThatAreThere) {
    const std::vector<std::uint8_t> good = MakeWav(1, 2, 8000, 16, Pcm16(kTwoFrames));
    ASSERT_EQ(good.size(), kSamplesAt + 8);
    // A cut anywhere before the first whole frame leaves nothing to play.
    std::string error;
    for (std::size_t cut = 0; cut < kSamplesAt + 4; ++cut)
        EXPECT_FALSE(Decoder::Open(DecoderKind::Wav, Share({good.begin(), good.begin() + cut}), &error))
            << cut;
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        long frames;
    } cases[] = {
        {"as written", good, 2},
        {"RIFF size 8 too large", With(good, 4, static_cast<std::uint32_t>(good.size()), 4), 2},
        {"RIFF size never set", With(good, 4, 0xFFFFFFFFu, 4), 2},
        {"RIFF size too small for the data", With(good, 4, 20, 4), 2},
        {"data size 1 too large", With(good, kDataSizeAt, 9, 4), 2},
        {"data size never set", With(good, kDataSizeAt, 0xFFFFFFFFu, 4), 2},
        {"cut inside the second frame", {good.begin(), good.end() - 1}, 1},
        {"cut after the first frame", {good.begin(), good.end() - 4}, 1},
    };
    for (const auto& c : cases) {
        auto d = Decoder::Open(DecoderKind::Wav, Share(c.bytes), &error);
        ASSERT_TRUE(d) << c.what << ": " << error;
        EXPECT_EQ(d->GetFrameCount(), c.frames) << c.what;
        const std::vector<float> got = DecodeFrames(*d, 100);
        ASSERT_EQ(got.size(), 2u * c.frames) << c.what;
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], kTwoFrames[i], 1.0f / 32768) << c.what << " sample " << i;
    }
}

// Float samples beyond full scale keep their value (a gain may bring them
// down again before the mix bus); what cannot be mixed is made safe.
TEST(DecoderTest, FloatWaveSamplesAreKeptAboveFullScale) {
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<float> in = {1.5f, -2.0f, 0.25f, std::numeric_limits<float>::quiet_NaN(), inf, -1e30f};
    const std::vector<float> want = {1.5f, -2.0f, 0.25f, 0.0f, 0.0f, -Decoder::kMaxSample};
    std::vector<std::uint8_t> bytes(4 * in.size());
    std::memcpy(bytes.data(), in.data(), bytes.size());
    std::string error;
    auto d = Decoder::Open(DecoderKind::Wav, Share(MakeWav(3, 1, 48000, 32, bytes)), &error);
    ASSERT_TRUE(d) << error;
    EXPECT_EQ(DecodeFrames(*d, 100), want);
}

TEST(DecoderTest, DamagedWaveFilesAreRefused) {
    const std::vector<std::uint8_t> good = MakeWav(1, 2, 8000, 16, Pcm16(kTwoFrames));
    auto with = [&](std::size_t at, std::uint32_t value, int width) { return With(good, at, value, width); };
    std::string error;
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"RIFF size too small", with(4, 2, 4)},
        {"format chunk past the end", with(16, 0x7FFFFFFFu, 4)},
        {"format chunk too short", with(16, 8, 4)},
        {"no channels", with(22, 0, 2)},
        {"no channels and block size 0", With(with(22, 0, 2), 32, 0, 2)},
        {"no channels, block size 0, rate 0", With(With(with(22, 0, 2), 32, 0, 2), 24, 0, 4)},
        {"three channels", with(22, 3, 2)},
        {"rate 0", with(24, 0, 4)},
        {"block size mismatch", with(32, 3, 2)},
        {"12-bit samples", with(34, 12, 2)},
        {"list chunk past the end", with(40, 0xFFFFFFFFu, 4)},
        {"no whole frame", with(kDataSizeAt, 3, 4)},
        {"not WAVE", with(8, 0x45564157u + 1, 4)},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(Decoder::Open(DecoderKind::Wav, Share(c.bytes), &error)) << c.what;
}

// A damaged compressed file is refused, or decodes to at most its declared
// length of finite samples (a stream cut after its headers is a shorter sound).
void ExpectRefusedOrBounded(DecoderKind kind, std::vector<std::uint8_t> bytes, const std::string& what) {
    std::string error;
    auto d = Decoder::Open(kind, Share(std::move(bytes)), &error);
    if (!d) {
        EXPECT_FALSE(error.empty()) << what;
        return;
    }
    const std::vector<float> pcm = DecodeFrames(*d, d->GetFrameCount() + 1);
    EXPECT_LE(static_cast<long>(pcm.size()) / d->GetChannels(), d->GetFrameCount()) << what;
    for (float v : pcm) ASSERT_TRUE(std::isfinite(v)) << what;
    d->Seek(d->GetFrameCount() / 2);
    float frame[2];
    d->Read(frame, 1);
}

TEST(DecoderTest, TruncatedAndCorruptedCompressedFilesAreRefusedWithoutACrash) {
    for (const auto& [extension, kind] :
         {std::pair{"ogg", DecoderKind::Vorbis}, {"mpc", DecoderKind::Musepack}}) {
        const std::vector<std::uint8_t> good = ReadFile(TonePath(extension));
        ASSERT_GT(good.size(), 1000u);
        std::string error;
        // Cut inside the headers: refused.
        for (std::size_t cut : {0ul, 1ul, 4ul, 16ul, 40ul})
            EXPECT_FALSE(Decoder::Open(kind, Share({good.begin(), good.begin() + cut}), &error))
                << extension << cut;
        for (std::size_t cut = 0; cut < good.size(); cut += good.size() / 23)
            ExpectRefusedOrBounded(kind, {good.begin(), good.begin() + cut}, std::string(extension) + " cut");
        for (std::size_t at = 0; at < good.size(); at += good.size() / 31) {
            std::vector<std::uint8_t> bad = good;
            bad[at] ^= 0x5A;
            bad[(at * 7 + 3) % bad.size()] = 0xFF;
            ExpectRefusedOrBounded(kind, std::move(bad),
                                   std::string(extension) + " flip at " + std::to_string(at));
        }
    }
}

// The fuzz seed's blip with 11 bytes changed: after the page search of a
// seek, the packet holding the frame asked for decodes shorter than its
// place says. The seek fails or lands, and what follows stays bounded.
TEST(DecoderTest, AVorbisSeekOntoAPacketThatDecodesShortStaysInsideTheDecodedSamples) {
    std::vector<std::uint8_t> bytes = ReadFile(AURIK_TEST_SOUNDS_DIR "/blip.ogg");
    ASSERT_EQ(bytes.size(), 5151u);
    const std::pair<std::size_t, std::uint8_t> changes[] = {
        {41, 0xec},   {68, 0x08},   {1065, 0xb5}, {1224, 0x34}, {1732, 0x8b}, {1780, 0x35},
        {2370, 0x77}, {2823, 0xb4}, {3575, 0x36}, {3624, 0x2b}, {3840, 0xce}};
    for (const auto& [at, value] : changes) bytes[at] = value;
    std::string error;
    auto d = Decoder::Open(DecoderKind::Vorbis, Share(std::move(bytes)), &error);
    ASSERT_TRUE(d) << error;
    const long frames = d->GetFrameCount();
    EXPECT_LE(static_cast<long>(DecodeFrames(*d, 4096).size()) / d->GetChannels(), frames);
    if (d->Seek(frames / 3)) {
        const std::vector<float> rest = DecodeFrames(*d, frames + 1);
        EXPECT_LE(static_cast<long>(rest.size()) / d->GetChannels(), frames - frames / 3);
        for (float v : rest) ASSERT_TRUE(std::isfinite(v));
    }
    ASSERT_TRUE(d->Seek(0));
    EXPECT_GT(DecodeFrames(*d, frames + 1).size(), 0u);
}

// The whole length of the Ogg page at `at`, as its header states it.
std::size_t OggPageSize(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    std::size_t size = 27 + bytes[at + 26];
    for (int i = 0; i < bytes[at + 26]; ++i) size += bytes[at + 27 + i];
    return size;
}

// The tone with its first audio page stating one byte more than it holds, so
// that it reaches over the last page, and no frame counted before it.
std::vector<std::uint8_t> ToneWithOverlappingPages() {
    std::vector<std::uint8_t> bytes = ReadFile(TonePath("ogg"));
    const std::size_t audio = OggPageSize(bytes, 0) + OggPageSize(bytes, OggPageSize(bytes, 0));
    EXPECT_LT(audio + OggPageSize(bytes, audio), bytes.size());       // a page follows
    std::fill_n(bytes.begin() + static_cast<long>(audio) + 6, 8, 0);  // granule position
    std::uint8_t& lastSegment = bytes[audio + 27 + bytes[audio + 26] - 1];
    EXPECT_LT(lastSegment, 254);  // the page ends with a packet: one byte longer keeps every packet's start
    ++lastSegment;
    return bytes;
}

TEST(DecoderTest, OggPagesLineUpOnlyWhenEveryPageFollowsTheLastWithItsChecksum) {
    const std::vector<std::uint8_t> tone = ReadFile(TonePath("ogg"));
    std::vector<std::uint8_t> badChecksum = tone;
    badChecksum[OggPageSize(tone, 0) + 22] ^= 1;  // the second page's
    std::vector<std::uint8_t> pageInsideAPage = tone;
    // A whole copy of the first page inside the audio of the third.
    const std::size_t third = OggPageSize(tone, 0) + OggPageSize(tone, OggPageSize(tone, 0));
    std::copy_n(tone.begin(), OggPageSize(tone, 0), pageInsideAPage.begin() + static_cast<long>(third) + 200);
    std::vector<std::uint8_t> trailing = tone;
    trailing.insert(trailing.end(), {'j', 'u', 'n', 'k', 'O', 'g', 'g', 'S', 0});
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        bool lineUp;
    } cases[] = {
        {"the tone", tone, true},
        {"the blip", ReadFile(AURIK_TEST_SOUNDS_DIR "/blip.ogg"), true},
        {"bytes after the last page, with a capture pattern", trailing, true},
        {"a page stating more than it holds", ToneWithOverlappingPages(), false},
        {"a page with a wrong checksum", badChecksum, false},
        {"a checksummed page inside another", pageInsideAPage, false},
    };
    for (const auto& c : cases) EXPECT_EQ(aurik::OggPagesLineUp(c.bytes), c.lineUp) << c.what;
}

// stb_vorbis's page search on the stream of overlapping pages started with
// its bounds crossed and stopped on an assertion. A seek on such a stream
// decodes forward to the frame asked for.
TEST(DecoderTest, AVorbisSeekOnAStreamWhosePagesOverlapLandsOnTheFrameAskedFor) {
    std::string error;
    auto d = Decoder::Open(DecoderKind::Vorbis, Share(ToneWithOverlappingPages()), &error);
    ASSERT_TRUE(d) << error;
    const long frames = d->GetFrameCount();
    const std::vector<float> whole = DecodeFrames(*d, frames + 1);
    const std::size_t skipped = static_cast<std::size_t>(frames / 3) * d->GetChannels();
    ASSERT_GT(whole.size(), skipped);
    ASSERT_TRUE(d->Seek(frames / 3));
    const std::vector<float> rest = DecodeFrames(*d, frames + 1);
    EXPECT_TRUE(
        std::equal(rest.begin(), rest.end(), whole.begin() + static_cast<long>(skipped), whole.end()));
}

// The fuzz seed's blip with 4 bytes of its setup header changed: a type 2
// residue read in partitions of one value over the whole block, which needs
// more decoding room than stb_vorbis reserves for it (it works the room out
// from half a block). Decoding such a packet ran out of room and wrote
// through a null pointer.
TEST(DecoderTest, AVorbisStreamNeedingMoreDecodingRoomThanReservedIsRefused) {
    std::vector<std::uint8_t> bytes = ReadFile(AURIK_TEST_SOUNDS_DIR "/blip.ogg");
    ASSERT_EQ(bytes.size(), 5151u);
    const std::pair<std::size_t, std::uint8_t> changes[] = {
        {3590, 0x10}, {3766, 0x78}, {3768, 0x00}, {3840, 0x04}};
    for (const auto& [at, value] : changes) bytes[at] = value;
    std::string error;
    auto d = Decoder::Open(DecoderKind::Vorbis, Share(std::move(bytes)), &error);
    if (d) DecodeFrames(*d, 8192);
    EXPECT_FALSE(d);
    EXPECT_NE(error.find("decoding room"), std::string::npos) << error;
}

// Writes bits least significant first, as Vorbis packs them.
struct PacketWriter {
    std::vector<std::uint8_t> bytes;
    int bit = 0;
    PacketWriter& Put(std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i, ++bit) {
            if (bit % 8 == 0) bytes.push_back(0);
            bytes.back() |= static_cast<std::uint8_t>((value >> i & 1u) << (bit % 8));
        }
        return *this;
    }
    PacketWriter& Text(const char* text) {
        for (; *text != 0; ++text) Put(static_cast<std::uint8_t>(*text), 8);
        return *this;
    }
};

// One Ogg page of whole packets, its checksum included.
void PutOggPage(std::vector<std::uint8_t>& out, int flags, std::uint32_t sequence,
                const std::vector<std::vector<std::uint8_t>>& packets) {
    std::vector<std::uint8_t> page = {'O', 'g', 'g', 'S', 0, static_cast<std::uint8_t>(flags)};
    page.insert(page.end(), 8, 0);             // granule position
    page.insert(page.end(), {0x2a, 0, 0, 0});  // serial number
    for (int i = 0; i < 4; ++i) page.push_back(static_cast<std::uint8_t>(sequence >> (8 * i)));
    page.insert(page.end(), 4, 0);  // checksum, below
    std::vector<std::uint8_t> lacing;
    for (const auto& packet : packets) {
        lacing.insert(lacing.end(), packet.size() / 255, 255);
        lacing.push_back(static_cast<std::uint8_t>(packet.size() % 255));
    }
    page.push_back(static_cast<std::uint8_t>(lacing.size()));
    page.insert(page.end(), lacing.begin(), lacing.end());
    for (const auto& packet : packets) page.insert(page.end(), packet.begin(), packet.end());
    const std::uint32_t crc = aurik::OggPageChecksum(page.data(), page.size());
    for (int i = 0; i < 4; ++i) page[22 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
    out.insert(out.end(), page.begin(), page.end());
}

// A mono stream's headers whose one mapping has `submaps` submaps (1-16).
// stb_vorbis holds 15: the 16th submap's floor is written over the first
// one's residue.
std::vector<std::uint8_t> VorbisHeadersWithSubmaps(std::uint32_t submaps) {
    PacketWriter ident;
    ident.Put(1, 8).Text("vorbis").Put(0, 32).Put(1, 8).Put(8000, 32).Put(0, 32).Put(0, 32).Put(0, 32);
    ident.Put(8, 4).Put(8, 4).Put(1, 1);  // blocks of 256 and 256 samples
    PacketWriter comment;
    comment.Put(3, 8).Text("vorbis").Put(0, 32).Put(0, 32).Put(1, 1);
    PacketWriter setup;
    setup.Put(5, 8).Text("vorbis").Put(0, 8);                  // one code book:
    setup.Put(0x564342, 24).Put(1, 16).Put(2, 24).Put(0, 1);   // 1 dimension, 2 entries
    setup.Put(0, 1).Put(0, 5).Put(0, 5).Put(0, 4);             // codes of 1 bit, no values
    setup.Put(0, 6).Put(0, 16);                                // one time transform
    setup.Put(0, 6).Put(1, 16).Put(0, 5).Put(0, 2).Put(0, 4);  // one floor of type 1, no partitions
    setup.Put(0, 6).Put(0, 16).Put(0, 24).Put(0, 24).Put(0, 24).Put(0, 6).Put(0, 8).Put(0, 3).Put(0, 1);
    setup.Put(0, 6).Put(0, 16);  // one mapping
    if (submaps > 1)
        setup.Put(1, 1).Put(submaps - 1, 4);
    else
        setup.Put(0, 1);
    setup.Put(0, 1).Put(0, 2);         // no coupling
    if (submaps > 1) setup.Put(0, 4);  // the channel's submap
    for (std::uint32_t i = 0; i < submaps; ++i) setup.Put(0, 8).Put(0, 8).Put(0, 8);
    setup.Put(0, 6).Put(0, 1).Put(0, 16).Put(0, 16).Put(0, 8).Put(1, 1);  // one mode
    std::vector<std::uint8_t> stream;
    PutOggPage(stream, 2, 0, {ident.bytes});
    PutOggPage(stream, 0, 1, {comment.bytes, setup.bytes});
    return stream;
}

TEST(DecoderTest, AVorbisMappingOfMoreSubmapsThanTheDecoderHoldsIsRefused) {
    std::string error;
    EXPECT_FALSE(Decoder::Open(DecoderKind::Vorbis, Share(VorbisHeadersWithSubmaps(16)), &error));
    EXPECT_NE(error.find("more submaps than the decoder holds"), std::string::npos) << error;
    // 15 submaps pass the check (the stream, without audio, is refused for that).
    error.clear();
    EXPECT_FALSE(Decoder::Open(DecoderKind::Vorbis, Share(VorbisHeadersWithSubmaps(15)), &error));
    EXPECT_EQ(error.find("submaps"), std::string::npos) << error;
}

TEST(DecoderTest, VorbisCommentHeadersWithCountsOrLengthsPastTheirPacketAreRefused) {
    const std::vector<std::uint8_t> good = ReadFile(TonePath("ogg"));
    const char marker[] = "\x03vorbis";
    const auto comment = std::search(good.begin(), good.end(), marker, marker + 7);
    ASSERT_NE(comment, good.end());
    const std::size_t vendorLength = static_cast<std::size_t>(comment - good.begin()) + 7;
    const std::size_t vendorSize = good[vendorLength] | good[vendorLength + 1] << 8;
    const std::size_t count = vendorLength + 4 + vendorSize;
    auto with = [&](std::size_t at, std::uint32_t value) {
        std::vector<std::uint8_t> bad = good;
        for (int i = 0; i < 4; ++i) bad[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
        return Share(std::move(bad));
    };
    std::string error;
    ASSERT_TRUE(Decoder::Open(DecoderKind::Vorbis, with(count, good[count]), &error)) << error;
    for (std::uint32_t value : {0x7FFFFFFFu, 0xFFFFFFFFu, 0x00100000u}) {
        EXPECT_FALSE(Decoder::Open(DecoderKind::Vorbis, with(count, value), &error)) << value;
        EXPECT_FALSE(Decoder::Open(DecoderKind::Vorbis, with(vendorLength, value), &error)) << value;
    }
}

// A stream whose setup header is one code book with the given sizes, its
// code lengths (every entry `codeLength` bits, or none used when 0) and
// lookup fields, and nothing after them: the tone's identification page,
// then one page with an empty comment header and it.
aurik::Bytes WithOneCodeBook(std::uint32_t dimensions, std::uint32_t entries, std::uint32_t lookup,
                             std::uint32_t codeLength = 0) {
    const std::vector<std::uint8_t> tone = ReadFile(TonePath("ogg"));
    const std::size_t firstPage = 27 + tone[26] + tone[27];
    std::vector<std::uint8_t> setup = {5, 'v', 'o', 'r', 'b', 'i', 's'};
    std::uint64_t bitAt = setup.size() * 8;
    auto put = [&](std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i, ++bitAt) {
            if (bitAt / 8 >= setup.size()) setup.push_back(0);
            setup[bitAt / 8] |= static_cast<std::uint8_t>((value >> i & 1u) << (bitAt % 8));
        }
    };
    put(0, 8);  // one code book
    put(0x564342, 24);
    put(dimensions, 16);
    put(entries, 24);
    put(0, 1);                        // not ordered
    put(codeLength == 0 ? 1 : 0, 1);  // sparse, every entry unused: one bit each
    for (std::uint32_t i = 0; i < entries; ++i) codeLength == 0 ? put(0, 1) : put(codeLength - 1, 5);
    put(lookup, 4);
    put(0, 32);
    put(0, 32);
    put(3, 4);
    put(0, 1);
    const std::vector<std::uint8_t> comment = {3, 'v', 'o', 'r', 'b', 'i', 's', 0, 0, 0, 0, 0, 0, 0, 0, 1};
    std::vector<std::uint8_t> out(tone.begin(), tone.begin() + static_cast<long>(firstPage));
    std::vector<std::uint8_t> page(tone.begin(), tone.begin() + 26);
    page[5] = 0;
    page[18] = 1;  // page sequence number
    std::vector<std::uint8_t> lacing = {static_cast<std::uint8_t>(comment.size())};
    for (std::size_t left = setup.size();; left -= 255) {
        lacing.push_back(static_cast<std::uint8_t>(std::min<std::size_t>(left, 255)));
        if (left < 255) break;
    }
    page.push_back(static_cast<std::uint8_t>(lacing.size()));
    page.insert(page.end(), lacing.begin(), lacing.end());
    page.insert(page.end(), comment.begin(), comment.end());
    page.insert(page.end(), setup.begin(), setup.end());
    out.insert(out.end(), page.begin(), page.end());
    return Share(std::move(out));
}

TEST(DecoderTest, VorbisCodeBooksWhoseValueTablesOverflowAreRefusedBeforeTheDecoderSeesThem) {
    const struct {
        std::uint32_t dimensions, entries, lookup, codeLength;
        bool refusedForItsBook;
    } cases[] = {
        {0xFFFF, 1, 1, 0, true},                            // r = 1, but 2^65535 values
        {40, 5, 1, 0, true},                                // r = 1, 2^40
        {31, 60, 1, 0, true},                               // r = 1, 3^31 with rounding room
        {0xFFFF, 40000, 2, 0, true},                        // entries times dimensions past int
        {1, 8, 0, 31, true},                                // 31-bit codes in a book searched code by code
        {2, 9, 1, 0, false},                                // r = 3: fine, the setup ends early instead
        {4, 81, 1, 0, false},                               // r = 3
        {8, 40, 2, 0, false},                               // 320 values
        {1, 8, 0, 30, false},        {1, 9, 0, 31, false},  // searched by its sorted table
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(Decoder::Open(DecoderKind::Vorbis,
                                   WithOneCodeBook(c.dimensions, c.entries, c.lookup, c.codeLength), &error));
        EXPECT_EQ(error.find("code book") != std::string::npos, c.refusedForItsBook)
            << c.dimensions << " x " << c.entries << " lookup " << c.lookup << ": " << error;
    }
}

}  // namespace
