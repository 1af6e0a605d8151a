#pragma once
// The pet tables with managers of their own (the other six pet tables share
// CTemplateManager): one singleton per table, keyed by the entity's id, made
// and filled by the game's data load and walked in id order by the pets.

#include "datarecords/entities/ContentManager.h"
#include "datarecords/entities/types/CPetAvatarTemplateEntity.h"
#include "datarecords/entities/types/CPetInTownTemplateEntity.h"
#include "datarecords/entities/types/CPetLevelStatsEntity.h"
#include "datarecords/entities/types/CPetLevelUpImageTemplateEntity.h"
#include "datarecords/entities/types/CPetPhotoTemplateEntity.h"

// "petphototemplate.data"
class CPetPhotoManager : public ContentManager<CPetPhotoManager, CPetPhotoTemplateEntity> {
    friend class Singleton<CPetPhotoManager>;
    CPetPhotoManager() = default;
};

// "petlevelupimagetemplate.data"
class CPetLevelUpPortraitManager
    : public ContentManager<CPetLevelUpPortraitManager, CPetLevelUpImageTemplateEntity> {
    friend class Singleton<CPetLevelUpPortraitManager>;
    CPetLevelUpPortraitManager() = default;
};

// "petintowntemplate.data"
class CPetInTownManager : public ContentManager<CPetInTownManager, CPetInTownTemplateEntity> {
    friend class Singleton<CPetInTownManager>;
    CPetInTownManager() = default;
};

// "petavatartemplate.data"
class CPetAvatarManager : public ContentManager<CPetAvatarManager, CPetAvatarTemplateEntity> {
    friend class Singleton<CPetAvatarManager>;
    CPetAvatarManager() = default;
};

// "petlevelstats.data"
class CPetLevelStatsManager : public ContentManager<CPetLevelStatsManager, CPetLevelStatsEntity> {
    friend class Singleton<CPetLevelStatsManager>;
    CPetLevelStatsManager() = default;
};
