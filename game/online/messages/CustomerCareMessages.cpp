/*
 * Applies customer-care gift messages to a player. Process filters a message by type, sender and
 * id, records the id as handled, then has ReadGiftBody turn the JSON body into a text and a map of
 * names to values. Names that match a template become gifts, what remains is looked up among the
 * fixed commands, and a name is erased as it is used so that it cannot count twice.
 */
#include "game/online/messages/CustomerCareMessages.h"

#include <json/reader.h>
#include <json/value.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <utility>

#include "datarecords/entities/TemplateManager.h"
#include "game/player/Player.h"
#include "webtools/JsonParse.h"

namespace game {

namespace {

// Stops a long run of digits from overflowing: one more step from this cap reaches at most
// 10,000,000,000,009, far inside 64 bits, before it is cut back.
constexpr std::int64_t kSaturated = 1000000000000LL;

// The commands in the order they are applied, with their kinds.
constexpr struct {
    const char* name;
    int kind;
} kCommands[] = {{"cash", 0}, {"setCash", 1}, {"Coins", 2}, {"setCoins", 3}, {"showCoppa", 4}};

// Gives the part before the first colon, so the log names the kind of credential and not the whole
// of it: "abc:123" gives "abc".
std::string CredentialTypeOf(const std::string& credential) {
    const std::size_t colon = credential.find(':');
    return colon == std::string::npos ? std::string("no") : credential.substr(0, colon);
}

}  // namespace

bool ReadGiftBody(const std::string& body, GiftBody& out) {
    out = GiftBody{};
    if (body.size() > kMaxGiftBodyBytes) return false;
    // No body is a gift of nothing; a body that does not read (nested past any
    // gift's depth, cut, not JSON) is refused.
    if (body.find_first_not_of(" \t\r\n") == std::string::npos) return true;
    Json::Value json;
    if (!ovwebtools::ReadJson(body, json, {kMaxGiftNesting})) return false;
    // Valid JSON that is not an object counts as an empty gift, not as an error.
    if (!json.isObject()) return true;
    const Json::Value& gifts = json["gifts"];
    if (gifts.isArray() && gifts.size() > kMaxGiftElements) return false;
    if (json["message"].isString()) out.text = json["message"].asString();
    if (!gifts.isArray()) return true;
    for (const Json::Value& gift : gifts) {
        // The value must be a string: "5" in quotes counts, a bare 5 is skipped. A repeated name
        // keeps its last value.
        if (!gift.isObject() || !gift["name"].isString() || !gift["value"].isString()) continue;
        out.names[gift["name"].asString()] = gift["value"].asString();
    }
    return true;
}

// Reads leading digits only: " +12x" gives 12, "-5" gives -5, and text without digits gives 0.
std::int64_t ReadGiftCount(const std::string& text) {
    std::size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    std::int64_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        value = std::min(kSaturated, value * 10 + (text[at] - '0'));
    return negative ? -value : value;
}

CustomerCareMessages::CustomerCareMessages(std::string sender, Log log)
    : m_sender(std::move(sender)), m_log(std::move(log)) {}

void CustomerCareMessages::LogLine(const std::string& line) const {
    if (m_log) m_log(line);
}

bool CustomerCareMessages::Process(CPlayer& player, const Json::Value& message, bool coppaShown,
                                   bool& changed) {
    bool result = coppaShown;
    if (!message.isObject() || !message["type"].isString() || message["type"].asString() != "gift")
        return result;
    const std::string from = message["from"].isString() ? message["from"].asString() : std::string();
    // An empty configured sender rejects every message; otherwise one without "from" would compare
    // equal to it.
    if (m_sender.empty() || from != m_sender) {
        LogLine("a customer-care message from a " + CredentialTypeOf(from) + " credential was ignored");
        return result;
    }
    const std::string id = message["id"].isString() ? message["id"].asString() : std::string();
    if (id.empty()) {
        LogLine("a customer-care message without an id was ignored");
        return result;
    }
    if (player.IsMessageHandled(id)) return result;
    // Recorded before the body is read, so a message whose body is refused is also spent and a
    // repeat of its id does nothing.
    player.RecordHandledMessage(id);
    changed = true;
    GiftBody body;
    if (!ReadGiftBody(message["body"].isString() ? message["body"].asString() : std::string(), body)) {
        LogLine(
            "a customer-care message was refused: its body does not read, is above 64 KiB or holds more than "
            "100 gifts");
        return result;
    }
    if (const CTemplateManager* templates = CTemplateManager::GetInstance()) {
        for (const auto& [templateId, item] : templates->GetItems()) {
            const auto named = body.names.find(item->GetName());
            if (named == body.names.end()) continue;
            std::int64_t count = ReadGiftCount(named->second);
            // The count is read first, as the erase ends the iterator. The name goes even when the
            // count is zero or negative, so it cannot fall through to a command.
            body.names.erase(named);
            if (count <= 0) continue;
            if (count > kMaxGiftCount) {
                LogLine("a customer-care gift of " + std::to_string(count) + " was cut to " +
                        std::to_string(kMaxGiftCount));
                count = kMaxGiftCount;
            }
            for (std::int64_t i = 0; i < count; ++i)
                player.AddGift(body.text, templateId, CPlayer::kCustomerCareSender);
            player.SetNewGifts();
        }
    }
    if (body.names.empty()) return result;
    for (const auto& command : kCommands) {
        const auto named = body.names.find(command.name);
        if (named == body.names.end()) continue;
        const std::int64_t amount = ReadGiftCount(named->second);
        body.names.erase(named);
        // Zero passes here, unlike for gifts, so setCash with "0" is still credited.
        if (amount < 0) continue;
        if (command.kind == 4) {
            // The screen is shown once an answer; its amount has no use.
            if (!result) Credit(player, body.text, 4, 0);
            result = true;
            continue;
        }
        // Refused whole, where a gift count is cut to its limit; this also keeps the cast in
        // Credit within 32 bits.
        if (amount > kMaxAmount) {
            LogLine(std::string("a customer-care \"") + command.name + "\" above 10,000,000 was refused");
            continue;
        }
        Credit(player, body.text, command.kind, amount);
    }
    return result;
}

void CustomerCareMessages::Credit(CPlayer& player, const std::string& text, int kind, std::int64_t amount) {
    player.AddGiftedValue(CustomerCarePass(), text, kind, static_cast<std::int32_t>(amount));
}

}  // namespace game
