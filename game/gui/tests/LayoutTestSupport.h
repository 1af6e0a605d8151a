#pragma once
// Test support of the layouts: layouts made from the content tool's readable
// descriptions, a canvas and a font manager that record their calls, and the
// screen and managers reset around each test.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/contracts/FontText.h"
#include "game/contracts/Session.h"
#include "game/gui/GUILayout.h"
#include "game/gui/LayoutCanvas.h"

namespace guitest {

// Records every paint; sprite slots answer from a small table.
class RecordingCanvas : public game::ILayoutCanvas {
public:
    struct Sprite {
        int frames = 1;
        std::vector<int> animFrames;  // frames per animation
        int frameTime = 1;            // of every animation frame
        bool half = false;
    };
    struct Clip {
        float x, y, w, h;
        int anchor;
    };
    struct Quad {
        kesto::core::Vector2f corners[4];
        std::uint32_t colour;
    };
    struct Framed {
        game::LayoutSpritePaint paint;
        float width, height, border;
    };

    std::vector<Sprite> sprites;
    std::vector<game::LayoutSpritePaint> paints;
    std::vector<Clip> clips;
    int resets = 0;
    std::vector<Quad> quads;
    std::vector<Framed> framed;
    // Module bounds by slot and frame (empty when not set).
    std::map<std::pair<int, int>, kesto::core::Rectf> bounds;

    bool HasSprite(int slot) override { return slot >= 0 && slot < static_cast<int>(sprites.size()); }
    int GetFrameCount(int slot) override { return HasSprite(slot) ? sprites[slot].frames : 0; }
    int GetAFrameCount(int slot, int animation) override {
        if (!HasSprite(slot) || animation < 0 ||
            animation >= static_cast<int>(sprites[slot].animFrames.size()))
            return 0;
        return sprites[slot].animFrames[animation];
    }
    int GetAFrameTime(int slot, int animation, int frame) override {
        return frame >= 0 && frame < GetAFrameCount(slot, animation) ? sprites[slot].frameTime : 0;
    }
    bool IsHalfScaleSprite(int slot) override { return HasSprite(slot) && sprites[slot].half; }
    kesto::core::Rectf GetFrameModuleBounds(int slot, int frame) override {
        const auto it = bounds.find({slot, frame});
        return it != bounds.end() ? it->second : kesto::core::Rectf();
    }
    void PaintSprite(const game::LayoutSpritePaint& paint) override { paints.push_back(paint); }
    bool PaintFramed(const game::LayoutSpritePaint& paint, float width, float height, float border) override {
        if (!HasSprite(paint.slot) || paint.frame < 0 || paint.frame >= sprites[paint.slot].frames)
            return false;
        framed.push_back({paint, width, height, border});
        return true;
    }
    void SetClip(float x, float y, float w, float h, int anchor) override {
        clips.push_back({x, y, w, h, anchor});
    }
    void ResetClip() override { ++resets; }
    void DrawColourQuad(const kesto::core::Vector2f corners[4], std::uint32_t colour) override {
        Quad q;
        for (int i = 0; i < 4; ++i) q.corners[i] = corners[i];
        q.colour = colour;
        quads.push_back(q);
    }
};

// One font "f" of size factor 1: every character is 10 pixels wide at size 1.
class RecordingFonts : public game::IFontText {
public:
    struct Draw {
        std::string text;
        game::TextDraw draw;
        bool wrapped;
        float spacing = 0.0f;  // the character spacing it was drawn with
    };
    std::vector<Draw> draws;
    std::vector<float> scales;
    int colourResets = 0;

    std::string GetFontName(int slot, int) override { return slot >= 0 && slot <= 2 ? "f" : ""; }
    bool HasFont(const std::string& font) override { return font == "f"; }
    float GetSizeFactor(const std::string&) override { return 1.0f; }
    void SetFontScale(const std::string&, float scale) override { scales.push_back(scale); }
    bool WrapText(const std::string& text, float, game::TextLines& lines, const std::string& font,
                  bool) override {
        if (!HasFont(font)) return false;
        // One line, or one a line break: the tests choose their lines.
        lines.lines.clear();
        std::size_t start = 0;
        for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            lines.lines.push_back(text.substr(start, end - start));
        lines.lines.push_back(text.substr(start));
        lines.height = 16.0f * static_cast<float>(lines.lines.size());
        return true;
    }
    float GetStringWidthScaled(const std::string& font, const std::string& text, int, float size) override {
        return HasFont(font) ? 10.0f * static_cast<float>(text.size()) * size : 0.0f;
    }
    void DrawString(const std::string&, const std::string& text, const game::TextDraw& draw) override {
        draws.push_back({text, draw, false, spacing});
    }
    void DrawWrappedText(const std::string&, const game::TextLines& lines,
                         const game::TextDraw& draw) override {
        draws.push_back({lines.lines.empty() ? "" : lines.lines[0], draw, true, spacing});
    }
    void ResetFontColour(const std::string&) override { ++colourResets; }
    // Lines 20 pixels high at size 1.
    float GetLineHeightScaled(const std::string& font, float size) override {
        return HasFont(font) ? 20.0f * size : 0.0f;
    }
    float GetCharSpacing(const std::string& font) override { return HasFont(font) ? spacing : 0.0f; }
    void SetCharSpacing(const std::string& font, float value) override {
        if (HasFont(font)) spacing = value;
    }
    float spacing = 3.0f;
};

class LayoutTest : public ::testing::Test {
public:
    // The records of a description as "larktool layout build" reads it.
    static std::vector<game::LayoutRecord> Records(const std::string& json);
    static std::vector<std::uint8_t> Bytes(const std::string& json);

protected:
    void SetUp() override;
    void TearDown() override;

    // A layout of GUIMgr made from a description; its index is returned.
    int Add(const std::string& json);
    game::GUILayout& Layout(int index);
    static void SetScreen(float width, float height, float contentScale);

    RecordingCanvas m_canvas;
    RecordingFonts m_fonts;
    // The layout manager's: the layouts draw texts with its fonts.
    game::Session m_session{.fontText = m_fonts};
};

}  // namespace guitest
