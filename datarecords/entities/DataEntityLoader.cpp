/*
 * Brings a table file to a record reader by the cheapest way it can: one whole read, then the
 * stream's mapped bytes, then the stream itself. The `read` callback adds the records to the
 * caller's table and reports both what it added and the table's size; the first goes to the log,
 * the second to the caller. Log lines go through one sink shared by all loaders.
 */
#include "datarecords/entities/DataEntityLoader.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>

#include "datarecords/entities/record/DataStreams.h"
#include "datarecords/entities/record/RecordBuffer.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/core/String.h"
#include "master_libs/Kesto/stream/IStream.h"
#include "master_libs/Kesto/stream/IStreamFactory.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace {

void DebugSink(const char* line) {
    // The line is passed as an argument, so a '%' in a file name is not taken as a format.
    kesto::DebugPrint("%s", line);
}

DataEntityLoader::LogSink g_logSink = &DebugSink;

}  // namespace

void DataEntityLoader::SetLogSink(LogSink sink) {
    // The sink is never null, so the code that logs calls it unchecked.
    g_logSink = sink != nullptr ? sink : &DebugSink;
}

const kesto::String& DataEntityLoader::MainGroup() {
    return kesto::stream::StreamManager::GetMainGroup();
}

namespace {

// A line per file, which most sinks drop: formatted on the stack, and not at
// all when the default sink would not show it.
void LogKept(const kesto::String& group, const kesto::String& name, int added) {
    if (g_logSink == &DebugSink && !kesto::LogShows(kesto::LogLevel::kInfo)) return;
    const auto format = [&](char* to, size_t room) {
        return std::snprintf(to, room, "%s (%s): %d records kept", name.c_str(), group.c_str(), added);
    };
    char line[256];
    const int length = format(line, sizeof line);
    // snprintf returns the length without the terminator: 255 characters still fit in the 256
    // bytes, while 256 would be cut and need the longer buffer. A negative result is an error and
    // logs nothing.
    if (length >= static_cast<int>(sizeof line)) {
        std::string longer(static_cast<size_t>(length), '\0');
        // The extra byte is the string's own terminator, which snprintf overwrites with the same
        // zero.
        format(longer.data(), longer.size() + 1);
        g_logSink(longer.c_str());
    } else if (length >= 0) {
        g_logSink(line);
    }
}

}  // namespace

void DataEntityLoader::LogRefused(std::uint32_t tag) {
    char name[5] = {};
    for (int i = 0; i < 4; ++i) {
        // The tag's lowest byte is its first letter: 0x44434241 reads "ABCD". Bytes outside
        // printable ASCII become '?', and the fifth, zeroed byte of `name` ends the text.
        const char c = static_cast<char>((tag >> (8 * i)) & 0xFF);
        name[i] = c >= 0x20 && c < 0x7F ? c : '?';
    }
    char line[96];
    std::snprintf(line, sizeof line, "a \"%s\" record with values outside their bounds was refused", name);
    g_logSink(line);
}

int DataEntityLoader::LoadFile(const kesto::String& group, const kesto::String& name,
                               const std::function<Kept(IRecordInput&)>& read) {
    kesto::stream::StreamManager& streams = kesto::stream::StreamManager::GetInstance();
    // A small file arrives whole in one read; others through their stream.
    kesto::stream::WholeFile whole;
    const kesto::stream::WholeRead got = streams.ReadWhole(group, name, whole);
    // Only these two results give up; one that is neither of them nor kRead falls through to the
    // stream below.
    if (got == kesto::stream::WholeRead::kNotHere || got == kesto::stream::WholeRead::kFailed) return -1;
    if (got == kesto::stream::WholeRead::kRead) {
        CRecordBufferInput input(whole.bytes.get(), static_cast<int>(whole.size));
        const Kept kept = read(input);
        LogKept(group, name, kept.added);
        return kept.size;
    }
    kesto::stream::IStream* stream = streams.Open(group, name);
    if (stream == nullptr) return -1;
    stream->Start();
    int result = -1;
    if (stream->IsOpen()) {
        // Records are read field by field: straight from the stream's bytes
        // when it hands them out whole, through the stream otherwise.
        const uint32_t size = stream->Size();
        // The record input takes its size as an int, hence the INT_MAX limit, and the position
        // must be 0 because a table starts at the first byte.
        const uint8_t* bytes = size <= INT_MAX && stream->Tell() == 0 ? stream->Map(size, false) : nullptr;
        Kept kept{};
        if (bytes != nullptr) {
            CRecordBufferInput input(bytes, static_cast<int>(size));
            kept = read(input);
            // The input reads straight from the mapped bytes, so they are released only after
            // `read` returns.
            stream->Unmap();
        } else {
            DataStreamReader input(*stream);
            kept = read(input);
        }
        LogKept(group, name, kept.added);
        result = kept.size;
    }
    // Reached with or without an open stream; in the latter case the result is still -1 and
    // nothing was logged.
    stream->Finish();
    streams.Close(group, stream);
    return result;
}
