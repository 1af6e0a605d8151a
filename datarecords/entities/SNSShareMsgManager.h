#pragma once
// The share-message templates ("snssharemsg.data"), keyed by Id: the texts
// and pictures of the game's social posts and invitations (template 1001 is
// the invitation). The online layer turns a template into a share.

#include "datarecords/entities/ContentManager.h"
#include "datarecords/entities/gen/CSNSShareMsgEntity.h"

// "snssharemsg.data"
class TSNSShareMsgManager : public ContentManager<TSNSShareMsgManager, CSNSShareMsgEntity> {
    friend class Singleton<TSNSShareMsgManager>;
    TSNSShareMsgManager() = default;
};
