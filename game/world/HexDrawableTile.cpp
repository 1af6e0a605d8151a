/*
 * Builds the tiles of the world map, keeps them moving and paints them. The island Make functions
 * go through LoadIsland() for picture, label sprite and text styles, while a bridge sets up its
 * picture itself. The owner then places the tile with SetCell(), passes elapsed time to Update()
 * and the current view to Draw(). Update() turns the clocks into offsets and refreshes styles and
 * translated names, and Draw() works from those results.
 */
#include "game/world/HexDrawableTile.h"

#include <cmath>

#include "datarecords/entities/HexaTemplateManager.h"
#include "datarecords/entities/types/CFriendCacheDataEntity.h"
#include "datarecords/entities/types/CHexaTemplateEntity.h"
#include "game/contracts/GameHost.h"
#include "game/contracts/Session.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/GameDrawing.h"
#include "game/core/graphics/GameFiles.h"
#include "game/core/graphics/SpriteCache.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/LayoutCanvas.h"
#include "game/onlinecore/FriendCache.h"
#include "game/player/GameConfig.h"
#include "game/world/WorldGrid.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Pellis/Sprite.h"

namespace game {

namespace {

constexpr const char* kBridgeSprite = "world/clouds_rocks_bridge.bsprite";
constexpr int kBridgeFrames[2] = {12, 13};
constexpr float kWideScreen = 2048.0f;

kesto::String SpriteGroup(const std::string& folder) {
    return folder.empty() ? kesto::stream::StreamManager::GetMainGroup() : kesto::String(folder.c_str());
}

// Masks each channel to eight bits, so an out-of-range layout word cannot spill into its
// neighbour: 300 becomes 44.
std::uint32_t Argb(int a, int r, int g, int b) {
    return (static_cast<std::uint32_t>(a & 0xFF) << 24) | (static_cast<std::uint32_t>(r & 0xFF) << 16) |
           (static_cast<std::uint32_t>(g & 0xFF) << 8) | static_cast<std::uint32_t>(b & 0xFF);
}

// Takes one use with Grab(), which the tile's destructor gives back. The result is null when the
// cache yields no sprite.
kesto::Pellis::Sprite* TakeLabelSprite(float screenWidth) {
    const char* file = screenWidth >= kWideScreen ? "ui/hud_ui_2048.bsprite" : "ui/hud_ui.bsprite";
    kesto::Pellis::Sprite* sprite = SpriteCache::GetInstance()->GetSpriteDefault(kesto::String(file));
    if (sprite != nullptr) sprite->Grab();
    return sprite;
}

}  // namespace

CHexTileBase::CHexTileBase(int islandId, int tileClass)
    : TouchReceiver(false), m_islandId(islandId), m_tileClass(tileClass) {}

CHexTileBase::~CHexTileBase() = default;

CHexDrawableTile::CHexDrawableTile(int islandId, int tileClass, const HexTileGeometry& geometry)
    : CHexTileBase(islandId, tileClass), m_geometry(geometry) {}

CHexDrawableTile::~CHexDrawableTile() {
    if (m_labelSprite != nullptr) m_labelSprite->Drop();
}

// A null entry gives an unnamed island of level 0. The plate's name and level are read once here,
// whereas GetFriendLevel() asks the entry each time.
std::unique_ptr<CHexDrawableTile> CHexDrawableTile::MakeFriendIsland(
    const HexTileGeometry& geometry, std::shared_ptr<CFriendCacheDataEntity> friendEntry, float screenWidth) {
    std::unique_ptr<CHexDrawableTile> tile(new CHexDrawableTile(kFriendIsland, kIslandClass, geometry));
    if (friendEntry != nullptr) {
        tile->m_name = friendEntry->GetDisplayName();
        tile->m_level = friendEntry->GetLevel();
    }
    // Moved only after name and level were read, because the move leaves friendEntry empty.
    tile->m_friend = std::move(friendEntry);
    tile->LoadIsland(kFriendTemplate, screenWidth);
    return tile;
}

// The name stays empty until the first Update() resolves the key. The level stays 0, so
// DrawLabel() leaves out the number.
std::unique_ptr<CHexDrawableTile> CHexDrawableTile::MakeSpecialIsland(const HexTileGeometry& geometry,
                                                                      int templateId, int islandId,
                                                                      float screenWidth) {
    std::unique_ptr<CHexDrawableTile> tile(new CHexDrawableTile(islandId, kIslandClass, geometry));
    if (const char* key = GetNameKey(islandId)) tile->m_nameKey = key;
    tile->LoadIsland(templateId, screenWidth);
    return tile;
}

std::unique_ptr<CHexDrawableTile> CHexDrawableTile::MakeOwnTown(const HexTileGeometry& geometry,
                                                                int templateId, const std::string& townName,
                                                                int level, float screenWidth) {
    std::unique_ptr<CHexDrawableTile> tile(new CHexDrawableTile(kOwnTown, kPlainClass, geometry));
    tile->m_name = townName;
    tile->m_level = level;
    tile->LoadIsland(templateId, screenWidth);
    return tile;
}

// Skips LoadIsland(), so a bridge has no template and no label sprite. ApplyLabelStyle(true) marks
// its label as shown, but Draw() also asks for the sprite. DrawCellDebug() still needs the name
// font.
std::unique_ptr<CHexDrawableTile> CHexDrawableTile::MakeBridge(const CHexDrawableTile& parent, int kind) {
    std::unique_ptr<CHexDrawableTile> tile(new CHexDrawableTile(kBridge, kPlainClass, parent.m_geometry));
    tile->m_screenWidth = parent.m_screenWidth;
    tile->m_picture = std::make_unique<SpritePlayer>(kesto::String(kBridgeSprite), 0.0f, 0.0f);
    tile->m_picture->SetFrame(kBridgeFrames[kind == 1 ? 1 : 0]);
    tile->ApplyLabelStyle(true);
    return tile;
}

// Runs once per tile, as it overwrites m_labelSprite without giving back an earlier use. Without a
// template the tile has no island picture.
void CHexDrawableTile::LoadIsland(int templateId, float screenWidth) {
    m_screenWidth = screenWidth;
    m_labelEnabled = true;
    if (auto* templates = THexaTemplateManager::GetInstance())
        m_template = templates->GetItemById(templateId);
    m_labelSprite = TakeLabelSprite(screenWidth);
    if (m_template != nullptr) {
        m_animation = m_template->GetWorldAnimationNumber();
        m_picture = std::make_unique<SpritePlayer>(
            SpriteGroup(m_template->GetWorldSpriteFolder()),
            kesto::String(ToBinarySpritePath(m_template->GetWorldSprite()).c_str()), 0.0f, 0.0f);
        m_picture->SetAnim(m_animation, true);
    }
    ApplyLabelStyle(true);
}

// m_bobOffset keeps its old value until the next Update() reads the new clock.
void CHexDrawableTile::SetCell(int column, int row, int bobClock) {
    m_column = column;
    m_row = row;
    m_bobClock = bobClock;
}

// A cosine with a period of 5000 ms, since 5000 * 0.0004 makes a full turn. Clock 0 gives offset
// 50, 1250 gives 25, 2500 gives 0, and 5000 is back at 50.
float CHexDrawableTile::BobOffsetAt(int bobClock) {
    const double angle = M_PI * (1.0 + (2500.0 - static_cast<double>(bobClock)) * 0.0004);
    return static_cast<float>(50.0 * (0.5 + 0.5 * std::cos(angle)));
}

const char* CHexDrawableTile::GetNameKey(int islandId) {
    static const char* const kKeys[] = {
        "STR_DREAMLAND_NAME",
        "STR_ONLINE_ADD_FRIENDS_ISLAND",
        "STR_ONLINE_RANDOM_FRIEND",
        "STR_COPPA_FAKE_NEIGHBOUR_FAIRYTOWN",
        "STR_COPPA_FAKE_NEIGHBOUR_DWARFTOWN",
        "STR_COPPA_FAKE_NEIGHBOUR_MUSHROOMS",
        "STR_COPPA_FAKE_NEIGHBOUR_FAIRYPARK",
        "STR_COPPA_FAKE_NEIGHBOUR_CASTLES",
    };
    // Id 2 reads the first key and id 9 the eighth and last, so table and upper bound must change
    // together.
    if (islandId < kDreamIsland || islandId > 9) return nullptr;
    return kKeys[islandId - kDreamIsland];
}

void CHexDrawableTile::Update(int ms) {
    m_bobClock += ms;
    // The direction is assigned, not negated, so a clock still outside its limit after a short
    // step cannot turn outwards again. With 16 ms steps it runs 3000, 3016, 3000, 2984.
    m_plateClock += m_plateDirection * ms;
    if (m_plateClock > kPlateClockLimit) {
        m_plateDirection = -1;
    } else if (m_plateClock < -kPlateClockLimit) {
        m_plateDirection = 1;
    }
    m_bobOffset = BobOffsetAt(m_bobClock);
    ApplyLabelStyle(false);
    if (m_picture != nullptr) m_picture->Update(ms);
    if (!m_nameKey.IsNull()) {
        // The text follows the language; it is copied only when it changed.
        if (const StringMgr* texts = StringMgr::GetInstance()) {
            const std::string& text = texts->GetString(m_nameKey);
            if (text != m_name) m_name = text;
        }
    }
}

// The shown flag is set before the layout checks, so a label can be shown while the layout is
// missing; the styles then keep their earlier values.
void CHexDrawableTile::ApplyLabelStyle(bool show) {
    if (show) m_labelShown = true;
    GUIMgr* layouts = GUIMgr::GetInstance();
    if (layouts == nullptr || layouts->GetLayoutCount() <= kLabelLayout) return;
    const GUILayout* layout = layouts->GetLayout(kLabelLayout);
    if (layout == nullptr) return;
    namespace w = layout_word;
    const auto read = [layout](int element, TextStyle& style) {
        style.colour = Argb(layout->GetWord(element, w::kTextAlpha), layout->GetWord(element, w::kTextRed),
                            layout->GetWord(element, w::kTextGreen), layout->GetWord(element, w::kTextBlue));
        style.outline =
            Argb(layout->GetWord(element, w::kText2Alpha), layout->GetWord(element, w::kText2Red),
                 layout->GetWord(element, w::kText2Green), layout->GetWord(element, w::kText2Blue));
        style.scale = static_cast<float>(layout->GetWord(element, w::kTextSize)) / 1000.0f;
        const int slot = layout->GetWord(element, w::kTextFont);
        const StringMgr* texts = StringMgr::GetInstance();
        const int language = texts != nullptr ? texts->GetLanguage() : 0;
        // The address of the font table serves as its identity. While slot, language and address
        // stay the same, the font name is kept, which spares a lookup per tile and update.
        const void* fonts = &GUILayout::GetFonts();
        if (style.font.empty() || slot != style.fontSlot || language != style.fontLanguage ||
            fonts != style.fonts) {
            style.font = GUILayout::GetFontName(slot);
            style.fontSlot = slot;
            style.fontLanguage = language;
            style.fonts = fonts;
        }
    };
    read(kNameElement, m_nameStyle);
    read(kLevelElement, m_levelStyle);
}

void CHexDrawableTile::SetTinted(bool on) {
    if (m_picture != nullptr) m_picture->color = on ? kTint : 0xFFFFFFFFu;
}

int CHexDrawableTile::GetFriendLevel() const {
    return m_friend != nullptr ? m_friend->GetLevel() : 0;
}

int CHexDrawableTile::GetPlateFrame() const {
    return m_islandId == kAddFriendsIsland ? kAddFriendsPlateFrame : kPlateFrame;
}

// Grid positions are scaled by the zoom and shifted by the origin. At zoom 1, origin 0, hexes of
// 194 by 160 and a bob offset of 25, column 3, row 2 lands at 582, 345.
void CHexDrawableTile::Draw(const HexDrawView& view) {
    const float z = view.zoom;
    const float x = view.originX + z * static_cast<float>(m_column) * m_geometry.hexWidth;
    const float y = view.originY + z * (static_cast<float>(m_row) * m_geometry.hexHeight + m_bobOffset);
    // The spans already include a zoom, so they are not multiplied by z here.
    const bool visible = x + m_geometry.spanWidth >= 0.0f && y + m_geometry.spanHeight >= 0.0f &&
                         x <= view.screenWidth && y <= view.screenHeight + m_geometry.spanBelow;
    if (visible) {
        if (m_picture != nullptr) {
            m_picture->x = x;
            m_picture->y = y;
            m_picture->SetScale(z);
            m_picture->Draw();
        }
        // Plate and portrait are centred on the cell, which starts columnOffset right of the
        // picture: 582 + 38.8 + 97 gives 717.8.
        const float left =
            view.originX + z * (static_cast<float>(m_column) * m_geometry.hexWidth + m_geometry.columnOffset);
        const float centre = left + 0.5f * z * m_geometry.hexWidth;
        if (m_labelSprite != nullptr && m_labelShown) DrawLabel(centre, y, m_name, m_level, view);
        if (m_friend != nullptr) DrawPortrait(centre, y, view.screenWidth >= 500.0f ? 1.0f : 0.5f);
        if (const CGameConfig* config = CGameConfig::GetInstance();
            config != nullptr && config->IsDebugMode())
            DrawCellDebug(left, view);
    }
    // Outside the visibility test, so a culled tile still gets its marker. The match is by island
    // id, which tiles can share: friend islands all have id 1.
    if (CWorldGrid::GetHighlightedIsland() == m_islandId) {
        DrawMarker(x + 0.7f * m_geometry.hexWidth * z, y - 0.75f * m_geometry.hexHeight * z, view);
    }
}

void CHexDrawableTile::DrawLabel(float x, float y, const std::string& name, int level,
                                 const HexDrawView& view) {
    if (m_labelSprite == nullptr) return;
    const float p = view.screenWidth >= 500.0f ? 1.0f : 0.5f;
    const float plateX = std::floor(x + 0.5f);
    const float plateY = std::floor(y + 0.5f);
    m_labelSprite->SetScale(p);
    m_labelSprite->PaintFrame(GetPlateFrame(), plateX, plateY, 0);
    m_labelSprite->SetScale(1.0f);

    float zx = 0.0f, zy = 0.0f, zw = 0.0f, zh = 0.0f;
    // Text areas are measured on kPlateFrame even when GetPlateFrame() chose another frame, and
    // multiplied by p to match the painted plate.
    m_labelSprite->GetFrameRectData(kPlateFrame, 0, zx, zy, zw, zh);
    zx *= p;
    zy *= p;
    zw *= p;
    zh *= p;
    float maxWidth = 0.0f;
    if (GUIMgr* layouts = GUIMgr::GetInstance();
        layouts != nullptr && layouts->GetLayoutCount() > kLabelLayout) {
        if (const GUILayout* layout = layouts->GetLayout(kLabelLayout)) {
            const int type = layout->GetType(kNameElement);
            if (type == 1 || type == 2 || type == 3 || type == 5)
                maxWidth = static_cast<float>(layout->GetWord(kNameElement, 5));
        }
    }
    IFontText& fonts = (view.session != nullptr ? *view.session : NullSession()).fontText;
    float size = p * m_nameStyle.scale;
    if (view.screenWidth >= kWideScreen) size *= 2.0f;
    // Measured at size 1. A name too wide at the wanted size gets one that fits instead: at p 1, a
    // limit of 120 and a natural width of 200 give 0.6.
    const float natural = fonts.GetStringWidthScaled(m_nameStyle.font, name, 0xFFFF, 1.0f);
    // A name measured as nothing (no font) keeps its style's size.
    if (natural > 0.0f && fonts.GetStringWidthScaled(m_nameStyle.font, name, 0xFFFF, size) > maxWidth)
        size = p * maxWidth / natural;

    float shift = 0.0f;
    const StringMgr* texts = StringMgr::GetInstance();
    const bool scrolls = view.screenWidth <= 1.3f * 480.0f && texts != nullptr &&
                         texts->IsJapaneseOrKorean() && natural > 80.0f;
    if (scrolls) {
        kesto::Pellis::ASprite::SetClip(plateX + zx - zw / 10.0f, plateY + zy, zw * 4.0f / 3.0f, zh, 0);
        // A natural width of 160 shifts the name by 50 at plate clock 3000, 25 at 1500 and -50 at
        // -3000, truncated to whole pixels.
        shift = std::trunc(0.5f * (natural - 60.0f) * static_cast<float>(m_plateClock) / 3000.0f);
    }
    TextDraw draw;
    draw.x = plateX + zx + 0.6f * zw + shift;
    draw.y = plateY + zy + 0.5f * zh;
    draw.flags = kTextCentre | kTextMiddle;
    draw.colour = m_nameStyle.colour;
    draw.colour2 = m_nameStyle.outline;
    draw.size = size;
    fonts.DrawString(m_nameStyle.font, name, draw);
    // The clip is static state, so leaving it set would cut off later drawing.
    if (scrolls) kesto::Pellis::ASprite::ResetClip();

    // Level 0 means no number; the clip is already reset here.
    if (level == 0) return;
    float lx = 0.0f, ly = 0.0f, lw = 0.0f, lh = 0.0f;
    m_labelSprite->GetFrameRectData(kPlateFrame, 1, lx, ly, lw, lh);
    TextDraw levelDraw;
    levelDraw.x = plateX + p * (lx + 0.5f * lw);
    levelDraw.y = plateY + p * (ly + 0.5f * lh);
    levelDraw.flags = kTextCentre | kTextMiddle;
    levelDraw.colour = m_levelStyle.colour;
    levelDraw.colour2 = m_levelStyle.outline;
    levelDraw.size = p * m_levelStyle.scale;
    fonts.DrawString(m_levelStyle.font, std::to_string(level), levelDraw);
}

// Needs a friend, since m_friend is used unchecked; Draw() tests it first. The plate frame's
// seventh module gives the portrait's place.
void CHexDrawableTile::DrawPortrait(float centreX, float y, float plateScale) {
    if (m_labelSprite == nullptr || m_labelSprite->GetFModuleCount(kPlateFrame) <= 6) return;
    const std::string& key = m_friend->GetFriendId();
    const std::size_t colon = key.find(':');
    const CWorldGrid* grid = CWorldGrid::GetInstance();
    IFriendCache& friends = grid != nullptr ? grid->GetSession().friendCache : NullFriendCache();
    // Asks with the part of the friend id after the first colon: "ab:123" asks for 123. A null
    // answer skips the portrait for this draw.
    SpritePlayer* portrait =
        friends.GetLoadedPortrait(colon == std::string::npos ? std::string() : key.substr(colon + 1));
    if (portrait == nullptr) return;
    const kesto::Pellis::FModuleData& place = m_labelSprite->GetFModule(kPlateFrame, 6);
    if (place.module < 0 || place.module >= m_labelSprite->GetModuleCount()) return;
    const kesto::Pellis::ModuleInfo& module = m_labelSprite->GetModule(place.module);
    // With scale 0.5, centreX 400, y 100, place -40, 10 and a module of 80 by 80, the target runs
    // from 380, 105 to 420, 145.
    const kesto::core::Rectf target(centreX + plateScale * place.x, y + plateScale * place.y,
                                    centreX + plateScale * (place.x + module.width),
                                    y + plateScale * (place.y + module.height));
    portrait->FitToRect(target, 100.0f);
    portrait->Draw();
}

// Leaves out the bob offset, so the marked cell stays still while its island moves. The row is
// written first.
void CHexDrawableTile::DrawCellDebug(float left, const HexDrawView& view) const {
    const float top = view.originY + view.zoom * static_cast<float>(m_row) * m_geometry.hexHeight;
    const float width = view.zoom * m_geometry.hexWidth;
    const float height = view.zoom * m_geometry.hexHeight;
    TextDraw draw;
    draw.x = left + 0.5f * width;
    draw.y = top + 0.5f * height;
    draw.flags = kTextCentre | kTextMiddle;
    draw.colour = kDebugTextColour;
    (view.session != nullptr ? *view.session : NullSession())
        .fontText.DrawString(m_nameStyle.font, std::to_string(m_row) + ", " + std::to_string(m_column), draw);
    GUIMgr* layouts = GUIMgr::GetInstance();
    if (layouts == nullptr) return;
    // An odd column adds red and an odd row green: column 3, row 2 gives 0x64FF0080. Testing != 0
    // also catches negative odd numbers.
    const std::uint32_t colour =
        0x64000080u | (m_column % 2 != 0 ? 0x00FF0000u : 0u) | (m_row % 2 != 0 ? 0x0000FF00u : 0u);
    const kesto::core::Vector2f corners[4] = {
        {left, top}, {left + width, top}, {left + width, top + height}, {left, top + height}};
    layouts->GetCanvas().DrawColourQuad(corners, colour);
}

void CHexDrawableTile::DrawMarker(float x, float y, const HexDrawView& view) const {
    const Session& session = view.session != nullptr ? *view.session : NullSession();
    PaintTimedSpriteAnim(session.gameHost.GetAnimationMillis(), x, y, 0, 255, 1.0f);
}

}  // namespace game
