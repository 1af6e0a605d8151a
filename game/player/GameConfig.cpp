/*
 * Reads the "config" element into the fields, then derives the values that depend on them. Both
 * constructors go through LoadFile, which calls Finish whether or not the load succeeded, so the
 * derived strings exist even when only defaults are known. Parse keeps the attribute values as
 * read; Finish trims, replaces and joins them, so it has to run once, after the reading.
 */
#include "game/player/GameConfig.h"

#include <tinyxml.h>

#include <cstdio>

namespace {

// Replaces the first occurrence of `key` in `text`.
void ReplaceFirst(std::string& text, const char* key, const std::string& value) {
    // Text without the key stays as it is, and a second occurrence of the key is left in place.
    const std::size_t at = text.find(key);
    if (at != std::string::npos) text.replace(at, std::char_traits<char>::length(key), value);
}

}  // namespace

CGameConfig::CGameConfig() {
    LoadFile("gameconfig.xml");
}

CGameConfig::CGameConfig(const std::string& file) {
    LoadFile(file);
}

void CGameConfig::LoadFile(const std::string& file) {
    SetFolder("");
    if (!Load(file)) std::fprintf(stderr, "game config: \"%s\" unreadable; using defaults\n", file.c_str());
    Finish();
}

void CGameConfig::Parse(TiXmlDocument& document) {
    const TiXmlElement* config = document.FirstChildElement("config");
    if (config == nullptr) {
        std::fprintf(stderr, "game config: no \"config\" element; using defaults\n");
        return;
    }
    // Read in the file's documented order; a missing attribute keeps its
    // field and is only logged.
    m_timeRatio = 0;
    // Cleared here so that a missing attribute ends as 1 through Finish; a load that never gets
    // this far keeps the field's initial 1.
    rationPopCit = 0;
    std::string serverText;
    auto read = [config](const char* name, auto& field) {
        if (!ReadAttribute(*config, name, field))
            std::fprintf(stderr, "game config: Could not read Attribute: %s\n", name);
    };
    read("productId", productId);
    read("ogi", m_gameIdText);
    // The same attribute is read twice, as text for the client id and as a number; the field's
    // type picks the reading.
    read("ogi", m_gameId);
    read("gameversion", m_gameVersion);
    // A second copy, which Finish shortens while m_gameVersion keeps the full text.
    read("gameversion", m_shortGameVersion);
    read("server", serverText);
    read("port", m_port);
    read("serverip", m_serverIp);
    read("debugmode", m_debugMode);
    read("showtutorial", m_showTutorial);
    read("timeRatio", m_timeRatio);
    read("minSoftZoom", minSoftZoom);
    read("maxSoftZoom", maxSoftZoom);
    read("minHardZoom", minHardZoom);
    read("maxHardZoom", maxHardZoom);
    read("initLevel", initLevel);
    read("initXp", initXp);
    read("initCash", initCash);
    read("initCoins", initCoins);
    read("initZoom", initZoom);
    read("rationPopCit", rationPopCit);
    read("initMapSize", initMapSize);
    read("defaultPopulation", defaultPopulation);
    read("showNotifications", showNotifications);
    read("popupDelay1", popupDelay1);
    read("popupDelay2", popupDelay2);
    read("popupDelay3", popupDelay3);
    read("popupDelay4", popupDelay4);
    read("updateNotifGameStarts", m_updateNotifGameStarts);
    read("updateNotifTimeInterval", m_updateNotifTimeInterval);
    read("maxDisplayedFriends", m_maxDisplayedFriends);
    read("energyRestorationTime", energyRestorationTime);
    read("explorationTimer", explorationTimer);
    read("explorationCashCost", explorationCashCost);
    read("explorationCashCostIncreasePerc", explorationCashCostIncreasePerc);
    read("explorationCoinsCost", explorationCoinsCost);
    read("explorationCoinsCostIncreasePerc", explorationCoinsCostIncreasePerc);
    read("rateGameFirstTimeAfterLevelUp", rateGameFirstTimeAfterLevelUp);
    read("rateGameEveryLevelUp", rateGameEveryLevelUp);
    read("rateGameLevelUpCap", rateGameLevelUpCap);
    read("onlineParams", onlineParams);
    read("dlcUrl", dlcUrl);
    // The match is exact and case-sensitive: "beta" matches no entry, is logged and leaves LOCAL.
    m_server = LOCAL;
    static const struct {
        const char* text;
        TServerType type;
    } kServers[] = {{"ALPHA", ALPHA}, {"BETA", BETA}, {"GAMMA", GAMMA}, {"GOLD", GOLD}, {"LOCAL", LOCAL}};
    bool known = false;
    for (const auto& server : kServers) {
        if (serverText == server.text) {
            m_server = server.type;
            known = true;
            break;
        }
    }
    if (!known)
        std::fprintf(
            stderr,
            "game config: Server Attribute has not a proper value [LOCAL, ALPHA, GAMMA; BETA, GOLD]: %s\n",
            serverText.c_str());
}

void CGameConfig::Finish() {
    // Drops the last character, so "1.1.5x" becomes "1.1.5"; the check keeps pop_back off an empty
    // string, where it is undefined. This has to come before the uses below.
    if (!m_shortGameVersion.empty()) m_shortGameVersion.pop_back();
    if (rationPopCit <= 0) rationPopCit = 1;
    ReplaceFirst(dlcUrl, "PRODUCTID", productId);
    ReplaceFirst(dlcUrl, "VERSION", m_shortGameVersion);
    // For product "1242", game id "7" and short version "1.1.4" this gives "1242:7:1.1.4:ios", and
    // the next line adds nothing; another product id gets ":appstore" at any version.
    clientId = productId + ":" + m_gameIdText + ":" + m_shortGameVersion + ":ios";
    if (m_shortGameVersion.compare("1.1.5") >= 0 || productId != "1242") clientId += ":appstore";
}
