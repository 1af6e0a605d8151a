// The social-graph service against larkservers of the test's own: one wire
// table per family over both facade styles (the scope asked, method, path,
// fields after the token, the result), round trips through what the server
// stored, the refusals that send nothing, the fetch of an address, and how
// each style keeps an answer.

#include <gtest/gtest.h>
#include <json/value.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "lib/zephra/source/Wendrake.h"
#include "lib/zephra/source/Zephra.h"
#include "lib/zephra/source/ZephraImplementation/Zephra_Corvale.h"
#include "lib/zephra/source/ZephraImplementation/Zephra_Wendrake.h"
#include "lib/zephra/source/ZephraRequest.h"
#include "lib/zephra/source/tests/FacadeTestSupport.h"

namespace {

using zephra::BaseJSONServiceResponse;
using zephra::ZephraRequest;
using zephra_test::Body;
using zephra_test::Bytes;
using zephra_test::Callbacks;
using List = std::vector<BaseJSONServiceResponse>;
using Fields = std::map<std::string, std::string>;

// Calls the social-graph facade in its two styles, a ZephraRequest run by operation code and a
// plain argument list, and compares the result with the server's log, its tables and the items
// handed back. Two accounts are logged in side by side: type 16 is the device's account and type 0
// is facebook:42, so a test picks who acts by the first account type it passes. Wire tables go
// through RunWire, which runs their rows in order against one server, and later rows rely on what
// earlier ones created. The remaining tests follow data through several calls, or compare how the
// styles keep or queue an answer.
constexpr const char* kDevice = "iphone:ABEiM0RVZneImaq7zN3u/w==";

// One row of a wire table. A result of 0 is success, a positive one the server's HTTP status, and
// a negative one a refusal made before anything was sent; such rows have a null scope and leave
// the last three members empty.
struct WireCase {
    const char* name;
    std::function<int()> call;
    int result;
    // Empty text is not the same as null: authorization is then still asked, with an empty scope.
    const char* scope;  // asked at /authorize; null: nothing sent at all
    std::string method;
    std::string path;    // as sent, without the query
    std::string fields;  // after the token
};

class SocialGraph : public zephra_test::InitializedFacadeTest {
protected:
    // Order matters: the account must exist before it can log in, and the override scope must be
    // granted before a row asks for it.
    void SetUp() override {
        InitializedFacadeTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // checked here before the server and client are used.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(SeedAccount("facebook:42", "pw 42"));
        // Connecting without the other's approval is the operator's: the device's account is seeded as one.
        ASSERT_TRUE(server.grantScopes(std::string("iphone:") + kDeviceUser, {"social_connection_override"}))
            << server.lastError();
        // Logs facebook:42 in as type 0, beside the device's type 16. From here on a call with
        // account type 0 acts as the other person.
        ASSERT_EQ(client->GetZephraCorvale().Login(0, "42", "pw 42", false, nullptr, nullptr), 0);
    }
    zephra::Zephra_Wendrake& Social() { return client->GetZephraWendrake(); }

    // A request-style operation on a request of the device account.
    std::function<int()> Request(int code, std::vector<std::pair<const char*, Json::Value>> parameters,
                                 Fields extraFields = {}) {
        // Everything but the fixture is captured by value, because the table runs the function
        // long after the arguments of this call are gone. Each run fills a new ZephraRequest, so
        // no parameter or answer carries over.
        return [this, code, parameters, extraFields] {
            ZephraRequest request;
            request["accountType"] = 16;
            for (const auto& [name, value] : parameters) request[name] = value;
            if (!extraFields.empty()) request.SetAdditionalParameters(extraFields);
            // The request style reports its result twice, as the return value and in the request;
            // both must agree, for refusals too.
            const int result = Social().RunRequest(code, &request);
            EXPECT_EQ(request.GetResponseCode(), result);
            return result;
        };
    }

    // Runs the rows in order without resetting the server, so a row sees the connections, groups
    // and events made by the rows before it.
    void RunWire(const std::vector<WireCase>& cases) {
        for (const WireCase& c : cases) {
            SCOPED_TRACE(c.name);
            client->Logout(16);  // every case asks its scope afresh
            // Taken after the logout, so that the comparison covers what the call itself causes.
            const uint64_t since = server.lastSeq();
            EXPECT_EQ(c.call(), c.result);
            if (c.scope == nullptr) {
                // The whole log is checked, so a refused call may not even have asked for a token
                // before it noticed the bad argument.
                EXPECT_TRUE(server.requests(since).empty()) << "nothing at all, no authorization";
                continue;
            }
            ExpectOneRequest(since, c.scope, c.method, c.path, c.fields, true);
        }
    }
    // A text member of each item, joined by spaces.
    static std::string Members(const List& list, const char* name) {
        // Keeps the order of the list, so a comparison with "a b" also checks which item came
        // first.
        std::string joined;
        for (const BaseJSONServiceResponse& item : list)
            joined += (joined.empty() ? "" : " ") + item.GetJSONMessage()[name].asString();
        return joined;
    }

