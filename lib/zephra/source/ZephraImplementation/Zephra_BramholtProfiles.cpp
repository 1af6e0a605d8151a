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
// Stands in for a "visibility" the request does not carry. It lies inside the accepted 0-3, so
// such a request passes the IsVisibility check, and since it is not 0 the write gets the plain
// scope.
constexpr int kNoVisibility = 3;
constexpr int kString = Json::stringValue;

// A private profile is written with the restricted scope too.
const char* WriteScope(int visibility) {
    // Only 0 widens the scope: 0 gives "storage storage_restricted", while 1, 2 and 3 give
    // "storage". Both SetProfile forms call this after IsVisibility has passed, so a value outside
    // 0-3 does not get this far.
    return visibility == 0 ? Zephra_Bramholt::kRestrictedScope : Zephra_Bramholt::kScope;
}

// The argument style's profile and visibility reads: the whole answer as one
// item, -12 when it does not parse.
int AppendWhole(int status, char* body, int length, int type, Zephra_Bramholt::ResponseList& list) {
    // Starts from the call's own status, so a failed call returns its code unchanged and the list
    // stays as it was. Only a body that came with status 0 is parsed, and only that case can turn
    // into -12.
    int result = status;
    if (status == 0) {
        Json::Value value;
        if (ReadJsonAnswer(body, static_cast<std::size_t>(length), JsonStrictness::kLenient, value)) {
            // An array is not taken apart here: an answer of three elements still becomes one item
            // holding the whole array, where AppendItems would add three.
            list.emplace_back(value, type);
        } else {
            result = Zephra_Bramholt::kNotJson;
        }
    }
    // The read hands the body over to this function, which has to free it on each path, parse
    // failure included. A failed read may leave the pointer null as ReadInto set it, and free does
    // nothing with null.
    std::free(body);
    return result;
}

// The argument style's matches and profile list: one item per element; an
// answer that does not parse adds nothing and leaves the status.
int AppendItems(int status, char* body, int length, Zephra_Bramholt::ResponseList& list) {
    // The result of ParseMessages is dropped on purpose of the contract: an unreadable answer with
    // status 0 returns 0 here, while ReadWithRequest returns the parser's result for the same
    // body. The items get type 20 whatever the caller of ReadInto named.
    if (status == 0)
        BaseServiceManager::ParseMessages(body, static_cast<std::size_t>(length), list,
                                          Zephra_Bramholt::kProfileType);
    std::free(body);
    return status;
}

// A queued argument-style task's parameters ("accountType" is added).
Json::Value Task(std::initializer_list<std::pair<const char*, Json::Value>> members) {
    // Begins as an empty object, so Task({}) is a valid parameter set for operations without
    // arguments. The values are copied in, so a queued task does not depend on the caller's
    // strings or JSON values staying alive. The member names are a contract with RunProfileTask,
    // which reads them back by the same text.
    Json::Value parameters(Json::objectValue);
    for (const auto& [name, value] : members) parameters[name] = value;
    return parameters;
}

}  // namespace

// Each early return goes through Store, so the request carries the same outcome that the caller
// gets. `call` runs before this method returns and is not kept, which is why the callers may
// capture their locals by reference.
int Zephra_Bramholt::CallWithRequest(ZephraRequest* request, const std::string& scope, const Call& call) {
    std::string token;
    const int tokened = GetRequestToken(request, scope, token);
    if (tokened != 0) return Store(request, tokened);
    // Looked up after the token step, so a refused token is reported as its own error and not as a
    // lacking manager. The null check has to stay ahead of the dereference in the call below.
    Bramholt* manager = GetBramholt();
    if (manager == nullptr) return Store(request, kNoManager);
    return Store(request, call(*manager, token));
}

