/*
 * Paints overlays over the game's picture: filled rectangles, texts in the game's fonts, pictures
 * by name or from pixels, and a kept copy of the screen. Drawing belongs between Begin, which
 * works out the scale from overlay units to viewport pixels, and End; outside that pair, or
 * without a driver, the drawing calls return at once. Rectangles and pictures go through the
 * painter but texts through the sprite batch, so one is flushed before the other draws, to keep
 * the order of the calls on screen. The kept frame and the cached pictures last across frames
 * until ForgetKeptFrame.
 */
#include "game/fonts/OverlayPainting.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "game/contracts/FontText.h"
#include "game/core/framework/JsonQuote.h"
#include "game/core/graphics/GameDrawing.h"
#include "game/core/graphics/PixelTexture.h"
#include "master_libs/Kesto/Pellis/SpriteFile.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/IStream.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/video/PvrFile.h"
#include "master_libs/Pellis/Sprite.h"
#include "renderer/Driver.h"
#include "renderer/Material.h"
#include "renderer/Painter.h"
#include "renderer/RenderState.h"
#include "renderer/RenderTarget.h"
#include "renderer/Texture.h"
#include "renderer/TextureLoader.h"
#include "renderer/gl/GLCalls.h"

namespace game {

namespace {

namespace gl = kesto::video::gl;

// Packs a colour as 0xAARRGGBB. The extra alpha multiplies the colour's own before clamping to
// 0..1 and rounding: opaque red at alpha 0.5 has 127.5, rounded to 128, and gives 0x80FF0000.
std::uint32_t Argb(platform::Colour c, float alpha = 1.0f) {
    const auto byte = [](float v) {
        return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    return byte(c.a * alpha) << 24 | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

// The 2D texture technique with its texture and alpha blending.
kesto::video::Material TexturedMaterial(kesto::video::Texture* texture) {
    kesto::video::Material material;
    kesto::video::Driver* driver = kesto::System::GetDriver();
    material.SetTechnique(driver != nullptr ? driver->GetTechnique(kesto::String("2dTexture")) : nullptr);
    // A technique without a pass or a texture layer is tolerated: the state or the texture is then
    // simply not set.
    if (material.GetPassCount() > 0) {
        kesto::video::RenderState* state = material.GetRenderState(0);
        state->NotifyChange();
        state->SetCulling(false);
        state->SetBlending(true);
        state->SetBlendFactors(kesto::video::BLEND_SRC_ALPHA, kesto::video::BLEND_INV_SRC_ALPHA);
        if (material.GetTextureLayerCount(0) > 0) material.GetTextureLayer(0, 0).SetTexture(texture);
    }
    material.Touch();
    return material;
}

// A native screen's texts are plain, shown character for character: no
// escapes while they are measured, wrapped and drawn.
class PlainTexts {
public:
    // The switch belongs to the shared font manager, so the destructor turns it off on each way
    // out of the drawing code. It sets false rather than the earlier value, so two of these must
    // not be nested: the inner one would bring the escapes back too early.
    explicit PlainTexts(game::IFontText& text) : m_text(text) { m_text.SetPlainText(true); }
    ~PlainTexts() { m_text.SetPlainText(false); }
    PlainTexts(const PlainTexts&) = delete;
    PlainTexts& operator=(const PlainTexts&) = delete;

private:
    game::IFontText& m_text;
};

}  // namespace

// The text service is held by reference and must outlive the painter. The language is asked for at
// each DrawText, so a change shows with the next text; an empty function counts as language 0.
GameOverlayPainter::GameOverlayPainter(IFontText& text, std::function<int()> language)
    : m_text(text), m_language(std::move(language)), m_painter(std::make_unique<kesto::video::Painter>()) {}

GameOverlayPainter::~GameOverlayPainter() = default;

bool GameOverlayPainter::HasKeptFrame() const {
    return m_kept != nullptr;
}

// Scales each axis by itself and adds no viewport offset. A screen of 400 by 300 over a viewport
// of 1600 by 900 has the factors 4 and 3, so the point (10, 10) becomes (40, 30).
platform::Rect GameOverlayPainter::ToPixels(const platform::Rect& r) const {
    return platform::Rect{r.x * m_scaleX, r.y * m_scaleY, r.width * m_scaleX, r.height * m_scaleY};
}

void GameOverlayPainter::Begin(platform::Size screen) {
    kesto::video::Driver* driver = kesto::System::GetDriver();
    m_began = driver != nullptr;
    // Cleared even without a driver, so DescribeDrawnTexts never reports texts of an earlier
    // frame.
    m_drawn.clear();
    if (!m_began) return;
    const kesto::core::Recti& viewport = driver->GetViewport();
    const float width = static_cast<float>(viewport.max.x - viewport.min.x);
    const float height = static_cast<float>(viewport.max.y - viewport.min.y);
    // An empty screen or viewport falls back to 1, which avoids a division by zero and a scale of
    // 0.
    m_scaleX = screen.width > 0.0f && width > 0.0f ? width / screen.width : 1.0f;
    m_scaleY = screen.height > 0.0f && height > 0.0f ? height / screen.height : 1.0f;
    // Inside a frame already (drawn over the game's own): stays in it.
    m_inFrame = driver->BeginFrame();
    // A frame of their own would clear the screen at its first drawing, and
    // with it the game's picture the overlays go over.
    if (kesto::video::RenderTarget* screenTarget = driver->GetDefaultRenderTarget()) {
        // Remembered for End, which gives the screen target its own clearing back.
        m_clearColor = screenTarget->GetClearColorFlag();
        m_clearDepth = screenTarget->GetClearDepthFlag();
        screenTarget->SetClearFlags(false, false);
    }
    driver->SetCrtRenderTarget(nullptr);
    driver->BeginScene();
}

void GameOverlayPainter::End() {
    if (!m_began) return;
    // Both the painter and the sprite batch may still hold drawing, which has to go out before the
    // scene ends.
    m_painter->Flush();
    kesto::Pellis::Sprite::FlushBatch();
    kesto::video::Driver* driver = kesto::System::GetDriver();
    driver->EndScene();
    if (m_inFrame) driver->EndFrame();
    if (kesto::video::RenderTarget* screenTarget = driver->GetDefaultRenderTarget())
        screenTarget->SetClearFlags(m_clearColor, m_clearDepth);
    // From here on drawing calls and a second End do nothing until the next Begin.
    m_began = m_inFrame = false;
}

void GameOverlayPainter::FillRect(const platform::Rect& rect, platform::Colour colour) {
    if (!m_began) return;
    const platform::Rect p = ToPixels(rect);
    DrawSolidRect(*m_painter, kesto::core::Vector2f(p.x, p.y),
                  kesto::core::Vector2f(p.x + p.width, p.y + p.height), Argb(colour));
}

// Tries the style's font, then slot 0's: wraps the text to the rectangle's width, shrinks it once
// if a line is too tall, cuts the lines that don't fit, draws, and records the result for
// DescribeDrawnTexts. Nothing is drawn when neither font works out.
void GameOverlayPainter::DrawText(const platform::Rect& rect, const std::string& utf8,
                                  platform::Colour colour, platform::TextStyle style) {
    if (!m_began || utf8.empty()) return;
    const int language = m_language ? m_language() : 0;
    const platform::Rect p = ToPixels(rect);
    const PlainTexts plain(m_text);
    // Titles in slot 1's font, the rest in slot 0's; a font whose line is
    // taller than the rectangle draws smaller, down to two fifths.
    const int slots[2] = {style == platform::TextStyle::kTitle ? 1 : 0, 0};
    // A "continue" gives up on this font and moves to the next. Styles other than the title have
    // slot 0 twice, and the second try ends like the first.
    for (const int slot : slots) {
        const std::string font = m_text.GetFontName(slot, language);
        if (!m_text.HasFont(font)) continue;
        // Measured at the font's own scale, whatever an earlier drawing left.
        const float ownScale = m_text.GetSizeFactor(font);
        m_text.SetFontScale(font, ownScale);
        TextLines lines;
        if (!m_text.WrapText(utf8, p.width, lines, font, false) || lines.lines.empty()) continue;
        float lineHeight = lines.height / static_cast<float>(lines.lines.size());
        float size = 1.0f;
        if (lineHeight > p.height && lineHeight > 0.0f) {
            size = p.height / lineHeight;
            if (size < 0.4f) continue;
            if (!m_text.WrapText(utf8, p.width / size, lines, font, false) || lines.lines.empty()) continue;
            lineHeight = lines.height / static_cast<float>(lines.lines.size()) * size;
        }
        // Only the lines that fit the rectangle's height.
        const std::size_t fit =
            lineHeight > 0.0f ? static_cast<std::size_t>(std::floor(p.height / lineHeight + 0.01f)) : 0;
        // The 0.01 above absorbs rounding: a text shrunk to exactly one line may divide to 0.9999,
        // which would otherwise floor to no line at all. A line height of 0 also ends here.
        if (fit == 0) continue;
        if (lines.lines.size() > fit) {
            lines.lines.resize(fit);
            // The height stays in unshrunk units, since the size is handed over separately: one
            // line of 30 at size 0.75 is stored as 40.
            lines.height = lineHeight / size * static_cast<float>(fit);
        }
        // What was filled before shows under the text.
        m_painter->Flush();
        TextDraw draw;
        draw.x = p.x;
        draw.y = p.y;
        draw.colour = Argb(colour);
        draw.size = size;
        draw.maxHeight = p.height;
        m_text.DrawWrappedText(font, lines, draw);
        // The widest line at the size drawn. It is capped at the rectangle's width below, because
        // a word too long for a line is not broken and can stick out.
        float inkWidth = 0.0f;
        for (const std::string& line : lines.lines)
            inkWidth = std::max(inkWidth,
                                m_text.GetStringWidthScaled(font, line, static_cast<int>(line.size()), size));
        // Box and ink are in viewport pixels, not overlay units; the ink height counts whole
        // lines, so two lines of 30 give 60.
        m_drawn.push_back(Drawn{utf8, p,
                                platform::Rect{p.x, p.y, std::min(inkWidth, p.width),
                                               lineHeight * static_cast<float>(lines.lines.size())},
                                lineHeight});
        m_text.ResetFontColour(font);
        // Sent out now, so that a rectangle or picture drawn next lies over the text. The sprite
        // is shared with other users of the font, so its own scale is put back afterwards.
        kesto::Pellis::Sprite::FlushBatch();
        m_text.SetFontScale(font, ownScale);
        return;
    }
}

// The pointer must be a kesto Texture, as the cast is unchecked. The rectangle is already in
// pixels, while top, bottom, left and right are shares of the texture; a top of 1 with a bottom of
// 0 turns the picture upside down. Callers flush the painter first, so that earlier quads go out
// with their own material.
void GameOverlayPainter::DrawTextured(void* texture, const platform::Rect& p, float alpha, float top,
                                      float bottom, float left, float right) {
    auto* made = static_cast<kesto::video::Texture*>(texture);
    m_painter->SetMaterial(TexturedMaterial(made));
    const std::uint32_t colour = Argb(platform::Colour{1.0f, 1.0f, 1.0f, 1.0f}, alpha);
    const auto corner = [colour](float x, float y, float u, float v) {
        kesto::video::Painter::QuadVertex vertex;
        vertex.x = x;
        vertex.y = y;
        vertex.z = 0.5f;
        vertex.u = u;
        vertex.v = v;
        vertex.color = colour;
        return vertex;
    };
    m_painter->DrawQuad(corner(p.x, p.y, left, top), corner(p.x + p.width, p.y, right, top),
                        corner(p.x + p.width, p.y + p.height, right, bottom),
                        corner(p.x, p.y + p.height, left, bottom));
    m_painter->Flush();
}

// Writes one JSON object per text in drawing order, joined by a comma and a line feed but without
// enclosing brackets, which are left to the caller. Rectangles are [x, y, width, height]; no texts
// give an empty string.
std::string GameOverlayPainter::DescribeDrawnTexts() const {
    std::string out;
    const auto rect = [&out](const platform::Rect& r) {
        char numbers[96];
        std::snprintf(numbers, sizeof numbers, "[%.1f, %.1f, %.1f, %.1f]", r.x, r.y, r.width, r.height);
        out += numbers;
    };
    for (std::size_t i = 0; i < m_drawn.size(); ++i) {
        const Drawn& d = m_drawn[i];
        out += i == 0 ? "{\"text\": " : ",\n{\"text\": ";
        AppendJsonQuoted(out, d.text);
        out += ", \"layout\": -1, \"element\": " + std::to_string(i) + ", \"box\": ";
        rect(d.box);
        out += ", \"ink\": ";
        rect(d.ink);
        char size[32];
        std::snprintf(size, sizeof size, ", \"size\": %.1f}", d.size);
        out += size;
    }
    return out;
}

// "icons/star.png" becomes "star.tga"; "star.jpg", "star.PNG" and a bare ".png" give an empty
// string.
std::string ShippedPictureName(const std::string& name) {
    // An address is no shipped picture; a resource folder's files go by bare name.
    if (name.find(':') != std::string::npos) return {};
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole name is kept.
    std::string bare = name.substr(name.rfind('/') + 1);
    const std::string png = ".png";
    if (bare.size() <= png.size() || bare.compare(bare.size() - png.size(), png.size(), png) != 0) return {};
    // Drawn by the data build as a sprite, whose picture (the texture) lies beside it.
    return bare.replace(bare.size() - png.size(), png.size(), ".tga");
}

void GameOverlayPainter::DrawImage(const platform::Rect& rect, const std::string& name, float alpha) {
    if (!m_began || name.empty()) return;
    kesto::video::TextureLoader* textures = kesto::video::TextureLoader::GetInstance();
    const kesto::String group = kesto::stream::StreamManager::GetMainGroup();
    // The name as given comes first and is drawn whole. Only when no such texture exists is the
    // shipped one tried, of which just the sprite's part is shown.
    kesto::video::Texture* texture = textures->GetTexture(group, kesto::String(name), -1);
    platform::Rect part{0.0f, 0.0f, 1.0f, 1.0f};  // of the texture, in shares of its sides
    if (texture == nullptr) {
        const std::string shipped = ShippedPictureName(name);
        if (shipped.empty()) return;
        texture = textures->GetTexture(group, kesto::String(shipped), -1);
        if (texture == nullptr) return;
        part = PicturePart(shipped, *texture);
    }
    m_painter->Flush();
    DrawTextured(texture, ToPixels(rect), alpha, part.y, part.y + part.height, part.x, part.x + part.width);
}

// Finds which share of a padded texture holds the picture: a module of 100 by 60 at the origin of
// a 128 by 64 texture gives a width of 0.78125 and a height of 0.9375. The whole texture is the
// answer when the sprite file is missing, unreadable or has no modules.
platform::Rect GameOverlayPainter::PicturePart(const std::string& textureName,
                                               const kesto::video::Texture& texture) {
    const auto known = m_pictureParts.find(textureName);
    if (known != m_pictureParts.end()) return known->second;
    // The sprite's picture is its first module; the texture's sides are powers of two.
    platform::Rect part{0.0f, 0.0f, 1.0f, 1.0f};
    const kesto::String group = kesto::stream::StreamManager::GetMainGroup();
    // Cuts the four characters of ".tga", which ShippedPictureName's results end in: "star.tga"
    // leads to "star.bsprite". A name shorter than four would make the length wrap around.
    const std::string spriteName = textureName.substr(0, textureName.size() - 4) + ".bsprite";
    kesto::stream::StreamManager& streams = kesto::stream::StreamManager::GetInstance();
    if (kesto::stream::IStream* stream = streams.Open(group, kesto::String(spriteName))) {
        kesto::Pellis::SpriteFile sprite;
        stream->Start();
        const std::uint32_t* size = texture.GetFullSize();
        if (sprite.Read(*stream) && !sprite.modules.empty() && size[0] > 0 && size[1] > 0) {
            const kesto::Pellis::SpriteFile::Module& module = sprite.modules.front();
            const float w = static_cast<float>(size[0]), h = static_cast<float>(size[1]);
            part = {module.x / w, module.y / h, module.width / w, module.height / h};
        }
        // Reached whether or not the sprite could be read, so an opened stream is closed in both
        // cases.
        stream->Finish();
        streams.Close(group, stream);
    }
    // The fallback is remembered too, so a missing sprite file is looked for once and not at each
    // drawing.
    m_pictureParts.emplace(textureName, part);
    return part;
}

void GameOverlayPainter::DrawPixels(const platform::Rect& rect, const std::vector<std::uint8_t>& rgba,
                                    int width, int height) {
    // Four bytes per pixel are required, so 2 by 2 needs exactly 16. The sides are widened before
    // multiplying, so that a large picture can't overflow an int.
    if (!m_began || width <= 0 || height <= 0 ||
        rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
        return;
    constexpr std::size_t kKept = 48;  // a native screen's frame draws a few dozen
    // Pictures are recognised by content, so a caller may pass a fresh copy of the same pixels
    // each frame without a new texture being made. The sizes are compared first, which spares most
    // pixel comparisons.
    auto found = std::find_if(m_pictures.begin(), m_pictures.end(), [&](const Picture& picture) {
        return picture.width == width && picture.height == height && picture.rgba == rgba;
    });
    if (found == m_pictures.end()) {
        static int made = 0;
        Picture picture;
        picture.rgba = rgba;
        picture.width = width;
        picture.height = height;
        picture.texture =
            PixelTexture::Make(rgba, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                               kesto::video::PVR_RGBA8888, "overlay-picture-" + std::to_string(++made));
        // Checked before anything is dropped, so a failed texture costs no kept picture.
        if (picture.texture == nullptr) return;
        // The list runs from the least to the most recently drawn, so the front one is the one to
        // give up.
        if (m_pictures.size() == kKept) m_pictures.erase(m_pictures.begin());
        m_pictures.push_back(std::move(picture));
        found = m_pictures.end() - 1;
    } else {
        // Moves the picture to the end as the latest used: A, B, C with A found becomes B, C, A.
        // The iterator then points at B and has to be set again.
        std::rotate(found, found + 1, m_pictures.end());
        found = m_pictures.end() - 1;
    }
    m_painter->Flush();
    DrawTextured(found->texture->Get(), ToPixels(rect), 1.0f, 0.0f, 1.0f);
}

// Copies what GL has drawn so far and flushes nothing itself, so drawing still waiting in a batch
// is missing from the copy. Without a driver or with an empty viewport the earlier copy is dropped
// as well.
void GameOverlayPainter::KeepFrame() {
    kesto::video::Driver* driver = kesto::System::GetDriver();
    if (driver == nullptr) {
        m_kept.reset();
        return;
    }
    // The whole framebuffer, which the driver's viewport covers.
    const kesto::core::Recti& viewport = driver->GetViewport();
    const int width = viewport.max.x - viewport.min.x;
    const int height = viewport.max.y - viewport.min.y;
    if (width <= 0 || height <= 0) {
        m_kept.reset();
        return;
    }
    static int kept = 0;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    // Alignment 1 means rows without padding, matching the buffer of width * height * 4 bytes. The
    // setting stays in GL afterwards.
    gl::PixelStorei(gl::PACK_ALIGNMENT, 1);
    gl::ReadPixels(viewport.min.x, viewport.min.y, width, height, gl::RGBA, gl::UNSIGNED_BYTE, pixels.data());
    m_kept = PixelTexture::Make(std::move(pixels), static_cast<std::uint32_t>(width),
                                static_cast<std::uint32_t>(height), kesto::video::PVR_RGBA8888,
                                "overlay-kept-frame-" + std::to_string(++kept));
}

// Also frees the textures cached by DrawPixels, which makes them again when next asked; the
// picture parts read from sprite files are kept.
void GameOverlayPainter::ForgetKeptFrame() {
    m_kept.reset();
    m_pictures.clear();
}

void GameOverlayPainter::DrawKeptFrame() {
    if (!m_began || !HasKeptFrame()) return;
    kesto::video::Driver* driver = kesto::System::GetDriver();
    const kesto::core::Recti& viewport = driver->GetViewport();
    // Already in viewport pixels, so it is not passed through ToPixels.
    const platform::Rect whole{0.0f, 0.0f, static_cast<float>(viewport.max.x - viewport.min.x),
                               static_cast<float>(viewport.max.y - viewport.min.y)};
    m_painter->Flush();
    // The pixels were read bottom row first.
    DrawTextured(m_kept->Get(), whole, 1.0f, 1.0f, 0.0f);
}

}  // namespace game
