/*
 * Provides a shared strip that never opens, so open and is-open agree on false and closing needs
 * no check beforehand.
 */
#include "game/contracts/QuestScreens.h"

namespace game {

namespace {

class NoQuestScreens : public IQuestScreens {
public:
    bool OpenQuestStrip() override { return false; }
    void CloseQuestStrip() override {}
    bool IsQuestStripOpen() const override { return false; }
};

}  // namespace

IQuestScreens& NullQuestScreens() {
    static NoQuestScreens screens;
    return screens;
}

}  // namespace game
