#pragma once
// The one object that turns tracking events into records of the event files
// (RecordFile.h; each record one OvotEvents::Event message) and reads them
// back as the JSON form the upload carries. Writing takes the file's writer
// lock, waiting for it, so records of concurrent writers never interleave;
// a fault of a write is reported once the lock is released, since the error
// route writes through the same file. Every write also logs the event as a
// line of the library log, its texts escaped. Reading holds the read lock.
// Created on first use, never destroyed; the automatic values come from the
// tracking manager (RecordContext).

#include <json/value.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "lib/ovot/src/EventValue.h"
#include "lib/ovot/src/RecordFile.h"
#include "webtools/Mutex.h"

namespace OvotEvents {
class Event;
}

namespace ovot {

class TrackingManager;
struct RecordContext;

// The library's revision, carried by its error events.
inline constexpr const char* kOvotRevision = "792";
inline constexpr int kErrorEventType = 51885;

// The current session's duration in whole seconds as records carry it: 1
// until up time has passed since the session's start.
std::uint32_t SessionSeconds(const RecordContext& context);
// The game time in whole seconds, rounded up.
std::uint32_t GameSeconds(const RecordContext& context);
// The session time stamp: the server's clock once known, else the device's
// up time counted so far (low 32 bits).
std::uint32_t SessionStamp(const RecordContext& context);

class OvotEventWrapper {
public:
    static OvotEventWrapper* GetInstance();
    // Forgets the manager and every reading state (the tracking manager's
    // ResetForTests calls it).
    static void ResetForTests();
    virtual ~OvotEventWrapper() = default;

    // Appends event `eventId` with its `count` values: 1 written (or
    // recording stopped), 0 not (a negative count, values missing, no
    // manager, the file cannot be opened (57257), a write failed (57263)).
    int Serialize(int eventId, int count, const EventValue* values, RecordFile& stream);
    // Appends an event given as JSON: "data" (an object of parameter values),
    // optionally "auto_ovot_params" (automatic values replacing the
    // manager's) and "ts" (a time text). A configured event that is not
    // batched writes its parameters in the order of its "params", the rest
    // (and batched events) in the data's member order. 1 or 0 as Serialize.
    int SerializeJson(int eventId, const Json::Value& document, RecordFile& stream);
    // Appends the library's error event 51885 (1, errorId, the revision,
    // reason) stamped `ts` (0: now). Reports nothing: the error route calls it.
    bool SerializeError(int errorId, const std::string& reason, RecordFile& stream, std::int64_t ts);

    // Reads the record at the read offset of `stream` into the last read
    // event: true when a record (or an error event in its place) was
    // produced, false at the end of the file or when the stream is unusable.
    // `version` is the version of records without their own.
    bool Deserialize(const std::string& version, RecordFile& stream);
    void SetReadFailed(bool flag);
    void SetReadFinished(bool flag);
    bool IsReadFailed() const { return m_readFailed.load(); }
    bool IsReadFinished() const { return m_readFinished.load(); }
    std::int32_t GetReadOffset() const { return m_readOffset.load(); }
    void SetReadOffset(std::int32_t offset) { m_readOffset = offset; }
    // A copy of the JSON form of the last record read.
    Json::Value GetLastReadEvent() const;
    std::int32_t GetLastReadToken() const { return m_lastReadToken.load(); }
    void SetLastReadToken(std::int32_t token) { m_lastReadToken = token; }

private:
    OvotEventWrapper() = default;
    TrackingManager* Manager();
    // The writers' common frame around `build`, which fills the message and
    // the data text; `reports` tells whether faults are reported.
    template <typename Build>
    int Write(int eventId, RecordFile& stream, bool reports, Build&& build);
    void BuildJsonForm(const OvotEvents::Event& record, const std::string& version);
    // Replaces the last read event with error event `errorId`.
    void ReportReadError(int errorId, const std::string& version, const char* format, ...)
        __attribute__((format(printf, 4, 5)));
    // Reading stops: the file counts as failed, the offset moves to its known size.
    bool StopReading();

    std::atomic<TrackingManager*> m_manager{nullptr};
    mutable ovwebtools::Mutex m_readLock;
    std::atomic<std::int32_t> m_readOffset{0};
    std::atomic<bool> m_readFailed{false};
    std::atomic<bool> m_readFinished{false};
    // Under the read lock.
    Json::Value m_lastReadEvent;
    std::atomic<std::int32_t> m_lastReadToken{0};
};

}  // namespace ovot
