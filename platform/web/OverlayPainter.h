#pragma once
// What the screens over the game draw with: rectangles of a colour and
// alpha, text in a rectangle, a named image, in screen points. The program
// answers it with the game's own drawing. While an overlay pauses the game
// the game does not draw: the painter keeps the picture of its last frame
// and draws it under the overlays each refresh.
//
// Each visible web view is drawn as its page card: the backdrop its owner
// asks for over the whole screen, its rectangle, the page's title and first
// lines of text, and its links as labelled boxes.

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

// The card's colours and sizes, for tests that read its pixels.
struct PageCardLook {
    static constexpr Colour kCard{0.96f, 0.95f, 0.90f, 1.0f};
    static constexpr Colour kTitle{0.10f, 0.12f, 0.30f, 1.0f};
    static constexpr Colour kText{0.15f, 0.15f, 0.15f, 1.0f};
    static constexpr Colour kLinkBox{0.20f, 0.45f, 0.75f, 1.0f};
    static constexpr Colour kLinkText{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr float kPadding = 8.0f;
    static constexpr float kTitleHeight = 28.0f;
    static constexpr float kLinkHeight = 24.0f;
    static constexpr int kMaxLinks = 6;
    static constexpr int kTextLines = 6;
    static constexpr float kLineHeight = 16.0f;
};

}  // namespace platform
