// The feeds service: the game's news feed, one document per date and
// language as the control interface seeds it (any text; the game's are
// XML), and the promotions shown to a client's players, a JSON list the
// control interface seeds per client. Both need a token, for "feeds" and
// "promos".
#include "server/core/Codec.h"
#include "server/routes/Auth.h"
#include "server/routes/Routes.h"

namespace larkserver {

namespace {

// Counts in a form or query: up to 9 decimal digits.
constexpr std::size_t kCountDigits = 9;
constexpr const char* kDefaultLanguage = "en";

// Tests for exactly `count` ASCII digits. The fixed width matters as much as the digits, because
// stored dates are compared as text.
bool Digits(const std::string& text, std::size_t count) {
    if (text.size() != count) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// A missing `lang` and an empty one both mean "en". Only the feed lookups use this default;
// promotions read the query themselves, since there no language means no filter.
std::string Language(const RouteRequest& request) {
    const std::string* lang = request.Query("lang");
    return lang != nullptr && !lang->empty() ? *lang : kDefaultLanguage;
}

// The feed of one date, or the latest one when `date` is empty.
void AnswerFeed(ServerContext& context, const RouteRequest& request, const std::string& date,
                Answer& answer) {
    TokenOwner owner;
    // On a refusal the check has been handed the answer, so nothing more is written here. The
    // store is read only after it passes.
    if (!CheckAccessToken(context, request, "feeds", owner, answer)) return;
    std::vector<SqlRow> rows;
    std::string error;
    // Dates are stored as "YYYY/MM/DD", so descending text order is newest first and LIMIT 1 picks
    // the latest. Both statements match the language exactly: a date held only in "en" gives no
    // row for "fr", and no other language is tried.
    const bool read =
        date.empty() ? context.store.Run(
                           "SELECT document FROM feed_documents WHERE lang = ?1 ORDER BY date DESC LIMIT 1",
                           {Language(request)}, &rows, error)
                     : context.store.Run("SELECT document FROM feed_documents WHERE date = ?1 AND lang = ?2",
                                         {date, Language(request)}, &rows, error);
    if (!read) return answer.Text(500, error);
    if (rows.empty()) return Refuse(answer, 404, "no feed");
    answer.Text(200, SqlText(rows[0][0]), "application/xml");
}

// The language of a promotion sits inside its JSON text, so SQL can select only by client.
// Language and limit are therefore applied row by row afterwards, in seeded order.
void AnswerPromotions(ServerContext& context, const RouteRequest& request, Answer& answer) {
    TokenOwner owner;
    if (!CheckAccessToken(context, request, "promos", owner, answer)) return;
    const std::string* client = request.Query("client_id");
    const std::string* limitText = request.Query("limit");
    // Stays 0 when the query has no limit, so "limit=0" and no limit at all both give the whole
    // list.
    uint64_t limit = 0;  // none
    if (client == nullptr || client->empty()) return Refuse(answer, 400, "client_id missing");
    if (limitText != nullptr && !ReadDecimal(*limitText, kCountDigits, limit))
        return Refuse(answer, 400, "limit is a decimal count");
    const std::string* lang = request.Query("lang");
    std::vector<SqlRow> rows;
    std::string error;
    if (!context.store.Run("SELECT promotion FROM promotions WHERE client = ?1 ORDER BY position", {*client},
                           &rows, error))
        return answer.Text(500, error);
    // Made an array up front, so that a client without promotions gets [] and not null.
    Json::Value list(Json::arrayValue);
    for (const SqlRow& row : rows) {
        Json::Value promotion;
        std::string ignored;
        // A row that doesn't read as a JSON object is passed over rather than failing the whole
        // list. The object test must come before the lookup of "lang" below.
        if (!ReadJson(SqlText(row[0]), promotion, ignored) || !promotion.isObject()) continue;
        // A promotion in one language is shown in that language only.
        const Json::Value& only = promotion["lang"];
        // For lang=fr, a promotion with "lang":"fr" or with no "lang" stays and one with "de" is
        // dropped. Without a language in the query all of them stay.
        if (only.isString() && lang != nullptr && !lang->empty() && only.asString() != *lang) continue;
        // Comes after the language filter, so the limit counts promotions shown, not rows read.
        // With limit=2 and lang=fr, rows de, fr, fr, en skip the first, append two and stop at the
        // fourth.
        if (limit != 0 && list.size() >= limit) break;
        list.append(promotion);
    }
    answer.Json(200, list);
}

// Replaces the client's whole list; an empty array leaves the client with none.
void PutPromotions(ServerContext& context, const RouteRequest& request, Answer& answer) {
    Json::Value body;
    std::string error;
    if (!ReadJson(request.logged.body, body, error) || !body.isObject() || !body["promotions"].isArray())
        return Refuse(answer, 400, "the body must be {\"promotions\":[{...}, ...]}");
    const Json::Value& promotions = body["promotions"];
    // All entries are checked before the store is touched, so one bad entry leaves the old list as
    // it was.
    for (const Json::Value& promotion : promotions)
        if (!promotion.isObject()) return Refuse(answer, 400, "each promotion is an object");
    const std::string& client = request.params.at("client");
    const bool ok = context.store.Transaction(
        [&](std::string& failure) {
            // The old rows must go first: positions start again at 0 and would collide with them
            // on the primary key (client, position).
            if (!context.store.Run("DELETE FROM promotions WHERE client = ?1", {client}, nullptr, failure))
                return false;
            // The index in the posted array becomes the position, which is the order
            // AnswerPromotions reads back.
            int64_t position = 0;
            for (const Json::Value& promotion : promotions)
                if (!context.store.Run(
                        "INSERT INTO promotions(client, position, promotion) VALUES (?1, ?2, ?3)",
                        {client, position++, WriteJson(promotion)}, nullptr, failure))
                    return false;
            return true;
        },
        error);
    if (!ok) return answer.Text(500, error);
    answer.Json(200, Json::Value(Json::objectValue));
}

}  // namespace

// The key (date, lang) lets a PUT of the same date and language replace the document, and (client,
// position) gives each place in a client's list one promotion.
std::vector<SchemaStep> FeedSchema() {
    return {
        {1500, "feed documents",
         "CREATE TABLE feed_documents(date TEXT NOT NULL, lang TEXT NOT NULL, document BLOB NOT NULL, "
         "PRIMARY KEY(date, lang));"},
        {1501, "promotions",
         "CREATE TABLE promotions(client TEXT NOT NULL, position INTEGER NOT NULL, promotion TEXT NOT NULL, "
         "PRIMARY KEY(client, position));"},
    };
}

void AddFeedRoutes(Router& router, ServerContext& context) {
    // The handlers copy this pointer, not the context, so the context has to outlive the router's
    // use of them.
    ServerContext* ctx = &context;
    const std::string dated = "/feeds/{year}/{month}/{day}";
    // Builds the stored form of a date, as "2024/03/09". PUT and GET share it so that a lookup
    // matches what was written.
    const auto date = [](const RouteRequest& request) {
        return request.params.at("year") + "/" + request.params.at("month") + "/" + request.params.at("day");
    };
    // The empty date asks AnswerFeed for the latest feed.
    router.Add("GET", "/feeds", kHttpsListener,
               [ctx](const RouteRequest& request, Answer& answer) { AnswerFeed(*ctx, request, {}, answer); });
    router.Add("GET", dated, kHttpsListener, [ctx, date](const RouteRequest& request, Answer& answer) {
        AnswerFeed(*ctx, request, date(request), answer);
    });
    router.Add("GET", "/promos", kHttpsListener, [ctx](const RouteRequest& request, Answer& answer) {
        AnswerPromotions(*ctx, request, answer);
    });

    router.Add("PUT", dated, kControlListener, [ctx, date](const RouteRequest& request, Answer& answer) {
        const std::string* lang = request.Query("lang");
        // Two-digit months and days keep text order equal to date order: "2024/9/1" would sort
        // after "2024/10/1" and pass for the latest. The language must be named here; the "en"
        // default applies to reading only.
        if (!Digits(request.params.at("year"), 4) || !Digits(request.params.at("month"), 2) ||
            !Digits(request.params.at("day"), 2) || lang == nullptr || lang->empty())
            return Refuse(answer, 400, "PUT /feeds/YYYY/MM/DD?lang=LANG with the document as the body");
        std::string error;
        if (!ctx->store.Run("INSERT OR REPLACE INTO feed_documents(date, lang, document) VALUES (?1, ?2, ?3)",
                            {date(request), *lang, request.logged.body}, nullptr, error))
            return answer.Text(500, error);
        answer.Json(200, Json::Value(Json::objectValue));
    });
    router.Add("PUT", "/promos/{client}", kControlListener,
               [ctx](const RouteRequest& request, Answer& answer) { PutPromotions(*ctx, request, answer); });
}

}  // namespace larkserver
