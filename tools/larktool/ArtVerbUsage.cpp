// The usage texts of the verbs that draw or level art (fonts, sprites, tile
// maps, sounds), kept apart from their code: larktool lists them without
// linking the drawing libraries, which only larktool_art loads.

#include "tools/larktool/FontVerb.h"
#include "tools/larktool/SoundVerb.h"
#include "tools/larktool/SpriteVerb.h"
#include "tools/larktool/TilemapVerb.h"

namespace larktool {

// The adjacent literals join into one string. Lines inside it end in a line break but the last
// does not, here and in the three texts below, so whoever prints one has to end the line. A const
// pointer at namespace scope is private to its file unless an extern declaration comes first, so
// the includes above matter for linking.
const char* const kFontUsage =
    "    build SPEC.json OUTDIR    rasterise a family's fonts (.bsprite, .cod, .tga each)\n"
    "    dump FILE.cod             print a glyph table, with its sprite's metrics";

// Braces list the endings to choose from, and three dots mark an argument that can be repeated.
// The record command is longer than the column its neighbours leave, so its description starts
// further right.
const char* const kSoundUsage =
    "    build SPEC.json OUT.{wav,mpc,ogg}       a sound effect from tones and noise\n"
    "    record TABLE.json NAME OUT.{wav,mpc,ogg}...  a sound from its recording (the play set)\n"
    "    plan SOUNDS MUSIC TABLES [TABLE.json]   how many sounds are recordings and placeholders\n"
    "    find MIX.wav SOUND...                   a mix's peak and loudness, and where each sound is in it\n"
    "    seams LOOP...                           each loop's loudness either side of its seam, silence at it";

// Nested brackets show dependence: --unlabelled is accepted by the text just inside the --art
// option. Descriptions sit below most commands because these are too long to share a line with
// them. The pieces ending in "each " and "once)" print as one line, so a break must not be added
// between them.
const char* const kSpriteUsage =
    "    build SPEC.json OUT.bsprite\n"
    "    draw ART.json OUT.bsprite [--art TABLE.json [--unlabelled]]\n"
    "                                placeholder frames drawn and packed (OUT.tga beside); with\n"
    "                                --art, the frames the play set's table maps are its pictures;\n"
    "                                --unlabelled: placeholders still, without the labels of those\n"
    "    coverage TABLE.json FOLDER [--folder FOLDER]... [--except ART.md] [--pictures]\n"
    "                                how the play set draws each frame of the sprite descriptions\n"
    "                                in the folders: package pictures, drawn, unused, placeholders;\n"
    "                                --except: fails unless every sprite with placeholders is\n"
    "                                listed, with its reason, in that file's section \"Sprites\n"
    "                                the play set leaves as placeholders\" (and only those);\n"
    "                                --pictures: also opens every picture and draws one frame\n"
    "                                of each package\n"
    "    sheet ART.json OUT.png [--art TABLE.json]\n"
    "                                every frame as drawn (with --art, as the play set draws it)\n"
    "                                in rows, to look at\n"
    "    pictures ART.json FOLDER [--art TABLE.json]\n"
    "                                each frame drawn as draw draws it, written on its own as\n"
    "                                FOLDER/LABEL.png (labels of letters, digits, \"-\" and \"_\", each "
    "once)\n"
    "    page NAME FOLDER SPRITE.bsprite...\n"
    "                                the sprites (each with its .tga beside) moved onto one\n"
    "                                texture page: FOLDER/NAME.tga and each sprite in FOLDER\n"
    "    dump FILE.bsprite";

// Here too "a mask " and "file" are two literals for one printed line. The build and dump commands
// each cover two kinds of file, tile maps and masks.
const char* const kTilemapUsage =
    "    build SPEC.json OUT          write a tile map (.tlmap) or, for a description with masks, a mask "
    "file\n"
    "    dump FILE                    print a tile map, or a mask file (.bin), as JSON\n"
    "    atlas ART.json OUT.tga [--art TABLE.json]\n"
    "                                 draw a placeholder atlas of one kind's 28 tiles; with --art,\n"
    "                                 laid with the play set's ground pictures where its table has them";

}  // namespace larktool
