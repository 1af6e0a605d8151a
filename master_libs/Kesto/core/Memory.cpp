/*
 * Defines the memory-tag hooks as empty bodies, so calling them changes no state.
 */
#include "master_libs/Kesto/core/Memory.h"

namespace kesto {
namespace core {

void MemTagEnter(int) {}
void MemTagSetName(const ci_string&) {}
void MemTagLeave(int) {}
void MemTagAddBytes(int) {}
void MemTagRemoveBytes(int) {}

}  // namespace core
}  // namespace kesto
