#pragma once
// "FCDT": what the game keeps of a friend's profile. Without a friend id the
// entry names nobody and is not valid.

#include "datarecords/entities/gen/CFriendCacheDataGenEntity.h"

class CFriendCacheDataEntity : public CFriendCacheDataGenEntity {
public:
    bool IsValid() const override { return CFriendCacheDataGenEntity::IsValid() && !GetFriendId().empty(); }
};
