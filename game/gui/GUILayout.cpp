/*
 * Holds one window layout as records of 16-bit words and answers, changes and draws from them.
 * m_loaded keeps the records as read and m_records is the working copy that setters change and
 * resets restore. Positions go the same way nearly everywhere: element words plus the layout's
 * offset, times its scale, plus a screen anchor in pixels. Pictures go out through the canvas and
 * texts through the font interface, both reached through GUIMgr, which also resolves nested
 * layouts by index. While GUIMgr is recording, the drawing steps also report what they drew and
 * where.
 */
#include "game/gui/GUILayout.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "game/contracts/Session.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/LayoutCanvas.h"
#include "game/gui/LayoutScreen.h"
#include "master_libs/Kesto/stream/IStream.h"
#include "master_libs/Pellis/ASprite.h"

namespace game {

namespace w = layout_word;

namespace {

// Shared by all layouts. Render alone tests it, so single elements and texts drawn by direct calls
// still appear.
bool g_layoutsVisible = true;

// Draws nothing and knows no sprites: layouts outside a GUIMgr.
class NoCanvas : public ILayoutCanvas {
public:
    bool HasSprite(int) override { return false; }
    int GetFrameCount(int) override { return 0; }
    int GetAFrameCount(int, int) override { return 0; }
    int GetAFrameTime(int, int, int) override { return 0; }
    bool IsHalfScaleSprite(int) override { return false; }
    void PaintSprite(const LayoutSpritePaint&) override {}
    void SetClip(float, float, float, float, int) override {}
    void ResetClip() override {}
    void DrawColourQuad(const kesto::core::Vector2f[4], std::uint32_t) override {}
};

ILayoutCanvas& Canvas() {
    static NoCanvas none;
    GUIMgr* mgr = GUIMgr::GetInstance();
    return mgr != nullptr ? mgr->GetCanvas() : none;
}

GUILayout* NestedLayout(int index) {
    GUIMgr* mgr = GUIMgr::GetInstance();
    return mgr != nullptr ? mgr->GetLayout(index) : nullptr;
}

// A nested layout is followed unless it is already on the way down (a layout
// that includes itself) or the nesting is too deep.
bool CanEnter(const GUILayout* nested, const std::vector<const GUILayout*>& path) {
    // `path` includes the outermost layout, so at most kMaxLayoutNesting layouts are open at once,
    // that one counted. Callers push before descending and pop afterwards, which lets the same
    // layout appear twice side by side but not inside itself.
    return nested != nullptr && path.size() < static_cast<std::size_t>(kMaxLayoutNesting) &&
           std::find(path.begin(), path.end(), nested) == path.end();
}

// Each type keeps its stretch flags in a different word; -1 marks the types that do not stretch,
// such as sprites and nested layouts.
int StretchWordOf(int type) {
    switch (type) {
        case kLayoutTextBox:
            return w::kTextStretch;
        case kLayoutBox:
            return w::kBoxStretch;
        case kLayoutColourBox:
        case kLayoutFrame:
            return w::kColourStretch;
        case kLayoutTouchZone:
            return w::kZoneStretch;
        default:
            return -1;
    }
}

// -1 marks types without a visible word, such as text boxes; touch zones have an enabled word
// instead.
int VisibleWordOf(int type) {
    switch (type) {
        case kLayoutSprite:
            return w::kSpriteVisible;
        case kLayoutColourBox:
        case kLayoutFrame:
            return w::kColourVisible;
        case kLayoutNested:
            return w::kNestedVisible;
        default:
            return -1;
    }
}

// Each part is cut to its low 8 bits, not clamped: 256 becomes 0 and -1 becomes 255.
std::uint32_t Argb(int a, int r, int g, int b) {
    return (static_cast<std::uint32_t>(a & 0xFF) << 24) | (static_cast<std::uint32_t>(r & 0xFF) << 16) |
           (static_cast<std::uint32_t>(g & 0xFF) << 8) | static_cast<std::uint32_t>(b & 0xFF);
}

// 0 and any unknown value give no flag, which leaves the text at the top; HorizontalFlag does the
// same for the left.
std::uint32_t VerticalFlag(int alignment) {
    return alignment == 1 ? kTextMiddle : alignment == 2 ? kTextBottom : 0;
}

std::uint32_t HorizontalFlag(int alignment) {
    return alignment == 1 ? kTextCentre : alignment == 2 ? kTextRight : 0;
}

// Whether drawing is clipped now; if so, the clip rectangle (x, y, width,
// height) into `clip`, as the drawn texts' and pictures' records keep it.
bool CopyClip(float clip[4]) {
    if (!kesto::Pellis::ASprite::IsClipping()) return false;
    const kesto::core::Rectf rect = kesto::Pellis::ASprite::GetClip();
    clip[0] = rect.min.x;
    clip[1] = rect.min.y;
    clip[2] = rect.GetWidth();
    clip[3] = rect.GetHeight();
    return true;
}

}  // namespace

// One text element's words, gathered by DrawTextLine for DrawTextInBox and Record. The position
// already includes the layout's offset, but x, y, w and h are still unscaled layout units, whereas
// `size` already includes the layout's scale; scaling it again would draw the text too small or
// too large.
struct GUILayout::TextBox {
    float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
    int vAlign = 0, hAlign = 0;
    std::string font;
    bool resetColour = false;
    int lineVAlign = 0, lineHAlign = 0;
    int anchor = 0;
    std::uint32_t colour = 0, colour2 = 0;
    float size = 1.0f;
    bool shrink = false;
    bool halfWidthFit = false;
    int element = 0;
};

// The scale is taken from the current screen at this moment, so the screen has to be set up before
// the layout is made.
GUILayout::GUILayout() : m_scale(GetUIScale()) {}

GUILayout::~GUILayout() = default;

// Reads the whole stream into memory and parses it there. Refused data leaves the layout empty,
// not with its former records, so a caller that ignores the result gets a layout that draws
// nothing.
bool GUILayout::Load(kesto::stream::IStream& stream) {
    stream.Start();
    std::vector<std::uint8_t> bytes(stream.Size());
    stream.SeekBeg(0);
    const std::uint32_t read =
        bytes.empty() ? 0 : stream.Read(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    stream.SeekBeg(0);
    stream.Finish();
    // A short read must not leave zero bytes at the end, which the parser would take as data.
    bytes.resize(read);
    std::vector<LayoutRecord> records;
    std::string error;
    if (!ReadLayoutRecords(bytes.data(), bytes.size(), records, error)) {
        std::fprintf(stderr, "layout %s refused: %s\n", stream.GetName().c_str(), error.c_str());
        SetRecords({});
        return false;
    }
    SetRecords(std::move(records));
    return true;
}

void GUILayout::SetRecords(std::vector<LayoutRecord> records) {
    m_loaded = std::move(records);
    for (LayoutRecord& record : m_loaded) {
        // Written into m_loaded, not just the working copy, so that ResetElement also rewinds an
        // animated sprite to its first frame. Still sprites, with a negative animation, keep the
        // frame they were given.
        if (record[kLayoutWordType] == kLayoutSprite && record[w::kSpriteAnim] >= 0)
            record[w::kSpriteFrame] = 0;
    }
    // The working records and the colours must have the size of m_loaded before the reset below,
    // which indexes by element. All colours start white, which leaves sprites untinted.
    m_records = m_loaded;
    m_colours.assign(m_loaded.size(), 0xFFFFFFFFu);
    m_clipElement = 0;
    ResetAndRebuildZones();
}

void GUILayout::ResetAndRebuildZones() {
    // Elements first, zones second: the zone rectangles are computed from positions and sizes that
    // the stretch may change.
    for (int e = 0; e < GetElementCount(); ++e) ResetElement(e);
    RebuildTouchZones();
}

void GUILayout::ResetElement(int element) {
    if (!IsElement(element)) return;
    // The loaded words must be copied back before stretching, because stretching adds to the
    // current size; run twice on the same words it would widen the element twice. The element's
    // colour is kept, and zone rectangles are not rebuilt here.
    m_records[element] = m_loaded[element];
    ApplyScreenStretch(element);
}

void GUILayout::ResetElementPosition(int element) {
    if (!IsElement(element)) return;
    // The values are those from before the screen stretch. Size, visibility and the other words
    // keep their current state.
    const LayoutRecord& loaded = m_loaded[element];
    for (int word : {kLayoutWordX, kLayoutWordY})
        if (static_cast<std::size_t>(word) < loaded.size()) SetWord(element, word, loaded[word]);
}

// Widens an element by the space the screen has beyond the reference size. The two low flag bits
// choose the side: 2 grows to the right, 1 to the left, 3 half to each. With 200 units to spare, x
// 100 and width 300 become 100 and 500, -100 and 500, or 0 and 500. Bits 4 and 8 do the same for
// up and down, 12 for both.
void GUILayout::ApplyScreenStretch(int element) {
    const LayoutScreen& screen = LayoutScreen::Current();
    const int flagWord = StretchWordOf(GetType(element));
    if (screen.exact || flagWord < 0) return;
    const int flags = GetWord(element, flagWord);
    if (flags == 0) return;
    float x = m_offsetX + static_cast<float>(GetWord(element, kLayoutWordX));
    float y = m_offsetY + static_cast<float>(GetWord(element, kLayoutWordY));
    // Words 5 and 6 are width and height in every stretchable type.
    float width = static_cast<float>(GetWord(element, 5));
    float height = static_cast<float>(GetWord(element, 6));
    const float o = screen.width - kLayoutReferenceWidth;
    const float t = screen.height - kLayoutReferenceHeight;
    const int h = flags & 3;
    if (h == 3) x -= o / 2.0f;
    if (h == 1) x -= o;
    if (h != 0) width += o;
    const int v = flags & 12;
    if (v == 12) y -= t / 2.0f;
    if (v == 4) y -= t;
    if (v != 0) height += t;
    // The cast drops fractions toward zero, so half of an odd surplus loses its half unit.
    SetWord(element, kLayoutWordX, static_cast<int>(x));
    SetWord(element, kLayoutWordY, static_cast<int>(y));
    SetWord(element, 5, static_cast<int>(width));
    SetWord(element, 6, static_cast<int>(height));
}

// A missing element or a word beyond the record reads as 0. Callers lean on this: they pass -1 for
// "no such word", and records differ in length by type, without checks of their own.
int GUILayout::GetWord(int element, int word) const {
    if (!IsElement(element) || word < 0 || static_cast<std::size_t>(word) >= m_records[element].size())
        return 0;
    return m_records[element][word];
}

int GUILayout::GetLoadedWord(int element, int word) const {
    if (!IsElement(element) || word < 0 || static_cast<std::size_t>(word) >= m_loaded[element].size())
        return 0;
    return m_loaded[element][word];
}

// Clamps so that a large value cannot wrap to the other sign: 40000 is stored as 32767. A word
// beyond the record is dropped; the record does not grow.
void GUILayout::SetWord(int element, int word, int value) {
    if (!IsElement(element) || word < 0 || static_cast<std::size_t>(word) >= m_records[element].size())
        return;
    m_records[element][word] = static_cast<std::int16_t>(std::clamp(value, -32768, 32767));
}

// Points into the working record, so it must not be kept across SetRecords. Writing through it
// skips SetWord's length check and clamping; GetElementWordCount gives the limit.
std::int16_t* GUILayout::GetElement(int element) {
    return IsElement(element) ? m_records[element].data() : nullptr;
}

int GUILayout::GetElementWordCount(int element) const {
    return IsElement(element) ? static_cast<int>(m_records[element].size()) : 0;
}

// The lowest element index wins when an id occurs twice. Each record must be long enough to hold
// its id word, which is read without a check.
int GUILayout::FindElementById(int id) const {
    for (int e = 0; e < GetElementCount(); ++e) {
        if (m_records[e][kLayoutWordId] == id) return e;
    }
    return -1;
}

std::uint32_t GUILayout::GetElementColour(int element) const {
    return IsElement(element) ? m_colours[element] : 0;
}

void GUILayout::SetElementColour(int element, std::uint32_t argb) {
    if (IsElement(element)) m_colours[element] = argb;
}

// Fills four parallel lists that share the zone number as index, so an entry must be added to all
// of them together. Zone numbers follow the element order, with a nested layout's zones inserted
// where it is included. The rectangles are cached: after changing a zone's position, size or
// anchor words, call this again.
void GUILayout::RebuildTouchZones() {
    m_zoneRects.clear();
    m_zoneSilent.clear();
    m_zoneElements.clear();
    m_zoneLayouts.clear();
    std::vector<const GUILayout*> path{this};
    RebuildZonesInto(*this, path);
}

// Runs on each layout in turn but appends to `owner`, so the outermost layout ends up with all
// zones while each nested one keeps its own lists.
void GUILayout::RebuildZonesInto(GUILayout& owner, std::vector<const GUILayout*>& path) {
    const LayoutScreen& screen = LayoutScreen::Current();
    for (int e = 0; e < GetElementCount(); ++e) {
        const int type = GetType(e);
        if (type == kLayoutTouchZone) {
            const kesto::core::Vector2f anchor = screen.GetAnchor(GetWord(e, w::kZoneAnchor));
            ZoneRect rect;
            // The layout's offset is left out here and added by HitTestZone, so moving a whole
            // layout needs no rebuild.
            rect.left = m_scale * static_cast<float>(GetWord(e, kLayoutWordX)) + anchor.x;
            rect.top = m_scale * static_cast<float>(GetWord(e, kLayoutWordY)) + anchor.y;
            rect.right = rect.left + m_scale * static_cast<float>(GetWord(e, w::kZoneWidth));
            rect.bottom = rect.top + m_scale * static_cast<float>(GetWord(e, w::kZoneHeight));
            owner.m_zoneRects.push_back(rect);
            owner.m_zoneSilent.push_back(GetWord(e, w::kZoneSilent));
            owner.m_zoneElements.push_back(e);
            owner.m_zoneLayouts.push_back(this);
        } else if (type == kLayoutNested) {
            // The nested element's visible word is not consulted, so the zones of a hidden nested
            // layout are listed too.
            GUILayout* nested = NestedLayout(GetWord(e, w::kNestedLayout));
            if (!CanEnter(nested, path)) continue;
            path.push_back(nested);
            nested->RebuildZonesInto(owner, path);
            path.pop_back();
        }
    }
}

// The index counts within the layout that GetZoneLayout gives for the same zone, which for a
// nested zone is not this one. Use the two together.
int GUILayout::GetZoneElementIndex(int zone) const {
    return zone >= 0 && zone < GetZoneCount() ? m_zoneElements[zone] : -1;
}

GUILayout* GUILayout::GetZoneLayout(int zone) const {
    return zone >= 0 && zone < GetZoneCount() ? m_zoneLayouts[zone] : nullptr;
}

bool GUILayout::IsZoneSilent(int zone) const {
    return zone >= 0 && zone < GetZoneCount() && m_zoneSilent[zone] == 1;
}

GUILayout::ZoneRect GUILayout::GetZoneRect(int zone) const {
    return zone >= 0 && zone < GetZoneCount() ? m_zoneRects[zone] : ZoneRect();
}

bool GUILayout::HitTestZone(int zone, float x, float y) const {
    const GUILayout* layout = GetZoneLayout(zone);
    // The enabled word is read live from the owning layout, so switching a zone on or off takes
    // effect without a rebuild. Just the value 1 counts as enabled.
    if (layout == nullptr || layout->GetWord(m_zoneElements[zone], w::kZoneEnabled) != 1) return false;
    const ZoneRect& r = m_zoneRects[zone];
    const float ox = layout->m_scale * layout->m_offsetX;
    const float oy = layout->m_scale * layout->m_offsetY;
    // Edges belong to the zone on all four sides, so two zones that touch both hold a point on
    // their common edge. With scale 2 and offset 10, a cached range of 40 to 140 is hit from 60 to
    // 160.
    return ox + r.left <= x && x <= ox + r.right && oy + r.top <= y && y <= oy + r.bottom;
}

void GUILayout::SetVisibleById(int id, bool visible) {
    const int e = FindElementById(id);
    const int word = VisibleWordOf(GetType(e));
    // An unknown id, or an element whose type has no visible word, changes nothing.
    if (e >= 0 && word >= 0) SetWord(e, word, visible ? 1 : 0);
}

// A button is a touch zone that names two pictures by id, and pressing swaps which one is visible.
// An id of 0 or less means there is no such picture. The ids are looked up in this layout, so a
// nested zone's button must be changed through its own layout.
void GUILayout::SetButtonPressed(int element, bool pressed) {
    if (GetType(element) != kLayoutTouchZone || !IsElement(element)) return;
    const int normal = GetWord(element, w::kZoneNormalId);
    const int down = GetWord(element, w::kZonePressedId);
    if (normal > 0) SetVisibleById(normal, !pressed);
    if (down > 0) SetVisibleById(down, pressed);
}

void GUILayout::ResetPressedButtons() {
    for (int zone = 0; zone < GetZoneCount(); ++zone) {
        // Works through the zone lists, so nested layouts are covered; each call goes to the
        // owning layout because the element index and the picture ids belong to it.
        GUILayout* layout = m_zoneLayouts[zone];
        const int e = m_zoneElements[zone];
        if (layout->GetWord(e, w::kZoneResettable) != 0) layout->SetButtonPressed(e, false);
    }
}

void GUILayout::SetButtonVisible(int element, bool shown) {
    if (GetType(element) != kLayoutTouchZone || !IsElement(element)) return;
    const int normal = GetWord(element, w::kZoneNormalId);
    const int down = GetWord(element, w::kZonePressedId);
    // Showing brings back the normal picture alone, while hiding removes both; the pressed one
    // would otherwise stay on screen if the button vanished during a press. The zone is disabled
    // with its pictures, so a hidden button takes no touches.
    if (normal > 0) SetVisibleById(normal, shown);
    if (!shown && down > 0) SetVisibleById(down, false);
    SetWord(element, w::kZoneEnabled, shown ? 1 : 0);
}

void GUILayout::SetElementShown(int element, bool shown) {
    switch (GetType(element)) {
        case kLayoutSprite:
            SetWord(element, w::kSpriteVisible, shown ? 1 : 0);
            break;
        case kLayoutColourBox:
        case kLayoutFrame:
            SetWord(element, w::kColourVisible, shown ? 1 : 0);
            break;
        case kLayoutTouchZone:
            SetButtonVisible(element, shown);
            break;
        // Text boxes, plain boxes and nested layouts are left as they are.
        default:
            break;
    }
}

void GUILayout::SetElementEnabled(int element, int value) {
    // The type is not tested, and the same word number may mean something else in another type, so
    // pass touch zones.
    SetWord(element, w::kZoneEnabled, value);
}

bool GUILayout::IsElementEnabled(int element) const {
    return GetWord(element, w::kZoneEnabled) != 0;
}

void GUILayout::SetAllZonesEnabled(int value) {
    for (int e = 0; e < GetElementCount(); ++e) {
        // Covers this layout's own zones; nested layouts keep theirs. The value is stored as
        // given, and HitTestZone accepts 1 alone.
        if (GetType(e) == kLayoutTouchZone) SetWord(e, w::kZoneEnabled, value);
    }
}

void GUILayout::RoundPosition(float x, float y) {
    // Rounds halves upward to whole layout units: 10.5 becomes 11 and -1.5 becomes -1.
    m_offsetX = std::floor(x + 0.5f);
    m_offsetY = std::floor(y + 0.5f);
}

void GUILayout::SetElementPosition(int element, float x, float y) {
    // Fractions are cut off, so 10.9 is stored as 10. For a touch zone the cached rectangle stays
    // as it was until RebuildTouchZones.
    SetWord(element, kLayoutWordX, static_cast<int>(x));
    SetWord(element, kLayoutWordY, static_cast<int>(y));
}

void GUILayout::OffsetElement(int element, float dx, float dy) {
    SetWord(element, kLayoutWordX,
            static_cast<int>(m_offsetX + static_cast<float>(GetWord(element, kLayoutWordX)) + dx));
    SetWord(element, kLayoutWordY,
            static_cast<int>(m_offsetY + static_cast<float>(GetWord(element, kLayoutWordY)) + dy));
}

void GUILayout::OffsetAllElements(float dx, float dy) {
    for (int e = 0; e < GetElementCount(); ++e) OffsetElement(e, dx, dy);
}

// -1 marks types without an anchor, such as nested layouts; GetWord turns it into anchor 0.
int GUILayout::AnchorWordOf(int type) const {
    switch (type) {
        case kLayoutSprite:
            return w::kSpriteAnchor;
        case kLayoutTextBox:
            return w::kTextAnchor;
        case kLayoutBox:
            return w::kBoxAnchor;
        case kLayoutColourBox:
        case kLayoutFrame:
            return w::kColourAnchor;
        case kLayoutTouchZone:
            return w::kZoneAnchor;
        default:
            return -1;
    }
}

void GUILayout::SetAllElementsAnchor(int anchor) {
    for (int e = 0; e < GetElementCount(); ++e) {
        const int word = AnchorWordOf(GetType(e));
        if (word >= 0) SetWord(e, word, anchor);
    }
}

int GUILayout::GetElementAnchor(int element) const {
    const int type = GetType(element);
    // Sprites answer 0 here although they have an anchor word; RenderSpriteElement reads that word
    // directly.
    if (type == kLayoutSprite) return 0;
    const int word = AnchorWordOf(type);
    return word >= 0 ? GetWord(element, word) : 0;
}

// The basic step from layout units to pixels. The anchor is added after scaling, as it is already
// in pixels: x 200 at scale 0.5 with an anchor of 300 gives 400. The layout's offset is not
// included; callers add it to x and y beforehand.
void GUILayout::GetScreenPoint(float x, float y, int anchor, float scale, float& outX, float& outY) {
    const kesto::core::Vector2f a = LayoutScreen::Current().GetAnchor(anchor);
    outX = scale * x + a.x;
    outY = scale * y + a.y;
}

void GUILayout::GetScreenPosition(float x, float y, int anchor, float& outX, float& outY) const {
    GetScreenPoint(x, y, anchor, m_scale, outX, outY);
}

// Gives x, y, width and height, unlike ScaleRectToScreen, which gives four edges; the anchor
// therefore moves the first two values but not the size.
void GUILayout::GetScreenRect(float x, float y, float width, float height, int anchor, float out[4]) const {
    const kesto::core::Vector2f a = LayoutScreen::Current().GetAnchor(anchor);
    out[0] = m_scale * x + a.x;
    out[1] = m_scale * y + a.y;
    out[2] = m_scale * width;
    out[3] = m_scale * height;
}

bool GUILayout::GetElementRect(int element, float dx, float dy, float out[4]) const {
    const int type = GetType(element);
    const bool sized =
        type == kLayoutTextBox || type == kLayoutBox || IsFilledBox(type) || type == kLayoutTouchZone;
    // On false `out` is left untouched, so callers must test the result before using it. That
    // happens for types without a size, such as sprites, and for a width or height of 0 or less.
    if (!IsElement(element) || !sized) return false;
    // Width and height are the first two parameter words of all four types.
    const int width = GetWord(element, w::kBoxWidth);
    const int height = GetWord(element, w::kBoxHeight);
    if (width <= 0 || height <= 0) return false;
    GetScreenRect(m_offsetX + static_cast<float>(GetWord(element, kLayoutWordX)) + dx,
                  m_offsetY + static_cast<float>(GetWord(element, kLayoutWordY)) + dy,
                  static_cast<float>(width), static_cast<float>(height), GetWord(element, AnchorWordOf(type)),
                  out);
    return true;
}

void GUILayout::ScaleRectToScreen(float left, float top, float right, float bottom, int anchor,
                                  float out[4]) const {
    const kesto::core::Vector2f a = LayoutScreen::Current().GetAnchor(anchor);
    // All four values are positions, so each gets the anchor.
    out[0] = m_scale * left + a.x;
    out[1] = m_scale * top + a.y;
    out[2] = m_scale * right + a.x;
    out[3] = m_scale * bottom + a.y;
}

float GUILayout::GetUIScale() {
    return LayoutScreen::Current().GetUIScale();
}

void GUILayout::Render() {
    if (!g_layoutsVisible || m_records.empty()) return;
    // The path starts with this layout, so one that includes itself is not entered again.
    std::vector<const GUILayout*> path{this};
    RenderNested(path);
}

// Elements are drawn in index order, so later ones cover earlier ones. Text boxes, plain boxes and
// touch zones draw nothing here; texts come from separate DrawText calls. A nested layout uses its
// own offset, scale and alpha, not those of the layout around it.
void GUILayout::RenderNested(std::vector<const GUILayout*>& path) {
    // A picture may be fitted once and then shown for many frames, so the remembered ones are
    // reported again on each render.
    for (const FittedPicture& fitted : m_fitted) RecordFitted(fitted);
    for (int e = 0; e < GetElementCount(); ++e) {
        const int type = GetType(e);
        if (type == kLayoutNested && GetWord(e, w::kNestedVisible) != 0) {
            GUILayout* nested = NestedLayout(GetWord(e, w::kNestedLayout));
            if (!CanEnter(nested, path)) continue;
            path.push_back(nested);
            nested->RenderNested(path);
            path.pop_back();
        } else if (IsFilledBox(type) && GetWord(e, w::kColourVisible) != 0) {
            RenderColourBox(e);
        } else if (type == kLayoutSprite && GetWord(e, w::kSpriteVisible) != 0) {
            // The sprite's alpha times the layout's replaces the alpha byte of the element's
            // colour: 255 at a layout alpha of 0.5 gives 127. Only the red, green and blue of
            // SetElementColour matter here.
            const int alpha = static_cast<int>(m_alpha * static_cast<float>(GetWord(e, w::kSpriteAlpha)));
            const std::uint32_t colour =
                (m_colours[e] & 0x00FFFFFFu) | (static_cast<std::uint32_t>(alpha & 0xFF) << 24);
            RenderSpriteElement(e, 0.0f, 0.0f, colour);
        }
    }
}

void GUILayout::RenderSpriteElement(int element, float dx, float dy, std::uint32_t colour) {
    if (GetType(element) != kLayoutSprite || !IsElement(element)) return;
    ILayoutCanvas& canvas = Canvas();
    bool clipped = false;
    const int clipId = GetWord(element, w::kSpriteClipId);
    // The clip is named by id, not by element index; 0 or an id that is not found means no clip.
    if (clipId > 0) {
        const int clip = FindElementById(clipId);
        if (clip >= 0) {
            SetClipToElement(clip);
            clipped = true;
        }
    }
    const int slot = GetWord(element, w::kSpriteSlot);
    if (canvas.HasSprite(slot)) {
        LayoutSpritePaint paint;
        paint.slot = slot;
        // Some sprites are to be shown at half their scale: on a layout of scale 1 they are
        // painted at 0.5.
        paint.scale = m_scale * (canvas.IsHalfScaleSprite(slot) ? 0.5f : 1.0f);
        paint.option = GetWord(element, w::kSpriteOption);
        paint.colour = colour;
        const kesto::core::Vector2f anchor =
            LayoutScreen::Current().GetAnchor(GetWord(element, w::kSpriteAnchor));
        paint.x = m_scale * (dx + m_offsetX + static_cast<float>(GetWord(element, kLayoutWordX))) + anchor.x;
        paint.y = m_scale * (dy + m_offsetY + static_cast<float>(GetWord(element, kLayoutWordY))) + anchor.y;
        const int anim = GetWord(element, w::kSpriteAnim);
        paint.frame = GetWord(element, w::kSpriteFrame);
        bool painted = true;
        // A negative animation means a still picture, whose frame must exist in the sprite.
        // Otherwise the frame word counts steps within the animation, so the sprite's frame count
        // is no limit for it.
        if (anim < 0) {
            painted = paint.frame >= 0 && paint.frame < canvas.GetFrameCount(slot);
            if (painted) canvas.PaintSprite(paint);
        } else {
            // The play-once flags share the word with the animation number and must be masked off
            // before it reaches the canvas.
            paint.animation = anim & ~(kLayoutAnimOnce | kLayoutAnimOnceHide);
            canvas.PaintSprite(paint);
        }
        GUIMgr* mgr = GUIMgr::GetInstance();
        if (painted && mgr != nullptr && mgr->IsRecordingTexts()) RecordSprite(*mgr, canvas, paint, element);
    }
    // Removes the clip set above. A clip the caller had set earlier is not put back, so a caller
    // that still needs one sets it again.
    if (clipped) {
        m_clipElement = 0;
        canvas.ResetClip();
    }
}

void GUILayout::RenderElementAt(int element, float dx, float dy, std::uint32_t colour) {
    // A frame takes its tint from its own colour words, so `colour` reaches sprites alone. A plain
    // colour box ends in RenderSpriteElement, which rejects its type, and so draws nothing.
    if (GetType(element) == kLayoutFrame)
        RenderColourBox(element, dx, dy);
    else
        RenderSpriteElement(element, dx, dy, colour);
}

void GUILayout::RenderColourBox(int element, float dx, float dy) {
    if (!IsFilledBox(GetType(element)) || !IsElement(element)) return;
    const int alpha = GetWord(element, w::kColourAlpha);
    if (alpha == 0) return;
    const kesto::core::Vector2f anchor =
        LayoutScreen::Current().GetAnchor(GetWord(element, w::kColourAnchor));
    const float x =
        m_scale * (dx + m_offsetX + static_cast<float>(GetWord(element, kLayoutWordX))) + anchor.x;
    const float y =
        m_scale * (dy + m_offsetY + static_cast<float>(GetWord(element, kLayoutWordY))) + anchor.y;
    const float width = m_scale * static_cast<float>(GetWord(element, w::kColourWidth));
    const float height = m_scale * static_cast<float>(GetWord(element, w::kColourHeight));
    if (GetType(element) == kLayoutFrame) {
        LayoutSpritePaint paint;
        paint.slot = GetWord(element, w::kFrameSlot);
        paint.frame = GetWord(element, w::kFrameFrame);
        paint.x = x;
        paint.y = y;
        paint.scale = m_scale;
        // The frame tinted by the box's colour: the test set's white placeholders
        // take the box's colour; the play set's layouts leave their frames white.
        paint.colour = Argb(alpha, GetWord(element, w::kColourRed), GetWord(element, w::kColourGreen),
                            GetWord(element, w::kColourBlue));
        const float border = static_cast<float>(GetWord(element, w::kFrameBorder));
        // When the canvas cannot paint the frame, control falls through to the plain quad, so the
        // box still shows in its colour.
        if (Canvas().PaintFramed(paint, width, height, border)) {
            const int icon = GetWord(element, w::kFrameIcon);
            if (icon >= 0) {
                const float side =
                    m_scale * std::min(28.0f, static_cast<float>(GetWord(element, w::kColourHeight)) - 12.0f);
                if (side <= 0.0f) return;
                paint.frame = icon;
                paint.x = x + 6.0f * m_scale;
                paint.y = y + (height - side) / 2.0f;
                Canvas().PaintFramed(paint, side, side, 0.0f);
            }
            return;
        }
    }
    // The corners run around the box from the top left; crossing two of them would twist the quad.
    const kesto::core::Vector2f corners[4] = {
        {x, y}, {x + width, y}, {x + width, y + height}, {x, y + height}};
    Canvas().DrawColourQuad(corners,
                            Argb(alpha, GetWord(element, w::kColourRed), GetWord(element, w::kColourGreen),
                                 GetWord(element, w::kColourBlue)));
}

void GUILayout::RenderButtonSprites(int zoneElement, float dx, float dy, std::uint32_t colour) {
    if (GetType(zoneElement) != kLayoutTouchZone || !IsElement(zoneElement)) return;
    for (int word : {w::kZoneNormalId, w::kZonePressedId}) {
        const int id = GetWord(zoneElement, word);
        if (id <= 0) continue;
        const int e = FindElementById(id);
        // SetButtonPressed keeps one of the two pictures visible, so this draws the button in its
        // present state, moved by (dx, dy).
        if (e >= 0 && GetWord(e, w::kSpriteVisible) != 0) RenderSpriteElement(e, dx, dy, colour);
    }
}

// Advances this layout's own sprites by at most one frame per call, keeping frame and timer in the
// element's words. Nested layouts are not reached from here and need their own call.
void GUILayout::UpdateAnimations(int elapsedMs) {
    ILayoutCanvas& canvas = Canvas();
    for (int e = 0; e < GetElementCount(); ++e) {
        if (GetType(e) != kLayoutSprite) continue;
        const int anim = GetWord(e, w::kSpriteAnim);
        if (anim < 0) continue;
        const int slot = GetWord(e, w::kSpriteSlot);
        const int plain = anim & ~(kLayoutAnimOnce | kLayoutAnimOnceHide);
        const int count = canvas.GetAFrameCount(slot, plain);
        const int frame = GetWord(e, w::kSpriteFrame);
        const int timer = GetWord(e, w::kSpriteFrameTime);
        // A play-once animation is over when it reaches its last frame, not after that frame's
        // time has passed. A sprite without frames counts as over at once.
        if ((anim & (kLayoutAnimOnce | kLayoutAnimOnceHide)) != 0 && frame >= count - 1) {
            SetWord(e, w::kSpriteAnimDone, 1);
            // With both flags set, plain play-once wins and the sprite stays visible on its last
            // frame.
            if ((anim & kLayoutAnimOnce) == 0) SetWord(e, w::kSpriteVisible, 0);
            // The timer keeps running after the end and so tells how long the last frame has been
            // up, until SetWord's clamp stops it at 32767 milliseconds.
            SetWord(e, w::kSpriteFrameTime, timer + elapsedMs);
            continue;
        }
        // Keeps the modulo below from dividing by zero.
        if (count <= 0) continue;
        int t = timer + elapsedMs;
        // Frame times count units of 33 milliseconds, so a time of 3 lasts 99. Time beyond that is
        // dropped, not carried over: with a time of 1, a step of 50 advances one frame and
        // restarts at 0.
        if (t >= canvas.GetAFrameTime(slot, plain, frame) * 33) {
            SetWord(e, w::kSpriteFrame, (frame + 1) % count);
            t = 0;
        }
        SetWord(e, w::kSpriteFrameTime, t);
    }
}

void GUILayout::SetClipToElement(int element) {
    if (!IsElement(element)) return;
    // Remembered so that code which changes the clip for a moment can ask for the element and set
    // it again afterwards.
    m_clipElement = element;
    float x = static_cast<float>(GetWord(element, kLayoutWordX));
    float y = static_cast<float>(GetWord(element, kLayoutWordY));
    float width = static_cast<float>(GetWord(element, 5));
    float height = static_cast<float>(GetWord(element, 6));
    // At a scale of practically 1 the values pass unchanged, so whole numbers stay exact.
    if (std::fabs(m_scale - 1.0f) > 0.0005f) {
        x *= m_scale;
        y *= m_scale;
        width *= m_scale;
        height *= m_scale;
    }
    Canvas().SetClip(x, y, width, height, GetWord(element, w::kBoxAnchor));
}

// Takes any rectangle in layout units and leaves m_clipElement alone, which is how
// GUIAutoScrollText can restore the clip after its own.
void GUILayout::SetClipRect(float x, float y, float width, float height, int anchor) {
    if (std::fabs(m_scale - 1.0f) > 0.0005f) {
        x *= m_scale;
        y *= m_scale;
        width *= m_scale;
        height *= m_scale;
    }
    Canvas().SetClip(x, y, width, height, anchor);
}

IFontText& GUILayout::GetFonts() {
    GUIMgr* mgr = GUIMgr::GetInstance();
    return mgr != nullptr ? mgr->GetSession().fontText : NullFontText();
}

std::string GUILayout::GetFontName(int slot) {
    // There are three font slots, 0 to 2; any other gives an empty name. The name depends on the
    // language as well, so it is asked for at each use and not stored.
    if (slot < 0 || slot > 2) return std::string();
    StringMgr* strings = StringMgr::GetInstance();
    return GetFonts().GetFontName(slot, strings != nullptr ? strings->GetLanguage() : 0);
}

void GUILayout::DrawText(const std::string& text, int element, float dx, float dy, bool halfWidthFit,
                         std::uint32_t colourMask) {
    if (GetType(element) != kLayoutTextBox || !IsElement(element)) return;
    // Wrapped text ignores halfWidthFit and colourMask; these reach the one-line path alone.
    if (GetWord(element, w::kTextWrap) == 1) {
        DrawWrappedText(text, element, dx, dy);
    } else {
        DrawTextLine(text, element, nullptr, dx, dy, halfWidthFit, colourMask);
    }
}

void GUILayout::DrawWrappedText(const std::string& text, int element, float dx, float dy) {
    TextLines lines;
    // Without a known font there are no lines to place, so nothing is drawn.
    if (WrapTextInElement(text, element, lines))
        DrawTextLine(text, element, &lines, dx, dy, false, 0xFFFFFFFFu);
}

bool GUILayout::WrapTextInElement(const std::string& text, int element, TextLines& lines) {
    if (GetType(element) != kLayoutTextBox || !IsElement(element)) return false;
    IFontText& fonts = GetFonts();
    const std::string font = GetFontName(GetWord(element, w::kTextFont));
    if (!fonts.HasFont(font)) return false;
    // The size word is in thousandths: 1500 on a layout of scale 0.5 gives 0.75.
    float scale = static_cast<float>(GetWord(element, w::kTextSize)) / 1000.0f * m_scale;
    const bool smallSlot = GetWord(element, w::kTextFont) == 2 && !LayoutScreen::Current().highRes;
    if (!smallSlot) scale *= fonts.GetSizeFactor(font);
    if (scale < 0.01f) scale = 1.0f;
    // WrapText is not given a scale, so the font must have it set before the line breaks are
    // measured.
    fonts.SetFontScale(font, scale);
    StringMgr* strings = StringMgr::GetInstance();
    const bool anyCharacter = strings != nullptr && strings->GetLanguage() == 8;
    fonts.WrapText(text, static_cast<float>(GetWord(element, w::kTextWidth)) * m_scale, lines, font,
                   anyCharacter);
    return true;
}

void GUILayout::DrawTextLine(const std::string& text, int element, const TextLines* lines, float dx, float dy,
                             bool halfWidthFit, std::uint32_t colourMask) {
    if (GetType(element) != kLayoutTextBox || !IsElement(element)) return;
    const int slot = GetWord(element, w::kTextFont);
    // Font slot 2 is drawn at half size below high resolution.
    const float factor = slot == 2 && !LayoutScreen::Current().highRes ? 0.5f : 1.0f;
    TextBox box;
    box.x = dx + m_offsetX + static_cast<float>(GetWord(element, kLayoutWordX));
    box.y = dy + m_offsetY + static_cast<float>(GetWord(element, kLayoutWordY));
    box.w = static_cast<float>(GetWord(element, w::kTextWidth));
    box.h = static_cast<float>(GetWord(element, w::kTextHeight));
    box.vAlign = GetWord(element, w::kTextVAlign);
    box.hAlign = GetWord(element, w::kTextHAlign);
    box.font = GetFontName(slot);
    box.resetColour = GetWord(element, w::kTextResetColour) != 0;
    box.lineVAlign = GetWord(element, w::kTextLineVAlign);
    box.lineHAlign = GetWord(element, w::kTextLineHAlign);
    box.anchor = GetWord(element, w::kTextAnchor);
    // The mask is combined bit by bit, so it can clear bits but not add any: 0xFFFFFFFF changes
    // nothing, and 0x80FFFFFF turns an alpha of 0xFF into 0x80.
    box.colour = colourMask & Argb(GetWord(element, w::kTextAlpha), GetWord(element, w::kTextRed),
                                   GetWord(element, w::kTextGreen), GetWord(element, w::kTextBlue));
    box.colour2 = Argb(GetWord(element, w::kText2Alpha), GetWord(element, w::kText2Red),
                       GetWord(element, w::kText2Green), GetWord(element, w::kText2Blue));
    box.size = factor * m_scale * static_cast<float>(GetWord(element, w::kTextSize)) / 1000.0f;
    box.shrink = GetWord(element, w::kTextShrink) == 1;
    box.halfWidthFit = halfWidthFit;
    box.element = element;
    DrawTextInBox(text, box, lines);
}

// Turns the box into a drawing point, colour and size for the font. The steps build on each other:
// the alignment fixes the point, shrinking fixes the final size, and recording comes last because
// it needs both.
void GUILayout::DrawTextInBox(const std::string& text, const TextBox& box, const TextLines* lines) {
    if (text.empty()) return;
    IFontText& fonts = GetFonts();
    const kesto::core::Vector2f anchor = LayoutScreen::Current().GetAnchor(box.anchor);
    float x = m_scale * box.x + anchor.x;
    float y = m_scale * box.y + anchor.y;
    const float width = m_scale * box.w;
    const float height = m_scale * box.h;
    TextDraw draw;
    // One line gets the alignment point itself, and the flags make the font place it around that.
    // A wrapped block gets its top edge: 40 high in a box of 100, centred, it starts 50 - 20 = 30
    // below the box's top.
    if (box.vAlign == 1) {
        y += height / 2.0f;
        if (lines != nullptr) y -= lines->height / 2.0f;
    } else if (box.vAlign == 2) {
        y += height;
        if (lines != nullptr) y -= lines->height;
    } else if (box.vAlign != 0) {
        y = 0.0f;
    }
    if (box.hAlign == 1) {
        x += width / 2.0f;
    } else if (box.hAlign == 2) {
        x += width;
    } else if (box.hAlign != 0) {
        x = 0.0f;
    }
    draw.flags = VerticalFlag(box.vAlign) | HorizontalFlag(box.hAlign);
    draw.lineFlags = VerticalFlag(box.lineVAlign) | HorizontalFlag(box.lineHAlign);
    const std::uint32_t alpha =
        static_cast<std::uint32_t>(static_cast<float>(box.colour >> 24) * m_alpha) & 0xFF;
    draw.colour = (box.colour & 0x00FFFFFFu) | (alpha << 24);
    // The second colour takes over the first one's faded alpha, so both fade together. If its own
    // alpha byte is 0 it is passed on as it is, so that fading cannot switch it on.
    draw.colour2 = box.colour2 >= 0x1000000u ? (box.colour2 & 0x00FFFFFFu) | (alpha << 24) : box.colour2;
    draw.size = box.size;
    bool fitted = false;
    if (box.shrink) {
        // A wrapped text fits by its widest line, not by all its words on one.
        const auto widest = [&](float size) {
            if (lines == nullptr) return fonts.GetStringWidthScaled(box.font, text, 0xFFFF, size);
            float most = 0.0f;
            for (const std::string& l : lines->lines)
                most = std::max(most, fonts.GetStringWidthScaled(box.font, l, 0xFFFF, size));
            return most;
        };
        // Shrinking only ever reduces: a text that already fits keeps its size. The new size is
        // the box width divided by the width at size 1, so 200 over 400 gives 0.5, or 0.25 with
        // halfWidthFit. A natural width of 0 is left alone to avoid the division.
        const float measured = widest(draw.size);
        if (measured > width) {
            const float natural = widest(1.0f);
            if (natural > 0.0f) {
                draw.size = width / (natural * (box.halfWidthFit ? 2.0f : 1.0f));
                fitted = true;
            }
        }
    }
    draw.x = x;
    draw.y = y;
    if (lines != nullptr) {
        draw.maxHeight = std::min(height, lines->height);
        fonts.DrawWrappedText(box.font, *lines, draw);
    } else {
        // Set just when the text was really shrunk, since the size was halved in that case alone.
        draw.halfWidthFit = fitted && box.halfWidthFit;
        fonts.DrawString(box.font, text, draw);
    }
    if (box.resetColour) fonts.ResetFontColour(box.font);
    GUIMgr* mgr = GUIMgr::GetInstance();
    if (mgr != nullptr && mgr->IsRecordingTexts()) {
        Record(*mgr, fonts, text, box, lines, draw, m_scale * box.x + anchor.x, m_scale * box.y + anchor.y);
    }
}

// Reports two rectangles: `box`, the element's area, and `ink`, where the text itself lands. It
// measures with the size finally drawn, so a shrunken text is reported shrunken; halfWidthFit
// doubles the width again because that size was halved for it.
void GUILayout::Record(GUIMgr& mgr, IFontText& fonts, const std::string& text, const TextBox& box,
                       const TextLines* lines, const TextDraw& draw, float left, float top) const {
    DrawnText drawn;
    drawn.text = text;
    drawn.layout = mgr.FindLayoutIndex(this);
    drawn.element = box.element;
    drawn.box[0] = left;
    drawn.box[1] = top;
    drawn.box[2] = m_scale * box.w;
    drawn.box[3] = m_scale * box.h;
    const float line = fonts.GetLineHeightScaled(box.font, draw.size);
    float width = 0.0f;
    float height = line;
    if (lines != nullptr) {
        for (const std::string& l : lines->lines)
            width = std::max(width, fonts.GetStringWidthScaled(box.font, l, 0xFFFF, draw.size));
        height = draw.maxHeight;
    } else {
        width =
            fonts.GetStringWidthScaled(box.font, text, 0xFFFF, draw.size) * (draw.halfWidthFit ? 2.0f : 1.0f);
    }
    // Placed as the font places it at (x, y) by the box's alignment; a
    // wrapped block's y is already its top.
    float x = draw.x;
    float y = draw.y;
    // Undoes the alignment to find the left edge: centred at x 100 with a width of 40, the ink
    // starts at 80.
    if ((draw.flags & kTextCentre) != 0) {
        x -= width / 2.0f;
    } else if ((draw.flags & kTextRight) != 0) {
        x -= width;
    }
    if (lines == nullptr && (draw.flags & kTextMiddle) != 0) {
        y -= height / 2.0f;
    } else if (lines == nullptr && (draw.flags & kTextBottom) != 0) {
        y -= height;
    }
    drawn.ink[0] = x;
    drawn.ink[1] = y;
    drawn.ink[2] = width;
    drawn.ink[3] = height;
    drawn.size = line;
    drawn.clipped = CopyClip(drawn.clip);
    mgr.AddDrawnText(std::move(drawn));
}

void GUILayout::RecordSprite(GUIMgr& mgr, ILayoutCanvas& canvas, const LayoutSpritePaint& paint,
                             int element) const {
    const int frame =
        paint.animation < 0 ? paint.frame : canvas.GetAFrameFrame(paint.slot, paint.animation, paint.frame);
    const kesto::core::Rectf bounds = canvas.GetFrameModuleBounds(paint.slot, frame);
    // A frame without visible area is not reported.
    if (bounds.GetWidth() <= 0.0f || bounds.GetHeight() <= 0.0f) return;
    DrawnPicture picture;
    picture.kind = "sprite";
    picture.layout = mgr.FindLayoutIndex(this);
    picture.element = element;
    picture.slot = paint.slot;
    picture.frame = frame;
    const float sx = paint.scale * paint.stretchX, sy = paint.scale * paint.stretchY;
    // The frame's bounds may begin off its origin: painted at 100 with scale 0.5, bounds starting
    // at 4 put the left edge at 102.
    picture.rect[0] = paint.x + bounds.min.x * sx;
    picture.rect[1] = paint.y + bounds.min.y * sy;
    picture.rect[2] = bounds.GetWidth() * sx;
    picture.rect[3] = bounds.GetHeight() * sy;
    picture.clipped = CopyClip(picture.clip);
    mgr.AddDrawnPicture(std::move(picture));
}

void GUILayout::NoteFittedPicture(int element, const float rect[4]) const {
    // One entry per element, so fitting again replaces the old rectangle and later renders do not
    // report both.
    auto it = std::find_if(m_fitted.begin(), m_fitted.end(),
                           [element](const FittedPicture& f) { return f.element == element; });
    if (it == m_fitted.end()) it = m_fitted.insert(m_fitted.end(), FittedPicture{element, {}});
    std::copy(rect, rect + 4, it->rect);
    // Fitted while the window draws: drawn in this frame.
    RecordFitted(*it);
}

void GUILayout::RecordFitted(const FittedPicture& fitted) const {
    GUIMgr* mgr = GUIMgr::GetInstance();
    if (mgr == nullptr || !mgr->IsRecordingTexts()) return;
    DrawnPicture picture;
    picture.kind = "fitted";
    picture.layout = mgr->FindLayoutIndex(this);
    picture.element = fitted.element;
    std::copy(std::begin(fitted.rect), std::end(fitted.rect), picture.rect);
    mgr->AddDrawnPicture(std::move(picture));
}

void GUILayout::SetLayoutsVisible(bool visible) {
    g_layoutsVisible = visible;
}

bool GUILayout::AreLayoutsVisible() {
    return g_layoutsVisible;
}

void GUILayout::ResetForTests() {
    g_layoutsVisible = true;
}

void FitIntoElement(const GUILayout& layout, int element, SpritePlayer& player, float dx, float dy) {
    const int type = layout.GetType(element);
    const bool sized = type == 1 || type == 2 || type == 3 || type == 5;
    const float x = layout.GetOffsetX() + static_cast<float>(layout.GetWord(element, kLayoutWordX)) + dx;
    const float y = layout.GetOffsetY() + static_cast<float>(layout.GetWord(element, kLayoutWordY)) + dy;
    const float w = sized ? static_cast<float>(layout.GetWord(element, layout_word::kBoxWidth)) : 0.0f;
    const float h = sized ? static_cast<float>(layout.GetWord(element, layout_word::kBoxHeight)) : 0.0f;
    float r[4];
    // For a type without a size both corners coincide, and the player is fitted to a point at the
    // element's position.
    layout.ScaleRectToScreen(x, y, x + w, y + h, layout.GetElementAnchor(element), r);
    float largest = layout.GetScale();
    const int fit = type == kLayoutBox ? layout.GetWord(element, layout_word::kBoxFitScale) : 0;
    // The word is a percentage that changes the upper limit of the scale: 150 on a layout of scale
    // 0.5 allows 0.75. A value of 0 or less keeps the layout's scale as the limit.
    if (fit > 0) largest *= static_cast<float>(fit) / 100.0f;
    player.FitToRect(kesto::core::Rectf(r[0], r[1], r[2], r[3]), largest);
    // Must follow FitToRect, since it reads back where the player ended up, not the element's
    // rectangle.
    NoteFitted(layout, element, player);
}

// For a picture drawn now: it is reported once, with the current clip, and not remembered, so a
// caller repeats this for each frame. NoteFitted is the lasting counterpart.
void RecordDrawnPicture(const GUILayout& layout, int element, const float rect[4]) {
    GUIMgr* mgr = GUIMgr::GetInstance();
    if (mgr == nullptr || !mgr->IsRecordingTexts()) return;
    DrawnPicture picture;
    picture.kind = "fitted";
    picture.layout = mgr->FindLayoutIndex(&layout);
    picture.element = element;
    std::copy(rect, rect + 4, picture.rect);
    picture.clipped = CopyClip(picture.clip);
    mgr->AddDrawnPicture(std::move(picture));
}

void RecordDrawnPicture(const GUILayout& layout, int element, const SpritePlayer& player) {
    kesto::core::Rectf shown;
    player.GetScreenRect(shown);
    const float rect[4] = {shown.min.x, shown.min.y, shown.GetWidth(), shown.GetHeight()};
    // A player that covers no area is not reported.
    if (rect[2] > 0.0f && rect[3] > 0.0f) RecordDrawnPicture(layout, element, rect);
}

void NoteFitted(const GUILayout& layout, int element, const SpritePlayer& player) {
    kesto::core::Rectf shown;
    player.GetScreenRect(shown);
    const float rect[4] = {shown.min.x, shown.min.y, shown.GetWidth(), shown.GetHeight()};
    // An empty result is not stored, and an earlier rectangle for the element then stays in place.
    if (rect[2] > 0.0f && rect[3] > 0.0f) layout.NoteFittedPicture(element, rect);
}

}  // namespace game
