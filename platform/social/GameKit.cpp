/*
 * Turns game-kit operations into requests to the simulated network's server and turns the answers
 * back into typed results for the caller's completions. Requests go out through Call, or straight
 * through the transport for photos, with the token that SignInAs stored. JsonAnswer settles the
 * body and error of a JSON answer, then Reading builds the typed result; operations without a
 * result use DoneAnswer. Result and error pointers are good only during the callback, so a
 * completion must copy what it keeps. m_player and m_token change together, in SignInAs and in
 * SignOut, so requests and the visible player agree.
 */
#include "platform/social/GameKit.h"

#include <json/value.h>
#include <stb_image.h>

#include <cstdlib>
#include <memory>
#include <optional>

#include "webtools/Codecs.h"
#include "webtools/PictureBytes.h"

namespace platform {

namespace {

// Both Call overloads put this before their target. LoadPhoto bypasses Call and so has to add it
// itself.
constexpr const char* kPrefix = "/simnet/gamecenter";
// A player photo is a small square; larger answers are no photo.
constexpr std::size_t kMaxPhotoBytes = 8u << 20;
// Bounds the decoded size as well: 2,048 x 2,048 pixels at 4 bytes each is 16 MiB at most.
constexpr int kMaxPhotoSide = 2048;

// Looks the key up with find so that a non-object, a missing key and a value of another type all
// give an empty string. With {"code": 5}, asking for "code" gives "". Callers therefore cannot
// tell a missing text from an empty one.
std::string Text(const Json::Value& object, const char* key) {
    const Json::Value* value =
        object.isObject() ? object.find(key, key + std::char_traits<char>::length(key)) : nullptr;
    return value != nullptr && value->isString() ? value->asString() : std::string();
}

// Builds a form body such as min=2&max=2. Only the values are encoded, so the names must be plain
// literals that need no escaping. The separator depends on `out` being non-empty, which holds from
// the first field on because '=' is written even for an empty value.
std::string Form(std::initializer_list<std::pair<const char*, std::string>> fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        if (!out.empty()) out += '&';
        out += name;
        out += '=';
        ovwebtools::UrlEncode(value, out);
    }
    return out;
}

// {"a", "b"} gives "a,b" and an empty list gives "". Form encodes the joined text as a whole, so
// an id must not contain a comma itself.
std::string Joined(const std::vector<std::string>& ids) {
    std::string joined;
    for (std::size_t i = 0; i < ids.size(); ++i) joined += (i == 0 ? "" : ",") + ids[i];
    return joined;
}

GameKitError Unreached() {
    GameKitError error;
    error.code = GameKitError::kCommunicationsFailure;
    error.description =
        "The requested operation could not be completed due to an error communicating with the server.";
    return error;
}

// The answer's error: not reached, the body's {"error":{...}}, or a failing status.
std::optional<GameKitError> ErrorOf(int status, const Json::Value& body, bool reached) {
    // The order of the three tests matters. Without an answer, status and body mean nothing, so
    // that case goes first. The body's own error comes before the status because it says more, and
    // because it also counts under a 200, which is how a partial list arrives with an error.
    if (!reached) return Unreached();
    // Binds a reference, not a copy: a const lookup of a missing member gives the shared null
    // value, which then fails the isObject test below.
    const Json::Value& member = body.isObject() ? body["error"] : Json::Value::nullSingleton();
    if (member.isObject()) {
        GameKitError error;
        // A missing or non-integer code falls back to kUnknown, so the error never carries a code
        // the server did not send as an integer.
        error.code = member["code"].isInt() ? member["code"].asInt() : GameKitError::kUnknown;
        error.description = Text(member, "description");
        error.errorMessage = Text(member, "error_msg");
        return error;
    }
    if (status >= 400) {
        GameKitError error;
        // The code stays at its default, kUnknown, since an HTTP status is not a game-kit code;
        // the number appears only in the text, as in "answered 404.".
        error.description = "The game kit's server answered " + std::to_string(status) + ".";
        return error;
    }
    return std::nullopt;
}

// Entries that are not strings are skipped, while empty strings are kept: ["a", 3, ""] gives "a"
// and "". Anything but an array gives an empty list, so a caller that must tell a missing list
// from an empty one tests isArray first.
std::vector<std::string> Texts(const Json::Value& list) {
    std::vector<std::string> texts;
    if (!list.isArray()) return texts;
    for (const Json::Value& entry : list)
        if (entry.isString()) texts.push_back(entry.asString());
    return texts;
}

// Open seats arrive as empty strings, which Texts keeps, so `current` still points at the right
// seat. A missing or non-integer `current` reads as seat 0.
GameKitMatch MatchOf(const Json::Value& entry) {
    GameKitMatch match;
    match.matchId = Text(entry, "id");
    match.participants = Texts(entry["participants"]);
    match.currentParticipant = entry["current"].isInt() ? entry["current"].asInt() : 0;
    return match;
}

// A JSON answer handed to `done` as a result made by `read` (null when the
// body holds none) and its error.
template <typename T>
GameKit::Loaded<Json::Value> Reading(GameKit::Loaded<T> done,
                                     std::function<std::optional<T>(const Json::Value&)> read) {
    // `result` is a local that lives until `done` returns, which is why only a pointer to it is
    // handed over. When `read` finds nothing in an error-free body, `done` gets null for both, so
    // a completion must test the result even when there is no error.
    return
        [done = std::move(done), read = std::move(read)](const Json::Value* body, const GameKitError* error) {
            const std::optional<T> result = body != nullptr ? read(*body) : std::nullopt;
            done(result ? &*result : nullptr, error);
        };
}

}  // namespace

