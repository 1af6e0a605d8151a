#include "tools/larktool/Verbs.h"

#include "tools/larktool/AnimVerb.h"
#include "tools/larktool/DbVerb.h"
#include "tools/larktool/EntityVerb.h"
#include "tools/larktool/SpriteVerb.h"
#include "tools/larktool/TamsaVerb.h"

namespace larktool {

// Each format adds one line here and one source file of its own.
const std::vector<Verb>& GetVerbs() {
    static const std::vector<Verb> verbs = {
        {"db", kDbUsage, &RunDb},
        {"anim", "    build SPEC.json OUT.anim\n    dump FILE.anim", RunAnim},
        {"tamsa", kTamsaUsage, &RunTamsa},
        {"entity", kEntityUsage, &RunEntity},
        {"sprite", kSpriteUsage, &RunSprite},
    };
    return verbs;
}

}  // namespace larktool
