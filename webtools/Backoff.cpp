/*
 * Turns a number of failures in a row into a jittered wait in milliseconds. Backoff holds the
 * count and the source of shares, while BackoffWaitMs does the arithmetic without any state.
 */
#include "webtools/Backoff.h"

#include <algorithm>
#include <mutex>
#include <random>
#include <utility>

namespace ovwebtools {

namespace {

double SystemShare() {
    static std::mutex lock;
    static std::minstd_rand generator(std::random_device{}());
    std::lock_guard<std::mutex> held(lock);
    return std::uniform_real_distribution<double>(0.0, 1.0)(generator);
}

}  // namespace

int BackoffWaitMs(int failures, int firstMs, int capMs, double share) {
    long long wait = std::max(firstMs, 1);
    // Stops once the cap is reached, so the doubling cannot overflow: from 100 with a cap of 1000
    // it runs to 1600 and is then cut to 1000.
    for (int i = 1; i < failures && wait < capMs; ++i) wait *= 2;
    wait = std::min<long long>(wait, capMs);
    share = std::clamp(share, 0.0, 1.0);
    // With a wait of 400 and a cap of 500 this is 500, not 600, and a share of 0.5 gives 450.
    const long long upper = std::min<long long>(wait + wait / 2, std::max(capMs, 1));
    return static_cast<int>(wait + static_cast<long long>(share * static_cast<double>(upper - wait)));
}

Backoff::Backoff(int firstMs, int capMs, Draw draw)
    : m_firstMs(firstMs), m_capMs(std::max(capMs, firstMs)), m_draw(std::move(draw)) {}

int Backoff::Failed() {
    if (m_failures < 1000) ++m_failures;
    return BackoffWaitMs(m_failures, m_firstMs, m_capMs, m_draw ? m_draw() : SystemShare());
}

}  // namespace ovwebtools
