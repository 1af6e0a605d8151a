/*
 * Runs one pet's building on the town map from its saved record: pet level, pictures, rewards and
 * wake-up reminder are worked out from the record's fields and the tables. The constructor loads
 * the tables, so these questions can be answered before LoadSprite builds the players. Later a new
 * pet level needs RefreshTownSprite, and a new upgrade level SetUpgradeSprite, before the map
 * shows it. Rewards wait in the record until OnDefaultClick has spent one energy and zeroes them.
 * The inherited m_overlay is a bare pointer to the player owned by m_upgradeSprite, so the two
 * must change together.
 */
#include "game/map/PetBuilding.h"

#include "datarecords/entities/GameRandom.h"
#include "datarecords/entities/gen/CPetBuildingTemplateEntity.h"
#include "datarecords/entities/gen/CPetBuildingUpgradeTemplateEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/types/CPetBuildingEntity.h"
#include "game/contracts/FlyingIcons.h"
#include "game/contracts/MapHost.h"
#include "game/contracts/PetBuildingScreens.h"
#include "game/contracts/PetReminders.h"
#include "game/contracts/Purse.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownPlayer.h"
#include "game/core/framework/NumberText.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/GameFiles.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/map/ElementFactory.h"
#include "game/map/GameMap.h"
#include "game/map/IsoDrawBackend.h"
#include "game/map/IsoRenderer.h"
#include "game/map/MapCamera.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace game {

namespace {

// Serves both as the key of the factory registration and as the type code by which OnFirstCreation
// finds the other pet buildings.
const std::uint32_t kPetTag = MakeEntityTag("PETS");
// Screens narrower than this draw the bubble at half size.
constexpr float kSmallScreenWidth = 500.0f;
// The random start of the main animation: 0 to 4900 ms in steps of 100.
constexpr int kStartSteps = 50;
constexpr int kStartStepMs = 100;

std::unique_ptr<CMapElement> MakePetBuilding(const CMapElementEntity& record, CGameMap* map,
                                             const SElementMakeContext& /*context*/) {
    return std::make_unique<CPetBuilding>(record, map);
}

// An empty folder means the main resource group; the bubble's sprite is loaded that way.
kesto::String Group(const std::string& folder) {
    return folder.empty() ? kesto::stream::StreamManager::GetMainGroup() : kesto::String(folder.c_str());
}

// `file` as the templates name it (a ".sprite" path) or already binary.
std::unique_ptr<SpritePlayer> MakePlayer(const std::string& folder, const std::string& file, int animation) {
    // A null player is a normal result for a look without a file. Code that stores or uses the
    // player has to allow for it, as Update and Draw do for the bubble.
    if (file.empty()) return nullptr;
    auto player = std::make_unique<SpritePlayer>(Group(folder),
                                                 kesto::String(ToBinarySpritePath(file).c_str()), 0.0f, 0.0f);
    player->SetAnim(animation, true);
    return player;
}

std::unique_ptr<SpritePlayer> MakePlayer(const PetSpriteRef& ref) {
    return MakePlayer(ref.group, ref.file, ref.animation);
}

int Animation(const std::string& text) {
    return ParseDecimalDigits(text.c_str(), static_cast<int>(text.size()));
}

// Without a string manager the key itself is returned, so the caller still has something to show.
std::string Text(const std::string& key) {
    const StringMgr* texts = StringMgr::HasInstance() ? StringMgr::GetInstance() : nullptr;
    return texts != nullptr ? texts->GetString(kesto::String(key.c_str())) : key;
}

}  // namespace

CPetBuilding::CPetBuilding(const CMapElementEntity& record, CGameMap* map) : CMapElement(record, map) {
    // The upgrade window and the care rules read the tables before any
    // sprite loads.
    m_tables.Load(record.GetTemplateId());
}