// Wraps a read as a Call, so token, manager and result storing stay in CallWithRequest. The
// wrapper owns the body: it parses it into items, frees it and puts the items on the request, all
// before the result is stored.
int Zephra_Bramholt::ReadWithRequest(ZephraRequest* request, const std::string& scope, int type,
                                     const ReadCall& read) {
    return CallWithRequest(request, scope, [&](Bramholt& manager, const std::string& token) {
        char* body = nullptr;
        int length = 0;
        const int status = read(manager, token, &body, &length);
        ResponseList list;
        // Parses only after status 0, and then the parser's result becomes the operation's result.
        // With a body of two array elements the list holds two items of `type`; with a failed call
        // the list stays empty and the call's status is kept.
        const int result = status == 0 ? BaseServiceManager::ParseMessages(
                                             body, static_cast<std::size_t>(length), list, type)
                                       : status;
        // Freed only after parsing, which reads the body through this pointer. A null body from a
        // failed call is harmless to free.
        std::free(body);
        // Empty when the call failed.
        request->SetResponse(list);
        return result;
    });
}

// Two ways through: a queued call stores `task` and leaves `call` unused, a direct one uses `call`
// and leaves `task` unused. The worker later rebuilds the call from the stored members through
// RunProfileTask, so an argument added to an operation has to go into its lambda, its Task and its
// RunProfileTask case alike.
int Zephra_Bramholt::CallWithArguments(int credentialType, const std::string& scope, bool async,
                                       int operationCode, Json::Value task, OperationCallback callback,
                                       void* callerData, ResponseList* list, const ExtraFields* extraFields,
                                       const Call& call) {
    // Zero means logged in; another value is returned as the error. This stands before the async
    // branch so that a caller without a login hears it at once. A queued operation passes here
    // again when it runs, so a logout in between is noticed too.
    const int loggedIn = m_client.IsLoggedIn(credentialType);
    if (loggedIn != 0) return loggedIn;
    if (async) {
        auto* queued = new AsyncRequestImpl(operationCode, callback, callerData);
        queued->parameters = std::move(task);
        // Set after the move, which replaces the whole parameter object; set earlier, it would be
        // lost.
        queued->parameters["accountType"] = credentialType;
        // Only the pointer is stored. The caller's list has to live until the queued operation has
        // run, because the items are appended to it then, and it should not be touched from
        // another thread meanwhile.
        queued->outputList = list;
        queued->extraFields = extraFields;
        return QueueTask(queued);
    }
    // Direct path, also taken by the worker. No callback is called from here: `callback` and
    // `callerData` are used only when a task is queued, and the direct caller has the return
    // value.
    std::string token;
    const int tokened = GetScopeToken(credentialType, scope, token);
    if (tokened != 0) return tokened;
    Bramholt* manager = GetBramholt();
    if (manager == nullptr) return kNoManager;
    return call(*manager, token);
}

// The callers have already refused a null list, so it is dereferenced here without a check. `type`
// matters only when `whole` is true, as AppendItems uses its own fixed type.
Zephra_Bramholt::Call Zephra_Bramholt::ReadInto(ResponseList* list, bool whole, int type, ReadCall read) {
    // `read` is moved into the closure, but what it captured by reference still belongs to the
    // calling method. The closure must therefore be used before that method returns, which holds
    // because CallWithArguments does not store it.
    return [list, whole, type, read = std::move(read)](Bramholt& manager, const std::string& token) {
        char* body = nullptr;
        int length = 0;
        const int status = read(manager, token, &body, &length);
        return whole ? AppendWhole(status, body, length, type, *list)
                     : AppendItems(status, body, length, *list);
    };
}

// Request style.

int Zephra_Bramholt::SetProfile(ZephraRequest* request) {
    // Uses BeginRequestStyle and a separate StartService, where the other operations call
    // BeginRequest, because the visibility range has to be checked between the parameter check and
    // the start. A false return means `begun` already holds the final result.
    int begun = 0;
    if (!BeginRequestStyle(m_client, request, kSetProfile,
                           {{"object", kString, true},
                            {"credential", kString, true},
                            {"selector", kString, false},
                            {"operation", kString, false},
                            {"visibility", Json::intValue, false}},
                           begun))
        return begun;
    const int visibility = OptionalInt(request, "visibility", kNoVisibility);
    // Refused before the start step, so nothing is sent.
    if (!Bramholt::IsVisibility(visibility)) return Store(request, kInvalid);
    const int started = StartService();
    if (started != 0) return Store(request, started);
    // The scope is chosen from the visibility before the token is asked for: a request with
    // visibility 0 needs a token for both scopes, one without the member gets 3 and asks for
    // "storage" only.
    return CallWithRequest(request, WriteScope(visibility), [&](Bramholt& manager, const std::string& token) {
        // "object" is passed on as the text the request holds. The argument style starts from a
        // JSON value and has to turn it into text first.
        return manager.SetProfile(token, OptionalText(request, "object"), visibility,
                                  OptionalText(request, "credential"), OptionalText(request, "selector"),
                                  OptionalText(request, "operation"), request);
    });
}

