#pragma once
// The social-graph service's facade ("social", manager slot 5, operations
// 4001-4040): connections and imports, connection requests, groups and
// members, events and awards, the player's account, walls, feeds and
// trophies, and the fetch of an absolute address. Every operation is a row
// of one table (its request parameters, the scopes of both styles, how each
// style keeps the answer, the names a queued task keeps its arguments under,
// the credential it joins); the named operations below only hand their
// arguments to the two runners.
//
// Scopes: "social" unless said; "social social_connection_override" for a
// connection asked with a required approval; "social_group" to create or
// update a group; "social_event" to create an event (and to update one in
// the request style); "social_trophies" to give a trophy; the empty scope
// for the request style's cancel of a sent request and deletion of an
// award. The fetch asks no token and takes only https addresses (plain http
// to a loopback host): others answer -22 with nothing sent.
//
// The request style stores the answer's items (an array: one per element;
// an object: one; -12 for another body) with the operation's response type,
// or only the result code; the fetch stores the bytes. The argument style
// appends to the caller's list (never emptied): one item of the whole
// answer (-12 when it does not read) for a group, membership, event,
// tournament or account, else the items (an answer that does not read adds
// nothing and the status stands); it answers -22 without a list where one
// is written. A queued task keeps the other account's type and name apart
// and joins them ("TYPE:USER") when it runs. Index arguments outside their
// tables (Wendrake.h) answer -22 before anything is sent.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lib/zephra/source/BaseJSONServiceResponse.h"
#include "lib/zephra/source/OperationCallback.h"
#include "lib/zephra/source/ZephraImplementation/ZephraFacade.h"

namespace zephra {

class Wendrake;
struct AsyncRequestImpl;

class Zephra_Wendrake : public ZephraFacade {
public:
    using ResponseList = std::vector<BaseJSONServiceResponse>;
    using ExtraFields = std::map<std::string, std::string>;
    enum : int {
        kAddConnection = 4001,
        kDeleteConnection = 4002,
        kCheckConnection = 4003,
        kImportConnections = 4004,
        kImportAccount = 4005,
        kListConnections = 4006,
        kListRequests = 4007,
        kListSentRequests = 4008,
        kCancelSentRequest = 4009,
        kAcceptRequest = 4010,
        kRejectRequest = 4011,
        kIgnoreRequest = 4012,
        kUpdateProfile = 4013,
        kGetAccount = 4014,
        kSetStatusLine = 4015,
        kCreateGroup = 4016,
        kUpdateGroup = 4017,
        kDeleteGroup = 4018,
        kGetGroup = 4019,
        kSearchGroups = 4020,
        kGetGroupMembership = 4021,
        kAddGroupMember = 4022,
        kRemoveGroupMember = 4023,
        kUpdateGroupMember = 4024,
        kListGroupMembers = 4025,
        kCreateEvent = 4026,
        kUpdateEvent = 4027,
        kDeleteEvent = 4028,
        kGetEvent = 4029,
        kSearchEvents = 4030,
        kCreateTournament = 4031,
        kAddEventAward = 4032,
        kDeleteEventAward = 4033,
        kPostToWall = 4034,
        kGetWall = 4035,
        kGetFeed = 4036,
        kAddTrophy = 4037,
        kGetTrophies = 4038,
        kVoteOnWallPost = 4039,
        kFetchUrl = 4040,
    };
    static constexpr const char* kScope = "social";

    explicit Zephra_Wendrake(Zephra& client);

    // Whether the code is one of this facade's (4001-4040).
    static bool IsOperation(int code);
    // The dispatchers' entries: a queued request copy (-100000 for 4022,
    // 4023 and unknown codes) and a queued task.
    int RunRequest(int code, ZephraRequest* request);
    int RunTask(const AsyncRequestImpl& task);
    // The response types of the request style's items, and of the argument
    // style's (0 for an operation without items).
    static int RequestResponseType(int code);
    static int ArgumentResponseType(int code);

