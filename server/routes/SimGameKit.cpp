// The simulated game kit over the simulated networks' store (network
// "gamecenter"): the local player's sign-in, friends, players and photos
// from the shared accounts; achievements, leaderboards, scores, challenges
// and turn-based matches in tables of its own. A caller names its player
// with "Authorization: Bearer TOKEN"; errors are {"error":{"code","description"}}.
#include <algorithm>
#include <string>
#include <vector>

#include "server/core/Codec.h"
#include "server/routes/Auth.h"
#include "server/routes/Routes.h"
#include "server/routes/SimNet.h"

namespace larkserver {

namespace {

using simnet::Account;
using simnet::Store;

// Passed to each Store built here, so accounts, tokens, friends and pictures are all looked up
// under this one network name.
constexpr const char* kNetwork = "gamecenter";
// Tokens are issued under this name in AnswerSignIn and compared with it in Player. Changing it on
// one side alone would turn each signed-in caller into a 401.
constexpr const char* kApp = "gamekit";
// Upper limit on the entries in one scores answer. AnswerScores applies it after filtering by
// friends, not in the SQL.
constexpr int kRankRange = 100;

// `status` is the HTTP status, while `code` goes into the body for the client to read, as with 401
// and code 6 for a caller who is not signed in. It returns void, so handlers can write `return
// KitError(...)` to answer and leave in one statement.
void KitError(Answer& answer, int status, int code, const std::string& description) {
    Json::Value body(Json::objectValue);
    body["error"]["code"] = code;
    body["error"]["description"] = description;
    answer.Json(status, body);
}

// Reads a column as an integer whichever number type it came back as. A real is cut toward zero,
// so 2.9 gives 2, and a value that is neither kind of number gives 0 instead of failing.
int64_t IntOf(const SqlValue& value) {
    if (const auto* number = std::get_if<int64_t>(&value)) return *number;
    if (const auto* real = std::get_if<double>(&value)) return static_cast<int64_t>(*real);
    return 0;
}

// The counterpart of IntOf for percents: an integer is widened to a double, and a value that is no
// number gives 0.
double RealOf(const SqlValue& value) {
    if (const auto* real = std::get_if<double>(&value)) return *real;
    if (const auto* number = std::get_if<int64_t>(&value)) return static_cast<double>(*number);
    return 0;
}

// True only when the whole text is one number. The limit of 20 characters still admits the longest
// int64, "-9223372036854775808", which has exactly 20. `value` counts only on a true result:
// "12abc" leaves 12 in it, yet returns false because `used` is 3 short of the size.
bool ParseInt(const std::string& text, int64_t& value) {
    if (text.empty() || text.size() > 20) return false;
    std::size_t used = 0;
    // std::stoll throws both for text that is no number and for one outside the int64 range, and
    // either becomes a plain false here.
    try {
        value = std::stoll(text, &used);
    } catch (...) {
        return false;
    }
    return used == text.size();
}

// Cuts a comma-separated list and drops empty pieces, so "a,,b," gives "a" and "b", and empty text
// gives an empty list. Spaces and repeated ids are kept as sent.
std::vector<std::string> SplitIds(const std::string& text) {
    std::vector<std::string> ids;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t comma = text.find(',', start);
        const std::string id =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!id.empty()) ids.push_back(id);
        // Without a further comma the piece just taken was the last one. Leaving here matters,
        // because npos + 1 wraps to 0 and would start the scan over.
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return ids;
}

// The caller's player; false (answered) when the token names none.
bool Player(ServerContext& context, const RouteRequest& request, Answer& answer, std::string& player) {
    // On success `player` holds the account id that the other tables store in their account
    // columns. Handlers call this before they touch any table and return at once on false, since
    // the 401 is already written by then.
    const std::string* header = request.Header("Authorization");
    std::string app;
    Store store(context.store, kNetwork);
    // rfind with position 0 is a test for the prefix, and 7 is the length of "Bearer " with its
    // space. The null check has to come first, and `app` is compared last because ResolveToken
    // fills it.
    if (header != nullptr && header->rfind("Bearer ", 0) == 0 &&
        store.ResolveToken(header->substr(7), player, app) && app == kApp)
        return true;
    // A missing header, another scheme, an unknown token and a token for another app all end in
    // this same answer, so the client cannot tell them apart.
    KitError(answer, 401, 6,
             "The requested operation could not be completed because local player has not been "
             "authenticated.");
    return false;
}

// Runs `sql` and answers a failure; false when it failed.
bool Run(ServerContext& context, Answer& answer, const std::string& sql, const std::vector<SqlValue>& args,
         std::vector<SqlRow>* rows = nullptr) {
    // Callers that expect no rows leave `rows` null. After a false result the 500 with the
    // database's message is already in `answer`, so the caller must return without answering
    // again.
    std::string error;
    if (context.store.Run(sql, args, rows, error)) return true;
    KitError(answer, 500, 1, error);
    return false;
}

// The success answer for requests that change something and have nothing to report: status 200
// with an empty object.
void Ok(Answer& answer) {
    answer.Json(200, Json::Value(Json::objectValue));
}

// The one player-facing handler that does not go through Player, since it hands out the token the
// others ask for. The client must keep `token` and send it back in the Authorization header.
void AnswerSignIn(ServerContext& context, const RouteRequest& request, Answer& answer) {
    Store store(context.store, kNetwork);
    Account account;
    if (!store.SignIn(RequestField(request, "account"), account))
        return KitError(answer, 400, 2, "The player could not sign in.");
    const std::string token = store.IssueToken(account.id, kApp, context.clock.NowMillis());
    // An empty token is how IssueToken's failure shows here, and it must not reach the client as
    // if it were a sign-in.
    if (token.empty()) return KitError(answer, 500, 1, "No token could be made.");
    Json::Value body(Json::objectValue);
    body["token"] = token;
    body["player_id"] = account.id;
    body["alias"] = account.name;
    answer.Json(200, body);
}

void AnswerPlayers(ServerContext& context, const RouteRequest& request, const std::string& player,
                   Answer& answer) {
    Store store(context.store, kNetwork);
    Json::Value players(Json::arrayValue);
    for (const std::string& id : SplitIds(RequestField(request, "ids"))) {
        Account account;
        // An id with no account is left out, not treated as an error, so the list can be shorter
        // than the one asked for. The entries that remain keep the order of the request.
        if (!store.FindAccount(id, account)) continue;
        Json::Value entry(Json::objectValue);
        entry["id"] = account.id;
        entry["alias"] = account.name;
        // Friendship is relative to the caller, so the same account can carry different values for
        // different players.
        entry["is_friend"] = store.AreFriends(player, account.id);
        players.append(entry);
    }
    Json::Value body(Json::objectValue);
    body["players"] = players;
    answer.Json(200, body);
}

// Scope "friends" ranks the caller among friends. Any other scope, or none, gives the caller's own
// score, which is at most one row because category and account form the table's key. Both branches
// fill `rows`, so a single loop builds the answer.
void AnswerScores(ServerContext& context, const RouteRequest& request, const std::string& player,
                  Answer& answer) {
    const std::string category = RequestField(request, "category");
    std::vector<SqlRow> rows;
    if (RequestField(request, "scope") == "friends") {
        Store store(context.store, kNetwork);
        std::vector<std::string> members = store.Friends(player);
        // The friends list is extended with the caller, so the caller's own score is ranked along
        // with the others.
        members.push_back(player);
        std::vector<SqlRow> all;
        // The whole category is read and then filtered below. Ties in value are ordered by
        // account, which keeps the ranking the same from one request to the next.
        if (!Run(context, answer,
                 "SELECT account, value, context FROM gk_scores WHERE category = ?1 ORDER BY value DESC, "
                 "account",
                 {category}, &all))
            return;
        // Filtering keeps the SQL order, and that order is the ranking: no rank number is sent.
        // Rows can be moved out because `all` is not used again.
        for (SqlRow& row : all)
            if (std::find(members.begin(), members.end(), SqlText(row[0])) != members.end())
                rows.push_back(std::move(row));
    } else if (!Run(context, answer,
                    "SELECT account, value, context FROM gk_scores WHERE category = ?1 AND account = ?2",
                    {category, player}, &rows)) {
        return;
    }
    Json::Value scores(Json::arrayValue);
    for (const SqlRow& row : rows) {
        // The cut comes after the filter, so it keeps the best 100 within the caller's group.
        // Cutting the category first could lose friends who rank below 100 overall.
        if (scores.size() >= static_cast<unsigned>(kRankRange)) break;
        Json::Value score(Json::objectValue);
        score["player"] = SqlText(row[0]);
        score["value"] = Json::Int64(IntOf(row[1]));
        // The context is stored signed but sent as unsigned with the same bits, so a stored -1
        // goes out as 18446744073709551615.
        score["context"] = Json::UInt64(static_cast<uint64_t>(IntOf(row[2])));
        scores.append(score);
    }
    Json::Value body(Json::objectValue);
    body["scores"] = scores;
    answer.Json(200, body);
}

// Keeps one row per category and player. A new report replaces both value and context whether it
// is higher or lower: 500 followed by 300 leaves 300.
void AnswerReportScore(ServerContext& context, const RouteRequest& request, const std::string& player,
                       Answer& answer) {
    int64_t value = 0, scoreContext = 0;
    const std::string category = RequestField(request, "category");
    // Both numbers are required. Empty text fails ParseInt, so a client without a context has to
    // send 0.
    if (category.empty() || !ParseInt(RequestField(request, "value"), value) ||
        !ParseInt(RequestField(request, "context"), scoreContext))
        return KitError(answer, 400, 17, "The score is not valid.");
    if (!Run(context, answer,
             "INSERT INTO gk_scores(category, account, value, context) VALUES (?1, ?2, ?3, ?4)"
             " ON CONFLICT(category, account) DO UPDATE SET value = ?3, context = ?4",
             {category, player, value, scoreContext}))
        return;
    // The default category is one row per account, so naming a new one replaces the old. Any value
    // other than "1" leaves the stored default as it was.
    if (RequestField(request, "default") == "1" &&
        !Run(context, answer,
             "INSERT INTO gk_defaults(account, category) VALUES (?1, ?2)"
             " ON CONFLICT(account) DO UPDATE SET category = ?2",
             {player, category}))
        return;
    Ok(answer);
}

// Whether the player takes part in the match.
bool InMatch(ServerContext& context, Answer& answer, const std::string& match, const std::string& player) {
    // `match` is the id as text from the path. SQLite's integer affinity on match_id turns "12"
    // into 12 for the comparison, so no parsing is needed, and text that is no number matches
    // nothing.
    std::vector<SqlRow> rows;
    if (!Run(context, answer, "SELECT 1 FROM gk_match_players WHERE match_id = ?1 AND account = ?2",
             {match, player}, &rows))
        return false;
    if (!rows.empty()) return true;
    // A match that does not exist and one the player is not in get the same 404, so an outsider
    // does not learn which ids are in use. A failed query was answered by Run before this point.
    KitError(answer, 404, 17, "The requested match could not be found.");
    return false;
}

// `where` is pasted into the SQL, so it must be fixed text from the code, with request values
// passed through `args` and ?1. A failing query gives an empty array and no error answer.
Json::Value MatchList(DataStore& data, const std::string& where, const std::vector<SqlValue>& args,
                      bool withData) {
    Json::Value matches(Json::arrayValue);
    std::vector<SqlRow> rows;
    std::string error;
    if (!data.Run("SELECT id, data, current FROM gk_matches WHERE " + where + " ORDER BY id", args, &rows,
                  error))
        return matches;
    for (const SqlRow& row : rows) {
        Json::Value match(Json::objectValue);
        // The id goes out as text, the form in which the client puts it back into the paths of the
        // match routes.
        match["id"] = std::to_string(IntOf(row[0]));
        match["participants"] = Json::Value(Json::arrayValue);
        std::vector<SqlRow> players;
        // Ordering by position is what gives `current` its meaning. Positions run from 0 without
        // gaps, so `current` is also an index into `participants`: 1 means the second one listed.
        data.Run("SELECT account FROM gk_match_players WHERE match_id = ?1 ORDER BY position",
                 {IntOf(row[0])}, &players, error);
        for (const SqlRow& p : players) match["participants"].append(SqlText(p[0]));
        match["current"] = Json::Int64(IntOf(row[2]));
        // Match data is included for the control listener's dump in ReadKit. Players get lists
        // without it and fetch it from the match's own data route.
        if (withData) match["data"] = SqlText(row[1]);
        matches.append(match);
    }
    return matches;
}

// The handlers keep the bare `ctx` pointer, so the context must live as long as the router can
// call them. Those with an {id} in the path also call InMatch, after Player has filled `player`.
void RoutesOfMatches(Router& router, ServerContext* ctx) {
    router.Add("GET", "/simnet/gamecenter/matches", kHttpsListener,
               [ctx](const RouteRequest& request, Answer& answer) {
                   std::string player;
                   if (!Player(*ctx, request, answer, player)) return;
                   Json::Value body(Json::objectValue);
                   // The subquery picks the matches that have the caller among their participants,
                   // and each is then listed with all of its participants.
                   body["matches"] = MatchList(
                       ctx->store, "id IN (SELECT match_id FROM gk_match_players WHERE account = ?1)",
                       {player}, false);
                   answer.Json(200, body);
               });
    router.Add(
        "POST", "/simnet/gamecenter/matches", kHttpsListener,
        [ctx](const RouteRequest& request, Answer& answer) {
            std::string player;
            if (!Player(*ctx, request, answer, player)) return;
            std::vector<SqlRow> rows;
            // The order of the two calls matters: the second takes the new id from rows[0][0],
            // which is there only once the first has succeeded. `||` stops before reading it
            // otherwise. The creator gets position 0, the same as the initial `current`, and so
            // has the first turn.
            if (!Run(*ctx, answer, "INSERT INTO gk_matches(data, current) VALUES (NULL, 0) RETURNING id", {},
                     &rows) ||
                !Run(*ctx, answer,
                     "INSERT INTO gk_match_players(match_id, position, account) VALUES (?1, 0, ?2)",
                     {IntOf(rows[0][0]), player}))
                return;
            // The new match is read back through MatchList so that it has the same form as an
            // entry of the list route, and [0] takes it out of the one-element array.
            answer.Json(200, MatchList(ctx->store, "id = ?1", {IntOf(rows[0][0])}, false)[0]);
        });
    router.Add("DELETE", "/simnet/gamecenter/matches/{id}", kHttpsListener,
               [ctx](const RouteRequest& request, Answer& answer) {
                   std::string player;
                   const std::string& id = request.params.at("id");
                   // Being a participant is enough to delete the match for all of them; it need
                   // not be the caller's turn.
                   if (!Player(*ctx, request, answer, player) || !InMatch(*ctx, answer, id, player)) return;
                   // The tables declare no foreign keys, so nothing cascades and both deletes are
                   // needed.
                   if (Run(*ctx, answer, "DELETE FROM gk_match_players WHERE match_id = ?1", {id}) &&
                       Run(*ctx, answer, "DELETE FROM gk_matches WHERE id = ?1", {id}))
                       Ok(answer);
               });
    router.Add(
        "GET", "/simnet/gamecenter/matches/{id}/data", kHttpsListener,
        [ctx](const RouteRequest& request, Answer& answer) {
            std::string player;
            const std::string& id = request.params.at("id");
            if (!Player(*ctx, request, answer, player) || !InMatch(*ctx, answer, id, player)) return;
            std::vector<SqlRow> rows;
            // `data` is NULL until the first save, and IFNULL turns that into an empty body with
            // status 200, so a fresh match does not read as an error.
            if (!Run(*ctx, answer, "SELECT IFNULL(data, '') FROM gk_matches WHERE id = ?1", {id}, &rows))
                return;
            answer.Text(200, rows.empty() ? std::string() : SqlText(rows[0][0]), "application/octet-stream");
        });
    // turn=save keeps the turn; turn=end passes it to the participant named in "next".
    router.Add("POST", "/simnet/gamecenter/matches/{id}/data", kHttpsListener,
               [ctx](const RouteRequest& request, Answer& answer) {
                   std::string player;
                   const std::string& id = request.params.at("id");
                   if (!Player(*ctx, request, answer, player) || !InMatch(*ctx, answer, id, player)) return;
                   // The options travel in the query string because the whole request body is the
                   // match data, stored as it came.
                   const std::string* turn = request.Query("turn");
                   if (turn == nullptr || (*turn != "save" && *turn != "end"))
                       return KitError(answer, 400, 17, "turn must be save or end");
                   if (!Run(*ctx, answer, "UPDATE gk_matches SET data = ?2 WHERE id = ?1",
                            {id, request.logged.body}))
                       return;
                   if (*turn == "end") {
                       const std::string* next = request.Query("next");
                       std::vector<SqlRow> rows;
                       // Two failures share this branch. A missing `next` still needs its 400,
                       // while a failed query was already answered by Run, so `void()` returns
                       // without writing a second answer.
                       if (next == nullptr ||
                           !Run(*ctx, answer,
                                "SELECT position FROM gk_match_players WHERE match_id = ?1 AND account = ?2",
                                {id, *next}, &rows))
                           return next == nullptr ? KitError(answer, 400, 17, "no next participant") : void();
                       if (rows.empty())
                           return KitError(answer, 400, 17, "the next participant is not in the match");
                       // The turn is stored as a position, not an account. With participants a and
                       // b, next=b finds position 1 and sets `current` to 1.
                       if (!Run(*ctx, answer, "UPDATE gk_matches SET current = ?2 WHERE id = ?1",
                                {id, IntOf(rows[0][0])}))
                           return;
                   }
                   Ok(answer);
               });
}

void RoutesOfAchievements(Router& router, ServerContext* ctx) {
    router.Add(
        "GET", "/simnet/gamecenter/achievements", kHttpsListener,
        [ctx](const RouteRequest& request, Answer& answer) {
            std::string player;
            std::vector<SqlRow> rows;
            // Player must run first, since it fills `player`, which the query then binds. `||`
            // guarantees that order.
            if (!Player(*ctx, request, answer, player) ||
                !Run(*ctx, answer, "SELECT id, percent FROM gk_achievements WHERE account = ?1 ORDER BY id",
                     {player}, &rows))
                return;
            Json::Value body(Json::objectValue);
            body["achievements"] = Json::Value(Json::arrayValue);
            for (const SqlRow& row : rows) {
                Json::Value entry(Json::objectValue);
                entry["id"] = SqlText(row[0]);
                entry["percent"] = RealOf(row[1]);
                body["achievements"].append(entry);
            }
            answer.Json(200, body);
        });
    router.Add("POST", "/simnet/gamecenter/achievements", kHttpsListener,
               [ctx](const RouteRequest& request, Answer& answer) {
                   std::string player;
                   if (!Player(*ctx, request, answer, player)) return;
                   const std::string id = RequestField(request, "id");
                   double percent = 0;
                   // std::stod throws on empty text and on a number out of range, so a request
                   // without a percent also ends in this 400.
                   try {
                       percent = std::stod(RequestField(request, "percent"));
                   } catch (...) {
                       return KitError(answer, 400, 17, "The percent is not a number.");
                   }
                   if (id.empty()) return KitError(answer, 400, 17, "No achievement id.");
                   // One row per player and achievement: a repeated report replaces the stored
                   // percent, even with a smaller one, instead of adding a row.
                   if (Run(*ctx, answer,
                           "INSERT INTO gk_achievements(account, id, percent) VALUES (?1, ?2, ?3)"
                           " ON CONFLICT(account, id) DO UPDATE SET percent = ?3",
                           {player, id, percent}))
                       Ok(answer);
               });
    router.Add("DELETE", "/simnet/gamecenter/achievements", kHttpsListener,
               [ctx](const RouteRequest& request, Answer& answer) {
                   std::string player;
                   if (Player(*ctx, request, answer, player) &&
                       Run(*ctx, answer, "DELETE FROM gk_achievements WHERE account = ?1", {player}))
                       Ok(answer);
               });
    // Of the listed players, the friends who have not completed the achievement.
    router.Add(
        "POST", "/simnet/gamecenter/achievements/challengeable", kHttpsListener,
        [ctx](const RouteRequest& request, Answer& answer) {
            std::string player;
            if (!Player(*ctx, request, answer, player)) return;
            Store store(ctx->store, kNetwork);
            const std::string id = RequestField(request, "id");
            Json::Value body(Json::objectValue);
            body["players"] = Json::Value(Json::arrayValue);
            for (const std::string& other : SplitIds(RequestField(request, "players"))) {
                std::vector<SqlRow> rows;
                // Completed means a stored percent of 100 or more. A player with no row, or with
                // 99.5, gives no result here and can still be challenged.
                if (!Run(*ctx, answer,
                         "SELECT 1 FROM gk_achievements WHERE account = ?1 AND id = ?2 AND percent >= 100",
                         {other, id}, &rows))
                    return;
                // The friendship lookup is made only for players who have not completed it. Those
                // who are not friends are left out without an error, and the listed order is kept.
                if (rows.empty() && store.AreFriends(player, other)) body["players"].append(other);
            }
            answer.Json(200, body);
        });
    router.Add("POST", "/simnet/gamecenter/challenges", kHttpsListener,
               [ctx](const RouteRequest& request, Answer& answer) {
                   std::string player;
                   if (!Player(*ctx, request, answer, player)) return;
                   const std::string kind = RequestField(request, "kind");
                   if (kind != "achievement" && kind != "score")
                       return KitError(answer, 400, 17, "kind must be achievement or score");
                   int64_t value = 0;
                   // The result is ignored on purpose of having an optional field: when the
                   // request has no value, `value` stays 0, which satisfies the NOT NULL column.
                   ParseInt(RequestField(request, "value"), value);
                   // Each request adds a row, so sending the same challenge twice files it twice.
                   // The players list is stored as the text received, without splitting it or
                   // looking the ids up.
                   if (Run(*ctx, answer,
                           "INSERT INTO gk_challenges(account, kind, target, players, message, value)"
                           " VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                           {player, kind, RequestField(request, "target"), RequestField(request, "players"),
                            RequestField(request, "message"), value}))
                       Ok(answer);
               });
}