CPetBuilding::~CPetBuilding() {
    // Members are destroyed before the base class destructor runs, so the overlay must not be left
    // pointing at the upgrade sprite by then.
    m_overlay = nullptr;
}

bool CPetBuilding::Register() {
    return CElementFactory::Register(kPetTag, &MakePetBuilding);
}

const CPetBuildingEntity& CPetBuilding::GetPetEntity() const {
    // The factory makes pet buildings of "PETS" records only.
    return static_cast<const CPetBuildingEntity&>(GetEntity());
}

// The same unchecked cast as in GetPetEntity: it holds only while the record really is a
// CPetBuildingEntity.
CPetBuildingEntity& CPetBuilding::GetPetEntityForEdit() {
    return static_cast<CPetBuildingEntity&>(GetEntityForEdit());
}

int CPetBuilding::GetUpgradeLevel() const {
    return GetPetEntity().GetUpgradeLevel();
}

int CPetBuilding::GetPetXp() const {
    return GetPetEntity().GetPetXp();
}

// The level is not stored here but derived from the experience at each call, so a change of
// experience can change the level, and with it the sprite index and the rewards, at once.
int CPetBuilding::GetPetLevel() const {
    return PetLevelFromXp(GetPetXp());
}

bool CPetBuilding::IsPetAtMaxLevel() const {
    return GetPetLevel() == kMaxPetLevel;
}

// The exact opposite of `nothing` in OnDefaultClick, so the bubble shows whenever there is
// something a tap could collect. One of the two amounts is enough.
bool CPetBuilding::HasPendingRewards() const {
    return GetPetEntity().GetPendingCoins() > 0 || GetPetEntity().GetPendingPlayerXp() > 0;
}

// An empty saved name means the player has not named the pet. The default is looked up at each
// call and never written to the record; without a template the result is empty.
std::string CPetBuilding::GetPetName() const {
    if (!GetPetEntity().GetPetName().empty()) return GetPetEntity().GetPetName();
    return GetTemplate() != nullptr ? Text(GetTemplate()->GetDefaultPetNameKey()) : std::string();
}

void CPetBuilding::OnFirstCreation() {
    CMapElement::OnFirstCreation();
    CPetBuildingEntity& pet = GetPetEntityForEdit();
    pet.SetPetName(std::string());
    pet.SetPetXp(CPetBuildingEntity::PET_XP_NEW_EGG);
    ITownPlayer& player = GetSession().townPlayer;
    // The limit is inclusive: a player at step 40 still gets a tutorial pet, one at step 41 does
    // not.
    if (player.GetPetTutorialStep() <= kLastTutorialStep && !pet.IsTutorialPet() && GetMap() != nullptr) {
        std::vector<CMapElement*> pets;
        GetMap()->GetElementsByTypeCode(kPetTag, pets);
        bool tutorialPetThere = false;
        // The scan may meet this building too. That does no harm, since its own flag is known to
        // be unset here.
        for (const CMapElement* other : pets) {
            const auto* record = dynamic_cast<const CPetBuildingEntity*>(&other->GetEntity());
            tutorialPetThere = tutorialPetThere || (record != nullptr && record->IsTutorialPet());
        }
        if (!tutorialPetThere) {
            // The flag and the step change together: a player who had reached step 25 without a
            // tutorial pet on the map starts again at 0 with this one.
            pet.SetTutorialPet(true);
            player.SetPetTutorialStep(0);
        }
    }
    // Placed after its sprites loaded: the egg shows at once.
    if (IsLoaded()) RefreshTownSprite();
}

void CPetBuilding::OnDeleted() {
    // The entry is filed under the record's reminder key, so the same key has to be used to remove
    // it.
    GetSession().petReminders.RemoveEntry(GetPetEntity().GetReminderKey());
    CMapElement::OnDeleted();
}

