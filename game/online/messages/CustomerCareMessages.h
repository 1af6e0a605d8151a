#pragma once
// CustomerCareMessages: the one holder of the customer-care pass. It reads
// the customer-care messages of the secured transport: gifts by item name
// (at most 100 of one item) with the message's text, and the server
// commands "cash", "setCash", "Coins", "setCoins" (at most 10,000,000) and
// "showCoppa" (once an answer), recorded in the player's pending credits.
// A message counts only when it comes from the configured sender and has
// an id the player has not handled; every other one changes nothing.
//
// Also the gift bodies both transports share (ReadGiftBody).

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "game/onlinecore/CustomerCare.h"

namespace Json {
class Value;
}

class CPlayer;

namespace game {

// A message body: the "gifts" elements whose "name" and "value" are texts
// (a later name replaces an earlier value) and the "message" text. False,
// nothing read, for a body above kMaxGiftBodyBytes, with more than
// kMaxGiftElements elements, or that does not read as JSON (nested deeper
// than kMaxGiftNesting among them); an empty body, or JSON that is no object,
// reads as empty.
constexpr std::size_t kMaxGiftBodyBytes = 64u << 10;
constexpr std::size_t kMaxGiftElements = 100;
constexpr int kMaxGiftNesting = 20;
struct GiftBody {
    std::map<std::string, std::string> names;
    std::string text;
};
bool ReadGiftBody(const std::string& body, GiftBody& out);
// A decimal count: leading white space and a sign, digits up to the first
// other character, 0 without digits; saturated far beyond any bound.
std::int64_t ReadGiftCount(const std::string& text);

class CustomerCareMessages {
public:
    static constexpr std::int64_t kMaxGiftCount = 100;
    static constexpr std::int64_t kMaxAmount = 10000000;

    using Log = std::function<void(const std::string& line)>;
    // `sender`: the customer-care credential the online settings name.
    CustomerCareMessages(std::string sender, Log log);

    // One message of an answer; `coppaShown` is what the previous message
    // of the answer returned (false for the first). Returns whether a
    // "showCoppa" was recorded by this call or before it. Sets `changed`
    // when the player changed (gifts, credits, handled ids).
    bool Process(CPlayer& player, const Json::Value& message, bool coppaShown, bool& changed);

private:
    void LogLine(const std::string& line) const;
    void Credit(CPlayer& player, const std::string& text, int kind, std::int64_t amount);

    std::string m_sender;
    Log m_log;
};

}  // namespace game
