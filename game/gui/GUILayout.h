#pragma once
// GUILayout: one window layout in memory. Elements are the file's records,
// addressed by element index: the working records every window reads and
// writes, the loaded records they reset from, a colour per element, and the
// touch-zone tables built from the zone elements (nested layouts' zones
// included, each with its own layout). Coordinates are reference pixels of a
// 960 x 640 screen, scaled by the UI scale and moved by the screen anchors.
// Drawing goes through the canvas of GUIMgr; text through the font services.
// Element indexes from callers are checked: outside the layout, an operation
// does nothing and a query answers 0. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "game/gui/format/LayoutFile.h"

namespace kesto {
namespace stream {
class IStream;
}
}  // namespace kesto

namespace game {

class GUIMgr;
class ILayoutCanvas;
struct LayoutSpritePaint;
class IFontText;
class SpritePlayer;
struct TextDraw;
struct TextLines;

// Parameter words of the element types.
namespace layout_word {
// Sprite.
constexpr int kSpriteSlot = 5, kSpriteFrame = 6, kSpriteAnim = 7, kSpriteVisible = 8, kSpriteOption = 9,
              kSpriteAnimDone = 10, kSpriteFrameTime = 11, kSpriteClipId = 12, kSpriteAlpha = 13,
              kSpriteAnchor = 14;
// Text box.
constexpr int kTextWidth = 5, kTextHeight = 6, kTextVAlign = 7, kTextHAlign = 8, kTextFont = 9,
              kTextResetColour = 11, kTextLineVAlign = 17, kTextLineHAlign = 18, kTextAlpha = 19,
              kTextAnchor = 23, kTextStretch = 24, kTextRed = 25, kTextGreen = 26, kTextBlue = 27,
              kText2Alpha = 28, kText2Red = 29, kText2Green = 30, kText2Blue = 31, kTextSize = 32,
              kTextWrap = 33, kTextShrink = 34;
// Box. A tenth word (beyond the box's own, given as a layout's "words")
// lets a sprite fitted into the box grow to that many percent of the
// layout's scale; without it the sprite grows no larger than the layout's.
constexpr int kBoxWidth = 5, kBoxHeight = 6, kBoxAnchor = 7, kBoxStretch = 8, kBoxFitScale = 9;
// Colour box.
constexpr int kColourWidth = 5, kColourHeight = 6, kColourAlpha = 7, kColourRed = 8, kColourGreen = 9,
              kColourBlue = 10, kColourVisible = 11, kColourAnchor = 13, kColourStretch = 14;
// Framed box: the colour box's words, then its sprite slot, frame and the
// width of the border kept unstretched (reference pixels; 0: the whole frame
// stretched to the box), then a second frame (negative: none) drawn whole at
// the box's left, a square of its height less 6 reference pixels a side at
// most 28 across: the coin or ruby of a price written on the face.
constexpr int kFrameSlot = 12, kFrameFrame = 15, kFrameBorder = 16, kFrameIcon = 17;
// Nested layout.
constexpr int kNestedLayout = 5, kNestedVisible = 6;
// Touch zone.
constexpr int kZoneWidth = 5, kZoneHeight = 6, kZoneSilent = 7, kZoneAnchor = 8, kZoneEnabled = 9,
              kZoneResettable = 10, kZoneNormalId = 11, kZonePressedId = 12, kZoneStretch = 13;
}  // namespace layout_word

// Animation flags added to a sprite's animation word.
constexpr int kLayoutAnimOnce = 0x200;
constexpr int kLayoutAnimOnceHide = 0x400;
// Nested layouts are followed at most this deep.
constexpr int kMaxLayoutNesting = 8;

class GUILayout {
public:
    struct ZoneRect {
        float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    };

    // An empty layout at the current UI scale.
    GUILayout();
    ~GUILayout();
    GUILayout(const GUILayout&) = delete;
    GUILayout& operator=(const GUILayout&) = delete;

    // Reads the stream's records (see ReadLayoutRecords) and resets to them.
    // False, the layout left empty, for a malformed file.
    bool Load(kesto::stream::IStream& stream);
    // The same from records already read.
    void SetRecords(std::vector<LayoutRecord> records);

    // Every element back to its loaded record, then the zones rebuilt.
    void ResetAndRebuildZones();
    // One element back to its loaded record, then stretched to the screen.
    void ResetElement(int element);
    // Only its position back to the loaded one.
    void ResetElementPosition(int element);
    // Widths, heights and positions of stretchable elements to the screen.
    void ApplyScreenStretch(int element);

