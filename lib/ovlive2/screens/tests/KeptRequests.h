#pragma once
// What larkserver kept of the community web app's requests of one route
// (their data decrypted by the server), for the screens' tests.
#include <json/value.h>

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

}  // namespace ovlive2_test
