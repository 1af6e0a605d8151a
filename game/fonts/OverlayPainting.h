#pragma once
// GameOverlayPainter: the platform's overlays (the web views' page cards)
// drawn with the game's own drawing: solid rectangles through the
// solid-colour technique, text wrapped and drawn by the game's text drawing
// in the language's fonts (titles in slot 1, the rest in slot 0) as plain
// text (every character shown, no escapes), images by
// texture name (a shipped picture "FOLDER/NAME.png" by its texture NAME.tga)
// through the 2D texture technique, and the picture of the
// game's last frame read back once and kept as a texture while an overlay
// pauses the game. Points are scaled to the framebuffer's pixels. Main
// thread, with the main context current.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/web/OverlayPainter.h"

namespace kesto {
namespace video {
class Painter;
class Texture;
}  // namespace video
}  // namespace kesto

namespace game {

class IFontText;
class PixelTexture;

// The texture of a shipped picture named "FOLDER/NAME.png": "NAME.tga" (the
// data build draws it as a sprite, the texture beside); empty for any other
// name or an address.
std::string ShippedPictureName(const std::string& name);

class GameOverlayPainter : public platform::OverlayPainter {
public:
    // `language` gives the language whose fonts the text is drawn in.
    GameOverlayPainter(IFontText& text, std::function<int()> language);
    ~GameOverlayPainter() override;
    GameOverlayPainter(const GameOverlayPainter&) = delete;
    GameOverlayPainter& operator=(const GameOverlayPainter&) = delete;

    void Begin(platform::Size screen) override;
    void End() override;
    void FillRect(const platform::Rect& rect, platform::Colour colour) override;
    void DrawText(const platform::Rect& rect, const std::string& utf8, platform::Colour colour,
                  platform::TextStyle style) override;
    void DrawImage(const platform::Rect& rect, const std::string& name, float alpha) override;
    // The last 48 pictures are kept as textures (a native screen draws a few
    // dozen each refresh): one drawn again unchanged is not made again.
    void DrawPixels(const platform::Rect& rect, const std::vector<std::uint8_t>& rgba, int width,
                    int height) override;
    void KeepFrame() override;
    void DrawKeptFrame() override;
    void ForgetKeptFrame() override;
    std::string DescribeDrawnTexts() const override;

    bool HasKeptFrame() const;

private:
    // A textured quad over `rect` (pixels), texture coordinates v from `top`
    // to `bottom`, u from `left` to `right`.
    void DrawTextured(void* texture, const platform::Rect& pixels, float alpha, float top, float bottom,
                      float left = 0.0f, float right = 1.0f);
    // Where a shipped picture lies on its texture: its sprite's first module,
    // in shares of the texture's sides (all of it without the sprite).
    platform::Rect PicturePart(const std::string& textureName, const kesto::video::Texture& texture);
    platform::Rect ToPixels(const platform::Rect& rect) const;

    IFontText& m_text;
    std::function<int()> m_language;
    std::unique_ptr<kesto::video::Painter> m_painter;
    std::unique_ptr<PixelTexture> m_kept;
    struct Picture {
        std::vector<std::uint8_t> rgba;
        int width = 0, height = 0;
        std::unique_ptr<PixelTexture> texture;
    };
    std::vector<Picture> m_pictures;                       // the most recently drawn last
    std::map<std::string, platform::Rect> m_pictureParts;  // by texture name
    // The texts drawn since Begin, in pixels: box, ink (x, y, width, height), the lines' height.
    struct Drawn {
        std::string text;
        platform::Rect box, ink;
        float size = 0.0f;
    };
    std::vector<Drawn> m_drawn;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    bool m_began = false;
    bool m_inFrame = false;
    // The screen's clear flags, put back at End: the overlays' frame keeps what is drawn under them.
    bool m_clearColor = true, m_clearDepth = true;
};

}  // namespace game
