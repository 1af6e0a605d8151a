#include "larkhollow/ShellPromotion.h"

#include <cstdio>
#include <utility>

#include "game/ads/layer/CrossPromotionTracker.h"
#include "game/player/GameConfig.h"
#include "master_libs/Kesto/System.h"
#include "platform/device/DeviceInfo.h"

namespace app {

std::string ProgramGameConfig::GetGameVersion() {
    const CGameConfig* config = CGameConfig::GetInstance();
    return config != nullptr ? config->GetGameVersion() : std::string();
}

std::string ProgramGameConfig::GetShortGameVersion() {
    const CGameConfig* config = CGameConfig::GetInstance();
    return config != nullptr ? config->GetShortGameVersion() : std::string();
}

std::string ProgramGameConfig::GetGameId() {
    const CGameConfig* config = CGameConfig::GetInstance();
    return config != nullptr ? config->GetGameIdText() : std::string();
}

ProgramCrossPromotion::ProgramCrossPromotion(platform::OnlineSettings online, std::string caFile)
    : m_online(std::move(online)), m_caFile(std::move(caFile)) {}

ProgramCrossPromotion::~ProgramCrossPromotion() {
    Shutdown();
}

game::ads::CrossPromotionTracker& ProgramCrossPromotion::Tracker() {
    if (m_tracker != nullptr) return *m_tracker;
    // The shell's install id: the same file its device queries read.
    const std::string folder = kesto::System::GetUserFolder(nullptr);
    std::string installId;
    platform::LoadOrCreateInstallId(folder + "installid", installId);
    platform::LinuxDeviceInfo device;
    game::ads::CrossPromotionTracker::Settings settings;
    settings.redirectBase = m_online.redirectServer;
    settings.key = m_online.adServerKey;
    settings.documentsFolder = folder;
    settings.device = game::ads::MakeAdDeviceValues(installId, device);
    settings.caFile = m_caFile;
    m_tracker = std::make_unique<game::ads::CrossPromotionTracker>(std::move(settings));
    return *m_tracker;
}

void ProgramCrossPromotion::SendLaunch(int languageIndex, const std::string& gameVersion,
                                       const std::string& gameCode, int resume) {
    if (!Tracker().TrackLoading(languageIndex, gameVersion, gameCode, resume != 0)) {
        std::fprintf(stderr, "larkhollow: the cross-promotion loading event was not sent\n");
        std::fflush(stderr);
    }
}

void ProgramCrossPromotion::SendAction(int languageIndex, const std::string& gameVersion,
                                       const std::string& gameCode, int actionId) {
    if (!Tracker().TrackAction(languageIndex, gameVersion, gameCode, actionId != 0)) {
        std::fprintf(stderr, "larkhollow: the cross-promotion action event was not sent\n");
        std::fflush(stderr);
    }
}

void ProgramCrossPromotion::Shutdown() {
    if (m_tracker != nullptr) m_tracker->Shutdown();
}

}  // namespace app
