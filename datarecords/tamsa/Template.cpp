/*
 * Reads one template record in stream order: id, name, then a flag byte where any nonzero value is
 * true.
 */
#include "datarecords/tamsa/Template.h"

#include "datarecords/tamsa/LoadContext.h"
#include "datarecords/tamsa/StreamReader.h"

namespace tamsa {

bool Template::Load(LoadContext& context) {
    StreamReader& in = context.in;
    std::uint8_t flag = 0;
    if (!in.U32(m_id) || !in.ReadName(m_name) || !in.U8(flag)) return false;
    m_flag = flag != 0;
    return true;
}

}  // namespace tamsa
