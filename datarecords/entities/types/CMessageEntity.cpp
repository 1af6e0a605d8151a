/*
 * Stamps a message with the game clock's milliseconds on construction.
 */
#include "datarecords/entities/types/CMessageEntity.h"

#include "datarecords/entities/EntityClock.h"

CMessageEntity::CMessageEntity() {
    SetCreationTime(CEntityGameClock::GetGameTimeMs());
}
