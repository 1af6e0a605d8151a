/*
 * Fetches earned items from the offer server, hands them to the game and asks for their removal
 * once they are saved. CheckRewards posts the retrieve request; the loader's callbacks gather the
 * answer, and Answered passes it to OfferCycle, whose state decides what the text means. Items go
 * to the callback, and its true leads through Kept to a second post naming the same ids.
 * OfferCycle holds state and items without touching the network, while OfferWallClient holds the
 * load, body and status. A failed step leaves the cycle idle, so a later CheckRewards can begin
 * again.
 */
#include "game/ads/controller/OfferWall.h"

#include <json/reader.h>

#include <algorithm>
#include <cctype>
#include <exception>
#include <memory>
#include <utility>

#include "webtools/JsonParse.h"
#include "webtools/ServiceUrl.h"

namespace game::ads {

namespace {

// A decimal value as the C library reads one: leading blanks and one sign,
// digits up to the first other character (none: 0), held at the 64-bit
// limits.
std::int64_t ReadDecimal(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::uint64_t value = 0;
    const std::uint64_t limit = negative ? 9223372036854775808ull : 9223372036854775807ull;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        const std::uint64_t digit = static_cast<unsigned>(text[i] - '0');
        // The test comes before the multiplication, so value cannot wrap. For a positive text,
        // 922337203685477580 followed by 8 compares with (limit - 8) / 10 = 922337203685477579, is
        // larger, and becomes the limit; followed by 7 it still fits. Once at the limit, further
        // digits keep it there.
        value = value > (limit - digit) / 10 ? limit : value * 10 + digit;
    }
    // The negative limit has no positive counterpart in a signed 64-bit integer, so it is returned
    // directly instead of being negated.
    if (negative) return value == limit ? INT64_MIN : -static_cast<std::int64_t>(value);
    return static_cast<std::int64_t>(value);
}

// The result is the index that SumOfferItems adds under. Words are matched in exact case: "coins"
// gives 3, "Coins" gives 0 and pays nothing.
int KindOf(const std::string& word) {
    if (word == "xp") return 1;
    if (word == "cash" || word == "ruby") return 2;
    for (const char* coins : {"credits", "cr", "credit", "coins", "coin"})
        if (word == coins) return 3;
    return 0;
}

std::string TextOf(const Json::Value& item, const char* key) {
    const Json::Value& value = item[key];
    // A value that is missing or not a string becomes empty text, which ReadDecimal reads as 0:
    // "50" in quotes gives 50, a bare 50 gives 0.
    return value.isString() ? value.asString() : std::string();
}

bool IsItem(const Json::Value& value) {
    // isMember may be asked only of an object, so other values are turned away first. After that,
    // one of the four keys is enough.
    if (!value.isObject()) return false;
    for (const char* key : {"id", "type", "amount", "creation"})
        if (value.isMember(key)) return true;
    return false;
}

OfferItem ReadItem(const Json::Value& value) {
    OfferItem item;
    item.id = ReadDecimal(TextOf(value, "id"));
    item.kind = KindOf(TextOf(value, "type"));
    item.amount = ReadDecimal(TextOf(value, "amount"));
    return item;
}

bool ParseJson(const std::string& text, Json::Value& root) {
    return ovwebtools::ReadJson(text, root, {64});
}

}  // namespace

void OfferCycle::RetrieveSent() {
    m_items.clear();
    m_state = kRetrieveSent;
}

void OfferCycle::Reset() {
    m_state = kIdle;
    m_items.clear();
}

