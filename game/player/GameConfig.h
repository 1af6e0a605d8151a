#pragma once
// CGameConfig: the values the shipped game is built with, read once from
// "gameconfig.xml" when the game initialises and read-only afterwards.
// A missing or damaged file, or one without "config", is logged and leaves
// safe defaults (time ratio 1); the game clock reads the ratio through it.

#include <cstdint>
#include <string>

#include "game/core/framework/GameConfigServices.h"
#include "game/player/XmlFileReader.h"
#include "master_libs/Kesto/core/Singleton.h"

class CGameConfig : public Singleton<CGameConfig>, public CXmlFileReader, public game::IGameConfig {
public:
    enum TServerType : int32_t { LOCAL = 0, ALPHA = 1, BETA = 2, GAMMA = 3, GOLD = 4 };

    // Registers the instance and loads "gameconfig.xml" from the main group.
    CGameConfig();
    // Registers the instance and loads `file` (tests and tools).
    explicit CGameConfig(const std::string& file);

    bool IsDebugMode() const { return m_debugMode; }
    bool IsTutorialEnabled() const { return m_showTutorial; }
    uint16_t GetTimeRatio() const override { return m_timeRatio; }
    uint32_t GetUpdateNotifTimeInterval() const { return m_updateNotifTimeInterval; }
    uint16_t GetUpdateNotifGameStarts() const { return m_updateNotifGameStarts; }
    const std::string& GetShortGameVersion() const { return m_shortGameVersion; }
    const std::string& GetGameVersion() const { return m_gameVersion; }
    uint16_t GetMaxDisplayedFriends() const { return m_maxDisplayedFriends; }
    const std::string& GetGameIdText() const { return m_gameIdText; }
    uint32_t GetGameId() const { return m_gameId; }
    TServerType GetServer() const { return m_server; }

    std::string productId;
    float minSoftZoom = 0.0f, maxSoftZoom = 0.0f, minHardZoom = 0.0f, maxHardZoom = 0.0f;
    int32_t initLevel = 0, initXp = 0, initCash = 0, initCoins = 0, initMapSize = 0;
    float initZoom = 0.0f;
    // Always 1 or more: houses divide their population by it.
    int32_t rationPopCit = 1;
    int32_t defaultPopulation = 0;
    bool showNotifications = false;
    uint32_t popupDelay1 = 0, popupDelay2 = 0, popupDelay3 = 0, popupDelay4 = 0, energyRestorationTime = 0;
    uint32_t explorationTimer = 0;
    int32_t explorationCashCost = 0, explorationCoinsCost = 0;
    uint16_t rateGameFirstTimeAfterLevelUp = 0, rateGameEveryLevelUp = 0, rateGameLevelUpCap = 0;
    float explorationCashCostIncreasePerc = 0.0f, explorationCoinsCostIncreasePerc = 0.0f;
    std::string dlcUrl;
    std::string clientId;
    bool onlineParams = false;

protected:
    void Parse(TiXmlDocument& document) override;

private:
    void LoadFile(const std::string& file);
    // The derived values: short version, server, dlcUrl and client id.
    void Finish();

    std::string m_gameIdText;
    uint32_t m_gameId = 0;
    uint16_t m_port = 0;
    TServerType m_server = LOCAL;
    std::string m_serverIp;
    bool m_debugMode = false;
    bool m_showTutorial = false;
    uint16_t m_timeRatio = 1;
    std::string m_gameVersion;
    std::string m_shortGameVersion;
    uint16_t m_maxDisplayedFriends = 0;
    uint32_t m_updateNotifTimeInterval = 0;
    uint16_t m_updateNotifGameStarts = 0;
};
