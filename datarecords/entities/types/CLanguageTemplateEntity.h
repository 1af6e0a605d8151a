#pragma once
// "LNGT": one font set for one language and one screen class; the font
// manager builds its six font slots from the entry chosen for the language.

#include <vector>

#include "datarecords/entities/gen/CLanguageTemplateGenEntity.h"

class CLanguageTemplateEntity : public CLanguageTemplateGenEntity {};

// The entry for a language index: among the entries of that Language, those
// whose TargetScaling is the device's preferred value (0 on high-resolution
// screens, 1 on the others), or all of that Language when none is; of these
// the one with the highest Priority (the first of equal ones). Null when the
// language has no entry.
const CLanguageTemplateEntity* SelectLanguageTemplate(
    const std::vector<const CLanguageTemplateEntity*>& entries, int language, int preferredScaling);
