#pragma once
// CMapElement: the base of everything the player places on the town map
// (buildings, decorations, paths, plants, creatures, ...). It owns the
// element's saved record, reads its static template, keeps its footprint on
// the tile grid, joins and leaves the map (iso layer, occupancy grid,
// template counts), holds the bonus relation between decorations or wonders
// and the production buildings around them, and loads the element's sprite
// and the base sprite drawn under it. Elements belong to the town map.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/map/Loadable.h"
#include "game/map/VisualMapObject.h"

class CMapElementEntity;
class IRecordOutput;
class CMapTemplateEntity;
class CTemplateEntity;

namespace game {

class CGameMap;
struct Session;
class IElementBar;
class IIsoDrawBackend;

class CMapElement : public CVisualMapObject, public ILoadable {
public:
    static constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
    static constexpr std::uint32_t kGreyedColor = 0xFFD6D6D6u;
    static constexpr std::uint32_t kHighlightRed = 0xFFE34234u;
    static constexpr int kTileWidth = 52;
    static constexpr int kTileHeight = 26;

    // Read by the element information window.
    struct _ProgressInfo {
        std::string text;
        bool timed = false;
        bool visitors = true;  // total and remaining count visitors, not ms
        std::int32_t total = 0;
        std::int32_t remaining = 0;
        std::int32_t skipCost = 0;
    };
    // Where walkers enter: the tile and the side (0 bottom, 1 right).
    struct SEntrance {
        int column = 0;
        int row = 0;
        int side = 0;
    };
    using ECollectSpecialAction = int;

    // The element keeps a copy of `record`. `map` (not owned) may be null
    // for an element not on a map; it must outlive the element.
    CMapElement(const CMapElementEntity& record, CGameMap* map);
    ~CMapElement() override;

    // The element of the record's type code from the factory's table, made
    // with the record and the map; null for an unknown code or template id.
    // Nothing is called on the element.
    static std::unique_ptr<CMapElement> Create(const CMapElementEntity& record, CGameMap* map);
    // A copy of the record of its own class with every field; null only for
    // a tag no entity type has.
    static std::unique_ptr<CMapElementEntity> CloneRecord(const CMapElementEntity& record);

    // CVisualMapObject
    int GetObjectType() const override { return kMapElement; }
    std::pair<int, int> GetColumnAndRow() const override;
    // On land and the tutorial past step 6.
    bool CanBeClicked() const override;
    void SetIsPressed(bool pressed) override;
    bool CanBeHandled() const override { return true; }
    bool IsOnScreen(const kesto::core::Vector2f& origin, float zoom) const override;
    bool GetScreenInputs(ScreenInputs& out) const override;
    bool HitTest(kesto::core::Vector2f point, const kesto::core::Vector2f& origin, float zoom) const override;
    void Draw(float originX, float originY, float zoom, TDrawLayer layer) override;
    std::uint32_t GetOccupancyFlags() const override { return 0x46; }
    // Types 0 to 3 (others show nothing); nothing on a read-only town island.
    // `font` null: no text.
    void ShowProgressBar(int value, int maximum, int type, const char* text, const char* font) override;
    void HideStatus() override { m_statusIconShown = false; }

    // ILoadable: the element's sprites.
    bool IsLoaded() const override;
    void Load() final { LoadSprite(); }
    void Unload() final { UnloadSprite(); }

    virtual const CMapElementEntity& GetEntity() const { return *m_record; }
    virtual CMapElementEntity& GetEntityForEdit() { return *m_record; }
    // A newly placed element: footprint from the template and the bonus
    // relation with its surroundings.
    virtual void OnFirstCreation();
    // Whether a corner of the footprint stands on the player's land.
    virtual bool UpdateLandFlag();
    virtual void OnDeleted() {}
    // The sprite must be loaded.
    virtual void Update(int elapsedMs);
    virtual void AddToMap();
    virtual void RemoveFromMap(bool pickUp);
    // Toggles the horizontal mirror.
    virtual void Rotate();
    virtual bool CanBePlacedHere() const;
    virtual SEntrance GetEntranceCell() const;
    virtual void OnWorkerVisit(unsigned /*workerId*/) {}
    virtual void OnCitizenVisit(unsigned /*citizenId*/) {}
    virtual bool CanReceiveWorker() const { return false; }
    virtual bool IsGrowing() const { return false; }
    virtual bool CanReceiveSpell(int /*spell*/) const { return false; }
    virtual void ReceiveSpell(int /*spell*/) {}
    // Nothing while the town is read-only or not the player's own.
    virtual void ShowStatusIcon(int animation);
    virtual void LoadSprite();
    virtual void UnloadSprite();
    virtual void Purify() {}
    virtual _ProgressInfo GetProgressInfo() const { return _ProgressInfo(); }
    virtual void CashBoost() {}
    virtual bool MustSave() const { return true; }
    virtual void CollectMeInstantly(ECollectSpecialAction /*action*/) {}
    // -1 while no template is known.
    virtual int GetTemplateType() const;
    virtual int GetWorkerType() const { return -1; }
    virtual void ResetTimeStampsToNow() {}
    virtual void SetPlacementMode(bool placing) { m_inPlacement = placing; }
    virtual void HandleBonus() {}
    virtual const CTemplateEntity* GetMinigameTemplateEntity() const { return m_minigameTemplate; }
    // What the minigame launcher opens with for this element: the values its
    // own tap passes (a cooldown start and length, the minigame's id).
    struct MinigameLaunch {
        double cooldownStart = 0.0;
        int cooldownMinutes = 0;
        int minigameId = 0;
    };
    virtual MinigameLaunch GetMinigameLaunch() const;
    virtual void OnWorkerKilled() {}
    virtual bool CanBeGrayed() const { return true; }

