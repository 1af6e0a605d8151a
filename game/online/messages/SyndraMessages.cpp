/*
 * Turns the messages of a fetched answer into changes of the current player and saves them
 * together. Both message handlers open the answer on its first message and share m_changed, which
 * goes up when the player was altered. OnAnswerHandled closes the answer and saves if the flag is
 * up, so it has to follow the answer's last message. News bypass that state and go straight to the
 * host's feed reader.
 */
#include "game/online/messages/SyndraMessages.h"

#include <json/value.h>

#include <utility>

#include "datarecords/entities/TemplateManager.h"
#include "game/player/Player.h"
#include "lib/zephra/source/BaseJSONServiceResponse.h"

namespace game::sns {

namespace {

// A missing member or one that is not a string reads as empty, so callers need a single check. The
// message must be an object, which ProcessPlayerMessage tests before its first call.
std::string Text(const Json::Value& message, const char* name) {
    const Json::Value& value = message[name];
    return value.isString() ? value.asString() : std::string();
}

}  // namespace

// m_customerCare is built from m_host, not from the moved-from parameter, so m_host has to stay
// declared before it.
SyndraMessages::SyndraMessages(SyndraMessagesHost host)
    : m_host(std::move(host)), m_customerCare(m_host.customerCareSender, m_host.log) {}

void SyndraMessages::Log(const std::string& line) const {
    if (m_host.log) m_host.log(line);
}

void SyndraMessages::Step(const char* step) const {
    if (m_host.step) m_host.step(step);
}

void SyndraMessages::BeginAnswer() {
    // The exchange returns the old value: the first message reports "answered", later ones return
    // here until OnAnswerHandled lowers the flag.
    if (std::exchange(m_inAnswer, true)) return;
    Step("answered");
}

void SyndraMessages::ProcessPlayerMessage(const Json::Value& message) {
    BeginAnswer();
    CPlayer* player = CPlayer::GetInstance();
    if (player == nullptr || !message.isObject() || Text(message, "type") != "gift") return;
    const std::string id = Text(message, "id");
    if (id.empty()) {
        Log("a gift message without an id was ignored");
        return;
    }
    if (player->IsMessageHandled(id)) return;
    // The id is recorded before the body is read, so a refused body still counts as handled and is
    // not read again. Raising m_changed here saves the id even when no gift is added.
    player->RecordHandledMessage(id);
    m_changed = true;
    GiftBody body;
    if (!ReadGiftBody(Text(message, "body"), body)) {
        Log("a gift message was refused: its body does not read, is above 64 KiB or holds more than 100 "
            "gifts");
        return;
    }
    const CTemplateManager* templates = CTemplateManager::GetInstance();
    if (templates == nullptr || !m_host.freeGiftTemplates) return;
    const std::string from = Text(message, "from");
    const std::string replyTo = Text(message, "reply_to");
    int added = 0;
    for (const int templateId : m_host.freeGiftTemplates()) {
        const auto item = templates->GetItemById(templateId);
        // Only the presence of the name counts, not its value: "gift_rose" with "2" still gives
        // one rose per matching definition.
        if (item == nullptr || body.names.count(item->GetName()) == 0) continue;
        player->AddGift(from, templateId, replyTo);
        player->SetNewGifts();
        ++added;
    }
    if (added > 0) Log("received " + std::to_string(added) + " gift(s) from another player");
}

bool SyndraMessages::ProcessCustomerCareMessage(const Json::Value& message, bool coppaShown) {
    BeginAnswer();
    CPlayer* player = CPlayer::GetInstance();
    if (player == nullptr) return coppaShown;
    return m_customerCare.Process(*player, message, coppaShown, m_changed);
}

void SyndraMessages::OnGameNewsReceived(const std::string& xml) {
    // The reader refuses a document too large, not XML, without a root or
    // with an "error" answer.
    if (m_host.readFeed) m_host.readFeed(xml);
}

void SyndraMessages::OnAnswerHandled() {
    m_inAnswer = false;
    Step("recorded");
    // An answer that changed nothing ends here, with "recorded" reported but no save made.
    if (!m_changed) return;
    m_changed = false;
    if (const CPlayer* player = CPlayer::GetInstance()) player->SaveReceived();
    Step("saved");
}

SyndraMessageHandlers SyndraMessages::Handlers() {
    SyndraMessageHandlers handlers;
    handlers.playerMessage = [this](const zephra::BaseJSONServiceResponse& message) {
        ProcessPlayerMessage(message.GetJSONMessage());
    };
    handlers.customerCareMessage = [this](const zephra::BaseJSONServiceResponse& message, bool flag) {
        return ProcessCustomerCareMessage(message.GetJSONMessage(), flag);
    };
    handlers.answerHandled = [this] { OnAnswerHandled(); };
    handlers.news = [this](const std::string& xml) { OnGameNewsReceived(xml); };
    return handlers;
}

}  // namespace game::sns
