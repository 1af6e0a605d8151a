/*
 * Keeps the state behind one shop entry: a price record fetched on demand, the check that decides
 * whether it can be bought, and an icon that is loaded, placed and drawn. The price side is lazy,
 * so callers go through GetPriceEntity rather than the fields. The icon side follows a cycle: Load
 * creates the sprite, UpdateIcon advances it, the first Draw fits it and later draws only shift
 * it, and Unload resets the cycle. Availability is worked out afresh on each call from the map,
 * the player and the template.
 */
#include "game/market/MarketElement.h"

#include "datarecords/entities/gen/CBuildingTemplateEntity.h"
#include "datarecords/entities/gen/CResourceBuildingTemplateEntity.h"
#include "datarecords/entities/types/CMapStateEntity.h"
#include "datarecords/entities/types/CMapTemplateEntity.h"
#include "datarecords/entities/types/CMarketPriceEntity.h"
#include "datarecords/entities/types/CMoneyItemEntity.h"
#include "datarecords/entities/types/CTemplateEntity.h"
#include "game/contracts/FontText.h"
#include "game/contracts/Session.h"
#include "game/core/framework/NumberText.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/GameFiles.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/gui/GUILayout.h"
#include "game/map/GameMap.h"
#include "game/player/Player.h"
#include "game/prices/MarketPricing.h"
#include "master_libs/Pellis/ASprite.h"
#include "renderer/Texture.h"

namespace {

// Seasonal map pictures are not drawn as shop icons.
constexpr const char* kSeasonalFolder = "christmas";

std::unique_ptr<game::SpritePlayer> LoopingSprite(const std::string& folder, const std::string& path,
                                                  int animation) {
    auto player = std::make_unique<game::SpritePlayer>(
        kesto::String(folder.c_str()), kesto::String(game::ToBinarySpritePath(path).c_str()), 0.0f, 0.0f);
    player->SetAnim(animation, true);
    return player;
}

}  // namespace

CMarketElement::CMarketElement(game::Session& session, const CTemplateEntity* tmpl)
    : m_session(session), m_template(tmpl) {
    if (m_template->IsMoneyItem()) {
        const auto* item = dynamic_cast<const CMoneyItemEntity*>(m_template);
        // Both amounts start equal, which means no bonus. They stay 0 for a template that is not a
        // money item.
        if (item != nullptr) m_amount = m_regularAmount = item->GetCreditedAmount();
    }
}

// The texture is a counted reference behind a plain pointer, so it has to be dropped by hand; the
// icon frees itself.
CMarketElement::~CMarketElement() {
    SetIconTexture(nullptr);
}

int CMarketElement::GetTemplateId() const {
    return m_template->GetId();
}

CMarketPriceEntity* CMarketElement::GetPriceEntity() const {
    if (!m_priceLooked) {
        // Set before the search, so a template without a price record is looked up once and not on
        // each call.
        m_priceLooked = true;
        m_priceSource = CMarketPricing::FindPriceEntity(GetTemplateId());
        // The copy lets the entry change its prices while m_priceSource keeps the original values
        // for ResetPriceFromData.
        if (m_priceSource != nullptr) m_price = std::make_shared<CMarketPriceEntity>(*m_priceSource);
    }
    return m_price.get();
}

void CMarketElement::SetPriceEntity(std::shared_ptr<CMarketPriceEntity> record) {
    // Marks the lookup as done, otherwise the next GetPriceEntity would replace the given record
    // with the table's. Dropping the source is what makes ResetPriceFromData leave this record
    // alone.
    m_priceLooked = true;
    m_priceSource.reset();
    m_price = std::move(record);
}

void CMarketElement::ResetPriceFromData() {
    // Calling GetPriceEntity first makes sure the lookup has run and m_priceSource is filled. The
    // values are assigned in place, so record pointers already handed out stay valid.
    if (GetPriceEntity() != nullptr && m_priceSource != nullptr) *m_price = *m_priceSource;
}

int CMarketElement::CountOnMap() const {
    const game::CGameMap* map = game::CGameMap::GetInstance();
    return map != nullptr ? map->GetTemplateCount(GetTemplateId()) : 0;
}

void CMarketElement::GetAvailability(int& status, int& value) const {
    const game::CGameMap* map = game::CGameMap::GetInstance();
    // Only buildings are tied to the place. Without a map this check is skipped, and `value` is
    // left untouched when it applies.
    if (map != nullptr && (!map->IsOnTownIsland() || m_session.marketHost.IsMapInputActive()) &&
        m_template->IsBuilding()) {
        status = kNotHere;
        return;
    }
    const CMarketPriceEntity* price = GetPriceEntity();
    const CPlayer* player = CPlayer::GetInstance();
    // An entry without a price record requires level 0.
    const int required = price != nullptr ? CMarketPricing::GetRequiredLevel(*price) : 0;
    if (player != nullptr && player->GetLevel() < required) {
        status = kLevelTooLow;
        value = required;
        return;
    }
    const int count = CountOnMap();
    bool limited = false;
    // Pet buildings allow one on the map, whatever their template says.
    if (m_template->IsPetBuilding()) {
        limited = count > 0;
    } else if (m_template->IsBuilding()) {
        const auto* building = dynamic_cast<const CBuildingTemplateEntity*>(m_template);
        const int maximum = building != nullptr ? building->GetBuildingInt1() : -1;
        // A negative maximum means no limit. With a maximum of 3, two on the map pass and three
        // are refused with `value` 3; a maximum of 0 refuses even the first.
        limited = maximum >= 0 && count >= maximum;
    }
    if (limited) {
        status = kLimitReached;
        value = count;
        return;
    }
    // The type tag is what permits the static_cast below, so the two must name the same class.
    if (m_template->GetType() == CResourceBuildingTemplateEntity::kTag && map != nullptr) {
        const int needed =
            static_cast<const CResourceBuildingTemplateEntity*>(m_template)->GetRequiredPopulation();
        if (map->GetTownRecord().GetPopulation() < needed) {
            status = kPopulationTooLow;
            value = needed;
            return;
        }
    }
    status = kAvailable;
}