    // The template of the record's template id, looked up once (also when
    // there is none: then null).
    const CTemplateEntity* GetTemplateEntity() const;
    // Changes whenever the element takes a template (a derived class's cache
    // of it is then stale).
    std::uint32_t GetTemplateGeneration() const {
        GetTemplateEntity();
        return m_templateGeneration;
    }
    // The template as a map template; null when it is none.
    const CMapTemplateEntity* GetMapTemplate() const;
    int GetTemplateId() const;
    std::uint32_t GetTypeCode() const;

    void SetColumnAndRow(int column, int row);
    void SetRotation(int orientation);
    // Tile position, size (swapped for orientations 1 and 3) and anchor.
    void RefreshFootprint();
    void SetInstanceId(int id);
    // One tagged record with the element writer; false when it cannot be written.
    bool WriteRecord(IRecordOutput& output) const;
    // A marked element shows the mark arrow over it (drawn with the status).
    void SetMarked(bool marked) { m_marked = marked; }
    bool IsMarked() const { return m_marked; }
    // Where the arrow stands: kMarkAbove a full sprite height above the
    // element's position, kMarkHalfway half of it, any other kind at it.
    static constexpr int kMarkAbove = 1;
    static constexpr int kMarkHalfway = 2;
    void SetMarkKind(int kind) { m_markKind = kind; }
    int GetMarkKind() const { return m_markKind; }
    void SetPlacementConfirmed(bool confirmed) { m_placementConfirmed = confirmed; }
    void RefreshSpriteRect();
    void UpdateSpriteColour();
    // 2 for an element the market does not sell; else 90 x a premium price,
    // 30 % of a coin price.
    int GetSellValue() const;
    // Free spots beside the element (a twin's far side first) into the
    // map's preset spots.
    void SuggestPlacements();

    // The bar fades out and its text goes.
    void FadeOutProgressBar();
    // Null while none is shown.
    IElementBar* GetProgressBar() const { return m_progressBar.get(); }
    int GetProgressBarType() const { return m_barType; }
    int GetProgressBarTimeLeft() const { return m_barTimeLeft; }
    const std::string& GetBarText() const { return m_barText; }
    // Opens the element information window on the element (nothing while
    // it shows the element) and fades the bar out. The window tells the
    // element when it shows and leaves it.
    void ShowInfoWindow();
    void SetInfoWindowOpen(bool open) { m_infoWindowOpen = open; }
    bool IsInfoWindowOpen() const { return m_infoWindowOpen; }

    // Effects over the element's far corner, and a particle effect at its tile.
    void ShowCollectFx(int kind, int amount);
    void ShowFxAtCorner(int kind);
    void SpawnParticleFx(const char* name);
    // A collectible or inventory item of the template's collection or group,
    // dropped by the template's chance in percent (always when `forced`,
    // never at a chance of 0), flown from the element. True when one flew.
    bool TryDropCollectible(bool forced);
    bool TryDropInventoryItem(bool forced);

    // The bonus relation (decorations and wonders over production buildings).
    void ApplyBonusToList(int percent);
    void SetBonusPreview(int percent);
    void RemoveBonusFromArea();
    void SetOwnBonusPreview(int percent);

    // The element the placement screen starts to move, or null when the
    // move ends (placed, cancelled or sold). Only a path keeps the
    // selection; ending it joins the selected path's neighbours once more.
    static void SetSelectedElement(CMapElement* element);

    // The base sprite's animation for a template `width` tiles wide: 7 x
    // width - 22 (6 when negative), at most the last; -1 without animations.
    static int BaseAnimation(int width, int animationCount);

