#include "tools/larktool/Verbs.h"

#include "tools/larktool/AnimVerb.h"

namespace larktool {

// Each format adds one line here and one source file of its own.
const std::vector<Verb>& GetVerbs() {
    static const std::vector<Verb> verbs = {
        {"anim", "    build SPEC.json OUT.anim\n    dump FILE.anim", RunAnim},
    };
    return verbs;
}

}  // namespace larktool