int OfferCycle::ReadItems(const std::string& text) {
    Json::Value root;
    if (!ParseJson(text, root) || !root.isObject() || !root.isMember("status")) return -1;
    const Json::Value& status = root["status"];
    // A fraction or a number beyond int is reduced to zero or not zero, so 0.5 gives 1. A status
    // that is text counts as 0 and the items are read.
    const int code =
        status.isInt() ? status.asInt() : (status.isNumeric() ? (status.asDouble() == 0 ? 0 : 1) : 0);
    if (code != 0) return code;
    if (!root.isMember("items")) return -1;
    const Json::Value& items = root["items"];
    // Pointers into root, which stays alive and unchanged until the loop below has copied the
    // items out.
    std::vector<const Json::Value*> read;
    if (items.isNull()) {
    } else if (items.isArray()) {
        for (const Json::Value& item : items)
            if (IsItem(item)) read.push_back(&item);
    } else if (items.isObject()) {
        // A lone object stands for a list of one. If it is no item the whole answer is rejected,
        // whereas in an array such an entry is just skipped.
        if (!IsItem(items)) return -1;
        read.push_back(&items);
    } else {
        return -1;
    }
    for (const Json::Value* value : read) {
        OfferItem item = ReadItem(*value);
        bool seen = false;
        for (const OfferItem& kept : m_items) seen = seen || kept.id == item.id;
        // An id already in this cycle counts once and is cleared once.
        if (seen) continue;
        // 10000 still counts, 10001 does not. The item stays in m_items with kind 0, so its id
        // reaches the clear while its amount is left out of the sum.
        if (item.amount < 0 || item.amount > kMaxOfferAmount) item.kind = 0;
        m_items.push_back(item);
    }
    return 0;
}

OfferCycle::Next OfferCycle::OnAnswer(const std::optional<std::string>& text) {
    Next next;
    if (!text.has_value() || text->empty()) {
        Reset();
        return next;
    }
    if (m_state == kRetrieveSent) {
        if (ReadItems(*text) != 0 || m_items.empty()) {
            Reset();
            return next;
        }
        // The cycle rests in this state until Kept is called with the outcome of the save.
        m_state = kItemsInHand;
        next.items = m_items;
        return next;
    }
    if (m_state == kClearSent) {
        Json::Value root;
        // A numeric status other than 0 denies the clear; a status that is no number confirms it.
        // The cycle ends either way.
        next.cleared = ParseJson(*text, root) && root.isObject() && root.isMember("status") &&
                       (!root["status"].isNumeric() || root["status"].asDouble() == 0);
        Reset();
    }
    return next;
}

std::optional<std::string> OfferCycle::Kept(bool saved) {
    // Called without items in hand, this resets the cycle too, even when saved is true.
    if (m_state != kItemsInHand || !saved) {
        Reset();
        return std::nullopt;
    }
    m_state = kClearSent;
    std::string ids;
    for (const OfferItem& item : m_items) ids += (ids.empty() ? "" : ":") + std::to_string(item.id);
    return ids;
}

OfferReward SumOfferItems(const std::vector<OfferItem>& items) {
    std::int64_t sums[4] = {};
    for (const OfferItem& item : items)
        if (item.kind >= 1 && item.kind <= 3) sums[item.kind] += item.amount;
    const auto held = [](std::int64_t sum) {
        // The sum is taken in 64 bits and held only here, so 3000000000 comes out as 2147483647
        // instead of wrapping in the cast.
        return static_cast<int>(std::clamp<std::int64_t>(sum, INT32_MIN, INT32_MAX));
    };
    return OfferReward{held(sums[3]), held(sums[2]), held(sums[1])};
}

OfferWallClient::OfferWallClient(platform::UrlLoader& loader, Settings settings)
    : m_loader(loader), m_settings(std::move(settings)) {}

OfferWallClient::~OfferWallClient() {
    if (m_load != 0) m_loader.Cancel(m_load);
}

// The retrieve and the clear both send this text, so they name the same user. The walls start from
// different letter cases of the address, and only one hashes it, so the values are not
// interchangeable.
std::string OfferWallClient::User() const {
    if (m_settings.wall == Wall::kFlurry) return m_settings.device.macUpper;
    return "mac:" + Md5Lower(m_settings.device.macLower);
}

std::string OfferWallClient::Address() const {
    return m_settings.offerBase + (m_settings.wall == Wall::kFlurry ? "/ope/flurry/" : "/ope/tapjoy.php");
}

