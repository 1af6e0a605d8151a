#pragma once
// The storage service's facade ("storage", manager slot 1): data objects
// under a key for an owner, plain and with entity tags (1001-1006, scope
// "storage"), and profiles, their visibility and matchers (1007-1016). The
// game keeps its saves this way: a queued request-style SetData under the
// key for its own account, "public" so that friends can read it, and GetData
// back. It also holds the client's user profile (UserProfile.h).
//
// Request style: "key", "credential" (the owner: "me" or "TYPE:USER"),
// "data", "e-tag" strings and "visibility" signed int, as each operation
// lists them, plus "accountType" for the token. Types only are checked (an
// empty text passes). The plain read keeps the body as the text response,
// the entity-tag read as raw bytes, whatever the status (a 304 keeps none,
// an error its status digits).
//
// Argument style: the owner is "me" for an empty user name or "me", else the
// owner type's name, ":" and the user name. An empty key (the entity-tag
// read excepted) or empty data, a visibility outside 0-3 and a null body or
// length pointer answer -22; a credential type not logged in -19; both before
// anything is queued or sent. The plain read (1002) takes the caller's token,
// authorizes nothing and reads "me"; reading another owner is 1003.
//
// Profiles. The owner ("credential" in the request style, forCredential in
// the argument style) comes ready-made; the deletion and the visibility
// calls address "me". The scope is "storage", "storage storage_restricted"
// for a profile write with visibility 0 (private), "storage_admin" for
// making, deleting and listing matchers. The request style takes the profile
// and the visibility document as JSON text, the argument style as JSON values
// it sends as styled text (StyledJsonText). Reads that answer a list store,
// in the request style, one item per element of a JSON array (one for an
// object; -12 when the answer does not parse, an empty list when the call
// failed); the argument style appends to the caller's list: one item holding
// the whole answer for the profile and visibility reads (-12 when it does not
// parse), one per element for the matches and the profile list (an answer
// that does not parse adds nothing, result 0). Items are of type 20, the
// visibility's of type 21. A null output list or a visibility outside 0-3
// answers -22 before anything is queued or sent; so does an empty matcher
// name when making or deleting a matcher in the argument style. The
// argument-style matcher list runs as a request-style request (its login
// checked by the token step); queued, its callback comes after the list was
// copied into the caller's.

#include <json/value.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lib/zephra/source/OperationCallback.h"
#include "lib/zephra/source/ZephraImplementation/ZephraFacade.h"
#include "webtools/Mutex.h"

namespace zephra {

class BaseJSONServiceResponse;
class Bramholt;
class UserProfile;
struct AsyncRequestImpl;

class Zephra_Bramholt : public ZephraFacade {
public:
    enum : int {
        kSetData = 1001,
        kGetData = 1002,
        kGetUserData = 1003,
        kDeleteData = 1004,
        kSetDataWithETag = 1005,
        kGetDataWithETag = 1006,
        kSetProfile = 1007,
        kGetProfile = 1008,
        kDeleteProfile = 1009,
        kCreateMatcher = 1010,
        kGetMatches = 1011,
        kDeleteMatcher = 1012,
        kGetMatchers = 1013,
        kSetProfileVisibility = 1014,
        kGetProfileVisibility = 1015,
        kGetProfiles = 1016,
        kProfileType = 20,
        kVisibilityType = 21,
        kNotJson = -12,
    };
    static constexpr const char* kScope = "storage";
    static constexpr const char* kRestrictedScope = "storage storage_restricted";
    static constexpr const char* kAdminScope = "storage_admin";
    using ResponseList = std::vector<BaseJSONServiceResponse>;
    using ExtraFields = std::map<std::string, std::string>;

    explicit Zephra_Bramholt(Zephra& client);
    ~Zephra_Bramholt() override;

    int SetData(ZephraRequest* request);
    int GetData(ZephraRequest* request);
    int DeleteData(ZephraRequest* request);
    int SetDataWithETag(ZephraRequest* request);
    int GetDataWithETag(ZephraRequest* request);

    int SetData(const std::string& key, const std::string& data, int credentialType, int forCredentials,
                const std::string& forUsername, int visibility, bool async, OperationCallback callback,
                void* callerData);
    int GetData(const std::string& key, const std::string& accessToken, char** body, int* length, bool async,
                OperationCallback callback, void* callerData);
    int GetUserData(const std::string& key, char** body, int* length, int credentialType, int forCredentials,
                    const std::string& forUsername, bool async, OperationCallback callback, void* callerData);
    int DeleteData(const std::string& key, int credentialType, bool async, OperationCallback callback,
                   void* callerData);
    int SetDataWithETag(const std::string& key, const std::string& etag, const std::string& data,
                        int credentialType, int forCredentials, const std::string& forUsername,
                        int visibility, bool async, OperationCallback callback, void* callerData);
    int GetDataWithETag(const std::string& key, const std::string& etag, char** body, int* length,
                        int credentialType, int forCredentials, const std::string& forUsername, bool async,
                        OperationCallback callback, void* callerData);

