/*
 * Keeps a player's token in the data of a turn-based match, and also counts, creates, rewrites and
 * removes matches. The two searches, checkMatch for reading and checkMatchWithData for writing,
 * load one match's data at a time: the answer either stops at data that starts with the marker or
 * advances m_indexMatches and asks for the next. A reading search that finds nothing ends in a
 * fresh token, a writing one in a newly requested match. Both share m_matches, m_indexMatches,
 * m_match and m_matchID, so one operation has to finish before the next starts. Kit answers that
 * touch the object go through Guarded, which drops them once m_alive is gone.
 */
#include "lib/ovsociallib/src/adapters/gamecenter/GCEncoding.h"

#include <openssl/rand.h>

#include <climits>

#include "webtools/Log.h"

namespace sociallib {

using platform::GameKitError;
using platform::GameKitMatch;

namespace {

// RAND_bytes takes its length as an int, so a larger count is refused before the cast could change
// its value. Only a return of exactly 1 means success; failure is 0 or -1, and -1 would pass a
// plain truth test.
bool SystemRandom(unsigned char* bytes, std::size_t count) {
    return count <= INT_MAX && RAND_bytes(bytes, static_cast<int>(count)) == 1;
}

void Note(const char* text) {
    ovwebtools::Log(ovwebtools::kLogMinor, "GCEncoding: %s", text);
}

}  // namespace

// The kit is held by reference and has to outlive this object. An empty random function is
// replaced here, so m_random can be called without a test. The system version is read once, and
// the later version branches rely on this copy.
GCEncoding::GCEncoding(platform::GameKit& kit, GCEncodingDelegate* delegate, RandomBytes random)
    : m_kit(kit),
      m_delegate(delegate),
      m_random(random ? std::move(random) : RandomBytes(&SystemRandom)),
      m_deviceVersion(kit.SystemVersionNumber()) {}

GCEncoding::~GCEncoding() = default;

// Data shorter than the marker simply fails the comparison, because compare clamps the length.
// "OrvelleMatchSocial = p1_ab" gives "p1_ab", while the marker alone gives an empty string that
// still counts as a token found.
std::optional<std::string> GCEncoding::TokenOf(const std::string& data) {
    const std::string marker = kMarker;
    if (data.compare(0, marker.size(), marker) != 0) return std::nullopt;
    return data.substr(marker.size());
}

// An empty return can serve as the failure sign because a real token holds at least "_" and 32
// digits, even when the player id is empty.
std::string GCEncoding::MakeToken(const std::string& playerId, const RandomBytes& random) {
    unsigned char bytes[16];
    if (!(random ? random(bytes, sizeof bytes) : SystemRandom(bytes, sizeof bytes))) return std::string();
    static const char kHex[] = "0123456789abcdef";
    std::string token = playerId + "_";
    for (const unsigned char byte : bytes) {
        // The high half of the byte comes first: 0x3f gives "3" (0x3f >> 4) and then "f" (0x3f &
        // 15).
        token += kHex[byte >> 4];
        token += kHex[byte & 15];
    }
    return token;
}

// The message goes into errorMessage, apart from the description, which is built from the domain
// and code. GameCenterOVSocialLib::setError later joins the two with a space.
GameKitError GCEncoding::OwnError(const std::string& message) {
    GameKitError error;
    error.domain = kErrorDomain;
    error.code = kErrorCode;
    error.description = "The operation couldn't be completed. (" + std::string(kErrorDomain) + " error " +
                        std::to_string(kErrorCode) + ".)";
    error.errorMessage = message;
    return error;
}

std::string GCEncoding::playerId() const {
    const platform::GameKit::LocalPlayer* player = m_kit.GetLocalPlayer();
    return player != nullptr ? player->playerId : std::string();
}

// The delegate gets the address of the caller's local result, so it must copy whatever it wants to
// keep after the call.
void GCEncoding::finish(const GCEncodingResult& result) {
    if (m_delegate != nullptr) m_delegate->GKEncodingDidFinishWithResult(&result);
}

void GCEncoding::fail(const GameKitError& error) {
    if (m_delegate != nullptr) m_delegate->GKEncodingDidFailWithError(error);
}

void GCEncoding::sendError(const std::string& message) {
    fail(OwnError(message));
}

// An error while loading the list ends the search at the delegate. A null list without an error is
// treated as a player with no matches, which leads to a new token.
void GCEncoding::findMatch() {
    m_kit.LoadMatches(
        Guarded(m_alive, [this](const std::vector<GameKitMatch>* matches, const GameKitError* error) {
            if (error != nullptr) return fail(*error);
            // Copied because checkMatch goes on reading the list in later answers, long after this
            // callback has returned.
            m_matches = matches != nullptr ? *matches : std::vector<GameKitMatch>();
            if (m_matches.empty()) return generateAccessToken();
            m_indexMatches = 0;
            checkMatch();
        }));
}

// Handles one match per call. With three matches of which only the second holds the marker, index
// 0 is loaded and skipped, index 1 gives the result, and index 2 is never loaded.
void GCEncoding::checkMatch() {
    if (m_indexMatches >= m_matches.size()) return generateAccessToken();
    const GameKitMatch match = m_matches[m_indexMatches];
    m_kit.LoadMatchData(match.matchId,
                        Guarded(m_alive, [this, match](const std::string* data, const GameKitError* error) {
                            // A load error or null data only means "not this match", so one
                            // unreadable match does not end the search.
                            if (error == nullptr && data != nullptr && TokenOf(*data)) {
                                m_match = match;
                                m_matchID = match.matchId;
                                return retrieveMatchDataFrom(data, nullptr);
                            }
                            ++m_indexMatches;
                            checkMatch();
                        }));
}

// The wanted id is put in m_matchID because the answer compares against it. A match with that id
// is used even if its data lacks the marker; if the id is no longer in the list, the ordinary
// search over the same list takes over.
void GCEncoding::loadMatchWithID(const std::string& matchId) {
    m_matchID = matchId;
    m_match.reset();
    m_kit.LoadMatches(Guarded(m_alive, [this](const std::vector<GameKitMatch>* matches,
                                              const GameKitError* error) {
        if (error != nullptr) return fail(*error);
        const std::vector<GameKitMatch> list = matches != nullptr ? *matches : std::vector<GameKitMatch>();
        for (const GameKitMatch& match : list)
            if (match.matchId == m_matchID) return loadMatchHandler(&match, nullptr);
        m_matches = list;
        if (m_matches.empty()) return generateAccessToken();
        m_indexMatches = 0;
        checkMatch();
    }));
}

// Known and newly made matches both arrive here. m_match and m_matchID are set together because
// writeMatchData addresses the match through the first and results report the second.
void GCEncoding::loadMatchHandler(const GameKitMatch* match, const GameKitError* error) {
    if (error != nullptr) return fail(*error);
    if (match == nullptr) return sendError("No match was found or made.");
    m_match = *match;
    m_matchID = match->matchId;
    getMatchData();
}

// Unlike in checkMatch, a load error is not skipped: retrieveMatchDataFrom passes it to the
// delegate.
void GCEncoding::getMatchData() {
    m_kit.LoadMatchData(m_matchID,
                        Guarded(m_alive, [this](const std::string* data, const GameKitError* error) {
                            retrieveMatchDataFrom(data, error);
                        }));
}

void GCEncoding::retrieveMatchDataFrom(const std::string* data, const GameKitError* error) {
    if (error != nullptr) return fail(*error);
    // Empty data means this match holds no token yet, so one is made and written into it. State 1
    // is already set before that write is confirmed.
    if (data == nullptr || data->empty()) {
        m_matchDataState = 1;
        return generateMatchData();
    }
    m_matchDataState = 2;
    // Data without the marker (a known match id led here) is the token whole.
    const std::optional<std::string> cut = TokenOf(*data);
    GCEncodingResult result;
    result.texts["matchID"] = m_matchID;
    result.texts["matchData"] = cut ? *cut : *data;
    // The token itself stays out of the log.
    if (m_match)
        for (const std::string& participant : m_match->participants)
            ovwebtools::Log(ovwebtools::kLogMinor, "GCEncoding: participant: %s", participant.c_str());
    finish(result);
}

// Both m_match and m_matchData must be set beforehand; otherwise nothing is written and done is
// not called.
void GCEncoding::writeMatchData(platform::GameKit::Done done) {
    if (!m_match || !m_matchData) return;
    if (m_deviceVersion >= 6.0) return m_kit.SaveCurrentTurn(m_match->matchId, *m_matchData, std::move(done));
    const std::size_t current = static_cast<std::size_t>(m_match->currentParticipant);
    // The turn is handed back to the participant who already has it. A negative currentParticipant
    // becomes a huge number in the cast, fails the bound test and falls back to the local player's
    // id like any other index outside the list.
    const std::string next =
        current < m_match->participants.size() ? m_match->participants[current] : playerId();
    m_kit.EndTurn(m_match->matchId, next, *m_matchData, std::move(done));
}

// Old pending data is dropped first, so a failure to get random bytes leaves nothing waiting to be
// written.
void GCEncoding::generateMatchData() {
    m_matchData.reset();
    const std::string token = MakeToken(playerId(), m_random);
    if (token.empty()) return sendError("No random bytes for a new token.");
    // The marker goes only into the stored data; the delegate gets the bare token, which is what
    // TokenOf later cuts out of the stored text.
    m_matchData = kMarker + token;
    writeMatchData(Guarded(m_alive, [this, token](const GameKitError* error) {
        if (error != nullptr) {
            m_matchData.reset();
            return fail(*error);
        }
        GCEncodingResult result;
        result.texts["matchID"] = m_matchID;
        result.texts["matchData"] = token;
        // Lets the receiver tell a token just written to a match from one read back, whose result
        // has no such entry.
        result.texts["created"] = "true";
        finish(result);
        m_matchData.reset();
    }));
}

// Used when no match can supply a token. The result has no "matchID" and nothing is written to a
// match, so the delegate's copy is the one to keep; another search that again finds no match would
// produce a different token.
void GCEncoding::generateAccessToken() {
    const std::string token = MakeToken(playerId(), m_random);
    if (token.empty()) return sendError("No random bytes for a new token.");
    m_matchDataState = 1;
    GCEncodingResult result;
    result.texts["matchData"] = token;
    finish(result);
}

void GCEncoding::getNumberOfMatches() {
    if (m_deviceVersion < 5.0) return sendError("Matches are not supported on iOS less than 5.0");
    m_kit.LoadMatches(
        Guarded(m_alive, [this](const std::vector<GameKitMatch>* matches, const GameKitError* error) {
            if (error != nullptr) return fail(*error);
            GCEncodingResult result;
            result.numberMatches = matches != nullptr ? static_cast<int>(matches->size()) : 0;
            finish(result);
        }));
}

// The answer takes the same route as a known match: loadMatchHandler records it and loads its
// data, so an empty match gets a new token and a filled one returns what it holds.
void GCEncoding::createMatch() {
    m_kit.FindMatch(2, 2, Guarded(m_alive, [this](const GameKitMatch* match, const GameKitError* error) {
                        loadMatchHandler(match, error);
                    }));
}

// The text is stored exactly as given and compared with the whole data of a match, so it has to
// carry the marker itself if TokenOf is to recognise it later. Outcomes are logged here and not
// sent to the delegate.
void GCEncoding::updateMatchData(const std::string& text) {
    m_matchData = text;
    m_accessToken = text;
    m_kit.LoadMatches(
        Guarded(m_alive, [this](const std::vector<GameKitMatch>* matches, const GameKitError* error) {
            if (error != nullptr)
                return ovwebtools::Log(ovwebtools::kLogMinor,
                                       "error updateMatchData, loadMatchesWithCompletionHandler : %s",
                                       error->description.c_str());
            m_matches = matches != nullptr ? *matches : std::vector<GameKitMatch>();
            if (m_matches.empty()) return createMatchWithData();
            m_indexMatches = 0;
            checkMatchWithData();
        }));
}

void GCEncoding::checkMatchWithData() {
    Note("checkMatchWithData");
    if (m_indexMatches >= m_matches.size()) return createMatchWithData();
    const GameKitMatch match = m_matches[m_indexMatches];
    m_kit.LoadMatchData(
        match.matchId, Guarded(m_alive, [this, match](const std::string* data, const GameKitError* error) {
            if (error != nullptr)
                ovwebtools::Log(ovwebtools::kLogMinor,
                                "error updateMatchData, loadMatchesWithCompletionHandler : %s",
                                error->description.c_str());
            // The first match that holds the marker is the one to update. Data that already equals
            // the text is left alone, which spares a write and, before 6.0, an ended turn.
            if (error == nullptr && data != nullptr && TokenOf(*data)) {
                m_match = match;
                m_matchID = match.matchId;
                if (*data != m_accessToken) {
                    Note("checkMatchWithData: the stored data differs; written");
                    writeMatchData([](const GameKitError*) {});
                }
                return;
            }
            ++m_indexMatches;
            checkMatchWithData();
        }));
}

void GCEncoding::createMatchWithData() {
    Note("createMatchWithData");
    m_kit.FindMatch(2, 2, Guarded(m_alive, [this](const GameKitMatch* match, const GameKitError* error) {
                        if (error != nullptr || match == nullptr)
                            return ovwebtools::Log(
                                ovwebtools::kLogMinor,
                                "error updateMatchData, loadMatchesWithCompletionHandler : %s",
                                error != nullptr ? error->description.c_str() : "no match");
                        m_match = *match;
                        m_matchID = match->matchId;
                        // The flag is captured by value so that the write's answer touches no
                        // member and needs no Guarded.
                        const bool saving = m_deviceVersion >= 6.0;
                        writeMatchData([saving](const GameKitError* failed) {
                            if (!saving) Note("endTurnWithNextParticipant");
                            if (failed != nullptr) Note("error on save");
                        });
                    }));
}

// Asks for the removal of each listed match without waiting for the answers. A failed removal is
// logged and does not hold up the others, and the delegate hears nothing about it.
void GCEncoding::deleteMatches() {
    m_kit.LoadMatches(
        Guarded(m_alive, [this](const std::vector<GameKitMatch>* matches, const GameKitError* error) {
            if (error != nullptr)
                return ovwebtools::Log(ovwebtools::kLogMinor, "error loadMatchesWithCompletionHandler: %s",
                                       error->description.c_str());
            if (matches == nullptr) return;
            for (const GameKitMatch& match : *matches)
                m_kit.RemoveMatch(match.matchId, [](const GameKitError* failed) {
                    if (failed != nullptr)
                        ovwebtools::Log(ovwebtools::kLogMinor, "ERROR match removeWithCompletionHandler: %s",
                                        failed->description.c_str());
                });
        }));
}

}  // namespace sociallib
