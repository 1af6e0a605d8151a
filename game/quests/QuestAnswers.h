#pragma once
// The quest manager's answers to the session's contracts. The manager is
// made with each profile load while the session lives on: each answer here
// lives as long as the program and forwards to the manager that exists now
// (CQuestManager::GetInstance()), or to the contract's null form.

namespace game {

class IQuestEvents;
class ITutorialTarget;

IQuestEvents& QuestManagerEvents();
const ITutorialTarget& QuestManagerTutorialTarget();

}  // namespace game
