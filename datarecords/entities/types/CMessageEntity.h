#pragma once
// "MSGE": root of the message family. Every message carries the game time, in
// milliseconds, at which it was made.

#include "datarecords/entities/gen/CMessageGenEntity.h"

class CMessageEntity : public CMessageGenEntity {
public:
    // CreationTime is the game clock in milliseconds now.
    CMessageEntity();
};