void RoutesOfPlayers(Router& router, ServerContext* ctx) {
    router.Add("POST", "/simnet/gamecenter/auth", kHttpsListener,
               [ctx](const RouteRequest& request, Answer& answer) { AnswerSignIn(*ctx, request, answer); });
    router.Add("GET", "/simnet/gamecenter/friends", kHttpsListener,
               [ctx](const RouteRequest& request, Answer& answer) {
                   std::string player;
                   if (!Player(*ctx, request, answer, player)) return;
                   Json::Value body(Json::objectValue);
                   body["ids"] = Json::Value(Json::arrayValue);
                   for (const std::string& id : Store(ctx->store, kNetwork).Friends(player))
                       body["ids"].append(id);
                   answer.Json(200, body);
               });
    router.Add("GET", "/simnet/gamecenter/players", kHttpsListener,
               [ctx](const RouteRequest& request, Answer& answer) {
                   std::string player;
                   if (Player(*ctx, request, answer, player)) AnswerPlayers(*ctx, request, player, answer);
               });
    router.Add("GET", "/simnet/gamecenter/photo/{id}", kHttpsListener,
               [ctx](const RouteRequest& request, Answer& answer) {
                   std::string player, bytes, error;
                   bool found = false;
                   if (!Player(*ctx, request, answer, player)) return;
                   // Two outcomes are kept apart: a false return is a failed lookup and gives 500
                   // with its message, while true with `found` unset means there is no picture and
                   // gives 404.
                   if (!Store(ctx->store, kNetwork).Picture(request.params.at("id"), found, bytes, error))
                       return KitError(answer, 500, 1, error);
                   if (!found) return KitError(answer, 404, 17, "The player has no photo.");
                   answer.Text(200, bytes, "application/octet-stream");
               });
    router.Add(
        "GET", "/simnet/gamecenter/leaderboards", kHttpsListener,
        [ctx](const RouteRequest& request, Answer& answer) {
            std::string player;
            std::vector<SqlRow> rows;
            // Leaderboards come in the order in which Seed numbered them. No player route writes
            // this table, so the list is empty until a seed fills it.
            if (!Player(*ctx, request, answer, player) ||
                !Run(*ctx, answer, "SELECT category, title, group_id FROM gk_leaderboards ORDER BY position",
                     {}, &rows))
                return;
            Json::Value body(Json::objectValue);
            body["leaderboards"] = Json::Value(Json::arrayValue);
            for (const SqlRow& row : rows) {
                Json::Value entry(Json::objectValue);
                entry["category"] = SqlText(row[0]);
                entry["title"] = SqlText(row[1]);
                entry["group"] = SqlText(row[2]);
                body["leaderboards"].append(entry);
            }
            answer.Json(200, body);
        });
    router.Add("GET", "/simnet/gamecenter/scores", kHttpsListener,
               [ctx](const RouteRequest& request, Answer& answer) {
                   std::string player;
                   if (Player(*ctx, request, answer, player)) AnswerScores(*ctx, request, player, answer);
               });
    router.Add("POST", "/simnet/gamecenter/scores", kHttpsListener,
               [ctx](const RouteRequest& request, Answer& answer) {
                   std::string player;
                   if (Player(*ctx, request, answer, player))
                       AnswerReportScore(*ctx, request, player, answer);
               });
}

