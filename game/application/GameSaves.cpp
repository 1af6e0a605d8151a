// Game: its saves and settings: the session file and the gameplay session,
// the settings database ("gamesettings") read at the start-up and written
// at each change, and the save of the game (SaveGame).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "datarecords/tamsa/RecordDB.h"
#include "game/application/Game.h"
#include "game/application/GameShared.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/FontServices.h"
#include "game/fonts/FontMgrServices.h"
#include "game/input/SoundMgr.h"
#include "game/map/GameMap.h"
#include "game/map/WorldManager.h"
#include "game/onlinecore/OnlineServices.h"
#include "game/onlinecore/PackManager.h"
#include "game/onlinecore/SessionTrackingMgr.h"
#include "game/player/Player.h"
#include "game/player/PlayerServices.h"
#include "game/player/SaveBlocks.h"
#include "game/quests/ExternalQuestManager.h"
#include "game/quests/QuestManager.h"
#include "game/states/GS_LangSelection.h"
#include "game/states/GS_Splash.h"
#include "game/states/GameState.h"
#include "game/states/GameStateMachine.h"
#include "game/world/WorldGrid.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/ByteReader.h"
#include "master_libs/Kesto/stream/FileStream.h"
#include "master_libs/Kesto/stream/SaveBatch.h"
#include "master_libs/Kesto/stream/SaveCheck.h"
#include "master_libs/Kesto/stream/StreamUtil.h"

namespace {

// Device language codes, in the order they are compared, and their indices.
const struct {
    const char* code;
    int language;
} kDeviceLanguages[] = {{"en", 0}, {"fr", 1}, {"de", 4}, {"es", 2},      {"it", 3},
                        {"pt", 5}, {"ja", 6}, {"ko", 7}, {"zh-Hans", 8}, {"ru", 9}};

tamsa::Record IntRecord(std::int32_t value) {
    tamsa::Record record(tamsa::Record::TYPE_INT);
    record.SetInt(value);
    return record;
}

tamsa::Record FloatRecord(float value) {
    tamsa::Record record(tamsa::Record::TYPE_FLOAT);
    record.SetFloat(value);
    return record;
}

constexpr const char* kGameplaySession = "gameplay_session";

// Read through the file, not into memory first: a damaged one may be of any
// size. False for one that is not a file or does not decode.
bool LoadSessionFile(game::common::SessionTrackingMgr& tracker, const std::string& path, std::uint32_t now) {
    kesto::stream::FileStream file;
    if (kesto::stream::IsDirectory(path) != 0 || !file.Open(path, kesto::stream::FileStream::kRead))
        return false;
    kesto::stream::ByteReader reader(file);
    const bool loaded = tracker.Load(reader, now);
    file.Close();
    return loaded;
}

bool HoldsASetting(const tamsa::RecordDB& settings) {
    for (const char* key : {"LaunchedFirstTime", "MusicVolume", "SoundVolume", "Language",
                            "WasIntroStoryFinished", "LoadableMaxUpdates", "LoadableMaxMillis"}) {
        if (settings.Has(key)) return true;
    }
    return false;
}

// Values the game never writes to a setting of its own: a volume that is no
// finite number (the options window stores 0 to 1; any finite one is
// clamped on use), a language past the ten, an intro-story mark other than
// 0 or 1. A record of another type already counts as missing.
bool IsSettingWithinBounds(const std::string& key, const tamsa::Record& record) {
    if (key == "MusicVolume" || key == "SoundVolume")
        return record.GetType() != tamsa::Record::TYPE_FLOAT || std::isfinite(record.GetFloat());
    if (record.GetType() != tamsa::Record::TYPE_INT) return true;
    const std::int32_t value = record.GetInt();
    if (key == "Language") return value >= 0 && value < StringMgr::LANG_COUNT;
    if (key == "WasIntroStoryFinished") return value == 0 || value == 1;
    return true;
}

// Leaves out of `settings` the records out of bounds; the keys it left out.
std::vector<std::string> DropSettingsOutOfBounds(tamsa::RecordDB& settings) {
    std::vector<std::pair<kesto::String, tamsa::Record>> kept;
    std::vector<std::string> dropped;
    for (const auto& [key, record] : settings.GetRecords()) {
        if (IsSettingWithinBounds(key.c_str(), record)) {
            kept.emplace_back(key, record);
        } else {
            dropped.emplace_back(key.c_str());
        }
    }
    if (dropped.empty()) return dropped;
    settings.Clear();
    for (const auto& [key, record] : kept) settings.Set(key, record);
    return dropped;
}

}  // namespace

