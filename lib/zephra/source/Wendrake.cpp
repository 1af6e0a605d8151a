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
    const std::vector<Field> eventFields = {
        Text("&name=", "name"),           Text("&category=", "category"), Text("&description=", "description"),
        Text("&start_date=", "start_date"), Text("&end_date=", "end_date"), Text("&group_id=", "group_id")};
    const Piece group = Segment("group_id");
    const Piece member = Segment("credential", "/members/");
    const Piece event = Segment("event_id");
    return {
        // Connections, imports and requests.
        {4001, true, false, {Literal(kConnections), connectionType},
         {Text("&target_credential=", "target_credential"), Text("&requester_credential=", "requester_credential"),
          Text("&required_approval=", "required_approval")}, false},
        {4002, true, false, {Literal(kConnections), connectionType, Segment("target_credential"), Literal("/delete")},
         {}, false},
        {4003, false, false, {Literal(kConnections), connectionType, Segment("target_credential")}, {}, false},
        {4004, true, true, {Literal(kConnections), connectionType, Literal("/import")},
         {Text("&from_credential=", "from_credential"), Text("&secret=", "secret")}, false},
        {4005, true, true, {Literal("/accounts/me/import"), Segment("import_type")},
         {Text("&from_credential=", "from_credential"), Text("&secret=", "secret")}, false},
        {4006, false, true, {Literal(kConnections), connectionType},
         Join(kPaging, {Text("&game=", "game"), Number("&seconds_since_last_login=", "seconds_since_last_login"),
                        {"&online=1", "online", Kind::kFlag}}), false},
        {4007, false, true, {Literal(kRequests), TableSegment("request_type", Wendrake::kRequestTypes)},
         Join(kPaging, {Text("&status=", "status")}), false},
        {4008, false, true, {Literal("/accounts/me/requests/sent")},
         Join(kPaging, {{"&request_type=", "request_type", Kind::kLookup, Wendrake::kRequestTypes}}), false},
        {4009, true, false, {Literal("/accounts/me/requests/sent"), Segment("request_id"), Literal("/cancel")}, {},
         false},
        {4010, true, false, {Literal(kRequests), Segment("request_id"), Literal("/accept")}, {}, false},
        {4011, true, false, {Literal(kRequests), Segment("request_id"), Literal("/reject")}, {}, false},
        {4012, true, false, {Literal(kRequests), Segment("request_id"), Literal("/ignore")}, {}, false},
        // The player's account.
        {4013, true, false, {Literal("/accounts/me")},
         {Text("&name=", "username"), Text("&language=", "language"), Text("&country=", "country")}, false},
        {4014, false, true, {Literal("/accounts/"), Segment("credential", "")}, {}, false},
        {4015, true, false, {Literal("/accounts/me/status_line")}, {Text("&status_line=", "status_line")}, false},
        // Groups and members.
        {4016, true, true, {Literal("/groups")}, Join(groupFields, {Text("&group_id=", "group_id"), membership}),
         true},
        {4017, true, true, {Literal("/groups"), group}, Join(groupFields, {membership}), true},
        {4018, true, false, {Literal("/groups"), group, Literal("/delete")}, {}, false},
        {4019, false, true, {Literal("/groups"), group}, {}, false},
        {4020, false, true, {Literal("/groups")},
         Join({Text("&category=", "category"), Text("&keywords=", "keywords")}, kPaging), false},
        {4021, false, true, {Literal("/groups"), group, member}, {}, false},
        {4022, true, false, {Literal("/groups"), group, Literal("/members")}, {Text("&credential=", "credential")},
         false},
        {4023, true, false, {Literal("/groups"), group, member, Literal("/delete")}, {}, false},
        {4024, true, false, {Literal("/groups"), group, member}, {}, true},
        {4025, false, true, {Literal("/groups"), group, Literal("/members")}, kPaging, false},
        // Events and awards.
        {4026, true, true, {Literal("/events")}, eventFields, true},
        {4027, true, true, {Literal("/events"), event}, eventFields, true},
        {4028, true, false, {Literal("/events"), event, Literal("/delete")}, {}, false},
        {4029, false, true, {Literal("/events"), event}, {}, false},
        {4030, false, true, {Literal("/events")},
         Join({Text("&category=", "category"), Text("&status=", "status"), Text("&keywords=", "keywords")},
              kPaging),
         false},
        {4031, true, true, {Literal("/events"), event, Literal("/tournament")},
         {Text("&type=", "event_type"), Text("&leaderboard=", "leaderboard")}, false},
        {4032, true, false, {Literal("/events"), event, Literal("/awards")},
         {Number("&start_rank=", "start_rank"), Number("&end_rank=", "end_rank"), Text("&gifts=", "gifts")},
         false},
        // The award's start rank names it as a path segment.
        {4033, true, false,
         {Literal("/events"), event, Literal("/awards"), NumberSegment("start_rank"), Literal("/delete")}, {},
         false},
        // Walls, feed and trophies.
        {4034, true, false, {wallOwner, Segment("object_id"), Literal("/wall")},
         {Text("&text=", "text"), Text("&language=", "language")}, false},
        {4035, false, true, {wallOwner, Segment("object_id"), Literal("/wall")},
         {Text("&sort_type=", "sort_type"), Text("&language=", "language")}, false},
        {4036, false, true, {Segment("credential", "/accounts/"), Literal("/feed")},
         {Text("&sort_type=", "sort_type"), Text("&language=", "language"),
          {"&connection_type=", "connection_type", Kind::kPositive}},
         false},
        {4037, true, false, {Literal("/accounts"), Segment("credential"), Literal("/trophies")},
         {Text("&trophy_id=", "trophy_id")}, false},
        {4038, false, true, {Literal("/accounts"), Segment("credential"), Literal("/trophies")},
         {Text("&game=", "game")}, false},
        {4039, true, false,
         {wallOwner, Segment("object_id"), Literal("/wall"), Segment("activity_id"), Literal("/vote")},
         {Text("&activity_type=", "activity_type")}, false},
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
            if (value.isBool() && value.asBool()) text = "1";
            return true;
    }
    return true;
}

}  // namespace

Wendrake::Wendrake(const std::string& host, const std::string& clientId, ServiceEnvironment environment)
    : BaseServiceManager(clientId, GetMaxThreadsPerService(kSocialServiceIndex), std::move(environment)) {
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
        if (piece.kind == Kind::kLookup && !LookUp(arguments[piece.argument], piece.table, ignored)) return false;
    for (const Field& field : call.fields)
        if (field.kind == Kind::kLookup && !LookUp(arguments[field.argument], field.table, ignored)) return false;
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
                   const ExtraFields* extraFields, char** bytes, std::int32_t* length, const ZephraRequest* bound) {
    std::string path;
    std::string fields;
    if (!Build(call, accessToken, arguments, extraFields, path, fields)) return kInvalidArgument;
    ServiceRequest* request =
        NewTokenRequest(call.code, call.post ? ServiceMethod::kPost : ServiceMethod::kGet, path, "", bound);
    request->parameters = fields;
    if (call.readsBody && bytes != nullptr && length != nullptr) return SendRequest(request, bytes, length);
    return SendRequestNoBody(request);
}

int Wendrake::FetchUrl(const std::string& url, char** bytes, std::int32_t* length, const ZephraRequest* bound) {
    auto* request = new ServiceRequest(bound);
    request->url = url;
    return SendRequest(request, bytes, length);
}

}  // namespace zephra
