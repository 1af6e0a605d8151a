#pragma once
// What the game object hands the tracking client: the event parameter set of
// "eventParameters.json" and its events (an id and integer values). The null
// form stands in until the program plugs the client in; it records nothing.

#include <cstdint>
#include <string>
#include <vector>

namespace game {

// The event the game object sends when it pauses.
constexpr int kTrackingEventPause = 13035;

class ITrackingServices {
public:
    virtual ~ITrackingServices() = default;
    // The text of "eventParameters.json", read whole at start-up.
    virtual void SetupEventParameters(const std::string& json) = 0;
    // Records one event with its values in order.
    virtual void SendEvent(int eventId, const std::vector<std::int64_t>& values) = 0;
};

class NullTrackingServices : public ITrackingServices {
public:
    void SetupEventParameters(const std::string&) override {}
    void SendEvent(int, const std::vector<std::int64_t>&) override {}
};

}  // namespace game
