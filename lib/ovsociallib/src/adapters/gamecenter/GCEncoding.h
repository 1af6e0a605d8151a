#pragma once
// The game-center match encoder: keeps one private text per player (the
// access token: the player id, "_" and 128 random bits as 32 hex digits)
// inside one of the player's turn-based matches, whose data is the marker
// "OrvelleMatchSocial = " followed by the token, so the token follows the
// player's account from device to device. Every answer goes to the delegate,
// from inside the game kit's answers (never inside the call). The token is
// never logged.
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/social/GameKit.h"

namespace sociallib {

// A game-kit answer that runs only while `alive`'s owner lives.
template <typename F>
auto Guarded(const std::shared_ptr<bool>& alive, F work) {
    return [alive = std::weak_ptr<bool>(alive), work = std::move(work)](auto&&... args) {
        if (alive.lock()) work(std::forward<decltype(args)>(args)...);
    };
}

// A result dictionary: text entries ("matchID", "matchData", "created") and
// the number entry "numberMatches".
struct GCEncodingResult {
    std::map<std::string, std::string> texts;
    std::optional<int> numberMatches;
    const std::string* Text(const std::string& key) const {
        const auto found = texts.find(key);
        return found == texts.end() ? nullptr : &found->second;
    }
};

class GCEncodingDelegate {
public:
    virtual ~GCEncodingDelegate() = default;
    // Null: an answer without a dictionary.
    virtual void GKEncodingDidFinishWithResult(const GCEncodingResult* result) = 0;
    virtual void GKEncodingDidFailWithError(const platform::GameKitError& error) = 0;
};

class GCEncoding {
public:
    static constexpr const char* kMarker = "OrvelleMatchSocial = ";
    static constexpr const char* kErrorDomain = "OVSocialLib_GKEncoding";
    static constexpr int kErrorCode = 300;
    // Fills the buffer with random bytes; false when none could be had.
    using RandomBytes = std::function<bool(unsigned char* bytes, std::size_t count)>;

    // The delegate is kept, not owned. Unset `random`: the system's source.
    GCEncoding(platform::GameKit& kit, GCEncodingDelegate* delegate, RandomBytes random = {});
    ~GCEncoding();
    GCEncoding(const GCEncoding&) = delete;
    GCEncoding& operator=(const GCEncoding&) = delete;

    void findMatch();
    void loadMatchWithID(const std::string& matchId);
    void getNumberOfMatches();
    void createMatch();
    void updateMatchData(const std::string& text);
    void deleteMatches();
    void sendError(const std::string& message);

    // 0 nothing yet, 1 a new token was made, 2 an existing token was read.
    int matchDataState() const { return m_matchDataState; }
    const std::string& matchId() const { return m_matchID; }

    // The token in a match's data: the text after the first marker; none
    // when the data does not start with the marker.
    static std::optional<std::string> TokenOf(const std::string& data);
    // A new token for the player: the id, "_" and 32 hex digits; empty when
    // no random bytes could be had. Unset `random`: the system's source.
    static std::string MakeToken(const std::string& playerId, const RandomBytes& random);
    static platform::GameKitError OwnError(const std::string& message);

private:
    void checkMatch();
    void retrieveMatchDataFrom(const std::string* data, const platform::GameKitError* error);
    void getMatchData();
    void loadMatchHandler(const platform::GameKitMatch* match, const platform::GameKitError* error);
    void generateMatchData();
    void generateAccessToken();
    void checkMatchWithData();
    void createMatchWithData();
    // Writes the pending data into the current match: save the turn from 6.0,
    // else end it with the current participant.
    void writeMatchData(platform::GameKit::Done done);
    std::string playerId() const;
    void finish(const GCEncodingResult& result);
    void fail(const platform::GameKitError& error);

    platform::GameKit& m_kit;
    GCEncodingDelegate* m_delegate;
    RandomBytes m_random;
    std::optional<platform::GameKitMatch> m_match;
    std::optional<std::string> m_matchData;
    std::string m_matchID;
    double m_deviceVersion;
    std::string m_accessToken;
    int m_matchDataState = 0;
    std::vector<platform::GameKitMatch> m_matches;
    std::size_t m_indexMatches = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace sociallib
