#pragma once
// The offer-wall reward clients: rewards the player earned on an outside
// offer wall wait on the maker's offer server as items per game and user.
// Two twins differ in address, bodies and user text. A cycle retrieves the
// items and hands them to the callback, which credits those it has not
// handled before and saves them with their ids; only then does it ask the
// server to clear exactly those. An answer lost on the way (cut, late, or a
// kill) leaves the items at the server, and the saved ids keep them from
// being paid twice. Money comes from the server's answer, so an item counts
// only with a known kind word and an amount of 0 to 10,000, and an id counts
// once per cycle; an item that does not count is still cleared (else the
// server would hand it out for ever). Both talk only to the offer base of
// the online settings over https (http only to this machine). Main thread.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/ads/controller/AdQuery.h"
#include "platform/web/UrlLoader.h"

namespace game::ads {

struct OfferReward {
    int coins = 0;
    int rubies = 0;
    int experience = 0;
};

struct OfferItem {
    int kind = 0;  // 0 none, 1 experience, 2 rubies, 3 coins
    std::int64_t id = 0;
    std::int64_t amount = 0;
};

inline constexpr std::int64_t kMaxOfferAmount = 10000;

// The amounts of the items summed by kind, each held at the int range.
OfferReward SumOfferItems(const std::vector<OfferItem>& items);

// The cycle's state machine and the answers' reader, without transport.
class OfferCycle {
public:
    enum State { kIdle = 0, kRetrieveSent = 1, kItemsInHand = 2, kClearSent = 3 };
    // What an answer leads to: items to keep (then Kept), or a confirmed
    // clear, or neither (the cycle ended).
    struct Next {
        std::optional<std::vector<OfferItem>> items;
        bool cleared = false;
    };

    State GetState() const { return m_state; }
    const std::vector<OfferItem>& Items() const { return m_items; }
    // Idle to retrieve sent.
    void RetrieveSent();
    // The answer of the running step: its text, or none for a failed request.
    Next OnAnswer(const std::optional<std::string>& text);
    // The items in hand were saved (or not): the clear's id list ("ID:ID"),
    // the clear then sent; none, and the cycle ends, when they were not.
    std::optional<std::string> Kept(bool saved);
    void Reset();

private:
    // 0 with the items read, the answer's non-zero status, or -1.
    int ReadItems(const std::string& text);

    State m_state = kIdle;
    std::vector<OfferItem> m_items;
};

class OfferWallClient : private platform::UrlLoaderDelegate {
public:
    enum class Wall { kFlurry, kTapjoy };
    struct Settings {
        Wall wall = Wall::kFlurry;
        std::string offerBase;  // the online settings' offer server
        std::string gameId;     // the game configuration's id
        AdDeviceValues device;
        std::function<bool()> reachable;  // empty: always
        double timeoutSeconds = 12.0;
    };
    enum class Failure { kNone, kRefusedAddress, kNotStarted, kTransport, kAnswer };
    // The retrieved items; true once what they give is saved with their ids
    // (the clear follows), false to leave them at the server.
    using ItemsCallback = std::function<bool(const std::vector<OfferItem>&)>;

    OfferWallClient(platform::UrlLoader& loader, Settings settings);
    ~OfferWallClient() override;
    OfferWallClient(const OfferWallClient&) = delete;
    OfferWallClient& operator=(const OfferWallClient&) = delete;

    void SetItemsCallback(ItemsCallback callback) { m_callback = std::move(callback); }
    // Starts a cycle when idle and the network is reachable; false when none started.
    bool CheckRewards();
    OfferCycle::State GetState() const { return m_cycle.GetState(); }
    Failure LastFailure() const { return m_failure; }
    // The "user" value this twin sends.
    std::string User() const;
    // The address this twin posts to.
    std::string Address() const;

private:
    bool Post(const std::string& body);
    void Answered(const std::optional<std::string>& text);
    void DidReceiveResponse(platform::LoadHandle load, int status,
                            const platform::HeaderList& headers) override;
    void DidReceiveData(platform::LoadHandle load, const std::string& bytes) override;
    void DidFinish(platform::LoadHandle load) override;
    void DidFail(platform::LoadHandle load, const platform::WebError& error) override;

    platform::UrlLoader& m_loader;
    Settings m_settings;
    OfferCycle m_cycle;
    ItemsCallback m_callback;
    platform::LoadHandle m_load = 0;
    std::string m_body;
    int m_status = 0;
    Failure m_failure = Failure::kNone;
};

}  // namespace game::ads
