#include "game/petroom/GS_PetLevelUpState.h"

#include "game/contracts/Session.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/gui/GUIStack.h"
#include "game/petroom/PetLevelUpPopupGui.h"
#include "game/petroom/PetSprites.h"
#include "game/pets/PetData.h"
#include "master_libs/Pellis/ASprite.h"

namespace game {

// Level 1 is the hatching: the pet has reached no level yet, and the
// player's "Level Up!" and "You have reached level 1" would be a false welcome.
const char* GS_PetLevelUpState::HeaderKey(int level) {
    return level == 1 ? kHatchedHeaderKey : kLevelUpHeaderKey;
}

const char* GS_PetLevelUpState::BodyKey(int level) {
    return level == 1 ? kHatchedBodyKey : kLevelUpBodyKey;
}

GS_PetLevelUpState::GS_PetLevelUpState(CPetData& pet) : m_level(pet.GetLevel()) {
    const auto offer = [this](const CPetItem& item) {
        if (item.GetRequiredLevel() != m_level) return;
        m_icons.push_back(MakePetSpritePlayer(item.GetIcon(), true));
        m_itemIds.push_back(item.GetId());
    };
    for (int i = 0; i < pet.GetToyCount(); ++i) offer(*pet.GetToy(i));
    for (int i = 0; i < pet.GetFoodCount(); ++i) offer(*pet.GetFood(i));
    m_picture = MakePetSpritePlayer(pet.GetLevelUpPortrait(m_level), false);
    // The picture's sprite stays loaded while the state lives.
    if (kesto::Pellis::ASprite* sprite = m_picture->GetSprite()) sprite->Grab();
}

GS_PetLevelUpState::~GS_PetLevelUpState() {
    RemovePopup();
    m_popup.reset();
    if (kesto::Pellis::ASprite* sprite = m_picture->GetSprite()) sprite->Drop();
}

void GS_PetLevelUpState::RemovePopup() {
    if (m_popup == nullptr || !GUIStack::HasInstance()) return;
    GUIStack* stack = GUIStack::GetInstance();
    if (stack->Contains(m_popup.get())) stack->RemoveGui(m_popup.get());
}

void GS_PetLevelUpState::ResumeState() {
    // One popup per level-up: a later resume puts the same one back.
    if (m_popup == nullptr) {
        m_popup = std::make_unique<CPetLevelUpPopupGui>(m_level, m_picture.get(), HeaderKey(m_level),
                                                        BodyKey(m_level), [this] { OnPopupClosed(); });
        m_popup->SetItemCount(static_cast<int>(m_icons.size()));
        for (std::size_t i = 0; i < m_icons.size() && i < CPetLevelUpPopupGui::kMaxIcons; ++i)
            m_popup->AddItemIcon(m_icons[i].get(), static_cast<int>(i));
    }
    if (m_shown && GUIStack::HasInstance() && !GUIStack::GetInstance()->Contains(m_popup.get()))
        GUIStack::GetInstance()->AddGui(m_popup.get());
}

void GS_PetLevelUpState::SuspendState() {
    if (m_shown) RemovePopup();
}

void GS_PetLevelUpState::UpdateState() {
    if (m_shown) return;
    m_showDelay -= FrameStepMillis();
    if (m_showDelay > 0 || m_popup == nullptr || !GUIStack::HasInstance()) return;
    GUIStack::GetInstance()->AddGui(m_popup.get());
    m_shown = true;
}

void GS_PetLevelUpState::OnPopupClosed() {
    // A second continue before the pop is carried out closes nothing more.
    if (m_closing) return;
    m_closing = true;
    GetSession().townProgress.UpdateAvailableQuests();
    PopState(true);
}

}  // namespace game
