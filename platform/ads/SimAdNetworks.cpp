/*
 * Simulates ad networks by asking a simulated server for ads and balances, and keeps one record
 * per token for the life of the object. Fetch marks a record ready once the server answers that
 * the ad is loaded; Show takes that readiness, starts a timer and makes the ad the single one on
 * screen; the timer or Close then leads to End, which raises the award and closing events.
 * Balances travel apart from this, changing only when a server answer carries one. Server answers
 * reach the listener straight from the transport callback, while the events of showing and ending
 * are posted through the transport first.
 */
#include "platform/ads/SimAdNetworks.h"

#include <json/value.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/web/OverlayPainter.h"

namespace platform {

struct SimAdNetworks::Ad {
    std::string token;
    AdPlacement placement = AdPlacement::kInterstitial;
    bool ready = false;
    bool offerWall = false;
    double seconds = 0.0;
    // A time on the clock of m_timers.Now(), set by Show; Draw counts down to it.
    double endsAt = 0.0;
    std::string currency;
    long long amount = 0;
    long long balance = 0;
};

namespace {

constexpr double kDefaultSeconds = 5.0;
constexpr double kLongestSeconds = 3600.0;

// Indexed by the numeric value of AdPlacement, so the order must match the enumerators. The names
// also go into request paths, so changing one changes what the server is asked.
const char* const kPlacementNames[] = {"banner", "interstitial", "freecash", "cinema"};

AdEvent Event(AdEventKind kind, const std::string& token, AdPlacement placement) {
    AdEvent event;
    event.kind = kind;
    event.token = token;
    event.placement = placement;
    return event;
}

}  // namespace

const char* AdPlacementName(AdPlacement placement) {
    return kPlacementNames[static_cast<int>(placement)];
}

// The transport is built from m_settings, not from the parameter, which has been moved from by
// then; m_settings must therefore stay declared before m_transport.
SimAdNetworks::SimAdNetworks(SimAdSettings settings, MainLoopTimers& timers)
    : m_settings(std::move(settings)),
      m_timers(timers),
      m_transport(m_settings.transport),
      m_alive(std::make_shared<bool>(true)) {}

// Callbacks still held by the transport or the timers own a copy of the flag, so they can read it
// after this object is gone and return before touching a member.
SimAdNetworks::~SimAdNetworks() {
    *m_alive = false;
    if (m_timer != 0) m_timers.Invalidate(m_timer);
}

SimAdNetworks::Ad* SimAdNetworks::Find(const std::string& token) {
    for (const auto& ad : m_ads)
        if (ad->token == token) return ad.get();
    return nullptr;
}

const SimAdNetworks::Ad* SimAdNetworks::Find(const std::string& token) const {
    return const_cast<SimAdNetworks*>(this)->Find(token);
}

// Records are held by pointer, so growing the list does not move them and m_showing stays valid
// when a new token is added.
SimAdNetworks::Ad& SimAdNetworks::Get(const std::string& token) {
    if (Ad* ad = Find(token)) return *ad;
    m_ads.push_back(std::make_unique<Ad>());
    m_ads.back()->token = token;
    return *m_ads.back();
}

void SimAdNetworks::Raise(AdEvent event) {
    m_transport.Post([this, alive = m_alive, event = std::move(event)] {
        if (*alive && m_listener != nullptr) m_listener->OnAdEvent(event);
    });
}

void SimAdNetworks::Fetch(const std::string& token, AdPlacement placement) {
    Ad& ad = Get(token);
    // The ad on screen keeps its record untouched until End has read its award from it; no request
    // is sent and no event raised.
    if (m_showing == &ad) return;
    ad.ready = false;
    ad.placement = placement;
    m_transport.Send(
        "GET", "/simnet/ads/" + token + "/" + AdPlacementName(placement),
        EncodeForm({{"device", m_settings.device}}), "", "",
        [this, alive = m_alive, token, placement](const SimNetAnswer& answer) {
            if (!*alive) return;
            // Looked up again by token, since the answer arrives after Fetch has returned.
            Ad& fetched = Get(token);
            // Only a success's body counts.
            const bool success = answer.reached && answer.status == 200;
            const Json::Value& outcome = success ? answer.value : Json::Value::nullSingleton();
            const bool loaded =
                success && answer.json && outcome.isObject() && outcome["outcome"] == "loaded";
            AdEvent event = Event(loaded ? AdEventKind::kReady : AdEventKind::kFailed, token, placement);
            if (outcome.isObject() && outcome["balance"].isIntegral())
                fetched.balance = outcome["balance"].asInt64();
            // An answer for an earlier placement, or one arriving while this ad is on screen, must
            // not overwrite the ad's data or make it ready.
            if (loaded && fetched.placement == placement && m_showing != &fetched) {
                const Json::Value& seconds = outcome["seconds"];
                // A missing, non-numeric, zero or negative length becomes 5 seconds, and 7200 is
                // cut to 3600.
                fetched.seconds = seconds.isNumeric() && seconds.asDouble() > 0.0
                                      ? std::min(seconds.asDouble(), kLongestSeconds)
                                      : kDefaultSeconds;
                fetched.currency = outcome["currency"].isString() ? outcome["currency"].asString() : "";
                fetched.amount = outcome["amount"].isIntegral() ? outcome["amount"].asInt64() : 0;
                fetched.ready = true;
            }
            if (m_listener != nullptr) m_listener->OnAdEvent(event);
        });
}

bool SimAdNetworks::Show(const std::string& token, bool offerWall) {
    Ad* ad = Find(token);
    if (ad == nullptr || !ad->ready || m_showing != nullptr) return false;
    // One fetch pays for one showing: another Show of this token fails until a new Fetch succeeds.
    ad->ready = false;
    ad->offerWall = offerWall;
    ad->endsAt = m_timers.Now() + ad->seconds;
    m_showing = ad;
    Raise(Event(AdEventKind::kAboutToShow, token, ad->placement));
    Raise(Event(AdEventKind::kShown, token, ad->placement));
    Json::Value impression(Json::objectValue);
    impression["device"] = m_settings.device;
    impression["placement"] = AdPlacementName(ad->placement);
    m_transport.Send("POST", "/simnet/ads/" + token + "/impressions", impression.toStyledString(),
                     "application/json", "", [](int, const std::string&, bool) {});
    m_timer = m_timers.Schedule(ad->seconds, false, [this, alive = m_alive] {
        if (!*alive) return;
        // The one-shot timer has fired, so its id is cleared first and neither Close nor the
        // destructor invalidates it later.
        m_timer = 0;
        End();
    });
    return true;
}

// Ends the ad early along the same path as the timer, award included. The timer is cancelled
// first, or it could later end a different ad.
bool SimAdNetworks::Close() {
    if (m_showing == nullptr) return false;
    if (m_timer != 0) m_timers.Invalidate(m_timer);
    m_timer = 0;
    End();
    return true;
}

void SimAdNetworks::End() {
    // Emptied before any event is raised, so a second call finds nothing to end and a new ad can
    // be shown.
    Ad* ad = std::exchange(m_showing, nullptr);
    if (ad == nullptr) return;
    // Either an amount or a currency is enough for an award, which goes out before the closing
    // event.
    if (ad->amount != 0 || !ad->currency.empty()) {
        AdEvent award = Event(AdEventKind::kAwarded, ad->token, ad->placement);
        award.currency = ad->currency;
        award.amount = ad->amount;
        Raise(std::move(award));
    }
    Raise(Event(ad->offerWall ? AdEventKind::kOfferWallClosed : AdEventKind::kDismissed, ad->token,
                ad->placement));
}

// Shared by refresh, decrease and claim. An answer without a whole-number balance changes nothing
// and raises nothing; the event always carries the kFreeCash placement, whatever the token was
// fetched for.
void SimAdNetworks::BalanceAnswered(const std::string& token, const SimNetAnswer& answered) {
    const Json::Value& answer = answered.value;
    if (!answered.reached || answered.status != 200 || !answered.json || !answer.isObject() ||
        !answer["balance"].isIntegral())
        return;
    Get(token).balance = answer["balance"].asInt64();
    AdEvent event = Event(AdEventKind::kBalance, token, AdPlacement::kFreeCash);
    event.balance = Get(token).balance;
    if (m_listener != nullptr) m_listener->OnAdEvent(event);
}

void SimAdNetworks::RefreshBalance(const std::string& token) {
    Get(token);
    m_transport.Send("GET", "/simnet/ads/" + token + "/balance", EncodeForm({{"device", m_settings.device}}),
                     "", "", [this, alive = m_alive, token](const SimNetAnswer& answer) {
                         if (*alive) BalanceAnswered(token, answer);
                     });
}

// The amount is sent as a positive number to take off. The local balance stays as it is until the
// server answers with the new one.
void SimAdNetworks::DecreaseBalance(const std::string& token, long long amount) {
    Json::Value body(Json::objectValue);
    body["device"] = m_settings.device;
    body["decrease"] = static_cast<Json::Int64>(amount);
    m_transport.Send("POST", "/simnet/ads/" + token + "/balance", body.toStyledString(), "application/json",
                     "", [this, alive = m_alive, token](const SimNetAnswer& answer) {
                         if (*alive) BalanceAnswered(token, answer);
                     });
}

void SimAdNetworks::ClaimBalance(const std::string& token, long long amount, const std::string& claim,
                                 std::function<void(ClaimOutcome)> done) {
    Json::Value body(Json::objectValue);
    body["device"] = m_settings.device;
    body["decrease"] = static_cast<Json::Int64>(amount);
    body["claim"] = claim;
    m_transport.Send(
        "POST", "/simnet/ads/" + token + "/balance", body.toStyledString(), "application/json", "",
        [this, alive = m_alive, token, claim, done = std::move(done)](const SimNetAnswer& answer) {
            if (!*alive) return;
            // The listener hears of the new balance before done learns the outcome.
            BalanceAnswered(token, answer);
            const Json::Value& read = answer.value;
            const int status = answer.status;
            ClaimOutcome outcome = ClaimOutcome::kNoAnswer;
            // Applied needs the server to repeat this very claim. A 409 counts as refused, while a
            // 500, an unreached server or a 200 naming another claim stays kNoAnswer, leaving open
            // whether the decrease took place.
            if (answer.reached && status == 200 && answer.json && read.isObject() && read["claim"] == claim)
                outcome = ClaimOutcome::kApplied;
            else if (answer.reached && status >= 400 && status < 500)
                outcome = ClaimOutcome::kRefused;
            if (done) done(outcome);
        });
}

// Unlike Get, this adds no record: an unknown token simply has balance 0.
long long SimAdNetworks::Balance(const std::string& token) const {
    const Ad* ad = Find(token);
    return ad != nullptr ? ad->balance : 0;
}

void SimAdNetworks::Pump() {
    m_transport.Pump();
}

void SimAdNetworks::Draw(Size screen, OverlayPainter& painter) const {
    if (m_showing == nullptr) return;
    painter.FillRect({0.0f, 0.0f, screen.width, screen.height}, {0.0f, 0.0f, 0.0f, 0.6f});
    const Rect card{screen.width * 0.2f, screen.height * 0.25f, screen.width * 0.6f, screen.height * 0.5f};
    painter.FillRect(card, {0.14f, 0.16f, 0.22f, 1.0f});
    const float pad = 16.0f;
    painter.DrawText({card.x + pad, card.y + pad, card.width - 2 * pad, 32.0f}, m_showing->token,
                     {1.0f, 0.85f, 0.3f, 1.0f}, TextStyle::kTitle);
    const std::string kind = m_showing->offerWall ? "offer wall" : "full-screen ad";
    painter.DrawText({card.x + pad, card.y + pad + 44.0f, card.width - 2 * pad, 24.0f},
                     std::string(AdPlacementName(m_showing->placement)) + " " + kind,
                     {1.0f, 1.0f, 1.0f, 1.0f}, TextStyle::kBody);
    // Rounded up and held at zero: an ad ending at 105 shows 3 at time 102.3 and 0 from 105 on.
    const long long left =
        static_cast<long long>(std::ceil(std::max(0.0, m_showing->endsAt - m_timers.Now())));
    painter.DrawText({card.x + pad, card.y + card.height - pad - 24.0f, card.width - 2 * pad, 24.0f},
                     "Closes in " + std::to_string(left) + " s", {0.8f, 0.8f, 0.8f, 1.0f}, TextStyle::kLabel);
}

}  // namespace platform
