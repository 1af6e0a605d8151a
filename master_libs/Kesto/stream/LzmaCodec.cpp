#include "master_libs/Kesto/stream/LzmaCodec.h"

#include <lzma.h>

#include <atomic>
#include <cstring>

#include "master_libs/Kesto/core/Memory.h"
#include "master_libs/Kesto/stream/ByteWriter.h"
#include "master_libs/Kesto/stream/LittleEndian.h"

namespace kesto {
namespace stream {

namespace {

std::atomic<uint32_t> g_sizeLimit{kDefaultLzmaSizeLimit};

constexpr uint32_t kEntryDictionary = 8u << 20;

void* LzmaAlloc(void*, std::size_t count, std::size_t size) {
    if (size != 0 && count > SIZE_MAX / size) return nullptr;
    return kesto::Malloc(count * size == 0 ? 1 : count * size);
}

void LzmaFree(void*, void* block) {
    kesto::Free(block);
}

const lzma_allocator kAllocator = {LzmaAlloc, LzmaFree, nullptr};

// Sets up a raw LZMA1 decoder for the header's properties. The dictionary
// never needs to exceed the output, so a hostile header cannot make it huge.
bool InitRawDecoder(lzma_stream& stream, const uint8_t* props, uint32_t size) {
    lzma_filter filters[2] = {};
    filters[0].id = LZMA_FILTER_LZMA1;
    filters[1].id = LZMA_VLI_UNKNOWN;
    if (lzma_properties_decode(&filters[0], &kAllocator, props, 5) != LZMA_OK) return false;
    lzma_options_lzma* options = static_cast<lzma_options_lzma*>(filters[0].options);
    const uint32_t needed = size < LZMA_DICT_SIZE_MIN ? LZMA_DICT_SIZE_MIN : size;
    if (options->dict_size > needed) options->dict_size = needed;
    stream.allocator = &kAllocator;
    const lzma_ret ret = lzma_raw_decoder(&stream, filters);
    kAllocator.free(nullptr, options);
    return ret == LZMA_OK;
}

}  // namespace

uint32_t GetLzmaSizeLimit() {
    return g_sizeLimit;
}

void SetLzmaSizeLimit(uint32_t limit) {
    g_sizeLimit = limit;
}

bool ReadLzmaSize(const uint8_t* header, std::size_t length, uint32_t& size) {
    size = 0;
    if (header == nullptr || length < kLzmaHeaderSize) return false;
    const uint64_t declared = LoadU64(header + 5);
    if (declared > GetLzmaSizeLimit()) return false;
    size = static_cast<uint32_t>(declared);
    return true;
}

bool LzmaUnpack(const uint8_t* packed, std::size_t length, uint8_t* out, uint32_t outSize) {
    uint32_t size = 0;
    if (!ReadLzmaSize(packed, length, size) || size != outSize) return false;
    if (size == 0) return true;
    lzma_stream stream = LZMA_STREAM_INIT;
    if (!InitRawDecoder(stream, packed, size)) {
        lzma_end(&stream);
        return false;
    }
    stream.next_in = packed + kLzmaHeaderSize;
    stream.avail_in = length - kLzmaHeaderSize;
    stream.next_out = out;
    stream.avail_out = size;
    // Decoding stops when the output is full, and the data counts as good
    // when it filled the output: what the decoder reports about bytes after
    // the declared size (in the call that wrote the last byte) is not
    // looked at, just as the converter never decodes past that size.
    lzma_ret ret = LZMA_OK;
    while (ret == LZMA_OK && stream.avail_out != 0) {
        const std::size_t inBefore = stream.avail_in, outBefore = stream.avail_out;
        ret = lzma_code(&stream, LZMA_RUN);
        if (stream.avail_in == inBefore && stream.avail_out == outBefore) break;  // input ended
    }
    const bool ok = stream.avail_out == 0;
    lzma_end(&stream);
    return ok;
}

bool LzmaPack(const uint8_t* data, std::size_t length, std::string& out) {
    out.clear();
    lzma_options_lzma options;
    if (lzma_lzma_preset(&options, 6) != 0) return false;
    options.dict_size = kEntryDictionary;
    options.lc = 3;
    options.lp = 0;
    options.pb = 2;
    // The size goes in the header, so the data needs no end marker.
    options.ext_flags = 0;
    lzma_set_ext_size(options, length);
    lzma_filter filters[2] = {};
    filters[0].id = LZMA_FILTER_LZMA1EXT;
    filters[0].options = &options;
    filters[1].id = LZMA_VLI_UNKNOWN;
    lzma_stream stream = LZMA_STREAM_INIT;
    stream.allocator = &kAllocator;
    if (lzma_raw_encoder(&stream, filters) != LZMA_OK) {
        lzma_end(&stream);
        return false;
    }
    out.clear();
    ByteWriter header(out);
    header.U8(static_cast<uint8_t>((options.pb * 5 + options.lp) * 9 + options.lc));
    header.U32(options.dict_size);
    header.U64(length);

    stream.next_in = data;
    stream.avail_in = length;
    uint8_t chunk[1 << 16];
    lzma_ret ret = LZMA_OK;
    while (ret == LZMA_OK) {
        stream.next_out = chunk;
        stream.avail_out = sizeof(chunk);
        ret = lzma_code(&stream, LZMA_FINISH);
        out.append(reinterpret_cast<const char*>(chunk), sizeof(chunk) - stream.avail_out);
    }
    lzma_end(&stream);
    return ret == LZMA_STREAM_END;
}

LzmaDecoder::~LzmaDecoder() {
    if (m_stream != nullptr) {
        lzma_stream* stream = static_cast<lzma_stream*>(m_stream);
        lzma_end(stream);
        delete stream;
    }
}

bool LzmaDecoder::Init(const uint8_t* header) {
    if (m_stream != nullptr || !ReadLzmaSize(header, kLzmaHeaderSize, m_size)) return false;
    lzma_stream* stream = new lzma_stream;
    *stream = LZMA_STREAM_INIT;
    m_stream = stream;
    return InitRawDecoder(*stream, header, m_size);
}

bool LzmaDecoder::Decode(const uint8_t* in, std::size_t inLength, std::size_t& consumed, uint8_t* out,
                         std::size_t outLength, std::size_t& produced) {
    consumed = produced = 0;
    if (m_stream == nullptr) return false;
    lzma_stream* stream = static_cast<lzma_stream*>(m_stream);
    stream->next_in = in;
    stream->avail_in = inLength;
    stream->next_out = out;
    stream->avail_out = outLength;
    const lzma_ret ret = lzma_code(stream, LZMA_RUN);
    consumed = inLength - stream->avail_in;
    produced = outLength - stream->avail_out;
    // A full output counts whatever the decoder says about what follows it
    // (as LzmaUnpack); a short one after an error or an end marker fails.
    return ret == LZMA_OK || produced == outLength;
}

}  // namespace stream
}  // namespace kesto
