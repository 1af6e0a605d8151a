#pragma once
// What the town screen asks of the game features: the story (its scripts and
// the story windows of the tutorial's story steps) and the queue of pending
// popups (whether it may show, and showing the next one). The session holds
// the features' answer; until they exist the plain form loads an empty script,
// finished at once (the load is logged), shows no window and keeps only the
// queue's may-show flag (there is no queue to show from).

#include <memory>
#include <string>

namespace game {

class IStoryScript;

class ITownFeatures {
public:
    virtual ~ITownFeatures() = default;
    // The script of the file, started; never null (a script that cannot be
    // read is finished at once).
    virtual std::shared_ptr<IStoryScript> LoadStoryScript(const std::string& file) = 0;
    // The story window of a story step (-5, -4, -3).
    virtual void ShowStoryWindow(int step) = 0;
    virtual void SetPendingPopupsEnabled(bool enabled) = 0;
    virtual bool ArePendingPopupsEnabled() const = 0;
    virtual void ShowNextPendingPopup() = 0;
};

class PlainTownFeatures : public ITownFeatures {
public:
    std::shared_ptr<IStoryScript> LoadStoryScript(const std::string& file) override;
    void ShowStoryWindow(int) override {}
    void SetPendingPopupsEnabled(bool enabled) override { m_popupsEnabled = enabled; }
    bool ArePendingPopupsEnabled() const override { return m_popupsEnabled; }
    void ShowNextPendingPopup() override {}

private:
    bool m_popupsEnabled = true;
};

// The plain form of a session that was given none.
ITownFeatures& PlainFeatures();

}  // namespace game
