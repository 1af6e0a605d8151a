#pragma once
// The tracking client's own faults as events of type 51885. Every report of
// TrackingManager::ReportError arrives here and takes the first way that
// works: folded into the batched error event; else a record in the write
// events file; else a record in the overflow file "error_events_full.dat";
// else the pending list, kept in "error_events.dat" (a 4-byte count, then
// 8-byte records: error id and time stamp) and sent directly by uploads.
// While the library log is off a session starts at most five errors.
//
// One manager per process, created on first use. Locks: the list lock
// guards the pending list, the file lock the pending file (the list lock is
// taken inside it, never the other way round), the state lock the error
// counter. The overflow file is written under its writer lock. The pending
// file is replaced whole by each save (a temporary file renamed over it).

#include <json/value.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>

#include "lib/ovot/src/RecordFile.h"
#include "lib/ovot/src/TrackingEvent.h"
#include "webtools/Mutex.h"

namespace ovot {

class OvotEventWrapper;

inline constexpr const char* kPendingErrorsFile = "error_events.dat";
inline constexpr const char* kOverflowErrorsFile = "error_events_full.dat";

// Creates the pending file at `path`: a count of 0 in 8000 zero bytes (a
// 4-byte count when those cannot be had), replacing any file there. False
// when it could not be written.
bool CreatePendingErrorsFile(const std::string& path);

class TrackingErrorEvent final : public TrackingEventBase {
public:
    TrackingErrorEvent() = default;
    TrackingErrorEvent(std::int32_t errorId, std::int32_t timeStamp, std::string reason)
        : m_errorId(errorId), m_timeStamp(timeStamp), m_reason(std::move(reason)) {}

    // The upload form of the error. Built in the one value all error events
    // share, under its lock, and handed out as a copy.
    Json::Value GetData() override;
    void SetStartOffset(int) override {}
    void SetEndOffset(int) override {}
    int GetEndOffset() const override { return 0; }
    int GetStartOffSet() const override { return 0; }

    // The 8-byte file form with one write, flushed: 1, or 0 (no file, a failed write).
    int WriteTo(std::FILE* file) const;
    // The next file form: 1 read; 0 at the end (the position unchanged), for
    // no file or a short record.
    int ReadFrom(std::FILE* file);

    std::int32_t GetErrorId() const { return m_errorId; }
    std::int32_t GetTimeStamp() const { return m_timeStamp; }
    const std::string& GetReason() const { return m_reason; }

private:
    std::int32_t m_errorId = 0;
    std::int32_t m_timeStamp = 0;
    std::string m_reason;
};

class ErrorEventsManager {
public:
    // The manager, created with its pending file loaded on the first call
    // (the pointer is kept before the load).
    static ErrorEventsManager* GetInstance();
    static ErrorEventsManager* GetExisting();
    // Drops the manager and its pending list; the files stay.
    static void ResetForTests();
    ~ErrorEventsManager();
    ErrorEventsManager(const ErrorEventsManager&) = delete;
    ErrorEventsManager& operator=(const ErrorEventsManager&) = delete;

    // One fault (severity -1, 0 or 1) with its formatted reason; `target` is
    // the write events file. 1 when it was taken one of the ways, 0 when the
    // session's limit dropped it or there is no client.
    int ReportError(int errorId, int severity, const std::string& reason, RecordFile& target);
    // Folds the error into the batched error event; `createNew`: a new
    // aggregate may be started. True when folded, stored, or dropped for want
    // of an aggregate; false when the batched way failed.
    bool TrackErrorAsEvent(int errorId, const std::string& reason, bool createNew);

    // The pending list, oldest first: each change saves the file.
    void AddPending(int errorId, const std::string& reason);
    // The oldest, still owned by the list; null when there is none.
    TrackingErrorEvent* GetFirstPending();
    void RemoveFirstPending();
    void ClearPending();
    std::size_t GetPendingCount();

    // Reads "error_events.dat" (created as 8000 zero bytes when missing):
    // each record becomes an overflow record when it can, else pending; the
    // file is then saved from the list. Reading stops at the first record
    // missing, so a count larger than the file holds reads what is there.
    // Also takes the library log's instant-send setting.
    void LoadPending();
    // Renames the overflow file to `targetPath` when it holds records and
    // nothing is there yet, and starts a new one: true when renamed.
    bool MoveFullErrorsFile(const std::string& targetPath);
    RecordFile& GetOverflowStream() { return m_overflow; }

    // A line of the library log; 0 when the log is off.
    int Log(const std::string& tag, int level, int type, const std::string& text);

    // The session's count of errors that started an aggregate or took the direct way.
    unsigned GetErrorCounter();
    void ResetErrorCounter();

private:
    ErrorEventsManager();
    // The pending file from the list; false when it could not be written.
    bool SavePending();
    bool CounterBelow(unsigned limit);
    void CountError();

    OvotEventWrapper* m_wrapper = nullptr;
    std::deque<std::unique_ptr<TrackingErrorEvent>> m_pending;
    ovwebtools::Mutex m_listLock;
    std::string m_pendingPath;
    std::string m_overflowPath;
    ovwebtools::Mutex m_fileLock;
    RecordFile m_overflow;
    ovwebtools::Mutex m_stateLock;
    unsigned m_errorCounter = 0;
};

}  // namespace ovot