std::optional<GameKitLeaderboardQuery> GameKitLeaderboardQuery::ForPlayers(
    const std::vector<std::string>& ids) {
    // An empty list is refused because an empty playerIds in a query means the player scope, so it
    // would silently ask for something else.
    if (ids.empty()) return std::nullopt;
    for (const std::string& id : ids)
        if (id.empty()) return std::nullopt;
    GameKitLeaderboardQuery query;
    query.playerIds = ids;
    return query;
}

void GameKitViewController::Appear() {
    if (m_appeared) return;
    // Set before the hook runs, so a second Appear, even one made from inside the hook, cannot
    // start another sign-in for the same controller.
    m_appeared = true;
    if (m_onAppear) m_onAppear();
}

GameKitPresenter GameKitAutoPresenter(const std::string& account) {
    GameKitPresenter presenter;
    // Captures the account by value, since the presenter is stored in the settings and called long
    // after this function has returned.
    presenter.signIn = [account] {
        GameKitSignInDecision decision;
        decision.kind = account.empty() ? GameKitSignInDecision::kCancel : GameKitSignInDecision::kSignIn;
        decision.account = account;
        return decision;
    };
    return presenter;
}

// The transport is built from m_settings because the parameter has already been moved from. This
// relies on m_settings being declared before m_transport in the class, as members are initialised
// in declaration order.
GameKit::GameKit(GameKitSettings settings)
    : m_settings(std::move(settings)), m_transport(m_settings.server) {}

GameKit::~GameKit() = default;

// Text that does not start with a number, or an empty version, gives 0.
double GameKit::SystemVersionNumber() const {
    // "6.1.3" reads as 6.1: strtod stops at the second dot.
    return std::strtod(m_settings.systemVersion.c_str(), nullptr);
}

// For answers wanted as raw status and body, as in LoadMatchData. The overloads are told apart by
// the parameters of the callback: three here, a single SimNetAnswer in the other. m_token is read
// at the moment of the call, so a request made before signing in goes out with an empty token.
void GameKit::Call(const std::string& method, const std::string& target, const std::string& body,
                   Answer answer, const std::string& contentType) {
    m_transport.Send(method, kPrefix + target, body, contentType, m_token, std::move(answer));
}

void GameKit::Call(const std::string& method, const std::string& target, const std::string& body,
                   SimNetTransport::Read answer, const std::string& contentType) {
    m_transport.Send(method, kPrefix + target, body, contentType, m_token, std::move(answer));
}