    // Connections, imports and requests.
    int AddConnection(ZephraRequest* request);
    int AddConnection(int accountType, int connectionType, int targetAccountType,
                      const std::string& targetUsername, const std::string& requesterCredential,
                      const std::string& requiredApproval, bool async, OperationCallback callback,
                      void* callerData);
    int DeleteConnection(ZephraRequest* request);
    int DeleteConnection(int accountType, int connectionType, int targetAccountType,
                         const std::string& targetUsername, bool async, OperationCallback callback,
                         void* callerData);
    int CheckConnection(ZephraRequest* request);
    int CheckConnection(int accountType, int connectionType, int targetAccountType,
                        const std::string& targetUsername, bool async, OperationCallback callback,
                        void* callerData);
    int ImportConnections(ZephraRequest* request);
    int ImportConnections(int accountType, ResponseList* list, int connectionType, int sourceAccountType,
                          const std::string& sourceUsername, const std::string& secret, bool async,
                          OperationCallback callback, void* callerData);
    int ImportAccount(ZephraRequest* request);
    int ImportAccount(int accountType, ResponseList* list, int sourceAccountType,
                      const std::string& sourceUsername, const std::string& secret,
                      const std::string& importType, bool async, OperationCallback callback,
                      void* callerData);
    int ListConnections(ZephraRequest* request);
    int ListConnections(int accountType, int connectionType, ResponseList* list, unsigned int limit,
                        unsigned int offset, const std::string& game, bool online,
                        unsigned int secondsSinceLastLogin, bool async, OperationCallback callback,
                        void* callerData);
    int ListRequests(ZephraRequest* request);
    int ListRequests(int accountType, ResponseList* list, int requestType, unsigned int limit,
                     unsigned int offset, const std::string& status, bool async, OperationCallback callback,
                     void* callerData);
    int ListSentRequests(ZephraRequest* request);
    int ListSentRequests(int accountType, ResponseList* list, int requestType, unsigned int limit,
                         unsigned int offset, bool async, OperationCallback callback, void* callerData);
    int CancelSentRequest(ZephraRequest* request);
    int CancelSentRequest(int accountType, const std::string& requestId, bool async,
                          OperationCallback callback, void* callerData);
    int AcceptRequest(ZephraRequest* request);
    int AcceptRequest(int accountType, const std::string& requestId, bool async, OperationCallback callback,
                      void* callerData);
    int RejectRequest(ZephraRequest* request);
    int RejectRequest(int accountType, const std::string& requestId, bool async, OperationCallback callback,
                      void* callerData);
    int IgnoreRequest(ZephraRequest* request);
    int IgnoreRequest(int accountType, const std::string& requestId, bool async, OperationCallback callback,
                      void* callerData);
    // No login, no token; the body stays with the caller in the argument style.
    int FetchUrl(ZephraRequest* request);
    int FetchUrl(const std::string& url, char** body, std::int32_t* length, bool async,
                 OperationCallback callback, void* callerData);

    // Groups and members.
    int CreateGroup(ZephraRequest* request);
    int CreateGroup(int accountType, ResponseList* list, const std::string& name, const std::string& category,
                    const std::string& description, unsigned int memberLimit, const std::string& groupId,
                    int membership, const ExtraFields* extraFields, bool async, OperationCallback callback,
                    void* callerData);
    // A request without "group_id" goes to /groups, as written; without
    // "membership" it sends none (the group keeps its kind).
    int UpdateGroup(ZephraRequest* request);
    int UpdateGroup(int accountType, ResponseList* list, const std::string& name, const std::string& category,
                    const std::string& description, unsigned int memberLimit, const std::string& groupId,
                    int membership, const ExtraFields* extraFields, bool async, OperationCallback callback,
                    void* callerData);
    int DeleteGroup(ZephraRequest* request);
    int DeleteGroup(int accountType, const std::string& groupId, bool async, OperationCallback callback,
                    void* callerData);
    int GetGroup(ZephraRequest* request);
    int GetGroup(int accountType, ResponseList* list, const std::string& groupId, bool async,
                 OperationCallback callback, void* callerData);
    int SearchGroups(ZephraRequest* request);
    int SearchGroups(int accountType, ResponseList* list, const std::string& category,
                     const std::string& keywords, unsigned int limit, unsigned int offset, bool async,
                     OperationCallback callback, void* callerData);
    int GetGroupMembership(ZephraRequest* request);
    int GetGroupMembership(int accountType, ResponseList* list, const std::string& groupId,
                           int targetAccountType, const std::string& targetUsername, bool async,
                           OperationCallback callback, void* callerData);
    // Another account, or the player himself ("me").
    int AddGroupMember(int accountType, const std::string& groupId, int targetAccountType,
                       const std::string& targetUsername, bool async, OperationCallback callback,
                       void* callerData);
    int AddGroupMember(int accountType, const std::string& groupId, bool async, OperationCallback callback,
                       void* callerData);
    int RemoveGroupMember(int accountType, const std::string& groupId, int targetAccountType,
                          const std::string& targetUsername, bool async, OperationCallback callback,
                          void* callerData);
    int RemoveGroupMember(int accountType, const std::string& groupId, bool async, OperationCallback callback,
                          void* callerData);
    int UpdateGroupMember(ZephraRequest* request);
    int UpdateGroupMember(const std::string& groupId, const ExtraFields* extraFields, int accountType,
                          int targetAccountType, const std::string& targetUsername, bool async,
                          OperationCallback callback, void* callerData);
    int ListGroupMembers(ZephraRequest* request);
    int ListGroupMembers(int accountType, ResponseList* list, const std::string& groupId, unsigned int limit,
                         unsigned int offset, bool async, OperationCallback callback, void* callerData);

