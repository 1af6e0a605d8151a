#pragma once
// CMarketElement: one entry of the shop. It sells one template at the price
// of its own copy of the template's price record (the store catalogue's
// prices and bonus amounts are written into that copy, never into the
// loaded table), tells whether the player can buy it now and why not, and
// owns the icon the shop draws for it. Main thread only.

#include <cstdint>
#include <memory>

#include "game/core/framework/Loadable.h"

class CMarketPriceEntity;
class CTemplateEntity;

namespace kesto {
namespace video {
class Texture;
}
namespace Pellis {
class ASprite;
}
}  // namespace kesto

namespace game {
class SpritePlayer;
struct Session;
}  // namespace game

class CMarketElement : public game::CLoadable {
public:
    // Why an entry cannot be bought now (GetAvailability).
    enum TAvailability : int {
        kAvailable = 0,
        kNotHere = 1,           // a building, while the map shows no own town or takes input
        kLevelTooLow = 2,       // value: the required level
        kPopulationTooLow = 3,  // value: the population required
        kLimitReached = 4,      // value: how many the town holds
    };
    static constexpr std::uint32_t kNameColour = 0xFF1B528A;

    // `tmpl` is not owned and never null; it and `session` outlive the entry.
    CMarketElement(game::Session& session, const CTemplateEntity* tmpl);
    ~CMarketElement() override;
    CMarketElement(const CMarketElement&) = delete;
    CMarketElement& operator=(const CMarketElement&) = delete;

    // CLoadable: the icon.
    bool IsLoaded() const override { return m_loaded; }
    void Load() override;
    void Unload() override;

    const CTemplateEntity* GetTemplate() const { return m_template; }
    int GetTemplateId() const;
    // The entry's price record: on the first call a copy of the table's record
    // of the template (CMarket::FindPriceEntity), kept for the entry's life;
    // null when the table has none.
    CMarketPriceEntity* GetPriceEntity() const;
    // Gives the entry a price record of its own (the purchase manager's
    // products, which the table does not hold).
    void SetPriceEntity(std::shared_ptr<CMarketPriceEntity> record);
    // Puts the table's values back into the entry's copy (before a catalogue
    // overlay); nothing for a record the entry was given.
    void ResetPriceFromData();

    // The first check in this order that applies: not here, level too low,
    // limit reached, population too low; else available. `value` is written
    // only with the last three.
    void GetAvailability(int& status, int& value) const;
    bool IsLocked() const;

    // Money items: the amount a purchase gives and the amount before a bonus;
    // the template's amount until a catalogue overlay gives others.
    int GetAmount() const { return m_amount; }
    int GetRegularAmount() const { return m_regularAmount; }
    void SetAmounts(int regularAmount, int amount) {
        m_regularAmount = regularAmount;
        m_amount = amount;
    }

    // Scale 1 and the animation advanced; nothing without an icon.
    void UpdateIcon(int milliseconds);
    game::SpritePlayer* GetIcon() const { return m_icon.get(); }
    // The sprite the icon shows; null without one.
    kesto::Pellis::ASprite* GetIconSprite() const;
    // Drawn instead of the icon sprite's image (null: its own); one reference
    // is held on it until it is replaced or the entry unloads.
    void SetIconTexture(kesto::video::Texture* texture);
    kesto::video::Texture* GetIconTexture() const { return m_iconTexture; }

    // Draws the icon fitted into the screen rectangle on the first draw after
    // loading, later moved with the rectangle at the scale it was fitted to,
    // tinted by `colour` (ARGB); the name below it when `showName`.
    void Draw(float left, float top, float right, float bottom, bool showName, std::uint32_t colour);

    void SetLimited(bool limited) { m_limited = limited; }
    bool IsLimited() const { return m_limited; }
    void SetLottery(bool lottery) { m_lottery = lottery; }
    bool IsLottery() const { return m_lottery; }

private:
    std::unique_ptr<game::SpritePlayer> MakeIcon() const;
    int CountOnMap() const;

    game::Session& m_session;
    const CTemplateEntity* m_template;
    bool m_loaded = false;
    std::unique_ptr<game::SpritePlayer> m_icon;
    kesto::video::Texture* m_iconTexture = nullptr;
    mutable std::shared_ptr<CMarketPriceEntity> m_priceSource;  // the table's record
    mutable std::shared_ptr<CMarketPriceEntity> m_price;        // the entry's copy
    mutable bool m_priceLooked = false;
    bool m_placed = false;
    float m_iconScale = 1.0f;
    float m_lastLeft = 0.0f;
    float m_lastTop = 0.0f;
    float m_iconX = 0.0f;
    float m_iconY = 0.0f;
    float m_maxIconScale = 1.0f;
    bool m_limited = false;
    bool m_lottery = false;
    int m_amount = 0;
    int m_regularAmount = 0;
};
