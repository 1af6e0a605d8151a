#pragma once
// What larkserver kept of the community web app's requests of one route
// (their data decrypted by the server), and a legacy community user seeded,
// for the screens' tests.
#include <json/value.h>

#include <cstdint>
#include <string>
#include <vector>

#include "server/testing/ServerFixture.h"

namespace ovlive2_test {

inline std::vector<std::string> KeptRequests(larkserver_test::ServerFixture& server,
                                             const std::string& route) {
    Json::Value reply;
    std::vector<std::string> kept;
    if (!server.control("GET", "/communityweb/requests", Json::Value(), &reply)) return kept;
    for (const Json::Value& entry : reply["requests"])
        if (entry["route"].asString() == route) kept.push_back(entry["data"].asString());
    return kept;
}

// A community user `name` known to the legacy service by `uid`; its user
// number, or -1 when the server refused.
inline std::int64_t SeedLegacyUser(larkserver_test::ServerFixture& server, const std::string& name,
                                   const std::string& uid) {
    Json::Value users;
    users["users"][0]["name"] = name;
    users["users"][0]["password"] = "pw";
    Json::Value seed;
    seed["uids"][0]["uid"] = uid;
    seed["uids"][0]["user"] = name;
    Json::Value reply;
    if (!server.control("POST", "/community/seed", users) ||
        !server.control("POST", "/community_legacy/seed", seed) ||
        !server.control("GET", "/community_legacy/user?name=" + name, Json::Value(), &reply))
        return -1;
    return reply["number"].asInt64();
}

}  // namespace ovlive2_test