namespace {

// A JSON call's answer: the parsed body (null when it is none) and its error.
SimNetTransport::Read JsonAnswer(GameKit::Loaded<Json::Value> done) {
    return [done = std::move(done)](const SimNetAnswer& answer) {
        // Body and error are settled separately, so an answer can deliver both. An unreached or
        // non-JSON answer is judged with a null body, which leaves ErrorOf only the connection and
        // the status to go by.
        const bool read = answer.reached && answer.json;
        const Json::Value& parsed = read ? answer.value : Json::Value::nullSingleton();
        const std::optional<GameKitError> error = ErrorOf(answer.status, parsed, answer.reached);
        // Catches what ErrorOf lets through: the server answered with a status below 400, but not
        // in JSON. Without this, the completion would hear neither a result nor an error. A 404
        // without JSON does not get here, since its status already made an error.
        if (!error && !read) {
            GameKitError bad;
            bad.description = "The game kit's server sent no readable answer.";
            return done(nullptr, &bad);
        }
        done(read ? &parsed : nullptr, error ? &*error : nullptr);
    };
}

// Calling an empty std::function throws, so a missing completion is replaced by one that does
// nothing. The challenge calls rely on this when they pass nullptr.
GameKit::Done Plain(GameKit::Done done) {
    return done ? std::move(done) : [](const GameKitError*) {};
}

// For operations whose answer body holds nothing the caller needs. It still goes through
// JsonAnswer, so even here an answer that is not JSON is reported as an error.
SimNetTransport::Read DoneAnswer(GameKit::Done done) {
    return JsonAnswer(
        [done = Plain(std::move(done))](const Json::Value*, const GameKitError* error) { done(error); });
}

}  // namespace

// Every sign-in ends here, whether it came from the presenter or from SwitchPlayer. The player and
// token are replaced only by an error-free answer with a non-empty token; otherwise the previous
// player stays as it was. They are set before `done` runs, so the completion already sees the new
// player through GetLocalPlayer.
void GameKit::SignInAs(const std::string& account, Done done) {
    Call("POST", "/auth", Form({{"account", account}}),
         JsonAnswer([this, done = std::move(done)](const Json::Value* body, const GameKitError* error) {
             if (error == nullptr && body != nullptr && !Text(*body, "token").empty()) {
                 m_token = Text(*body, "token");
                 m_player.authenticated = true;
                 m_player.playerId = Text(*body, "player_id");
                 m_player.alias = Text(*body, "alias");
             }
             done(error);
         }));
}

// Asks the presenter at once, in the caller's turn, but reports a refusal through Post so that
// `done` is not called from inside this function. An unset presenter gives a default decision,
// whose kind is kCancel. For kFail the presenter's own error is passed on unchanged.
void GameKit::SignIn(Done done) {
    const GameKitSignInDecision decision =
        m_settings.presenter.signIn ? m_settings.presenter.signIn() : GameKitSignInDecision{};
    if (decision.kind == GameKitSignInDecision::kSignIn) return SignInAs(decision.account, std::move(done));
    GameKitError error = decision.error;
    if (decision.kind == GameKitSignInDecision::kCancel) {
        error = GameKitError();
        error.code = GameKitError::kCancelled;
        error.description = "The requested operation has been cancelled.";
    }
    // The lambda keeps its own copy of the error, because the local one is gone by the time the
    // posted work runs.
    m_transport.Post([done = std::move(done), error] { done(&error); });
}

void GameKit::Notify(const GameKitError* error) {
    // A change of player is told with a null controller. A null error does not say who is signed
    // in, or whether anyone is; the handler reads that from GetLocalPlayer.
    if (m_handler) m_handler(nullptr, error);
}

// Keeps the handler even when there is no local player, but then starts nothing. With a player
// already signed in, it only posts a notice. Otherwise it offers a sign-in controller, and nothing
// is sent until the game calls Appear on it, which runs SignIn and reports the outcome to the
// handler.
void GameKit::SetAuthenticateHandler(AuthenticateHandler handler) {
    m_handler = std::move(handler);
    if (!m_settings.hasLocalPlayer) return;
    if (m_player.authenticated) return m_transport.Post([this] { Notify(nullptr); });
    auto controller = std::make_shared<GameKitViewController>(GameKitViewController::kSignIn);
    controller->m_onAppear = [this] { SignIn([this](const GameKitError* error) { Notify(error); }); };
    m_transport.Post([this, controller] {
        // The handler is looked up when the work runs, not when it is posted, so one replaced or
        // cleared in between is respected.
        if (m_handler) m_handler(controller, nullptr);
    });
}

// The outcome goes to `done` alone; the authenticate handler is not told. A player already signed
// in is confirmed without a request, yet still through Post so that the completion keeps its
// timing.
void GameKit::AuthenticateWithCompletion(Done done) {
    done = Plain(std::move(done));
    if (m_player.authenticated) return m_transport.Post([done] { done(nullptr); });
    SignIn(std::move(done));
}

// Bypasses the presenter, as the account is already known. On failure the handler hears the error
// while the earlier player remains signed in.
void GameKit::SwitchPlayer(const std::string& account) {
    SignInAs(account, [this](const GameKitError* error) { Notify(error); });
}

