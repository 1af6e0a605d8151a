#pragma once
// TLanguageManager: the language templates ("languagetemplate.data"), one
// font set per language and screen class, keyed by id. Made and filled by
// the game's data load; the font manager chooses among them.

#include "datarecords/entities/ContentManager.h"
#include "datarecords/entities/types/CLanguageTemplateEntity.h"

class TLanguageManager : public ContentManager<TLanguageManager, CLanguageTemplateEntity> {
    friend class Singleton<TLanguageManager>;
    TLanguageManager() = default;
};
