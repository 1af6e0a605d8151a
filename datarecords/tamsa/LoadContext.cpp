/*
 * Counts open nested records: level 64 still passes, level 65 fails the read.
 */
#include "datarecords/tamsa/LoadContext.h"

#include "datarecords/tamsa/StreamReader.h"

namespace tamsa {

bool LoadContext::Enter() {
    ++depth;
    if (depth > kMaxDepth) return in.Fail();
    return true;
}

}  // namespace tamsa
