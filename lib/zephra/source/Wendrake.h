#pragma once
// The social-graph service's manager ("social", manager slot 5): the
// player's connections (friends and neighbours) and their imports, connection
// requests, groups and their members, events with tournaments and awards,
// account profiles, walls, feeds and trophies, and the fetch of an absolute
// address. Every call is one row of a table (operation code, method, path
// pieces, fields in wire order, whether the body is read) and one request
// through Send; the arguments are named JSON members. Bodies come back as
// they are, whatever the status.
//
// Path pieces append a literal, or a prefix with the URL-encoded argument,
// both left out when the argument is empty (0 for numbers). Fields follow
// "access_token=" and the URL-encoded token; a text is left out when empty,
// a number when 0. Three arguments are indices into a table of texts (the
// connection, request, membership and wall-owner types): an index outside
// its table is refused with -22 before anything is sent.
//
// Statuses are the base's (BaseServiceManager.h).

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "lib/zephra/source/BaseServiceManager.h"

namespace zephra {

class ZephraRequest;

class Wendrake : public BaseServiceManager {
public:
    using ExtraFields = std::map<std::string, std::string>;
    enum : int {
        kInvalidArgument = -22,
        kFirstCode = 4001,
        kLastCode = 4040,
        kFetchUrlCode = 4040,  // its request keeps operation code 0
    };
    // The tables an index argument names.
    enum Table : int { kNoTable = -1, kConnectionTypes, kRequestTypes, kMembershipKinds, kWallOwnerTypes };
    enum class Kind : int {
        kText,      // URL-encoded, left out when empty
        kUnsigned,  // decimal, left out when 0
        kPositive,  // a signed decimal, left out unless above 0
        kLookup,    // the table's text of the index; left out when absent or empty
        kFlag,      // the key alone ("&online=1") when the argument is true
    };
    struct Piece {
        const char* text;      // a literal, or the prefix of the argument
        const char* argument;  // null: the literal alone
        Kind kind = Kind::kText;
        Table table = kNoTable;
    };
    struct Field {
        const char* key;
        const char* argument;
        Kind kind = Kind::kText;
        Table table = kNoTable;
    };
    struct Call {
        int code;
        bool post;
        bool readsBody;
        std::vector<Piece> path;
        std::vector<Field> fields;
        bool extraFields;  // the call's extra fields follow its fields
    };

    Wendrake(const std::string& host, const std::string& clientId, ServiceEnvironment environment);

    // The row of an operation code (4001-4039), or null.
    static const Call* FindCall(int code);
    // The texts of a table: "friend" and "neighbor"; "connection_approval"
    // and "" (index 1: no request type); "open", "owner_approved", "private",
    // "member_approved"; "accounts", "groups", "events", "game_objects".
    static const std::vector<std::string>& TableTexts(Table table);
    // Whether every index argument of the call lies inside its table
    // (absent ones do).
    static bool ArgumentsFit(const Call& call, const Json::Value& arguments);

    // The request of a row: -22 (nothing sent) for an index outside its
    // table, else the status. For a row that reads the body: the body as a
    // block from the C heap (null and 0 for none) when `bytes` is given.
    int Send(const Call& call, const std::string& accessToken, const Json::Value& arguments,
             const ExtraFields* extraFields, char** bytes, std::int32_t* length,
             const ZephraRequest* bound = nullptr);
    // GET of the address as it is, with no token (operation code 0).
    int FetchUrl(const std::string& url, char** bytes, std::int32_t* length,
                 const ZephraRequest* bound = nullptr);

    // The path after the host and the field string of a row (false for an
    // index outside its table).
    static bool Build(const Call& call, const std::string& accessToken, const Json::Value& arguments,
                      const ExtraFields* extraFields, std::string& path, std::string& fields);
    // Each entry in name order as "&", then, unless the value is empty, the
    // URL-encoded name, "=" and the URL-encoded value: an empty value leaves
    // a bare "&".
    static void AppendSocialExtraFields(std::string& target, const ExtraFields* extraFields);
};

}  // namespace zephra