// Expects a body that CheckSeed has passed, and runs inside the seed route's transaction. Nothing
// is cleared first: achievements, leaderboards and scores replace rows with the same key, while
// each match becomes a new row, so seeding one twice gives two. Absent sections read as null and
// loop zero times; absent fields become empty text or 0.
bool Seed(DataStore& data, const Json::Value& body, std::string& failure) {
    for (const Json::Value& a : body["achievements"])
        if (!data.Run("INSERT OR REPLACE INTO gk_achievements(account, id, percent) VALUES (?1, ?2, ?3)",
                      {a["account"].asString(), a["id"].asString(), a["percent"].asDouble()}, nullptr,
                      failure))
            return false;
    // Leaderboards are numbered by their place in the array, the first 0 and the second 1, and the
    // leaderboards route sorts by that number.
    int64_t position = 0;
    for (const Json::Value& l : body["leaderboards"])
        if (!data.Run("INSERT OR REPLACE INTO gk_leaderboards(category, title, group_id, position)"
                      " VALUES (?1, ?2, ?3, ?4)",
                      {l["category"].asString(), l["title"].asString(), l["group"].asString(), position++},
                      nullptr, failure))
            return false;
    for (const Json::Value& s : body["scores"])
        if (!data.Run(
                "INSERT OR REPLACE INTO gk_scores(category, account, value, context) VALUES (?1, ?2, ?3, ?4)",
                {s["category"].asString(), s["account"].asString(),
                 static_cast<int64_t>(s["value"].asInt64()), static_cast<int64_t>(s["context"].asInt64())},
                nullptr, failure))
            return false;
    for (const Json::Value& m : body["matches"]) {
        std::vector<SqlRow> rows;
        const SqlValue matchData = m.isMember("data") ? SqlValue(m["data"].asString()) : SqlValue();
        // The match goes in before its participants because they need the id that RETURNING gives.
        // `current` starts at 0, the first participant listed.
        if (!data.Run("INSERT INTO gk_matches(data, current) VALUES (?1, 0) RETURNING id", {matchData}, &rows,
                      failure))
            return false;
        // Restarts for each match, so positions count 0, 1, 2 within it and `current` can serve as
        // an index into its participants.
        int64_t at = 0;
        for (const Json::Value& p : m["participants"])
            if (!data.Run("INSERT INTO gk_match_players(match_id, position, account) VALUES (?1, ?2, ?3)",
                          {IntOf(rows[0][0]), at++, p.asString()}, nullptr, failure))
                return false;
    }
    return true;
}

