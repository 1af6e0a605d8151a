/*
 * Builds the table that ties each verb's name to its usage text and the function that runs it, and
 * hands it out through one accessor. Most rows point straight at a Run function from the verb's
 * own header. The sound, sprite, font and tilemap rows go through a macro instead, so a build
 * switch decides whether they run in this process or are passed on with their arguments to
 * RunInArtProgram.
 */
#include "tools/larktool/Verbs.h"

#include "tools/larktool/AnimVerb.h"
#include "tools/larktool/DataVerb.h"
#include "tools/larktool/DbVerb.h"
#include "tools/larktool/EntityVerb.h"
#include "tools/larktool/EnvelopeVerb.h"
#include "tools/larktool/FontVerb.h"
#include "tools/larktool/LayoutVerb.h"
#include "tools/larktool/LibVerb.h"
#include "tools/larktool/LzmaVerb.h"
#include "tools/larktool/ModelVerb.h"
#include "tools/larktool/PacksVerb.h"
#include "tools/larktool/PvrVerb.h"
#include "tools/larktool/SaveVerb.h"
#include "tools/larktool/SoundVerb.h"
#include "tools/larktool/SpriteVerb.h"
#include "tools/larktool/TamsaVerb.h"
#include "tools/larktool/TextVerb.h"
#include "tools/larktool/TilemapVerb.h"
#include "tools/larktool/TownVerb.h"
#include "tools/larktool/WorldVerb.h"

#ifdef LARKTOOL_ART_IN_OWN_PROGRAM
#include "tools/larktool/ArtProgram.h"
// The verbs that draw or level art run in larktool_art, so every other verb
// starts without loading the drawing libraries (about 40 shared objects).
#define LARKTOOL_ART_VERB(name, run) \
    [](const std::vector<std::string>& args) { return RunInArtProgram(name, args); }
#else
// Drops the name and refers to the function directly, so this build must link RunSound, RunSprite,
// RunFont and RunTilemap. The other branch drops the function and forwards the name, so keep the
// name equal to the row's own: a mismatch compiles here and shows only there.
#define LARKTOOL_ART_VERB(name, run) &run
#endif

namespace larktool {

// Each format adds one line here and one source file of its own.
const std::vector<Verb>& GetVerbs() {
    // Filled on the first call, not at program start; later calls reuse the same table.
    static const std::vector<Verb> verbs = {
        {"db", kDbUsage, &RunDb},
        {"anim", "    build SPEC.json OUT.anim\n    dump FILE.anim", RunAnim},
        {"tamsa", kTamsaUsage, &RunTamsa},
        {"entity", kEntityUsage, &RunEntity},
        {"save", kSaveUsage, &RunSave},
        {"sound", kSoundUsage, LARKTOOL_ART_VERB("sound", RunSound)},
        {"data", kDataUsage, &RunData},
        {"packs", kPacksUsage, &RunPacks},
        {"sprite", kSpriteUsage, LARKTOOL_ART_VERB("sprite", RunSprite)},
        {"lib",
         "    lib create OUT.lib [--lzma] FILE...   pack files (named as given) into a library\n"
         "    lib create OUT.lib --solid FILE...    the same, small files packed together in shared blocks\n"
         "    lib list LIB                          one line per entry: name, stored size, unpacked size\n"
         "    lib extract LIB DIR                   write every entry under DIR",
         RunLib},
        {"lzma",
         "    lzma pack IN OUT                      LZMA-alone file with the real size in its header\n"
         "    lzma unpack IN OUT                    unpack an LZMA-alone file",
         RunLzma},
        {"pvr", kPvrUsage, &RunPvr},
        {"model", kModelUsage, &RunModel},
        {"text", kTextUsage, &RunText},
        {"font", kFontUsage, LARKTOOL_ART_VERB("font", RunFont)},
        {"layout", kLayoutUsage, &RunLayout},
        {"town", kTownUsage, &RunTown},
        {"tilemap", kTilemapUsage, LARKTOOL_ART_VERB("tilemap", RunTilemap)},
        {"world", kWorldUsage, &RunWorld},
        {"envelope", kEnvelopeUsage, &RunEnvelope},
    };
    // The table is const and lives until the program exits, so references to its rows stay valid
    // between calls.
    return verbs;
}

}  // namespace larktool
