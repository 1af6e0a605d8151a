/*
 * Turns the batched aggregates into the bytes of one file and back. Decoding walks the buffer with
 * a single cursor, checking each length before the text it announces, and stops at the first fault
 * with a code for the step that failed. Encoding applies the same limits on count and text length
 * and hands back whatever exceeds them. Neither direction touches a file or a lock; the caller
 * does both.
 */
#include "lib/ovot/src/BatchStore.h"

#include "lib/ovot/src/FileBytes.h"
#include "lib/ovot/src/OvotWriter.h"

namespace ovot {

namespace {

// Reads the file's fields in order; each read moves on only when whole.
class FieldReader {
public:
    FieldReader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool Word(std::uint32_t& out) {
        // m_at never passes m_size, so the subtraction cannot wrap, whereas m_at + 4 compared with
        // m_size could.
        if (m_size - m_at < 4) return false;
        out = GetLittleEndian<std::uint32_t>(m_data + m_at);
        m_at += 4;
        return true;
    }
    // The next `length` bytes as a range; false when fewer are left.
    bool Text(std::uint32_t length, const char*& begin, const char*& end) {
        if (m_size - m_at < length) return false;
        // The range points into the caller's buffer without a copy or a terminating zero, so the
        // buffer must outlive its use.
        begin = reinterpret_cast<const char*>(m_data + m_at);
        end = begin + length;
        m_at += length;
        return true;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

bool IsStoredLength(std::uint32_t length) {
    return length >= 1 && length <= kLongestBatchStoreText;
}

// The length 5000 (0x1388) becomes the bytes 88 13 00 00.
void AppendWord(std::string& out, std::uint32_t value) {
    std::uint8_t word[4];
    PutLittleEndian(word, value);
    out.append(reinterpret_cast<const char*>(word), sizeof word);
}

}  // namespace

BatchStoreLoad DecodeBatchStore(const std::uint8_t* data, std::size_t size, BatchEntries& entries) {
    // A null buffer counts as an empty one, so the first read fails with -102 and the pointer is
    // never followed.
    if (data == nullptr) size = 0;
    FieldReader reader(data, size);
    std::uint32_t count = 0;
    if (!reader.Word(count) || count < 1 || count > kMostBatchStoreEntries) return {-102, "EC"};
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t keyLength = 0;
        if (!reader.Word(keyLength) || !IsStoredLength(keyLength)) return {-103, "KL"};
        const char* keyBegin = nullptr;
        const char* keyEnd = nullptr;
        if (!reader.Text(keyLength, keyBegin, keyEnd)) return {-104, "K"};
        std::uint32_t valueLength = 0;
        if (!reader.Word(valueLength) || !IsStoredLength(valueLength)) return {-105, "VL"};
        const char* valueBegin = nullptr;
        const char* valueEnd = nullptr;
        if (!reader.Text(valueLength, valueBegin, valueEnd)) return {-106, "V"};
        Json::Value key;
        Json::Value value;
        std::string errors;
        if (!ParseJsonText(keyBegin, keyEnd, key, errors)) return {-107, ""};
        if (!ParseJsonText(valueBegin, valueEnd, value, errors)) return {-108, ""};
        // Appended entry by entry: if the third is faulty, the caller still receives the first
        // two.
        entries.emplace_back(std::move(key), std::move(value));
    }
    // Bytes after the last counted entry are not looked at.
    return {};
}

std::string EncodeBatchStore(const BatchMap& map, BatchEntries& left) {
    std::string blocks;
    std::uint32_t count = 0;
    for (const auto& [key, value] : map.entries) {
        const std::string keyText = CompactJson(key);
        const std::string valueText = CompactJson(value);
        // What a load would refuse is not written: it would cost the whole file.
        if (count == kMostBatchStoreEntries || keyText.size() > kLongestBatchStoreText ||
            valueText.size() > kLongestBatchStoreText) {
            left.emplace_back(key, value);
            continue;
        }
        AppendWord(blocks, static_cast<std::uint32_t>(keyText.size()));
        blocks += keyText;
        AppendWord(blocks, static_cast<std::uint32_t>(valueText.size()));
        blocks += valueText;
        ++count;
    }
    // The count is known only after the loop, so the blocks are gathered apart and put behind it.
    // Of 252 entries with short texts, 250 are counted and 2 go to `left`.
    std::string file;
    AppendWord(file, count);
    return file + blocks;
}

}  // namespace ovot