void CPetBuilding::AddToMap() {
    CMapElement::AddToMap();
    // The reminder key is the element's unique id kept in the record; a
    // record without one (new, or saved before) takes its element id.
    CPetBuildingEntity& pet = GetPetEntityForEdit();
    // The creation time field carries the key. Only a missing key is filled in, so a pet that
    // already has one stays filed under it when its town is loaded again.
    if (pet.GetReminderKey() == 0 && pet.GetElementId() > 0)
        pet.SetCreationTime(static_cast<double>(pet.GetElementId()));
    RegisterReminder();
}

void CPetBuilding::RegisterReminder() {
    const CPetBuildingEntity& pet = GetPetEntity();
    // A building being placed has no id yet: no key to file it under.
    if (pet.GetReminderKey() == 0 || GetTemplate() == nullptr) return;
    const int level = GetPetLevel();
    // Wake-up is the start of sleep plus the sleep length for this upgrade and pet level: a start
    // of 1000 and a length of 3600 give 4600.
    const std::int64_t fire = pet.GetSleepStart() + m_tables.GetSleepSeconds(GetUpgradeLevel(), level);
    // A negative sum would turn into a huge unsigned time far in the future, so anything not above
    // zero becomes 0.
    const std::uint64_t fireTime = fire > 0 ? static_cast<std::uint64_t>(fire) : 0u;
    // Below level 1 the pet is still an egg, so the entry carries the building's own text instead
    // of a pet name, and the last argument tells the two cases apart.
    if (level < 1) {
        GetSession().petReminders.SetEntry(pet.GetReminderKey(), fireTime, Text(GetTemplate()->GetTextId()),
                                           true);
    } else {
        GetSession().petReminders.SetEntry(pet.GetReminderKey(), fireTime, GetPetName(), false);
    }
}

void CPetBuilding::LoadSprite() {
    CMapElement::LoadSprite();
    if (GetSprite() != nullptr) GetSprite()->Update(kStartStepMs * RandomRange(0, kStartSteps));
    // Has to precede the rest of the method: the pictures, both looks and the reminder below read
    // these tables.
    m_tables.Load(GetTemplateId());
    m_upgradePictures.clear();
    for (int level = 0; level < m_tables.GetUpgradeCount(); ++level) {
        const CPetBuildingUpgradeTemplateEntity* upgrade = m_tables.GetUpgrade(level);
        // A level without a template still gets a null entry, which keeps the index in the list
        // equal to the upgrade level for GetUpgradePicture.
        m_upgradePictures.push_back(upgrade != nullptr
                                        ? MakePlayer(upgrade->GetSpriteFolder(), upgrade->GetSprite(),
                                                     Animation(upgrade->GetAnimation()))
                                        : nullptr);
    }
    RefreshTownSprite();
    SetUpgradeSprite(GetUpgradeLevel());
    const bool large = GetSession().mapHost.IsLargeScreen();
    m_bubble =
        MakePlayer(std::string(), large ? "productionicons_2048.bsprite" : "productionicons.bsprite", 0);
    // Repeated after AddToMap because the sleep length and the template come from the tables just
    // reloaded.
    RegisterReminder();
}

// Frees the players but keeps the tables, so names, levels and rewards can still be asked for
// while the building is unloaded. The overlay is cleared before the player it points to is freed.
void CPetBuilding::UnloadSprite() {
    CMapElement::UnloadSprite();
    m_upgradePictures.clear();
    m_overlay = nullptr;
    m_upgradeSprite.reset();
    m_bubble.reset();
}

void CPetBuilding::RefreshTownSprite() {
    // The pet level is used directly as the index, so the list needs an entry for each level from
    // the egg's 0 upwards.
    const PetSpriteRef& look = m_tables.GetInTown()[static_cast<std::size_t>(GetPetLevel())];
    std::unique_ptr<SpritePlayer> sprite = MakePlayer(look);
    // Without a picture for this level the building keeps the sprite it has.
    if (sprite == nullptr) return;
    // Mirroring is a flag of the player, not of the building, so each new player has to be given
    // it again.
    if (GetEntity().GetMirrored() != 0) sprite->flags = 1;
    // The old player goes with the returned pointer.
    ExchangeSprite(std::move(sprite));
    RefreshSpriteRect();
    UpdateSpriteColour();
}

