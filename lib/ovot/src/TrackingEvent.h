#pragma once
// An event in memory: one read back from the read events file for an upload
// package (with the byte range of its record), or one the marketing-action
// manager hands over as JSON. Error events waiting to be sent directly
// (ErrorEvents.h) share the base. Events are destroyed through their own
// type.

#include <json/value.h>

#include <string>

namespace ovot {

class RecordFile;

class TrackingEventBase {
public:
    // The event's JSON content (a copy).
    virtual Json::Value GetData() = 0;
    virtual void SetStartOffset(int offset) = 0;
    virtual void SetEndOffset(int offset) = 0;
    virtual int GetEndOffset() const = 0;
    virtual int GetStartOffSet() const = 0;

protected:
    ~TrackingEventBase() = default;
};

class TrackingEvent final : public TrackingEventBase {
public:
    TrackingEvent() = default;
    explicit TrackingEvent(int type) : m_type(type) {}

    int GetType() const { return m_type; }
    // Keeps `data`; an object whose "data" object has no "ver" gets the
    // game version there once the client is initialised.
    void SetData(const Json::Value& data);
    // Reads the record at the event wrapper's read offset of `stream` (the
    // read events file), records without a version taking `version`: 1 with
    // the event and its byte range, 0 at the end or on a failure (the range
    // then empty).
    int ReadNext(const std::string& version, RecordFile& stream);

    Json::Value GetData() override { return m_data; }
    void SetStartOffset(int offset) override { m_startOffset = offset; }
    void SetEndOffset(int offset) override { m_endOffset = offset; }
    int GetEndOffset() const override { return m_endOffset; }
    int GetStartOffSet() const override { return m_startOffset; }

private:
    int m_startOffset = 0;
    int m_endOffset = 0;
    int m_type = -1;
    Json::Value m_data;
};

}  // namespace ovot