    bool HostsMinigame() const { return GetMinigameTemplateEntity() != nullptr; }
    bool IsOnLand() const { return m_onLand; }
    int GetBonusPercent() const { return m_bonusPercent; }
    void SetBonusPercent(int percent) { m_bonusPercent = percent; }
    int GetPreviewBonus() const { return m_previewBonus; }
    int GetOwnPreviewBonus() const { return m_ownPreviewBonus; }
    int GetHighlightMode() const { return m_highlightMode; }
    void SetHighlightMode(int mode) { m_highlightMode = mode; }
    int GetStatusIconAnimation() const { return m_statusIconAnimation; }
    bool IsStatusIconShown() const { return m_statusIconShown; }
    bool IsFirstCreation() const { return m_firstCreation; }
    bool IsInPlacement() const { return m_inPlacement; }
    // The workers assigned to the element.
    int GetVisitorCount() const { return m_visitors; }
    void SetVisitorCount(int visitors) { m_visitors = visitors; }
    CGameMap* GetMap() const { return m_map; }
    // The contracts the element calls: its map's session, or the null
    // session for an element without a map.
    Session& GetSession() const override;
    // The next town update deletes an element so marked.
    void MarkForRemoval() { m_markedForRemoval = true; }
    bool IsMarkedForRemoval() const { return m_markedForRemoval; }

protected:
    // The range and percent of a decoration or wonder template; false for
    // any other element.
    bool GetAreaBonus(int& range, int& percent) const;
    // The production buildings in a decoration's or wonder's area, into the
    // work list.
    void CollectAreaBuildings(int range);
    // Steps 3 to 5 of the first creation.
    void ComputeBonusRelation();
    // Pass 3 (mark arrow, status icon, timed-click bar, bonus texts) and
    // pass 5 (the progress bar and its text) at screen position `s`.
    void DrawStatus(IIsoDrawBackend& backend, const kesto::core::Vector2f& s, float zoom);
    void DrawProgressBar(const kesto::core::Vector2f& s, float zoom);
    // The decorations whose area reaches the element where it stands (into
    // the work list, which stays filled): their percents plus the wonder total.
    int CollectAreaBonus();
    // A production building being placed shows what it would get there (0
    // for a minigame host).
    void PreviewOwnBonus();
    // A decoration or wonder being dragged: the buildings of its last preview
    // lose it, those in its area where it now stands show its percent (not
    // the minigame hosts); they stay in the work list for the next step.
    void PreviewGiverBonus();
    // The buildings showing the preview of a dragged giver.
    const std::vector<CMapElement*>& GetWorkList() const { return m_workList; }
    SpritePlayer* GetBaseSprite() const { return m_baseSprite.get(); }
    // The template the element reads in place of the table's (a stand-in's
    // own); LoadSprite looks the table up again.
    void UseTemplate(std::shared_ptr<CTemplateEntity> t);
    // Null before the first ShowStatusIcon.
    SpritePlayer* GetStatusIcon() const { return m_statusIcon.get(); }
    void SetBaseSpriteShown(bool shown) { m_baseSpriteShown = shown; }
    bool IsBaseSpriteShown() const { return m_baseSpriteShown; }
    void SetMinigameTemplate(const CTemplateEntity* minigame) { m_minigameTemplate = minigame; }
    // The element's current sprite: handed over (the old one is returned).
    std::unique_ptr<SpritePlayer> ExchangeSprite(std::unique_ptr<SpritePlayer> sprite);
    std::uint32_t LandColour() const;
    void SetOnLand(bool onLand) { m_onLand = onLand; }
    // The mark arrow over screen position `s`.
    void DrawMarkArrow(IIsoDrawBackend& backend, const kesto::core::Vector2f& s, float zoom) const;
    // The far corner tile and the pixel offset the effects are shown at.
    void GetCornerFx(int& column, int& row, float& offsetY) const;
    // The scale of the bar's text (0.7; mines draw theirs smaller).
    void SetTextScale(float textScale) { m_textScale = textScale; }
    // Text sizes by device: 0.5 on a phone, 1 on a tablet, 2 on a large screen.
    float DeviceTextScale() const;
    // The font of slot 0, 1 or 2 (the fourth font) of the current language.
    std::string LanguageFont(int slot) const;

    SpritePlayer* m_overlay = nullptr;  // owned by the subclass that sets it
    kesto::core::Rectf m_spriteRect;

private:
    std::unique_ptr<CMapElementEntity> m_record;
    CGameMap* m_map;
    mutable std::shared_ptr<CTemplateEntity> m_template;
    mutable bool m_templateLooked = false;
    mutable std::uint32_t m_templateGeneration = 0;  // counts the templates taken
    // m_template as a map template (null when it is none), found with it.
    mutable const CMapTemplateEntity* m_mapTemplate = nullptr;
    const CTemplateEntity* m_minigameTemplate = nullptr;
    int m_statusIconAnimation = 0;
    int m_highlightMode = 0;
    bool m_onLand = true;
    int m_bonusPercent = 0;
    std::vector<CMapElement*> m_workList;
    bool m_marked = false;
    int m_markKind = 0;
    std::unique_ptr<SpritePlayer> m_statusIcon;
    bool m_statusIconShown = false;
    std::unique_ptr<SpritePlayer> m_baseSprite;
    kesto::core::Vector2f m_baseMarker = kesto::core::Vector2f(0.0f, 0.0f);
    bool m_baseSpriteShown = false;
    int m_previewBonus = 0;
    int m_ownPreviewBonus = -1;
    bool m_placementConfirmed = false;
    bool m_firstCreation = false;
    bool m_inPlacement = false;
    int m_visitors = 0;
    bool m_markedForRemoval = false;
    std::unique_ptr<IElementBar> m_progressBar;
    int m_barType = -1;
    int m_barTimeLeft = 0;
    std::string m_barText;
    std::string m_barFont;
    bool m_hasBarFont = false;
    float m_textScale = 0.7f;
    bool m_infoWindowOpen = false;
};

}  // namespace game
