// The social-graph service: a plain store of connections between accounts
// (friends and neighbours), connection requests, groups and their members,
// events with tournaments and awards, account profiles, walls with votes,
// the feed of an account and its connections, and trophies. The answers'
// bodies are this server's own (Routes.h); their statuses are the client's
// expectations: 200 for what was done or read, 404 for what is not there.
#include <cstdint>
#include <string>
#include <vector>

#include "server/core/Clock.h"
#include "server/core/Codec.h"
#include "server/routes/Auth.h"
#include "server/routes/Routes.h"
#include "server/routes/Storage.h"

namespace larkserver {

namespace {

// The digit limit handed to ReadDecimal throughout, for paging, member limits and ranks, but also
// for the ids of requests and posts.
constexpr std::size_t kCountDigits = 9;
constexpr const char* kSocial = "social";
// An extra to "social", not a replacement: AddConnection demands "social" first and then looks for
// this one.
constexpr const char* kOverride = "social_connection_override";
// The credential an account was first known by, as SQL over `account` (a
// column named with its table: the subquery has an "account" of its own).
std::string CredentialOf(const std::string& account) {
    // `account` is pasted into the statement as SQL, so it must be a column name or a placeholder
    // written in the code, never a text from a request. An account with several credentials shows
    // the one with the lowest rowid.
    return "(SELECT credential FROM auth_credentials WHERE account = " + account + " ORDER BY rowid LIMIT 1)";
}

const char* const kConnectionTypes[] = {"friend", "neighbor"};
// Only "open" changes what Member does: under each of the other three, the group's owner alone
// adds members.
const char* const kMembershipKinds[] = {"open", "owner_approved", "private", "member_approved"};
// The first segment of a wall's path. WallOwner turns "groups" and "events" into the table names
// social_groups and social_events, so a new word needs a table of that form or a branch there.
const char* const kWallOwners[] = {"accounts", "groups", "events", "game_objects"};

template <std::size_t N>
bool OneOf(const std::string& text, const char* const (&words)[N]) {
    for (const char* word : words)
        if (text == word) return true;
    return false;
}

// The body of an action that is done and has nothing to report.
const Json::Value kEmpty(Json::objectValue);

// The caller of a route: a valid token holding one of `scopes` (any valid
// token when empty); false with 401 or 403 answered.
bool Caller(ServerContext& context, const RouteRequest& request, std::vector<std::string> scopes,
            TokenOwner& owner, Answer& answer) {
    // On failure the answer is already written, so each handler returns without adding one.
    // `owner` is meant for use only after true.
    if (!CheckAccessToken(context, request, "", owner, answer)) return false;
    if (scopes.empty()) return true;
    // One shared scope is enough: {"social_event", "social"} admits a token that holds either. The
    // refusal below names the first of the list, so the main scope belongs there.
    for (const std::string& scope : scopes)
        for (const std::string& held : owner.scopes)
            if (held == scope) return true;
    Refuse(answer, 403, "the token lacks the scope " + scopes[0]);
    return false;
}

// Carries each statement of this service. A failure puts the 500 into the answer, and the handler
// has only to return. Values go in by number, ?1 being params[0]; `rows` is null where no result
// is wanted.
bool Run(ServerContext& context, const std::string& sql, const std::vector<SqlValue>& params,
         std::vector<SqlRow>* rows, Answer& answer) {
    // Handlers use one vector for several queries; clearing it keeps rows of an earlier one from
    // being taken for the new result.
    if (rows != nullptr) rows->clear();
    std::string error;
    if (context.store.Run(sql, params, rows, error)) return true;
    answer.Text(500, error);
    return false;
}

// NULL or a text reads as 0, which the group code takes as "no limit" for member_limit.
int64_t Number(const SqlValue& value) {
    const int64_t* number = std::get_if<int64_t>(&value);
    return number != nullptr ? *number : 0;
}

// "offset" and "limit" of the query (absent: 0, no limit); false with 400.
bool Paging(const RouteRequest& request, uint64_t& offset, uint64_t& limit, Answer& answer) {
    // An explicit limit=0 cannot be told from an absent one; Page takes both as all items.
    offset = limit = 0;
    const std::string offsetText = RequestField(request, "offset");
    const std::string limitText = RequestField(request, "limit");
    if ((!offsetText.empty() && !ReadDecimal(offsetText, kCountDigits, offset)) ||
        (!limitText.empty() && !ReadDecimal(limitText, kCountDigits, limit))) {
        Refuse(answer, 400, "offset and limit are decimal counts");
        return false;
    }
    return true;
}

// The items from `offset` on, at most `limit` (0: all).
Json::Value Page(const Json::Value& items, uint64_t offset, uint64_t limit) {
    // Paging works on the finished list, after the query. Offset 2 and limit 3 on ten items keep
    // the indexes 2, 3 and 4; an offset past the end gives an empty array.
    Json::Value page(Json::arrayValue);
    for (Json::ArrayIndex i = 0; i < items.size(); ++i)
        if (i >= offset && (limit == 0 || page.size() < limit)) page.append(items[i]);
    return page;
}

// The form fields a route does not name: a group's, member's or event's
// own fields, as an object merged into `fields`.
void MergeExtraFields(const RouteRequest& request, const std::vector<std::string>& named,
                      Json::Value& fields) {
    for (const auto& [name, value] : request.logged.formFields) {
        // The token travels among the form fields too; without this test it would be stored with
        // the object and shown to its readers.
        if (name.empty() || name == "access_token") continue;
        bool isNamed = false;
        for (const std::string& known : named) isNamed = isNamed || known == name;
        // A field sent again replaces its old value, and the fields the request does not mention
        // stay in `fields`.
        if (!isNamed) fields[name] = value;
    }
}

// Broken JSON and JSON that is no object both read as {}, so callers can merge into the result or
// index it without a check.
Json::Value ReadObject(const SqlValue& text) {
    Json::Value value;
    std::string ignored;
    if (!ReadJson(SqlText(text), value, ignored) || !value.isObject()) return Json::Value(Json::objectValue);
    return value;
}

// Connections and requests.

bool Connected(ServerContext& context, int64_t account, const std::string& type, int64_t other, bool& found,
               Answer& answer) {
    // The return value says whether the query ran, `found` whether the connection exists. Only the
    // first has written an answer; the caller answers for the second.
    std::vector<SqlRow> rows;
    if (!Run(context, "SELECT 1 FROM social_connections WHERE account = ?1 AND type = ?2 AND other = ?3",
             {account, type, other}, &rows, answer))
        return false;
    found = !rows.empty();
    return true;
}

// Both directions at once.
bool Connect(ServerContext& context, int64_t account, const std::string& type, int64_t other,
             Answer& answer) {
    // One statement writes both rows, so a connection cannot end up one-sided: accounts 3 and 8
    // give (3, friend, 8) and (8, friend, 3). The primary key with OR IGNORE makes a repeated
    // connect change nothing.
    return Run(
        context,
        "INSERT OR IGNORE INTO social_connections(account, type, other) VALUES (?1, ?2, ?3), (?3, ?2, ?1)",
        {account, type, other}, nullptr, answer);
}

void AddConnection(ServerContext& context, const RouteRequest& request, Answer& answer) {
    TokenOwner caller;
    if (!Caller(context, request, {kSocial}, caller, answer)) return;
    const std::string& type = request.params.at("type");
    if (!OneOf(type, kConnectionTypes)) return Refuse(answer, 404, "no such connection type");
    // Zero or less ends the handler without an answer of its own, since OwnerAccount is handed
    // `answer` for that. The other users of OwnerAccount here follow the same rule.
    const int64_t other = OwnerAccount(context, RequestField(request, "target_credential"), caller, answer);
    if (other <= 0) return;
    if (other == caller.account) return Refuse(answer, 400, "an account is no connection of its own");
    // The override counts only together with a non-empty "required_approval", whose value is not
    // looked at; a token holding the scope but not sending the field still makes a request.
    bool overrides = false;
    for (const std::string& held : caller.scopes) overrides = overrides || held == kOverride;
    // An approval the caller may override connects at once; else the other account is asked.
    if (overrides && !RequestField(request, "required_approval").empty()) {
        if (!Connect(context, caller.account, type, other, answer)) return;
        return answer.Json(200, kEmpty);
    }
    std::vector<SqlRow> rows;
    // `type` is the kind of request and is fixed here, while the friend or neighbor goes into
    // `connection`. ListRequests filters by the first, AnswerRequest connects by the second.
    if (!Run(context,
             "INSERT INTO social_requests(sender, recipient, type, connection, status) VALUES (?1, ?2, "
             "'connection_approval', ?3, 'pending') RETURNING id",
             {caller.account, other, type}, &rows, answer))
        return;
    Json::Value made(Json::objectValue);
    made["request_id"] = std::to_string(rows.empty() ? 0 : Number(rows[0][0]));
    answer.Json(200, made);
}

// Reading and deleting share their checks, so a connection that is not there gives 404 in both
// cases.
void ConnectionOf(ServerContext& context, const RouteRequest& request, bool remove, Answer& answer) {
    TokenOwner caller;
    if (!Caller(context, request, {kSocial}, caller, answer)) return;
    const std::string& type = request.params.at("type");
    if (!OneOf(type, kConnectionTypes)) return Refuse(answer, 404, "no such connection type");
    const int64_t other = OwnerAccount(context, request.params.at("credential"), caller, answer);
    if (other <= 0) return;
    bool found = false;
    if (!Connected(context, caller.account, type, other, found, answer)) return;
    if (!found) return Refuse(answer, 404, "not connected");
    // Takes out both rows that Connect wrote. Deleting the caller's row alone would leave the
    // caller in the other account's list.
    if (remove && !Run(context,
                       "DELETE FROM social_connections WHERE type = ?2 AND ((account = ?1 AND other = ?3) OR "
                       "(account = ?3 AND other = ?1))",
                       {caller.account, type, other}, nullptr, answer))
        return;
    answer.Json(200, kEmpty);
}

// An empty `type` lists the connections of both kinds; another one must be a known word.
void ListConnections(ServerContext& context, const RouteRequest& request, const std::string& type,
                     Answer& answer) {
    TokenOwner caller;
    if (!Caller(context, request, {kSocial}, caller, answer)) return;
    if (!type.empty() && !OneOf(type, kConnectionTypes))
        return Refuse(answer, 404, "no such connection type");
    uint64_t offset = 0, limit = 0;
    if (!Paging(request, offset, limit, answer)) return;
    std::vector<SqlRow> rows;
    // The form (?2 = '' OR type = ?2) switches a filter off when its text is empty, and the other
    // lists use it as well. The order by rowid is what gives offset and limit a steady meaning
    // between calls.
    if (!Run(
            context,
            "SELECT " + CredentialOf("other") +
                ", type FROM social_connections WHERE account = ?1 AND (?2 = '' OR type = ?2) ORDER BY rowid",
            {caller.account, type}, &rows, answer))
        return;
    Json::Value items(Json::arrayValue);
    for (const SqlRow& row : rows) {
        Json::Value item(Json::objectValue);
        item["credential"] = SqlText(row[0]);
        item["type"] = SqlText(row[1]);
        items.append(item);
    }
    answer.Json(200, Page(items, offset, limit));
}

// The accounts the control interface declared friends of the credential on
// its network, connected to the caller when they have accounts here.
void Import(ServerContext& context, const RouteRequest& request, const std::string& type, Answer& answer) {
    TokenOwner caller;
    if (!Caller(context, request, {kSocial}, caller, answer)) return;
    if (!OneOf(type, kConnectionTypes)) return Refuse(answer, 404, "no such connection type");
    const std::string from = RequestField(request, "from_credential");
    std::vector<SqlRow> rows;
    if (!Run(context, "SELECT secret_hash, friends FROM social_imports WHERE credential = ?1", {from}, &rows,
             answer))
        return;
    if (rows.empty()) return Refuse(answer, 404, "no such network account");
    // PutImports keeps the secret as its hash, so the given one is hashed in the same way before
    // the comparison.
    if (SqlText(rows[0][0]) != Sha256Hex(RequestField(request, "secret")))
        return Refuse(answer, 401, "a wrong secret");
    Json::Value friends;
    std::string ignored;
    ReadJson(SqlText(rows[0][1]), friends, ignored);
    Json::Value items(Json::arrayValue);
    for (const Json::Value& name : friends) {
        // Names are looked up now and not when the list was declared, so an account created in
        // between is found. Names without an account, entries that are no text and the caller
        // itself are passed over without an error.
        const int64_t other = name.isString() ? AccountOfCredential(context.store, name.asString()) : 0;
        if (other <= 0 || other == caller.account) continue;
        // Connect ignores a connection that exists, so importing twice adds no rows, yet the
        // answer lists the same friends again.
        if (!Connect(context, caller.account, type, other, answer)) return;
        Json::Value item(Json::objectValue);
        item["credential"] = name.asString();
        item["type"] = type;
        items.append(item);
    }
    answer.Json(200, items);
}

// One query serves both sides: `sent` selects the caller as sender, otherwise as recipient. The
// filter by status is for received requests only, and a sent list takes its type from the field
// "request_type" instead of the path.
void ListRequests(ServerContext& context, const RouteRequest& request, bool sent, const std::string& pathType,
                  Answer& answer) {
    TokenOwner caller;
    if (!Caller(context, request, {kSocial}, caller, answer)) return;
    uint64_t offset = 0, limit = 0;
    if (!Paging(request, offset, limit, answer)) return;
    const std::string type = sent ? RequestField(request, "request_type") : pathType;
    const std::string status = sent ? std::string() : RequestField(request, "status");
    std::vector<SqlRow> rows;
    if (!Run(context,
             "SELECT id, type, connection, " + CredentialOf("sender") + ", " + CredentialOf("recipient") +
                 ", status FROM social_requests WHERE " + (sent ? "sender" : "recipient") +
                 " = ?1 AND (?2 = '' OR type = ?2) AND (?3 = '' OR status = ?3) ORDER BY id",
             {caller.account, type, status}, &rows, answer))
        return;
    Json::Value items(Json::arrayValue);
    // The names pair with the selected columns by position, and the loop below runs over the row's
    // columns, so a column added to the query needs a name here.
    const char* names[] = {"id", "type", "connection", "from", "to", "status"};
    for (const SqlRow& row : rows) {
        Json::Value item(Json::objectValue);
        for (std::size_t i = 0; i < row.size(); ++i) item[names[i]] = SqlText(row[i]);
        items.append(item);
    }
    answer.Json(200, Page(items, offset, limit));
}

// The recipient answers a pending request; its sender cancels one.
void AnswerRequest(ServerContext& context, const RouteRequest& request, const std::string& action,
                   Answer& answer) {
    // Handles accept, reject, ignore and cancel in one course: find the pending request, check
    // whose it is, connect on accept, then store the new status.
    TokenOwner caller;
    // A cancel asks no scope.
    if (!Caller(context, request,
                action == "cancel" ? std::vector<std::string>{} : std::vector<std::string>{kSocial}, caller,
                answer))
        return;
    uint64_t id = 0;
    // An id that cannot be read names no request, hence 404 and not 400.
    if (!ReadDecimal(request.params.at("id"), kCountDigits, id))
        return Refuse(answer, 404, "no such request");
    std::vector<SqlRow> rows;
    // Only a pending request is found, so once it is answered or cancelled a second try gets 404
    // and cannot change the outcome.
    if (!Run(context,
             "SELECT sender, recipient, connection FROM social_requests WHERE id = ?1 AND status = 'pending'",
             {static_cast<int64_t>(id)}, &rows, answer))
        return;
    // Column 0 is the sender, who may cancel; column 1 is the recipient, who may do the rest. A
    // request of other accounts gets the same 404 as one that does not exist.
    const bool mine = !rows.empty() && Number(rows[0][action == "cancel" ? 0 : 1]) == caller.account;
    if (!mine) return Refuse(answer, 404, "no such request");
    const std::string status = action == "accept"   ? "accepted"
                               : action == "reject" ? "rejected"
                               : action == "ignore" ? "ignored"
                                                    : "cancelled";
    // Connecting comes before the status. If it fails, the request is still pending and can be
    // accepted again; if the update fails afterwards, a second accept meets a connection that
    // Connect simply ignores.
    if (action == "accept" &&
        !Connect(context, Number(rows[0][0]), SqlText(rows[0][2]), caller.account, answer))
        return;
    if (!Run(context, "UPDATE social_requests SET status = ?2 WHERE id = ?1",
             {static_cast<int64_t>(id), status}, nullptr, answer))
        return;
    answer.Json(200, kEmpty);
}

// Groups and members.

const std::vector<std::string> kGroupNames = {"name",         "category", "description",
                                              "member_limit", "group_id", "membership"};

// The callers read this row by position: 4 is the member limit, 5 the membership, 7 the extra
// fields, and 8 the owner's account number for permission checks, while 6 is the owner's
// credential for display. On false the answer is written.
bool GroupRow(ServerContext& context, const std::string& id, std::vector<SqlRow>& rows, Answer& answer) {
    if (!Run(context,
             "SELECT id, name, category, description, member_limit, membership, " + CredentialOf("owner") +
                 ", fields, owner FROM social_groups WHERE id = ?1",
             {id}, &rows, answer))
        return false;
    if (rows.empty()) Refuse(answer, 404, "no such group");
    return !rows.empty();
}

// Uses the columns 0 to 7, which GroupRow and SearchGroups select in the same order. GroupRow's
// ninth column, the owner's number, is not shown.
Json::Value GroupJson(const SqlRow& row) {
    Json::Value group(Json::objectValue);
    const char* names[] = {"id", "name", "category", "description"};
    for (std::size_t i = 0; i < 4; ++i) group[names[i]] = SqlText(row[i]);
    group["member_limit"] = static_cast<Json::Int64>(Number(row[4]));
    group["membership"] = SqlText(row[5]);
    group["owner"] = SqlText(row[6]);
    group["fields"] = ReadObject(row[7]);
    return group;
}

// A null `id` creates a group, any other updates that one. The checks of limit and membership come
// first for both, so a bad value changes nothing.
void WriteGroup(ServerContext& context, const RouteRequest& request, const std::string* id, Answer& answer) {
    TokenOwner caller;
    if (!Caller(context, request, {"social_group"}, caller, answer)) return;
    uint64_t limit = 0;
    const std::string limitText = RequestField(request, "member_limit");
    if (!limitText.empty() && !ReadDecimal(limitText, kCountDigits, limit))
        return Refuse(answer, 400, "member_limit is a decimal count");
    const std::string membership = RequestField(request, "membership");
    if (!membership.empty() && !OneOf(membership, kMembershipKinds))
        return Refuse(answer, 400, "no such membership");
    std::vector<SqlRow> rows;
    Json::Value fields(Json::objectValue);
    std::string groupId;
    if (id == nullptr) {
        groupId = RequestField(request, "group_id");
        if (groupId.empty()) {
            // In an empty table this gives "g1". The made id goes through the same existence check
            // as a chosen one, because a client may have named its own group "g5" before.
            if (!Run(context, "SELECT COALESCE(MAX(rowid), 0) + 1 FROM social_groups", {}, &rows, answer))
                return;
            groupId = "g" + std::to_string(Number(rows[0][0]));
        }
        if (!Run(context, "SELECT 1 FROM social_groups WHERE id = ?1", {groupId}, &rows, answer)) return;
        if (!rows.empty()) return Refuse(answer, 409, "the group exists");
        MergeExtraFields(request, kGroupNames, fields);
        // The group is inserted first and its owner then as its first member, so the owner counts
        // toward member_limit: a group with limit 1 is full from the start. The membership
        // defaults to "open".
        if (!Run(
                context,
                "INSERT INTO social_groups(id, name, category, description, member_limit, membership, owner, "
                "fields) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
                {groupId, RequestField(request, "name"), RequestField(request, "category"),
                 RequestField(request, "description"), static_cast<int64_t>(limit),
                 membership.empty() ? std::string("open") : membership, caller.account, WriteJson(fields)},
                nullptr, answer) ||
            !Run(context, "INSERT INTO social_members(group_id, account, fields) VALUES (?1, ?2, '{}')",
                 {groupId, caller.account}, nullptr, answer))
            return;
    } else {
        groupId = *id;
        if (!GroupRow(context, groupId, rows, answer)) return;
        // The comparison uses the account number in column 8, since an account can have more than
        // one credential.
        if (Number(rows[0][8]) != caller.account) return Refuse(answer, 403, "the group's owner changes it");
        fields = ReadObject(rows[0][7]);
        // The stored fields are the base, so the request replaces or adds only what it sends. In
        // the update below NULLIF turns an empty text into NULL and COALESCE then takes the stored
        // column; a limit of 0 likewise keeps the old one, so 20 stays 20.
        MergeExtraFields(request, kGroupNames, fields);
        // What the update leaves out stays.
        if (!Run(context,
                 "UPDATE social_groups SET name = COALESCE(NULLIF(?2, ''), name), category = "
                 "COALESCE(NULLIF(?3, "
                 "''), category), description = COALESCE(NULLIF(?4, ''), description), member_limit = CASE "
                 "WHEN "
                 "?5 = 0 THEN member_limit ELSE ?5 END, membership = COALESCE(NULLIF(?6, ''), membership), "
                 "fields = ?7 WHERE id = ?1",
                 {groupId, RequestField(request, "name"), RequestField(request, "category"),
                  RequestField(request, "description"), static_cast<int64_t>(limit), membership,
                  WriteJson(fields)},
                 nullptr, answer))
            return;
    }
    // Read again rather than put together from the request, so the answer shows the stored group
    // with its defaults and the values an update left alone.
    if (!GroupRow(context, groupId, rows, answer)) return;
    answer.Json(200, GroupJson(rows[0]));
}

void SearchGroups(ServerContext& context, const RouteRequest& request, Answer& answer) {
    TokenOwner caller;
    if (!Caller(context, request, {kSocial}, caller, answer)) return;
    uint64_t offset = 0, limit = 0;
    if (!Paging(request, offset, limit, answer)) return;
    std::vector<SqlRow> rows;
    // "keywords" is one text, not a list of words: instr looks for it as a whole, with upper and
    // lower case distinct, in the name or the description.
    if (!Run(context,
             "SELECT id, name, category, description, member_limit, membership, " + CredentialOf("owner") +
                 ", fields FROM social_groups WHERE (?1 = '' OR category = ?1) AND (?2 = '' OR instr(name, "
                 "?2) > 0 "
                 "OR instr(description, ?2) > 0) ORDER BY rowid",
             {RequestField(request, "category"), RequestField(request, "keywords")}, &rows, answer))
        return;
    Json::Value items(Json::arrayValue);
    for (const SqlRow& row : rows) items.append(GroupJson(row));
    answer.Json(200, Page(items, offset, limit));
}

// The member's account ("me" or TYPE:USER) of an existing group; 0 answered.
int64_t MemberOf(ServerContext& context, const RouteRequest& request, const std::string& credential,
                 const TokenOwner& caller, std::vector<SqlRow>& group, Answer& answer) {
    // The group is checked before the credential, so an unknown group is a 404 whatever the
    // credential. Its row stays in `group`, where Member reads limit, membership and owner.
    if (!GroupRow(context, request.params.at("group"), group, answer)) return 0;
    return OwnerAccount(context, credential, caller, answer);
}

Json::Value MemberJson(const std::string& group, const std::string& credential, const SqlValue& fields) {
    Json::Value member(Json::objectValue);
    member["group_id"] = group;
    member["credential"] = credential;
    member["fields"] = ReadObject(fields);
    return member;
}

// `action` is "add", "read", "delete" or, for the remaining case at the end, "fields". All of them
// first resolve the group and the account and look the membership up.
void Member(ServerContext& context, const RouteRequest& request, const std::string& action, Answer& answer) {
    TokenOwner caller;
    if (!Caller(context, request, {kSocial}, caller, answer)) return;
    std::vector<SqlRow> group;
    const bool adding = action == "add";
    // An add names the new member in the form; the other actions have it in the path.
    const std::string credential =
        adding ? RequestField(request, "credential") : request.params.at("credential");
    const int64_t account = MemberOf(context, request, credential, caller, group, answer);
    if (account <= 0) return;
    const std::string& groupId = request.params.at("group");
    std::vector<SqlRow> rows;
    // One lookup serves each action: a row found is a conflict for an add, and no row is a 404 for
    // the others.
    if (!Run(context,
             "SELECT fields, " + CredentialOf("social_members.account") +
                 " FROM social_members WHERE group_id = ?1 AND account = ?2",
             {groupId, account}, &rows, answer))
        return;
    if (adding) {
        if (!rows.empty()) return Refuse(answer, 409, "already a member");
        // 0 means no limit. The count is taken before the insert, so with a limit of 10 the tenth
        // member still enters, at a count of 9, and the eleventh is refused.
        const int64_t memberLimit = Number(group[0][4]);
        if (!Run(context, "SELECT COUNT(*) FROM social_members WHERE group_id = ?1", {groupId}, &rows,
                 answer))
            return;
        if (memberLimit > 0 && Number(rows[0][0]) >= memberLimit)
            return Refuse(answer, 409, "the group is full");
        // A group that is not open takes its members from its owner only.
        if (SqlText(group[0][5]) != "open" && Number(group[0][8]) != caller.account)
            return Refuse(answer, 403, "the group's owner adds its members");
        if (!Run(context, "INSERT INTO social_members(group_id, account, fields) VALUES (?1, ?2, '{}')",
                 {groupId, account}, nullptr, answer))
            return;
        return answer.Json(200, kEmpty);
    }
    if (rows.empty()) return Refuse(answer, 404, "not a member");
    // Reading ends here, before the check that follows, so a caller who is neither the member nor
    // the group's owner can read a membership but not change it.
    if (action == "read") return answer.Json(200, MemberJson(groupId, SqlText(rows[0][1]), rows[0][0]));
    if (account != caller.account && Number(group[0][8]) != caller.account)
        return Refuse(answer, 403, "a member or the group's owner changes a membership");
    if (action == "delete") {
        if (!Run(context, "DELETE FROM social_members WHERE group_id = ?1 AND account = ?2",
                 {groupId, account}, nullptr, answer))
            return;
        return answer.Json(200, kEmpty);
    }
    Json::Value fields = ReadObject(rows[0][0]);
    // No names are set apart for a member, so each form field except the token is stored.
    MergeExtraFields(request, {}, fields);
    if (!Run(context, "UPDATE social_members SET fields = ?3 WHERE group_id = ?1 AND account = ?2",
             {groupId, account, WriteJson(fields)}, nullptr, answer))
        return;
    answer.Json(200, kEmpty);
}

void ListMembers(ServerContext& context, const RouteRequest& request, Answer& answer) {
    TokenOwner caller;
    if (!Caller(context, request, {kSocial}, caller, answer)) return;
    uint64_t offset = 0, limit = 0;
    std::vector<SqlRow> rows;
    const std::string& groupId = request.params.at("group");
    // Evaluated left to right: a bad offset or limit is refused before the group is looked for,
    // and whichever check fails has written the answer.
    if (!Paging(request, offset, limit, answer) || !GroupRow(context, groupId, rows, answer)) return;
    if (!Run(context,
             "SELECT " + CredentialOf("social_members.account") +
                 ", fields FROM social_members WHERE group_id = ?1 ORDER BY rowid",
             {groupId}, &rows, answer))
        return;
    Json::Value items(Json::arrayValue);
    for (const SqlRow& row : rows) items.append(MemberJson(groupId, SqlText(row[0]), row[1]));
    answer.Json(200, Page(items, offset, limit));
}

void DeleteGroup(ServerContext& context, const RouteRequest& request, Answer& answer) {
    TokenOwner caller;
    if (!Caller(context, request, {kSocial}, caller, answer)) return;
    std::vector<SqlRow> rows;
    const std::string& groupId = request.params.at("group");
    if (!GroupRow(context, groupId, rows, answer)) return;
    if (Number(rows[0][8]) != caller.account) return Refuse(answer, 403, "the group's owner deletes it");
    // The members go first. If the second statement fails, the group is still there and can be
    // deleted again; the other way round, rows would remain under an id without a group, and a
    // later group of that id would take them over.
    if (!Run(context, "DELETE FROM social_members WHERE group_id = ?1", {groupId}, nullptr, answer) ||
        !Run(context, "DELETE FROM social_groups WHERE id = ?1", {groupId}, nullptr, answer))
        return;
    answer.Json(200, kEmpty);
}

// Events and awards.

const std::vector<std::string> kEventNames = {"name",       "description", "category",
                                              "start_date", "end_date",    "group_id"};

// Builds the whole event, awards included, for each route that shows one, and doubles as the
// existence check: on false the 404 or 500 is written.
bool EventJson(ServerContext& context, const std::string& id, Json::Value& event, Answer& answer) {
    std::vector<SqlRow> rows;
    if (!Run(context,
             "SELECT id, name, description, category, start_date, end_date, group_id, tournament_type, "
             "leaderboard, fields FROM social_events WHERE id = ?1",
             {id}, &rows, answer))
        return false;
    if (rows.empty()) {
        Refuse(answer, 404, "no such event");
        return false;
    }
    event = Json::Value(Json::objectValue);
    const char* names[] = {"id", "name", "description", "category", "start_date", "end_date", "group_id"};
    for (std::size_t i = 0; i < 7; ++i) event[names[i]] = SqlText(rows[0][i]);
    event["fields"] = ReadObject(rows[0][9]);
    // The status has no column of its own. It is the extra field "status" that a client may send
    // with the event, and "open" until one is sent.
    event["status"] = event["fields"].get("status", "open");
    // "tournament" appears only once ChangeEvent has stored a type. It must be read before the
    // next query, which replaces the event's row in `rows`.
    if (!SqlText(rows[0][7]).empty()) {
        event["tournament"]["type"] = SqlText(rows[0][7]);
        event["tournament"]["leaderboard"] = SqlText(rows[0][8]);
    }
    if (!Run(context,
             "SELECT start_rank, end_rank, gifts FROM social_awards WHERE event_id = ?1 ORDER BY start_rank",
             {id}, &rows, answer))
        return false;
    // Set before the loop, so an event without awards shows an empty array.
    event["awards"] = Json::Value(Json::arrayValue);
    for (const SqlRow& row : rows) {
        Json::Value award(Json::objectValue);
        award["start_rank"] = static_cast<Json::Int64>(Number(row[0]));
        award["end_rank"] = static_cast<Json::Int64>(Number(row[1]));
        award["gifts"] = SqlText(row[2]);
        event["awards"].append(award);
    }
    return true;
}

// A null `id` creates an event, any other updates that one. Creating needs the scope
// "social_event", while an update also accepts "social".
void WriteEvent(ServerContext& context, const RouteRequest& request, const std::string* id, Answer& answer) {
    TokenOwner caller;
    if (!Caller(context, request,
                id == nullptr ? std::vector<std::string>{"social_event"}
                              : std::vector<std::string>{"social_event", kSocial},
                caller, answer))
        return;
    std::vector<SqlRow> rows;
    Json::Value event;
    std::string eventId;
    Json::Value fields(Json::objectValue);
    if (id == nullptr) {
        // Gives "e1" in an empty table. Unlike a group's, an event's id is always made here and
        // never chosen by the client.
        if (!Run(context, "SELECT COALESCE(MAX(rowid), 0) + 1 FROM social_events", {}, &rows, answer)) return;
        eventId = "e" + std::to_string(Number(rows[0][0]));
    } else {
        eventId = *id;
        // Answers 404 for an unknown event and brings the stored fields, into which the request's
        // extra ones are merged; starting from {} would drop those stored before.
        if (!EventJson(context, eventId, event, answer)) return;
        fields = event["fields"];
    }
    MergeExtraFields(request, kEventNames, fields);
    // Both statements share this list: ?1 is the id, ?2 the caller, ?3 to ?8 are the kEventNames
    // in their order and ?9 the extra fields. Changing the order of kEventNames alone would write
    // values into the wrong columns.
    std::vector<SqlValue> values = {eventId, caller.account};
    for (const std::string& name : kEventNames) values.push_back(RequestField(request, name));
    values.push_back(WriteJson(fields));
    const bool written =
        id == nullptr
            ? Run(context,
                  "INSERT INTO social_events(id, owner, name, description, category, start_date, end_date, "
                  "group_id, "
                  "tournament_type, leaderboard, fields) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, '', '', ?9)",
                  values, nullptr, answer)
            : Run(context,
                  "UPDATE social_events SET name = COALESCE(NULLIF(?3, ''), name), description = "
                  "COALESCE(NULLIF(?4, ''), description), category = COALESCE(NULLIF(?5, ''), category), "
                  "start_date = COALESCE(NULLIF(?6, ''), start_date), end_date = COALESCE(NULLIF(?7, ''), "
                  "end_date), group_id = COALESCE(NULLIF(?8, ''), group_id), fields = ?9 WHERE id = ?1 AND "
                  "?2 = ?2",
                  values, nullptr, answer);
    // The second read happens only after a write that succeeded, and it makes the answer show what
    // is stored, including what an update left alone.
    if (!written || !EventJson(context, eventId, event, answer)) return;
    answer.Json(200, event);
}

void SearchEvents(ServerContext& context, const RouteRequest& request, Answer& answer) {
    TokenOwner caller;
    if (!Caller(context, request, {kSocial}, caller, answer)) return;
    uint64_t offset = 0, limit = 0;
    if (!Paging(request, offset, limit, answer)) return;
    std::vector<SqlRow> rows;
    if (!Run(context,
             "SELECT id FROM social_events WHERE (?1 = '' OR category = ?1) AND (?2 = '' OR instr(name, ?2) "
             "> 0 OR "
             "instr(description, ?2) > 0) ORDER BY rowid",
             {RequestField(request, "category"), RequestField(request, "keywords")}, &rows, answer))
        return;
    // The status sits inside the JSON of the extra fields, out of the query's reach, so it is
    // compared here. That is also why paging comes last: offset and limit count the events that
    // match.
    const std::string status = RequestField(request, "status");
    Json::Value items(Json::arrayValue);
    for (const SqlRow& row : rows) {
        Json::Value event;
        // Queries again for each event found, awards included; the first failure ends the search
        // with its answer written.
        if (!EventJson(context, SqlText(row[0]), event, answer)) return;
        if (status.empty() || event["status"].asString() == status) items.append(event);
    }
    answer.Json(200, Page(items, offset, limit));
}

void ChangeEvent(ServerContext& context, const RouteRequest& request, const std::string& action,
                 Answer& answer) {
    TokenOwner caller;
    // The deletion of an award asks no scope.
    if (!Caller(context, request,
                action == "award_delete" ? std::vector<std::string>{} : std::vector<std::string>{kSocial},
                caller, answer))
        return;
    const std::string& id = request.params.at("event");
    Json::Value event;
    // Each action needs an existing event, so this 404 comes ahead of their own checks.
    if (!EventJson(context, id, event, answer)) return;
    bool ok = true;
    if (action == "delete") {
        // The awards go first, as the members do in DeleteGroup: if the second statement fails,
        // the event is still there to be deleted again.
        ok = Run(context, "DELETE FROM social_awards WHERE event_id = ?1", {id}, nullptr, answer) &&
             Run(context, "DELETE FROM social_events WHERE id = ?1", {id}, nullptr, answer);
    } else if (action == "tournament") {
        const std::string type = RequestField(request, "type");
        if (type.empty()) return Refuse(answer, 400, "a tournament has a type");
        ok = Run(context, "UPDATE social_events SET tournament_type = ?2, leaderboard = ?3 WHERE id = ?1",
                 {id, type, RequestField(request, "leaderboard")}, nullptr, answer) &&
             EventJson(context, id, event, answer);
        // A tournament answers with the event as it now stands, read again after the update; the
        // other actions end in {}.
        if (ok) return answer.Json(200, event);
    } else if (action == "award") {
        uint64_t start = 0, end = 0;
        // Ranks start at 1 and the range may be a single rank, such as 1 to 1; 3 to 2 is refused.
        // The key is the event with start_rank, so a new award for 1 to 5 replaces an earlier one
        // for 1 to 3.
        if (!ReadDecimal(RequestField(request, "start_rank"), kCountDigits, start) ||
            !ReadDecimal(RequestField(request, "end_rank"), kCountDigits, end) || start == 0 || end < start)
            return Refuse(answer, 400, "an award covers ranks start_rank to end_rank, from 1 up");
        ok = Run(context,
                 "INSERT OR REPLACE INTO social_awards(event_id, start_rank, end_rank, gifts) VALUES (?1, "
                 "?2, ?3, ?4)",
                 {id, static_cast<int64_t>(start), static_cast<int64_t>(end), RequestField(request, "gifts")},
                 nullptr, answer);
    } else {
        uint64_t start = 0;
        std::vector<SqlRow> rows;
        if (!ReadDecimal(request.params.at("rank"), kCountDigits, start))
            return Refuse(answer, 404, "no such award");
        // RETURNING yields a row for what was deleted, so empty `rows` tells that there was no
        // such award without a query beforehand.
        ok = Run(context, "DELETE FROM social_awards WHERE event_id = ?1 AND start_rank = ?2 RETURNING 1",
                 {id, static_cast<int64_t>(start)}, &rows, answer);
        if (ok && rows.empty()) return Refuse(answer, 404, "no such award");
    }
    // When `ok` is false, Run or EventJson has written the answer already.
    if (ok) answer.Json(200, kEmpty);
}

// Accounts, walls, feeds and trophies.

void UpdateAccount(ServerContext& context, const RouteRequest& request, bool statusLine, Answer& answer) {
    TokenOwner caller;
    if (!Caller(context, request, {kSocial}, caller, answer)) return;
    // An update changes nothing where there is no row, so the profile is created first; OR IGNORE
    // leaves an existing one as it is.
    if (!Run(context, "INSERT OR IGNORE INTO social_profiles(account) VALUES (?1)", {caller.account}, nullptr,
             answer))
        return;
    // The status line is stored as sent, so an empty one clears it. An empty name, language or
    // country keeps the stored value instead.
    const bool ok =
        statusLine
            ? Run(context, "UPDATE social_profiles SET status_line = ?2 WHERE account = ?1",
                  {caller.account, RequestField(request, "status_line")}, nullptr, answer)
            : Run(context,
                  "UPDATE social_profiles SET name = COALESCE(NULLIF(?2, ''), name), language = "
                  "COALESCE(NULLIF(?3, ''), language), country = COALESCE(NULLIF(?4, ''), country) WHERE "
                  "account = ?1",
                  {caller.account, RequestField(request, "name"), RequestField(request, "language"),
                   RequestField(request, "country")},
                  nullptr, answer);
    if (ok) answer.Json(200, kEmpty);
}

void GetAccount(ServerContext& context, const RouteRequest& request, Answer& answer) {
    TokenOwner caller;
    if (!Caller(context, request, {kSocial}, caller, answer)) return;
    const int64_t account = OwnerAccount(context, request.params.at("credential"), caller, answer);
    if (account <= 0) return;
    std::vector<SqlRow> rows;
    // The inner SELECT always gives one row for the account, and the LEFT JOIN keeps it when there
    // is no profile. That is why rows[0] can be read below without a check.
    if (!Run(context,
             "SELECT " + CredentialOf("?1") +
                 ", p.name, p.language, p.country, p.status_line FROM (SELECT ?1 AS account) a LEFT JOIN "
                 "social_profiles p ON p.account = a.account",
             {account}, &rows, answer))
        return;
    Json::Value profile(Json::objectValue);
    const char* names[] = {"credential", "name", "language", "country", "status_line"};
    for (std::size_t i = 0; i < 5; ++i) profile[names[i]] = SqlText(rows[0][i]);
    answer.Json(200, profile);
}

// The wall's owner as stored: an account's number for "accounts", the
// identifier of an existing group or event, any game object; false answered.
bool WallOwner(ServerContext& context, const RouteRequest& request, const TokenOwner& caller,
               std::string& owner, Answer& answer) {
    const std::string& kind = request.params.at("kind");
    const std::string& id = request.params.at("id");
    // This check has to stay ahead of the query below, which pastes `kind` into a table name. With
    // the two branches in between, only "groups" and "events" get that far.
    if (!OneOf(kind, kWallOwners)) {
        Refuse(answer, 404, "no such wall");
        return false;
    }
    if (kind == "accounts") {
        // The wall is kept under the account's number, so "me" and a credential of the same
        // account lead to the same wall.
        const int64_t account = OwnerAccount(context, id, caller, answer);
        owner = std::to_string(account);
        return account > 0;
    }
    owner = id;
    // There is no table of game objects to check against, so any id names a wall, empty until
    // someone posts.
    if (kind == "game_objects") return true;
    std::vector<SqlRow> rows;
    if (!Run(context, "SELECT 1 FROM social_" + kind + " WHERE id = ?1", {id}, &rows, answer)) return false;
    if (rows.empty()) Refuse(answer, 404, "no such wall");
    return !rows.empty();
}

// Reads the columns in the order of kPostColumns. The id goes out with an "a" in front, row 17 as
// "a17", and Vote takes that letter off again.
Json::Value PostJson(const SqlRow& row) {
    Json::Value post(Json::objectValue);
    post["id"] = std::string("a").append(SqlText(row[0]));
    post["author"] = SqlText(row[1]);
    post["text"] = SqlText(row[2]);
    post["language"] = SqlText(row[3]);
    post["votes"] = static_cast<Json::Int64>(Number(row[4]));
    post["wall"] = SqlText(row[5]);
    return post;
}

// Shared by Wall and Feed so that both give PostJson the same columns; a change of order here
// needs the same change there.
const std::string kPostColumns = "id, " + CredentialOf("author") + ", text, language, votes, owner_type";

void Wall(ServerContext& context, const RouteRequest& request, bool post, Answer& answer) {
    TokenOwner caller;
    std::string owner;
    if (!Caller(context, request, {kSocial}, caller, answer) ||
        !WallOwner(context, request, caller, owner, answer))
        return;
    const std::string& kind = request.params.at("kind");
    std::vector<SqlRow> rows;
    if (post) {
        const std::string text = RequestField(request, "text");
        if (text.empty()) return Refuse(answer, 400, "a post has a text");
        // A post starts with no votes, and its owner is stored in the form WallOwner gives, which
        // the list below and Vote compare with. RETURNING hands back the new id for the answer.
        if (!Run(context,
                 "INSERT INTO social_wall(owner_type, owner_id, author, text, language, votes, posted_ms) "
                 "VALUES "
                 "(?1, ?2, ?3, ?4, ?5, 0, ?6) RETURNING id",
                 {kind, owner, caller.account, text, RequestField(request, "language"),
                  context.clock.NowMillis()},
                 &rows, answer))
            return;
        Json::Value made(Json::objectValue);
        made["id"] = "a" + SqlText(rows[0][0]);
        return answer.Json(200, made);
    }
    // Any other sort_type means newest first. Ids rise with each post, so ordering by id is
    // ordering by age, and it also settles equal votes in favour of the newer post.
    const bool byVotes = RequestField(request, "sort_type") == "votes";
    if (!Run(context,
             "SELECT " + kPostColumns +
                 " FROM social_wall WHERE owner_type = ?1 AND owner_id = ?2 AND (?3 = '' OR language = ?3) "
                 "ORDER BY " +
                 (byVotes ? "votes DESC, id DESC" : "id DESC"),
             {kind, owner, RequestField(request, "language")}, &rows, answer))
        return;
    Json::Value items(Json::arrayValue);
    for (const SqlRow& row : rows) items.append(PostJson(row));
    answer.Json(200, items);
}

// One vote per account and post.
void Vote(ServerContext& context, const RouteRequest& request, Answer& answer) {
    TokenOwner caller;
    std::string owner;
    if (!Caller(context, request, {kSocial}, caller, answer) ||
        !WallOwner(context, request, caller, owner, answer))
        return;
    const std::string& activity = request.params.at("activity");
    uint64_t id = 0;
    std::vector<SqlRow> rows;
    // "a17" is read as 17, and a lone "a" is too short. The post must also belong to the wall in
    // the path, so a right id under another wall is not found.
    if (activity.size() < 2 || activity[0] != 'a' || !ReadDecimal(activity.substr(1), kCountDigits, id) ||
        !Run(context, "SELECT 1 FROM social_wall WHERE id = ?1 AND owner_type = ?2 AND owner_id = ?3",
             {static_cast<int64_t>(id), request.params.at("kind"), owner}, &rows, answer) ||
        rows.empty()) {
        // Bad ids, failed queries and missing posts all arrive here. A status of 500 shows that
        // Run has answered already, and the 404 must not replace that.
        if (answer.status != 500) Refuse(answer, 404, "no such post");
        return;
    }
    // The key of a vote is post and account without the activity type, so a second vote of another
    // type is ignored too. Nothing is returned then, which gives the 409 and keeps the count from
    // rising; this is why the insert comes before the count.
    if (!Run(context,
             "INSERT OR IGNORE INTO social_votes(post, account, activity_type) VALUES (?1, ?2, ?3) RETURNING "
             "1",
             {static_cast<int64_t>(id), caller.account, RequestField(request, "activity_type")}, &rows,
             answer))
        return;
    if (rows.empty()) return Refuse(answer, 409, "voted already");
    // Added up inside the statement and not from a number read earlier, so no older count can be
    // written back.
    if (!Run(context, "UPDATE social_wall SET votes = votes + 1 WHERE id = ?1", {static_cast<int64_t>(id)},
             nullptr, answer))
        return;
    answer.Json(200, kEmpty);
}

// The posts the account and its connections wrote, newest first.
void Feed(ServerContext& context, const RouteRequest& request, const std::string& credential,
          Answer& answer) {
    TokenOwner caller;
    if (!Caller(context, request, {kSocial}, caller, answer)) return;
    const int64_t account = OwnerAccount(context, credential, caller, answer);
    if (account <= 0) return;
    std::vector<SqlRow> rows;
    // Connections of either type count. IN only asks whether the author is among them, so someone
    // who is both friend and neighbor does not appear twice.
    if (!Run(context,
             "SELECT " + kPostColumns +
                 " FROM social_wall WHERE (author = ?1 OR author IN (SELECT other FROM social_connections "
                 "WHERE "
                 "account = ?1)) AND (?2 = '' OR language = ?2) ORDER BY id DESC",
             {account, RequestField(request, "language")}, &rows, answer))
        return;
    Json::Value items(Json::arrayValue);
    for (const SqlRow& row : rows) items.append(PostJson(row));
    answer.Json(200, items);
}

void Trophies(ServerContext& context, const RouteRequest& request, bool add, Answer& answer) {
    TokenOwner caller;
    // Adding asks for "social_trophies", for which "social" alone is not enough; reading asks for
    // "social".
    if (!Caller(context, request, {add ? "social_trophies" : kSocial}, caller, answer)) return;
    const int64_t account = OwnerAccount(context, request.params.at("credential"), caller, answer);
    if (account <= 0) return;
    std::vector<SqlRow> rows;
    if (add) {
        // The path can name any account, but only the caller's own may receive a trophy; reading
        // has no such limit.
        if (account != caller.account) return Refuse(answer, 403, "trophies are given to the player");
        const std::string trophy = RequestField(request, "trophy_id");
        if (trophy.empty()) return Refuse(answer, 400, "trophy_id missing");
        // A trophy the account already has is ignored and still answered with 200, so a client may
        // repeat the request.
        if (!Run(context, "INSERT OR IGNORE INTO social_trophies(account, trophy) VALUES (?1, ?2)",
                 {account, trophy}, nullptr, answer))
            return;
        return answer.Json(200, kEmpty);
    }
    if (!Run(context, "SELECT trophy FROM social_trophies WHERE account = ?1 ORDER BY rowid", {account},
             &rows, answer))
        return;
    Json::Value items(Json::arrayValue);
    for (const SqlRow& row : rows) {
        Json::Value trophy(Json::objectValue);
        trophy["trophy_id"] = SqlText(row[0]);
        items.append(trophy);
    }
    answer.Json(200, items);
}

void PutImports(ServerContext& context, const RouteRequest& request, Answer& answer) {
    Json::Value body;
    std::string error;
    // The order of the tests counts: JsonCpp does not allow a lookup by name in an array or a
    // plain value, so isObject comes before the members are read.
    if (!ReadJson(request.logged.body, body, error) || !body.isObject() || !body["secret"].isString() ||
        !body["friends"].isArray())
        return Refuse(answer, 400, "the body must be {\"secret\":\"...\",\"friends\":[\"TYPE:USER\", ...]}");
    // A second declaration for a credential replaces the secret and the whole list of friends. The
    // names are not checked here; Import passes over those without an account.
    if (!Run(context,
             "INSERT OR REPLACE INTO social_imports(credential, secret_hash, friends) VALUES (?1, ?2, ?3)",
             {request.params.at("credential"), Sha256Hex(body["secret"].asString()),
              WriteJson(body["friends"])},
             nullptr, answer))
        return;
    answer.Json(200, kEmpty);
}

}  // namespace

// The handlers lean on the primary keys here: their INSERT OR IGNORE and OR REPLACE are what keep
// connections, votes, trophies, awards and imports single. Requests and wall posts use
// AUTOINCREMENT, so an id that clients have seen is not given out again after a deletion.
std::vector<SchemaStep> SocialSchema() {
    return {
        {4000, "social connections",
         "CREATE TABLE social_connections(account INTEGER NOT NULL, type TEXT NOT NULL, other INTEGER NOT "
         "NULL, "
         "PRIMARY KEY(account, type, other));"},
        {4001, "social requests",
         "CREATE TABLE social_requests(id INTEGER PRIMARY KEY AUTOINCREMENT, sender INTEGER NOT NULL, "
         "recipient INTEGER NOT NULL, type TEXT NOT NULL, connection TEXT NOT NULL, status TEXT NOT NULL);"},
        {4002, "social imports",
         "CREATE TABLE social_imports(credential TEXT PRIMARY KEY, secret_hash TEXT NOT NULL, "
         "friends TEXT NOT NULL);"},
        {4003, "social groups",
         "CREATE TABLE social_groups(id TEXT PRIMARY KEY, name TEXT, category TEXT, description TEXT, "
         "member_limit INTEGER, membership TEXT, owner INTEGER NOT NULL, fields TEXT NOT NULL);"},
        {4004, "social group members",
         "CREATE TABLE social_members(group_id TEXT NOT NULL, account INTEGER NOT NULL, fields TEXT NOT "
         "NULL, "
         "PRIMARY KEY(group_id, account));"},
        {4005, "social events",
         "CREATE TABLE social_events(id TEXT PRIMARY KEY, owner INTEGER NOT NULL, name TEXT, description "
         "TEXT, "
         "category TEXT, start_date TEXT, end_date TEXT, group_id TEXT, tournament_type TEXT, leaderboard "
         "TEXT, "
         "fields TEXT NOT NULL);"},
        {4006, "social awards",
         "CREATE TABLE social_awards(event_id TEXT NOT NULL, start_rank INTEGER NOT NULL, end_rank INTEGER "
         "NOT "
         "NULL, gifts TEXT, PRIMARY KEY(event_id, start_rank));"},
        {4007, "social profiles",
         "CREATE TABLE social_profiles(account INTEGER PRIMARY KEY, name TEXT, language TEXT, country TEXT, "
         "status_line TEXT);"},
        {4008, "social walls",
         "CREATE TABLE social_wall(id INTEGER PRIMARY KEY AUTOINCREMENT, owner_type TEXT NOT NULL, owner_id "
         "TEXT "
         "NOT NULL, author INTEGER NOT NULL, text TEXT, language TEXT, votes INTEGER NOT NULL, posted_ms "
         "INTEGER);"},
        {4009, "social votes",
         "CREATE TABLE social_votes(post INTEGER NOT NULL, account INTEGER NOT NULL, activity_type TEXT, "
         "PRIMARY KEY(post, account));"},
        {4010, "social trophies",
         "CREATE TABLE social_trophies(account INTEGER NOT NULL, trophy TEXT NOT NULL, PRIMARY KEY(account, "
         "trophy));"},
    };
}

void AddSocialRoutes(Router& router, ServerContext& context) {
    ServerContext* ctx = &context;
    // Gives each handler the context and the HTTPS listener. The stored lambda holds its own copy
    // of the handler but only a pointer to the context, which must therefore outlive the router.
    const auto add = [&router, ctx](
                         const char* method, const char* pattern,
                         std::function<void(ServerContext&, const RouteRequest&, Answer&)> handler) {
        router.Add(
            method, pattern, kHttpsListener,
            [ctx, handler](const RouteRequest& request, Answer& answer) { handler(*ctx, request, answer); });
    };
    // Returns a copy of the path parameter. at() throws when the pattern has no such name, so the
    // name must match the one in braces.
    const auto param = [](const RouteRequest& request, const char* name) { return request.params.at(name); };
    // Connections, imports and requests; the fixed paths before the patterns.
    add("GET", "/accounts/me/connections",
        [](ServerContext& c, const RouteRequest& r, Answer& a) { ListConnections(c, r, "", a); });
    // Stands before "/accounts/me/requests/{type}", whose pattern "sent" would fit as well.
    add("GET", "/accounts/me/requests/sent",
        [](ServerContext& c, const RouteRequest& r, Answer& a) { ListRequests(c, r, true, "", a); });
    add("GET", "/accounts/me/requests",
        [](ServerContext& c, const RouteRequest& r, Answer& a) { ListRequests(c, r, false, "", a); });
    add("GET", "/accounts/me/requests/{type}", [param](ServerContext& c, const RouteRequest& r, Answer& a) {
        ListRequests(c, r, false, param(r, "type"), a);
    });
    add("POST", "/accounts/me/requests/sent/{id}/cancel",
        [](ServerContext& c, const RouteRequest& r, Answer& a) { AnswerRequest(c, r, "cancel", a); });
    // `action` points to a literal, which lives as long as the program, so the lambda can keep the
    // bare pointer.
    for (const char* action : {"accept", "reject", "ignore"})
        add("POST", (std::string("/accounts/me/requests/{id}/") + action).c_str(),
            [action](ServerContext& c, const RouteRequest& r, Answer& a) { AnswerRequest(c, r, action, a); });
    add("GET", "/accounts/me/connections/{type}",
        [param](ServerContext& c, const RouteRequest& r, Answer& a) {
            ListConnections(c, r, param(r, "type"), a);
        });
    add("POST", "/accounts/me/connections/{type}", AddConnection);
    add("POST", "/accounts/me/connections/{type}/import",
        [param](ServerContext& c, const RouteRequest& r, Answer& a) { Import(c, r, param(r, "type"), a); });
    add("POST", "/accounts/me/import",
        [](ServerContext& c, const RouteRequest& r, Answer& a) { Import(c, r, "friend", a); });
    add("POST", "/accounts/me/import/{type}",
        [](ServerContext& c, const RouteRequest& r, Answer& a) { Import(c, r, "friend", a); });
    add("GET", "/accounts/me/connections/{type}/{credential}",
        [](ServerContext& c, const RouteRequest& r, Answer& a) { ConnectionOf(c, r, false, a); });
    add("POST", "/accounts/me/connections/{type}/{credential}/delete",
        [](ServerContext& c, const RouteRequest& r, Answer& a) { ConnectionOf(c, r, true, a); });
    // The account, its status line, feed and trophies.
    add("POST", "/accounts/me",
        [](ServerContext& c, const RouteRequest& r, Answer& a) { UpdateAccount(c, r, false, a); });
    add("POST", "/accounts/me/status_line",
        [](ServerContext& c, const RouteRequest& r, Answer& a) { UpdateAccount(c, r, true, a); });
    // The same handler as the next route, with "me" in place of the credential from the path.
    add("GET", "/feed", [](ServerContext& c, const RouteRequest& r, Answer& a) { Feed(c, r, "me", a); });
    add("GET", "/accounts/{credential}/feed", [param](ServerContext& c, const RouteRequest& r, Answer& a) {
        Feed(c, r, param(r, "credential"), a);
    });
    add("POST", "/accounts/{credential}/trophies",
        [](ServerContext& c, const RouteRequest& r, Answer& a) { Trophies(c, r, true, a); });
    add("GET", "/accounts/{credential}/trophies",
        [](ServerContext& c, const RouteRequest& r, Answer& a) { Trophies(c, r, false, a); });
    add("GET", "/accounts/{credential}", GetAccount);
    // Groups and members.
    add("POST", "/groups",
        [](ServerContext& c, const RouteRequest& r, Answer& a) { WriteGroup(c, r, nullptr, a); });
    add("GET", "/groups", SearchGroups);
    add("POST", "/groups/{group}", [param](ServerContext& c, const RouteRequest& r, Answer& a) {
        // WriteGroup takes a pointer, and one that is not null means an update; the local copy
        // lives until the call is over.
        const std::string group = param(r, "group");
        WriteGroup(c, r, &group, a);
    });
    add("GET", "/groups/{group}", [param](ServerContext& c, const RouteRequest& r, Answer& a) {
        std::vector<SqlRow> rows;
        // The group is read only once the token is accepted. Whichever of the two fails has
        // written the answer, so there is no else.
        if (TokenOwner caller; Caller(c, r, {kSocial}, caller, a) && GroupRow(c, param(r, "group"), rows, a))
            a.Json(200, GroupJson(rows[0]));
    });
    add("POST", "/groups/{group}/delete", DeleteGroup);
    add("GET", "/groups/{group}/members", ListMembers);
    add("POST", "/groups/{group}/members",
        [](ServerContext& c, const RouteRequest& r, Answer& a) { Member(c, r, "add", a); });
    add("GET", "/groups/{group}/members/{credential}",
        [](ServerContext& c, const RouteRequest& r, Answer& a) { Member(c, r, "read", a); });
    // "fields" is none of the actions that Member tests for and so reaches its last step, the
    // merge of the form fields.
    add("POST", "/groups/{group}/members/{credential}",
        [](ServerContext& c, const RouteRequest& r, Answer& a) { Member(c, r, "fields", a); });
    add("POST", "/groups/{group}/members/{credential}/delete",
        [](ServerContext& c, const RouteRequest& r, Answer& a) { Member(c, r, "delete", a); });
    // Events and awards.
    add("POST", "/events",
        [](ServerContext& c, const RouteRequest& r, Answer& a) { WriteEvent(c, r, nullptr, a); });
    add("GET", "/events", SearchEvents);
    add("POST", "/events/{event}", [param](ServerContext& c, const RouteRequest& r, Answer& a) {
        const std::string event = param(r, "event");
        WriteEvent(c, r, &event, a);
    });
    add("GET", "/events/{event}", [param](ServerContext& c, const RouteRequest& r, Answer& a) {
        Json::Value event;
        if (TokenOwner caller;
            Caller(c, r, {kSocial}, caller, a) && EventJson(c, param(r, "event"), event, a))
            a.Json(200, event);
    });
    // Four routes share ChangeEvent and differ in the action word; "award_delete" is the only one
    // whose pattern has the {rank} that its branch reads.
    for (const auto& [pattern, action] : std::vector<std::pair<const char*, const char*>>{
             {"/events/{event}/delete", "delete"},
             {"/events/{event}/tournament", "tournament"},
             {"/events/{event}/awards", "award"},
             {"/events/{event}/awards/{rank}/delete", "award_delete"}})
        add("POST", pattern,
            [action = std::string(action)](ServerContext& c, const RouteRequest& r, Answer& a) {
                ChangeEvent(c, r, action, a);
            });
    // Walls of accounts, groups, events and game objects.
    add("POST", "/{kind}/{id}/wall",
        [](ServerContext& c, const RouteRequest& r, Answer& a) { Wall(c, r, true, a); });
    // The pattern starts with a placeholder and so fits any first segment; WallOwner answers 404
    // for a kind that is not in kWallOwners.
    add("GET", "/{kind}/{id}/wall",
        [](ServerContext& c, const RouteRequest& r, Answer& a) { Wall(c, r, false, a); });
    add("POST", "/{kind}/{id}/wall/{activity}/vote", Vote);

    // Added directly to the router because `add` is tied to the HTTPS listener, while the declared
    // friends come in through the control one.
    router.Add("PUT", "/social/imports/{credential}", kControlListener,
               [ctx](const RouteRequest& request, Answer& answer) { PutImports(*ctx, request, answer); });
}

}  // namespace larkserver
