// CQuestManager: the "questdata" block, the reset, and the save that the
// events of one frame ask for.

#include <cstdio>
#include <utility>
#include <vector>

#include "datarecords/entities/gen/CQuestStatusEntity.h"
#include "game/player/SaveBlocks.h"
#include "game/quests/QuestHost.h"
#include "game/quests/QuestManager.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/SaveCheck.h"
#include "master_libs/Kesto/stream/StreamUtil.h"

namespace {

constexpr const char* kQuestData = "questdata";

}  // namespace

// The path belongs to the user folder under the same "questdata" name that AddSaveFile and Load
// pass as the block name, so what Save writes is what Load reads.
std::string CQuestManager::GetBlockPath() const {
    return kesto::System::GetUserFolder(kQuestData);
}

void CQuestManager::Reset() {
    m_completions.clear();
    m_statuses.clear();
    m_active.clear();
    m_activeClass.clear();
    m_activeRuby = 0;
    m_activeOther = 0;
    RefreshSideGui();
}

void CQuestManager::RefreshSideGui() {
    Host().RefreshQuestSideBar();
}

// Before Load, AddSaveFile gives no file, so the loop has nothing to write and Save returns true.
bool CQuestManager::Save() {
    std::vector<kesto::stream::FileContent> files;
    if (!AddSaveFile(files)) {
        std::fprintf(stderr, "quests: \"%s\" could not be written\n", GetBlockPath().c_str());
        return false;
    }
    for (const kesto::stream::FileContent& file : files) {
        if (!kesto::stream::WriteCheckedFile(file.path, file.bytes.data(), file.bytes.size())) {
            std::fprintf(stderr, "quests: \"%s\" could not be written\n", file.path.c_str());
            return false;
        }
    }
    return true;
}

bool CQuestManager::AddSaveFile(std::vector<kesto::stream::FileContent>& files) {
    // Cleared before anything can fail, so a block that cannot be encoded or written is not tried
    // again each frame; the next RequestSave asks anew.
    m_savePending = false;
    // Without this check a save before Load would replace the player's file with an empty quest
    // set.
    if (!m_loaded) return true;
    game::save::QuestDataBlock block;
    block.completions = m_completions;
    // m_statuses owns its entities, so the block gets copies. A status field is saved only if it
    // is copied here: notice time, introduction flag and task progress.
    for (const auto& [id, status] : m_statuses) {
        auto copy = std::make_unique<CQuestStatusEntity>();
        copy->SetNoticeTimeMs(status->GetNoticeTimeMs());
        copy->SetIntroSeen(status->GetIntroSeen());
        copy->m_taskProgress = status->m_taskProgress;
        block.statuses.emplace(id, std::move(copy));
    }
    std::vector<uint8_t> blob;
    kesto::stream::FileContent file{GetBlockPath(), {}};
    if (!game::save::EncodeQuestData(block, blob) ||
        !game::save::MakeBlockFile(kQuestData, &blob, file.bytes))
        return false;
    files.push_back(std::move(file));
    return true;
}

namespace {

// What the game writes: completions counted from 0 up, a quest's
// introduction seen or not (0 or 1).
bool IsQuestDataTheGameWrites(const game::save::QuestDataBlock& block) {
    for (const auto& [id, count] : block.completions) {
        if (count < 0) return false;
    }
    for (const auto& [id, status] : block.statuses) {
        if (status->GetIntroSeen() < 0 || status->GetIntroSeen() > 1) return false;
    }
    return true;
}

}  // namespace

void CQuestManager::Load() {
    Reset();
    const std::string path = GetBlockPath();
    std::vector<uint8_t> blob;
    const game::save::BlockRead read = game::save::ReadBlockFile(path, kQuestData, blob);
    game::save::QuestDataBlock block;
    const bool decoded = read == game::save::BlockRead::kLoaded && game::save::DecodeQuestData(blob, block);
    if (decoded && !IsQuestDataTheGameWrites(block)) {
        game::save::KeepDamagedSave(path, "holds a value the game never writes: the quests start afresh");
    } else if (decoded) {
        // The completions and statuses must be in place before StartQuest and ValidateStatuses run
        // on them.
        m_completions = std::move(block.completions);
        m_statuses = std::move(block.statuses);
        // The ids are copied out first, so the loop does not iterate over m_statuses while
        // StartQuest runs.
        std::vector<int32_t> ids;
        for (const auto& [id, status] : m_statuses) ids.push_back(id);
        for (int32_t id : ids) StartQuest(id, true);
        ValidateStatuses();
    } else if (read != game::save::BlockRead::kMissing) {
        game::save::KeepDamagedSave(path, "does not decode: the quests start afresh");
    }
    // Runs on every path: a missing or refused file leaves the state empty, and the quests are
    // then made available from there.
    UpdateAvailableQuests(true);
    RefreshSideGui();
    // Set last: during a first Load, RequestSave is ignored and AddSaveFile gives no file, so a
    // half-restored state cannot reach the disk.
    m_loaded = true;
}

void CQuestManager::RequestSave() {
    if (m_loaded) m_savePending = true;
}

void CQuestManager::FlushPendingSave() {
    if (m_savePending) Save();
}
