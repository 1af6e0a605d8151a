/*
 * The base Load consumes nothing and fails the stream, so derived classes override it.
 */
#include "datarecords/tamsa/PSTemplate.h"

#include "datarecords/tamsa/LoadContext.h"
#include "datarecords/tamsa/StreamReader.h"

namespace tamsa {

bool PSTemplate::Load(LoadContext& context) {
    return context.in.Fail();
}

}  // namespace tamsa
