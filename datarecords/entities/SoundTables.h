#pragma once
// The sound tables: the sound files ("soundfiletemplate.data") and the sound
// groups that gather them by kind, priority and season ("soundgroup.data").

#include "datarecords/entities/ContentManager.h"
#include "datarecords/entities/gen/CSoundFileTemplateEntity.h"
#include "datarecords/entities/gen/CSoundGroupEntity.h"

// "soundfiletemplate.data"
class TSoundFileManager : public ContentManager<TSoundFileManager, CSoundFileTemplateEntity> {
    friend class Singleton<TSoundFileManager>;
    TSoundFileManager() = default;
};

// "soundgroup.data"
class TSoundGroupManager : public ContentManager<TSoundGroupManager, CSoundGroupEntity> {
    friend class Singleton<TSoundGroupManager>;
    TSoundGroupManager() = default;
};
