#pragma once
// What the ad runs share: the game's device at the simulated ad networks
// (the address of the install id in the user folder), its network balance
// set and read through the server's control interface, and the rubies the
// player's save holds.

#include <json/json.h>

#include <string>

#include "larkhollow/tests/SavedDump.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "platform/device/DeviceInfo.h"
#include "server/testing/ServerFixture.h"

namespace larktest {

// The device of the user folder `user` (its install id made when missing); empty on failure.
inline std::string AdDevice(const std::string& user) {
    std::string installId, device;
    if (!platform::LoadOrCreateInstallId(user + "/documents/installid", installId) ||
        !platform::InstallIdAddress(installId, device))
        return std::string();
    return device;
}

inline bool SetAdBalance(larkserver_test::ServerFixture& server, const std::string& device,
                         long long balance) {
    Json::Value balances(Json::objectValue);
    balances["balances"][0]["token"] = "BURSTLY";
    balances["balances"][0]["device"] = device;
    balances["balances"][0]["balance"] = static_cast<Json::Int64>(balance);
    return server.control("PUT", "/simnet/ads/balances", balances);
}

// The device's balance at the network; -1 when the server keeps none.
inline long long AdBalance(larkserver_test::ServerFixture& server, const std::string& device) {
    Json::Value kept;
    if (!server.control("GET", "/simnet/ads/kept?device=" + device, Json::Value(), &kept)) return -1;
    return kept["balances"].empty() ? -1 : kept["balances"][0]["balance"].asInt64();
}

inline int SavedRubies(const kesto_test::TempDir& dir, const std::string& user) {
    return DumpSaved(dir, "save", user + "/documents/gameplayer")["player"]["fields"]["Rubies"].asInt();
}

}  // namespace larktest
