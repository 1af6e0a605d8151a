#pragma once
// The play set's own vector art, drawn with cairo where no package picture
// fits: plates (the face of a button, tab, cell, bar or window, in a
// sprite frame's shape and colour) and symbols (a coin, a ruby, a check
// mark, an arrow, ...). One style for all: a vertical gradient from a
// lighter top to a darker bottom, a dark outline, a soft highlight on small
// pieces; never any text.

#include <string>
#include <vector>

typedef struct _cairo cairo_t;

namespace larktool {

struct ArtColour {
    double r = 0, g = 0, b = 0, a = 1;
};

// "#rrggbb" or "#rrggbbaa"; false for anything else.
bool ParseArtColour(const std::string& text, ArtColour& out);

// The face of a frame filling (0, 0, width, height): shape "rect" (rounded
// corners), "ellipse", "diamond" or "square" (sharp corners); piece "" (the
// whole plate), or "left", "middle" or "right" of a bar drawn in three,
// which join without a seam.
void DrawPlate(cairo_t* cr, double width, double height, const std::string& shape, const ArtColour& colour,
               const std::string& piece);

// True for the names DrawSymbol draws.
bool IsSymbol(const std::string& name);
// Every symbol name, for the table's messages and the tests.
const std::vector<std::string>& SymbolNames();
// The walking figures DrawSymbol draws besides them, "figure KIND POSE
// DIRECTION" (a pose such as "walk1", a walker's direction 0-3), and the
// symbols drawn frame by frame, "NAME N" (a worm crawling, a hole, a dust
// puff, a prize's shine), described for the table's messages.
std::string FigureHelp();

// Draws the symbol fitted into the box (x, y, width, height), aspect kept and
// centred, turned by `turn` degrees (a multiple of 90) about its middle. A
// colour with alpha 0 keeps the symbol's own colour. "mirror NAME" draws
// NAME flipped left to right (a creature facing the other way).
void DrawSymbol(cairo_t* cr, const std::string& name, double x, double y, double width, double height,
                const ArtColour& colour, int turn);

}  // namespace larktool