bool OfferWallClient::Post(const std::string& body) {
    const std::string address = Address();
    // Money comes back: only the offer base, verified (http to this machine only).
    if (address.rfind("https://", 0) != 0 && !ovwebtools::IsAllowedServiceUrl(address)) {
        m_failure = Failure::kRefusedAddress;
        return false;
    }
    platform::UrlLoadRequest request;
    request.url = address;
    request.method = "POST";
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    request.body = body;
    request.timeoutSeconds = m_settings.timeoutSeconds;
    request.reloadIgnoringCache = true;
    m_body.clear();
    m_status = 0;
    m_load = m_loader.Start(request, *this);
    if (m_load == 0) {
        m_failure = Failure::kNotStarted;
        return false;
    }
    return true;
}

bool OfferWallClient::CheckRewards() {
    // The state test also refuses a call made from inside the items callback, when no load runs
    // but the items are still in hand.
    if (m_cycle.GetState() != OfferCycle::kIdle || m_load != 0) return false;
    if (m_settings.reachable && !m_settings.reachable()) return false;
    const std::string tail =
        "&idfa=" + m_settings.device.advertisingId + "&idfv=" + m_settings.device.vendorId;
    const char* action = m_settings.wall == Wall::kFlurry ? "retrieveItems" : "retrieveitems";
    if (!Post(std::string("action=") + action + "&game=" + m_settings.gameId + "&user=" + User() + tail))
        return false;
    m_cycle.RetrieveSent();
    return true;
}

void OfferWallClient::Answered(const std::optional<std::string>& text) {
    // Taken before OnAnswer, which resets the state; afterwards a denied clear would look like any
    // other ended cycle.
    const OfferCycle::State step = m_cycle.GetState();
    const OfferCycle::Next next = m_cycle.OnAnswer(text);
    if (!text.has_value()) {
        m_failure = Failure::kTransport;
    } else if (step == OfferCycle::kClearSent && !next.cleared) {
        m_failure = Failure::kAnswer;
    } else {
        m_failure = Failure::kNone;
    }
    if (!next.items.has_value()) return;
    // What the items give is saved before the server is asked to forget them.
    const std::optional<std::string> ids = m_cycle.Kept(m_callback && m_callback(*next.items));
    // No ids means that the callback is missing or returned false: no clear is sent and the items
    // stay at the server.
    if (!ids.has_value()) return;
    const std::string tail =
        "&idfa=" + m_settings.device.advertisingId + "&idfv=" + m_settings.device.vendorId;
    const std::string type = m_settings.wall == Wall::kFlurry ? "&type=ruby" : "";
    // A post that fails has put its own reason in m_failure over the kNone above. Without the
    // reset the cycle would stay in kClearSent with no load to end it, and CheckRewards would
    // refuse from then on.
    if (!Post("action=clearItems&game=" + m_settings.gameId + type + "&user=" + User() + "&items=" + *ids +
              tail))
        m_cycle.Reset();
}

void OfferWallClient::DidReceiveResponse(platform::LoadHandle, int status, const platform::HeaderList&) {
    m_status = status;
    // Each response starts the body anew, so bytes of an earlier one are not mixed into the
    // answer.
    m_body.clear();
}

void OfferWallClient::DidReceiveData(platform::LoadHandle, const std::string& bytes) {
    m_body += bytes;
}

void OfferWallClient::DidFinish(platform::LoadHandle) {
    // Must come before Answered, which may post the clear and store a new handle in m_load;
    // zeroing it afterwards would lose that load. The body is moved out for the same reason, since
    // Post empties m_body.
    m_load = 0;
    std::string body = std::move(m_body);
    m_body.clear();
    // A server error's page is no answer of the offer server.
    if (m_status < 200 || m_status >= 300 || !IsUtf8Text(body)) return Answered(std::nullopt);
    Answered(std::move(body));
}

void OfferWallClient::DidFail(platform::LoadHandle, const platform::WebError&) {
    m_load = 0;
    m_body.clear();
    Answered(std::nullopt);
}

}  // namespace game::ads