int Zephra_Bramholt::GetProfile(ZephraRequest* request) {
    int begun = 0;
    if (!BeginRequest(
            request, kGetProfile,
            {{"credential", kString, true}, {"include_fields", kString, true}, {"selector", kString, false}},
            begun))
        return begun;
    // "selector" is the one optional parameter; the manager gets whatever OptionalText yields for
    // an absent one. The request itself goes along as the last argument, which the argument style
    // leaves out.
    return ReadWithRequest(request, kScope, kProfileType,
                           [&](Bramholt& manager, const std::string& token, char** body, int* length) {
                               return manager.GetProfile(token, OptionalText(request, "credential"), body,
                                                         length, OptionalText(request, "selector"),
                                                         OptionalText(request, "include_fields"), request);
                           });
}

int Zephra_Bramholt::DeleteProfile(ZephraRequest* request) {
    int begun = 0;
    if (!BeginRequest(request, kDeleteProfile, {}, begun)) return begun;
    return CallWithRequest(request, kScope, [&](Bramholt& manager, const std::string& token) {
        return manager.DeleteProfile(token, request);
    });
}

int Zephra_Bramholt::CreateMatcher(ZephraRequest* request) {
    int begun = 0;
    // Only presence and type are asked for, so an empty "name" passes here, while the argument
    // style refuses it before the login check.
    if (!BeginRequest(request, kCreateMatcher, {{"name", kString, true}, {"condition", kString, true}},
                      begun))
        return begun;
    return CallWithRequest(request, kAdminScope, [&](Bramholt& manager, const std::string& token) {
        return manager.CreateMatcher(token, OptionalText(request, "name"), OptionalText(request, "condition"),
                                     request);
    });
}

int Zephra_Bramholt::GetMatches(ZephraRequest* request) {
    int begun = 0;
    if (!BeginRequest(
            request, kGetMatches,
            {{"name", kString, true}, {"limit", Json::uintValue, true}, {"include_fields", kString, true}},
            begun))
        return begun;
    // Lives on the stack and is passed by address. That holds because ReadWithRequest finishes the
    // read before it returns; a read that outlived this method would need its own copy.
    ExtraFields extra;
    request->GetAdditionalParameters(extra);
    return ReadWithRequest(request, kScope, kProfileType,
                           [&](Bramholt& manager, const std::string& token, char** body, int* length) {
                               return manager.GetMatches(token, OptionalText(request, "name"), body, length,
                                                         request->GetParameter("limit").asUInt(),
                                                         OptionalText(request, "include_fields"), &extra,
                                                         request);
                           });
}

int Zephra_Bramholt::DeleteMatcher(ZephraRequest* request) {
    int begun = 0;
    if (!BeginRequest(request, kDeleteMatcher, {{"name", kString, true}}, begun)) return begun;
    return CallWithRequest(request, kAdminScope, [&](Bramholt& manager, const std::string& token) {
        return manager.DeleteMatcher(token, OptionalText(request, "name"), request);
    });
}

int Zephra_Bramholt::GetMatchers(ZephraRequest* request) {
    int begun = 0;
    if (!BeginRequest(request, kGetMatchers, {}, begun)) return begun;
    // Also serves the argument-style GetMatchers, so a change to the item type, the scope or the
    // parse result here changes both styles.
    return ReadWithRequest(request, kAdminScope, kProfileType,
                           [&](Bramholt& manager, const std::string& token, char** body, int* length) {
                               return manager.GetMatchers(token, body, length, request);
                           });
}

int Zephra_Bramholt::SetProfileVisibility(ZephraRequest* request) {
    int begun = 0;
    // Here "visibility" is a string with a JSON document, not the number 0-3 that SetProfile takes
    // under the same name. No range check applies to it.
    if (!BeginRequest(request, kSetProfileVisibility, {{"visibility", kString, true}}, begun)) return begun;
    return CallWithRequest(request, kScope, [&](Bramholt& manager, const std::string& token) {
        return manager.SetProfileVisibility(token, OptionalText(request, "visibility"), request);
    });
}

