// The older community client's service on the plain-HTTP listener only:
// GET and POST "/ope/ovlive" with a "b=" blob. Its functions answer from the
// community service's store: stored data per user and key (65, 66), the
// avatar (71), trophies awarded as the community function 85 awards them,
// the game's trophy list (86). Control routes seed its users' uids, the
// games' trophy lists and stored data, script raw replies, written below
// HTTP (header shapes, split writes, a close in place of a length), and list
// the decoded request lines.
#include <arpa/inet.h>
#include <json/value.h>
#include <netinet/in.h>

#include <deque>
#include <memory>
#include <mutex>

#include "server/core/Codec.h"
#include "server/routes/Auth.h"
#include "server/routes/Community.h"
#include "server/routes/CommunityFunctions.h"
#include "server/routes/Routes.h"

namespace larkserver {
namespace {

struct RawReply {
    std::vector<std::string> pieces;
    int64_t pauseMillis = 0;
};

struct LegacyState {
    std::mutex lock;
    std::deque<RawReply> raw;
    std::vector<std::string> lines;  // decoded, in arrival order
};

constexpr std::size_t kKeptLines = 1000;

int BlobValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    if (c >= 'a' && c <= 'z') return c - 'a' + 36;
    if (c == '-') return 62;
    if (c == '_') return 63;
    return -1;
}

namespace cf = community;

// Codes of the older client: no stored data under the key.
constexpr int kNoStoredData = 64;

// The user a request's "u" (the page's user uid) names.
bool UidUser(const cf::Call& call, cf::User& user) {
    const auto rows =
        cf::Query(call.Store(), "SELECT user FROM community_legacy_uids WHERE uid = ?1", {call.Value("u")});
    return !rows.empty() && cf::FindUserByNumber(call.Store(), cf::IntOf(rows[0][0]), user);
}

std::string GetStoredData(cf::Call& call) {
    cf::User user;
    if (!UidUser(call, user)) return cf::Failure(call, cf::kNotAllowed);
    if (const std::string* number = call.Find("un")) {
        int64_t value = 0;
        if (!cf::ParseNumber(*number, value) || !cf::FindUserByNumber(call.Store(), value, user))
            return cf::Failure(call, cf::kNoSuchUser);
    }
    const auto rows =
        cf::Query(call.Store(), "SELECT data FROM community_legacy_stored WHERE user = ?1 AND key = ?2",
                  {user.id, call.Value("k")});
    if (rows.empty()) return cf::Failure(call, kNoStoredData);
    return cf::Success(call, std::get<std::string>(rows[0][0]) + "|");
}

std::string SetStoredData(cf::Call& call) {
    cf::User user;
    if (!UidUser(call, user)) return cf::Failure(call, cf::kNotAllowed);
    if (call.Value("k").empty() || call.Find("d") == nullptr) return cf::Failure(call, cf::kMalformed);
    cf::Exec(call.Store(),
             "INSERT OR REPLACE INTO community_legacy_stored(user, key, data) VALUES (?1, ?2, ?3)",
             {user.id, call.Value("k"), call.Value("d")});
    return cf::Success(call);
}

// The photo comes as a double quote and its Base64 text.
std::string UploadPhoto(cf::Call& call) {
    cf::User user;
    if (!UidUser(call, user)) return cf::Failure(call, cf::kNotAllowed);
    const std::string photo = call.Value("d");
    std::string bytes;
    if (photo.empty() || photo[0] != '"' || !DecodeBase64(photo.substr(1), bytes))
        return cf::Failure(call, cf::kMalformed);
    const std::string id = "legacy-" + std::to_string(user.number);
    cf::Exec(call.Store(),
             std::string("INSERT OR REPLACE INTO ") + cf::kAvatarStore +
                 "(name, content_type, bytes) VALUES (?1, 'image/png', ?2)",
             {id, bytes});
    cf::Exec(call.Store(), "UPDATE community_users SET avatar_id = ?1 WHERE id = ?2", {id, user.id});
    return cf::Success(call);
}

std::string AwardTrophies(cf::Call& call) {
    cf::User user;
    if (!UidUser(call, user)) return cf::Failure(call, cf::kNotAllowed);
    if (!cf::AwardTrophyList(call.Store(), user.id, call.Value("t")))
        return cf::Failure(call, cf::kMalformed);
    return cf::Success(call);
}

// "|" entries of "^" fields: id, name, description, value, extra.
std::string GameTrophyList(cf::Call& call) {
    cf::User user;
    if (!UidUser(call, user)) return cf::Failure(call, cf::kNotAllowed);
    const auto rows = cf::Query(call.Store(),
                                "SELECT id, name, description, value, extra FROM community_legacy_trophies"
                                " WHERE game = ?1 ORDER BY position",
                                {call.game});
    std::string list;
    for (const SqlRow& row : rows) {
        if (!list.empty()) list += "|";
        list += std::to_string(cf::IntOf(row[0])) + "^" + std::get<std::string>(row[1]) + "^" +
                std::get<std::string>(row[2]) + "^" + std::to_string(cf::IntOf(row[3])) + "^" +
                std::get<std::string>(row[4]);
    }
    return cf::Success(call, list);
}

// The answer of a decoded line, or "" when no function of this service has its number.
std::string AnswerLine(ServerContext& context, const RouteRequest& request, const std::string& line,
                       Answer& answer) {
    std::vector<std::string> fields;
    if (!SplitCommunityText(line, fields) || fields.size() < 4 || fields[2] != "i") return std::string();
    using Function = std::string (*)(cf::Call&);
    static const std::pair<int, Function> kFunctions[] = {
        {65, GetStoredData}, {66, SetStoredData},  {71, UploadPhoto},
        {85, AwardTrophies}, {86, GameTrophyList},
    };
    cf::Call call{context, request, std::stoi(fields[1]), fields[3], {}};
    Function function = nullptr;
    for (const auto& [number, known] : kFunctions)
        if (number == call.function) function = known;
    if (function == nullptr) return std::string();
    for (std::size_t i = 4; i + 1 < fields.size(); i += 2) call.pairs.emplace(fields[i], fields[i + 1]);
    std::string reply, error;
    if (!context.store.Transaction(
            [&](std::string&) {
                reply = function(call);
                return true;
            },
            error)) {
        answer.Text(500, error);
        return "-";
    }
    return reply;
}

void Serve(LegacyState& state, ServerContext& context, const RouteRequest& request, Answer& answer) {
    // The older client speaks plain HTTP: its data never comes from off the machine.
    if (!IsLoopbackPeer(request.logged.peerAddress)) {
        answer.Text(403, "loopback clients only");
        return;
    }
    const std::string* blob = request.Query("b");
    if (blob == nullptr) blob = request.Form("b");
    std::string line;
    if (blob == nullptr || !DecodeLegacyBlob(*blob, line)) {
        answer.Text(400, "b must hold a request blob");
        return;
    }
    {
        std::lock_guard<std::mutex> hold(state.lock);
        if (!state.raw.empty()) {
            answer.rawPieces = std::move(state.raw.front().pieces);
            answer.rawPauseMillis = state.raw.front().pauseMillis;
            state.raw.pop_front();
        }
        if (state.lines.size() < kKeptLines) state.lines.push_back(line);
        if (!answer.rawPieces.empty()) return;
    }
    const std::string reply = AnswerLine(context, request, line, answer);
    if (reply == "-") return;
    if (reply.empty()) {
        answer.Text(501, "no function of this number");
        return;
    }
    answer.Text(200, reply);
}

void Refuse(Answer& answer, const std::string& why) {
    Json::Value body(Json::objectValue);
    body["error"] = why;
    answer.Json(400, body);
}

}  // namespace

