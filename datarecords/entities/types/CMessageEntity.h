#pragma once
// "MSGE": root of the message family. Every message carries the game time, in
// milliseconds, at which it was made: its maker stamps it with its clock
// (CreateEntityByTag with a time); a record's own time replaces it on reading.

#include "datarecords/entities/gen/CMessageGenEntity.h"

class CMessageEntity : public CMessageGenEntity {
public:
    // CreationTime 0 until stamped.
    CMessageEntity() = default;
};