// Purely local: no request is sent. The player and token are cleared at once, so GetLocalPlayer
// shows the change before the handler hears of it in a later Pump.
void GameKit::SignOut() {
    m_player = LocalPlayer();
    m_token.clear();
    m_transport.Post([this] { Notify(nullptr); });
}

// {"ids": []} gives an empty list, whereas a body without an "ids" array gives a null result; that
// is the difference between having no friends and getting no answer about them.
void GameKit::LoadFriendIds(Loaded<std::vector<std::string>> done) {
    Call("GET", "/friends", "",
         JsonAnswer(Reading<std::vector<std::string>>(std::move(done), [](const Json::Value& body) {
             return body["ids"].isArray() ? std::optional(Texts(body["ids"])) : std::nullopt;
         })));
}

void GameKit::LoadPlayers(const std::vector<std::string>& ids, Loaded<std::vector<GameKitPlayer>> done) {
    Call(
        "GET", "/players", Form({{"ids", Joined(ids)}}),
        JsonAnswer(Reading<std::vector<GameKitPlayer>>(
            std::move(done), [](const Json::Value& body) -> std::optional<std::vector<GameKitPlayer>> {
                if (!body["players"].isArray()) return std::nullopt;
                std::vector<GameKitPlayer> players;
                for (const Json::Value& entry : body["players"])
                    players.push_back({Text(entry, "id"), Text(entry, "alias"), entry["is_friend"].asBool()});
                return players;
            })));
}

// The checks run from cheap to costly, and each protects the next. The size limit comes before the
// casts to int, so the length fits, and the header's dimensions are checked before the full decode
// allocates any pixels.
std::optional<GameKitPhoto> DecodeGameKitPhoto(const std::string& body) {
    // A body that is no picture, or one larger than any photo: no photo.
    const auto* bytes = reinterpret_cast<const unsigned char*>(body.data());
    int width = 0, height = 0, channels = 0;
    if (!ovwebtools::IsPngOrJpeg(bytes, body.size()) || body.size() > kMaxPhotoBytes ||
        stbi_info_from_memory(bytes, static_cast<int>(body.size()), &width, &height, &channels) == 0 ||
        width <= 0 || height <= 0 || width > kMaxPhotoSide || height > kMaxPhotoSide)
        return std::nullopt;
    // The last argument asks for 4 channels whatever the file holds, which is what makes width x
    // height x 4 the right length for the copy below. A 64 x 64 picture gives 16,384 bytes.
    unsigned char* pixels =
        stbi_load_from_memory(bytes, static_cast<int>(body.size()), &width, &height, &channels, 4);
    if (pixels == nullptr) return std::nullopt;
    GameKitPhoto photo;
    photo.width = width;
    photo.height = height;
    // Widening the width first makes the whole product std::size_t. The pixels are copied because
    // stb_image owns its buffer, which must be released with stbi_image_free.
    photo.rgba.assign(pixels, pixels + static_cast<std::size_t>(width) * height * 4);
    stbi_image_free(pixels);
    return photo;
}

void GameKit::LoadPhoto(const std::string& playerId, bool, Loaded<GameKitPhoto> done) {
    std::string target = "/photo/";
    ovwebtools::UrlEncode(playerId, target);
    // The photo is decoded on the transport's thread, never in a frame; an
    // error's body is read as JSON there too.
    auto photo = std::make_shared<std::optional<GameKitPhoto>>();
    auto prepare = [photo, decode = m_settings.decodePhoto](SimNetAnswer& answer) {
        if (answer.status != 200) {
            answer.json = ParseAnswerJson(answer.body, answer.value);
            return;
        }
        *photo = decode ? decode(answer.body) : DecodeGameKitPhoto(answer.body);
    };
    m_transport.Send(
        "GET", kPrefix + target, "", "application/x-www-form-urlencoded", m_token, std::move(prepare),
        [photo, done = std::move(done)](const SimNetAnswer& answer) {
            if (!answer.reached || answer.status != 200) {
                const Json::Value& parsed = answer.json ? answer.value : Json::Value::nullSingleton();
                const std::optional<GameKitError> error = ErrorOf(answer.status, parsed, answer.reached);
                return done(nullptr, error ? &*error : nullptr);
            }
            // A 200 whose bytes are no usable photo gives null for both result and error: the
            // player simply has no photo.
            done(photo->has_value() ? &**photo : nullptr, nullptr);
        });
}