void Game::LoadSessions() {
    game::common::SessionTrackingMgr* tracker = game::common::SessionTrackingMgr::GetInstance();
    if (tracker == nullptr) tracker = new game::common::SessionTrackingMgr(GameSeconds());
    const std::string path = kesto::System::GetUserFolder("sessions");
    if (!kesto::stream::FileExists(path)) {
        // A first start: no sessions yet.
    } else if (kesto::stream::CheckFile(path) == kesto::stream::FileCheck::kDiffers) {
        game::save::KeepDamagedSave(path, "does not match its check file: the sessions start over");
    } else if (!LoadSessionFile(*tracker, path, GameSeconds())) {
        game::save::KeepDamagedSave(path, "does not decode: the sessions start over");
    }
    StartGameplaySession();
}

void Game::StartGameplaySession() {
    game::common::SessionTrackingMgr* tracker = game::common::SessionTrackingMgr::GetInstance();
    if (tracker == nullptr) return;
    gameplaySession = tracker->FindSession(kGameplaySession);
    if (gameplaySession != nullptr) {
        sessionSeconds += static_cast<std::int32_t>(gameplaySession->GetTime());
    } else {
        sessionSeconds = 0;
        gameplaySession = tracker->GetOrCreateSession(kGameplaySession);
    }
    gameplaySession->Start();
    lastGameTime = GameSeconds();
}

void Game::LoadSettings() {
    // A save set whose writer was killed while renaming is completed before
    // any save is read.
    if (!kesto::stream::FinishFileSet(kesto::System::GetUserFolder("")))
        Log("Game: an interrupted save could not be completed");
    chineseDevice = false;
    settings.Clear();
    bool languageDamaged = false;
    if (!game::save::LoadSaveDatabase(settings, nullptr)) {
        Log("Game: the default settings apply");
    } else if (settings.GetCount() != 0 && !HoldsASetting(settings)) {
        // Another save's records in its place: every start writes "LaunchedFirstTime".
        settings.Clear();
        game::save::KeepDamagedSave(settings.GetName(), "holds no setting");
        Log("Game: the default settings apply");
    } else {
        const std::vector<std::string> dropped = DropSettingsOutOfBounds(settings);
        languageDamaged = std::find(dropped.begin(), dropped.end(), "Language") != dropped.end();
        if (!dropped.empty()) {
            // The others are saved again at once: without them the next start
            // would be a first one, with the intro story.
            game::save::KeepDamagedSave(settings.GetName(),
                                        "holds a setting the game never writes: the others are kept");
            SaveSettings();
        }
    }

    const tamsa::Record& launched = settings.Get("LaunchedFirstTime");
    const bool firstStart = launched.GetType() == tamsa::Record::TYPE_INT ? launched.GetInt() != 0 : true;

    const tamsa::Record& music = settings.Get("MusicVolume");
    const float musicVolume = music.GetType() == tamsa::Record::TYPE_FLOAT ? music.GetFloat() : 1.0f;
    if (m_services.soundEngine != nullptr) {
        m_services.soundEngine->SetGroupGain(1, std::clamp(musicVolume, 0.0f, 2.0f), 0.0f);
    }
    const tamsa::Record& sound = settings.Get("SoundVolume");
    const float soundVolume = sound.GetType() == tamsa::Record::TYPE_FLOAT ? sound.GetFloat() : 1.0f;
    if (game::SoundMgr* sounds = game::SoundMgr::GetInstance()) sounds->SetSoundVolume(soundVolume, 0);

    const std::string code =
        m_services.preferredLanguage ? m_services.preferredLanguage() : std::string("en");
    int deviceLanguage = 0;
    bool known = !firstStart;
    for (const auto& row : kDeviceLanguages) {
        if (code == row.code) {
            deviceLanguage = row.language;
            known = true;
            break;
        }
    }
    if (firstStart) {
        settings.Set("LaunchedFirstTime", IntRecord(0));
        SaveSettings();
    }
    if (deviceLanguage == StringMgr::LANG_SC) chineseDevice = true;

    const tamsa::Record& stored = settings.Get("Language");
    int language = stored.GetType() == tamsa::Record::TYPE_INT ? stored.GetInt() : deviceLanguage;
    // A damaged choice is no language: English, and the player chooses again.
    bool ok = !languageDamaged && language >= 0 && language < StringMgr::LANG_COUNT;
    if (ok && m_services.fonts != nullptr) ok = m_services.fonts->HasLanguage(language);
    if (!ok) {
        Log("Game: the chosen language has no fonts: English instead");
        language = 0;
    }
    if (game::DLC::PackManager* packs = game::DLC::PackManager::GetInstance()) packs->LoadTexts(language);
    if (m_services.fonts != nullptr) m_services.fonts->LoadLanguageFonts(language, 0);

    if (stateMachine == nullptr) return;
    if (known && ok) {
        stateMachine->PushState(new game::GS_Splash(*this));
        return;
    }
    game::GameState* selection = nullptr;
    if (m_services.makeLanguageSelection) {
        selection = m_services.makeLanguageSelection();
    } else {
        selection =
            new game::GS_LangSelection(*this, m_services.fonts != nullptr ? *m_services.fonts : g_fonts,
                                       [this] { return Player().IsNetworkAvailable(); });
    }
    if (selection == nullptr) Log("Game: no language selection screen");
    stateMachine->PushState(selection);
    Online().StartPackWorker();
}

