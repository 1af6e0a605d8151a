/*
 * Turns a template id or a set of ready texts into one share call on the social-network manager.
 * The two template methods pass the same checks in the same order (a non-zero id, a reachable
 * network, a table row) and return at the first that fails, so the manager is only called with
 * filled texts. The object's one member is a reference to the manager, which must outlive it.
 */
#include "game/online/social/ShareTemplates.h"

#include <memory>

#include "datarecords/entities/SNSShareMsgManager.h"
#include "game/online/social/SNSManager.h"
#include "game/player/Player.h"
#include "lib/ovsociallib/src/SNSTypes.h"
#include "webtools/Log.h"

namespace game::sns {

bool ShareTemplates::Reachable() const {
    const SNSManager::Host& host = m_manager.GetHost();
    // The host's own check, when set, decides alone. The player is asked only without one, and no
    // player counts as not reachable.
    if (host.networkReachable) return host.networkReachable();
    const CPlayer* player = CPlayer::GetInstance();
    return player != nullptr && player->IsNetworkAvailable();
}

bool ShareTemplates::Read(int network, int templateId, Texts& texts) const {
    const TSNSShareMsgManager* table = TSNSShareMsgManager::GetInstance();
    // The shared pointer keeps the row alive while its fields are copied out below.
    const std::shared_ptr<CSNSShareMsgEntity> row =
        table != nullptr ? table->GetItemById(templateId) : nullptr;
    if (row == nullptr) {
        ovwebtools::Log(ovwebtools::kLogMinor, "snsmanager: no share template %d: nothing shared",
                        templateId);
        return false;
    }
    texts.message = m_manager.Text(row->GetTextKey1());
    texts.link = row->GetString1();
    texts.name = m_manager.Text(row->GetTextKey2());
    texts.description = m_manager.Text(row->GetTextKey3());
    texts.picture = network == sociallib::CLIENT_SNS_SINA_WEIBO ? row->GetString4() : row->GetString2();
    texts.trackingId = row->GetInt1();
    return true;
}

void ShareTemplates::ShareTemplateToFriends(int network, int templateId,
                                            const std::vector<std::string>& recipients,
                                            const std::string& /*unused*/, int mode) {
    Texts texts;
    // Read comes last because it logs a missing row: with id 0 or no network the table is not
    // consulted and no line is written.
    if (templateId == 0 || !Reachable() || !Read(network, templateId, texts)) return;
    m_manager.ShareWithFriends(network, texts.message, texts.link, texts.name, texts.description,
                               texts.picture, texts.trackingId, recipients, mode);
}

void ShareTemplates::ShareTemplate(int network, int templateId, const std::string& friendId) {
    Texts texts;
    if (templateId == 0 || !Reachable() || !Read(network, templateId, texts)) return;
    // Id 1001 gives mode 1, id 1002 gives mode 2. ShareTemplateToFriends makes no such choice and
    // hands on its caller's mode.
    m_manager.Share(network, texts.message, texts.link, texts.name, texts.description, texts.picture,
                    texts.trackingId, friendId,
                    templateId == kInvitation ? ShareInfo::kGameRequest : ShareInfo::kPost);
}

void ShareTemplates::ShareTexts(int network, const std::string& message, const std::string& name,
                                const std::string& description, const std::string& link,
                                const std::string& picture, int trackingId, const std::string& friendId) {
    // Only 0 is turned away; a negative value passes.
    if (trackingId == 0 || !Reachable()) return;
    m_manager.Share(network, message, link, name, description, picture, trackingId, friendId,
                    ShareInfo::kPost);
}

void ShareTemplates::CancelShares() {
    if (Reachable()) m_manager.CancelAllRequests();
}

}  // namespace game::sns