    // A place for the answers of argument-style rows. The wire tables compare what was sent and
    // the result, and do not look at its content.
    List list;
};

// Connection type 0 goes out as friend and 1 as neighbor; 2 and -1 are refused with -22. The
// request style takes a joined credential such as "facebook:42", the argument style a type and a
// name, 0 and "42", which it joins to the same text.
TEST_F(SocialGraph, ConnectionsAndRequestsOnTheWire) {
    // The rows build on each other: the friend asked for in the first is still pending when
    // checked, hence 404, while the neighbour, added with an approval, is found at once and
    // deleted later. An empty target or identifier drops its path segment and the request is still
    // sent, so the server answers 404. Numbers in a request must have the right signedness: a
    // plain 5 as limit is refused with -22. The styles may also ask different scopes for one
    // operation, as the two cancels show.
    RunWire({
        {"a friend asked for", Request(4001, {{"connection_type", 0}, {"target_credential", "facebook:42"}}),
         0, "social", "POST", "/accounts/me/connections/friend", "&target_credential=facebook%3A42"},
        {"arguments: a neighbour with an approval connects at once",
         [&] { return Social().AddConnection(16, 1, 0, "42", "", "yes", false, nullptr, nullptr); }, 0,
         "social social_connection_override", "POST", "/accounts/me/connections/neighbor",
         "&target_credential=facebook%3A42&required_approval=yes"},
        {"arguments: the neighbour checked",
         [&] { return Social().CheckConnection(16, 1, 0, "42", false, nullptr, nullptr); }, 0, "social",
         "GET", "/accounts/me/connections/neighbor/facebook%3A42", ""},
        {"the friend still pending",
         Request(4003, {{"connection_type", 0}, {"target_credential", "facebook:42"}}), 404, "social", "GET",
         "/accounts/me/connections/friend/facebook%3A42", ""},
        {"neighbours listed, online", Request(4006, {{"connection_type", 1}, {"game", ""}, {"online", true}}),
         0, "social", "GET", "/accounts/me/connections/neighbor", "&online=1"},
        {"arguments: offset before limit",
         [&] {
             // The limit, 10, comes before the offset, 20, in the argument list but after it on
             // the wire. The false for online sends no field, and 30 goes out as
             // seconds_since_last_login.
             return Social().ListConnections(16, 0, &list, 10, 20, "g", false, 30, false, nullptr, nullptr);
         },
         0, "social", "GET", "/accounts/me/connections/friend",
         "&offset=20&limit=10&game=g&seconds_since_last_login=30"},
        {"arguments: the neighbour deleted",
         [&] { return Social().DeleteConnection(16, 1, 0, "42", false, nullptr, nullptr); }, 0, "social",
         "POST", "/accounts/me/connections/neighbor/facebook%3A42/delete", ""},
        {"a deletion without a target", Request(4002, {{"target_credential", ""}, {"connection_type", 0}}),
         404, "social", "POST", "/accounts/me/connections/friend/delete", ""},
        {"requests without a type", Request(4007, {}), 0, "social", "GET", "/accounts/me/requests", ""},
        {"requests of a type and status", Request(4007, {{"request_type", 0}, {"status", "pending"}}), 0,
         "social", "GET", "/accounts/me/requests/connection_approval", "&status=pending"},
        {"arguments: sent requests of a type",
         [&] { return Social().ListSentRequests(16, &list, 0, 0, 0, false, nullptr, nullptr); }, 0, "social",
         "GET", "/accounts/me/requests/sent", "&request_type=connection_approval"},
        {"sent requests without a type", Request(4008, {}), 0, "social", "GET", "/accounts/me/requests/sent",
         ""},
        {"a cancel asks the empty scope", Request(4009, {{"request_id", "999"}}), 404, "", "POST",
         "/accounts/me/requests/sent/999/cancel", ""},
        {"arguments: a cancel asks social",
         [&] { return Social().CancelSentRequest(16, "999", false, nullptr, nullptr); }, 404, "social",
         "POST", "/accounts/me/requests/sent/999/cancel", ""},
        {"an accept without an id", Request(4010, {{"request_id", ""}}), 404, "social", "POST",
         "/accounts/me/requests/accept", ""},
        {"arguments: a rejection", [&] { return Social().RejectRequest(16, "7", false, nullptr, nullptr); },
         404, "social", "POST", "/accounts/me/requests/7/reject", ""},
        {"arguments: an ignore", [&] { return Social().IgnoreRequest(16, "7", false, nullptr, nullptr); },
         404, "social", "POST", "/accounts/me/requests/7/ignore", ""},
        {"an account import without a type",
         Request(4005, {{"from_credential", "facebook:7"}, {"secret", "s"}, {"import_type", ""}}), 404,
         "social", "POST", "/accounts/me/import", "&from_credential=facebook%3A7&secret=s"},
        {"arguments: an import of neighbours",
         [&] { return Social().ImportConnections(16, &list, 1, 0, "7", "s", false, nullptr, nullptr); }, 404,
         "social", "POST", "/accounts/me/connections/neighbor/import",
         "&from_credential=facebook%3A7&secret=s"},
        {"a signed limit", Request(4006, {{"connection_type", 0}, {"game", ""}, {"limit", 5}}), -22, nullptr,
         "", "", ""},
        {"arguments: connection type 2",
         [&] { return Social().AddConnection(16, 2, 0, "42", "", "", false, nullptr, nullptr); }, -22,
         nullptr, "", "", ""},
        {"connection type -1", Request(4003, {{"connection_type", -1}, {"target_credential", "facebook:42"}}),
         -22, nullptr, "", "", ""},
        {"request type 2", Request(4007, {{"request_type", 2}}), -22, nullptr, "", "", ""},
        {"arguments: no list",
         [&] { return Social().ListRequests(16, nullptr, 1, 0, 0, "", false, nullptr, nullptr); }, -22,
         nullptr, "", "", ""},
        {"arguments: type 3 is not logged in",
         [&] { return Social().AcceptRequest(3, "7", true, &Callbacks::Record, &calls); }, -19, nullptr, "",
         "", ""},
    });
    // One row hands over a callback, the one for type 3. It asks to be queued, but the missing
    // login is reported by the return value, -19, so nothing was left to call back later.
    EXPECT_TRUE(calls.Calls().empty()) << "a refused call never calls back";
}

// Membership kinds 0, 1 and 2 go out as open, owner_approved and private; 4 and -1 are refused
// with -22. An account's own membership is addressed as "me".
TEST_F(SocialGraph, GroupsOnTheWire) {
    // A map, so the fields go out sorted by name. The empty tag leaves just its separator, which
    // is why the expected form ends in "&".
    const Fields motto = {{"motto", "we ride"}, {"tag", ""}};
    // The first row gives no group_id and later rows find its group as g1; the second names its
    // group r1 itself, and r1 is deleted near the end. Their order therefore cannot be changed
    // freely. Reading a membership with an empty credential drops the last segments and reads the
    // group instead, which succeeds because r1 still exists at that point.
    RunWire({
        {"a group with a limit and a kind",
         Request(4016,
                 {{"name", "Knights"}, {"category", "guild"}, {"member_limit", 20u}, {"membership", 1}}),
         0, "social_group", "POST", "/groups",
         "&name=Knights&category=guild&member_limit=20&membership=owner_approved"},
        {"arguments: extra fields in name order, an empty one a bare separator",
         [&] {
             // Zero is treated differently by position: the member limit 0 sends no field, whereas
             // membership 0 is a real kind and is sent as open.
             return Social().CreateGroup(16, &list, "Riders", "guild", "", 0, "r1", 0, &motto, false, nullptr,
                                         nullptr);
         },
         0, "social_group", "POST", "/groups",
         "&name=Riders&category=guild&group_id=r1&membership=open&motto=we%20ride&"},
        {"an update without a kind",
         Request(4017, {{"name", "Knights II"}, {"category", "guild"}, {"group_id", "g1"}}), 0,
         "social_group", "POST", "/groups/g1", "&name=Knights%20II&category=guild"},
        {"arguments: an identifier with a space",
         [&] {
             // Empty texts and the limit 0 are left out, so membership is the one field sent. The
             // space in the identifier is encoded in the path, and the 404 is the server's answer
             // to a group it does not have.
             return Social().UpdateGroup(16, &list, "", "", "", 0, "a b", 2, nullptr, false, nullptr,
                                         nullptr);
         },
         404, "social_group", "POST", "/groups/a%20b", "&membership=private"},
        {"a group read", Request(4019, {{"group_id", "g1"}}), 0, "social", "GET", "/groups/g1", ""},
        {"a search without an offset", Request(4020, {{"keywords", "Kn"}, {"limit", 10u}}), 0, "social",
         "GET", "/groups", "&keywords=Kn&limit=10"},
        {"arguments: offset 20 before limit 10",
         [&] { return Social().SearchGroups(16, &list, "guild", "Kn", 10, 20, false, nullptr, nullptr); }, 0,
         "social", "GET", "/groups", "&category=guild&keywords=Kn&offset=20&limit=10"},
        {"arguments: another account added",
         [&] { return Social().AddGroupMember(16, "r1", 0, "42", false, nullptr, nullptr); }, 0, "social",
         "POST", "/groups/r1/members", "&credential=facebook%3A42"},
        {"arguments: the player himself, a member already",
         [&] { return Social().AddGroupMember(16, "g1", false, nullptr, nullptr); }, 409, "social", "POST",
         "/groups/g1/members", "&credential=me"},
        {"a membership read", Request(4021, {{"group_id", "r1"}, {"credential", "facebook:42"}}), 0, "social",
         "GET", "/groups/r1/members/facebook%3A42", ""},
        {"arguments: a member's fields, none",
         [&] { return Social().UpdateGroupMember("r1", nullptr, 16, 0, "42", false, nullptr, nullptr); }, 0,
         "social", "POST", "/groups/r1/members/facebook%3A42", ""},
        {"a member's fields", Request(4024, {{"group_id", "r1"}, {"credential", "me"}}, {{"rank", "2"}}), 0,
         "social", "POST", "/groups/r1/members/me", "&rank=2"},
        {"arguments: the members, limited",
         [&] { return Social().ListGroupMembers(16, &list, "r1", 5, 0, false, nullptr, nullptr); }, 0,
         "social", "GET", "/groups/r1/members", "&limit=5"},
        {"arguments: another account removed",
         [&] { return Social().RemoveGroupMember(16, "r1", 0, "42", false, nullptr, nullptr); }, 0, "social",
         "POST", "/groups/r1/members/facebook%3A42/delete", ""},
        {"a membership without a credential", Request(4021, {{"group_id", "r1"}, {"credential", ""}}), 0,
         "social", "GET", "/groups/r1", ""},
        {"the group deleted", Request(4018, {{"group_id", "r1"}}), 0, "social", "POST", "/groups/r1/delete",
         ""},
        {"a signed member limit", Request(4016, {{"name", "K"}, {"category", "c"}, {"member_limit", 20}}),
         -22, nullptr, "", "", ""},
        {"a search without a limit", Request(4020, {{"keywords", "Kn"}}), -22, nullptr, "", "", ""},
        {"membership kind 4", Request(4016, {{"name", "K"}, {"category", "c"}, {"membership", 4}}), -22,
         nullptr, "", "", ""},
        {"arguments: kind -1",
         [&] {
             // Asks to be queued, yet the bad kind is reported at once by the return value, so the
             // arguments are checked before any queueing.
             return Social().CreateGroup(16, &list, "K", "c", "", 0, "", -1, nullptr, true, nullptr, nullptr);
         },
         -22, nullptr, "", "", ""},
        {"arguments: no list", [&] { return Social().GetGroup(16, nullptr, "g1", false, nullptr, nullptr); },
         -22, nullptr, "", "", ""},
    });
}

// The styles differ in scope here: an update by request asks social_event and one by arguments
// social, and deleting an award by request asks the empty scope. A change to one style must not be
// copied to the other without these rows in mind.
TEST_F(SocialGraph, EventsAndAwardsOnTheWire) {
    // The first row's event is the e1 of the later ones. Its extra fields are given as b, a, c and
    // go out as a=1, b=2 and a bare "&" for the empty c. Start rank 0 counts as absent, so the
    // server gets an award without a start and answers 400. The award from rank 1 is added and
    // deleted by request, so the second deletion, by arguments, finds none and gives 404.
    RunWire({
        {"extra fields b = 2, a = 1 and c empty",
         Request(4026,
                 {{"name", "Race"},
                  {"description", "d"},
                  {"category", "c"},
                  {"start_date", "2026-01-01"},
                  {"end_date", "2026-01-02"}},
                 {{"b", "2"}, {"a", "1"}, {"c", ""}}),
         0, "social_event", "POST", "/events",
         "&name=Race&category=c&description=d&start_date=2026-01-01&end_date=2026-01-02&a=1&b=2&"},
        {"an update asks social_event",
         Request(4027, {{"name", "Race"},
                        {"description", "d"},
                        {"category", "c"},
                        {"start_date", "x"},
                        {"end_date", "y"},
                        {"event_id", "e1"}}),
         0, "social_event", "POST", "/events/e1",
         "&name=Race&category=c&description=d&start_date=x&end_date=y"},
        {"arguments: an update asks social",
         [&] {
             // Six empty texts and no extra fields: just the new name is sent, so an update leaves
             // out what the caller leaves empty instead of blanking it.
             return Social().UpdateEvent(16, &list, "e1", "Race 2", "", "", "", "", "", nullptr, false,
                                         nullptr, nullptr);
         },
         0, "social", "POST", "/events/e1", "&name=Race%202"},
        {"an event read", Request(4029, {{"eventId", "e1"}}), 0, "social", "GET", "/events/e1", ""},
        {"arguments: offset 20 before limit 10",
         [&] { return Social().SearchEvents(16, &list, "c", "", "", 10, 20, false, nullptr, nullptr); }, 0,
         "social", "GET", "/events", "&category=c&offset=20&limit=10"},
        {"a tournament",
         Request(4031, {{"eventId", "e1"}, {"event_type", "knockout"}, {"leaderboard", "lb"}}), 0, "social",
         "POST", "/events/e1/tournament", "&type=knockout&leaderboard=lb"},
        {"arguments: start rank 0 sends no field",
         [&] { return Social().AddEventAward(16, "e1", 0, 3, "", false, nullptr, nullptr); }, 400, "social",
         "POST", "/events/e1/awards", "&end_rank=3"},
        {"an award",
         Request(4032, {{"event_id", "e1"}, {"gifts", "gold"}, {"start_rank", 1u}, {"end_rank", 3u}}), 0,
         "social", "POST", "/events/e1/awards", "&start_rank=1&end_rank=3&gifts=gold"},
        {"the award deleted by its rank, the empty scope",
         Request(4033, {{"event_id", "e1"}, {"start_rank", 1u}}), 0, "", "POST", "/events/e1/awards/1/delete",
         ""},
        {"arguments: no award there, social asked",
         [&] { return Social().DeleteEventAward(16, "e1", 1, false, nullptr, nullptr); }, 404, "social",
         "POST", "/events/e1/awards/1/delete", ""},
        {"arguments: the event deleted",
         [&] { return Social().DeleteEvent(16, "e1", false, nullptr, nullptr); }, 0, "social", "POST",
         "/events/e1/delete", ""},
        {"a group given as a number",
         Request(4026, {{"name", "R"},
                        {"description", "d"},
                        {"category", "c"},
                        {"start_date", "x"},
                        {"end_date", "y"},
                        {"group_id", 3}}),
         -22, nullptr, "", "", ""},
        {"a signed limit", Request(4030, {{"category", "c"}, {"limit", 5}}), -22, nullptr, "", "", ""},
        {"arguments: not logged in",
         [&] { return Social().DeleteEvent(3, "e1", true, &Callbacks::Record, &calls); }, -19, nullptr, "",
         "", ""},
    });
    // The row for type 3 asked to be queued with a callback and was refused by its return value
    // alone.
    EXPECT_TRUE(calls.Calls().empty());
}

// Covers the paths that depend on an object or account type. Object type 0 addresses accounts and
// 3 game_objects; 4 and -1 are refused. A credential type is joined with its name, so 16 and "x"
// give iphone:x, but the name "me" is sent as it is whatever type comes with it.
TEST_F(SocialGraph, ProfileWallFeedAndTrophiesOnTheWire) {
    // A few rows go against expectation. The request's "username" travels as "name". A feed sends
    // connection type 2 as a number, although adding a connection refuses that type. Text is
    // encoded byte by byte: the two UTF-8 bytes of an accented e become %C3%A9. Parameters of the
    // wrong JSON type, such as "0" for an object type, are refused with -22 instead of being
    // converted, and so is a trophy without its identifier. An empty credential shortens the path,
    // giving /feed or /accounts/trophies.
    RunWire({
        {"arguments: only the country",
         [&] { return Social().UpdateProfile(16, "", "", "FR", false, nullptr, nullptr); }, 0, "social",
         "POST", "/accounts/me", "&country=FR"},
        {"the user name as name", Request(4013, {{"username", "Mossy"}}), 0, "social", "POST", "/accounts/me",
         "&name=Mossy"},
        {"an account read", Request(4014, {{"credential", "facebook:42"}}), 0, "social", "GET",
         "/accounts/facebook%3A42", ""},
        {"arguments: type 16 joins iphone",
         [&] { return Social().GetAccount(16, &list, 16, "x", false, nullptr, nullptr); }, 404, "social",
         "GET", "/accounts/iphone%3Ax", ""},
        {"a status line byte by byte", Request(4015, {{"status_line", "h\xC3\xA9llo w\xC3\xB6rld"}}), 0,
         "social", "POST", "/accounts/me/status_line", "&status_line=h%C3%A9llo%20w%C3%B6rld"},
        {"arguments: a game object's wall",
         [&] { return Social().PostToWall(16, 3, "tree", "hi", "en", false, nullptr, nullptr); }, 0, "social",
         "POST", "/game_objects/tree/wall", "&text=hi&language=en"},
        {"a wall without its owner's identifier", Request(4035, {{"object_type", 0}, {"object_id", ""}}), 404,
         "social", "GET", "/accounts/wall", ""},
        {"arguments: a vote",
         [&] { return Social().VoteOnWallPost(16, 0, "me", "a7", "like", false, nullptr, nullptr); }, 404,
         "social", "POST", "/accounts/me/wall/a7/vote", "&activity_type=like"},
        {"a vote without activity",
         Request(4039, {{"object_id", "me"}, {"activity_id", ""}, {"object_type", 0}}), 404, "social", "POST",
         "/accounts/me/wall/vote", ""},
        {"arguments: a feed with connection type 2",
         [&] { return Social().GetFeed(16, &list, 2, 0, "42", "en", "", false, nullptr, nullptr); }, 0,
         "social", "GET", "/accounts/facebook%3A42/feed", "&language=en&connection_type=2"},
        {"arguments: \"me\" whatever the type",
         [&] { return Social().GetFeed(16, &list, 0, 5, "me", "", "new", false, nullptr, nullptr); }, 0,
         "social", "GET", "/accounts/me/feed", "&sort_type=new"},
        {"a feed without a credential", Request(4036, {{"credential", ""}}), 0, "social", "GET", "/feed", ""},
        {"arguments: a trophy to me", [&] { return Social().AddTrophy(16, "t1", false, nullptr, nullptr); },
         0, "social_trophies", "POST", "/accounts/me/trophies", "&trophy_id=t1"},
        {"trophies without a credential", Request(4038, {{"credential", ""}, {"game", "g"}}), 404, "social",
         "GET", "/accounts/trophies", "&game=g"},
        {"a trophy without its identifier", Request(4037, {}), -22, nullptr, "", "", ""},
        {"a vote's object type as text",
         Request(4039, {{"object_id", "me"}, {"activity_id", "a1"}, {"object_type", "0"}}), -22, nullptr, "",
         "", ""},
        {"a feed's connection type as text", Request(4036, {{"credential", "me"}, {"connection_type", "2"}}),
         -22, nullptr, "", "", ""},
        {"arguments: object type 4",
         [&] { return Social().PostToWall(16, 4, "x", "hi", "en", false, nullptr, nullptr); }, -22, nullptr,
         "", "", ""},
        {"object type -1", Request(4035, {{"object_type", -1}, {"object_id", "x"}}), -22, nullptr, "", "",
         ""},
    });
}

// Follows data through the server from both accounts. The lists passed in are appended to, so a
// list used a second time is cleared first where its size or whole content is compared.
TEST_F(SocialGraph, RoundTripsThroughTheServer) {
    zephra::Zephra_Wendrake& social = Social();
    // A asks B, B accepts, both list it.
    ASSERT_EQ(social.AddConnection(16, 0, 0, "42", "", "", false, nullptr, nullptr), 0);
    // Read as type 0, so this is facebook:42 looking at the request from the receiving side;
    // "from" therefore names the device's account.
    List requests;
    ASSERT_EQ(social.ListRequests(0, &requests, 0, 0, 0, "pending", false, nullptr, nullptr), 0);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].GetType(), 10);
    EXPECT_EQ(requests[0].GetJSONMessage()["from"].asString(), kDevice);
    // A connection that is asked for but not accepted answers 404, as the check after the
    // acceptance shows by giving 0.
    EXPECT_EQ(social.CheckConnection(16, 0, 0, "42", false, nullptr, nullptr), 404);
    // The identifier comes from the listed request. Accepting uses it up: the same call further
    // down gives 404.
    ASSERT_EQ(social.AcceptRequest(0, requests[0].GetJSONMessage()["id"].asString(), false, nullptr, nullptr),
              0);
    List mine, theirs;
    // Both sides are listed because one acceptance must connect the two accounts mutually, each
    // seeing the other's credential.
    ASSERT_EQ(social.ListConnections(16, 0, &mine, 0, 0, "", false, 0, false, nullptr, nullptr), 0);
    ASSERT_EQ(social.ListConnections(0, 0, &theirs, 0, 0, "", false, 0, false, nullptr, nullptr), 0);
    EXPECT_EQ(Members(mine, "credential"), "facebook:42");
    EXPECT_EQ(Members(theirs, "credential"), kDevice);
    EXPECT_EQ(social.CheckConnection(16, 0, 0, "42", false, nullptr, nullptr), 0);
    EXPECT_EQ(social.AcceptRequest(0, requests[0].GetJSONMessage()["id"].asString(), false, nullptr, nullptr),
              404)
        << "answered once";

    // An import connects the friends the network declares, with its secret.
    Json::Value declared(Json::objectValue);
    // What the network is said to know about facebook:7: a secret and two friends. The second
    // friend has no account here, so the import is expected to bring back facebook:42 alone.
    declared["secret"] = "s3";
    declared["friends"].append("facebook:42");
    declared["friends"].append("facebook:nobody");
    ASSERT_TRUE(server.control("PUT", "/social/imports/facebook:7", declared));
    List imported;
    // The same list is passed to the failing and the succeeding import, so the single credential
    // found afterwards also shows that the 401 added nothing.
    EXPECT_EQ(social.ImportConnections(16, &imported, 1, 0, "7", "wrong", false, nullptr, nullptr), 401);
    ASSERT_EQ(social.ImportConnections(16, &imported, 1, 0, "7", "s3", false, nullptr, nullptr), 0);
    EXPECT_EQ(Members(imported, "credential"), "facebook:42");
    // Asked from the other side: type 0 checks its neighbour, given as type 16 and a name, which
    // join to the device's credential. The import has connected both directions.
    EXPECT_EQ(social.CheckConnection(0, 1, 16, "ABEiM0RVZneImaq7zN3u/w==", false, nullptr, nullptr), 0);
    // The secret "s3" must not appear in the stored column as plain text.
    EXPECT_TRUE(server.sql("SELECT secret_hash FROM social_imports WHERE secret_hash LIKE '%s3%'").empty());

    // A group made, a member added, listed, removed, the group deleted.
    List group;
    // The group gets its identifier, k1, from the caller, so the calls and SQL below can name it
    // directly.
    ASSERT_EQ(
        social.CreateGroup(16, &group, "Knights", "guild", "", 0, "k1", 0, nullptr, false, nullptr, nullptr),
        0);
    ASSERT_EQ(group.size(), 1u);
    EXPECT_EQ(group[0].GetType(), 12);
    EXPECT_EQ(group[0].GetJSONMessage()["owner"].asString(), kDevice);
    ASSERT_EQ(social.AddGroupMember(16, "k1", 0, "42", false, nullptr, nullptr), 0);
    List members;
    ASSERT_EQ(social.ListGroupMembers(16, &members, "k1", 0, 0, false, nullptr, nullptr), 0);
    // The creator is a member from the start and is listed before the account added later.
    EXPECT_EQ(Members(members, "credential"), std::string(kDevice) + " facebook:42");
    // The form without a credential removes the account that calls, here type 0, so facebook:42
    // leaves by itself.
    ASSERT_EQ(social.RemoveGroupMember(0, "k1", false, nullptr, nullptr), 0) << "the member leaves himself";
    // Without this the second listing would be appended to the two members read before.
    members.clear();
    ASSERT_EQ(social.ListGroupMembers(16, &members, "k1", 0, 0, false, nullptr, nullptr), 0);
    EXPECT_EQ(Members(members, "credential"), kDevice);
    // facebook:42 is refused with 403 and the group survives, so the owner's deletion on the next
    // line still has something to delete.
    EXPECT_EQ(social.DeleteGroup(0, "k1", false, nullptr, nullptr), 403) << "only its owner";
    ASSERT_EQ(social.DeleteGroup(16, "k1", false, nullptr, nullptr), 0);
    EXPECT_EQ(social.GetGroup(16, &group, "k1", false, nullptr, nullptr), 404);
    // Deleting the group must take its member rows along; the device's account was still in it.
    EXPECT_TRUE(server.sql("SELECT * FROM social_members WHERE group_id = 'k1'").empty());

    // An event with an award added and deleted by its rank.
    List event;
    ASSERT_EQ(social.CreateEvent(16, &event, "Race", "d", "sport", "2026-05-01", "2026-05-02", "", nullptr,
                                 false, nullptr, nullptr),
              0);
    ASSERT_EQ(event.size(), 1u);
    // The event's identifier is chosen by the server, so it is read from the answer.
    const std::string id = event[0].GetJSONMessage()["id"].asString();
    // The numbers are the first and last rank, so this award covers ranks 1 to 3 and the next one
    // 4 to 10. An award is later addressed by its first rank alone.
    ASSERT_EQ(social.AddEventAward(16, id, 1, 3, "gold", false, nullptr, nullptr), 0);
    ASSERT_EQ(social.AddEventAward(16, id, 4, 10, "silver", false, nullptr, nullptr), 0);
    // Looks into the table itself, so storing is checked apart from the facade's reading, which
    // follows below.
    EXPECT_EQ(
        server.sql("SELECT start_rank, gifts FROM social_awards WHERE event_id = ?1 ORDER BY start_rank",
                   {id}),
        (std::vector<std::vector<std::string>>{{"1", "gold"}, {"4", "silver"}}));
    // Rank 4 is where the silver award starts; the gold one from rank 1 must remain.
    ASSERT_EQ(social.DeleteEventAward(16, id, 4, false, nullptr, nullptr), 0);
    event.clear();
    ASSERT_EQ(social.GetEvent(16, &event, id, false, nullptr, nullptr), 0);
    ASSERT_EQ(event.size(), 1u);
    EXPECT_EQ(event[0].GetType(), 11);
    // The awards are nested in the event, so the first is wrapped in an item of its own for
    // Members to read. The size check after it shows that silver is gone.
    EXPECT_EQ(Members({BaseJSONServiceResponse(event[0].GetJSONMessage()["awards"][0])}, "gifts"), "gold");
    EXPECT_EQ(event[0].GetJSONMessage()["awards"].size(), 1u);

    // A wall post read back and voted on, once per account.
    ASSERT_EQ(social.PostToWall(0, 0, kDevice, "hello there", "en", false, nullptr, nullptr), 0);
    List wall;
    ASSERT_EQ(social.GetWall(16, &wall, 0, "me", "", "", false, nullptr, nullptr), 0);
    ASSERT_EQ(wall.size(), 1u);
    EXPECT_EQ(wall[0].GetType(), 13);
    EXPECT_EQ(wall[0].GetJSONMessage()["text"].asString(), "hello there");
    EXPECT_EQ(wall[0].GetJSONMessage()["author"].asString(), "facebook:42");
    const std::string post = wall[0].GetJSONMessage()["id"].asString();
    ASSERT_EQ(social.VoteOnWallPost(16, 0, "me", post, "like", false, nullptr, nullptr), 0);
    // A second vote by the same account is refused with 409, and the count read below stays at 1.
    EXPECT_EQ(social.VoteOnWallPost(16, 0, "me", post, "like", false, nullptr, nullptr), 409);
    wall.clear();
    ASSERT_EQ(social.GetWall(16, &wall, 0, "me", "votes", "en", false, nullptr, nullptr), 0);
    ASSERT_EQ(wall.size(), 1u);
    EXPECT_EQ(wall[0].GetJSONMessage()["votes"].asInt(), 1);
    List feed;
    // An empty credential asks for the caller's own feed. The post in it was written by
    // facebook:42, with whom the earlier steps connected the device's account.
    ASSERT_EQ(social.GetFeed(16, &feed, 0, 0, "", "", "", false, nullptr, nullptr), 0);
    EXPECT_EQ(Members(feed, "text"), "hello there") << "a connection's post";

    // Trophies set and read, by another account too.
    ASSERT_EQ(social.AddTrophy(16, "first-pet", false, nullptr, nullptr), 0);
    List trophies;
    // The first argument is who asks, type 0; the later type and name say whose trophies are read.
    ASSERT_EQ(social.GetTrophies(0, &trophies, 16, "ABEiM0RVZneImaq7zN3u/w==", "", false, nullptr, nullptr),
              0);
    EXPECT_EQ(Members(trophies, "trophy_id"), "first-pet");
    EXPECT_EQ(trophies[0].GetType(), 14);

    // The profile and status line read back.
    ASSERT_EQ(social.UpdateProfile(16, "Mossy", "de", "AT", false, nullptr, nullptr), 0);
    ASSERT_EQ(social.SetStatusLine(16, "gardening", false, nullptr, nullptr), 0);
    List account;
    // Read by the other account, so the name and status line are seen as stored on the server and
    // not as remembered by the client.
    ASSERT_EQ(social.GetAccount(0, &account, 16, "ABEiM0RVZneImaq7zN3u/w==", false, nullptr, nullptr), 0);
    ASSERT_EQ(account.size(), 1u);
    EXPECT_EQ(account[0].GetType(), 6);
    EXPECT_EQ(account[0].GetJSONMessage()["name"].asString(), "Mossy");
    EXPECT_EQ(account[0].GetJSONMessage()["status_line"].asString(), "gardening");
}