bool Game::SaveSettings() {
    const bool saved = settings.Save();
    if (!saved) Log("Game: \"gamesettings\" could not be written");
    return saved;
}

void Game::SetLanguage(int language) {
    settings.Set("Language", IntRecord(language));
    SaveSettings();
}

void Game::SetSoundVolume(float volume) {
    settings.Set("SoundVolume", FloatRecord(volume));
    SaveSettings();
}

void Game::SetMusicVolume(float volume) {
    settings.Set("MusicVolume", FloatRecord(volume));
    SaveSettings();
}

void Game::SetIntroStoryFinished(int finished) {
    settings.Set("WasIntroStoryFinished", IntRecord(finished));
    SaveSettings();
}

bool Game::WasIntroStoryFinishedSetting() const {
    const tamsa::Record& record = settings.Get("WasIntroStoryFinished");
    return record.GetType() == tamsa::Record::TYPE_INT && record.GetInt() != 0;
}

bool Game::SaveSessions() {
    game::common::SessionTrackingMgr* tracker = game::common::SessionTrackingMgr::GetInstance();
    if (tracker == nullptr) return false;
    std::vector<std::uint8_t> bytes;
    tracker->Save(bytes);
    const bool saved =
        kesto::stream::WriteCheckedFile(kesto::System::GetUserFolder("sessions"), bytes.data(), bytes.size());
    if (!saved) Log("Game: \"sessions\" could not be written");
    return saved;
}

void Game::SaveGame() {
    if (discardingStates) return;
    // The files below need no order among their renames: their folders are
    // synced once at the end.
    const kesto::stream::SaveBatch batch;
    CPlayer* player = CPlayer::GetInstance();
    game::CGameMap* town = game::CGameMap::GetInstance();
    // The purse and the town are one save: the town file goes in the
    // player's set (one journal, see WriteFileSetAtomically), so a kill
    // leaves both or neither. Only the player's own loaded town is written;
    // the others refuse.
    bool townFailed = false;
    CQuestManager* quests = CQuestManager::GetInstance();
    const CExternalQuestManager* downloaded = CExternalQuestManager::GetInstance();
    const bool questsSaved = player != nullptr && player->GetTutorialStep() > 11;
    auto withTown = [town, player, quests, downloaded, questsSaved,
                     &townFailed](std::vector<kesto::stream::FileContent>& files) {
        // The quests too: a completion (a downloaded quest's paid mark) is on
        // disk with its rewards.
        if (questsSaved && quests != nullptr && !quests->AddSaveFile(files)) return false;
        if (questsSaved && downloaded != nullptr && !downloaded->AddSaveFile(files)) return false;
        if (town == nullptr || !town->IsSavedTown()) return true;
        kesto::stream::FileContent file;
        if (!town->MakeSaveFile(file, player->GetTownSaveReset())) {
            townFailed = true;
            return false;
        }
        files.push_back(std::move(file));
        return true;
    };
    m_playerSaved = false;
    if (player != nullptr && player->IsLoaded()) {
        m_playerSaved = player->Save(withTown);
        if (!m_playerSaved && townFailed) Log("Game: the town could not be written: nothing saved");
    } else if (town != nullptr && town->IsSavedTown() && !town->SaveMap(-1)) {
        Log("Game: the town could not be written");
    }
    if (questsSaved && (player == nullptr || !player->IsLoaded())) {
        // Without the player's set (not loaded) the quests are written alone.
        if (quests != nullptr) quests->Save();
        if (CExternalQuestManager* alone = CExternalQuestManager::GetInstance()) alone->Save();
    }
    SaveSessions();
    if (const game::CWorldGrid* grid = game::CWorldGrid::GetInstance()) grid->SyncWorldSize();
    if (const game::CWorldManager* world = game::CWorldManager::GetInstance()) {
        if (world->IsLoaded()) world->Save();
    }
}

void Game::SaveOnBackground() {
    if (saveOnBackground) SaveGame();
}
