/*
 * Chooses an avatar item, shows it on one shared sprite and stores its id for the next run.
 * RestoreAvatar reads the stored id and tries candidates through SelectAvatar, which scans the
 * item table and passes the first match to ApplyAvatar. ApplyAvatar alone changes the picture, the
 * current id and the database, so a fallback chosen during a restore is stored as well.
 */
#include "game/gui/PlayerAvatar.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/ItemTemplateManagers.h"
#include "datarecords/tamsa/RecordDB.h"
#include "game/core/graphics/GameFiles.h"
#include "game/core/graphics/SpriteCache.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/PlayerInfoGui.h"
#include "game/player/SaveBlocks.h"
#include "game/prices/MarketPricing.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Pellis/Sprite.h"

namespace game {

namespace {

// DeleteAvatarSprite leaves this id alone; only ResetForTests puts it back to -1.
std::int32_t g_currentId = -1;
std::unique_ptr<SpritePlayer> g_sprite;

std::string DatabasePath() {
    return kesto::System::GetUserFolder(PlayerAvatar::kDatabase);
}

// Clears the visible word in both layouts, passing over one that is not there. CPlayerInfoGui's
// constructor sets the word to 1 again when RestoreAvatar fails.
void HideDefaultPicture() {
    GUIMgr* layouts = GUIMgr::GetInstance();
    if (layouts == nullptr) return;
    // The bar of either screen class shows the avatar from now on.
    for (int index : {CPlayerInfoGui::kLayoutPhone, CPlayerInfoGui::kLayoutTablet}) {
        if (GUILayout* layout = layouts->GetLayout(index))
            layout->SetWord(PlayerAvatar::kDefaultPictureElement, layout_word::kSpriteVisible, 0);
    }
}

}  // namespace

bool SelectAvatar(std::int32_t avatarId) {
    const CInventoryItemsTemplateManager* table = CInventoryItemsTemplateManager::GetInstance();
    if (table == nullptr) return false;
    std::vector<CInventoryItemsTemplateManager::Item> items;
    table->GetAvatarItems(items);
    for (const auto& item : items) {
        if (item == nullptr) continue;
        // The price matters only for a negative id: an id of 0 or more matches its item whether or
        // not the shop sells it.
        const bool match = avatarId >= 0 ? item->GetId() == avatarId
                                         : CMarketPricing::FindPriceEntity(item->GetId()) == nullptr;
        if (!match) continue;
        ApplyAvatar(*item);
        return true;
    }
    return false;
}

void ApplyAvatar(const CInventoryItemsTemplateEntity& item) {
    HideDefaultPicture();
    g_currentId = item.GetId();
    kesto::String file(ToBinarySpritePath(item.GetSprite()).c_str());
    const kesto::String folder(item.GetSpriteFolder().c_str());
    // An existing sprite is given new content, not replaced, so a pointer from GetAvatarSprite
    // survives a change of avatar.
    if (g_sprite != nullptr) {
        g_sprite->SetSprite(SpriteCache::GetInstance()->GetSprite(file, folder));
    } else {
        // The constructor takes the folder first, the cache above takes the file first. Both are
        // the same string type, so a swap would still compile.
        g_sprite = std::make_unique<SpritePlayer>(folder, file, 0.0f, 0.0f);
    }
    // atoi gives 0 for text that does not start with a number, which selects animation 0.
    g_sprite->SetAnim(std::atoi(item.GetAnimation().c_str()), true);

    tamsa::RecordDB db(DatabasePath());
    tamsa::Record id(tamsa::Record::TYPE_INT);
    id.SetInt(item.GetId());
    db.Set(kesto::String(PlayerAvatar::kKey), id);
    if (!db.Save()) std::fprintf(stderr, "avatar: \"%s\" could not be saved\n", db.GetName().c_str());
}

std::int32_t GetCurrentAvatarId() {
    return g_currentId;
}

bool RestoreAvatar() {
    tamsa::RecordDB db(DatabasePath());
    // A missing file loads empty; a damaged one is kept aside, then too.
    game::save::LoadSaveDatabase(db, "avatarid");
    const tamsa::Record& stored = db.Get(kesto::String("avatarid"));
    if (stored.GetType() == tamsa::Record::TYPE_NONE)
        return SelectAvatar(PlayerAvatar::kDefaultId) || SelectAvatar(-1);
    const std::int32_t id = stored.GetType() == tamsa::Record::TYPE_INT ? stored.GetInt() : 0;
    // Each step runs only if the one before applied nothing: a stored 50007 that is no longer in
    // the table leads to 50001, then to the first item without a price.
    return SelectAvatar(id) || SelectAvatar(PlayerAvatar::kDefaultId) || SelectAvatar(-1);
}

SpritePlayer* GetAvatarSprite() {
    return g_sprite.get();
}

void DeleteAvatarSprite() {
    // Pointers handed out by GetAvatarSprite are invalid from here on.
    g_sprite.reset();
}

void PlayerAvatar::ResetForTests() {
    g_currentId = -1;
    g_sprite.reset();
}

}  // namespace game