// An address other than https to the test's server is refused with -22 before anything is sent. A
// fetch that is made carries no access token and asks for none.
TEST_F(SocialGraph, FetchUrlTakesOnlyHttpsAndSendsNoToken) {
    ASSERT_TRUE(server.putBlob("page", "the page"));
    struct Case {
        const char* name;
        std::string url;
        int result;
        std::string body;
    };
    // A refused address leaves the pointer null, which Body shows as "(null)". The missing page
    // gives the text "404" in place of a body, as other failed requests do.
    const Case cases[] = {
        {"a file", "file:///etc/passwd", -22, "(null)"},
        {"plain http elsewhere", "http://example.com/page", -22, "(null)"},
        {"the server over https, its query kept", server.servicesUrl() + "/blobs/page?x=1", 0, "the page"},
        {"a missing page", server.servicesUrl() + "/blobs/none", 404, "404"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a login any use of a token would first have to ask for one, and that request
        // would show up in the log.
        client->Logout(16);
        const uint64_t since = server.lastSeq();
        char* bytes = nullptr;
        std::int32_t length = 0;
        EXPECT_EQ(Social().FetchUrl(c.url, &bytes, &length, false, nullptr, nullptr), c.result);
        EXPECT_EQ(Body(bytes, length), c.body);
        std::vector<larkserver_test::LoggedRequest> seen;
        // Finding the service's address may cost a /locate request, which is no part of the fetch.
        // An authorization request is not filtered out and would break the count below.
        for (auto& logged : server.requests(since))
            if (logged.path != "/locate") seen.push_back(logged);
        if (c.result == -22) {
            // Uses the unfiltered log: a refused address must not even cause a /locate.
            EXPECT_TRUE(server.requests(since).empty());
            continue;
        }
        ASSERT_EQ(seen.size(), 1u) << "no authorization";
        // The expected target is the address with the server's part cut off, for instance
        // /blobs/page?x=1, so the caller's query has to arrive unchanged.
        EXPECT_EQ(seen[0].target, c.url.substr(server.servicesUrl().size()));
        EXPECT_TRUE(seen[0].queryField("access_token").empty());
    }
    // The request style keeps the body of a failure with its status.
    ZephraRequest request;
    // This style takes the address as a parameter and leaves the bytes in the request, where they
    // can be read even though the result is 404.
    request["URL"] = server.servicesUrl() + "/blobs/none";
    EXPECT_EQ(Social().FetchUrl(&request), 404);
    EXPECT_EQ(Bytes(request), "404");
}

// The same three answers are read by both styles. The request style parses strictly and splits an
// array into items; the argument style keeps the whole answer as one item and reports success even
// for a body it cannot read.
TEST_F(SocialGraph, EachStyleKeepsTheAnswerItsWay) {
    // Makes the server send the given body word for word with status 200, so that it can also be
    // something other than JSON.
    const auto script = [this](const std::string& path, const std::string& body) {
        Json::Value json(Json::objectValue);
        json["path"] = path;
        json["status"] = 200;
        json["body"] = body;
        // The account path is fetched three times: by the request style, by the argument style,
        // and once more at the end for the whole array.
        json["times"] = 3;
        ASSERT_GT(server.addScript(json), 0) << server.lastError();
    };
    script("/accounts/facebook:1", R"([{"a":1},{"b":2}])");
    script("/events/s1", R"("a bare text")");
    script("/groups/g9/wall", "not json");
    // Stands in front of the argument style's answers, with type 7, which no expected item has.
    const BaseJSONServiceResponse earlier(Json::Value("earlier"), 7);
    struct Case {
        const char* name;
        int code;
        std::vector<std::pair<const char*, Json::Value>> parameters;
        std::function<int(List&)> arguments;
        int requestResult;
        std::vector<int> requestTypes;
        int argumentResult;
        std::vector<int> argumentTypes;  // after the earlier item
    };
    // Reading the rows: the array gives two items of type 25 by request but one of type 6 by
    // arguments. The bare text is refused with -12 by request but kept as one item of type 11 by
    // arguments. The body that is not JSON gives -12 and no items by request, and 0 with nothing
    // added by arguments.
    const Case cases[] = {
        {"an array account",
         4014,
         {{"credential", "facebook:1"}},
         [&](List& l) { return Social().GetAccount(16, &l, 0, "1", false, nullptr, nullptr); },
         0,
         {25, 25},
         0,
         {6}},
        {"a bare text event",
         4029,
         {{"eventId", "s1"}},
         [&](List& l) { return Social().GetEvent(16, &l, "s1", false, nullptr, nullptr); },
         -12,
         {},
         0,
         {11}},
        {"a wall that does not read",
         4035,
         {{"object_type", 1}, {"object_id", "g9"}},
         [&](List& l) { return Social().GetWall(16, &l, 1, "g9", "", "", false, nullptr, nullptr); },
         -12,
         {},
         0,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZephraRequest request;
        request["accountType"] = 16;
        for (const auto& [name, value] : c.parameters) request[name] = value;
        EXPECT_EQ(Social().RunRequest(c.code, &request), c.requestResult);
        // Starts empty and is filled from the request, also after a failed parse, where an empty
        // list is still a successful read.
        List stored;
        ASSERT_EQ(request.GetResponseList(stored), 0) << "a list also when empty";
        std::vector<int> types;
        for (const BaseJSONServiceResponse& item : stored) types.push_back(item.GetType());
        EXPECT_EQ(types, c.requestTypes);
        List appended = {earlier};
        EXPECT_EQ(c.arguments(appended), c.argumentResult);
        ASSERT_FALSE(appended.empty());
        EXPECT_EQ(appended[0].GetType(), 7) << "the earlier item stays in front";
        types.clear();
        // Starts at 1 to pass over the earlier item, whose place was checked just above.
        for (std::size_t i = 1; i < appended.size(); ++i) types.push_back(appended[i].GetType());
        EXPECT_EQ(types, c.argumentTypes);
    }
    ZephraRequest request4022;
    // The argument style's account keeps the whole array as one item.
    List whole;
    // The loop above compares types alone; this looks into the item and finds both elements of the
    // array still together.
    ASSERT_EQ(Social().GetAccount(16, &whole, 0, "1", false, nullptr, nullptr), 0);
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(whole[0].GetJSONMessage().size(), 2u);
    // The constant exists for the argument style's queued work, but RunRequest does not accept it
    // and answers kUnknownOperation.
    EXPECT_EQ(Social().RunRequest(zephra::Zephra_Wendrake::kAddGroupMember, &request4022),
              zephra::Zephra::kUnknownOperation)
        << "adding and removing members have no request style";
}

// The wire tables make their calls with false and get the result directly. Here the calls pass
// true and a callback, so the same operations have to be found again by their code when the queued
// task runs.
TEST_F(SocialGraph, QueuedOperationsRunThroughTheDispatchers) {
    zephra::Zephra_Wendrake& social = Social();
    List group;
    // Made directly and not queued, so the group o1 exists before the first task starts.
    ASSERT_EQ(social.CreateGroup(16, &group, "Open", "c", "", 0, "o1", 0, nullptr, false, nullptr, nullptr),
              0);
    const uint64_t since = server.lastSeq();
    struct Case {
        const char* name;
        std::function<int(zephra::OperationCallback, void*)> start;
        int result;
        std::string path;    // as sent
        std::string fields;  // the form after the token
    };
    // The order counts: the second row removes the member the first one added. Afterwards the
    // group holds its creator alone, which the listing at the end relies on.
    const Case cases[] = {
        {"another account added",
         [&](zephra::OperationCallback done, void* data) {
             return social.AddGroupMember(16, "o1", 0, "42", true, done, data);
         },
         0, "/groups/o1/members", "&credential=facebook%3A42"},
        {"the member leaves by an empty name, as himself",
         [&](zephra::OperationCallback done, void* data) {
             // No credential is passed, so the path has to end in members/me and the account is
             // told by its token.
             return social.RemoveGroupMember(0, "o1", true, done, data);
         },
         0, "/groups/o1/members/me/delete", ""},
        {"the profile's language under its task name",
         [&](zephra::OperationCallback done, void* data) {
             // The empty name and country send no field, so the form holds the language alone.
             return social.UpdateProfile(16, "", "de", "", true, done, data);
         },
         0, "/accounts/me", "&language=de"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint64_t before = server.lastSeq();
        // RunTask supplies the callback and its data to the start function and gives back the
        // operation's result, not merely that of queueing it.
        EXPECT_EQ(zephra_test::RunTask(calls, c.start), c.result);
        std::vector<larkserver_test::LoggedRequest> sent;
        // The task may have to fetch a token for its scope first; that request is left out, so the
        // one that remains is the operation.
        for (auto& logged : server.requests(before))
            if (logged.path != "/authorize") sent.push_back(logged);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].target, c.path);
        // The token's value is not known beforehand, so it is taken from the form itself. The
        // comparison still fixes the order: the token first, then the fields exactly as listed,
        // and nothing after them.
        EXPECT_EQ(sent[0].body, "access_token=" + sent[0].formField("access_token") + c.fields);
    }
    // A queued request copy runs through the request dispatcher.
    ZephraRequest request;
    request["accountType"] = 16;
    request["group_id"] = "o1";
    // The work is done on a copy of the request, and the answer has to come back into this one,
    // from which the member list is read below.
    EXPECT_EQ(zephra_test::RunQueued(request, [&](ZephraRequest* r) { return social.ListGroupMembers(r); }),
              0);
    EXPECT_GT(server.lastSeq(), since);
    List members;
    ASSERT_EQ(request.GetResponseList(members), 0);
    // facebook:42 left in the second case, so the device's account is the one member still there.
    EXPECT_EQ(Members(members, "credential"), kDevice);
}

}  // namespace