void CPetBuilding::SetUpgradeSprite(int upgradeLevel) {
    const CPetBuildingUpgradeTemplateEntity* upgrade = m_tables.GetUpgrade(upgradeLevel);
    // An unknown level leaves the present look in place, unlike a known level without a file,
    // which removes it below.
    if (upgrade == nullptr) return;
    // The assignment frees the old player while m_overlay still points to it, so nothing may use
    // the overlay until it is set again at the end. This look comes from the template's second set
    // of sprite fields; the window pictures use the first.
    m_upgradeSprite =
        MakePlayer(upgrade->GetSpriteFolder1(), upgrade->GetSprite1(), Animation(upgrade->GetAnimation1()));
    if (m_upgradeSprite != nullptr && GetEntity().GetMirrored() != 0) m_upgradeSprite->flags = 1;
    m_overlay = m_upgradeSprite.get();
}

std::unique_ptr<SpritePlayer> CPetBuilding::CreateAvatarPlayer() const {
    return MakePlayer(m_tables.GetAvatars()[static_cast<std::size_t>(GetPetLevel())]);
}

SpritePlayer* CPetBuilding::GetUpgradePicture(int upgradeLevel) const {
    if (upgradeLevel < 0 || upgradeLevel >= static_cast<int>(m_upgradePictures.size())) return nullptr;
    return m_upgradePictures[static_cast<std::size_t>(upgradeLevel)].get();
}

// The upgrade level is the caller's choice, so rewards of a level not yet bought can be shown,
// while the pet level is always the present one. The maxima further down take both from the
// caller.
int CPetBuilding::GetCoinReward(int upgradeLevel) const {
    return m_tables.GetCoinReward(upgradeLevel, GetPetLevel());
}

int CPetBuilding::GetPetXpReward(int upgradeLevel) const {
    return m_tables.GetPetXpReward(upgradeLevel, GetPetLevel());
}

int CPetBuilding::GetPlayerXpReward(int upgradeLevel) const {
    return m_tables.GetPlayerXpReward(upgradeLevel, GetPetLevel());
}

int CPetBuilding::GetPettingMax(int upgradeLevel, int petLevel) const {
    return m_tables.GetPettingMax(upgradeLevel, petLevel);
}

int CPetBuilding::GetFoodMax(int upgradeLevel, int petLevel) const {
    return m_tables.GetFoodMax(upgradeLevel, petLevel);
}

int CPetBuilding::GetPlayMax(int upgradeLevel, int petLevel) const {
    return m_tables.GetPlayMax(upgradeLevel, petLevel);
}

void CPetBuilding::OnDefaultClick(EEventScheduling /*stage*/) {
    CPetBuildingEntity& pet = GetPetEntityForEdit();
    Session& session = GetSession();
    const bool nothing = pet.GetPendingPlayerXp() < 1 && pet.GetPendingCoins() < 1;
    // Without energy the purse opens its out-of-energy offer; the rewards wait.
    if (nothing || !session.purse.HasEnoughEnergy(1)) {
        if (GetMap() != nullptr && GetMap()->GetCamera() != nullptr)
            GetMap()->GetCamera()->ScrollTo(GetPosition(), kScrollMs);
        session.petBuildingScreens.OpenUpgradeWindow(*this);
        return;
    }
    // The purse can still refuse here; the method then leaves before the pending amounts are
    // touched, and they can be collected later.
    if (!session.purse.Apply({.reason = PurseReason::kSpend, .entry = PurseEntry::kEnergy, .amount = -1}))
        return;
    // The icons take their amounts from the record, so they have to be added before the amounts
    // are zeroed.
    session.flyingIcons.AddIcons(pet.GetPendingPlayerXp(), kExperienceIcon, GetPosition(), false, false);
    session.flyingIcons.AddIcons(pet.GetPendingCoins(), kCoinIcon, GetPosition(), false, false);
    pet.SetPendingPlayerXp(0);
    pet.SetPendingCoins(0);
    ShowCollectFx(kCollectFx, -1);
    session.mapHost.TrackEvent(kCollectEvent, kCollectValue, 1);
}

