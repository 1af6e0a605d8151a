#pragma once
// A story script being played over the town (the intro's "introscript.xml"):
// it advances with the frame time, draws itself and tells when it finished.
// EmptyStoryScript is the script of a game without a story player.

namespace game {

class IStoryScript {
public:
    virtual ~IStoryScript() = default;
    virtual void Update(int elapsedMs) = 0;
    virtual bool IsFinished() const = 0;
    virtual void Render() = 0;
};

// Finished from the start; draws nothing.
class EmptyStoryScript : public IStoryScript {
public:
    void Update(int) override {}
    bool IsFinished() const override { return true; }
    void Render() override {}
};

}  // namespace game
