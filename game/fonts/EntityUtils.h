#pragma once
// CEntityUtils: choosing one template of a language among a manager's
// templates by screen scaling and priority (the language templates of the
// font manager).

#include <algorithm>
#include <memory>
#include <vector>

template <class TManager>
class CEntityUtils {
public:
    using Entity = typename TManager::TEntityClassType;
    using Pointer = std::shared_ptr<Entity>;

    // True when a's priority is greater than b's.
    static bool ComparePriority(const Pointer& a, const Pointer& b) {
        return a->GetPriority() > b->GetPriority();
    }

    // Among the templates of `language` whose scaling is `scaling`, the one of
    // the highest priority (the lowest id among equals); when there is none,
    // GetHighestPriorityEntity. Empty without a manager or a template.
    static Pointer GetHighestPriorityEntityOfTargetScaling(int language, const TManager* manager,
                                                           int scaling) {
        Pointer found = Highest(language, manager, &scaling);
        return found ? found : GetHighestPriorityEntity(language, manager);
    }
    // The same over every template of `language`, whatever its scaling.
    static Pointer GetHighestPriorityEntity(int language, const TManager* manager) {
        return Highest(language, manager, nullptr);
    }

private:
    static Pointer Highest(int language, const TManager* manager, const int* scaling) {
        if (manager == nullptr) return Pointer();
        // The manager's table is in ascending id order; the stable sort keeps it
        // among equal priorities.
        std::vector<Pointer> candidates;
        for (const auto& item : manager->GetItems()) {
            const Pointer& entity = item.second;
            if (!entity || entity->GetLanguage() != language) continue;
            if (scaling != nullptr && entity->GetTargetScaling() != *scaling) continue;
            candidates.push_back(entity);
        }
        if (candidates.empty()) return Pointer();
        std::stable_sort(candidates.begin(), candidates.end(), ComparePriority);
        return candidates.front();
    }
};
