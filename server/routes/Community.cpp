// The community service: the configuration route and the community route,
// answering each function from the tests' per-function scripts or else from
// the community functions (CommunityFunctions.h), and the table of the
// request texts both routes received.
#include "server/routes/Community.h"

#include <cstdint>

#include "server/core/Codec.h"
#include "server/routes/CommunityFunctions.h"
#include "server/routes/Routes.h"

namespace larkserver {

namespace {

// Answers a game's community requests over two GET routes and lets tests steer and inspect them
// over control routes. A request's "b" is decoded from 6-bit symbols, split at "|" and checked,
// then recorded through MaskCommunityText before an answer is chosen. The configuration route
// answers from community_config; the community route takes a waiting script for the function and
// falls back to AnswerFunction when there is none. The two sides share no memory: control routes
// write and read the database tables that CommunitySchema creates, and the service routes work on
// the same tables.
constexpr const char kSymbols[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-_";
constexpr const char* kCommunityPath = "/ope/community";
// The pairs every configuration answer starts with, in this order.
const char* const kConfigOrder[] = {"VonderURL", "type", "VonderPHPVerNo", "latest", "min"};

// The inverse of kSymbols, so the two must change together: 'A' is at index 10, 'a' at 36, '-' at
// 62. Anything outside the alphabet, such as '+' or '=', gives -1.
int SymbolOf(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    if (c >= 'a' && c <= 'z') return c - 'a' + 36;
    if (c == '-') return 62;
    if (c == '_') return 63;
    return -1;
}

// Takes 1 to 9 digits and no sign. The limit of 9 keeps the largest value at 999999999, so the
// std::stoll calls on a checked field can neither throw nor overflow.
bool IsDigits(const std::string& text) {
    if (text.empty() || text.size() > 9) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// Returns false in every case, so a bool function can refuse and leave in one statement; the void
// route handlers cast the result away.
bool Refused(Answer& answer, const std::string& why) {
    Json::Value body(Json::objectValue);
    body["error"] = why;
    answer.Json(400, body);
    return false;
}

// On false the 400 answer is already written, and the caller has nothing left to do but return.
bool ReadObject(const RouteRequest& request, Json::Value& body, Answer& answer) {
    std::string error;
    if (!ReadJson(request.logged.body, body, error) || !body.isObject())
        return Refused(answer, "the body must be a JSON object");
    return true;
}

// The decoded request text of "b", or false with a 400 answer. The user
// information request (81) may end without its closing "|" (`open`).
bool ReadText(const RouteRequest& request, std::vector<std::string>& fields, Answer& answer, bool& open) {
    open = false;
    const std::string* encoded = request.Query("b");
    std::string text;
    bool read = encoded != nullptr && DecodeCommunityText(*encoded, text);
    // An absent "b" never gets here. An empty one decodes to an empty text, which fails the split
    // both with and without the added "|", and so ends in the 400 below.
    if (read && !SplitCommunityText(text, fields)) {
        // The second try supplies the closing "|": "f|81|u|bob" then splits into f, 81, u, bob.
        // fields[1] may be read because a successful split guarantees at least two fields.
        // "f|81|u|" counts as open as well, its last value being empty.
        open = SplitCommunityText(text + "|", fields) && fields[1] == "81";
        read = open;
    }
    if (!read) answer.Text(400, "b must hold an encoded request text");
    return read;
}

bool ReadText(const RouteRequest& request, std::vector<std::string>& fields, Answer& answer) {
    bool open = false;
    return ReadText(request, fields, answer, open) && !open;
}

// Needs fields that SplitCommunityText accepted, since fields[1] goes through std::stoll. The text
// is put together again from the fields instead of being copied from the request, which is what
// lets the mask replace values.
void Record(ServerContext& context, const std::string& route, const std::vector<std::string>& fields,
            const RouteRequest& request, bool open = false) {
    const std::string* version = request.Query("v");
    std::string text = MaskCommunityText(fields);
    // MaskCommunityText ends each field with "|", so an open text would gain one it did not have.
    // Dropping it keeps "f|81|u|bob" as it arrived.
    if (open) text.pop_back();
    // The error text is dropped: a failed insert does not change what the request is answered.
    std::string ignored;
    context.store.Run(
        "INSERT INTO community_requests(route, function, text, version, arrival_ms) VALUES (?1, ?2, ?3, ?4, "
        "?5)",
        {route, static_cast<int64_t>(std::stoll(fields[1])), text,
         version != nullptr ? SqlValue(*version) : SqlValue(nullptr), request.logged.arrivalMillis},
        nullptr, ignored);
}

std::string OwnCommunityUrl(const ServerContext& context, const RouteRequest& request) {
    return "https://" + request.host + ":" + std::to_string(context.httpsPort) + kCommunityPath;
}

// The configuration table as it answers: the stored rows, "VonderURL" this
// server's own community route unless a row names another.
std::vector<std::pair<std::string, std::string>> ConfigEntries(ServerContext& context,
                                                               const RouteRequest& request) {
    std::vector<SqlRow> rows;
    std::string error;
    context.store.Run("SELECT key, value FROM community_config ORDER BY key", {}, &rows, error);
    std::vector<std::pair<std::string, std::string>> stored;
    bool hasUrl = false;
    for (const SqlRow& row : rows) {
        stored.emplace_back(SqlText(row[0]), SqlText(row[1]));
        hasUrl = hasUrl || stored.back().first == "VonderURL";
    }
    // Appending at the end is enough, because the ordering below moves this key to the front. With
    // no stored rows at all, the result still holds this one entry.
    if (!hasUrl) stored.emplace_back("VonderURL", OwnCommunityUrl(context, request));
    // Sorted by key, the default rows come as VonderPHPVerNo, latest, min, type, with VonderURL
    // added last. The first pass turns them into VonderURL, type, VonderPHPVerNo, latest, min.
    std::vector<std::pair<std::string, std::string>> ordered;
    for (const char* key : kConfigOrder)
        for (const auto& entry : stored)
            if (entry.first == key) ordered.push_back(entry);
    // The second pass adds the keys a test made up, still in key order, after the fixed ones. Each
    // entry lands in exactly one of the two passes.
    for (const auto& entry : stored) {
        bool listed = false;
        for (const char* key : kConfigOrder) listed = listed || entry.first == key;
        if (!listed) ordered.push_back(entry);
    }
    return ordered;
}

// The oldest script of `function` with uses left, one use taken.
bool TakeScript(ServerContext& context, int64_t function, SqlRow& script) {
    std::string error;
    bool found = false;
    // Choosing the script and counting its use happen in one transaction, so that the row read and
    // the row updated belong together.
    context.store.Transaction(
        [&](std::string& failure) {
            std::vector<SqlRow> rows;
            if (!context.store.Run(
                    "SELECT id, reply, delay_ms, no_answer, close, times FROM community_scripts "
                    "WHERE function = ?1 AND times != 0 ORDER BY id LIMIT 1",
                    {function}, &rows, failure))
                return false;
            // No script is a normal outcome and not a failure: the transaction succeeds, found
            // stays false, and the caller goes on to AnswerFunction.
            if (rows.empty()) return true;
            script = rows[0];
            found = true;
            // A script with times 2 goes to 1, then 0, and the select then passes over it. A
            // negative count is left as it is and has no limit, so later scripts for the same
            // function wait behind it for as long as it exists.
            return context.store.Run(
                "UPDATE community_scripts SET used = used + 1,"
                " times = CASE WHEN times > 0 THEN times - 1 ELSE times END WHERE id = ?1",
                {script[0]}, nullptr, failure);
        },
        error);
    return found;
}

using community::IntOf;

// The handlers keep the bare pointer, so the context must live as long as the router may call
// them.
void AddControlRoutes(Router& router, ServerContext* ctx) {
    router.Add("GET", "/community/config", kControlListener,
               [ctx](const RouteRequest& request, Answer& answer) {
                   Json::Value reply(Json::objectValue);
                   // Goes through ConfigEntries, so a test sees the computed VonderURL too. The
                   // JSON object is sorted by key and does not show the order in which the
                   // configuration route sends the pairs.
                   reply["entries"] = Json::Value(Json::objectValue);
                   for (const auto& [key, value] : ConfigEntries(*ctx, request))
                       reply["entries"][key] = value;
                   answer.Json(200, reply);
               });
    router.Add("PUT", "/community/config", kControlListener,
               [ctx](const RouteRequest& request, Answer& answer) {
                   PutKeyedEntries(ctx->store, request, "community_config", "value", "value", answer);
               });
    router.Add(
        "POST", "/community/scripts", kControlListener, [ctx](const RouteRequest& request, Answer& answer) {
            Json::Value parsed;
            if (!ReadObject(request, parsed, answer)) return;
            const Json::Value& body = parsed;  // const lookups add no members
            // Refusing unknown members turns a misspelt "time" into a 400; otherwise the script
            // would be stored with the default for "times" and run without limit.
            for (const std::string& name : body.getMemberNames())
                if (name != "function" && name != "reply" && name != "delay_ms" && name != "no_answer" &&
                    name != "close" && name != "times")
                    return (void)Refused(answer, "unknown member \"" + name + "\"");
            // An absent member reads as null, which is no int, so this check also makes "function"
            // mandatory.
            if (!body["function"].isInt()) return (void)Refused(answer, "\"function\" must be a number");
            if (!body.isMember("reply") && !body["no_answer"].asBool() && !body["close"].asBool())
                return (void)Refused(answer, "a script needs \"reply\", \"no_answer\" or \"close\"");
            // Each test asks for presence first, so an optional member may be left out but may not
            // have the wrong type or be null.
            if ((body.isMember("reply") && !body["reply"].isString()) ||
                (body.isMember("delay_ms") && !body["delay_ms"].isInt()) ||
                (body.isMember("times") && !body["times"].isInt()) ||
                (body.isMember("no_answer") && !body["no_answer"].isBool()) ||
                (body.isMember("close") && !body["close"].isBool()))
                return (void)Refused(answer, "a member has the wrong type");
            std::string error;
            std::vector<SqlRow> rows;
            // Absent members get their defaults here: an empty reply, no delay, both flags 0, and
            // times -1, which TakeScript treats as unlimited. A script stored with times 0 is
            // never picked.
            if (!ctx->store.Run(
                    "INSERT INTO community_scripts(function, reply, delay_ms, no_answer, close, times) "
                    "VALUES (?1, ?2, ?3, ?4, ?5, ?6) RETURNING id",
                    {static_cast<int64_t>(body["function"].asInt()), body["reply"].asString(),
                     static_cast<int64_t>(body.get("delay_ms", 0).asInt()),
                     static_cast<int64_t>(body["no_answer"].asBool()),
                     static_cast<int64_t>(body["close"].asBool()),
                     static_cast<int64_t>(body.get("times", -1).asInt())},
                    &rows, error) ||
                rows.empty())
                return answer.Text(500, error);
            Json::Value reply(Json::objectValue);
            reply["id"] = Json::Int64(IntOf(rows[0][0]));
            answer.Json(200, reply);
        });
    router.Add("GET", "/community/scripts", kControlListener, [ctx](const RouteRequest&, Answer& answer) {
        std::vector<SqlRow> rows;
        std::string error;
        // Used-up scripts stay in the list with times 0, and "used" tells a test how often each
        // one was taken, unlimited ones included.
        ctx->store.Run("SELECT id, function, times, used FROM community_scripts ORDER BY id", {}, &rows,
                       error);
        Json::Value reply(Json::objectValue);
        reply["scripts"] = Json::Value(Json::arrayValue);
        for (const SqlRow& row : rows) {
            Json::Value script(Json::objectValue);
            script["id"] = Json::Int64(IntOf(row[0]));
            script["function"] = Json::Int64(IntOf(row[1]));
            script["times"] = Json::Int64(IntOf(row[2]));
            script["used"] = Json::Int64(IntOf(row[3]));
            reply["scripts"].append(script);
        }
        answer.Json(200, reply);
    });
    router.Add("DELETE", "/community/scripts", kControlListener, [ctx](const RouteRequest&, Answer& answer) {
        std::string error;
        if (!ctx->store.Run("DELETE FROM community_scripts", {}, nullptr, error))
            return answer.Text(500, error);
        answer.Json(200, Json::Value(Json::objectValue));
    });
    router.Add("GET", "/community/requests", kControlListener, [ctx](const RouteRequest&, Answer& answer) {
        std::vector<SqlRow> rows;
        std::string error;
        ctx->store.Run(
            "SELECT seq, route, function, text, version, arrival_ms FROM community_requests ORDER BY seq", {},
            &rows, error);
        Json::Value reply(Json::objectValue);
        reply["requests"] = Json::Value(Json::arrayValue);
        for (const SqlRow& row : rows) {
            Json::Value entry(Json::objectValue);
            entry["seq"] = Json::Int64(IntOf(row[0]));
            entry["route"] = SqlText(row[1]);
            entry["function"] = Json::Int64(IntOf(row[2]));
            entry["text"] = SqlText(row[3]);
            // A request without "v" was stored as NULL and comes out as JSON null, which keeps it
            // apart from one whose "v" was empty.
            entry["v"] =
                std::holds_alternative<std::nullptr_t>(row[4]) ? Json::Value() : Json::Value(SqlText(row[4]));
            entry["arrival_ms"] = Json::Int64(IntOf(row[5]));
            reply["requests"].append(entry);
        }
        answer.Json(200, reply);
    });
    router.Add("DELETE", "/community/requests", kControlListener, [ctx](const RouteRequest&, Answer& answer) {
        std::string error;
        // The seq column has no AUTOINCREMENT, so SQLite starts numbering at 1 again once the
        // table is empty.
        if (!ctx->store.Run("DELETE FROM community_requests", {}, nullptr, error))
            return answer.Text(500, error);
        answer.Json(200, Json::Value(Json::objectValue));
    });
}

}  // namespace

// Rebuilds bytes from 6-bit groups, lowest bits first: "11" is 1 + (1 << 6) = 65, the text "A". On
// false, text may hold the part decoded so far and must not be used.
bool DecodeCommunityText(std::string_view encoded, std::string& text) {
    text.clear();
    if (encoded.empty()) return true;
    std::size_t symbols = encoded.size();
    // One byte takes 2 symbols, two take 3, and three take 4 plus the closing "0", that is 5.
    // Lengths of 2, 3 or 1 modulo 4 can therefore occur, and 0 cannot. A lone "0" fails as well,
    // since the empty text has no symbols.
    switch (symbols % 4) {
        case 0:
            return false;
        case 1:
            // Whole groups of 3 bytes: a closing "0" that carries nothing.
            if (symbols < 5 || encoded.back() != '0') return false;
            --symbols;
            break;
        default:
            break;
    }
    uint32_t pending = 0;
    int bits = 0;
    for (std::size_t i = 0; i < symbols; ++i) {
        const int value = SymbolOf(encoded[i]);
        if (value < 0) return false;
        // Before each symbol 0, 2, 4 or 6 bits are waiting, so pending holds at most 12 bits and
        // the shift stays far inside 32.
        pending |= static_cast<uint32_t>(value) << bits;
        bits += 6;
        if (bits >= 8) {
            text.push_back(static_cast<char>(pending & 0xFF));
            pending >>= 8;
            bits -= 8;
        }
    }
    // What is left over is fill and must be zero, which leaves each text a single accepted
    // encoding. "1G" is 1 + (16 << 6) = 0x401: it gives the byte 0x01, leaves 4 pending and is
    // refused.
    return pending == 0;
}

// "f|1" is 66 7C 31 in hex; its 6-bit groups, lowest first, are 38, 49, 23 and 12, the symbols
// "cnNC". As the length is a multiple of 3, a "0" follows: "cnNC0".
std::string EncodeCommunityText(std::string_view text) {
    std::string out;
    uint32_t pending = 0;
    int bits = 0;
    for (const char c : text) {
        // Without the step through unsigned char, a byte from 0x80 up could be sign-extended and
        // its high bits would spoil the groups that follow.
        pending |= static_cast<uint32_t>(static_cast<unsigned char>(c)) << bits;
        bits += 8;
        for (; bits >= 6; bits -= 6, pending >>= 6) out += kSymbols[pending & 63];
    }
    if (bits > 0) out += kSymbols[pending & 63];
    if (!text.empty() && text.size() % 3 == 0) out += kSymbols[0];
    return out;
}

// "f|1|i|7|v|1.0.0|" gives six fields, and nothing between two "|" gives an empty one. The fields
// are filled in before the last check, so they mean nothing when the result is false.
bool SplitCommunityText(std::string_view text, std::vector<std::string>& fields) {
    fields.clear();
    // With a "|" at the very end, each find in the loop succeeds, so end is never npos and start
    // stops exactly at the size.
    if (text.empty() || text.back() != '|') return false;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('|', start);
        fields.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return fields.size() >= 2 && fields.size() % 2 == 0 && fields[0] == "f" && IsDigits(fields[1]);
}

std::string MaskCommunityText(const std::vector<std::string>& fields) {
    const bool secret = CarriesPassword(fields);
    std::string text;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // Only odd positions are values, so a value that happens to be "p" does not hide the key
        // after it, and i - 1 stays in range. "f|15|u|bob|p|x|" becomes "f|15|u|bob|p|***|".
        text += secret && i % 2 == 1 && fields[i - 1] == "p" ? "***" : fields[i];
        text += '|';
    }
    return text;
}

bool CarriesPassword(const std::vector<std::string>& fields) {
    return fields.size() >= 2 && (fields[1] == "11" || fields[1] == "15");
}

std::vector<SchemaStep> CommunitySchema() {
    // No VonderURL row is created, which is why ConfigEntries fills one in. Only "used" has a
    // default in the scripts table; the control route must supply the other columns.
    std::vector<SchemaStep> steps = {
        // The versions are the game's short ones: the shipped game (1.0.0) is
        // the latest and above the minimum, so no update notice by default.
        {1000, "community configuration",
         "CREATE TABLE community_config(key TEXT PRIMARY KEY, value TEXT NOT NULL);"
         "INSERT INTO community_config(key, value) VALUES ('type', '1'), ('VonderPHPVerNo', '1'),"
         " ('latest', '1.0.0'), ('min', '1.0.0');"},
        {1001, "community scripts",
         "CREATE TABLE community_scripts(id INTEGER PRIMARY KEY, function INTEGER NOT NULL, reply TEXT NOT "
         "NULL,"
         " delay_ms INTEGER NOT NULL, no_answer INTEGER NOT NULL, close INTEGER NOT NULL, times INTEGER NOT "
         "NULL,"
         " used INTEGER NOT NULL DEFAULT 0);"},
        {1002, "community requests",
         "CREATE TABLE community_requests(seq INTEGER PRIMARY KEY, route TEXT NOT NULL, function INTEGER NOT "
         "NULL,"
         " text TEXT NOT NULL, version TEXT, arrival_ms INTEGER NOT NULL);"},
    };
    // The vector returned by FunctionSchema lives until the loop ends, so its steps can be moved
    // out instead of copied.
    for (SchemaStep& step : community::FunctionSchema()) steps.push_back(std::move(step));
    return steps;
}

void AddCommunityRoutes(Router& router, ServerContext& context) {
    ServerContext* ctx = &context;
    router.Add("GET", "/ope/ServerConfig.php", kServiceListeners,
               [ctx](const RouteRequest& request, Answer& answer) {
                   std::vector<std::string> fields;
                   if (!ReadText(request, fields, answer)) return;
                   // The size is tested first, which keeps the indexes in range. Keys are matched
                   // by position: "f|1|i|7|v|1.0.0|" passes, the same pairs with "v" before "i" do
                   // not, and a refused request is not recorded.
                   if (fields.size() != 6 || fields[1] != "1" || fields[2] != "i" || !IsDigits(fields[3]) ||
                       fields[4] != "v" || fields[5].empty())
                       return answer.Text(400, "not a configuration request: f|1|i|<id>|v|<version>|");
                   Record(*ctx, "config", fields, request);
                   // Each pair follows the fixed head as key and value:
                   // "f|1|r|s|VonderURL|...|type|1|VonderPHPVerNo|1|latest|1.0.0|min|1.0.0|" with
                   // the default table.
                   std::string reply = "f|1|r|s|";
                   for (const auto& [key, value] : ConfigEntries(*ctx, request))
                       reply += key + "|" + value + "|";
                   answer.Text(200, reply);
               });
    router.Add("GET", kCommunityPath, kServiceListeners, [ctx](const RouteRequest& request, Answer& answer) {
        std::vector<std::string> fields;
        bool open = false;
        if (!ReadText(request, fields, answer, open)) return;
        // Recorded before an answer is looked for, so a test also finds the requests that end in a
        // 404 or that a script leaves unanswered.
        Record(*ctx, "community", fields, request, open);
        SqlRow script;
        if (!TakeScript(*ctx, std::stoll(fields[1]), script)) {
            if (!community::AnswerFunction(*ctx, request, fields, answer))
                answer.Text(404, "no answer for function " + fields[1]);
            return;
        }
        // The indexes follow the column order of the select in TakeScript: 0 is the id, 1 the
        // reply, 2 the delay, 3 no_answer, 4 close. Changing that select means changing these
        // lines.
        answer.Text(200, SqlText(script[1]));
        answer.delayMillis = IntOf(script[2]);
        answer.hold = IntOf(script[3]) != 0;
        answer.close = IntOf(script[4]) != 0;
    });
    AddControlRoutes(router, ctx);
    community::AddSeedRoute(router, context);
    // Serves the avatars under "/<table>/<name>", the path that AvatarUrl puts into its answers.
    AddByteStoreRoutes(router, context, community::kAvatarStore);
}

}  // namespace larkserver