bool CMarketElement::IsLocked() const {
    int status = kAvailable;
    int value = 0;
    GetAvailability(status, value);
    return status != kAvailable;
}

std::unique_ptr<game::SpritePlayer> CMarketElement::MakeIcon() const {
    const auto* map =
        m_template->IsMapTemplate() ? dynamic_cast<const CMapTemplateEntity*>(m_template) : nullptr;
    const game::IMarketHost& host = m_session.marketHost;
    // The map picture is used only on a large screen with enough memory; otherwise the template's
    // own sprite serves, and a template without one gets no icon.
    if (map != nullptr && host.IsLargeScreen() && !host.IsLowMemoryDevice() &&
        map->GetMapSpriteFolder() != kSeasonalFolder && !map->IsSeedTemplate()) {
        return LoopingSprite(map->GetMapSpriteFolder(), map->GetMapSprite(),
                             ParseDecimalDigits(map->GetMapAnimation().c_str(), 0));
    }
    if (m_template->GetSprite().empty()) return nullptr;
    return LoopingSprite(m_template->GetSpriteFolder(), m_template->GetSprite(),
                         ParseEntityIdString(*m_template));
}

void CMarketElement::Load() {
    if (!m_loaded) {
        m_icon = MakeIcon();
        m_placed = false;
        m_loaded = true;
    }
    // Refreshed even when the icon is already loaded, but the value is read only when an icon is
    // fitted, so one already placed keeps its scale.
    m_maxIconScale = game::GUILayout::GetUIScale();
}

void CMarketElement::Unload() {
    if (!m_loaded) return;
    // The replacement texture goes with the icon, so it has to be set again after a reload.
    SetIconTexture(nullptr);
    m_icon.reset();
    m_placed = false;
    m_loaded = false;
}

void CMarketElement::UpdateIcon(int milliseconds) {
    if (m_icon == nullptr) return;
    // The animation advances at scale 1; Draw puts the fitted scale back before drawing.
    m_icon->SetScale(1.0f);
    m_icon->Update(milliseconds);
}

kesto::Pellis::ASprite* CMarketElement::GetIconSprite() const {
    return m_icon != nullptr ? m_icon->GetSprite() : nullptr;
}

void CMarketElement::SetIconTexture(kesto::video::Texture* texture) {
    // Setting the same texture again must change nothing: dropping first could release the last
    // reference before Grab takes a new one.
    if (texture == m_iconTexture) return;
    if (m_iconTexture != nullptr) m_iconTexture->Drop();
    m_iconTexture = texture;
    if (m_iconTexture != nullptr) m_iconTexture->Grab();
}

void CMarketElement::Draw(float left, float top, float right, float bottom, bool showName,
                          std::uint32_t colour) {
    if (m_icon != nullptr) {
        // Passed on each draw, null included, so a texture that was taken away stops being used as
        // well.
        if (m_icon->GetSprite() != nullptr) m_icon->GetSprite()->SetPaletteTexture(m_iconTexture);
        if (!m_placed) {
            m_lastLeft = left;
            m_lastTop = top;
            m_icon->FitToRect(kesto::core::Rectf(left, top, right, bottom), m_maxIconScale);
            m_iconX = m_icon->x;
            m_iconY = m_icon->y;
            m_iconScale = m_icon->scaleX;
            m_placed = true;
        } else {
            // A scrolled list moves the icon without fitting it again.
            m_iconX += left - m_lastLeft;
            m_iconY += top - m_lastTop;
            m_lastLeft = left;
            m_lastTop = top;
            m_icon->x = m_iconX;
            m_icon->y = m_iconY;
            m_icon->SetScale(m_iconScale);
        }
        m_icon->color = colour;
        m_icon->Draw();
    }
    if (showName) {
        const StringMgr* strings = StringMgr::GetInstance();
        if (strings == nullptr) return;
        game::IFontText& fonts = m_session.fontText;
        game::TextDraw draw;
        // The name is centred on the rectangle, so 100 to 180 gives 140, and it is drawn even when
        // there is no icon.
        draw.x = (left + right) * 0.5f;
        draw.y = bottom;
        draw.flags = game::kTextCentre;
        draw.colour = kNameColour;
        draw.size = 1.0f;
        fonts.DrawString(fonts.GetFontName(0, strings->GetLanguage()),
                         strings->GetString(kesto::String(m_template->GetTextId().c_str())), draw);
    }
}