bool IsLoopbackPeer(const std::string& address) {
    in_addr v4{};
    if (inet_pton(AF_INET, address.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, address.c_str(), &v6) != 1) return false;
    if (IN6_IS_ADDR_LOOPBACK(&v6)) return true;
    // An IPv4 peer on a dual-stack socket.
    return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
}

bool DecodeLegacyBlob(std::string_view blob, std::string& bytes) {
    bytes.clear();
    // ceil(8n/6) characters never leave 1 over a multiple of 4.
    if (blob.size() % 4 == 1) return false;
    unsigned pending = 0;
    unsigned count = 0;
    for (const char c : blob) {
        const int value = BlobValue(c);
        if (value < 0) return false;
        pending |= static_cast<unsigned>(value) << count;
        count += 6;
        if (count >= 8) {
            bytes += static_cast<char>(pending & 0xFFu);
            pending >>= 8;
            count -= 8;
        }
    }
    // The bits that filled the last short group are zero.
    return pending == 0;
}

std::vector<SchemaStep> CommunityLegacySchema() {
    return {
        {1400, "legacy community",
         "CREATE TABLE community_legacy_uids(uid TEXT PRIMARY KEY, user INTEGER NOT NULL);"
         "CREATE TABLE community_legacy_stored(user INTEGER NOT NULL, key TEXT NOT NULL, data TEXT NOT NULL,"
         " PRIMARY KEY(user, key));"
         "CREATE TABLE community_legacy_trophies(game TEXT NOT NULL, position INTEGER NOT NULL, id INTEGER "
         "NOT"
         " NULL, name TEXT NOT NULL, description TEXT NOT NULL, value INTEGER NOT NULL, extra TEXT NOT NULL,"
         " PRIMARY KEY(game, position));"},
    };
}

