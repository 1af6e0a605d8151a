/*
 * Maps element type codes to maker functions. Register fills the table and Find reads it, both
 * through one map shared by the whole program.
 */
#include "game/map/ElementFactory.h"

#include <algorithm>
#include <map>

#include "datarecords/entities/record/EntityRecordHeader.h"

namespace game {

namespace {

// Built on first use, so a registration made during static initialisation already finds it.
std::map<std::uint32_t, ElementMaker>& Makers() {
    static std::map<std::uint32_t, ElementMaker> makers;
    return makers;
}

}  // namespace

// Keep this sorted for the binary search. The last character weighs most: "CREA" precedes "TREA",
// and both precede "WILD".
const std::uint32_t CElementFactory::kCodes[kCodeCount] = {
    MakeEntityTag("CREA"), MakeEntityTag("TREA"), MakeEntityTag("WILD"), MakeEntityTag("WOND"),
    MakeEntityTag("PFBE"), MakeEntityTag("FFHE"), MakeEntityTag("MINE"), MakeEntityTag("JTTE"),
    MakeEntityTag("PATH"), MakeEntityTag("WORK"), MakeEntityTag("SPEM"), MakeEntityTag("COMM"),
    MakeEntityTag("PLAN"), MakeEntityTag("DECO"), MakeEntityTag("PETS"), MakeEntityTag("HOUS"),
    MakeEntityTag("TBBU"),
};

bool CElementFactory::IsElementCode(std::uint32_t code) {
    return std::binary_search(std::begin(kCodes), std::end(kCodes), code);
}

bool CElementFactory::Register(std::uint32_t code, ElementMaker maker) {
    if (maker == nullptr || !IsElementCode(code)) return false;
    // An existing maker stays; emplace does not replace it.
    return Makers().emplace(code, maker).second;
}

ElementMaker CElementFactory::Find(std::uint32_t code) {
    const auto it = Makers().find(code);
    return it != Makers().end() ? it->second : nullptr;
}

void CElementFactory::ResetForTests() {
    Makers().clear();
}

}  // namespace game
