/*
 * Opens a table file as a stream, lets `load` read its records and hands the stream back, passing
 * on the result of `load`.
 */
#include "datarecords/entities/ContentManager.h"

#include "datarecords/entities/record/DataStreams.h"
#include "master_libs/Kesto/core/String.h"
#include "master_libs/Kesto/stream/IStream.h"
#include "master_libs/Kesto/stream/StreamManager.h"

int LoadEntityTableFile(const kesto::String& group, const kesto::String& name,
                        const std::function<int(IRecordInput&)>& load) {
    kesto::stream::StreamManager& streams = kesto::stream::StreamManager::GetInstance();
    kesto::stream::IStream* stream = streams.Open(group, name);
    if (stream == nullptr) return -1;
    stream->Start();
    int result = -1;
    if (stream->IsOpen()) {
        DataStreamReader input(*stream);
        result = load(input);
    }
    // Runs even when the stream did not open, and only after the reader, which refers to the
    // stream, is gone.
    stream->Finish();
    streams.Close(group, stream);
    return result;
}
