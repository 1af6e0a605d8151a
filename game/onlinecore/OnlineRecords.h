#pragma once
// The player's public records that the online session keeps in the cloud
// storage (the level and the town name): the level-up and town-name screens
// report them here, and the online layer's manager listens while it exists.
// Without a listener a report goes nowhere. Main thread only.

#include <string>

namespace game {

class IOnlineRecords {
public:
    virtual ~IOnlineRecords() = default;
    virtual void SetLevel(int level) = 0;
    virtual void SetTownName(const std::string& name) = 0;
};

// The listener from now on; null: none.
void SetOnlineRecords(IOnlineRecords* listener);
// Forwarded to the listener, when there is one.
void ReportOnlineLevel(int level);
void ReportOnlineTownName(const std::string& name);

}  // namespace game
