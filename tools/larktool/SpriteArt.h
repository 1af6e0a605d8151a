#pragma once
// Placeholder sprites drawn from a description: every frame a coloured shape
// with a readable label, packed into one texture atlas ("larktool sprite
// draw"). A sprite the code addresses by frame or animation number gets
// exactly the frames and animations the description counts, each labelled,
// so a screenshot shows which one is drawn.
//
// {
//   "format": "rgba4444",                      texture format (default rgba8888)
//   "frames": [
//     {"label": "tablet", "width": 512, "height": 384, "colour": "#3b6ea5",
//      "shape": "rect", "origin": "top-left"},
//     {"label": "icon", "count": 3, "width": 48, "height": 48, "shape": "ellipse"},
//     {"image": "art/logo.png"}
//   ],
//   "animations": [
//     {"label": "walk", "count": 4, "time": 2, "width": 64, "height": 64},
//     {"frame": 0, "repeat": 3}
//   ]
// }
// Frames come first, in order; an entry with "count" n stands for n frames
// labelled "<label> 0" to "<label> n-1". Each animation then adds its own
// "count" frames, labelled "<label> 0" ..., and one animation showing them in
// turn for "time" steps each; an animation with "frame" shows that frame of
// those before (no new one), "repeat" (default 1) times over. Shapes: "rect" (default), "ellipse", "diamond";
// "origin" "centre" (default) puts the frame's centre at its origin,
// "top-left" its corner, "bottom" the middle of its bottom edge, [x, y]
// that point of the frame (which may lie outside it). "colour" is "#rrggbb" or "#rrggbbaa"; left out, each
// frame takes a hue of its own. Every frame also shows its frame number.
// A frame with "image" is that picture file (PNG, relative to the
// description) instead of a drawn shape; "width" and "height" may be left
// out, and must match the picture when given.
// "rects" (hit rectangles {"x", "y", "width", "height"}) and "markers"
// ({"x", "y"}), relative to the frame's origin, go with every frame of the
// entry, or only with the entry's frames that "marked" numbers ([0, 2]).
// "face" (optional) names the label font as "larktool font" finds faces.

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace kesto {
namespace Pellis {
struct SpriteFile;
}
}  // namespace kesto

namespace larktool {

class PlayArt;

// What a table does to a sprite: the play set draws the frames it gives
// sprite `name` from their pictures; kUnlabelled keeps every placeholder but
// leaves out the label of the frames the play set draws (its unused ones
// too), so that comparing a run of the program on each shows where the play
// set replaces a label (scripts/play-shots.sh).
enum class ArtUse { kPlay, kUnlabelled };

// The sprite and its texture file (PVR) for a description; relative paths
// from `folder`. With `art`, the frames its table gives sprite `name` are
// drawn from their pictures instead (same sizes and origins, no label), or
// as `use` says. False with a message naming the member at fault.
bool DrawSprite(const Json::Value& spec, const std::string& folder, kesto::Pellis::SpriteFile& sprite,
                std::vector<std::uint8_t>& texture, std::string& error, const PlayArt* art = nullptr,
                const std::string& name = {}, ArtUse use = ArtUse::kPlay);

// Each frame of the sprite as its own picture, as "larktool sprite draw"
// draws it (with `art`, as the play set does), named by its label.
struct LabelledPicture {
    std::string label;
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // straight RGBA rows from the top
};
bool DrawSpritePictures(const Json::Value& spec, const std::string& folder, const PlayArt* art,
                        const std::string& name, std::vector<LabelledPicture>& out, std::string& error);

// Every frame of the sprite as it is drawn (with `art`, as the play set draws
// it), laid out in rows over a light checker: straight RGBA rows of `width`
// x `height`, to look at the art without running the game.
bool DrawSpriteSheet(const Json::Value& spec, const std::string& folder, const PlayArt* art,
                     const std::string& name, int& width, int& height, std::vector<std::uint8_t>& rgba,
                     std::string& error);

// How the play set draws the frames of sprite `name` with `art`: from a
// package's picture, by larktool's own vector art alone, from a picture file
// of the description itself, left clear ("unused" and "spare" frames), or as
// a labelled placeholder (the frame numbers listed).
struct SpriteCoverage {
    std::size_t frames = 0;
    std::size_t pictures = 0;
    std::size_t drawn = 0;
    std::size_t images = 0;
    std::size_t unused = 0;
    std::vector<std::size_t> placeholders;
    std::set<std::string> packages;  // those its pictures come from
};
bool CountSpriteArt(const Json::Value& spec, const PlayArt& art, const std::string& name, SpriteCoverage& out,
                    std::string& error);

// Frame `index` of sprite `name` as the play set draws it from its table
// entry: its size and straight RGBA rows. False when the table has no entry
// for it or its picture cannot be drawn.
bool DrawPlayFrame(const Json::Value& spec, const PlayArt& art, const std::string& name, std::size_t index,
                   int& width, int& height, std::vector<std::uint8_t>& rgba, std::string& error);

// A terrain atlas texture (PVR, 1024 x 1024): the 28 diamond tiles of one
// kind where the ground map reads them, each in the description's "colour"
// with the lines of its 5 x 5 tiles and labelled "<label> <index>":
// {"label": "sea", "colour": "#2f6fb0", "format": "rgba4444", "face": ...}.
// With `art` holding ground pictures for kind `name`, each tile is laid
// with them instead, one picture per ground tile, without lines or label.
bool DrawTerrainAtlas(const Json::Value& spec, const std::string& folder, std::vector<std::uint8_t>& texture,
                      std::string& error, const PlayArt* art = nullptr, const std::string& name = {});

}  // namespace larktool
