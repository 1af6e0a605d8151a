/*
 * Draws the pet's room in layers and keeps the wish bubble and the tutorial arrow in step with it.
 * The constructor builds the background first, because its marker gives the spot where the scene
 * object and its first idle action are put. ShowWish picks or takes an item, lays the bubble out
 * beside the pet and stamps the game time; Update compares that stamp with the clock and hides the
 * bubble again. Whether the bubble shows is kept in the scene object, while its icon, cross and
 * kind are kept here, so code that hides it elsewhere also has to clear the icon.
 */
#include "game/petroom/PetRoomView.h"

#include <vector>

#include "datarecords/entities/GameRandom.h"
#include "game/actors/ParticleManager2D.h"
#include "game/contracts/Session.h"
#include "game/core/graphics/GameDrawing.h"
#include "game/core/graphics/GameFiles.h"
#include "game/core/graphics/SpriteCache.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/minigames/scene/MultiSpriteAnimatedObject.h"
#include "game/petroom/PetRoomScreen.h"
#include "game/petroom/PetSceneActions.h"
#include "game/petroom/PetSceneObject.h"
#include "game/petroom/PetSprites.h"
#include "game/pets/PetData.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Pellis/Sprite.h"
#include "renderer/Driver.h"

namespace game {

namespace {

using Stat = CPetData::Stat;

// The tutorial steps whose arrow points at the pet.
constexpr int kArrowSteps[] = {2, 8, 11, 12};
// From this screen width on, the arrow is drawn at half the UI scale.
constexpr float kLargeScreenWidth = 2048.0f;

std::unique_ptr<SpritePlayer> LoopingPlayer(const std::string& group, const std::string& file, int animation,
                                            float scale) {
    std::unique_ptr<SpritePlayer> player = MakePetSpritePlayer({file, group, animation}, true);
    player->SetScale(scale);
    return player;
}

// Draws from `first` when m is 4 or more, otherwise from `second`; an empty list gives way to the
// other. With m from 0 to 9 and both lists filled, 4 to 9 take `first`, six cases in ten. Null
// comes back only when both are empty.
const CPetItem* Pick(const std::vector<const CPetItem*>& first, const std::vector<const CPetItem*>& second,
                     int m) {
    const std::vector<const CPetItem*>& list = m >= 4 && !first.empty() ? first
                                               : !second.empty()        ? second
                                                                        : first;
    return list.empty() ? nullptr
                        : list[static_cast<std::size_t>(RandomIndex(static_cast<int>(list.size())))];
}

}  // namespace

CPetRoomView::CPetRoomView(IPetRoomScreen& owner, Session& session) : m_owner(owner), m_session(session) {
    CPetData& pet = owner.GetPetData();
    const float s = GetUIScale();
    float width = 1.0f, height = 1.0f;
    ParticleManager2D::GetViewportSize(width, height);
    const float halfW = width * 0.5f;
    const float halfH = height * 0.5f;

    // The room.
    kesto::String roomFile(ToBinarySpritePath(pet.GetRoomSpriteFile()));
    m_roomSprite = SpriteCache::GetInstance()->GetSprite(roomFile, kesto::String(pet.GetRoomText()));
    // This reference is held for the room's whole life and dropped in the destructor.
    if (m_roomSprite != nullptr) m_roomSprite->Grab();
    MultiSpriteAnimatedObject& background = GetBackground();
    const int animation = background.AddAnimation(background.AddSprite(m_roomSprite), pet.GetRoomAnim());
    background.CreateSpritePlayer();
    if (m_roomSprite != nullptr) background.PlayAnimation(animation, true);
    background.SetPosition(kesto::core::Vector2f(halfW, halfH));
    background.SetScale(m_session.gameHost.IsWideScreen() ? s * kWideBackground : s);

    // The pet, at the room's marker 0.
    m_sceneObject = std::make_unique<CPetSceneObject>(owner, session, this);
    const kesto::core::Vector2f marker =
        background.GetMarkerCount() > 0 ? background.GetMarkerPos(0) : kesto::core::Vector2f(0.0f, 0.0f);
    // The marker is an offset from the room's centre in unscaled units: with a half width of 512,
    // a marker x of 30 and a scale of 2 the pet stands at 572.
    m_petX = halfW + marker.x * s;
    m_petY = halfH + marker.y * s;
    m_sceneObject->LoadModel();
    auto* idle = new CPetIdleAction();
    if (pet.GetLevel() == 0) idle->SetMode(CPetIdleAction::kModeEgg);
    m_sceneObject->QueueAction(idle, CPetSceneObject::kTrack);
    m_sceneObject->SetScreenPosition(m_petX, m_petY);
    m_sceneObject->SetScale(s);

    // Null for a pet without toys: the icon is drawn only once a wish set it.
    if (const CPetToy* toy = pet.GetToy(0)) m_wishIcon = IconOf(*toy);

    PetSpriteRef kindIcon;
    if (pet.GetKindIcon(kindIcon)) {
        m_bubble = LoopingPlayer(kindIcon.group, kindIcon.file, kindIcon.animation, s);
    } else {
        m_bubble = LoopingPlayer(std::string(), kUiSprite,
                                 pet.IsSpecialBuilding() ? kSpecialBubbleAnim : kBubbleAnim, s);
    }
    m_cross = LoopingPlayer(std::string(), kUiSprite, kCrossAnim, s);
    kesto::core::Rectf frame;
    m_bubble->GetRect(frame);
    m_bubbleWidth = frame.GetWidth();
    m_bubbleHeight = frame.GetHeight();
}

CPetRoomView::~CPetRoomView() {
    // The scene object was given a pointer to this room, and a refuse action's destructor calls
    // ClearWishIcon through it, so it has to go while the room's members still exist. The wish
    // icon is only borrowed from the map and is cleared before the map frees it.
    m_sceneObject.reset();
    m_wishIcon = nullptr;
    m_icons.clear();
    if (m_roomSprite != nullptr) m_roomSprite->Drop();
}

SpritePlayer* CPetRoomView::IconOf(const CPetItem& item) {
    // The key is the item's address, so an item must stay where it is while the room lives. The
    // players sit behind unique_ptr, so a pointer handed out earlier stays valid when more icons
    // are added.
    std::unique_ptr<SpritePlayer>& icon = m_icons[&item];
    if (icon == nullptr)
        icon = LoopingPlayer(item.GetIcon().group, item.GetIcon().file, item.GetIcon().animation, 1.0f);
    return icon.get();
}

void CPetRoomView::Update(int ms) {
    CPetData& pet = m_owner.GetPetData();
    // A negative x asks for automatic placement: on one of the arrow steps the arrow goes to the
    // pet's left edge at half its height, so a rectangle from y 100 to 300 gives 200. Once x is
    // zero or more, the arrow stays where it is.
    if (pet.IsTutorialPet() && m_arrowX < 0.0f) {
        const int step = m_session.townPlayer.GetPetTutorialStep();
        for (int arrowStep : kArrowSteps) {
            if (step != arrowStep) continue;
            const kesto::core::Rectf rect = m_sceneObject->GetScreenRect();
            m_arrowX = rect.min.x;
            m_arrowY = (rect.min.y + rect.max.y) / 2.0f;
        }
    }
    SpriteScene::Update(ms);
    m_sceneObject->Update(ms);
    if (!m_sceneObject->IsWishVisible()) return;
    if (m_wishIcon != nullptr) m_wishIcon->Update(ms);
    // Game time counts whole seconds, and the comparison is strict: a bubble shown at 100 is still
    // there at 103 and goes at 104.
    if (static_cast<std::uint32_t>(m_session.clock.GetGameTime()) > m_wishShownAt + kWishSeconds) {
        m_sceneObject->SetWishVisible(false);
        m_wishIcon = nullptr;
    }
}

void CPetRoomView::Render(int pass) {
    const float s = GetUIScale();
    if (pass == 0) {
        SpriteScene::Draw();
        if (ParticleManager2D* manager = ParticleManager2D::GetInstance())
            manager->RenderLayer(static_cast<int>(m_sceneObject->GetLayer()));
        // The pet's 3D drawing goes before the bubble over it.
        if (kesto::video::Driver* driver = kesto::System::GetDriver()) driver->FlushRenderJobs();
        if (!m_sceneObject->IsWishVisible()) return;
        m_bubble->Draw();
        if (m_wishIcon != nullptr) {
            // Placed anew at every draw, since LayoutWish positions the bubble and the cross but
            // not the icon.
            PlaceWishIcon();
            m_wishIcon->SetScale(s);
            m_wishIcon->Draw();
        }
        if (m_wishCrossed) m_cross->Draw();
        return;
    }
    // An animation of -1 means no arrow; otherwise it is drawn only in the pass that SetArrow
    // named, so it appears once per frame.
    if (pass != m_arrowPass || m_arrowAnim == -1) return;
    const float scale = m_session.gameHost.GetScreenWidth() >= kLargeScreenWidth ? s * 0.5f : s;
    PaintTimedSpriteAnim(m_session.gameHost.GetAnimationMillis(), m_arrowX, m_arrowY, m_arrowAnim, 255,
                         scale);
}

// The marker offset is scaled before it is added: a bubble at x 300 with a marker x of -40 and a
// scale of 2 puts the icon at 220. Without a marker the icon keeps its position.
void CPetRoomView::PlaceWishIcon() {
    if (m_wishIcon == nullptr || m_bubble->GetMarkerCount(-1) == 0) return;
    kesto::core::Vector2f marker;
    m_bubble->GetMarkerPos(marker, 0, -1);
    const float s = GetUIScale();
    m_wishIcon->x = m_bubble->GetPosX() + marker.x * s;
    m_wishIcon->y = m_bubble->GetPosY() + marker.y * s;
}

void CPetRoomView::LayoutWish() {
    const float s = GetUIScale();
    const kesto::core::Vector2f top = m_sceneObject->GetScreenTopLeft();
    // The tap rectangle extends left and down from the pet's top left corner. For a corner at
    // (500, 200), a bubble of 80 by 60 and a scale of 2 it covers x 340 to 500 and y 200 to 320.
    // It is computed only when a wish is shown.
    m_bubbleRect = kesto::core::Rectf(top.x - s * m_bubbleWidth, top.y, top.x, top.y + s * m_bubbleHeight);
    m_bubble->x = top.x;
    m_bubble->y = top.y;
    kesto::core::Vector2f marker;
    m_bubble->GetMarkerPos(marker, 0, -1);
    m_cross->x = top.x + marker.x;
    m_cross->y = top.y + marker.y;
}

const CPetItem* CPetRoomView::ChooseWish() {
    CPetData& pet = m_owner.GetPetData();
    const int level = pet.GetLevel();
    std::vector<const CPetItem*> toysA, toysB, foodsA, foodsB;
    for (int i = 0; i < pet.GetToyCount(); ++i) {
        CPetToy* toy = pet.GetToy(i);
        // Toys that are cooling down or locked at the pet's level are never wished for.
        if (toy->IsCoolingDown() || toy->IsLockedAtLevel(level)) continue;
        (toy->GetMoneyType() == 1 ? toysA : toysB).push_back(toy);
    }
    for (int i = 0; i < pet.GetFoodCount(); ++i) {
        CPetFood* food = pet.GetFood(i);
        if (food->IsCoolingDown() || food->IsLockedAtLevel(level)) continue;
        (food->GetBuyPrice() == 1 ? foodsA : foodsB).push_back(food);
    }
    const std::uint32_t r1 = RandomDraw();
    const std::uint32_t r2 = RandomDraw();
    // The lowest two bits are dropped before the remainder is taken: 30 becomes 7, and 7 lets Pick
    // prefer its first list.
    const int m = static_cast<int>((r2 >> 2) % 10);
    const bool foodImpossible = pet.IsStatFull(Stat::kFood) || (foodsA.empty() && foodsB.empty());
    const bool toyPossible = !pet.IsStatFull(Stat::kPlay) && !(toysA.empty() && toysB.empty());
    // Bit 2 of the first draw decides between toy and food, so 4 to 7 mean a toy and 0 to 3 a
    // food. A food that is impossible forces the toy side. On the toy side there is no way back to
    // food, so null is a normal answer and callers must handle it.
    if (foodImpossible || (r1 & 4u) != 0) {
        if (!toyPossible) return nullptr;
        // The kind is written only once a wish is certain, so a null answer leaves the previous
        // kind in place.
        m_wishKind = kWishToy;
        return Pick(toysA, toysB, m);
    }
    m_wishKind = kWishFood;
    return Pick(foodsA, foodsB, m);
}

// When an item is given, m_wishKind is not touched, and OpenWishWindow goes on using the kind
// chosen last. A call while the bubble is already up replaces its icon and restarts its time.
void CPetRoomView::ShowWish(const CPetItem* item, bool crossed) {
    if (item == nullptr) {
        item = ChooseWish();
        if (item == nullptr) return;
    }
    m_wishIcon = IconOf(*item);
    LayoutWish();
    m_sceneObject->SetWishVisible(true);
    m_wishCrossed = crossed;
    m_wishShownAt = static_cast<std::uint32_t>(m_session.clock.GetGameTime());
}

// Before the first chosen wish the kind is 0, and then neither window is made.
void CPetRoomView::OpenWishWindow() {
    if (!m_sceneObject->IsWishVisible()) return;
    if (m_wishKind == kWishToy) {
        m_owner.CreateToyWindow();
    } else if (m_wishKind == kWishFood) {
        m_owner.CreateFoodWindow();
    }
}

// Pass an animation of -1 to remove the arrow, or a negative x to let Update place it beside a
// tutorial pet.
void CPetRoomView::SetArrow(int animation, float x, float y, int pass) {
    m_arrowAnim = animation;
    m_arrowX = x;
    m_arrowY = y;
    m_arrowPass = pass;
}

// An empty group selects the constructor that takes the file alone. The player starts at the
// origin, and the caller places and scales it.
std::unique_ptr<SpritePlayer> MakePetSpritePlayer(const PetSpriteRef& sprite, bool loop) {
    auto player = sprite.group.empty()
                      ? std::make_unique<SpritePlayer>(kesto::String(sprite.file), 0.0f, 0.0f)
                      : std::make_unique<SpritePlayer>(kesto::String(sprite.group),
                                                       kesto::String(sprite.file), 0.0f, 0.0f);
    player->SetAnim(sprite.animation, loop);
    return player;
}

}  // namespace game
