#pragma once
// SyndraMessages: what the online session manager's fetches hand over.
// Other players' gift messages add one received gift per free-gift
// definition whose item they name (the sender's credential and "reply_to"
// kept as text); customer-care messages go to CustomerCareMessages; the
// news go to the downloaded quests' feed reader. Every message is handled
// once by its id (the player's save keeps the last 256); one without an id
// is ignored. What an answer changed is saved in the step that handled it.
// Without a player nothing is handled. Main thread only.

#include <functional>
#include <string>
#include <vector>

#include "game/online/messages/CustomerCareMessages.h"
#include "game/online/session/SyndraManager.h"

namespace Json {
class Value;
}

namespace game::sns {

struct SyndraMessagesHost {
    // The customer-care credential of the online settings.
    std::string customerCareSender;
    // The free-gift definitions' item template ids, in ascending definition id.
    std::function<std::vector<int>()> freeGiftTemplates;
    // The downloaded quests' feed reader; unset: no quest manager.
    std::function<void(const std::string& xml)> readFeed;
    std::function<void(const std::string& line)> log;
    // The steps of an answer ("answered" before its first message is
    // handled, "recorded" after its messages, "saved" after its save), for
    // the tests that stop the process between them.
    std::function<void(const char* step)> step;
};

class SyndraMessages {
public:
    explicit SyndraMessages(SyndraMessagesHost host);

    void ProcessPlayerMessage(const Json::Value& message);
    bool ProcessCustomerCareMessage(const Json::Value& message, bool coppaShown);
    void OnGameNewsReceived(const std::string& xml);
    // Saves what the answer's messages changed.
    void OnAnswerHandled();

    // The manager's handlers over this object (which outlives them).
    SyndraMessageHandlers Handlers();

private:
    void Log(const std::string& line) const;
    void Step(const char* step) const;
    void BeginAnswer();

    SyndraMessagesHost m_host;
    CustomerCareMessages m_customerCare;
    bool m_changed = false;
    bool m_inAnswer = false;
};

}  // namespace game::sns
