// The messaging service: push endpoints per account and transport, and
// messages kept per recipient account and transport until fetched. Every
// route wants a token with the scope "message". A message's "from" is the
// sender's credential as its token gives it, never a field of the request;
// customer care ("secured", which credits money in the game) is posted
// through the control interface only, and the customer-care name goes only
// on messages of a token holding "customer_care" (a credential the control
// interface seeded so). No push is sent. A fetch may delete what it
// answered at once ("delete=1", older clients); the game fetches without
// and deletes by id what it kept.
#include <openssl/evp.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uspoof.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "server/core/Clock.h"
#include "server/core/Codec.h"
#include "server/routes/Auth.h"
#include "server/routes/Routes.h"

namespace larkserver {

namespace {

constexpr const char* kScope = "message";
constexpr const char* kTransports[] = {"c2dm", "apns", "inbox", "secured", "wns", "mpns", "gcm"};
constexpr const char* kCustomerCare = "secured";
constexpr const char* kCustomerCareScope = "customer_care";
constexpr const char* kCustomerCareName = "Customer care";
constexpr std::size_t kMaxBodyBytes = 64u << 10;
// A client's own id of a send, so that a retry is kept once.
constexpr const char* kMessageIdField = "message_id";
constexpr std::size_t kMaxMessageIdBytes = 128;
constexpr std::size_t kMaxDeletedIds = 500;
// The texts of a fetched message; a parameter of one of these names is dropped.
constexpr const char* kTextNames[] = {"from", "from_name", "to", "reply_to", "body", "label", "id", "date"};

bool IsTransport(const std::string& name) {
    for (const char* transport : kTransports)
        if (name == transport) return true;
    return false;
}

bool IsTextName(const std::string& name) {
    for (const char* text : kTextNames)
        if (name == text) return true;
    return false;
}

// Names that read as customer care's: compared after NFKC with case folded,
// letters and digits only (spaces and marks dropped), then through ICU's
// confusables skeleton, so that look-alike letters of other scripts and
// full-width forms read as the Latin ones they imitate.
class ReservedNames {
public:
    ReservedNames() {
        UErrorCode status = U_ZERO_ERROR;
        m_checker = uspoof_open(&status);
        if (U_FAILURE(status)) {
            uspoof_close(m_checker);
            m_checker = nullptr;
        }
        m_reserved = Folded(kCustomerCareName);
    }
    ~ReservedNames() { uspoof_close(m_checker); }
    ReservedNames(const ReservedNames&) = delete;
    ReservedNames& operator=(const ReservedNames&) = delete;

    // Whether `name` (UTF-8) reads as customer care's. Without ICU's data
    // every name that is not plain ASCII letters, digits and spaces counts.
    bool NamesCustomerCare(const std::string& name) const {
        const icu::UnicodeString folded = Folded(name);
        if (m_checker == nullptr || m_reserved.isBogus())
            return folded.isBogus() || !IsPlain(name) || folded == icu::UnicodeString("customercare");
        return !folded.isBogus() && folded == m_reserved;
    }

private:
    static bool IsPlain(const std::string& name) {
        for (const char c : name)
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' '))
                return false;
        return true;
    }
    // Letters and digits only (marks dropped), case folded.
    static icu::UnicodeString Kept(const icu::UnicodeString& text) {
        icu::UnicodeString kept;
        for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
            const UChar32 c = text.char32At(i);
            if (u_isalnum(c)) kept.append(u_foldCase(c, U_FOLD_CASE_DEFAULT));
        }
        return kept;
    }
    // The comparable form; bogus when ICU fails.
    icu::UnicodeString Folded(const std::string& name) const {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCCasefoldInstance(status);
        icu::UnicodeString kept;
        if (U_SUCCESS(status)) kept = Kept(nfkc->normalize(icu::UnicodeString::fromUTF8(name), status));
        if (m_checker != nullptr && U_SUCCESS(status)) {
            icu::UnicodeString skeleton;
            uspoof_getSkeletonUnicodeString(m_checker, 0, kept, skeleton, &status);
            // The skeleton is decomposed and may give capitals ("0" reads as
            // "O"): its marks dropped and its case folded once more.
            kept = Kept(skeleton);
        }
        if (U_FAILURE(status)) kept.setToBogus();
        return kept;
    }

    USpoofChecker* m_checker = nullptr;
    icu::UnicodeString m_reserved;
};