void GameKit::LoadAchievements(Loaded<std::vector<GameKitAchievement>> done) {
    Call("GET", "/achievements", "",
         JsonAnswer(Reading<std::vector<GameKitAchievement>>(
             std::move(done), [](const Json::Value& body) -> std::optional<std::vector<GameKitAchievement>> {
                 if (!body["achievements"].isArray()) return std::nullopt;
                 std::vector<GameKitAchievement> list;
                 for (const Json::Value& entry : body["achievements"])
                     list.push_back(
                         {Text(entry, "id"), entry["percent"].isNumeric() ? entry["percent"].asDouble() : 0});
                 return list;
             })));
}

// std::to_string writes a double with six decimals, so 50 percent is sent as 50.000000.
void GameKit::ReportAchievement(const GameKitAchievement& achievement, Done done) {
    Call("POST", "/achievements",
         Form({{"id", achievement.identifier}, {"percent", std::to_string(achievement.percentComplete)}}),
         DoneAnswer(std::move(done)));
}

void GameKit::ResetAchievements(Done done) {
    Call("DELETE", "/achievements", "", DoneAnswer(std::move(done)));
}

// There is no completion to hear the outcome, so a failed challenge goes unnoticed by the caller.
// Both kinds of challenge share one route and are told apart by `kind`; here `target` is the
// achievement's id.
void GameKit::IssueAchievementChallenge(const std::string& identifier,
                                        const std::vector<std::string>& players, const std::string& message) {
    Call("POST", "/challenges",
         Form({{"kind", "achievement"},
               {"target", identifier},
               {"players", Joined(players)},
               {"message", message}}),
         DoneAnswer(nullptr));
}

void GameKit::SelectChallengeablePlayers(const std::string& identifier,
                                         const std::vector<std::string>& players,
                                         Loaded<std::vector<std::string>> done) {
    Call("POST", "/achievements/challengeable", Form({{"id", identifier}, {"players", Joined(players)}}),
         JsonAnswer(Reading<std::vector<std::string>>(std::move(done), [](const Json::Value& body) {
             return body["players"].isArray() ? std::optional(Texts(body["players"])) : std::nullopt;
         })));
}

void GameKit::LoadScores(const GameKitLeaderboardQuery& query, Loaded<std::vector<GameKitScore>> done) {
    // "friends" is sent only when no players are named and the scope is kFriendsOnly; named
    // players take precedence over the scope. Every other query is sent as "own".
    const bool friends =
        query.playerIds.empty() && query.playerScope == GameKitLeaderboardQuery::kFriendsOnly;
    std::string category = query.category;
    Call(
        "GET", "/scores", Form({{"category", query.category}, {"scope", friends ? "friends" : "own"}}),
        JsonAnswer(Reading<std::vector<GameKitScore>>(
            std::move(done), [category](const Json::Value& body) -> std::optional<std::vector<GameKitScore>> {
                if (!body["scores"].isArray()) return std::nullopt;
                std::vector<GameKitScore> scores;
                for (const Json::Value& entry : body["scores"]) {
                    GameKitScore score;
                    score.category = category;
                    score.playerId = Text(entry, "player");
                    // Numbers that do not fit the type, or are not whole, read as 0 rather than
                    // making the conversion throw. A context of -1 becomes 0 because the field is
                    // unsigned.
                    score.value = entry["value"].isInt64() ? entry["value"].asInt64() : 0;
                    score.context = entry["context"].isUInt64() ? entry["context"].asUInt64() : 0;
                    scores.push_back(score);
                }
                return scores;
            })));
}

void GameKit::ReportScore(const GameKitScore& score, Done done) {
    Call("POST", "/scores",
         Form({{"category", score.category},
               {"value", std::to_string(score.value)},
               {"context", std::to_string(score.context)},
               {"default", score.shouldSetDefaultLeaderboard ? "1" : "0"}}),
         DoneAnswer(std::move(done)));
}

void GameKit::IssueScoreChallenge(const GameKitScore& score, const std::vector<std::string>& players,
                                  const std::string& message) {
    Call("POST", "/challenges",
         Form({{"kind", "score"},
               {"target", score.category},
               {"players", Joined(players)},
               {"message", message},
               {"value", std::to_string(score.value)}}),
         DoneAnswer(nullptr));
}