void CPetBuilding::Update(int elapsedMs) {
    CMapElement::Update(elapsedMs);
    // The bubble's animation stands still while there is nothing to collect.
    if (m_bubble != nullptr && HasPendingRewards()) m_bubble->Update(elapsedMs);
}

void CPetBuilding::Draw(float originX, float originY, float zoom, TDrawLayer layer) {
    if (layer == 3 && m_bubble != nullptr && HasPendingRewards()) {
        IIsoDrawBackend& backend =
            GetRenderer() != nullptr ? GetRenderer()->GetDrawBackend() : GetGraphicsDrawBackend();
        const kesto::core::Vector2f s = GetScreenPositionAt(originX, originY, zoom);
        float height = 0.0f;
        if (GetSprite() != nullptr) {
            kesto::core::Rectf r;
            GetSprite()->GetRect(r);
            height = r.max.y - r.min.y;
        }
        const bool small = GetRenderer() != nullptr && GetRenderer()->GetScreenWidth() < kSmallScreenWidth;
        m_bubble->x = s.x;
        // Lifts the bubble by the sprite's height on screen: a rectangle 120 high at zoom 0.5
        // moves it up by 60. Without a sprite it sits at the building's own position.
        m_bubble->y = s.y - height * zoom;
        m_bubble->SetScale(small ? 0.5f : 1.0f);
        backend.DrawSprite(*m_bubble);
    }
    CMapElement::Draw(originX, originY, zoom, layer);
}

// A `which` of 1 gives the item id, any other value the item type; without a template both are 0.
int CPetBuilding::TemplateTracking(int which) const {
    if (GetTemplate() == nullptr) return 0;
    return which == 1 ? GetTemplate()->GetTrackingItemId() : GetTemplate()->GetTrackingItemType();
}

bool CPetBuilding::Upgrade(int price, int moneyType) {
    const int level = GetUpgradeLevel();
    // Levels count from 0: with four levels, a building at level 3 is refused and one at level 2
    // goes up to 3.
    if (level + 1 >= GetUpgradeCount()) return false;
    GetPetEntityForEdit().SetUpgradeLevel(level + 1);
    // An unloaded building needs nothing more, as LoadSprite picks the look from the level in the
    // record.
    if (IsLoaded()) SetUpgradeSprite(level + 1);
    if (price == 0) {
        GetSession().mapHost.SaveGame();
        return true;
    }
    // Chosen by the level being left, not the one reached: going from 0 to 1 sends 36211, and
    // leaving level 3 or higher sends 0.
    const int code = level == 0 ? 36211 : level == 1 ? 36212 : level == 2 ? 37493 : 0;
    IMapHost& host = GetSession().mapHost;
    // The ruby event also carries the balance, read after the payment, as its first value, so its
    // values stand one place later than in the coin event. Any other money type is saved without
    // being tracked.
    if (moneyType == kRubies) {
        host.TrackEventValues(kRubyUpgradeEvent, {GetSession().purse.GetMoney(kRubies), TemplateTracking(1),
                                                  TemplateTracking(2), price, code});
    } else if (moneyType == kCoins) {
        host.TrackEventValues(kCoinUpgradeEvent, {price, TemplateTracking(1), TemplateTracking(2), code});
    }
    // Paid for: kept even if the program ends before the town saves again.
    host.SaveGame();
    return true;
}

}  // namespace game
