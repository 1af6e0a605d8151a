/*
 * Chooses a language's entry in up to two passes over the list: first with the preferred scaling,
 * then, if that finds nothing, with any scaling.
 */
#include "datarecords/entities/types/CLanguageTemplateEntity.h"

namespace {

// A null `scaling` accepts every TargetScaling. Null entries are skipped.
const CLanguageTemplateEntity* HighestPriority(const std::vector<const CLanguageTemplateEntity*>& entries,
                                               int language, const int* scaling) {
    const CLanguageTemplateEntity* best = nullptr;
    for (const CLanguageTemplateEntity* entry : entries) {
        if (entry == nullptr || entry->GetLanguage() != language) continue;
        if (scaling != nullptr && entry->GetTargetScaling() != *scaling) continue;
        // The strict comparison keeps the earlier entry on a tie: priorities 1, 3, 3 give the
        // second.
        if (best == nullptr || entry->GetPriority() > best->GetPriority()) best = entry;
    }
    return best;
}

}  // namespace

const CLanguageTemplateEntity* SelectLanguageTemplate(
    const std::vector<const CLanguageTemplateEntity*>& entries, int language, int preferredScaling) {
    if (const CLanguageTemplateEntity* match = HighestPriority(entries, language, &preferredScaling))
        return match;
    return HighestPriority(entries, language, nullptr);
}