int Zephra_Bramholt::GetProfileVisibility(ZephraRequest* request) {
    int begun = 0;
    if (!BeginRequest(request, kGetProfileVisibility, {}, begun)) return begun;
    return ReadWithRequest(request, kScope, kVisibilityType,
                           [&](Bramholt& manager, const std::string& token, char** body, int* length) {
                               return manager.GetProfileVisibility(token, body, length, request);
                           });
}

int Zephra_Bramholt::GetProfiles(ZephraRequest* request) {
    int begun = 0;
    if (!BeginRequest(request, kGetProfiles,
                      {{"credentials", kString, true}, {"include_fields", kString, true}}, begun))
        return begun;
    return ReadWithRequest(request, kScope, kProfileType,
                           [&](Bramholt& manager, const std::string& token, char** body, int* length) {
                               return manager.GetProfiles(token, body, length,
                                                          OptionalText(request, "credentials"),
                                                          OptionalText(request, "include_fields"), request);
                           });
}

// Argument style: -21, the operation's own checks, then CallWithArguments
// (-19, queued, or the token and the call).

int Zephra_Bramholt::SetProfile(int credentialType, const Json::Value& profile, int visibility,
                                const std::string& forCredential, const std::string& selector,
                                const std::string& operation, bool async, OperationCallback callback,
                                void* callerData) {
    if (!m_client.IsInitialized()) return Zephra::kNotInitialized;
    // Checked before the login and before the queue, so a value such as 4 is answered with -22
    // even when nobody is logged in.
    if (!Bramholt::IsVisibility(visibility)) return kInvalid;
    // The profile goes into the Task as a JSON value, not as text. RunProfileTask hands that value
    // back to this method, and it is turned into text once, in the lambda below.
    return CallWithArguments(credentialType, WriteScope(visibility), async, kSetProfile,
                             Task({{"profile", profile},
                                   {"visibility", visibility},
                                   {"forCredential", forCredential},
                                   {"selector", selector},
                                   {"operation", operation}}),
                             callback, callerData, nullptr, nullptr,
                             [&](Bramholt& manager, const std::string& token) {
                                 return manager.SetProfile(token, StyledJsonText(profile), visibility,
                                                           forCredential, selector, operation);
                             });
}

int Zephra_Bramholt::GetProfile(int credentialType, ResponseList* list, const std::string& forCredential,
                                const std::string& fieldList, const std::string& selector, bool async,
                                OperationCallback callback, void* callerData) {
    if (!m_client.IsInitialized()) return Zephra::kNotInitialized;
    // Refused here because ReadInto and its helpers use the list without a check, and in a queued
    // call that would happen only later on the worker.
    if (list == nullptr) return kInvalid;
    return CallWithArguments(
        credentialType, kScope, async, kGetProfile,
        Task({{"selector", selector}, {"include_fields", fieldList}, {"forCredential", forCredential}}),
        callback, callerData, list, nullptr,
        ReadInto(list, true, kProfileType,
                 [&](Bramholt& manager, const std::string& token, char** body, int* length) {
                     // The manager takes the selector before the field list, this method takes
                     // them the other way round. Both are strings, so a swap would still compile.
                     return manager.GetProfile(token, forCredential, body, length, selector, fieldList);
                 }));
}

int Zephra_Bramholt::DeleteProfile(int credentialType, bool async, OperationCallback callback,
                                   void* callerData) {
    if (!m_client.IsInitialized()) return Zephra::kNotInitialized;
    return CallWithArguments(
        credentialType, kScope, async, kDeleteProfile, Task({}), callback, callerData, nullptr, nullptr,
        [](Bramholt& manager, const std::string& token) { return manager.DeleteProfile(token); });
}

