#pragma once
// The check every player-block fuzz target runs on one input: the bytes as
// a block file, its blob decoded as the game decodes the block named
// `record`. Whatever the bytes, decoding must end without a fault; what
// decodes must write back and decode again to the same content. Shared by
// the libFuzzer targets and the mutation test of the g++ build.

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "datarecords/entities/gen/CAchievementSaveEntity.h"
#include "datarecords/entities/gen/CCollectionItemEntity.h"
#include "datarecords/entities/gen/CGiftDataEntity.h"
#include "datarecords/entities/gen/CInventoryItemEntity.h"
#include "datarecords/entities/gen/CLevelUpPopupInfoEntity.h"
#include "datarecords/entities/gen/CPendingPopupInfoEntity.h"
#include "datarecords/tamsa/RecordDB.h"
#include "game/features/GameOptions.h"
#include "game/onlinecore/LocalPNManager.h"
#include "game/player/SaveBlocks.h"
#include "master_libs/Kesto/stream/ByteReader.h"
#include "master_libs/Kesto/stream/ByteWriter.h"
#include "master_libs/Kesto/stream/FileStream.h"
#include "master_libs/Kesto/stream/MemoryStream.h"

namespace playerfuzz {

// The blocks with a fuzz target, by record name.
inline const char* const kBlocks[] = {"gameplayer",
                                      "collectiondata",
                                      "inventorydata",
                                      "petfooddata",
                                      "achievementdata",
                                      "giftdata",
                                      "friends",
                                      "trackingEventsData",
                                      "unlockedToys",
                                      "questdata",
                                      "externalquestdata",
                                      "whackawormdata",
                                      "whackawormpowerupdata",
                                      "pendingpopupinfo",
                                      "dailyrewards",
                                      "notificationOptions",
                                      "serverMessages",
                                      "updatenotif",
                                      "scheduledpns"};

[[noreturn]] inline void Fault() {
    std::abort();
}

template <class E>
void CheckSequence(const std::vector<uint8_t>& blob) {
    auto first = game::save::ReadEntitySequence<E>(blob);
    std::vector<uint8_t> written;
    for (auto& entity : first) {
        if (!game::save::AppendEntity(written, *entity)) Fault();
    }
    if (game::save::ReadEntitySequence<E>(written).size() != first.size()) Fault();
}

template <class Map>
void CheckMap(const std::vector<uint8_t>& blob) {
    Map map;
    kesto::stream::ByteReader reader(blob.data(), blob.size());
    if (!game::save::ReadMap(reader, map)) {
        if (!map.empty()) Fault();  // refused whole
        return;
    }
    std::vector<uint8_t> written;
    kesto::stream::ByteWriter writer(written);
    game::save::WriteMap(writer, map);
    Map again;
    kesto::stream::ByteReader back(written.data(), written.size());
    if (!game::save::ReadMap(back, again) || again != map) Fault();
}

// "whackawormdata" and "whackawormpowerupdata" are one integer record each.
inline bool IsIntBlock(const char* record) {
    return std::strcmp(record, game::save::kWhackAWormRecord) == 0 ||
           std::strcmp(record, game::save::kWhirlChargesRecord) == 0;
}

// An integer block's "blob" is the whole block file: what decodes encodes
// and decodes again to the same value.
inline void CheckIntBlockFile(const char* record, const std::vector<uint8_t>& file) {
    int32_t value = -1;
    if (game::save::DecodeIntBlock(record, file, value) != game::save::BlockRead::kLoaded) {
        if (value != 0) Fault();
        return;
    }
    std::vector<uint8_t> written;
    int32_t again = -1;
    if (!game::save::EncodeIntBlock(record, value, written) ||
        game::save::DecodeIntBlock(record, written, again) != game::save::BlockRead::kLoaded ||
        again != value)
        Fault();
}

// The kind of a pending popup and, for a level-up, its level.
inline std::vector<int32_t> PendingPopupValues(const game::save::PendingPopupQueue& queue) {
    std::vector<int32_t> values;
    for (const auto& entry : queue) {
        values.push_back(entry->GetPopupType());
        const auto* levelUp = dynamic_cast<const CLevelUpPopupInfoEntity*>(entry.get());
        values.push_back(levelUp != nullptr ? levelUp->GetLevel() : INT32_MIN);
    }
    return values;
}

inline void CheckBlob(const char* record, const std::vector<uint8_t>& blob) {
    namespace save = game::save;
    if (IsIntBlock(record)) {
        CheckIntBlockFile(record, blob);
    } else if (std::strcmp(record, "gameplayer") == 0) {
        save::GamePlayerBlock block;
        if (!save::DecodeGamePlayer(blob, block)) return;
        std::vector<uint8_t> written;
        save::GamePlayerBlock again;
        if (!save::EncodeGamePlayer(block, written) || !save::DecodeGamePlayer(written, again)) Fault();
        if (again.ownedExpansions != block.ownedExpansions || again.secondIds != block.secondIds ||
            again.record.GetCoins() != block.record.GetCoins())
            Fault();
    } else if (std::strcmp(record, "collectiondata") == 0) {
        CheckSequence<CCollectionItemEntity>(blob);
    } else if (std::strcmp(record, "inventorydata") == 0) {
        CheckSequence<CInventoryItemEntity>(blob);
    } else if (std::strcmp(record, "achievementdata") == 0) {
        CheckSequence<CAchievementSaveEntity>(blob);
    } else if (std::strcmp(record, "giftdata") == 0) {
        CheckSequence<CGiftDataEntity>(blob);
    } else if (std::strcmp(record, "petfooddata") == 0) {
        CheckMap<save::IdToInt>(blob);
    } else if (std::strcmp(record, "trackingEventsData") == 0) {
        CheckMap<save::IdToU32>(blob);
    } else if (std::strcmp(record, "friends") == 0) {
        CheckMap<save::TextToInt>(blob);
    } else if (std::strcmp(record, "questdata") == 0) {
        save::QuestDataBlock block;
        if (!save::DecodeQuestData(blob, block)) {
            if (!block.completions.empty() || !block.statuses.empty()) Fault();  // refused whole
            return;
        }
        std::vector<uint8_t> written;
        save::QuestDataBlock again;
        if (!save::EncodeQuestData(block, written) || !save::DecodeQuestData(written, again)) Fault();
        if (again.completions != block.completions || again.statuses.size() != block.statuses.size()) Fault();
        for (const auto& [id, status] : block.statuses) {
            if (again.statuses[id]->m_taskProgress != status->m_taskProgress) Fault();
        }
    } else if (std::strcmp(record, "externalquestdata") == 0) {
        save::ExternalQuestBlock block;
        if (!save::DecodeExternalQuests(blob, block)) {
            if (!block.quests.empty() || !block.doneIds.empty() || !block.paidIds.empty())
                Fault();  // refused whole
            return;
        }
        std::vector<uint8_t> written;
        save::ExternalQuestBlock again;
        if (!save::EncodeExternalQuests(block, written) || !save::DecodeExternalQuests(written, again))
            Fault();
        if (again.doneIds != block.doneIds || again.paidIds != block.paidIds ||
            again.quests.size() != block.quests.size())
            Fault();
        for (const auto& [id, quest] : block.quests) {
            const CExternalQuestEntity& back = again.quests.at(id);
            if (back.GetQuestKey() != quest.GetQuestKey() || back.m_questName != quest.m_questName) Fault();
        }
    } else if (std::strcmp(record, save::kPendingPopupsRecord) == 0) {
        const save::PendingPopupQueue queue = save::DecodePendingPopups(blob);
        std::vector<uint8_t> written;
        if (!save::EncodePendingPopups(queue, written)) Fault();
        if (PendingPopupValues(save::DecodePendingPopups(written)) != PendingPopupValues(queue)) Fault();
    } else if (std::strcmp(record, "dailyrewards") == 0) {
        save::DailyRewardsBlock block;
        if (!save::DecodeDailyRewards(blob, block)) {
            // Only a short block, or a collected byte other than 0 or 1 (after
            // the two counts and the five picks), is refused.
            if (blob.size() >= save::kDailyRewardsSize && blob[13] <= 1) Fault();
            return;
        }
        save::DailyRewardsBlock again;
        if (!save::DecodeDailyRewards(save::EncodeDailyRewards(block), again) || !(again == block)) Fault();
    } else if (std::strcmp(record, save::kUpdateNoticeRecord) == 0) {
        save::UpdateNoticeBlock block;
        if (!save::DecodeUpdateNotice(blob, block)) {
            // Only another length or a flag byte other than 0 or 1 is refused.
            if (blob.size() == save::kUpdateNoticeSize && blob[8] <= 1) Fault();
            return;
        }
        save::UpdateNoticeBlock again;
        if (save::EncodeUpdateNotice(block) != blob || !save::DecodeUpdateNotice(blob, again) ||
            !(again == block))
            Fault();
    } else if (std::strcmp(record, CLocalPNManager::kRecordName) == 0) {
        // Whole entries up to the count read; they write back and read again
        // the same, and never more than the blob holds.
        const CLocalPNManager::Log log = CLocalPNManager::Decode(blob);
        if (4 + 12 * log.size() > blob.size() && !log.empty()) Fault();
        if (CLocalPNManager::Decode(CLocalPNManager::Encode(log)) != log) Fault();
    } else if (std::strcmp(record, game::GameOptions::kRecordName) == 0) {
        // Flags the blob holds no byte for keep their value (both patterns
        // tell a kept flag from a set one); what loads writes back the same.
        const std::size_t held = blob.size() < 4 ? 0 : blob.size() - 4;
        for (const bool start : {false, true}) {
            game::GameOptions::Flags flags;
            flags.fill(start);
            game::GameOptions::Apply(blob, flags);
            for (std::size_t i = held; i < flags.size(); ++i) {
                if (flags[i] != start) Fault();
            }
            game::GameOptions::Flags again;
            again.fill(!start);
            game::GameOptions::Apply(game::GameOptions::Encode(flags), again);
            if (again != flags) Fault();
        }
    } else if (std::strcmp(record, save::kServerMessagesRecord) == 0) {
        save::ServerMessagesBlock block;
        if (!save::DecodeServerMessages(blob, block)) {
            if (!block.handledIds.empty() || !block.commands.empty()) Fault();  // refused whole
            return;
        }
        save::ServerMessagesBlock again;
        if (!save::DecodeServerMessages(save::EncodeServerMessages(block), again) ||
            again.handledIds != block.handledIds || again.commands != block.commands)
            Fault();
    } else if (std::strcmp(record, "unlockedToys") == 0) {
        std::vector<int32_t> ids;
        kesto::stream::ByteReader reader(blob.data(), blob.size());
        if (game::save::ReadIdSet(reader, ids) && ids.size() * 4 + 4 > blob.size()) Fault();
    }
}

// One input: a block file as the game stores it (scrambled with the mask).
inline void CheckBlockFile(const char* record, const uint8_t* data, std::size_t size) {
    if (IsIntBlock(record)) {
        CheckIntBlockFile(record, std::vector<uint8_t>(data, data + size));
        return;
    }
    std::vector<uint8_t> plain(data, data + size);
    for (uint8_t& b : plain) b ^= kesto::stream::FileStream::GetSystemMask();
    kesto::stream::MemoryStream stream(plain.data(), static_cast<uint32_t>(plain.size()),
                                       kesto::String("fuzz"));
    tamsa::RecordDB db;
    if (db.Load(stream) != 1 || !db.Has(record)) return;
    const tamsa::Record::Blob& bytes = db.Get(record).GetBlob();
    CheckBlob(record, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

}  // namespace playerfuzz
