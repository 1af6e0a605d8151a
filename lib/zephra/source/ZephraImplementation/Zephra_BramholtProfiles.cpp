// The storage facade's profile operations (1007-1016) and the user profile
// it holds; the data operations are in Zephra_Bramholt.cpp.
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <utility>

#include "lib/zephra/source/AsyncRequestImpl.h"
#include "lib/zephra/source/BaseJSONServiceResponse.h"
#include "lib/zephra/source/Bramholt.h"
#include "lib/zephra/source/JsonAnswer.h"
#include "lib/zephra/source/OpCodes.h"
#include "lib/zephra/source/Quorrel.h"
#include "lib/zephra/source/ThreadManager.h"
#include "lib/zephra/source/UserProfile.h"
#include "lib/zephra/source/Zephra.h"
#include "lib/zephra/source/ZephraImplementation/Zephra_Bramholt.h"
#include "lib/zephra/source/ZephraRequest.h"

namespace zephra {

namespace {

constexpr int kInvalid = Bramholt::kInvalidArgument;
constexpr int kNoManager = -1;
constexpr int kNoVisibility = 3;
constexpr int kString = Json::stringValue;

// A private profile is written with the restricted scope too.
const char* WriteScope(int visibility) {
    return visibility == 0 ? Zephra_Bramholt::kRestrictedScope : Zephra_Bramholt::kScope;
}

std::string Text(ZephraRequest* request, const char* name) {
    const Json::Value value = request->GetParameter(name);
    return value.isString() ? value.asString() : std::string();
}

// The argument style's profile and visibility reads: the whole answer as one
// item, -12 when it does not parse.
int AppendWhole(int status, char* body, int length, int type, Zephra_Bramholt::ResponseList& list) {
    int result = status;
    if (status == 0) {
        Json::Value value;
        if (ReadJsonAnswer(body, static_cast<std::size_t>(length), JsonStrictness::kLenient, value)) {
            list.emplace_back(value, type);
        } else {
            result = Zephra_Bramholt::kNotJson;
        }
    }
    std::free(body);
    return result;
}

// The argument style's matches and profile list: one item per element; an
// answer that does not parse adds nothing and leaves the status.
int AppendItems(int status, char* body, int length, Zephra_Bramholt::ResponseList& list) {
    if (status == 0)
        BaseServiceManager::ParseMessages(body, static_cast<std::size_t>(length), list,
                                          Zephra_Bramholt::kProfileType);
    std::free(body);
    return status;
}

}  // namespace

int Zephra_Bramholt::RequestToken(ZephraRequest* request, const std::string& scope, std::string& token,
                                  Bramholt*& manager) {
    const int tokened = GetRequestToken(request, scope, token);
    if (tokened != 0) return tokened;
    manager = GetBramholt();
    return manager != nullptr ? 0 : kNoManager;
}

int Zephra_Bramholt::ArgumentToken(int credentialType, const std::string& scope, std::string& token,
                                   Bramholt*& manager) {
    const int tokened = GetScopeToken(credentialType, scope, token);
    if (tokened != 0) return tokened;
    manager = GetBramholt();
    return manager != nullptr ? 0 : kNoManager;
}

int Zephra_Bramholt::StoreList(ZephraRequest* request, int status, char* body, int length, int type) {
    ResponseList list;
    int result = status;
    if (status == 0)
        result = BaseServiceManager::ParseMessages(body, static_cast<std::size_t>(length), list, type);
    std::free(body);
    request->SetResponse(list);
    return Store(request, result);
}

// Request style.

int Zephra_Bramholt::SetProfile(ZephraRequest* request) {
    int begun = 0;
    if (!BeginRequestStyle(m_client, request, kSetProfile,
                           {{"object", kString, true},
                            {"credential", kString, true},
                            {"selector", kString, false},
                            {"operation", kString, false},
                            {"visibility", Json::intValue, false}},
                           begun))
        return begun;
    const Json::Value given = request->GetParameter("visibility");
    const int visibility = given.isNull() ? kNoVisibility : given.asInt();
    // Refused before the start step, so nothing is sent.
    if (!Bramholt::IsVisibility(visibility)) return Store(request, kInvalid);
    const int started = StartService();
    if (started != 0) return Store(request, started);
    std::string token;
    Bramholt* manager = nullptr;
    const int ready = RequestToken(request, WriteScope(visibility), token, manager);
    if (ready != 0) return Store(request, ready);
    return Store(request,
                 manager->SetProfile(token, Text(request, "object"), visibility, Text(request, "credential"),
                                     Text(request, "selector"), Text(request, "operation"), request));
}

int Zephra_Bramholt::GetProfile(ZephraRequest* request) {
    int begun = 0;
    if (!BeginRequest(
            request, kGetProfile,
            {{"credential", kString, true}, {"include_fields", kString, true}, {"selector", kString, false}},
            begun))
        return begun;
    std::string token;
    Bramholt* manager = nullptr;
    const int ready = RequestToken(request, kScope, token, manager);
    if (ready != 0) return Store(request, ready);
    char* body = nullptr;
    int length = 0;
    const int status =
        manager->GetProfile(token, Text(request, "credential"), &body, &length, Text(request, "selector"),
                            Text(request, "include_fields"), request);
    return StoreList(request, status, body, length, kProfileType);
}

int Zephra_Bramholt::DeleteProfile(ZephraRequest* request) {
    int begun = 0;
    if (!BeginRequest(request, kDeleteProfile, {}, begun)) return begun;
    std::string token;
    Bramholt* manager = nullptr;
    const int ready = RequestToken(request, kScope, token, manager);
    if (ready != 0) return Store(request, ready);
    return Store(request, manager->DeleteProfile(token, request));
}

int Zephra_Bramholt::CreateMatcher(ZephraRequest* request) {
    int begun = 0;
    if (!BeginRequest(request, kCreateMatcher, {{"name", kString, true}, {"condition", kString, true}},
                      begun))
        return begun;
    std::string token;
    Bramholt* manager = nullptr;
    const int ready = RequestToken(request, kAdminScope, token, manager);
    if (ready != 0) return Store(request, ready);
    return Store(request,
                 manager->CreateMatcher(token, Text(request, "name"), Text(request, "condition"), request));
}

int Zephra_Bramholt::GetMatches(ZephraRequest* request) {
    int begun = 0;
    if (!BeginRequest(
            request, kGetMatches,
            {{"name", kString, true}, {"limit", Json::uintValue, true}, {"include_fields", kString, true}},
            begun))
        return begun;
    ExtraFields extra;
    request->GetAdditionalParameters(extra);
    std::string token;
    Bramholt* manager = nullptr;
    const int ready = RequestToken(request, kScope, token, manager);
    if (ready != 0) return Store(request, ready);
    char* body = nullptr;
    int length = 0;
    const int status = manager->GetMatches(token, Text(request, "name"), &body, &length,
                                           request->GetParameter("limit").asUInt(),
                                           Text(request, "include_fields"), &extra, request);
    return StoreList(request, status, body, length, kProfileType);
}

int Zephra_Bramholt::DeleteMatcher(ZephraRequest* request) {
    int begun = 0;
    if (!BeginRequest(request, kDeleteMatcher, {{"name", kString, true}}, begun)) return begun;
    std::string token;
    Bramholt* manager = nullptr;
    const int ready = RequestToken(request, kAdminScope, token, manager);
    if (ready != 0) return Store(request, ready);
    return Store(request, manager->DeleteMatcher(token, Text(request, "name"), request));
}

int Zephra_Bramholt::GetMatchers(ZephraRequest* request) {
    int begun = 0;
    if (!BeginRequest(request, kGetMatchers, {}, begun)) return begun;
    std::string token;
    Bramholt* manager = nullptr;
    const int ready = RequestToken(request, kAdminScope, token, manager);
    if (ready != 0) return Store(request, ready);
    char* body = nullptr;
    int length = 0;
    const int status = manager->GetMatchers(token, &body, &length, request);
    return StoreList(request, status, body, length, kProfileType);
}

int Zephra_Bramholt::SetProfileVisibility(ZephraRequest* request) {
    int begun = 0;
    if (!BeginRequest(request, kSetProfileVisibility, {{"visibility", kString, true}}, begun)) return begun;
    std::string token;
    Bramholt* manager = nullptr;
    const int ready = RequestToken(request, kScope, token, manager);
    if (ready != 0) return Store(request, ready);
    return Store(request, manager->SetProfileVisibility(token, Text(request, "visibility"), request));
}

int Zephra_Bramholt::GetProfileVisibility(ZephraRequest* request) {
    int begun = 0;
    if (!BeginRequest(request, kGetProfileVisibility, {}, begun)) return begun;
    std::string token;
    Bramholt* manager = nullptr;
    const int ready = RequestToken(request, kScope, token, manager);
    if (ready != 0) return Store(request, ready);
    char* body = nullptr;
    int length = 0;
    const int status = manager->GetProfileVisibility(token, &body, &length, request);
    return StoreList(request, status, body, length, kVisibilityType);
}

int Zephra_Bramholt::GetProfiles(ZephraRequest* request) {
    int begun = 0;
    if (!BeginRequest(request, kGetProfiles,
                      {{"credentials", kString, true}, {"include_fields", kString, true}}, begun))
        return begun;
    std::string token;
    Bramholt* manager = nullptr;
    const int ready = RequestToken(request, kScope, token, manager);
    if (ready != 0) return Store(request, ready);
    char* body = nullptr;
    int length = 0;
    const int status = manager->GetProfiles(token, &body, &length, Text(request, "credentials"),
                                            Text(request, "include_fields"), request);
    return StoreList(request, status, body, length, kProfileType);
}

// Argument style: -21, the checks, -19, queued or run.

namespace {

int QueueProfileTask(Zephra& client, int operationCode, Json::Value parameters, OperationCallback callback,
                     void* callerData, Zephra_Bramholt::ResponseList* list = nullptr,
                     const Zephra_Bramholt::ExtraFields* extraFields = nullptr) {
    auto* task = new AsyncRequestImpl(operationCode, callback, callerData);
    task->parameters = std::move(parameters);
    task->outputList = list;
    task->extraFields = extraFields;
    return client.GetThreadManager().PushTask(task);
}

Json::Value TaskParameters(int credentialType,
                           std::initializer_list<std::pair<const char*, Json::Value>> members) {
    Json::Value parameters(Json::objectValue);
    parameters["accountType"] = credentialType;
    for (const auto& [name, value] : members) parameters[name] = value;
    return parameters;
}

}  // namespace

int Zephra_Bramholt::SetProfile(int credentialType, const Json::Value& profile, int visibility,
                                const std::string& forCredential, const std::string& selector,
                                const std::string& operation, bool async, OperationCallback callback,
                                void* callerData) {
    if (!m_client.IsInitialized()) return Zephra::kNotInitialized;
    if (!Bramholt::IsVisibility(visibility)) return kInvalid;
    const int loggedIn = m_client.IsLoggedIn(credentialType);
    if (loggedIn != 0) return loggedIn;
    if (async)
        return QueueProfileTask(m_client, kSetProfile,
                                TaskParameters(credentialType, {{"profile", profile},
                                                                {"visibility", visibility},
                                                                {"forCredential", forCredential},
                                                                {"selector", selector},
                                                                {"operation", operation}}),
                                callback, callerData);
    std::string token;
    Bramholt* manager = nullptr;
    const int ready = ArgumentToken(credentialType, WriteScope(visibility), token, manager);
    if (ready != 0) return ready;
    return manager->SetProfile(token, StyledJsonText(profile), visibility, forCredential, selector,
                               operation);
}

int Zephra_Bramholt::GetProfile(int credentialType, ResponseList* list, const std::string& forCredential,
                                const std::string& fieldList, const std::string& selector, bool async,
                                OperationCallback callback, void* callerData) {
    if (!m_client.IsInitialized()) return Zephra::kNotInitialized;
    if (list == nullptr) return kInvalid;
    const int loggedIn = m_client.IsLoggedIn(credentialType);
    if (loggedIn != 0) return loggedIn;
    if (async)
        return QueueProfileTask(m_client, kGetProfile,
                                TaskParameters(credentialType, {{"selector", selector},
                                                                {"include_fields", fieldList},
                                                                {"forCredential", forCredential}}),
                                callback, callerData, list);
    std::string token;
    Bramholt* manager = nullptr;
    const int ready = ArgumentToken(credentialType, kScope, token, manager);
    if (ready != 0) return ready;
    char* body = nullptr;
    int length = 0;
    const int status = manager->GetProfile(token, forCredential, &body, &length, selector, fieldList);
    return AppendWhole(status, body, length, kProfileType, *list);
}

int Zephra_Bramholt::DeleteProfile(int credentialType, bool async, OperationCallback callback,
                                   void* callerData) {
    if (!m_client.IsInitialized()) return Zephra::kNotInitialized;
    const int loggedIn = m_client.IsLoggedIn(credentialType);
    if (loggedIn != 0) return loggedIn;
    if (async)
        return QueueProfileTask(m_client, kDeleteProfile, TaskParameters(credentialType, {}), callback,
                                callerData);
    std::string token;
    Bramholt* manager = nullptr;
    const int ready = ArgumentToken(credentialType, kScope, token, manager);
    if (ready != 0) return ready;
    return manager->DeleteProfile(token);
}

int Zephra_Bramholt::CreateMatcher(int credentialType, const std::string& name, const std::string& condition,
                                   bool async, OperationCallback callback, void* callerData) {
    if (!m_client.IsInitialized()) return Zephra::kNotInitialized;
    if (name.empty()) return kInvalid;
    const int loggedIn = m_client.IsLoggedIn(credentialType);
    if (loggedIn != 0) return loggedIn;
    if (async)
        return QueueProfileTask(
            m_client, kCreateMatcher,
            TaskParameters(credentialType, {{"matcherName", name}, {"condition", condition}}), callback,
            callerData);
    std::string token;
    Bramholt* manager = nullptr;
    const int ready = ArgumentToken(credentialType, kAdminScope, token, manager);
    if (ready != 0) return ready;
    return manager->CreateMatcher(token, name, condition);
}

int Zephra_Bramholt::GetMatches(int credentialType, ResponseList* list, const std::string& name,
                                const std::string& fieldList, unsigned int limit,
                                const ExtraFields* extraFields, bool async, OperationCallback callback,
                                void* callerData) {
    if (!m_client.IsInitialized()) return Zephra::kNotInitialized;
    if (list == nullptr) return kInvalid;
    const int loggedIn = m_client.IsLoggedIn(credentialType);
    if (loggedIn != 0) return loggedIn;
    if (async)
        return QueueProfileTask(
            m_client, kGetMatches,
            TaskParameters(credentialType,
                           {{"matcherName", name}, {"include_fields", fieldList}, {"limit", limit}}),
            callback, callerData, list, extraFields);
    std::string token;
    Bramholt* manager = nullptr;
    const int ready = ArgumentToken(credentialType, kScope, token, manager);
    if (ready != 0) return ready;
    char* body = nullptr;
    int length = 0;
    const int status = manager->GetMatches(token, name, &body, &length, limit, fieldList, extraFields);
    return AppendItems(status, body, length, *list);
}

int Zephra_Bramholt::DeleteMatcher(int credentialType, const std::string& name, bool async,
                                   OperationCallback callback, void* callerData) {
    if (!m_client.IsInitialized()) return Zephra::kNotInitialized;
    if (name.empty()) return kInvalid;
    const int loggedIn = m_client.IsLoggedIn(credentialType);
    if (loggedIn != 0) return loggedIn;
    if (async)
        return QueueProfileTask(m_client, kDeleteMatcher,
                                TaskParameters(credentialType, {{"matcherName", name}}), callback,
                                callerData);
    std::string token;
    Bramholt* manager = nullptr;
    const int ready = ArgumentToken(credentialType, kAdminScope, token, manager);
    if (ready != 0) return ready;
    return manager->DeleteMatcher(token, name);
}

int Zephra_Bramholt::GetMatchers(int credentialType, ResponseList* list, bool async,
                                 OperationCallback callback, void* callerData) {
    if (!m_client.IsInitialized()) return Zephra::kNotInitialized;
    if (list == nullptr) return kInvalid;
    // Through the request style: its token step checks the login, and a
    // queued call travels as a copy that fills `list` before calling back.
    ZephraRequest request;
    request["accountType"] = credentialType;
    request.SetResponseListDestination(list);
    if (async) request.SetRunAsynchronous(callback, callerData);
    return GetMatchers(&request);
}

int Zephra_Bramholt::SetProfileVisibility(int credentialType, const Json::Value& visibility, bool async,
                                          OperationCallback callback, void* callerData) {
    if (!m_client.IsInitialized()) return Zephra::kNotInitialized;
    const int loggedIn = m_client.IsLoggedIn(credentialType);
    if (loggedIn != 0) return loggedIn;
    if (async)
        return QueueProfileTask(m_client, kSetProfileVisibility,
                                TaskParameters(credentialType, {{"visibility", visibility}}), callback,
                                callerData);
    std::string token;
    Bramholt* manager = nullptr;
    const int ready = ArgumentToken(credentialType, kScope, token, manager);
    if (ready != 0) return ready;
    return manager->SetProfileVisibility(token, StyledJsonText(visibility));
}

int Zephra_Bramholt::GetProfileVisibility(int credentialType, ResponseList* list, bool async,
                                          OperationCallback callback, void* callerData) {
    if (!m_client.IsInitialized()) return Zephra::kNotInitialized;
    if (list == nullptr) return kInvalid;
    const int loggedIn = m_client.IsLoggedIn(credentialType);
    if (loggedIn != 0) return loggedIn;
    if (async)
        return QueueProfileTask(m_client, kGetProfileVisibility, TaskParameters(credentialType, {}), callback,
                                callerData, list);
    std::string token;
    Bramholt* manager = nullptr;
    const int ready = ArgumentToken(credentialType, kScope, token, manager);
    if (ready != 0) return ready;
    char* body = nullptr;
    int length = 0;
    const int status = manager->GetProfileVisibility(token, &body, &length);
    return AppendWhole(status, body, length, kVisibilityType, *list);
}

int Zephra_Bramholt::GetProfiles(int credentialType, ResponseList* list, const std::string& credentials,
                                 const std::string& fieldList, bool async, OperationCallback callback,
                                 void* callerData) {
    if (!m_client.IsInitialized()) return Zephra::kNotInitialized;
    if (list == nullptr) return kInvalid;
    const int loggedIn = m_client.IsLoggedIn(credentialType);
    if (loggedIn != 0) return loggedIn;
    if (async)
        return QueueProfileTask(
            m_client, kGetProfiles,
            TaskParameters(credentialType, {{"credentials", credentials}, {"include_fields", fieldList}}),
            callback, callerData, list);
    std::string token;
    Bramholt* manager = nullptr;
    const int ready = ArgumentToken(credentialType, kScope, token, manager);
    if (ready != 0) return ready;
    char* body = nullptr;
    int length = 0;
    const int status = manager->GetProfiles(token, &body, &length, credentials, fieldList);
    return AppendItems(status, body, length, *list);
}

int Zephra_Bramholt::RunProfileTask(const AsyncRequestImpl& task) {
    const Json::Value& p = task.parameters;
    const int type = p.get("accountType", -1).asInt();
    const auto text = [&p](const char* name) { return p.get(name, "").asString(); };
    switch (task.operationCode) {
        case kSetProfile:
            return SetProfile(type, p["profile"], p.get("visibility", -1).asInt(), text("forCredential"),
                              text("selector"), text("operation"), false, nullptr, nullptr);
        case kGetProfile:
            return GetProfile(type, task.outputList, text("forCredential"), text("include_fields"),
                              text("selector"), false, nullptr, nullptr);
        case kDeleteProfile:
            return DeleteProfile(type, false, nullptr, nullptr);
        case kCreateMatcher:
            return CreateMatcher(type, text("matcherName"), text("condition"), false, nullptr, nullptr);
        case kGetMatches:
            return GetMatches(type, task.outputList, text("matcherName"), text("include_fields"),
                              p.get("limit", 0u).asUInt(), task.extraFields, false, nullptr, nullptr);
        case kDeleteMatcher:
            return DeleteMatcher(type, text("matcherName"), false, nullptr, nullptr);
        case kSetProfileVisibility:
            return SetProfileVisibility(type, p["visibility"], false, nullptr, nullptr);
        case kGetProfileVisibility:
            return GetProfileVisibility(type, task.outputList, false, nullptr, nullptr);
        case kGetProfiles:
            return GetProfiles(type, task.outputList, text("credentials"), text("include_fields"), false,
                               nullptr, nullptr);
        default:
            return Zephra::kUnknownOperation;
    }
}

// The user profile.

UserProfile* Zephra_Bramholt::GetUserProfile() {
    m_profileLock.Lock();
    if (!m_profile)
        m_profile = std::make_unique<UserProfile>(m_client, m_profileLock, m_client.GetProfileKey());
    UserProfile* profile = m_profile.get();
    m_profileLock.Unlock();
    return profile;
}

int Zephra_Bramholt::FreeUserProfile() {
    // After the client's shutdown its pool is gone, and nothing of the
    // profile runs any more.
    if (m_client.IsInitialized()) {
        ThreadManager& pool = m_client.GetThreadManager();
        for (;;) {
            pool.CancelUserProfileRequests();
            CancelProfileRequests();
            if (!pool.HasPendingUserProfileRequests()) break;
            m_client.Pause(1);
        }
    }
    m_profileLock.Lock();
    std::unique_ptr<UserProfile> freed = std::move(m_profile);
    freed.reset();
    m_profileLock.Unlock();
    return 1;
}

void Zephra_Bramholt::CancelProfileRequests() {
    GetLock().Lock();
    BaseServiceManager* manager = m_client.GetServiceManagerLocked(GetService().index);
    if (manager != nullptr) {
        for (int code = OpCodes::kFirstUserProfileOperation; code <= OpCodes::kLastUserProfileOperation;
             ++code)
            manager->CancelRequest(code);
    } else if (Quorrel* locator = m_client.GetQuorrel()) {
        locator->CancelRequest(GetService().locateCode);
    }
    GetLock().Unlock();
}

}  // namespace zephra