    int SetProfile(ZephraRequest* request);
    int GetProfile(ZephraRequest* request);
    int DeleteProfile(ZephraRequest* request);
    int CreateMatcher(ZephraRequest* request);
    int GetMatches(ZephraRequest* request);
    int DeleteMatcher(ZephraRequest* request);
    int GetMatchers(ZephraRequest* request);
    int SetProfileVisibility(ZephraRequest* request);
    int GetProfileVisibility(ZephraRequest* request);
    int GetProfiles(ZephraRequest* request);

    int SetProfile(int credentialType, const Json::Value& profile, int visibility,
                   const std::string& forCredential, const std::string& selector,
                   const std::string& operation, bool async, OperationCallback callback, void* callerData);
    int GetProfile(int credentialType, ResponseList* list, const std::string& forCredential,
                   const std::string& fieldList, const std::string& selector, bool async,
                   OperationCallback callback, void* callerData);
    int DeleteProfile(int credentialType, bool async, OperationCallback callback, void* callerData);
    int CreateMatcher(int credentialType, const std::string& name, const std::string& condition, bool async,
                      OperationCallback callback, void* callerData);
    // `extraFields` (may be null) is read when the operation runs: a queued
    // one keeps the pointer.
    int GetMatches(int credentialType, ResponseList* list, const std::string& name,
                   const std::string& fieldList, unsigned int limit, const ExtraFields* extraFields,
                   bool async, OperationCallback callback, void* callerData);
    int DeleteMatcher(int credentialType, const std::string& name, bool async, OperationCallback callback,
                      void* callerData);
    int GetMatchers(int credentialType, ResponseList* list, bool async, OperationCallback callback,
                    void* callerData);
    int SetProfileVisibility(int credentialType, const Json::Value& visibility, bool async,
                             OperationCallback callback, void* callerData);
    int GetProfileVisibility(int credentialType, ResponseList* list, bool async, OperationCallback callback,
                             void* callerData);
    int GetProfiles(int credentialType, ResponseList* list, const std::string& credentials,
                    const std::string& fieldList, bool async, OperationCallback callback, void* callerData);
    // A queued argument-style profile operation (1007-1016), run with async false.
    int RunProfileTask(const AsyncRequestImpl& task);

    // The client's user profile, made on first use under the profile lock.
    UserProfile* GetUserProfile();
    // Drops the queued user-profile operations and cancels the running ones
    // until none is left, then deletes the profile (nothing when there is
    // none). 1.
    int FreeUserProfile();
    // The storage manager's requests of the user-profile operations
    // (1018-1023) cancelled; without a manager, the locating of "storage".
    void CancelProfileRequests();

    // "me", or the owner type's name, ":" and the user name.
    static std::string BuildOwner(int forCredentials, const std::string& forUsername);
    // The manager, or null.
    Bramholt* GetBramholt();

protected:
    std::unique_ptr<BaseServiceManager> MakeManager(const std::string& address) override;

private:
    // The request style's bodies once the parameters passed, with an entity
    // tag or not.
    int Write(ZephraRequest* request, bool tagged);
    int Read(ZephraRequest* request, bool tagged);
    // The argument style's writes (1001, 1005) and owner reads (1003, 1006).
    int WriteData(int operationCode, const std::string& key, const std::string& etag, const std::string& data,
                  int credentialType, int forCredentials, const std::string& forUsername, int visibility,
                  bool async, OperationCallback callback, void* callerData);
    int ReadData(int operationCode, const std::string& key, const std::string& etag, char** body, int* length,
                 int credentialType, int forCredentials, const std::string& forUsername, bool async,
                 OperationCallback callback, void* callerData);
    // A profile call with the manager and the access token; a read also
    // gets the body and length outputs.
    using Call = std::function<int(Bramholt& manager, const std::string& token)>;
    using ReadCall =
        std::function<int(Bramholt& manager, const std::string& token, char** body, int* length)>;
    // The request style once the parameters passed and the service started:
    // the token for `scope`, then `call`; its result stored on the request.
    int CallWithRequest(ZephraRequest* request, const std::string& scope, const Call& call);
    // The same for a read whose answer is stored as items of `type`.
    int ReadWithRequest(ZephraRequest* request, const std::string& scope, int type, const ReadCall& read);
    // The argument style after its own checks: -19, queued with `task` (and
    // "accountType"), or the token for `scope` and `call`.
    int CallWithArguments(int credentialType, const std::string& scope, bool async, int operationCode,
                          Json::Value task, OperationCallback callback, void* callerData, ResponseList* list,
                          const ExtraFields* extraFields, const Call& call);
    // A read appending to `list`: the whole answer as one item, or its items.
    static Call ReadInto(ResponseList* list, bool whole, int type, ReadCall read);

    ovwebtools::Mutex m_profileLock;
    std::unique_ptr<UserProfile> m_profile;
};

}  // namespace zephra