    // Element access. GetWord answers 0 outside the record; SetWord writes
    // only words inside it.
    int GetElementCount() const { return static_cast<int>(m_records.size()); }
    bool IsElement(int element) const { return element >= 0 && element < GetElementCount(); }
    int GetType(int element) const { return GetWord(element, kLayoutWordType); }
    int GetWord(int element, int word) const;
    void SetWord(int element, int word, int value);
    // The word as loaded, before any change or screen stretch; 0 outside the record.
    int GetLoadedWord(int element, int word) const;
    // The working record, for direct access; null outside the layout.
    std::int16_t* GetElement(int element);
    int GetElementWordCount(int element) const;
    // The first element with the id; -1 when none has it.
    int FindElementById(int id) const;
    std::uint32_t GetElementColour(int element) const;
    void SetElementColour(int element, std::uint32_t argb);

    // Touch zones.
    void RebuildTouchZones();
    int GetZoneCount() const { return static_cast<int>(m_zoneRects.size()); }
    // -1 for a zone outside the tables.
    int GetZoneElementIndex(int zone) const;
    // The layout the zone's element belongs to (this one or a nested one);
    // null for a zone outside the tables.
    GUILayout* GetZoneLayout(int zone) const;
    bool IsZoneSilent(int zone) const;
    // The zone's rectangle in screen pixels, without its layout's offset.
    ZoneRect GetZoneRect(int zone) const;
    // True when the zone's element is enabled (word 9 is 1) and the point is
    // inside its rectangle (bounds included) moved by its layout's offset.
    bool HitTestZone(int zone, float x, float y) const;

    // Buttons (touch-zone elements).
    void SetButtonPressed(int element, bool pressed);
    void ResetPressedButtons();
    void SetButtonVisible(int element, bool shown);
    // Shown or hidden as its type has it: sprites and colour boxes by their
    // visible word, touch zones as SetButtonVisible; other types stay as they are.
    void SetElementShown(int element, bool shown);
    void SetElementEnabled(int element, int value);
    bool IsElementEnabled(int element) const;
    void SetAllZonesEnabled(int value);

    // Positions and anchors.
    void RoundPosition(float x, float y);
    float GetOffsetX() const { return m_offsetX; }
    float GetOffsetY() const { return m_offsetY; }
    void SetElementPosition(int element, float x, float y);
    void OffsetElement(int element, float dx, float dy);
    void OffsetAllElements(float dx, float dy);
    void SetAllElementsAnchor(int anchor);
    int GetElementAnchor(int element) const;
    static void GetScreenPoint(float x, float y, int anchor, float scale, float& outX, float& outY);
    void GetScreenPosition(float x, float y, int anchor, float& outX, float& outY) const;
    void GetScreenRect(float x, float y, float w, float h, int anchor, float out[4]) const;
    // The screen rectangle (x, y, width, height) of a text box, box, colour
    // box or touch zone, moved by the layout's offset; false for other
    // elements and for one without a size.
    bool GetElementRect(int element, float out[4]) const { return GetElementRect(element, 0.0f, 0.0f, out); }
    // The same moved by (dx, dy) layout units first (a list cell's offset).
    bool GetElementRect(int element, float dx, float dy, float out[4]) const;
    void ScaleRectToScreen(float left, float top, float right, float bottom, int anchor, float out[4]) const;
    int GetElementSpriteSlot(int element) const { return GetWord(element, layout_word::kSpriteSlot); }
    int GetElementFrame(int element) const { return GetWord(element, layout_word::kSpriteFrame); }
    float GetScale() const { return m_scale; }
    // For a window that draws some elements at another scale, then puts it back.
    void SetScale(float scale) { m_scale = scale; }
    static float GetUIScale();

    float GetAlpha() const { return m_alpha; }
    void SetAlpha(float alpha) { m_alpha = alpha; }

