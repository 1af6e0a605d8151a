#include "lib/zephra/source/Wendrake.h"

#include <utility>

#include "lib/zephra/source/OpCodes.h"
#include "webtools/Codecs.h"

namespace zephra {

namespace {

constexpr int kSocialServiceIndex = 5;

using Kind = Wendrake::Kind;
using Piece = Wendrake::Piece;
using Field = Wendrake::Field;
constexpr bool kPost = true;
constexpr bool kGet = false;
constexpr bool kBody = true;  // the call reads the answer's body
constexpr bool kStatus = false;
constexpr bool kExtraFields = true;  // the call's extra fields follow its fields
constexpr bool kNoExtraFields = false;

std::string Encoded(const std::string& text) {
    std::string out;
    ovwebtools::UrlEncode(text, out);
    return out;
}

const char* const kConnections = "/accounts/me/connections";
const char* const kRequests = "/accounts/me/requests";

Piece Literal(const char* text) {
    return {text, nullptr};
}
// "/" and the encoded text, both left out when it is empty.
Piece Segment(const char* argument, const char* prefix = "/") {
    return {prefix, argument};
}
Piece NumberSegment(const char* argument) {
    return {"/", argument, Kind::kUnsigned};
}
Piece TableSegment(const char* argument, Wendrake::Table table) {
    return {"/", argument, Kind::kLookup, table};
}
Field Text(const char* key, const char* argument) {
    return {key, argument};
}
Field Number(const char* key, const char* argument) {
    return {key, argument, Kind::kUnsigned};
}

const std::vector<Field> kPaging = {Number("&offset=", "offset"), Number("&limit=", "limit")};

std::vector<Field> Join(std::vector<Field> first, const std::vector<Field>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

std::vector<Wendrake::Call> MakeCalls() {
    const Piece connectionType = TableSegment("connection_type", Wendrake::kConnectionTypes);
    const Piece wallOwner = TableSegment("object_type", Wendrake::kWallOwnerTypes);
    const std::vector<Field> groupFields = {Text("&name=", "name"), Text("&category=", "category"),
                                            Text("&description=", "description"),
                                            Number("&member_limit=", "member_limit")};
    const Field membership{"&membership=", "membership", Kind::kLookup, Wendrake::kMembershipKinds};
    const std::vector<Field> eventFields = {Text("&name=", "name"),
                                            Text("&category=", "category"),
                                            Text("&description=", "description"),
                                            Text("&start_date=", "start_date"),
                                            Text("&end_date=", "end_date"),
                                            Text("&group_id=", "group_id")};
    const Piece group = Segment("group_id");
    const Piece member = Segment("credential", "/members/");
    const Piece event = Segment("event_id");
    return {
        // Connections, imports and requests.
        {4001,
         kPost,
         kStatus,
         {Literal(kConnections), connectionType},
         {Text("&target_credential=", "target_credential"),
          Text("&requester_credential=", "requester_credential"),
          Text("&required_approval=", "required_approval")},
         kNoExtraFields},
        {4002,
         kPost,
         kStatus,
         {Literal(kConnections), connectionType, Segment("target_credential"), Literal("/delete")},
         {},
         kNoExtraFields},
        {4003,
         kGet,
         kStatus,
         {Literal(kConnections), connectionType, Segment("target_credential")},
         {},
         kNoExtraFields},
        {4004,
         kPost,
         kBody,
         {Literal(kConnections), connectionType, Literal("/import")},
         {Text("&from_credential=", "from_credential"), Text("&secret=", "secret")},
         kNoExtraFields},
        {4005,
         kPost,
         kBody,
         {Literal("/accounts/me/import"), Segment("import_type")},
         {Text("&from_credential=", "from_credential"), Text("&secret=", "secret")},
         kNoExtraFields},
        {4006,
         kGet,
         kBody,
         {Literal(kConnections), connectionType},
         Join(kPaging, {Text("&game=", "game"),
                        Number("&seconds_since_last_login=", "seconds_since_last_login"),
                        {"&online=1", "online", Kind::kFlag}}),
         kNoExtraFields},
        {4007,
         kGet,
         kBody,
         {Literal(kRequests), TableSegment("request_type", Wendrake::kRequestTypes)},
         Join(kPaging, {Text("&status=", "status")}),
         kNoExtraFields},
        {4008,
         kGet,
         kBody,
         {Literal("/accounts/me/requests/sent")},
         Join(kPaging, {{"&request_type=", "request_type", Kind::kLookup, Wendrake::kRequestTypes}}),
         kNoExtraFields},
        {4009,
         kPost,
         kStatus,
         {Literal("/accounts/me/requests/sent"), Segment("request_id"), Literal("/cancel")},
         {},
         kNoExtraFields},
        {4010,
         kPost,
         kStatus,
         {Literal(kRequests), Segment("request_id"), Literal("/accept")},
         {},
         kNoExtraFields},
        {4011,
         kPost,
         kStatus,
         {Literal(kRequests), Segment("request_id"), Literal("/reject")},
         {},
         kNoExtraFields},
        {4012,
         kPost,
         kStatus,
         {Literal(kRequests), Segment("request_id"), Literal("/ignore")},
         {},
         kNoExtraFields},
        // The player's account.
        {4013,
         kPost,
         kStatus,
         {Literal("/accounts/me")},
         {Text("&name=", "username"), Text("&language=", "language"), Text("&country=", "country")},
         kNoExtraFields},
        {4014, kGet, kBody, {Literal("/accounts/"), Segment("credential", "")}, {}, kNoExtraFields},
        {4015,
         kPost,
         kStatus,
         {Literal("/accounts/me/status_line")},
         {Text("&status_line=", "status_line")},
         kNoExtraFields},
        // Groups and members.
        {4016,
         kPost,
         kBody,
         {Literal("/groups")},
         Join(groupFields, {Text("&group_id=", "group_id"), membership}),
         kExtraFields},
        {4017, kPost, kBody, {Literal("/groups"), group}, Join(groupFields, {membership}), kExtraFields},
        {4018, kPost, kStatus, {Literal("/groups"), group, Literal("/delete")}, {}, kNoExtraFields},
        {4019, kGet, kBody, {Literal("/groups"), group}, {}, kNoExtraFields},
        {4020,
         kGet,
         kBody,
         {Literal("/groups")},
         Join({Text("&category=", "category"), Text("&keywords=", "keywords")}, kPaging),
         kNoExtraFields},
        {4021, kGet, kBody, {Literal("/groups"), group, member}, {}, kNoExtraFields},
        {4022,
         kPost,
         kStatus,
         {Literal("/groups"), group, Literal("/members")},
         {Text("&credential=", "credential")},
         kNoExtraFields},
        {4023, kPost, kStatus, {Literal("/groups"), group, member, Literal("/delete")}, {}, kNoExtraFields},
        {4024, kPost, kStatus, {Literal("/groups"), group, member}, {}, kExtraFields},
        {4025, kGet, kBody, {Literal("/groups"), group, Literal("/members")}, kPaging, kNoExtraFields},
        // Events and awards.
        {4026, kPost, kBody, {Literal("/events")}, eventFields, kExtraFields},
        {4027, kPost, kBody, {Literal("/events"), event}, eventFields, kExtraFields},
        {4028, kPost, kStatus, {Literal("/events"), event, Literal("/delete")}, {}, kNoExtraFields},
        {4029, kGet, kBody, {Literal("/events"), event}, {}, kNoExtraFields},
        {4030,
         kGet,
         kBody,
         {Literal("/events")},
         Join({Text("&category=", "category"), Text("&status=", "status"), Text("&keywords=", "keywords")},
              kPaging),
         kNoExtraFields},
        {4031,
         kPost,
         kBody,
         {Literal("/events"), event, Literal("/tournament")},
         {Text("&type=", "event_type"), Text("&leaderboard=", "leaderboard")},
         kNoExtraFields},
        {4032,
         kPost,
         kStatus,
         {Literal("/events"), event, Literal("/awards")},
         {Number("&start_rank=", "start_rank"), Number("&end_rank=", "end_rank"), Text("&gifts=", "gifts")},
         kNoExtraFields},
        // The award's start rank names it as a path segment.
        {4033,
         kPost,
         kStatus,
         {Literal("/events"), event, Literal("/awards"), NumberSegment("start_rank"), Literal("/delete")},
         {},
         kNoExtraFields},
        // Walls, feed and trophies.
        {4034,
         kPost,
         kStatus,
         {wallOwner, Segment("object_id"), Literal("/wall")},
         {Text("&text=", "text"), Text("&language=", "language")},
         kNoExtraFields},
        {4035,
         kGet,
         kBody,
         {wallOwner, Segment("object_id"), Literal("/wall")},
         {Text("&sort_type=", "sort_type"), Text("&language=", "language")},
         kNoExtraFields},
        {4036,
         kGet,
         kBody,
         {Segment("credential", "/accounts/"), Literal("/feed")},
         {Text("&sort_type=", "sort_type"),
          Text("&language=", "language"),
          {"&connection_type=", "connection_type", Kind::kPositive}},
         kNoExtraFields},
        {4037,
         kPost,
         kStatus,
         {Literal("/accounts"), Segment("credential"), Literal("/trophies")},
         {Text("&trophy_id=", "trophy_id")},
         kNoExtraFields},
        {4038,
         kGet,
         kBody,
         {Literal("/accounts"), Segment("credential"), Literal("/trophies")},
         {Text("&game=", "game")},
         kNoExtraFields},
        {4039,
         kPost,
         kStatus,
         {wallOwner, Segment("object_id"), Literal("/wall"), Segment("activity_id"), Literal("/vote")},
         {Text("&activity_type=", "activity_type")},
         kNoExtraFields},
    };
}

const std::vector<Wendrake::Call>& Calls() {
    static const std::vector<Wendrake::Call> calls = MakeCalls();
    return calls;
}

// An index argument's text: false when it lies outside its table; empty
// when absent or null.
bool LookUp(const Json::Value& value, Wendrake::Table table, std::string& text) {
    text.clear();
    if (value.isNull()) return true;
    if (!value.isInt()) return false;
    const std::vector<std::string>& texts = Wendrake::TableTexts(table);
    const int index = value.asInt();
    if (index < 0 || static_cast<std::size_t>(index) >= texts.size()) return false;
    text = texts[static_cast<std::size_t>(index)];
    return true;
}

// The argument as the text it travels as ("" when left out); false for an
// index outside its table.
bool ValueText(const Json::Value& value, Kind kind, Wendrake::Table table, std::string& text) {
    text.clear();
    switch (kind) {
        case Kind::kText:
            if (value.isString()) text = value.asString();
            return true;
        case Kind::kUnsigned:
            if (value.isUInt() && value.asUInt() != 0) text = std::to_string(value.asUInt());
            return true;
        case Kind::kPositive:
            if (value.isInt() && value.asInt() > 0) text = std::to_string(value.asInt());
            return true;
        case Kind::kLookup:
            return LookUp(value, table, text);
        case Kind::kFlag:
            if (value.isBool() && value.asBool()) text.assign(1, '1');
            return true;
    }
    return true;
}

}  // namespace

Wendrake::Wendrake(const std::string& host, const std::string& clientId, ServiceEnvironment environment)
    : BaseServiceManager(clientId, GetMaxThreadsPerService(kSocialServiceIndex), std::move(environment),
                         kSocialAnswerLimit) {
    SetServiceUrl(host);
}

const Wendrake::Call* Wendrake::FindCall(int code) {
    for (const Call& call : Calls())
        if (call.code == code) return &call;
    return nullptr;
}

const std::vector<std::string>& Wendrake::TableTexts(Table table) {
    static const std::vector<std::string> kTables[] = {
        {"friend", "neighbor"},
        {"connection_approval", ""},
        {"open", "owner_approved", "private", "member_approved"},
        {"accounts", "groups", "events", "game_objects"},
    };
    static const std::vector<std::string> kNone;
    if (table < kConnectionTypes || table > kWallOwnerTypes) return kNone;
    return kTables[table];
}

bool Wendrake::ArgumentsFit(const Call& call, const Json::Value& arguments) {
    std::string ignored;
    for (const Piece& piece : call.path)
        if (piece.kind == Kind::kLookup && !LookUp(arguments[piece.argument], piece.table, ignored))
            return false;
    for (const Field& field : call.fields)
        if (field.kind == Kind::kLookup && !LookUp(arguments[field.argument], field.table, ignored))
            return false;
    return true;
}

void Wendrake::AppendSocialExtraFields(std::string& target, const ExtraFields* extraFields) {
    if (extraFields == nullptr) return;
    for (const auto& [name, value] : *extraFields) {
        target += "&";
        if (!value.empty() && !name.empty()) target += Encoded(name) + "=" + Encoded(value);
    }
}

bool Wendrake::Build(const Call& call, const std::string& accessToken, const Json::Value& arguments,
                     const ExtraFields* extraFields, std::string& path, std::string& fields) {
    path.clear();
    fields.clear();
    std::string text;
    for (const Piece& piece : call.path) {
        if (piece.argument == nullptr) {
            path += piece.text;
            continue;
        }
        if (!ValueText(arguments[piece.argument], piece.kind, piece.table, text)) return false;
        if (!text.empty()) path += piece.text + Encoded(text);
    }
    AppendParam(fields, "access_token=", accessToken);
    for (const Field& field : call.fields) {
        if (!ValueText(arguments[field.argument], field.kind, field.table, text)) return false;
        if (field.kind == Kind::kFlag) {
            if (!text.empty()) fields += field.key;
        } else {
            AppendParam(fields, field.key, text);
        }
    }
    if (call.extraFields) AppendSocialExtraFields(fields, extraFields);
    return true;
}

int Wendrake::Send(const Call& call, const std::string& accessToken, const Json::Value& arguments,
                   const ExtraFields* extraFields, char** bytes, std::int32_t* length,
                   const ZephraRequest* bound) {
    std::string path;
    std::string fields;
    if (!Build(call, accessToken, arguments, extraFields, path, fields)) return kInvalidArgument;
    ServiceRequest* request =
        NewTokenRequest(call.code, call.post ? ServiceMethod::kPost : ServiceMethod::kGet, path, "", bound);
    request->parameters = fields;
    if (call.readsBody && bytes != nullptr && length != nullptr) return SendRequest(request, bytes, length);
    return SendRequestNoBody(request);
}

int Wendrake::FetchUrl(const std::string& url, char** bytes, std::int32_t* length,
                       const ZephraRequest* bound) {
    auto* request = new ServiceRequest(bound);
    request->url = url;
    return SendRequest(request, bytes, length);
}

}  // namespace zephra
