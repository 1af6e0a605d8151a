// The achievement and leaderboard side of GameCenterOVSocialLib.
#include "lib/ovsociallib/src/ClientSNSInterface.h"
#include "lib/ovsociallib/src/adapters/gamecenter/GameCenterOVSocialLib.h"
#include "webtools/Log.h"

namespace sociallib {

using platform::GameKitAchievement;
using platform::GameKitError;
using platform::GameKitScore;

namespace {

constexpr const char* kNoAchievementText = "Game Center error: user couldn't find/create this achievement";
constexpr const char* kScoreQueryText = "GameCenter error from loadScoresWithCompletionHandler: ";

}  // namespace

// Merges the kit's achievements into m_achievements, replacing entries with the same identifier
// and leaving the others. On an error the cache stays as it was, and an identifier it lacks is
// then taken as 0 percent.
void GameCenterOVSocialLib::loadAchievements() {
    m_kit.LoadAchievements(
        Guarded(m_alive, [this](const std::vector<GameKitAchievement>* list, const GameKitError* error) {
            if (error != nullptr || list == nullptr) return;
            for (const GameKitAchievement& achievement : *list)
                m_achievements[achievement.identifier] = achievement;
        }));
}

// Null comes back for an empty identifier only; an unknown one is added at 0 percent. The pointer
// leads into m_achievements, so it must not be kept across a clear, which happens on a reset and
// when the player signs out.
GameKitAchievement* GameCenterOVSocialLib::getAchievementForIdentifier(const std::string& identifier) {
    if (identifier.empty()) return nullptr;
    const auto found = m_achievements.find(identifier);
    if (found != m_achievements.end()) return &found->second;
    return &(m_achievements[identifier] = GameKitAchievement{identifier, 0});
}

// Shared by the unlock and increment calls. The request is finished later, in
// onReportAchievementDone, from work handed to schedule.
void GameCenterOVSocialLib::report(const std::string& identifier, double percent) {
    const GameKitAchievement reported{identifier, percent};
    m_kit.ReportAchievement(
        reported, Guarded(m_alive, [this, reported](const GameKitError* error) {
            // The error is copied because the scheduled work runs after this callback has returned
            // and cannot rely on the kit's pointer.
            std::optional<GameKitError> held;
            if (error != nullptr) held = *error;
            schedule(Guarded(m_alive, [this, held] { onReportAchievementDone(held ? &*held : nullptr); }));
            // Writes the accepted value back by identifier instead of through an earlier pointer,
            // so it works even if the cache was cleared while the report was under way.
            if (error == nullptr) m_achievements[reported.identifier] = reported;
        }));
}

// An unlock is a report of 100 percent whatever the progress so far. An empty identifier fails the
// active request without any call to the kit.
void GameCenterOVSocialLib::gameCenterOVSocialLib_gotAchievement(const std::string& identifier) {
    GameKitAchievement* achievement = getAchievementForIdentifier(identifier);
    if (achievement == nullptr) return Fail(active(), kNoAchievementText);
    achievement->percentComplete = 100.0;
    report(identifier, 100.0);
}

// Progress is in percentage points and is added to the cached value: 40 plus 25 reports 65, while
// 90 plus 25 would be 115 and reports 100. The sum is only as good as the cache, so
// loadAchievements should have been answered first; an identifier not yet cached starts from 0.
void GameCenterOVSocialLib::gameCenterOVSocialLib_incrementAchievement(const std::string& identifier,
                                                                       int progress) {
    GameKitAchievement* achievement = getAchievementForIdentifier(identifier);
    if (achievement == nullptr) return Fail(active(), kNoAchievementText);
    // Past 100 percent is no more complete than complete.
    const double percent = std::min(100.0, achievement->percentComplete + static_cast<double>(progress));
    // Raised before the kit answers, so a second increment made in the meantime builds on this one
    // instead of on the old value.
    achievement->percentComplete = percent;
    report(identifier, percent);
}

// The cache is emptied at once, so increments made before the kit answers already count from 0.
// The answer ends in the same handler as a report.
void GameCenterOVSocialLib::gameCenterOVSocialLib_resetAchievements() {
    m_achievements.clear();
    m_kit.ResetAchievements(Guarded(m_alive, [this](const GameKitError* error) {
        std::optional<GameKitError> held;
        if (error != nullptr) held = *error;
        schedule(Guarded(m_alive, [this, held] { onReportAchievementDone(held ? &*held : nullptr); }));
    }));
}

void GameCenterOVSocialLib::onReportAchievementDone(const GameKitError* error) {
    ovwebtools::Log(ovwebtools::kLogMinor, "GameCenterOVSocialLib::onReportAchievementDone");
    if (error != nullptr) return setError(error, active());
    // The answer may come when another kind of request has become active, so success is set for
    // the three achievement types alone.
    if (isActive(SNS_REQUEST_TYPE_GOT_ACHIEVEMENT) || isActive(SNS_REQUEST_TYPE_INCREMENT_ACHIEVEMENT) ||
        isActive(SNS_REQUEST_TYPE_RESET_ACHIEVEMENTS))
        active()->m_state = SNS_REQUEST_STATE_SUCCESS;
}

// The request is checked first because every outcome is written into it; with none active, no
// challenge is sent.
void GameCenterOVSocialLib::gameCenterOVSocialLib_issueAchievementChallenge(
    const std::string& identifier, const std::vector<std::string>& players, const std::string& message) {
    SNSRequestState* request = active();
    if (request == nullptr) return;
    if (!systemAtLeast(6.0))
        return Fail(request,
                    "Game Center error: issue achievement challenge isn't supported on iOS less than 6.0");
    // This lookup also adds an unknown identifier to the cache at 0 percent, so the failure here
    // is for an empty identifier.
    if (getAchievementForIdentifier(identifier) == nullptr) return Fail(request, kNoAchievementText);
    m_kit.IssueAchievementChallenge(identifier, players, message);
    // The kit call takes no callback, so success means the challenge was handed over, not that
    // anybody received it.
    request->m_state = SNS_REQUEST_STATE_SUCCESS;
}

// Asks the kit which of the given players can be challenged and puts their ids in m_resultList.
// Unlike issuing a challenge, this has an answer to wait for, so the request stays open until the
// scheduled work runs.
void GameCenterOVSocialLib::gameCenterOVSocialLib_selectAchievementChallengeablePlayers(
    const std::string& identifier, const std::vector<std::string>& players) {
    SNSRequestState* request = active();
    if (request == nullptr) return;
    if (!systemAtLeast(6.0))
        return Fail(request,
                    "Game Center error: issue achievement challenge isn't supported on iOS less than 6.0");
    if (getAchievementForIdentifier(identifier) == nullptr) return Fail(request, kNoAchievementText);
    m_kit.SelectChallengeablePlayers(
        identifier, players,
        Guarded(m_alive, [this](const std::vector<std::string>* ids, const GameKitError* error) {
            // Both answers are copied into optionals, which keeps "null" apart from "empty" until
            // the work runs.
            std::optional<std::vector<std::string>> heldIds;
            std::optional<GameKitError> heldError;
            if (ids != nullptr) heldIds = *ids;
            if (error != nullptr) heldError = *error;
            schedule(Guarded(m_alive, [this, heldIds, heldError] {
                // The active request is looked up again instead of being captured, because the one
                // seen at the start may be gone by the time this runs.
                SNSRequestState* current = active();
                if (current == nullptr) return;
                // An error wins over any ids that came with it. Null ids without an error count as
                // an empty list, and the request succeeds.
                if (heldError) return setError(&*heldError, current);
                current->m_resultList = heldIds ? *heldIds : std::vector<std::string>();
                current->m_state = SNS_REQUEST_STATE_SUCCESS;
            }));
        }));
}

// From 6.0 a single kind of view serves every purpose and viewState picks its page; earlier
// systems have a separate kind for each, given by kindBefore6, and viewState is then not applied.
// The callers here pass 1 for achievements and 0 for leaderboards.
std::shared_ptr<platform::GameKitViewController> GameCenterOVSocialLib::makeView(int kindBefore6,
                                                                                 int viewState) const {
    using View = platform::GameKitViewController;
    if (!systemAtLeast(6.0)) return std::make_shared<View>(static_cast<View::Kind>(kindBefore6));
    auto controller = std::make_shared<View>(View::kGameCenter);
    controller->viewState = viewState;
    return controller;
}

void GameCenterOVSocialLib::showAchievements() {
    PresentModalViewController(makeView(platform::GameKitViewController::kAchievements, 1));
}

void GameCenterOVSocialLib::gameCenterOVSocialLib_showLeaderboardByID(const std::string& category) {
    const std::shared_ptr<platform::GameKitViewController> controller =
        makeView(platform::GameKitViewController::kLeaderboard, 0);
    // Scope and category are set on either kind of view, so the leaderboard opens on today's
    // scores of this category on old and new systems alike.
    controller->timeScope = platform::GameKitLeaderboardQuery::kToday;
    controller->category = category;
    PresentModalViewController(controller);
}

// First step of every operation that needs the player's own score. The continuation runs only when
// a score came back and a request is still active; otherwise the request is failed here, so the
// continuation needs no error path for this step. These failures pass false for setType, which
// leaves m_responseType as it was.
void GameCenterOVSocialLib::ownScore(const std::string& category,
                                     std::function<void(const GameKitScore&)> then) {
    const platform::GameKit::LocalPlayer* player = m_kit.GetLocalPlayer();
    if (player == nullptr) return Fail(active(), "GameCenter error: localPlayer is null", false);
    std::optional<platform::GameKitLeaderboardQuery> query =
        platform::GameKitLeaderboardQuery::ForPlayers({player->playerId});
    if (!query)
        return Fail(active(), "GameCenter error: couldn't create the query to get user's score", false);
    // All time, so a player who has not played today still has a score to work with.
    query->timeScope = platform::GameKitLeaderboardQuery::kAllTime;
    query->category = category;
    m_kit.LoadScores(
        *query, Guarded(m_alive, [this, then = std::move(then)](const std::vector<GameKitScore>* scores,
                                                                const GameKitError* error) {
            SNSRequestState* request = active();
            if (request == nullptr) return;
            if (error != nullptr) return Fail(request, kScoreQueryText + error->description, false);
            if (scores == nullptr || scores->empty())
                return Fail(request, std::string(kScoreQueryText) + "couldn't get the user's score", false);
            // The query names a single player, so the first entry is that player's score. The
            // reference is good only during this call, and the continuation must copy what it
            // needs later.
            then(scores->front());
        }));
}

// Works in two steps: the player's own score, then the friends' scores in the same category.
// Friends with a strictly lower score are listed: with an own score of 500 and friends at 300, 500
// and 700, only the one at 300 appears.
void GameCenterOVSocialLib::findLeaderboardChallengeablePlayers(const std::string& category) {
    ownScore(category, [this, category](const GameKitScore& own) {
        platform::GameKitLeaderboardQuery friends;
        friends.playerScope = platform::GameKitLeaderboardQuery::kFriendsOnly;
        friends.category = category;
        // The number is copied out because the score reference ends with this call, while the
        // friends' answer comes later.
        const int ownValue = static_cast<int>(own.value);
        m_kit.LoadScores(friends, Guarded(m_alive, [this, ownValue](const std::vector<GameKitScore>* scores,
                                                                    const GameKitError* error) {
                             std::optional<std::vector<GameKitScore>> heldScores;
                             std::optional<GameKitError> heldError;
                             if (scores != nullptr) heldScores = *scores;
                             if (error != nullptr) heldError = *error;
                             schedule(Guarded(m_alive, [this, ownValue, heldScores, heldError] {
                                 SNSRequestState* request = active();
                                 if (request == nullptr) return;
                                 // Fetched again because the player may have signed out while the
                                 // two loads were under way; the id is needed below to leave the
                                 // player out of the result.
                                 const platform::GameKit::LocalPlayer* player = m_kit.GetLocalPlayer();
                                 if (player == nullptr)
                                     return Fail(request, "GameCenter error: localPlayer is null", false);
                                 if (heldError) return setError(&*heldError, request);
                                 // Cleared only once the error check has passed, so a failed load
                                 // leaves an earlier list as it was.
                                 request->m_resultList.clear();
                                 if (heldScores)
                                     for (const GameKitScore& score : *heldScores)
                                         if (score.value < ownValue && !score.playerId.empty() &&
                                             score.playerId != player->playerId)
                                             request->m_resultList.push_back(score.playerId);
                                 request->m_state = SNS_REQUEST_STATE_SUCCESS;
                             }));
                         }));
    });
}

void GameCenterOVSocialLib::gameCenterOVSocialLib_issueLeaderboardChallenge(
    const GameKitScore& score, const std::vector<std::string>& players, const std::string& message) {
    SNSRequestState* request = active();
    if (request == nullptr) return;
    if (!systemAtLeast(6.0))
        return Fail(request,
                    "Game Center error: issue leaderboard challenge isn't supported on iOS less than 6.0");
    // As with achievement challenges, no answer is awaited and the request succeeds as soon as the
    // kit has been called.
    m_kit.IssueScoreChallenge(score, players, message);
    request->m_state = SNS_REQUEST_STATE_SUCCESS;
}

void GameCenterOVSocialLib::issueLeaderboardChallengeWithOwnScore(const std::string& category,
                                                                  const std::string& joinedPlayers,
                                                                  const std::string& message) {
    const std::vector<std::string> players = SplitPlayers(joinedPlayers);
    // The players and the message are captured by value, since the references passed in may be
    // gone when the score arrives. The score goes on unchanged, so the challenge carries the
    // category and value the kit returned.
    ownScore(category, [this, players, message](const GameKitScore& own) {
        gameCenterOVSocialLib_issueLeaderboardChallenge(own, players, message);
    });
}

void GameCenterOVSocialLib::reportLeaderboardScore(const std::string& category, int score, bool setAsDefault,
                                                   unsigned context) {
    GameKitScore report;
    report.category = category;
    report.value = static_cast<int64_t>(score);
    report.context = static_cast<uint64_t>(context);
    report.shouldSetDefaultLeaderboard = setAsDefault;
    // The request is finished directly inside the kit's answer. Nothing is kept for later, so the
    // error needs no copy here, unlike in the scheduled handlers.
    m_kit.ReportScore(report, Guarded(m_alive, [this](const GameKitError* error) {
                          SNSRequestState* request = active();
                          if (request == nullptr) return;
                          if (error != nullptr) return setError(error, request);
                          request->m_state = SNS_REQUEST_STATE_SUCCESS;
                      }));
}

// Fills m_leaderboards through one of two kit calls: from 6.0 each board comes as one record with
// its group, while before that only categories and titles exist, as two parallel lists.
void GameCenterOVSocialLib::loadLeaderboardList() {
    if (systemAtLeast(6.0)) {
        m_kit.LoadLeaderboards(Guarded(m_alive, [this](const std::vector<platform::GameKitLeaderboard>* list,
                                                       const GameKitError* error) {
            SNSRequestState* request = active();
            if (request == nullptr) return;
            if (error != nullptr) return setError(error, request);
            request->m_leaderboards.clear();
            if (list != nullptr)
                for (const platform::GameKitLeaderboard& board : *list)
                    request->m_leaderboards.push_back({board.category, board.title, board.groupIdentifier});
            request->m_state = SNS_REQUEST_STATE_SUCCESS;
        }));
        return;
    }
    m_kit.LoadCategories(
        Guarded(m_alive, [this](const std::vector<std::string>* categories,
                                const std::vector<std::string>* titles, const GameKitError* error) {
            SNSRequestState* request = active();
            if (request == nullptr) return;
            if (error != nullptr) return setError(error, request);
            request->m_leaderboards.clear();
            // If either list is null, the request still succeeds, with no leaderboards.
            if (categories != nullptr && titles != nullptr)
                for (std::size_t i = 0; i < categories->size(); ++i)
                    request->m_leaderboards.push_back(
                        {(*categories)[i], i < titles->size() ? (*titles)[i] : std::string(), std::string()});
            request->m_state = SNS_REQUEST_STATE_SUCCESS;
        }));
}

}  // namespace sociallib
