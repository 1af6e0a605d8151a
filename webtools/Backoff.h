#pragma once
// The wait before the next try of something that failed: the first wait,
// doubled for each further failure in a row, at most the cap, and jittered
// so clients that failed together spread out: the wait plus a drawn share of
// its half, never below the wait itself nor above the cap. A success starts
// again from the first wait.

#include <functional>

namespace ovwebtools {

class Backoff {
public:
    // A share in [0, 1); empty: a generator seeded once from the system.
    using Draw = std::function<double()>;

    Backoff(int firstMs, int capMs, Draw draw = {});

    // Counts one more failure: the milliseconds to wait before the next try.
    int Failed();
    void Succeeded() { m_failures = 0; }
    int Failures() const { return m_failures; }

private:
    int m_firstMs;
    int m_capMs;
    Draw m_draw;
    int m_failures = 0;
};

// The wait after `failures` failures in a row (1: the first), with `share`
// of its half added (up to the cap).
int BackoffWaitMs(int failures, int firstMs, int capMs, double share);

}  // namespace ovwebtools