void GameKit::LoadLeaderboards(Loaded<std::vector<GameKitLeaderboard>> done) {
    Call("GET", "/leaderboards", "",
         JsonAnswer(Reading<std::vector<GameKitLeaderboard>>(
             std::move(done), [](const Json::Value& body) -> std::optional<std::vector<GameKitLeaderboard>> {
                 if (!body["leaderboards"].isArray()) return std::nullopt;
                 std::vector<GameKitLeaderboard> list;
                 for (const Json::Value& entry : body["leaderboards"])
                     list.push_back({Text(entry, "category"), Text(entry, "title"), Text(entry, "group")});
                 return list;
             })));
}

// Built on LoadLeaderboards. Both lists are filled in the same loop, so index i in one belongs to
// index i in the other, and a board without a title still adds an empty entry to keep them
// aligned. An error that comes with a list is passed on with it.
void GameKit::LoadCategories(
    std::function<void(const std::vector<std::string>*, const std::vector<std::string>*, const GameKitError*)>
        done) {
    LoadLeaderboards(
        [done = std::move(done)](const std::vector<GameKitLeaderboard>* list, const GameKitError* error) {
            if (list == nullptr) return done(nullptr, nullptr, error);
            std::vector<std::string> categories, titles;
            for (const GameKitLeaderboard& board : *list) {
                categories.push_back(board.category);
                titles.push_back(board.title);
            }
            done(&categories, &titles, error);
        });
}

void GameKit::LoadMatches(Loaded<std::vector<GameKitMatch>> done) {
    Call("GET", "/matches", "",
         JsonAnswer(Reading<std::vector<GameKitMatch>>(
             std::move(done), [](const Json::Value& body) -> std::optional<std::vector<GameKitMatch>> {
                 if (!body["matches"].isArray()) return std::nullopt;
                 std::vector<GameKitMatch> list;
                 for (const Json::Value& entry : body["matches"]) list.push_back(MatchOf(entry));
                 return list;
             })));
}

namespace {

// The id is encoded, but `tail` is added as it stands, so it may carry a query. EndTurn relies on
// this: its tail ends in "next=" and the encoded participant is appended after it.
std::string MatchTarget(const std::string& matchId, const char* tail) {
    std::string target = "/matches/";
    ovwebtools::UrlEncode(matchId, target);
    return target + tail;
}

}  // namespace

void GameKit::LoadMatchData(const std::string& matchId, Loaded<std::string> done) {
    Call("GET", MatchTarget(matchId, "/data"), "",
         [done = std::move(done)](int status, const std::string& body, bool reached) {
             // Match data is the raw body of a 200, handed over untouched, so it is not parsed and
             // may hold any bytes. Only other answers are read as JSON, to look for an error
             // object.
             if (reached && status == 200) return done(&body, nullptr);
             Json::Value parsed;
             ParseAnswerJson(body, parsed);
             const std::optional<GameKitError> error = ErrorOf(status, parsed, reached);
             done(nullptr, error ? &*error : nullptr);
         });
}

void GameKit::SaveCurrentTurn(const std::string& matchId, const std::string& data, Done done) {
    // The data is the body itself, not a form field, hence the octet-stream type; the turn action
    // travels in the query instead. Only the answer is JSON.
    Call("POST", MatchTarget(matchId, "/data?turn=save"), data, DoneAnswer(std::move(done)),
         "application/octet-stream");
}

void GameKit::EndTurn(const std::string& matchId, const std::string& nextParticipant, const std::string& data,
                      Done done) {
    std::string target = MatchTarget(matchId, "/data?turn=end&next=");
    ovwebtools::UrlEncode(nextParticipant, target);
    Call("POST", target, data, DoneAnswer(std::move(done)), "application/octet-stream");
}

void GameKit::FindMatch(int minPlayers, int maxPlayers, Loaded<GameKitMatch> done) {
    Call("POST", "/matches", Form({{"min", std::to_string(minPlayers)}, {"max", std::to_string(maxPlayers)}}),
         JsonAnswer(Reading<GameKitMatch>(std::move(done),
                                          [](const Json::Value& body) -> std::optional<GameKitMatch> {
                                              // The match is the body's top level here, not an
                                              // entry in a list. Without an id it could not be
                                              // used in later calls, so it counts as no match.
                                              if (Text(body, "id").empty()) return std::nullopt;
                                              return MatchOf(body);
                                          })));
}

void GameKit::RemoveMatch(const std::string& matchId, Done done) {
    Call("DELETE", MatchTarget(matchId, ""), "", DoneAnswer(std::move(done)));
}

}  // namespace platform