namespace {

bool SeedLegacy(DataStore& store, const Json::Value& seed, std::string& why) {
    const auto text = [](const Json::Value& v, const char* key) {
        return v[key].isString() && cf::IsPlainText(v[key].asString());
    };
    for (const Json::Value& entry : seed["uids"]) {
        cf::User user;
        if (!entry.isObject() || !text(entry, "uid") || entry["uid"].asString().empty() ||
            !text(entry, "user") || !cf::FindUserByName(store, entry["user"].asString(), user))
            return (why = "a uid names a \"uid\" and a seeded community \"user\""), false;
        cf::Exec(store, "INSERT OR REPLACE INTO community_legacy_uids(uid, user) VALUES (?1, ?2)",
                 {entry["uid"].asString(), user.number});
    }
    int64_t position = 0;
    for (const Json::Value& entry : seed["trophies"]) {
        if (!entry.isObject() || !text(entry, "game") || !entry["id"].isInt64() || !text(entry, "name") ||
            !text(entry, "description") || !entry["value"].isInt64() || !text(entry, "extra"))
            return (why =
                        "a trophy has a \"game\", \"id\", \"name\", \"description\", \"value\" and"
                        " \"extra\""),
                   false;
        cf::Exec(
            store,
            "INSERT OR REPLACE INTO community_legacy_trophies(game, position, id, name, description, value,"
            " extra) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
            {entry["game"].asString(), position++, entry["id"].asInt64(), entry["name"].asString(),
             entry["description"].asString(), entry["value"].asInt64(), entry["extra"].asString()});
    }
    for (const Json::Value& entry : seed["stored"]) {
        cf::User user;
        if (!entry.isObject() || !text(entry, "user") || !text(entry, "key") || !entry["data"].isString() ||
            !cf::FindUserByName(store, entry["user"].asString(), user))
            return (why = "stored data names a seeded \"user\", a \"key\" and its \"data\""), false;
        cf::Exec(store, "INSERT OR REPLACE INTO community_legacy_stored(user, key, data) VALUES (?1, ?2, ?3)",
                 {user.id, entry["key"].asString(), entry["data"].asString()});
    }
    return true;
}

}  // namespace

