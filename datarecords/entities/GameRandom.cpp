#include "datarecords/entities/GameRandom.h"

#include "master_libs/Kesto/core/Random.h"

int RandomRange(int lo, int hi) {
    return kesto::core::Random(lo, hi);
}