int Zephra_Bramholt::CreateMatcher(int credentialType, const std::string& name, const std::string& condition,
                                   bool async, OperationCallback callback, void* callerData) {
    if (!m_client.IsInitialized()) return Zephra::kNotInitialized;
    // Only the name is checked; an empty condition is passed on to the manager.
    if (name.empty()) return kInvalid;
    return CallWithArguments(credentialType, kAdminScope, async, kCreateMatcher,
                             Task({{"matcherName", name}, {"condition", condition}}), callback, callerData,
                             nullptr, nullptr, [&](Bramholt& manager, const std::string& token) {
                                 return manager.CreateMatcher(token, name, condition);
                             });
}

int Zephra_Bramholt::GetMatches(int credentialType, ResponseList* list, const std::string& name,
                                const std::string& fieldList, unsigned int limit,
                                const ExtraFields* extraFields, bool async, OperationCallback callback,
                                void* callerData) {
    if (!m_client.IsInitialized()) return Zephra::kNotInitialized;
    if (list == nullptr) return kInvalid;
    return CallWithArguments(
        credentialType, kScope, async, kGetMatches,
        Task({{"matcherName", name}, {"include_fields", fieldList}, {"limit", limit}}), callback, callerData,
        list, extraFields,
        ReadInto(list, false, kProfileType,
                 [&](Bramholt& manager, const std::string& token, char** body, int* length) {
                     // Limit and field list change places compared with this method's own
                     // parameters, and the body and length outputs sit between the name and the
                     // limit.
                     return manager.GetMatches(token, name, body, length, limit, fieldList, extraFields);
                 }));
}

int Zephra_Bramholt::DeleteMatcher(int credentialType, const std::string& name, bool async,
                                   OperationCallback callback, void* callerData) {
    if (!m_client.IsInitialized()) return Zephra::kNotInitialized;
    if (name.empty()) return kInvalid;
    return CallWithArguments(
        credentialType, kAdminScope, async, kDeleteMatcher, Task({{"matcherName", name}}), callback,
        callerData, nullptr, nullptr,
        [&](Bramholt& manager, const std::string& token) { return manager.DeleteMatcher(token, name); });
}

int Zephra_Bramholt::GetMatchers(int credentialType, ResponseList* list, bool async,
                                 OperationCallback callback, void* callerData) {
    if (!m_client.IsInitialized()) return Zephra::kNotInitialized;
    if (list == nullptr) return kInvalid;
    // Through the request style: its token step checks the login, and a
    // queued call travels as a copy that fills `list` before calling back.
    ZephraRequest request;
    // The request style finds the credential type under this name, the same one CallWithArguments
    // adds to its tasks. With GetProfiles an unreadable answer gives 0, but as this call takes the
    // request path it gives -12.
    request["accountType"] = credentialType;
    request.SetResponseListDestination(list);
    // Has to be set before GetMatchers runs, as that call decides whether to queue. Without it the
    // operation runs to its end on the local request before this method returns.
    if (async) request.SetRunAsynchronous(callback, callerData);
    return GetMatchers(&request);
}

int Zephra_Bramholt::SetProfileVisibility(int credentialType, const Json::Value& visibility, bool async,
                                          OperationCallback callback, void* callerData) {
    if (!m_client.IsInitialized()) return Zephra::kNotInitialized;
    return CallWithArguments(credentialType, kScope, async, kSetProfileVisibility,
                             Task({{"visibility", visibility}}), callback, callerData, nullptr, nullptr,
                             [&](Bramholt& manager, const std::string& token) {
                                 // The document is turned into text only when the call is made, so
                                 // a queued operation carries the JSON value until then.
                                 return manager.SetProfileVisibility(token, StyledJsonText(visibility));
                             });
}

int Zephra_Bramholt::GetProfileVisibility(int credentialType, ResponseList* list, bool async,
                                          OperationCallback callback, void* callerData) {
    if (!m_client.IsInitialized()) return Zephra::kNotInitialized;
    if (list == nullptr) return kInvalid;
    return CallWithArguments(
        credentialType, kScope, async, kGetProfileVisibility, Task({}), callback, callerData, list, nullptr,
        ReadInto(list, true, kVisibilityType,
                 [](Bramholt& manager, const std::string& token, char** body, int* length) {
                     return manager.GetProfileVisibility(token, body, length);
                 }));
}