// Checks shapes before anything is written, so a malformed body gets a 400 with a reason. Seed
// looks members up by name, which jsoncpp does not allow on a value that is neither an object nor
// null.
bool CheckSeed(const Json::Value& body, std::string& error) {
    // Each section may be left out, but one that is present must be an array, so an explicit null
    // is refused.
    for (const char* member : {"achievements", "leaderboards", "scores", "matches"})
        if (body.isMember(member) && !body[member].isArray()) {
            error = std::string(member) + " must be an array";
            return false;
        }
    // isObject has to be tested first, before the lookups by name. `participants` is required,
    // though it may be empty, while `data` is optional and must be text if given.
    for (const Json::Value& m : body["matches"])
        if (!m.isObject() || !m["participants"].isArray() || (m.isMember("data") && !m["data"].isString())) {
            error = "a match is {\"participants\":[...], \"data\":TEXT}";
            return false;
        }
    for (const char* member : {"achievements", "leaderboards", "scores"})
        for (const Json::Value& entry : body[member])
            if (!entry.isObject()) {
                error = std::string("every entry of ") + member + " is an object";
                return false;
            }
    return true;
}

// Dumps the kit's tables, except the leaderboards, for all accounts at once. Each query stands
// alone: if one fails, its array stays empty and the others are still read.
Json::Value ReadKit(DataStore& data) {
    Json::Value store(Json::objectValue);
    std::vector<SqlRow> rows;
    std::string error;
    store["achievements"] = Json::Value(Json::arrayValue);
    if (data.Run("SELECT account, id, percent FROM gk_achievements ORDER BY account, id", {}, &rows, error))
        for (const SqlRow& row : rows) {
            Json::Value a(Json::objectValue);
            a["account"] = SqlText(row[0]);
            a["id"] = SqlText(row[1]);
            a["percent"] = RealOf(row[2]);
            store["achievements"].append(a);
        }
    // One `rows` vector serves all the queries, and the tables differ in column count and order.
    // Clearing it between them keeps rows of one table from being read as rows of the next.
    rows.clear();
    store["scores"] = Json::Value(Json::arrayValue);
    if (data.Run("SELECT category, account, value, context FROM gk_scores ORDER BY category, account", {},
                 &rows, error))
        for (const SqlRow& row : rows) {
            Json::Value s(Json::objectValue);
            s["category"] = SqlText(row[0]);
            s["account"] = SqlText(row[1]);
            s["value"] = Json::Int64(IntOf(row[2]));
            // Sent signed, as stored, unlike in AnswerScores: a context of -1 shows here as -1.
            s["context"] = Json::Int64(IntOf(row[3]));
            store["scores"].append(s);
        }
    rows.clear();
    store["defaults"] = Json::Value(Json::arrayValue);
    if (data.Run("SELECT account, category FROM gk_defaults ORDER BY account", {}, &rows, error))
        for (const SqlRow& row : rows) {
            Json::Value d(Json::objectValue);
            d["account"] = SqlText(row[0]);
            d["category"] = SqlText(row[1]);
            store["defaults"].append(d);
        }
    rows.clear();
    store["challenges"] = Json::Value(Json::arrayValue);
    // Ids grow with each insert and no route deletes challenges, so this is the order in which
    // they were filed.
    if (data.Run("SELECT account, kind, target, players, message, value FROM gk_challenges ORDER BY id", {},
                 &rows, error))
        for (const SqlRow& row : rows) {
            Json::Value c(Json::objectValue);
            c["account"] = SqlText(row[0]);
            c["kind"] = SqlText(row[1]);
            c["target"] = SqlText(row[2]);
            c["players"] = SqlText(row[3]);
            c["message"] = SqlText(row[4]);
            c["value"] = Json::Int64(IntOf(row[5]));
            store["challenges"].append(c);
        }
    // The condition "1" is true for every row, so all matches are listed, here with their data.
    store["matches"] = MatchList(data, "1", {}, true);
    return store;
}

}  // namespace