    // Events and awards.
    int CreateEvent(ZephraRequest* request);
    int CreateEvent(int accountType, ResponseList* list, const std::string& name,
                    const std::string& description, const std::string& category, const std::string& startDate,
                    const std::string& endDate, const std::string& groupId, const ExtraFields* extraFields,
                    bool async, OperationCallback callback, void* callerData);
    int UpdateEvent(ZephraRequest* request);
    int UpdateEvent(int accountType, ResponseList* list, const std::string& eventId, const std::string& name,
                    const std::string& description, const std::string& category, const std::string& startDate,
                    const std::string& endDate, const std::string& groupId, const ExtraFields* extraFields,
                    bool async, OperationCallback callback, void* callerData);
    int DeleteEvent(ZephraRequest* request);
    int DeleteEvent(int accountType, const std::string& eventId, bool async, OperationCallback callback,
                    void* callerData);
    int GetEvent(ZephraRequest* request);
    int GetEvent(int accountType, ResponseList* list, const std::string& eventId, bool async,
                 OperationCallback callback, void* callerData);
    int SearchEvents(ZephraRequest* request);
    int SearchEvents(int accountType, ResponseList* list, const std::string& category,
                     const std::string& status, const std::string& keywords, unsigned int limit,
                     unsigned int offset, bool async, OperationCallback callback, void* callerData);
    int CreateTournament(ZephraRequest* request);
    int CreateTournament(int accountType, ResponseList* list, const std::string& eventId,
                         const std::string& tournamentType, const std::string& leaderboard, bool async,
                         OperationCallback callback, void* callerData);
    int AddEventAward(ZephraRequest* request);
    int AddEventAward(int accountType, const std::string& eventId, unsigned int startRank,
                      unsigned int endRank, const std::string& gift, bool async, OperationCallback callback,
                      void* callerData);
    int DeleteEventAward(ZephraRequest* request);
    int DeleteEventAward(int accountType, const std::string& eventId, unsigned int startRank, bool async,
                         OperationCallback callback, void* callerData);

    // The player's account, walls, feed and trophies.
    int UpdateProfile(ZephraRequest* request);
    int UpdateProfile(int accountType, const std::string& username, const std::string& language,
                      const std::string& country, bool async, OperationCallback callback, void* callerData);
    int GetAccount(ZephraRequest* request);
    int GetAccount(int accountType, ResponseList* list, int targetAccountType,
                   const std::string& targetUsername, bool async, OperationCallback callback,
                   void* callerData);
    int SetStatusLine(ZephraRequest* request);
    int SetStatusLine(int accountType, const std::string& statusLine, bool async, OperationCallback callback,
                      void* callerData);
    int PostToWall(ZephraRequest* request);
    int PostToWall(int accountType, int objectType, const std::string& objectId, const std::string& text,
                   const std::string& language, bool async, OperationCallback callback, void* callerData);
    int VoteOnWallPost(ZephraRequest* request);
    int VoteOnWallPost(int accountType, int objectType, const std::string& objectId,
                       const std::string& activityId, const std::string& activityType, bool async,
                       OperationCallback callback, void* callerData);
    int GetWall(ZephraRequest* request);
    int GetWall(int accountType, ResponseList* list, int objectType, const std::string& objectId,
                const std::string& sortType, const std::string& language, bool async,
                OperationCallback callback, void* callerData);
    // An empty name or "me" reads the player's own feed.
    int GetFeed(ZephraRequest* request);
    int GetFeed(int accountType, ResponseList* list, int connectionType, int targetAccountType,
                const std::string& targetUsername, const std::string& language, const std::string& sortType,
                bool async, OperationCallback callback, void* callerData);
    // Always to the player ("me").
    int AddTrophy(ZephraRequest* request);
    int AddTrophy(int accountType, const std::string& trophyId, bool async, OperationCallback callback,
                  void* callerData);
    int GetTrophies(ZephraRequest* request);
    int GetTrophies(int accountType, ResponseList* list, int targetAccountType,
                    const std::string& targetUsername, const std::string& game, bool async,
                    OperationCallback callback, void* callerData);

    // What each style keeps of a body of status 0: the request style's items
    // (-12 for a body that does not read); the argument style's whole answer
    // as one item (-12), or its items (the list as it was, 0).
    static int ReadRequestAnswer(int code, const char* body, std::int32_t length, ResponseList& list);
    static int ReadArgumentAnswer(int code, const char* body, std::int32_t length, ResponseList& list);

    Wendrake* GetWendrake();

protected:
    std::unique_ptr<BaseServiceManager> MakeManager(const std::string& address) override;

private:
    struct Outputs {
        ResponseList* list = nullptr;
        const ExtraFields* extraFields = nullptr;
        char** body = nullptr;
        std::int32_t* length = nullptr;
    };
    // The argument style: the checks, then queued or run.
    int RunArguments(int code, int accountType, Json::Value task, const Outputs& outputs, bool async,
                     OperationCallback callback, void* callerData);
    int RunNow(int code, const Json::Value& task, const Outputs& outputs);
};

}  // namespace zephra