// A digest of what a send asks for, to tell a retry from another send under the same id.
std::string SendDigest(const std::vector<std::string>& parts) {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_DigestInit_ex(context, EVP_sha256(), nullptr);
    for (const std::string& part : parts) {
        const std::string length = std::to_string(part.size()) + ":";
        EVP_DigestUpdate(context, length.data(), length.size());
        EVP_DigestUpdate(context, part.data(), part.size());
    }
    EVP_DigestFinal_ex(context, digest, &size);
    EVP_MD_CTX_free(context);
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < size; ++i) {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 15];
    }
    return hex;
}

struct Message {
    std::string sender, senderName, replyTo, body, label;
    std::string clientId, digest;           // the sender's id of the send and its digest; empty: none
    Json::Value params{Json::objectValue};  // texts only
    int64_t delaySeconds = 0;
};

// The texts and parameters of a message object; false with the reason.
bool ReadMessage(const Json::Value& json, Message& message, std::string& error) {
    if (!json.isObject()) {
        error = "a message is a JSON object";
        return false;
    }
    const struct {
        const char* name;
        std::string* text;
    } texts[] = {{"from_name", &message.senderName},
                 {"reply_to", &message.replyTo},
                 {"body", &message.body},
                 {"label", &message.label}};
    for (const auto& member : texts) {
        const Json::Value& value = json[member.name];
        if (value.isNull()) continue;
        if (!value.isString()) {
            error = std::string("\"") + member.name + "\" is a text";
            return false;
        }
        *member.text = value.asString();
    }
    const Json::Value& params = json["params"];
    if (!params.isNull() && !params.isObject()) {
        error = "\"params\" is an object of texts";
        return false;
    }
    for (const std::string& name : params.getMemberNames()) {
        if (!params[name].isString()) {
            error = "\"params\" is an object of texts";
            return false;
        }
        message.params[name] = params[name];
    }
    return true;
}

// Stores the message for `account`; a labelled one first replaces the
// account's unread message of that label. A message with the sender's id of
// a send kept before is not stored again: 0 for a repeat of that send, with
// 409 answered for another send under the same id. The new id, or -1 (500
// answered).
int64_t Deliver(ServerContext& context, int64_t account, const std::string& recipient,
                const std::string& transport, const Message& message, Answer& answer) {
    const int64_t now = context.clock.NowMillis();
    int64_t id = -1;
    bool repeat = false;
    bool other = false;
    std::string error;
    const bool ok = context.store.Transaction(
        [&](std::string& failure) {
            if (!message.clientId.empty()) {
                std::vector<SqlRow> kept;
                if (!context.store.Run(
                        "SELECT digest FROM messaging_sends WHERE sender = ?1 AND client_id = ?2",
                        {message.sender, message.clientId}, &kept, failure))
                    return false;
                if (!kept.empty()) {
                    repeat = SqlText(kept[0][0]) == message.digest;
                    other = !repeat;
                    return true;
                }
                if (!context.store.Run(
                        "INSERT INTO messaging_sends(sender, client_id, digest, sent_ms) VALUES "
                        "(?1, ?2, ?3, ?4)",
                        {message.sender, message.clientId, message.digest, now}, nullptr, failure))
                    return false;
            }
            if (!message.label.empty() &&
                !context.store.Run("DELETE FROM messaging_messages WHERE account = ?1 AND transport = ?2 AND "
                                   "label = ?3 AND fetched = 0",
                                   {account, transport, message.label}, nullptr, failure))
                return false;
            std::vector<SqlRow> rows;
            if (!context.store.Run("INSERT INTO messaging_messages(account, transport, recipient, sender, "
                                   "sender_name, reply_to, "
                                   "body, label, params, sent_ms, deliver_ms) VALUES (?1, ?2, ?3, ?4, ?5, "
                                   "?6, ?7, ?8, ?9, ?10, "
                                   "?11) RETURNING id",
                                   {account, transport, recipient, message.sender, message.senderName,
                                    message.replyTo, message.body, message.label, WriteJson(message.params),
                                    now, now + message.delaySeconds * 1000},
                                   &rows, failure) ||
                rows.empty())
                return false;
            const int64_t* made = std::get_if<int64_t>(&rows[0][0]);
            id = made != nullptr ? *made : -1;
            return id > 0;
        },
        error);
    if (!ok) {
        answer.Text(500, error);
        return -1;
    }
    if (other) Refuse(answer, 409, "this message id was sent with another message");
    return repeat || other ? 0 : id;
}