// The primary keys carry the upserts: ON CONFLICT(category, account), (account, id) and (account)
// each need the matching unique key, or SQLite rejects the statement. Match and challenge ids are
// INTEGER PRIMARY KEY, so SQLite assigns them when an insert names none. gk_matches.data may be
// NULL, which stands for a match with nothing saved yet.
std::vector<SchemaStep> SimGameKitSchema() {
    return {
        {5700, "simulated game kit's achievements, leaderboards and scores",
         "CREATE TABLE gk_achievements(account TEXT NOT NULL, id TEXT NOT NULL, percent REAL NOT NULL,"
         " PRIMARY KEY(account, id));"
         "CREATE TABLE gk_leaderboards(category TEXT PRIMARY KEY, title TEXT NOT NULL, group_id TEXT NOT "
         "NULL,"
         " position INTEGER NOT NULL);"
         "CREATE TABLE gk_scores(category TEXT NOT NULL, account TEXT NOT NULL, value INTEGER NOT NULL,"
         " context INTEGER NOT NULL, PRIMARY KEY(category, account));"
         "CREATE TABLE gk_defaults(account TEXT PRIMARY KEY, category TEXT NOT NULL);"
         "CREATE TABLE gk_challenges(id INTEGER PRIMARY KEY, account TEXT NOT NULL, kind TEXT NOT NULL,"
         " target TEXT NOT NULL, players TEXT NOT NULL, message TEXT NOT NULL, value INTEGER NOT NULL);"},
        {5701, "simulated game kit's turn-based matches",
         "CREATE TABLE gk_matches(id INTEGER PRIMARY KEY, data BLOB, current INTEGER NOT NULL);"
         "CREATE TABLE gk_match_players(match_id INTEGER NOT NULL, position INTEGER NOT NULL, account TEXT "
         "NOT NULL,"
         " PRIMARY KEY(match_id, position));"},
    };
}

