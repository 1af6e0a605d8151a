/*
 * Serves asynchronous file reads one after another on a single background thread. Enqueue puts a
 * request at the back of the queue and starts or wakes the thread; Run takes the front request and
 * Serve reads it, calls back and removes it. The queue and the running and stop flags are shared
 * under the queue mutex, while the condition and its own mutex serve only to sleep and wake.
 */
#include "lib/ovf/source/ReadASyncThread.h"

#include "lib/ovf/source/Clock.h"
#include "lib/ovf/source/Console.h"
#include "lib/ovf/source/FileStream.h"
#include "lib/ovf/source/FrameworkHooks.h"
#include "lib/ovf/source/Profiler.h"

namespace ovf {

ReadASyncThread& ReadASyncThread::Get() {
    static ReadASyncThread reader;
    return reader;
}

ReadASyncThread::ReadASyncThread()
    : Thread(4096),
      m_queue(),
      m_queueMutex(),
      m_conditionMutex(),
      m_condition(&m_conditionMutex),
      m_running(false),
      m_stop(false) {}

ReadASyncThread::~ReadASyncThread() {
    Shutdown();
}

bool ReadASyncThread::Enqueue(FileStreamImpl* stream, void* buffer, int length, int offset,
                              IOStream::ReadCallback callback, void* userData) {
    FileStreamImplCallback* request = FrameworkNew<FileStreamImplCallback>();
    if (request == nullptr) return false;
    *request = FileStreamImplCallback{stream, stream, callback, buffer, offset, length, userData};
    // Counted before the request is queued, so the reader cannot take the count back before it was
    // added.
    stream->AddPendingRead();
    m_queueMutex.Lock();
    m_queue.push_back(request);
    if (!m_running) {
        // A reader that ended (shut down) is joined before it starts again.
        Join();
        // The queue mutex is still held, so the new thread waits at its first lock until m_running
        // is set, and on failure the last entry is still this request.
        if (!Start(GetDefaultThreadPriority() + 1)) {
            m_queue.pop_back();
            m_queueMutex.Unlock();
            stream->RemovePendingRead();
            FrameworkDelete(request);
            return false;
        }
        m_running = true;
        m_queueMutex.Unlock();
        return true;
    }
    m_queueMutex.Unlock();
    // The queue mutex is released first: Run takes the condition's mutex and then the queue's, and
    // holding them in the opposite order here could deadlock.
    m_conditionMutex.Lock();
    m_condition.Signal();
    m_conditionMutex.Unlock();
    return true;
}

void ReadASyncThread::Run() {
    for (;;) {
        m_queueMutex.Lock();
        if (m_queue.empty()) {
            if (m_stop) {
                // Cleared under the same lock that saw the queue empty, so a later Enqueue finds
                // no running reader and starts one.
                m_running = false;
                m_queueMutex.Unlock();
                return;
            }
            m_queueMutex.Unlock();
            m_conditionMutex.Lock();
            // Looked at again under the condition's mutex, so a signal cannot slip by.
            m_queueMutex.Lock();
            const bool idle = m_queue.empty() && !m_stop;
            m_queueMutex.Unlock();
            if (idle) m_condition.Wait(1000);
            m_conditionMutex.Unlock();
            continue;
        }
        // The request stays at the front while it is served, which is how WaitForStream also sees
        // a read in progress.
        FileStreamImplCallback* request = m_queue.front();
        m_queueMutex.Unlock();
        Serve(request);
    }
}

void ReadASyncThread::Serve(FileStreamImplCallback* request) {
    // Read once, so that begin and end calls stay paired if profiling is switched meanwhile.
    const bool profiling = IsProfilingEnabled();
    if (profiling) ProfilerBegin("read");
    int done = 0;
    int result = 0;
    while (done < request->length) {
        const int remaining = request->length - done;
        // A length of 40000 is read as 16384, 16384 and 7232 bytes.
        const int piece = remaining < kPieceSize ? remaining : kPieceSize;
        const int read = request->stream->ReadWithOffset(static_cast<char*>(request->buffer) + done, piece,
                                                         request->offset + done);
        // Running out of data early makes the whole request report -1, even when earlier pieces
        // arrived; a length of 0 reports 0.
        if (read < 1) {
            result = -1;
            break;
        }
        done += read;
        if (done < request->length) Yield();
    }
    if (result == 0) result = done;
    if (profiling) ProfilerEnd();
    if (request->callback != nullptr) {
        if (profiling) ProfilerBegin("callback");
        // Runs on the reader thread with no queue lock held, so it may enqueue more reads. Its own
        // request is still queued, so an unlimited wait for the same stream in here would not end.
        request->callback(result, request->owner, request->userData);
        if (profiling) ProfilerEnd();
    }
    // The stream is last used here; once the request leaves the queue, WaitForStream can return
    // and the stream may go away.
    request->stream->RemovePendingRead();
    m_queueMutex.Lock();
    m_queue.pop_front();
    m_queueMutex.Unlock();
    FrameworkDelete(request);
}

bool ReadASyncThread::WaitForStream(const FileStreamImpl* stream, int limitMs) {
    const std::uint64_t start = GetMilliseconds();
    for (;;) {
        m_queueMutex.Lock();
        bool queued = false;
        for (const FileStreamImplCallback* request : m_queue) {
            if (request->stream == stream) {
                queued = true;
                break;
            }
        }
        m_queueMutex.Unlock();
        if (!queued) return true;
        Sleep(5);
        // Tested only after a look and a sleep, so a limit of 0 still pauses once when a request
        // is queued.
        if (limitMs >= 0 && GetMilliseconds() - start >= static_cast<std::uint64_t>(limitMs)) return false;
    }
}

void ReadASyncThread::Shutdown() {
    m_queueMutex.Lock();
    m_stop = true;
    m_queueMutex.Unlock();
    for (;;) {
        // Signals again on each round until the reader has cleared m_running, which it does only
        // with an empty queue.
        m_conditionMutex.Lock();
        m_condition.Signal();
        m_conditionMutex.Unlock();
        m_queueMutex.Lock();
        const bool running = m_running;
        m_queueMutex.Unlock();
        if (!running) break;
        Sleep(1);
    }
    Join();
    m_queueMutex.Lock();
    // Reset after the join, so that a later Enqueue can start a reader that stays.
    m_stop = false;
    m_queueMutex.Unlock();
}

}  // namespace ovf
