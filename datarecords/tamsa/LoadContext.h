#pragma once
// What the record readers of one load share: the file whose factory makes the
// objects, the namespace that receives them, the stream, and the templates of
// this load. Nesting (folders in folders, entities held in params) is bounded
// so a damaged file cannot exhaust the stack.

#include "datarecords/tamsa/TSearchable.h"

namespace tamsa {

class NameSpace;
class StreamReader;
class TamsaFile;
class Template;

struct LoadContext {
    static constexpr int kMaxDepth = 64;

    TamsaFile& file;
    NameSpace& nameSpace;
    StreamReader& in;
    const TSearchable<Template>& templates;
    int depth = 0;

    // Enter a nested record; false (and the read failed) past kMaxDepth.
    bool Enter();
    void Leave() { --depth; }
};

}  // namespace tamsa