// The player routes are on the HTTPS listener and ask for a token, apart from sign-in. Seed and
// store are on the control listener and take no token, as they act on all accounts and not on one
// player's.
void AddSimGameKitRoutes(Router& router, ServerContext& context) {
    // The lambdas copy this pointer, not the context itself, so they keep working on the one
    // shared store after this function has returned.
    ServerContext* ctx = &context;
    RoutesOfPlayers(router, ctx);
    RoutesOfAchievements(router, ctx);
    RoutesOfMatches(router, ctx);
    router.Add("POST", "/simnet/gamecenter/kit/seed", kControlListener,
               [ctx](const RouteRequest& request, Answer& answer) {
                   Json::Value body;
                   std::string error;
                   // The body must be known to be an object before CheckSeed looks up members by
                   // name. Errors on this route use Refuse or plain text, not the kit's own error
                   // form.
                   if (!ReadJson(request.logged.body, body, error) || !body.isObject())
                       return Refuse(answer, 400, "the body must be a JSON object");
                   if (!CheckSeed(body, error)) return Refuse(answer, 400, error);
                   // All of Seed's inserts form one transaction. Seed stops at the first failing
                   // statement and returns false, and the message comes back in `error` for the
                   // 500.
                   if (!ctx->store.Transaction(
                           [&](std::string& failure) { return Seed(ctx->store, body, failure); }, error))
                       return answer.Text(500, error);
                   Ok(answer);
               });
    router.Add("GET", "/simnet/gamecenter/kit/store", kControlListener,
               [ctx](const RouteRequest&, Answer& answer) { answer.Json(200, ReadKit(ctx->store)); });
}

}  // namespace larkserver