// The recipient's account, or 0 with 404 (-1 with 500) answered; the
// transport and the body's size checked.
int64_t Recipient(ServerContext& context, const std::string& transport, const std::string& recipient,
                  const Message& message, Answer& answer) {
    if (!IsTransport(transport)) {
        Refuse(answer, 404, "no such transport");
        return 0;
    }
    if (message.body.size() > kMaxBodyBytes) {
        Refuse(answer, 413, "a body of more than 64 KiB");
        return 0;
    }
    const int64_t account = AccountOfCredential(context.store, recipient);
    if (account < 0) answer.Text(500, "the accounts could not be read");
    if (account == 0) Refuse(answer, 404, "no such recipient");
    return account;
}

// A decimal count of seconds, at least 0.
bool ReadDelay(const std::string& text, int64_t& seconds) {
    seconds = 0;
    if (text.size() > 9) return false;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        seconds = seconds * 10 + (c - '0');
    }
    return true;
}

void Send(ServerContext& context, const ReservedNames& names, const RouteRequest& request, Answer& answer) {
    TokenOwner sender;
    if (!CheckAccessToken(context, request, kScope, sender, answer)) return;
    const std::string& transport = request.params.at("transport");
    if (transport == kCustomerCare) return Refuse(answer, 403, "customer care is not sent by players");
    Json::Value json;
    Message message;
    std::string error;
    if (!ReadJson(RequestField(request, "message"), json, error) || !ReadMessage(json, message, error))
        return Refuse(answer, 400, error);
    if (!ReadDelay(RequestField(request, "delay"), message.delaySeconds))
        return Refuse(answer, 400, "\"delay\" is a count of seconds");
    message.sender = sender.credential;
    if (message.replyTo.empty()) message.replyTo = sender.credential;
    if (std::binary_search(sender.scopes.begin(), sender.scopes.end(), kCustomerCareScope))
        message.senderName = kCustomerCareName;
    else if (names.NamesCustomerCare(message.senderName))
        return Refuse(answer, 403, "the customer-care name is customer care's own");
    const std::string replaceLabel = RequestField(request, "replace_label");
    if (!replaceLabel.empty()) message.label = replaceLabel;
    const std::string& recipient = request.params.at("recipient");
    message.clientId = RequestField(request, kMessageIdField);
    if (message.clientId.size() > kMaxMessageIdBytes)
        return Refuse(answer, 400, "a \"message_id\" of more than 128 bytes");
    if (!message.clientId.empty())
        message.digest = SendDigest({transport, recipient, RequestField(request, "message"),
                                     RequestField(request, "delay"), replaceLabel});
    const int64_t account = Recipient(context, transport, recipient, message, answer);
    if (account <= 0) return;
    // A repeat of a send kept before gets the answer the first had.
    if (Deliver(context, account, recipient, transport, message, answer) >= 0 && answer.status != 409)
        answer.Json(200, Json::Value(Json::objectValue));
}

