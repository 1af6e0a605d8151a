#include "tools/larktool/Verbs.h"

namespace larktool {

// Each format adds one line here and one source file of its own.
const std::vector<Verb>& GetVerbs() {
    static const std::vector<Verb> verbs = {
    };
    return verbs;
}

}  // namespace larktool
