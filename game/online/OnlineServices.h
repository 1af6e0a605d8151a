#pragma once
// What the game's data load asks of the online layer once the tables are in:
// the social manager's texts and the online-services worker. The null form
// stands in until that layer exists.

#include <string>

namespace game {

class IOnlineServices {
public:
    virtual ~IOnlineServices() = default;
    // Stores `text` under the social data kind, replacing an earlier one.
    virtual void SetSNSText(int kind, const std::string& text) = 0;
    // Starts the online-services worker unless it was started before.
    virtual void StartOnlineWorker() = 0;
};

class NullOnlineServices : public IOnlineServices {
public:
    void SetSNSText(int, const std::string&) override {}
    void StartOnlineWorker() override {}
};

}  // namespace game
