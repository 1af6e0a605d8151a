// libFuzzer target of the downloaded quests' readers: any bytes read as a
// feed and as a quest file either are refused or give entries and a quest
// whose file names are plain names of the cache folder and whose texts come
// in all ten languages. Built only with LARK_FUZZ (clang); see scripts/fuzz.sh.

#include <tinyxml.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "datarecords/entities/types/CExternalQuestEntity.h"
#include "game/quests/ExternalQuestFiles.h"

namespace {

void CheckPlain(const std::string& name) {
    if (name.empty() || name[0] == '.' || name.find('/') != std::string::npos ||
        name.find('\\') != std::string::npos || name.find('\0') != std::string::npos)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    TiXmlDocument document;
    if (!game::ParseOutsideXml(text, game::kMaxQuestFileBytes, document)) return 0;
    const TiXmlElement* root = document.RootElement();

    const game::FeedDevice device{"0A:1B:2C:3D:4E:5F", "ad-id", "vendor-id"};
    std::vector<std::string> reserved;
    for (const game::FeedEntry& entry : game::ReadFeedEntries(*root)) {
        game::IsQuestForDevice(entry, device);
        std::string name;
        if (game::QuestFileNameFromLink(entry.link, name)) CheckPlain(name);
        const std::string icon = game::ChooseIconFileName(
            entry.link, [](const std::string& n) { return n.size() % 2 == 0; }, reserved);
        CheckPlain(icon);
        reserved.push_back(icon);
    }

    game::QuestFileTables tables;
    tables.itemForTrackingId = [](int id) { return id == 7 ? 70 : 0; };
    tables.levelConditions = [](int level) {
        return level == 3 ? std::vector<int>{30, 31} : std::vector<int>{};
    };
    tables.questGiverByName = [](const std::string& name) { return name == "Ava" ? 1 : 0; };
    tables.shareMessage = "share";
    CExternalQuestEntity quest;
    if (!game::ParseQuestFile(root, quest, tables)) return 0;
    for (const auto* list : {&quest.m_questName, &quest.m_questDescription, &quest.m_preQuestText,
                             &quest.m_postQuestText, &quest.m_taskDescription})
        if (list->size() != 10 || (*list)[0].empty()) std::abort();
    if (quest.GetQuestBIID() == 0 || quest.m_promotedGameCodes.size() != 2) std::abort();
    if (quest.GetTaskSkipPrice() != 0 && quest.GetTaskBIID() == 0) std::abort();
    return 0;
}
