/*
 * Turns the bytes of a window layout file into records, and records back into bytes. The reader
 * walks from one record to the next by their count words, pads short ones to the minimum of their
 * type and hands over its result once the whole file has passed. What it returns meets the
 * writer's two checks, so records just read can be written straight back.
 */
#include "game/gui/format/LayoutFile.h"

#include <cstdio>

#include "master_libs/Kesto/stream/ByteReader.h"
#include "master_libs/Kesto/stream/ByteWriter.h"

namespace game {

int LayoutMinimumWords(int type) {
    switch (type) {
        case kLayoutSprite:
            return 15;
        case kLayoutTextBox:
            return 35;
        case kLayoutBox:
            return 9;
        case kLayoutColourBox:
            return 15;
        case kLayoutNested:
            return 7;
        case kLayoutTouchZone:
            return 14;
        case kLayoutFrame:
            return 18;
        default:
            return kLayoutHeaderWords;
    }
}

std::string LayoutFileName(int number) {
    char name[32];
    std::snprintf(name, sizeof(name), "level%d.layers", number);
    return name;
}

bool ReadLayoutRecords(const std::uint8_t* data, std::size_t size, std::vector<LayoutRecord>& out,
                       std::string& error) {
    // Emptied here and filled by the last move, so a failure part way leaves no records of this or
    // an earlier call.
    out.clear();
    const std::size_t wordCount = size / 2;
    std::vector<std::int16_t> words;
    kesto::stream::ByteReader reader(data, wordCount * 2);
    if (!reader.Array(words, wordCount)) {
        error = "cannot read the words";
        return false;
    }
    std::size_t p = 0;
    std::vector<LayoutRecord> records;
    while (p < wordCount) {
        if (wordCount - p < kLayoutHeaderWords) {
            error = "record " + std::to_string(records.size()) + " is cut short in its header";
            return false;
        }
        const int count = words[p + kLayoutWordCount];
        // Tested before the cast below, where a negative count would become a huge size_t.
        if (count < 0) {
            error = "record " + std::to_string(records.size()) + " has a negative count";
            return false;
        }
        const std::size_t length = kLayoutHeaderWords + static_cast<std::size_t>(count);
        if (length > wordCount - p) {
            error = "record " + std::to_string(records.size()) + " runs past the end of the file";
            return false;
        }
        LayoutRecord record(words.begin() + static_cast<std::ptrdiff_t>(p),
                            words.begin() + static_cast<std::ptrdiff_t>(p + length));
        const std::size_t minimum = static_cast<std::size_t>(LayoutMinimumWords(record[kLayoutWordType]));
        // A sprite stored with count 3 has 8 words: it grows to 15 and its count word becomes 10,
        // while p still moves on by the stored 8.
        if (record.size() < minimum) {
            record.resize(minimum, 0);
            record[kLayoutWordCount] = static_cast<std::int16_t>(minimum - kLayoutHeaderWords);
        }
        records.push_back(std::move(record));
        p += length;
    }
    out = std::move(records);
    return true;
}

bool WriteLayoutRecords(const std::vector<LayoutRecord>& records, std::vector<std::uint8_t>& out) {
    // Every record is checked before the first word is written, so a bad last record leaves `out`
    // untouched.
    for (const LayoutRecord& record : records) {
        if (record.size() < static_cast<std::size_t>(kLayoutHeaderWords) ||
            record[kLayoutWordCount] != static_cast<int>(record.size()) - kLayoutHeaderWords) {
            return false;
        }
    }
    kesto::stream::ByteWriter writer(out);
    for (const LayoutRecord& record : records) {
        for (std::int16_t word : record) writer.I16(word);
    }
    return true;
}

}  // namespace game
