#pragma once
// What the game asks of the online-services client's CRM side: named
// pointcuts with a JSON object of parameters ("resource_empty", "level_up",
// "launch", "unlock_achievement"). The marketing-action manager
// (CrmManager.h) answers it; the null form sends nothing.

#include <string>

namespace zephra {

class ICrmPointcuts {
public:
    virtual ~ICrmPointcuts() = default;
    // `data` is the JSON text of the parameter object.
    virtual void TriggerPointcut(const std::string& name, const std::string& data) = 0;
};

class NullCrmPointcuts : public ICrmPointcuts {
public:
    void TriggerPointcut(const std::string&, const std::string&) override {}
};

}  // namespace zephra
