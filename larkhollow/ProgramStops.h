#pragma once
// The program's end: the owners of worker threads, each with the two halves
// of its stop. Every owner is asked first (its threads woken to end), and
// only then is each joined, in the order they were added: the threads end
// together, so the end takes about as long as the slowest of them instead
// of the sum of one owner after another.

#include <functional>
#include <utility>
#include <vector>

namespace larkhollow {

class ProgramStops {
public:
    // `ask` wakes the owner's threads to end and joins nothing (may be
    // empty); `join` is the owner's whole stop, which the ask never replaces.
    void Add(std::function<void()> ask, std::function<void()> join) {
        m_owners.push_back({std::move(ask), std::move(join)});
    }
    // Every ask, then every join; each once.
    void StopAll() {
        std::vector<Owner> owners = std::move(m_owners);
        m_owners.clear();
        for (const Owner& owner : owners)
            if (owner.ask) owner.ask();
        for (const Owner& owner : owners)
            if (owner.join) owner.join();
    }

private:
    struct Owner {
        std::function<void()> ask;
        std::function<void()> join;
    };
    std::vector<Owner> m_owners;
};

}  // namespace larkhollow
