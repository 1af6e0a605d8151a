/*
 * Reads an id, a name and a counted block of 4-byte member ids, checking the count against the
 * bytes left before the list is sized to it.
 */
#include "datarecords/tamsa/Group.h"

#include "datarecords/tamsa/LoadContext.h"
#include "datarecords/tamsa/StreamReader.h"
#include "master_libs/Kesto/core/Memory.h"

namespace tamsa {

bool Group::Load(LoadContext& context) {
    kesto::core::MemTagScope tag("Tamsa_group");
    StreamReader& in = context.in;
    std::uint32_t count = 0;
    if (!in.U32(m_id) || !in.ReadName(m_name) || !in.U32(count) || !in.CanHold(count, 4)) return false;
    m_members.resize(count);
    return in.Bytes(m_members.data(), count * 4);
}

}  // namespace tamsa
