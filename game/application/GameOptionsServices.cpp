/*
 * Answers the options window by passing each question or order on to a hook or service pointer of
 * OptionsHost, or to a singleton of the running game such as StringMgr, CPlayer or CGameMap. An
 * unset hook, a null pointer or an absent singleton gives a neutral answer (false, 0, an empty
 * string or list) or turns the order into nothing. Singletons are looked up at each call and not
 * kept, so one made or destroyed between two calls is noticed. Of the answers only the two gains
 * are held here; they start from the stored volumes and change through their setters.
 */
#include "game/application/GameOptionsServices.h"

#include <algorithm>
#include <utility>

#include "game/actors/FxList.h"
#include "game/ads/AdServices.h"
#include "game/application/TableManagers.h"
#include "game/contracts/AdBanner.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/FontServices.h"
#include "game/core/graphics/GameFiles.h"
#include "game/features/GameOptions.h"
#include "game/input/SoundEngine.h"
#include "game/input/SoundMgr.h"
#include "game/map/GameMap.h"
#include "game/online/notices/BlockGui.h"
#include "game/onlinecore/SocialNetworks.h"
#include "game/player/GameConfig.h"
#include "game/player/Player.h"

namespace game {

// The gains are read from m_host, not from the parameter, which has been moved from by then. This
// relies on m_host being declared before them, since members are initialised in declaration order.
GameOptionsServices::GameOptionsServices(OptionsHost host)
    : m_host(std::move(host)), m_musicGain(m_host.musicVolume), m_effectsGain(m_host.soundVolume) {}

// The gain is remembered first, so GetMusicGain gives the new value even with no engine and no
// store hook. The value is passed on as it comes, without clamping.
void GameOptionsServices::SetMusicGain(float gain) {
    m_musicGain = gain;
    if (m_host.soundEngine != nullptr) m_host.soundEngine->SetGroupGain(SoundMgr::kMusicMask, gain, 0.0f);
    if (m_host.storeMusicVolume) m_host.storeMusicVolume(gain);
}

void GameOptionsServices::SetEffectsGain(float gain) {
    m_effectsGain = gain;
    // Unlike the music, the effects volume goes through SoundMgr and not straight to the engine's
    // group. Without a SoundMgr the gain is still kept and stored.
    if (SoundMgr* sounds = SoundMgr::GetInstance()) sounds->SetSoundVolume(gain, 0);
    if (m_host.storeSoundVolume) m_host.storeSoundVolume(gain);
}

// Pausing leaves m_musicGain alone, so the chosen volume still stands after ResumeMusic.
void GameOptionsServices::PauseMusic(float fadeSeconds) {
    if (m_host.soundEngine != nullptr) m_host.soundEngine->PauseGroup(SoundMgr::kMusicMask, fadeSeconds);
}

void GameOptionsServices::ResumeMusic(float fadeSeconds) {
    if (m_host.soundEngine != nullptr) m_host.soundEngine->ResumeGroup(SoundMgr::kMusicMask, fadeSeconds);
}

void GameOptionsServices::PauseEffects() {
    if (m_host.soundEngine != nullptr) m_host.soundEngine->PauseGroup(SoundMgr::kSoundEffectMask, 0.0f);
}

void GameOptionsServices::ResumeEffects() {
    if (m_host.soundEngine != nullptr) m_host.soundEngine->ResumeGroup(SoundMgr::kSoundEffectMask, 0.0f);
}

bool GameOptionsServices::IsOptionEnabled(int option) const {
    // Calling an empty std::function throws, so each hook is tested before its call; here an unset
    // one reads as "off".
    return m_host.isOptionEnabled && m_host.isOptionEnabled(option);
}

void GameOptionsServices::SetOptionEnabled(int option, bool enabled) {
    if (m_host.setOptionEnabled) m_host.setOptionEnabled(option, enabled);
}

int GameOptionsServices::GetOptionTrackingId(int option) const {
    return GetOptionTrackingValue(option);
}

int GameOptionsServices::GetLanguage() const {
    const StringMgr* texts = StringMgr::GetInstance();
    // The 0 given without a text table is an ordinary number to callers: IsJapaneseOrKorean
    // compares it like any language.
    return texts != nullptr ? texts->GetLanguage() : 0;
}

bool GameOptionsServices::HasLanguage(int language) const {
    return m_host.fonts != nullptr && m_host.fonts->HasLanguage(language);
}

void GameOptionsServices::SetLanguage(int language) {
    if (m_host.fonts != nullptr) m_host.fonts->SetLanguage(language);
}

bool GameOptionsServices::IsChinese() const {
    const StringMgr* texts = StringMgr::GetInstance();
    // Either source is enough. The device is asked first, and the text table only when the hook is
    // unset or says no.
    return (m_host.isChineseDevice && m_host.isChineseDevice()) || (texts != nullptr && texts->IsChinese());
}

bool GameOptionsServices::IsJapaneseOrKorean() const {
    const int language = GetLanguage();
    return language == StringMgr::LANG_JP || language == StringMgr::LANG_KR;
}

bool GameOptionsServices::IsNetworkAvailable() const {
    return m_host.isNetworkAvailable && m_host.isNetworkAvailable();
}

bool GameOptionsServices::IsSociallyBanned() const {
    const CPlayer* player = CPlayer::GetInstance();
    return player != nullptr && player->IsBannedFromSocial();
}

void GameOptionsServices::ShowBlockedWarning() {
    game::sns::CBlockGui::GetInstance().Show(false);
}

void GameOptionsServices::SaveGame() {
    if (m_host.saveGame) m_host.saveGame();
}

std::string GameOptionsServices::GetGameVersion() const {
    const CGameConfig* config = CGameConfig::GetInstance();
    return config != nullptr ? config->GetGameVersion() : std::string();
}

void GameOptionsServices::OpenCustomerCare() {
    if (m_host.openCustomerCare) m_host.openCustomerCare();
}

void GameOptionsServices::OpenPrivacyPolicy() {
    if (m_host.openPrivacyPolicy) m_host.openPrivacyPolicy();
}

// Rows come out in the order the table iterates them. No sorting is done here: the place meant for
// a row travels in its order field, for the caller to use.
std::vector<HelpEntry> GameOptionsServices::GetHelpEntries() const {
    std::vector<HelpEntry> entries;
    const THelpItemsManager* table = THelpItemsManager::GetInstance();
    if (table == nullptr) return entries;
    for (const auto& [id, item] : table->GetItems()) {
        // An id without an item is left out, so the list can be shorter than the table.
        if (item == nullptr) continue;
        HelpEntry entry;
        entry.id = id;
        entry.order = item->GetSortOrder();
        entry.titleKey = item->GetString1();
        entry.bodyKey = item->GetString2();
        entry.spriteFile = ToBinarySpritePath(item->GetSprite());
        entry.spriteFolder = item->GetSpriteFolder();
        entry.animation = item->GetAnimation();
        entries.push_back(std::move(entry));
    }
    return entries;
}

bool GameOptionsServices::IsOverlayScreenShown() const {
    return m_host.isOverlayScreenShown && m_host.isOverlayScreenShown();
}

bool GameOptionsServices::IsCashButtonVisible() const {
    return m_host.ads != nullptr && m_host.ads->IsCashButtonVisible();
}

bool GameOptionsServices::IsShowingFreeCash() const {
    return m_host.ads != nullptr && m_host.ads->IsInFreeCash();
}

bool GameOptionsServices::IsBannerShown() const {
    return m_host.banner != nullptr && m_host.banner->IsBannerShown();
}

void GameOptionsServices::ShowBanner() {
    if (m_host.banner != nullptr) m_host.banner->ShowBanner();
}

void GameOptionsServices::ShowFreeCash() {
    if (m_host.ads != nullptr) m_host.ads->ShowFreeCash();
}

bool GameOptionsServices::HasTownMap() const {
    return CGameMap::GetInstance() != nullptr;
}

void GameOptionsServices::HideMapEffects() {
    if (CFxList* effects = CFxList::GetCurrent()) effects->HideAll();
}

void GameOptionsServices::RestartTownSound() {
    if (CGameMap* map = CGameMap::GetInstance()) map->UpdateMusic();
}

void GameOptionsServices::RequestOnlineLogin(int network) {
    if (m_host.requestOnlineLogin) m_host.requestOnlineLogin(network);
}

void GameOptionsServices::ReloadWorld() {
    if (m_host.reloadWorld) m_host.reloadWorld();
}

void GameOptionsServices::Logout(int network) {
    // Both conditions must hold: Logout(4), for instance, ends here without calling anything, even
    // with the hook set.
    if (network == kSocialCommunity && m_host.logoutCommunity) m_host.logoutCommunity();
}

void GameOptionsServices::StartCommunity() {
    if (m_host.startCommunity) m_host.startCommunity();
}

}  // namespace game
