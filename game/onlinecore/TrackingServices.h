#pragma once
// What the game object hands the tracking client: the game's client id and
// the event parameter set of "eventParameters.json", its events (an id and integer or text values), its
// per-frame update and the application's pause. The null form stands in
// until the program plugs the client in; it records nothing.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace game {

// The events the game object sends: pause, resume, resume from a notification.
constexpr int kTrackingEventPause = 13035;
constexpr int kTrackingEventResume = 13033;
constexpr int kTrackingEventResumeFromNotification = 13038;

// One value of an event: an integer or a text.
struct TrackingValue {
    TrackingValue(std::int64_t value) : integer(value) {}
    TrackingValue(int value) : integer(value) {}
    TrackingValue(std::uint32_t value) : integer(value) {}
    TrackingValue(std::string value) : text(std::move(value)), isText(true) {}
    bool operator==(const TrackingValue& other) const = default;

    std::int64_t integer = 0;
    std::string text;
    bool isText = false;
};

class ITrackingServices {
public:
    virtual ~ITrackingServices() = default;
    // The game configuration's client id and the text of
    // "eventParameters.json", read whole at start-up.
    virtual void SetupEventParameters(const std::string& clientId, const std::string& json) = 0;
    // Records one event with its values in order.
    virtual void SendEvent(int eventId, const std::vector<std::int64_t>& values) = 0;
    // The same with values that may be texts; by default the texts go as 0.
    virtual void SendEventValues(int eventId, const std::vector<TrackingValue>& values) {
        std::vector<std::int64_t> integers;
        for (const TrackingValue& value : values) integers.push_back(value.isText ? 0 : value.integer);
        SendEvent(eventId, integers);
    }
    // Once per update step and on every state change.
    virtual void Update() = 0;
    // The application is about to end.
    virtual void OnApplicationPause() = 0;
};

class NullTrackingServices : public ITrackingServices {
public:
    void SetupEventParameters(const std::string&, const std::string&) override {}
    void SendEvent(int, const std::vector<std::int64_t>&) override {}
    void Update() override {}
    void OnApplicationPause() override {}
};

}  // namespace game