    // Drawing.
    void Render();
    void RenderSpriteElement(int element, float dx, float dy, std::uint32_t colour);
    // A colour box, or a framed box (its sprite in nine pieces; its colour
    // where the sprite is missing).
    void RenderColourBox(int element, float dx = 0.0f, float dy = 0.0f);
    // A list row's look at the row's offset: a sprite as RenderSpriteElement
    // draws it, a framed box over its box moved by (dx, dy); others nothing.
    void RenderElementAt(int element, float dx, float dy, std::uint32_t colour);
    void RenderButtonSprites(int zoneElement, float dx, float dy, std::uint32_t colour);
    void UpdateAnimations(int elapsedMs);
    void SetClipToElement(int element);
    void SetClipRect(float x, float y, float w, float h, int anchor);
    int GetClipElement() const { return m_clipElement; }
    void ClearClipElement() { m_clipElement = 0; }

    // Text into text-box elements; nothing for other elements. Texts are
    // measured and drawn with GetFonts.
    void DrawText(const std::string& text, int element, float dx, float dy, bool halfWidthFit,
                  std::uint32_t colourMask);
    void DrawWrappedText(const std::string& text, int element, float dx, float dy);
    // False when the element's font does not exist.
    bool WrapTextInElement(const std::string& text, int element, TextLines& lines);
    void DrawTextLine(const std::string& text, int element, const TextLines* lines, float dx, float dy,
                      bool halfWidthFit, std::uint32_t colourMask);
    // The name of font slot 0 to 2 in the current language.
    static std::string GetFontName(int slot);
    // The fonts of the layout manager's session (GUIMgr); the null form
    // without a layout manager.
    static IFontText& GetFonts();

    // A window's picture fitted into `element` at the screen rectangle
    // (x, y, width, height): while the manager records, each render of the
    // layout adds it to the frame's pictures. A window's own layout forgets
    // those of the window before (ForgetFittedPictures).
    void NoteFittedPicture(int element, const float rect[4]) const;
    void ForgetFittedPictures() { m_fitted.clear(); }

    // The process-wide switch under which layouts draw at all (on at start).
    static void SetLayoutsVisible(bool visible);
    static bool AreLayoutsVisible();
    static void ResetForTests();

private:
    struct TextBox;
    void DrawTextInBox(const std::string& text, const TextBox& box, const TextLines* lines);
    // Adds the text just drawn to the manager's record of the frame's texts.
    void Record(GUIMgr& mgr, IFontText& fonts, const std::string& text, const TextBox& box,
                const TextLines* lines, const TextDraw& draw, float left, float top) const;
    void RenderNested(std::vector<const GUILayout*>& path);
    // Adds the sprite element just painted to the manager's record.
    void RecordSprite(GUIMgr& mgr, ILayoutCanvas& canvas, const LayoutSpritePaint& paint, int element) const;
    struct FittedPicture {
        int element = 0;
        float rect[4] = {};
    };
    void RecordFitted(const FittedPicture& fitted) const;
    void RebuildZonesInto(GUILayout& owner, std::vector<const GUILayout*>& path);
    void SetVisibleById(int id, bool visible);
    int AnchorWordOf(int type) const;

    float m_offsetX = 0.0f;
    float m_offsetY = 0.0f;
    float m_scale = 1.0f;
    std::vector<LayoutRecord> m_records;
    std::vector<LayoutRecord> m_loaded;
    std::vector<std::uint32_t> m_colours;
    std::vector<ZoneRect> m_zoneRects;
    std::vector<std::int32_t> m_zoneSilent;
    std::vector<std::int32_t> m_zoneElements;
    std::vector<GUILayout*> m_zoneLayouts;
    float m_alpha = 1.0f;
    int m_clipElement = 0;
    mutable std::vector<FittedPicture> m_fitted;
};

// Fits `player` into the rectangle of the layout element shifted by (`dx`,
// `dy`) layout units, at most the layout's scale (a box's fit word can
// allow more).
void FitIntoElement(const GUILayout& layout, int element, SpritePlayer& player, float dx = 0.0f,
                    float dy = 0.0f);
// Notes the player's shown rectangle as the picture fitted into `element`
// (GUILayout::NoteFittedPicture); nothing for an empty one.
void NoteFitted(const GUILayout& layout, int element, const SpritePlayer& player);
// A picture a window drew fitted into `element` at the screen rectangle
// (x, y, width, height), in the sprite clip on at the time (a list cell's
// picture, fitted at each draw): added to the frame's pictures while the
// manager records, not kept for the next.
void RecordDrawnPicture(const GUILayout& layout, int element, const float rect[4]);
// The same with the player's shown rectangle; nothing for an empty one.
void RecordDrawnPicture(const GUILayout& layout, int element, const SpritePlayer& player);

}  // namespace game