void AddCommunityLegacyRoutes(Router& router, ServerContext& context) {
    auto state = std::make_shared<LegacyState>();
    ServerContext* ctx = &context;
    for (const char* method : {"GET", "POST"}) {
        router.Add(method, "/ope/ovlive", kHttpListener,
                   [state, ctx](const RouteRequest& request, Answer& answer) {
                       Serve(*state, *ctx, request, answer);
                   });
    }
    // Its calls carry their own credentials, and an avatar upload is large.
    router.AllowBodies("POST", "/ope/ovlive", kHttpListener, 64u << 20);
    router.Add("POST", "/community_legacy/seed", kControlListener,
               [ctx](const RouteRequest& request, Answer& answer) {
                   Json::Value seed;
                   std::string error;
                   if (!ReadJson(request.logged.body, seed, error) || !seed.isObject())
                       return Refuse(answer, "the body must be a JSON object");
                   for (const std::string& name : seed.getMemberNames()) {
                       if (name != "uids" && name != "trophies" && name != "stored")
                           return Refuse(answer, "unknown member \"" + name + "\"");
                       if (!seed[name].isArray()) return Refuse(answer, "\"" + name + "\" must be a list");
                   }
                   std::string why;
                   const bool stored = ctx->store.Transaction(
                       [&](std::string&) { return SeedLegacy(ctx->store, seed, why); }, error);
                   if (!why.empty()) return Refuse(answer, why);
                   if (!stored) return answer.Text(500, error);
                   answer.Json(200, Json::Value(Json::objectValue));
               });
    // What a community user holds: trophies, stored data and avatar bytes (Base64).
    router.Add(
        "GET", "/community_legacy/user", kControlListener,
        [ctx](const RouteRequest& request, Answer& answer) {
            const std::string* name = request.Query("name");
            cf::User user;
            if (name == nullptr || !cf::FindUserByName(ctx->store, *name, user))
                return Refuse(answer, "name must name a community user");
            Json::Value reply(Json::objectValue);
            reply["number"] = Json::Int64(user.number);
            reply["trophies"] = Json::Value(Json::arrayValue);
            for (const SqlRow& row : cf::Query(ctx->store,
                                               "SELECT trophy FROM community_trophies WHERE user = ?1"
                                               " ORDER BY trophy",
                                               {user.id}))
                reply["trophies"].append(Json::Int64(cf::IntOf(row[0])));
            reply["stored"] = Json::Value(Json::objectValue);
            for (const SqlRow& row : cf::Query(
                     ctx->store, "SELECT key, data FROM community_legacy_stored WHERE user = ?1", {user.id}))
                reply["stored"][std::get<std::string>(row[0])] = std::get<std::string>(row[1]);
            reply["avatar_id"] = user.avatarId;
            const auto avatar = cf::Query(
                ctx->store, std::string("SELECT bytes FROM ") + cf::kAvatarStore + " WHERE name = ?1",
                {user.avatarId});
            if (!avatar.empty() && std::holds_alternative<std::string>(avatar[0][0]))
                reply["avatar"] = EncodeBase64(std::get<std::string>(avatar[0][0]));
            answer.Json(200, reply);
        });
    router.Add(
        "POST", "/community_legacy/raw", kControlListener,
        [state](const RouteRequest& request, Answer& answer) {
            Json::Value parsed;
            std::string error;
            if (!ReadJson(request.logged.body, parsed, error) || !parsed.isObject()) {
                return Refuse(answer, "the body must be a JSON object");
            }
            const Json::Value& body = parsed;
            const Json::Value& pieces = body["pieces"];
            const Json::Value& pause = body["pause_ms"];
            if (!pieces.isArray() || pieces.empty())
                return Refuse(answer, "\"pieces\" must be a list of texts");
            if (!pause.isNull() && (!pause.isInt64() || pause.asInt64() < 0 || pause.asInt64() > 60000)) {
                return Refuse(answer, "\"pause_ms\" must be 0 to 60000");
            }
            RawReply reply;
            reply.pauseMillis = pause.isNull() ? 0 : pause.asInt64();
            for (const Json::Value& piece : pieces) {
                if (!piece.isString()) return Refuse(answer, "\"pieces\" must be a list of texts");
                reply.pieces.push_back(piece.asString());
            }
            std::lock_guard<std::mutex> hold(state->lock);
            state->raw.push_back(std::move(reply));
            Json::Value done(Json::objectValue);
            done["queued"] = Json::UInt64(state->raw.size());
            answer.Json(200, done);
        });
    router.Add("GET", "/community_legacy/requests", kControlListener,
               [state](const RouteRequest&, Answer& answer) {
                   Json::Value reply(Json::objectValue);
                   reply["requests"] = Json::Value(Json::arrayValue);
                   std::lock_guard<std::mutex> hold(state->lock);
                   for (const std::string& line : state->lines) reply["requests"].append(line);
                   answer.Json(200, reply);
               });
    router.Add("DELETE", "/community_legacy/requests", kControlListener,
               [state](const RouteRequest&, Answer& answer) {
                   std::lock_guard<std::mutex> hold(state->lock);
                   state->lines.clear();
                   answer.Json(200, Json::Value(Json::objectValue));
               });
    router.Add("DELETE", "/community_legacy/raw", kControlListener,
               [state](const RouteRequest&, Answer& answer) {
                   std::lock_guard<std::mutex> hold(state->lock);
                   state->raw.clear();
                   answer.Json(200, Json::Value(Json::objectValue));
               });
}

}  // namespace larkserver
