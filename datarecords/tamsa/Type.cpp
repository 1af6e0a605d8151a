/*
 * Reads an enumeration record: its name, a 16-bit count, then that many enumerator names.
 */
#include "datarecords/tamsa/Type.h"

#include "datarecords/tamsa/LoadContext.h"
#include "datarecords/tamsa/StreamReader.h"

namespace tamsa {

bool Type::Load(LoadContext& context) {
    StreamReader& in = context.in;
    std::uint16_t count = 0;
    if (!in.ReadName(m_name) || !in.U16(count) || !in.CanHold(count, 4)) return false;
    // A name given twice keeps the later ordinal.
    for (std::uint16_t i = 0; i < count; ++i) {
        kesto::String enumerator;
        if (!in.ReadName(enumerator)) return false;
        // Ordinals are positions from 0: names A, B, A leave A at 2, B at 1.
        m_enumerators[enumerator] = i;
    }
    return true;
}

}  // namespace tamsa