void Fetch(ServerContext& context, const RouteRequest& request, Answer& answer) {
    TokenOwner caller;
    if (!CheckAccessToken(context, request, kScope, caller, answer)) return;
    const std::string& transport = request.params.at("transport");
    if (!IsTransport(transport)) return Refuse(answer, 404, "no such transport");
    const bool remove = RequestField(request, "delete") == "1";
    const int64_t now = context.clock.NowMillis();
    std::vector<SqlRow> rows;
    std::string error;
    // Exactly the messages answered are deleted or marked read.
    const std::string where = " WHERE account = ?1 AND transport = ?2 AND deliver_ms <= ?3";
    const bool ok = context.store.Transaction(
        [&](std::string& failure) {
            return context.store.Run(
                       "SELECT sender, sender_name, recipient, reply_to, body, label, id, sent_ms, "
                       "params FROM messaging_messages" +
                           where + " ORDER BY deliver_ms, id",
                       {caller.account, transport, now}, &rows, failure) &&
                   context.store.Run(remove ? "DELETE FROM messaging_messages" + where
                                            : "UPDATE messaging_messages SET fetched = 1" + where,
                                     {caller.account, transport, now}, nullptr, failure);
        },
        error);
    if (!ok) return answer.Text(500, error);
    Json::Value messages(Json::arrayValue);
    for (const SqlRow& row : rows) {
        Json::Value item(Json::objectValue);
        const int64_t* sent = std::get_if<int64_t>(&row[7]);
        const std::string texts[] = {SqlText(row[0]), SqlText(row[1]),
                                     SqlText(row[2]), SqlText(row[3]),
                                     SqlText(row[4]), SqlText(row[5]),
                                     SqlText(row[6]), sent != nullptr ? HttpDate(*sent) : std::string()};
        for (std::size_t i = 0; i < std::size(kTextNames); ++i)
            if (!texts[i].empty()) item[kTextNames[i]] = texts[i];
        Json::Value params;
        std::string ignored;
        if (ReadJson(SqlText(row[8]), params, ignored) && params.isObject())
            for (const std::string& name : params.getMemberNames())
                if (!IsTextName(name)) item[name] = params[name];
        messages.append(item);
    }
    answer.Json(200, messages);
}

// Deletes the caller's messages of a transport whose ids "ids" lists
// (decimal, comma-separated), once the game kept what they gave; ids of
// other accounts or transports, or already gone, are skipped.
void Delete(ServerContext& context, const RouteRequest& request, Answer& answer) {
    TokenOwner caller;
    if (!CheckAccessToken(context, request, kScope, caller, answer)) return;
    const std::string& transport = request.params.at("transport");
    if (!IsTransport(transport)) return Refuse(answer, 404, "no such transport");
    const std::string list = RequestField(request, "ids");
    std::vector<int64_t> ids;
    std::size_t start = 0;
    while (start <= list.size() && ids.size() <= kMaxDeletedIds) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        const std::string id = list.substr(start, comma - start);
        if (id.empty() || id.size() > 18 ||
            !std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return Refuse(answer, 400, "\"ids\" lists message ids, comma-separated");
        ids.push_back(std::stoll(id));
        start = comma + 1;
    }
    if (ids.size() > kMaxDeletedIds) return Refuse(answer, 400, "more than 500 ids");
    int64_t deleted = 0;
    std::string error;
    const bool ok = context.store.Transaction(
        [&](std::string& failure) {
            for (const int64_t id : ids) {
                std::vector<SqlRow> rows;
                if (!context.store.Run("DELETE FROM messaging_messages WHERE id = ?1 AND account = ?2 AND "
                                       "transport = ?3 RETURNING id",
                                       {id, caller.account, transport}, &rows, failure))
                    return false;
                deleted += static_cast<int64_t>(rows.size());
            }
            return true;
        },
        error);
    if (!ok) return answer.Text(500, error);
    Json::Value reply(Json::objectValue);
    reply["deleted"] = Json::Int64(deleted);
    answer.Json(200, reply);
}

void SetEndpoint(ServerContext& context, const RouteRequest& request, bool remove, Answer& answer) {
    TokenOwner caller;
    if (!CheckAccessToken(context, request, kScope, caller, answer)) return;
    const std::string& transport = request.params.at("transport");
    if (!IsTransport(transport)) return Refuse(answer, 404, "no such transport");
    std::vector<SqlRow> rows;
    std::string error;
    if (remove) {
        if (!context.store.Run("DELETE FROM messaging_endpoints WHERE account = ?1 AND transport = ?2 "
                               "RETURNING endpoint",
                               {caller.account, transport}, &rows, error))
            return answer.Text(500, error);
        if (rows.empty()) return Refuse(answer, 404, "no endpoint of this transport");
        return answer.Json(200, Json::Value(Json::objectValue));
    }
    const std::string endpoint = RequestField(request, "endpoint");
    if (endpoint.empty()) return Refuse(answer, 400, "an endpoint is needed");
    if (!context.store.Run("INSERT OR REPLACE INTO messaging_endpoints(account, transport, endpoint, "
                           "updated_ms) VALUES (?1, ?2, ?3, ?4)",
                           {caller.account, transport, endpoint, context.clock.NowMillis()}, nullptr, error))
        return answer.Text(500, error);
    answer.Json(200, Json::Value(Json::objectValue));
}

