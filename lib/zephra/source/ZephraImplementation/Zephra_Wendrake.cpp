#include "lib/zephra/source/ZephraImplementation/Zephra_Wendrake.h"

#include <json/value.h>

#include <cstdlib>
#include <initializer_list>
#include <utility>

#include "lib/zephra/source/AsyncRequestImpl.h"
#include "lib/zephra/source/JsonAnswer.h"
#include "lib/zephra/source/Wendrake.h"
#include "lib/zephra/source/Zephra.h"
#include "lib/zephra/source/ZephraRequest.h"

namespace zephra {

namespace {

constexpr int kInvalid = Wendrake::kInvalidArgument;
constexpr int kNotJson = -12;
constexpr int kNoManager = -1;
constexpr int kString = Json::stringValue;
constexpr int kInt = Json::intValue;
constexpr int kUnsigned = Json::uintValue;
constexpr const char* kSocial = Zephra_Wendrake::kScope;
constexpr const char* kOverrideScope = "social social_connection_override";
constexpr const char* kMe = "me";

enum class Answer {
    kCode,   // the status alone
    kItems,  // the answer's items; the argument style ignores a body that does not read
    kWhole,  // the argument style: the whole answer as one item, -12 when it does not read
    kBytes,  // the body as it is
};

// Where a queued task's other account goes: its type and name joined.
enum class JoinCredential {
    kNone,
    kAlways,
    kMeWhenEmpty,      // "me" for an empty name
    kMeWhenEmptyOrMe,  // "me" for an empty name or "me"
};

struct Operation {
    int code;
    const char* requestScope;   // null: no request style
    const char* argumentScope;  // null: no login, no token
    std::vector<ZephraFacade::Parameter> parameters;
    Answer answer;
    int requestType;
    int argumentType;
    // A request's or task's names that the call names otherwise.
    std::vector<std::pair<const char*, const char*>> renames = {};
    JoinCredential join = JoinCredential::kNone;
    const char* joinInto = nullptr;
    const char* fixedCredential = nullptr;  // given as "credential" in both styles
};

using P = ZephraFacade::Parameter;

std::vector<Operation> MakeOperations() {
    const std::vector<std::pair<const char*, const char*>> groupNames = {
        {"group_name", "name"}, {"group_category", "category"}, {"group_description", "description"}};
    const std::vector<std::pair<const char*, const char*>> eventNames = {{"event_name", "name"},
                                                                         {"event_description", "description"},
                                                                         {"event_category", "category"},
                                                                         {"startDate", "start_date"},
                                                                         {"endDate", "end_date"},
                                                                         {"eventId", "event_id"},
                                                                         {"gift", "gifts"}};
    const std::vector<P> groupParameters = {
        {"name", kString, true},         {"category", kString, true},
        {"description", kString, false}, {"member_limit", kUnsigned, false},
        {"group_id", kString, false},    {"membership", kInt, false}};
    const std::vector<P> eventParameters = {{"name", kString, true},
                                            {"description", kString, true},
                                            {"category", kString, true},
                                            {"start_date", kString, true},
                                            {"end_date", kString, true}};
    std::vector<P> updateEvent = eventParameters;
    updateEvent.push_back({"event_id", kString, true});
    updateEvent.push_back({"group_id", kString, false});
    std::vector<P> createEvent = eventParameters;
    createEvent.push_back({"group_id", kString, false});
    const std::vector<P> requestId = {{"request_id", kString, true}};
    const std::vector<P> paging = {{"request_type", kInt, false}, {"limit", kUnsigned, false}};
    const auto target = JoinCredential::kAlways;
    return {
        {4001,
         kSocial,
         kSocial,
         {{"connection_type", kInt, true},
          {"target_credential", kString, true},
          {"requester_credential", kString, false},
          {"required_approval", kString, false}},
         Answer::kCode,
         0,
         0,
         {},
         target,
         "target_credential"},
        {4002,
         kSocial,
         kSocial,
         {{"target_credential", kString, true}, {"connection_type", kInt, true}},
         Answer::kCode,
         0,
         0,
         {},
         target,
         "target_credential"},
        {4003,
         kSocial,
         kSocial,
         {{"connection_type", kInt, true}, {"target_credential", kString, true}},
         Answer::kCode,
         0,
         0,
         {},
         target,
         "target_credential"},
        {4004,
         kSocial,
         kSocial,
         {{"from_credential", kString, true}, {"secret", kString, true}, {"connection_type", kInt, true}},
         Answer::kItems,
         6,
         6,
         {},
         target,
         "from_credential"},
        {4005,
         kSocial,
         kSocial,
         {{"from_credential", kString, true}, {"secret", kString, true}, {"import_type", kString, true}},
         Answer::kItems,
         6,
         6,
         {},
         target,
         "from_credential"},
        {4006,
         kSocial,
         kSocial,
         {{"connection_type", kInt, true},
          {"game", kString, true},
          {"limit", kUnsigned, false},
          {"offset", kUnsigned, false},
          {"seconds_since_last_login", kUnsigned, false}},
         Answer::kItems,
         5,
         5,
         {{"game_name", "game"}}},
        {4007,
         kSocial,
         kSocial,
         {{"request_type", kInt, false},
          {"limit", kUnsigned, false},
          {"status", kString, false},
          {"offset", kUnsigned, false}},
         Answer::kItems,
         10,
         10},
        {4008,
         kSocial,
         kSocial,
         {{"request_type", kInt, false}, {"limit", kUnsigned, false}, {"offset", kUnsigned, false}},
         Answer::kItems,
         10,
         10},
        {4009, "", kSocial, requestId, Answer::kCode, 0, 0},
        {4010, kSocial, kSocial, requestId, Answer::kCode, 0, 0},
        {4011, kSocial, kSocial, requestId, Answer::kCode, 0, 0},
        {4012, kSocial, kSocial, requestId, Answer::kCode, 0, 0},
        {4013,
         kSocial,
         kSocial,
         {{"username", kString, false}, {"language", kString, false}, {"country", kString, false}},
         Answer::kCode,
         0,
         0,
         {{"lang", "language"}}},
        {4014,
         kSocial,
         kSocial,
         {{"credential", kString, true}},
         Answer::kWhole,
         25,
         6,
         {},
         target,
         "credential"},
        {4015,
         kSocial,
         kSocial,
         {{"status_line", kString, true}},
         Answer::kCode,
         0,
         0,
         {{"statusLine", "status_line"}}},
        {4016, "social_group", "social_group", groupParameters, Answer::kWhole, 12, 12, groupNames},
        {4017, "social_group", "social_group", groupParameters, Answer::kWhole, 12, 12, groupNames},
        {4018, kSocial, kSocial, {{"group_id", kString, true}}, Answer::kCode, 0, 0},
        {4019, kSocial, kSocial, {{"group_id", kString, true}}, Answer::kWhole, 12, 12},
        {4020,
         kSocial,
         kSocial,
         {{"keywords", kString, true},
          {"limit", kUnsigned, true},
          {"category", kString, false},
          {"offset", kUnsigned, false}},
         Answer::kItems,
         12,
         12,
         groupNames},
        {4021,
         kSocial,
         kSocial,
         {{"group_id", kString, true}, {"credential", kString, true}},
         Answer::kWhole,
         6,
         6,
         {},
         target,
         "credential"},
        {4022, nullptr, kSocial, {}, Answer::kCode, 0, 0, {}, JoinCredential::kMeWhenEmpty, "credential"},
        {4023, nullptr, kSocial, {}, Answer::kCode, 0, 0, {}, JoinCredential::kMeWhenEmpty, "credential"},
        {4024,
         kSocial,
         kSocial,
         {{"group_id", kString, true}, {"credential", kString, true}},
         Answer::kCode,
         0,
         0,
         {},
         target,
         "credential"},
        {4025,
         kSocial,
         kSocial,
         {{"group_id", kString, true}, {"limit", kUnsigned, false}, {"offset", kUnsigned, false}},
         Answer::kItems,
         6,
         6},
        {4026, "social_event", "social_event", createEvent, Answer::kWhole, 11, 11, eventNames},
        {4027, "social_event", kSocial, updateEvent, Answer::kWhole, 11, 11, eventNames},
        {4028, kSocial, kSocial, {{"event_id", kString, true}}, Answer::kCode, 0, 0, eventNames},
        {4029, kSocial, kSocial, {{"eventId", kString, true}}, Answer::kWhole, 11, 11, eventNames},
        {4030,
         kSocial,
         kSocial,
         {{"category", kString, true},
          {"limit", kUnsigned, true},
          {"status", kString, false},
          {"keywords", kString, false},
          {"offset", kUnsigned, false}},
         Answer::kItems,
         11,
         11,
         eventNames},
        {4031,
         kSocial,
         kSocial,
         {{"eventId", kString, true}, {"event_type", kString, true}, {"leaderboard", kString, true}},
         Answer::kWhole,
         11,
         11,
         eventNames},
        {4032,
         kSocial,
         kSocial,
         {{"event_id", kString, true},
          {"gifts", kString, true},
          {"start_rank", kUnsigned, true},
          {"end_rank", kUnsigned, true}},
         Answer::kCode,
         0,
         0,
         eventNames},
        {4033,
         "",
         kSocial,
         {{"event_id", kString, true}, {"start_rank", kUnsigned, true}},
         Answer::kCode,
         0,
         0,
         eventNames},
        {4034,
         kSocial,
         kSocial,
         {{"object_type", kInt, true},
          {"object_id", kString, true},
          {"text", kString, true},
          {"language", kString, true}},
         Answer::kCode,
         0,
         0},
        {4035,
         kSocial,
         kSocial,
         {{"object_type", kInt, true},
          {"object_id", kString, true},
          {"sort_type", kString, false},
          {"language", kString, false}},
         Answer::kItems,
         13,
         13},
        {4036,
         kSocial,
         kSocial,
         {{"credential", kString, true},
          {"sort_type", kString, false},
          {"language", kString, false},
          {"connection_type", kInt, false}},
         Answer::kItems,
         13,
         13,
         {},
         JoinCredential::kMeWhenEmptyOrMe,
         "credential"},
        {4037,
         "social_trophies",
         "social_trophies",
         {{"trophy_id", kString, true}},
         Answer::kCode,
         0,
         0,
         {},
         JoinCredential::kNone,
         nullptr,
         kMe},
        {4038,
         kSocial,
         kSocial,
         {{"credential", kString, true}, {"game", kString, true}},
         Answer::kItems,
         14,
         14,
         {},
         target,
         "credential"},
        {4039,
         kSocial,
         kSocial,
         {{"object_id", kString, true},
          {"activity_id", kString, true},
          {"object_type", kInt, true},
          {"activity_type", kString, false}},
         Answer::kCode,
         0,
         0},
        {4040, kSocial, nullptr, {{"URL", kString, true}}, Answer::kBytes, 0, 0},
    };
}

const Operation* FindOperation(int code) {
    static const std::vector<Operation> operations = MakeOperations();
    for (const Operation& operation : operations)
        if (operation.code == code) return &operation;
    return nullptr;
}

const char* Renamed(const Operation& operation, const std::string& name) {
    for (const auto& [from, to] : operation.renames)
        if (name == from) return to;
    return nullptr;
}

// The call's arguments from a queued task's parameters: renamed, the other
// account joined, the fixed credential set.
Json::Value TaskArguments(const Operation& operation, const Json::Value& task) {
    Json::Value arguments(Json::objectValue);
    for (const std::string& name : task.getMemberNames()) {
        const char* renamed = Renamed(operation, name);
        arguments[renamed != nullptr ? renamed : name] = task[name];
    }
    if (operation.join != JoinCredential::kNone) {
        const std::string user = task["targetUsername"].isString() ? task["targetUsername"].asString() : "";
        const bool me = (operation.join == JoinCredential::kMeWhenEmpty && user.empty()) ||
                        (operation.join == JoinCredential::kMeWhenEmptyOrMe && (user.empty() || user == kMe));
        const int type = task["targetAccountType"].isInt() ? task["targetAccountType"].asInt() : -1;
        arguments[operation.joinInto] =
            me ? std::string(kMe) : BaseServiceManager::CredentialsToString(type) + ":" + user;
    }
    if (operation.fixedCredential != nullptr) arguments["credential"] = operation.fixedCredential;
    return arguments;
}

// The call's arguments from a checked request: its parameters (absent and
// null ones left out), renamed; "online" read as a truth value; no request
// type when it is absent.
Json::Value RequestArguments(const Operation& operation, ZephraRequest* request) {
    Json::Value arguments(Json::objectValue);
    for (const ZephraFacade::Parameter& parameter : operation.parameters) {
        const Json::Value value = request->GetParameter(parameter.name);
        if (value.isNull()) continue;
        const char* renamed = Renamed(operation, parameter.name);
        arguments[renamed != nullptr ? renamed : parameter.name] = value;
    }
    if (operation.code == Zephra_Wendrake::kListConnections) {
        const Json::Value online = request->GetParameter("online");
        arguments["online"] = online.isConvertibleTo(Json::booleanValue) && online.asBool();
    }
    if ((operation.code == Zephra_Wendrake::kListRequests ||
         operation.code == Zephra_Wendrake::kListSentRequests) &&
        !arguments.isMember("request_type"))
        arguments["request_type"] = 1;
    if (operation.fixedCredential != nullptr) arguments["credential"] = operation.fixedCredential;
    return arguments;
}

// A connection asked with a required approval, whatever it says, overrides.
std::string ScopeOf(const Operation& operation, const char* scope, const Json::Value& arguments) {
    if (operation.code == Zephra_Wendrake::kAddConnection && arguments["required_approval"].isString() &&
        !arguments["required_approval"].asString().empty())
        return kOverrideScope;
    return scope;
}

bool WritesList(const Operation& operation) {
    return operation.answer == Answer::kItems || operation.answer == Answer::kWhole;
}

Json::Value Task(std::initializer_list<std::pair<const char*, Json::Value>> members) {
    Json::Value parameters(Json::objectValue);
    for (const auto& [name, value] : members) parameters[name] = value;
    return parameters;
}

}  // namespace

Zephra_Wendrake::Zephra_Wendrake(Zephra& client) : ZephraFacade(client, kSocialService) {}

std::unique_ptr<BaseServiceManager> Zephra_Wendrake::MakeManager(const std::string& address) {
    return std::make_unique<Wendrake>(address, m_client.GetClientId(), m_client.GetEnvironment());
}

Wendrake* Zephra_Wendrake::GetWendrake() {
    return static_cast<Wendrake*>(GetManager());
}

bool Zephra_Wendrake::IsOperation(int code) {
    return FindOperation(code) != nullptr;
}

int Zephra_Wendrake::RequestResponseType(int code) {
    const Operation* operation = FindOperation(code);
    return operation != nullptr ? operation->requestType : 0;
}

int Zephra_Wendrake::ArgumentResponseType(int code) {
    const Operation* operation = FindOperation(code);
    return operation != nullptr ? operation->argumentType : 0;
}

int Zephra_Wendrake::ReadRequestAnswer(int code, const char* body, std::int32_t length, ResponseList& list) {
    const Operation* operation = FindOperation(code);
    if (operation == nullptr || !WritesList(*operation)) return kInvalid;
    return BaseServiceManager::ParseMessages(body, static_cast<std::size_t>(length < 0 ? 0 : length), list,
                                             operation->requestType);
}

int Zephra_Wendrake::ReadArgumentAnswer(int code, const char* body, std::int32_t length, ResponseList& list) {
    const Operation* operation = FindOperation(code);
    if (operation == nullptr || !WritesList(*operation)) return kInvalid;
    const std::size_t size = static_cast<std::size_t>(length < 0 ? 0 : length);
    if (operation->answer == Answer::kItems) {
        BaseServiceManager::ParseMessages(body, size, list, operation->argumentType);
        return 0;
    }
    Json::Value value;
    if (!ReadJsonAnswer(body, size, JsonStrictness::kLenient, value)) return kNotJson;
    list.emplace_back(value, operation->argumentType);
    return 0;
}

int Zephra_Wendrake::RunRequest(int code, ZephraRequest* request) {
    const Operation* operation = FindOperation(code);
    if (operation == nullptr || operation->requestScope == nullptr) return Zephra::kUnknownOperation;
    int begun = 0;
    if (!BeginRequestStyle(m_client, request, code, operation->parameters, begun)) return begun;
    const Json::Value arguments = RequestArguments(*operation, request);
    const Wendrake::Call* call = Wendrake::FindCall(code);
    if (code == kFetchUrl) {
        if (!BaseServiceManager::IsUrlAllowed(arguments["URL"].asString())) return Store(request, kInvalid);
    } else if (call == nullptr || !Wendrake::ArgumentsFit(*call, arguments)) {
        return Store(request, kInvalid);
    }
    const int started = StartService();
    if (started != 0) return Store(request, started);
    std::string token;
    if (operation->argumentScope != nullptr) {
        const int tokened =
            GetRequestToken(request, ScopeOf(*operation, operation->requestScope, arguments), token);
        if (tokened != 0) return Store(request, tokened);
    }
    Wendrake* manager = GetWendrake();
    if (manager == nullptr) return Store(request, kNoManager);
    char* body = nullptr;
    std::int32_t length = 0;
    if (code == kFetchUrl) {
        const int status = manager->FetchUrl(arguments["URL"].asString(), &body, &length, request);
        return StoreBody(request, body, length, status);
    }
    ExtraFields extraFields;
    if (call->extraFields) request->GetAdditionalParameters(extraFields);
    const int status = manager->Send(*call, token, arguments, &extraFields, &body, &length, request);
    if (!WritesList(*operation)) {
        std::free(body);
        return Store(request, status);
    }
    ResponseList list;
    const int result = status == 0 ? ReadRequestAnswer(code, body, length, list) : status;
    std::free(body);
    // Stored also when the call failed: then empty.
    request->SetResponse(list);
    return Store(request, result);
}

int Zephra_Wendrake::RunArguments(int code, int accountType, Json::Value task, const Outputs& outputs,
                                  bool async, OperationCallback callback, void* callerData) {
    const Operation* operation = FindOperation(code);
    if (!m_client.IsInitialized()) return Zephra::kNotInitialized;
    if (operation->argumentScope != nullptr) {
        const int loggedIn = m_client.IsLoggedIn(accountType);
        if (loggedIn != 0) return loggedIn;
        task["accountType"] = accountType;
    }
    if (WritesList(*operation) && outputs.list == nullptr) return kInvalid;
    // An index outside its table is refused before it is queued.
    const Wendrake::Call* call = Wendrake::FindCall(code);
    if (call != nullptr && !Wendrake::ArgumentsFit(*call, TaskArguments(*operation, task))) return kInvalid;
    if (async) {
        auto* queued = new AsyncRequestImpl(code, callback, callerData);
        queued->parameters = std::move(task);
        queued->outputList = outputs.list;
        queued->extraFields = outputs.extraFields;
        queued->outputBytes = outputs.body;
        queued->outputLength = outputs.length;
        return QueueTask(queued);
    }
    return RunNow(code, task, outputs);
}

int Zephra_Wendrake::RunTask(const AsyncRequestImpl& task) {
    if (FindOperation(task.operationCode) == nullptr) return Zephra::kUnknownOperation;
    return RunNow(task.operationCode, task.parameters,
                  {task.outputList, task.extraFields, task.outputBytes, task.outputLength});
}

int Zephra_Wendrake::RunNow(int code, const Json::Value& task, const Outputs& outputs) {
    const Operation* operation = FindOperation(code);
    const Json::Value arguments = TaskArguments(*operation, task);
    const Wendrake::Call* call = Wendrake::FindCall(code);
    char* ownBody = nullptr;
    std::int32_t ownLength = 0;
    if (code == kFetchUrl) {
        if (!BaseServiceManager::IsUrlAllowed(arguments["URL"].asString())) return kInvalid;
        const int started = StartService();
        if (started != 0) return started;
        Wendrake* manager = GetWendrake();
        if (manager == nullptr) return kNoManager;
        // The caller frees the body; without a place for it, it is freed here.
        char** body = outputs.body != nullptr ? outputs.body : &ownBody;
        std::int32_t* length = outputs.length != nullptr ? outputs.length : &ownLength;
        const int status = manager->FetchUrl(arguments["URL"].asString(), body, length);
        std::free(ownBody);
        return status;
    }
    if (call == nullptr || !Wendrake::ArgumentsFit(*call, arguments)) return kInvalid;
    if (WritesList(*operation) && outputs.list == nullptr) return kInvalid;
    const int accountType = task["accountType"].isInt() ? task["accountType"].asInt() : -1;
    std::string token;
    const int tokened =
        GetScopeToken(accountType, ScopeOf(*operation, operation->argumentScope, arguments), token);
    if (tokened != 0) return tokened;
    Wendrake* manager = GetWendrake();
    if (manager == nullptr) return kNoManager;
    const int status = manager->Send(*call, token, arguments, outputs.extraFields, &ownBody, &ownLength);
    int result = status;
    if (status == 0 && WritesList(*operation))
        result = ReadArgumentAnswer(code, ownBody, ownLength, *outputs.list);
    std::free(ownBody);
    return result;
}

// Request style.

#define ZEPHRA_WENDRAKE_REQUEST(Name)                   \
    int Zephra_Wendrake::Name(ZephraRequest* request) { \
        return RunRequest(k##Name, request);            \
    }
ZEPHRA_WENDRAKE_REQUEST(AddConnection)
ZEPHRA_WENDRAKE_REQUEST(DeleteConnection)
ZEPHRA_WENDRAKE_REQUEST(CheckConnection)
ZEPHRA_WENDRAKE_REQUEST(ImportConnections)
ZEPHRA_WENDRAKE_REQUEST(ImportAccount)
ZEPHRA_WENDRAKE_REQUEST(ListConnections)
ZEPHRA_WENDRAKE_REQUEST(ListRequests)
ZEPHRA_WENDRAKE_REQUEST(ListSentRequests)
ZEPHRA_WENDRAKE_REQUEST(CancelSentRequest)
ZEPHRA_WENDRAKE_REQUEST(AcceptRequest)
ZEPHRA_WENDRAKE_REQUEST(RejectRequest)
ZEPHRA_WENDRAKE_REQUEST(IgnoreRequest)
ZEPHRA_WENDRAKE_REQUEST(FetchUrl)
ZEPHRA_WENDRAKE_REQUEST(CreateGroup)
ZEPHRA_WENDRAKE_REQUEST(UpdateGroup)
ZEPHRA_WENDRAKE_REQUEST(DeleteGroup)
ZEPHRA_WENDRAKE_REQUEST(GetGroup)
ZEPHRA_WENDRAKE_REQUEST(SearchGroups)
ZEPHRA_WENDRAKE_REQUEST(GetGroupMembership)
ZEPHRA_WENDRAKE_REQUEST(UpdateGroupMember)
ZEPHRA_WENDRAKE_REQUEST(ListGroupMembers)
ZEPHRA_WENDRAKE_REQUEST(CreateEvent)
ZEPHRA_WENDRAKE_REQUEST(UpdateEvent)
ZEPHRA_WENDRAKE_REQUEST(DeleteEvent)
ZEPHRA_WENDRAKE_REQUEST(GetEvent)
ZEPHRA_WENDRAKE_REQUEST(SearchEvents)
ZEPHRA_WENDRAKE_REQUEST(CreateTournament)
ZEPHRA_WENDRAKE_REQUEST(AddEventAward)
ZEPHRA_WENDRAKE_REQUEST(DeleteEventAward)
ZEPHRA_WENDRAKE_REQUEST(UpdateProfile)
ZEPHRA_WENDRAKE_REQUEST(GetAccount)
ZEPHRA_WENDRAKE_REQUEST(SetStatusLine)
ZEPHRA_WENDRAKE_REQUEST(PostToWall)
ZEPHRA_WENDRAKE_REQUEST(VoteOnWallPost)
ZEPHRA_WENDRAKE_REQUEST(GetWall)
ZEPHRA_WENDRAKE_REQUEST(GetFeed)
ZEPHRA_WENDRAKE_REQUEST(AddTrophy)
ZEPHRA_WENDRAKE_REQUEST(GetTrophies)
#undef ZEPHRA_WENDRAKE_REQUEST

// Argument style: each hands its arguments under the task's names.

int Zephra_Wendrake::AddConnection(int accountType, int connectionType, int targetAccountType,
                                   const std::string& targetUsername, const std::string& requesterCredential,
                                   const std::string& requiredApproval, bool async,
                                   OperationCallback callback, void* callerData) {
    return RunArguments(kAddConnection, accountType,
                        Task({{"targetAccountType", targetAccountType},
                              {"targetUsername", targetUsername},
                              {"connection_type", connectionType},
                              {"requester_credential", requesterCredential},
                              {"required_approval", requiredApproval}}),
                        {}, async, callback, callerData);
}

int Zephra_Wendrake::DeleteConnection(int accountType, int connectionType, int targetAccountType,
                                      const std::string& targetUsername, bool async,
                                      OperationCallback callback, void* callerData) {
    return RunArguments(kDeleteConnection, accountType,
                        Task({{"targetAccountType", targetAccountType},
                              {"targetUsername", targetUsername},
                              {"connection_type", connectionType}}),
                        {}, async, callback, callerData);
}

int Zephra_Wendrake::CheckConnection(int accountType, int connectionType, int targetAccountType,
                                     const std::string& targetUsername, bool async,
                                     OperationCallback callback, void* callerData) {
    return RunArguments(kCheckConnection, accountType,
                        Task({{"targetAccountType", targetAccountType},
                              {"targetUsername", targetUsername},
                              {"connection_type", connectionType}}),
                        {}, async, callback, callerData);
}

int Zephra_Wendrake::ImportConnections(int accountType, ResponseList* list, int connectionType,
                                       int sourceAccountType, const std::string& sourceUsername,
                                       const std::string& secret, bool async, OperationCallback callback,
                                       void* callerData) {
    return RunArguments(kImportConnections, accountType,
                        Task({{"targetAccountType", sourceAccountType},
                              {"targetUsername", sourceUsername},
                              {"connection_type", connectionType},
                              {"secret", secret}}),
                        {list}, async, callback, callerData);
}

int Zephra_Wendrake::ImportAccount(int accountType, ResponseList* list, int sourceAccountType,
                                   const std::string& sourceUsername, const std::string& secret,
                                   const std::string& importType, bool async, OperationCallback callback,
                                   void* callerData) {
    return RunArguments(kImportAccount, accountType,
                        Task({{"targetAccountType", sourceAccountType},
                              {"targetUsername", sourceUsername},
                              {"secret", secret},
                              {"import_type", importType}}),
                        {list}, async, callback, callerData);
}

int Zephra_Wendrake::ListConnections(int accountType, int connectionType, ResponseList* list,
                                     unsigned int limit, unsigned int offset, const std::string& game,
                                     bool online, unsigned int secondsSinceLastLogin, bool async,
                                     OperationCallback callback, void* callerData) {
    return RunArguments(kListConnections, accountType,
                        Task({{"connection_type", connectionType},
                              {"limit", limit},
                              {"offset", offset},
                              {"game_name", game},
                              {"seconds_since_last_login", secondsSinceLastLogin},
                              {"online", online}}),
                        {list}, async, callback, callerData);
}

int Zephra_Wendrake::ListRequests(int accountType, ResponseList* list, int requestType, unsigned int limit,
                                  unsigned int offset, const std::string& status, bool async,
                                  OperationCallback callback, void* callerData) {
    return RunArguments(
        kListRequests, accountType,
        Task({{"request_type", requestType}, {"limit", limit}, {"offset", offset}, {"status", status}}),
        {list}, async, callback, callerData);
}

int Zephra_Wendrake::ListSentRequests(int accountType, ResponseList* list, int requestType,
                                      unsigned int limit, unsigned int offset, bool async,
                                      OperationCallback callback, void* callerData) {
    return RunArguments(kListSentRequests, accountType,
                        Task({{"request_type", requestType}, {"limit", limit}, {"offset", offset}}), {list},
                        async, callback, callerData);
}

int Zephra_Wendrake::CancelSentRequest(int accountType, const std::string& requestId, bool async,
                                       OperationCallback callback, void* callerData) {
    return RunArguments(kCancelSentRequest, accountType, Task({{"request_id", requestId}}), {}, async,
                        callback, callerData);
}

int Zephra_Wendrake::AcceptRequest(int accountType, const std::string& requestId, bool async,
                                   OperationCallback callback, void* callerData) {
    return RunArguments(kAcceptRequest, accountType, Task({{"request_id", requestId}}), {}, async, callback,
                        callerData);
}

int Zephra_Wendrake::RejectRequest(int accountType, const std::string& requestId, bool async,
                                   OperationCallback callback, void* callerData) {
    return RunArguments(kRejectRequest, accountType, Task({{"request_id", requestId}}), {}, async, callback,
                        callerData);
}

int Zephra_Wendrake::IgnoreRequest(int accountType, const std::string& requestId, bool async,
                                   OperationCallback callback, void* callerData) {
    return RunArguments(kIgnoreRequest, accountType, Task({{"request_id", requestId}}), {}, async, callback,
                        callerData);
}

int Zephra_Wendrake::FetchUrl(const std::string& url, char** body, std::int32_t* length, bool async,
                              OperationCallback callback, void* callerData) {
    return RunArguments(kFetchUrl, -1, Task({{"URL", url}}), {nullptr, nullptr, body, length}, async,
                        callback, callerData);
}

int Zephra_Wendrake::CreateGroup(int accountType, ResponseList* list, const std::string& name,
                                 const std::string& category, const std::string& description,
                                 unsigned int memberLimit, const std::string& groupId, int membership,
                                 const ExtraFields* extraFields, bool async, OperationCallback callback,
                                 void* callerData) {
    return RunArguments(kCreateGroup, accountType,
                        Task({{"group_name", name},
                              {"group_category", category},
                              {"group_description", description},
                              {"member_limit", memberLimit},
                              {"group_id", groupId},
                              {"membership", membership}}),
                        {list, extraFields}, async, callback, callerData);
}

int Zephra_Wendrake::UpdateGroup(int accountType, ResponseList* list, const std::string& name,
                                 const std::string& category, const std::string& description,
                                 unsigned int memberLimit, const std::string& groupId, int membership,
                                 const ExtraFields* extraFields, bool async, OperationCallback callback,
                                 void* callerData) {
    return RunArguments(kUpdateGroup, accountType,
                        Task({{"group_name", name},
                              {"group_category", category},
                              {"group_description", description},
                              {"member_limit", memberLimit},
                              {"group_id", groupId},
                              {"membership", membership}}),
                        {list, extraFields}, async, callback, callerData);
}

int Zephra_Wendrake::DeleteGroup(int accountType, const std::string& groupId, bool async,
                                 OperationCallback callback, void* callerData) {
    return RunArguments(kDeleteGroup, accountType, Task({{"group_id", groupId}}), {}, async, callback,
                        callerData);
}

int Zephra_Wendrake::GetGroup(int accountType, ResponseList* list, const std::string& groupId, bool async,
                              OperationCallback callback, void* callerData) {
    return RunArguments(kGetGroup, accountType, Task({{"group_id", groupId}}), {list}, async, callback,
                        callerData);
}

int Zephra_Wendrake::SearchGroups(int accountType, ResponseList* list, const std::string& category,
                                  const std::string& keywords, unsigned int limit, unsigned int offset,
                                  bool async, OperationCallback callback, void* callerData) {
    return RunArguments(
        kSearchGroups, accountType,
        Task({{"group_category", category}, {"keywords", keywords}, {"limit", limit}, {"offset", offset}}),
        {list}, async, callback, callerData);
}

int Zephra_Wendrake::GetGroupMembership(int accountType, ResponseList* list, const std::string& groupId,
                                        int targetAccountType, const std::string& targetUsername, bool async,
                                        OperationCallback callback, void* callerData) {
    return RunArguments(kGetGroupMembership, accountType,
                        Task({{"group_id", groupId},
                              {"targetAccountType", targetAccountType},
                              {"targetUsername", targetUsername}}),
                        {list}, async, callback, callerData);
}

int Zephra_Wendrake::AddGroupMember(int accountType, const std::string& groupId, int targetAccountType,
                                    const std::string& targetUsername, bool async, OperationCallback callback,
                                    void* callerData) {
    return RunArguments(kAddGroupMember, accountType,
                        Task({{"group_id", groupId},
                              {"targetAccountType", targetAccountType},
                              {"targetUsername", targetUsername}}),
                        {}, async, callback, callerData);
}

int Zephra_Wendrake::AddGroupMember(int accountType, const std::string& groupId, bool async,
                                    OperationCallback callback, void* callerData) {
    return RunArguments(kAddGroupMember, accountType, Task({{"group_id", groupId}}), {}, async, callback,
                        callerData);
}

int Zephra_Wendrake::RemoveGroupMember(int accountType, const std::string& groupId, int targetAccountType,
                                       const std::string& targetUsername, bool async,
                                       OperationCallback callback, void* callerData) {
    return RunArguments(kRemoveGroupMember, accountType,
                        Task({{"group_id", groupId},
                              {"targetAccountType", targetAccountType},
                              {"targetUsername", targetUsername}}),
                        {}, async, callback, callerData);
}

int Zephra_Wendrake::RemoveGroupMember(int accountType, const std::string& groupId, bool async,
                                       OperationCallback callback, void* callerData) {
    return RunArguments(kRemoveGroupMember, accountType, Task({{"group_id", groupId}}), {}, async, callback,
                        callerData);
}

int Zephra_Wendrake::UpdateGroupMember(const std::string& groupId, const ExtraFields* extraFields,
                                       int accountType, int targetAccountType,
                                       const std::string& targetUsername, bool async,
                                       OperationCallback callback, void* callerData) {
    return RunArguments(kUpdateGroupMember, accountType,
                        Task({{"group_id", groupId},
                              {"targetAccountType", targetAccountType},
                              {"targetUsername", targetUsername}}),
                        {nullptr, extraFields}, async, callback, callerData);
}

int Zephra_Wendrake::ListGroupMembers(int accountType, ResponseList* list, const std::string& groupId,
                                      unsigned int limit, unsigned int offset, bool async,
                                      OperationCallback callback, void* callerData) {
    return RunArguments(kListGroupMembers, accountType,
                        Task({{"group_id", groupId}, {"limit", limit}, {"offset", offset}}), {list}, async,
                        callback, callerData);
}

int Zephra_Wendrake::CreateEvent(int accountType, ResponseList* list, const std::string& name,
                                 const std::string& description, const std::string& category,
                                 const std::string& startDate, const std::string& endDate,
                                 const std::string& groupId, const ExtraFields* extraFields, bool async,
                                 OperationCallback callback, void* callerData) {
    return RunArguments(kCreateEvent, accountType,
                        Task({{"event_name", name},
                              {"event_description", description},
                              {"event_category", category},
                              {"startDate", startDate},
                              {"endDate", endDate},
                              {"group_id", groupId}}),
                        {list, extraFields}, async, callback, callerData);
}

int Zephra_Wendrake::UpdateEvent(int accountType, ResponseList* list, const std::string& eventId,
                                 const std::string& name, const std::string& description,
                                 const std::string& category, const std::string& startDate,
                                 const std::string& endDate, const std::string& groupId,
                                 const ExtraFields* extraFields, bool async, OperationCallback callback,
                                 void* callerData) {
    return RunArguments(kUpdateEvent, accountType,
                        Task({{"eventId", eventId},
                              {"event_name", name},
                              {"event_description", description},
                              {"event_category", category},
                              {"startDate", startDate},
                              {"endDate", endDate},
                              {"group_id", groupId}}),
                        {list, extraFields}, async, callback, callerData);
}

int Zephra_Wendrake::DeleteEvent(int accountType, const std::string& eventId, bool async,
                                 OperationCallback callback, void* callerData) {
    return RunArguments(kDeleteEvent, accountType, Task({{"eventId", eventId}}), {}, async, callback,
                        callerData);
}

int Zephra_Wendrake::GetEvent(int accountType, ResponseList* list, const std::string& eventId, bool async,
                              OperationCallback callback, void* callerData) {
    return RunArguments(kGetEvent, accountType, Task({{"eventId", eventId}}), {list}, async, callback,
                        callerData);
}

int Zephra_Wendrake::SearchEvents(int accountType, ResponseList* list, const std::string& category,
                                  const std::string& status, const std::string& keywords, unsigned int limit,
                                  unsigned int offset, bool async, OperationCallback callback,
                                  void* callerData) {
    return RunArguments(kSearchEvents, accountType,
                        Task({{"event_category", category},
                              {"status", status},
                              {"keywords", keywords},
                              {"limit", limit},
                              {"offset", offset}}),
                        {list}, async, callback, callerData);
}

int Zephra_Wendrake::CreateTournament(int accountType, ResponseList* list, const std::string& eventId,
                                      const std::string& tournamentType, const std::string& leaderboard,
                                      bool async, OperationCallback callback, void* callerData) {
    return RunArguments(
        kCreateTournament, accountType,
        Task({{"eventId", eventId}, {"event_type", tournamentType}, {"leaderboard", leaderboard}}), {list},
        async, callback, callerData);
}

int Zephra_Wendrake::AddEventAward(int accountType, const std::string& eventId, unsigned int startRank,
                                   unsigned int endRank, const std::string& gift, bool async,
                                   OperationCallback callback, void* callerData) {
    return RunArguments(
        kAddEventAward, accountType,
        Task({{"eventId", eventId}, {"start_rank", startRank}, {"end_rank", endRank}, {"gift", gift}}), {},
        async, callback, callerData);
}

int Zephra_Wendrake::DeleteEventAward(int accountType, const std::string& eventId, unsigned int startRank,
                                      bool async, OperationCallback callback, void* callerData) {
    return RunArguments(kDeleteEventAward, accountType,
                        Task({{"eventId", eventId}, {"start_rank", startRank}}), {}, async, callback,
                        callerData);
}

int Zephra_Wendrake::UpdateProfile(int accountType, const std::string& username, const std::string& language,
                                   const std::string& country, bool async, OperationCallback callback,
                                   void* callerData) {
    return RunArguments(kUpdateProfile, accountType,
                        Task({{"username", username}, {"lang", language}, {"country", country}}), {}, async,
                        callback, callerData);
}

int Zephra_Wendrake::GetAccount(int accountType, ResponseList* list, int targetAccountType,
                                const std::string& targetUsername, bool async, OperationCallback callback,
                                void* callerData) {
    return RunArguments(kGetAccount, accountType,
                        Task({{"targetAccountType", targetAccountType}, {"targetUsername", targetUsername}}),
                        {list}, async, callback, callerData);
}

int Zephra_Wendrake::SetStatusLine(int accountType, const std::string& statusLine, bool async,
                                   OperationCallback callback, void* callerData) {
    return RunArguments(kSetStatusLine, accountType, Task({{"statusLine", statusLine}}), {}, async, callback,
                        callerData);
}

int Zephra_Wendrake::PostToWall(int accountType, int objectType, const std::string& objectId,
                                const std::string& text, const std::string& language, bool async,
                                OperationCallback callback, void* callerData) {
    return RunArguments(
        kPostToWall, accountType,
        Task({{"object_type", objectType}, {"object_id", objectId}, {"text", text}, {"language", language}}),
        {}, async, callback, callerData);
}

int Zephra_Wendrake::VoteOnWallPost(int accountType, int objectType, const std::string& objectId,
                                    const std::string& activityId, const std::string& activityType,
                                    bool async, OperationCallback callback, void* callerData) {
    return RunArguments(kVoteOnWallPost, accountType,
                        Task({{"object_type", objectType},
                              {"object_id", objectId},
                              {"activity_id", activityId},
                              {"activity_type", activityType}}),
                        {}, async, callback, callerData);
}

int Zephra_Wendrake::GetWall(int accountType, ResponseList* list, int objectType, const std::string& objectId,
                             const std::string& sortType, const std::string& language, bool async,
                             OperationCallback callback, void* callerData) {
    return RunArguments(kGetWall, accountType,
                        Task({{"object_type", objectType},
                              {"object_id", objectId},
                              {"sort_type", sortType},
                              {"language", language}}),
                        {list}, async, callback, callerData);
}

int Zephra_Wendrake::GetFeed(int accountType, ResponseList* list, int connectionType, int targetAccountType,
                             const std::string& targetUsername, const std::string& language,
                             const std::string& sortType, bool async, OperationCallback callback,
                             void* callerData) {
    return RunArguments(kGetFeed, accountType,
                        Task({{"connection_type", connectionType},
                              {"targetAccountType", targetAccountType},
                              {"targetUsername", targetUsername},
                              {"language", language},
                              {"sort_type", sortType}}),
                        {list}, async, callback, callerData);
}

int Zephra_Wendrake::AddTrophy(int accountType, const std::string& trophyId, bool async,
                               OperationCallback callback, void* callerData) {
    return RunArguments(kAddTrophy, accountType, Task({{"trophy_id", trophyId}}), {}, async, callback,
                        callerData);
}

int Zephra_Wendrake::GetTrophies(int accountType, ResponseList* list, int targetAccountType,
                                 const std::string& targetUsername, const std::string& game, bool async,
                                 OperationCallback callback, void* callerData) {
    return RunArguments(
        kGetTrophies, accountType,
        Task({{"targetAccountType", targetAccountType}, {"targetUsername", targetUsername}, {"game", game}}),
        {list}, async, callback, callerData);
}

}  // namespace zephra
