#pragma once
// One upload request's document: the device's and the game's identification
// and the stored events it carries, at most 99 and 4999 characters of text.
// Its position ("pkg_id") names the read file by its time and the end of the
// last event taken, so the server can tell a package it already has.

#include <json/value.h>

#include <cstdint>
#include <string>

namespace ovot {

class TrackingEventBase;

inline constexpr int kMostPackageEvents = 99;
inline constexpr std::size_t kLongestPackageText = 4999;

class EventPackage {
public:
    // "ts" is the server's clock when known, else the device's. Empty "idfv"
    // and "mac" are left out; "anon_id" is always there.
    EventPackage(std::uint32_t ogid, const std::string& udid, const std::string& idfv, const std::string& mac,
                 const std::string& anonymousId, const std::string& protocolVersion,
                 std::int32_t readFileTime);

    // Takes `event` and moves the position past it: true; an event without
    // "type" is skipped but its place counts as taken. False for no event
    // (error 57221) or when the package is full.
    bool AddEvent(TrackingEventBase* event);
    int GetEventCount() const { return m_count; }
    // The compact text with three decimals, ending with a line break.
    std::string ToText() const;
    Json::Value GetJson() const { return m_json; }

private:
    Json::Value m_json;
    int m_count = 0;
    std::int32_t m_readFileTime = 0;
};

}  // namespace ovot
