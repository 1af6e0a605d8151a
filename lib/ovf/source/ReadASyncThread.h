#pragma once
// The one background reader of the file streams: a queue of asynchronous
// read requests served in order by a framework thread. The thread starts
// with the first request and runs until it is shut down (by the framework
// core's destruction or at process exit); queued requests are served first.

#include <deque>

#include "lib/ovf/source/Condition.h"
#include "lib/ovf/source/IOStream.h"
#include "lib/ovf/source/Mutex.h"
#include "lib/ovf/source/Thread.h"

namespace ovf {

class FileStreamImpl;

// One queued read.
struct FileStreamImplCallback {
    FileStreamImpl* stream;
    FileStreamImpl* owner;
    IOStream::ReadCallback callback;
    void* buffer;
    int offset;
    int length;
    void* userData;
};

class ReadASyncThread : public Thread {
public:
    // Reads are served in pieces of at most this many bytes, with a yield between.
    static constexpr int kPieceSize = 16384;

    static ReadASyncThread& Get();

    // Queues a read and makes sure the reader runs; false when it cannot.
    bool Enqueue(FileStreamImpl* stream, void* buffer, int length, int offset,
                 IOStream::ReadCallback callback, void* userData);
    // Waits (polling every 5 ms) until no request of `stream` is queued or
    // being served; a negative limit waits for ever.
    bool WaitForStream(const FileStreamImpl* stream, int limitMs);
    // Serves what is queued, then ends and joins the reader thread.
    void Shutdown();

    void Run() override;

private:
    ReadASyncThread();
    ~ReadASyncThread() override;
    void Serve(FileStreamImplCallback* request);

    std::deque<FileStreamImplCallback*> m_queue;
    Mutex m_queueMutex;
    Mutex m_conditionMutex;
    Condition m_condition;
    bool m_running;  // under the queue mutex
    bool m_stop;     // under the queue mutex
};

}  // namespace ovf
