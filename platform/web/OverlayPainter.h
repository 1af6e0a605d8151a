#pragma once
// What the screens over the game draw with: rectangles of a colour and
// alpha, text in a rectangle, a named image, in screen points. The program
// answers it with the game's own drawing. While an overlay pauses the game
// the game does not draw: the painter keeps the picture of its last frame
// and draws it under the overlays each refresh.
//
// Each visible web view is drawn as its page card: the backdrop its owner
// asks for over the whole screen, its rectangle as a framed panel, the
// page's title as its heading, the lines its text takes, and its links as
// buttons under them.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/web/WebGeometry.h"

namespace platform {

class WebView;
class WebViewStack;

enum class TextStyle { kTitle, kBody, kLabel };

class OverlayPainter {
public:
    virtual ~OverlayPainter() = default;
    // Around the overlays of one refresh; `screen` is the screen's size in points.
    virtual void Begin(Size screen) = 0;
    virtual void End() = 0;
    virtual void FillRect(const Rect& rect, Colour colour) = 0;
    // `utf8` wrapped into the rectangle's width, cut at its bottom.
    virtual void DrawText(const Rect& rect, const std::string& utf8, Colour colour, TextStyle style) = 0;
    // The image of that name stretched over the rectangle; nothing when there is none.
    virtual void DrawImage(const Rect& rect, const std::string& name, float alpha) = 0;
    // `width` x `height` pixels (four bytes each, R G B A, rows from the
    // top) stretched over the rectangle; nothing for an empty picture.
    virtual void DrawPixels(const Rect& rect, const std::vector<std::uint8_t>& rgba, int width,
                            int height) = 0;
    // Keeps the picture the screen holds now (the game's last frame); draws
    // it over the whole screen (nothing when none was kept); lets it go (the
    // graphics context still current).
    virtual void KeepFrame() = 0;
    virtual void DrawKeptFrame() = 0;
    virtual void ForgetKeptFrame() = 0;
    // The texts drawn since the last Begin, as entries of a shot's record of
    // its texts (JSON objects, one a line, joined by commas: the text, layout
    // -1, element its order, its box, its lines' ink and their height in
    // pixels); empty for a painter that keeps none.
    virtual std::string DescribeDrawnTexts() const { return {}; }
};

class ViewTree;
using ViewId = std::uint32_t;

// A native view shown over the game, laid out in the portrait screen's
// coordinates (`portrait` its size) for a device in `orientation` (1-4).
struct OverGameView {
    ViewId view = 0;
    int orientation = 1;
    Size portrait;
    // Drawn under the page cards: a frame around a page.
    bool underPages = false;
};

// A view of the portrait screen on the screen: a landscape screen shows
// orientation 3 turned a quarter clockwise, 4 anticlockwise.
Rect OnScreen(const Rect& portraitRect, const OverGameView& shown, Size screen);
// The view and its subviews while visible: backgrounds, pictures (or
// named images), texts (white labels), each at its rectangle around its
// turned bounds.
void DrawOverGameView(const ViewTree& views, const OverGameView& shown, Size screen, OverlayPainter& painter);

// The card of one web view (nothing when it is hidden): the backdrop, the
// page's title as its heading, the text outside the links (without a first
// line that only repeats the title), the links as buttons at its foot.
void DrawPageCard(const WebView& view, Size screen, OverlayPainter& painter);
// The cards of the stack's visible views, bottom to top (the caller brackets them with Begin and End).
void DrawWebViews(const WebViewStack& stack, Size screen, OverlayPainter& painter);
// What a refresh draws over the game (the caller brackets it with Begin and
// End): the views under the pages, the cards, then the other views.
void DrawPagesAndViews(const WebViewStack& stack, const ViewTree& views,
                       const std::vector<OverGameView>& shown, Size screen, OverlayPainter& painter);

// The card's colours and sizes, for tests that read its pixels: the play
// set's panel style (a parchment plate in a dark outline with rounded
// corners and a light inner rim) and its blue buttons (a lighter upper
// half over the plate's colour), captions in the lines of the HUD's numbers.
struct PageCardLook {
    static constexpr Colour kCard{0xf4 / 255.0f, 0xea / 255.0f, 0xd2 / 255.0f, 1.0f};
    static constexpr Colour kCardOutline{0x4a / 255.0f, 0x32 / 255.0f, 0x1c / 255.0f, 1.0f};
    static constexpr Colour kCardRim{0xff / 255.0f, 0xfa / 255.0f, 0xee / 255.0f, 1.0f};
    static constexpr Colour kRule{0xc8 / 255.0f, 0xb0 / 255.0f, 0x88 / 255.0f, 1.0f};
    static constexpr Colour kTitle{0x3a / 255.0f, 0x24 / 255.0f, 0x10 / 255.0f, 1.0f};
    static constexpr Colour kText{0.15f, 0.15f, 0.15f, 1.0f};
    static constexpr Colour kLinkBox{0x2c / 255.0f, 0x5c / 255.0f, 0xa0 / 255.0f, 1.0f};
    static constexpr Colour kLinkTop{0x3c / 255.0f, 0x6e / 255.0f, 0xb4 / 255.0f, 1.0f};
    static constexpr Colour kLinkOutline{0x18 / 255.0f, 0x32 / 255.0f, 0x5c / 255.0f, 1.0f};
    static constexpr Colour kLinkText{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr float kPadding = 8.0f;
    static constexpr float kTitleHeight = 36.0f;
    // Under the heading: the rule's height, then a gap.
    static constexpr float kRuleHeight = 2.0f;
    static constexpr float kLinkHeight = 40.0f;
    // A short card's (a banner's) heading and buttons at the least, lower.
    static constexpr float kMinTitleHeight = 24.0f;
    static constexpr float kMinLinkHeight = 24.0f;
    // The caption's rectangle inside a full-height button, each side; its
    // line is the button's height less twice the top inset (a lower
    // button's top inset in proportion).
    static constexpr float kCaptionInsetX = 12.0f;
    static constexpr float kCaptionInsetY = 8.0f;
    static constexpr int kMaxLinks = 6;
    static constexpr int kTextLines = 6;
    static constexpr float kLineHeight = 24.0f;
    static constexpr float kOutline = 2.0f;
    static constexpr float kRim = 1.0f;
    // At most, and a sixth of a plate's shorter side.
    static constexpr float kCornerRadius = 8.0f;
};

// Where a card's parts lie: its heading (empty without a title), its text
// band (empty without text lines), its link buttons top to bottom (those
// that fit), and each button's caption.
struct PageCardParts {
    Rect title;
    Rect text;
    std::vector<Rect> links;
    std::vector<Rect> captions;
};
// `textLines` the lines the text band holds (none for no text).
PageCardParts LayOutPageCard(const Rect& card, bool titled, int textLines, int links);
// The lines the card's band gives `text` at `width`: each of its lines
// wrapped at a generous glyph width (half a line's height), so the band
// rather holds a line too many than cuts one; at most the look's six.
int PageCardTextLines(const std::string& text, float width);

}  // namespace platform