// The control interface's post: any transport, "from" as given (customer
// care without one: the online settings' sender).
void Post(ServerContext& context, const RouteRequest& request, Answer& answer) {
    Json::Value json;
    Message message;
    std::string error;
    if (!ReadJson(request.logged.body, json, error) || !ReadMessage(json, message, error))
        return Refuse(answer, 400, error);
    const Json::Value& from = json["from"];
    const Json::Value& delay = json["delay"];
    if ((!from.isNull() && !from.isString()) ||
        (!delay.isNull() && !(delay.isIntegral() && delay.asInt64() >= 0)))
        return Refuse(answer, 400, "\"from\" is a text, \"delay\" a count of seconds");
    const std::string& transport = request.params.at("transport");
    message.sender = from.isString() ? from.asString() : std::string();
    // Customer care posted without a sender comes from the one the online settings name.
    if (from.isNull() && transport == kCustomerCare) message.sender = context.shared.customerCareSender;
    message.delaySeconds = delay.isNull() ? 0 : delay.asInt64();
    const std::string& recipient = request.params.at("recipient");
    const int64_t account = Recipient(context, transport, recipient, message, answer);
    if (account <= 0) return;
    const int64_t id = Deliver(context, account, recipient, transport, message, answer);
    if (id <= 0) return;  // the control's posts carry no id of a send: never 0
    Json::Value reply(Json::objectValue);
    reply["id"] = Json::Int64(id);
    answer.Json(200, reply);
}

}  // namespace

std::vector<SchemaStep> MessagingSchema() {
    return {
        {3500, "messaging endpoints",
         "CREATE TABLE messaging_endpoints(account INTEGER NOT NULL, transport TEXT NOT NULL, endpoint TEXT "
         "NOT "
         "NULL, updated_ms INTEGER NOT NULL, PRIMARY KEY(account, transport));"},
        {3501, "messaging messages",
         "CREATE TABLE messaging_messages(id INTEGER PRIMARY KEY AUTOINCREMENT, account INTEGER NOT NULL, "
         "transport TEXT NOT NULL, recipient TEXT NOT NULL, sender TEXT NOT NULL, sender_name TEXT NOT NULL, "
         "reply_to TEXT NOT NULL, body TEXT NOT NULL, label TEXT NOT NULL, params TEXT NOT NULL, sent_ms "
         "INTEGER NOT NULL, deliver_ms INTEGER NOT NULL, fetched INTEGER NOT NULL DEFAULT 0);"
         "CREATE INDEX messaging_messages_recipient ON messaging_messages(account, transport, deliver_ms);"},
        // A sender's ids of its sends, kept after the message is fetched: a
        // retry arriving later still finds its first.
        {3502, "messaging sends",
         "CREATE TABLE messaging_sends(sender TEXT NOT NULL, client_id TEXT NOT NULL, digest TEXT NOT NULL, "
         "sent_ms INTEGER NOT NULL, PRIMARY KEY(sender, client_id)) WITHOUT ROWID;"},
    };
}

void AddMessagingRoutes(Router& router, ServerContext& context) {
    ServerContext* ctx = &context;
    auto names = std::make_shared<const ReservedNames>();
    router.Add(
        "POST", "/users/me/endpoints/{transport}/delete", kHttpsListener,
        [ctx](const RouteRequest& request, Answer& answer) { SetEndpoint(*ctx, request, true, answer); });
    router.Add(
        "POST", "/users/me/endpoints/{transport}", kHttpsListener,
        [ctx](const RouteRequest& request, Answer& answer) { SetEndpoint(*ctx, request, false, answer); });
    router.Add(
        "POST", "/messages/{transport}/{recipient}", kHttpsListener,
        [ctx, names](const RouteRequest& request, Answer& answer) { Send(*ctx, *names, request, answer); });
    router.Add("GET", "/messages/{transport}/me", kHttpsListener,
               [ctx](const RouteRequest& request, Answer& answer) { Fetch(*ctx, request, answer); });
    router.Add("POST", "/messages/{transport}/me/delete", kHttpsListener,
               [ctx](const RouteRequest& request, Answer& answer) { Delete(*ctx, request, answer); });
    router.Add("POST", "/messages/{transport}/{recipient}", kControlListener,
               [ctx](const RouteRequest& request, Answer& answer) { Post(*ctx, request, answer); });
}

}  // namespace larkserver