int Zephra_Bramholt::GetProfiles(int credentialType, ResponseList* list, const std::string& credentials,
                                 const std::string& fieldList, bool async, OperationCallback callback,
                                 void* callerData) {
    if (!m_client.IsInitialized()) return Zephra::kNotInitialized;
    if (list == nullptr) return kInvalid;
    return CallWithArguments(
        credentialType, kScope, async, kGetProfiles,
        Task({{"credentials", credentials}, {"include_fields", fieldList}}), callback, callerData, list,
        nullptr,
        ReadInto(list, false, kProfileType,
                 [&](Bramholt& manager, const std::string& token, char** body, int* length) {
                     return manager.GetProfiles(token, body, length, credentials, fieldList);
                 }));
}

// Runs a stored task by calling the public method again with async false, so its checks, login and
// token steps are repeated at run time. The callback arguments are null because the task itself
// carries the callback.
int Zephra_Bramholt::RunProfileTask(const AsyncRequestImpl& task) {
    // A const reference, so looking up an absent member with [] gives a null value and does not
    // add it to the task.
    const Json::Value& p = task.parameters;
    // An absent type becomes -1 and goes on to the login check like another type.
    const int type = p.get("accountType", -1).asInt();
    const auto text = [&p](const char* name) { return p.get(name, "").asString(); };
    switch (task.operationCode) {
        case kSetProfile:
            // The fallback for visibility is -1, not 3 as in the request style. It lies outside
            // 0-3, so a task without the member ends with -22 and does not write a profile with a
            // visibility nobody chose.
            return SetProfile(type, p["profile"], p.get("visibility", -1).asInt(), text("forCredential"),
                              text("selector"), text("operation"), false, nullptr, nullptr);
        case kGetProfile:
            // The names follow the public method's order, field list before selector, not the
            // order in which its Task lists them.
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
        // The matcher list (1013) ends here too: its argument style goes out as a request and does
        // not create a task of this kind.
        default:
            return Zephra::kUnknownOperation;
    }
}

// The user profile.

UserProfile* Zephra_Bramholt::GetUserProfile() {
    // The lock covers the test and the creation together, so two threads asking for the first time
    // get the same profile and not one each.
    m_profileLock.Lock();
    if (!m_profile)
        m_profile = std::make_unique<UserProfile>(m_client, m_profileLock, m_client.GetProfileKey());
    // Copied while the lock is held, since another thread may empty m_profile right after it is
    // released. The caller gets a pointer it does not own, good only until FreeUserProfile runs.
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
            // Both cancellations are repeated in each round, so work that slipped past one pass is
            // caught by the next. The loop runs without m_profileLock, which the profile is also
            // given, so an operation that needs that lock can still finish.
            pool.CancelUserProfileRequests();
            CancelProfileRequests();
            // Tested after the cancellations, so the loop ends without a pause when nothing is
            // left. There is no upper limit: the method waits as long as the pool reports a
            // pending operation.
            if (!pool.HasPendingUserProfileRequests()) break;
            m_client.Pause(1);
        }
    }
    m_profileLock.Lock();
    // Emptying the member first means it is already null while the profile is being destroyed. A
    // later GetUserProfile then makes a new one.
    std::unique_ptr<UserProfile> freed = std::move(m_profile);
    // The explicit reset destroys the profile while the lock is held. Left to the end of the
    // function, the deletion would come after the unlock. With no profile this does nothing.
    freed.reset();
    m_profileLock.Unlock();
    return 1;
}

void Zephra_Bramholt::CancelProfileRequests() {
    // Held from the lookup to the last cancel, because the manager pointer is used throughout the
    // loop and must not be looked up under one hold and used under another.
    GetLock().Lock();
    BaseServiceManager* manager = m_client.GetServiceManagerLocked(GetService().index);
    if (manager != nullptr) {
        // Both ends are included: 1018 to 1023 gives six cancel calls, made whether or not a
        // request with that code is running.
        for (int code = OpCodes::kFirstUserProfileOperation; code <= OpCodes::kLastUserProfileOperation;
             ++code)
            manager->CancelRequest(code);
    } else if (Quorrel* locator = m_client.GetQuorrel()) {
        // Reached only without a manager, when the service's address may still be being looked up.
        // The request to stop then is the locating one, under the service's own code and not an
        // operation code.
        locator->CancelRequest(GetService().locateCode);
    }
    GetLock().Unlock();
}

}  // namespace zephra
