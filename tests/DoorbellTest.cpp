#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Doorbell.h"

namespace splintra {
namespace {

// Two threads take turns, each sleeping until the other rings: a lost ring hangs the test.
TEST(DoorbellTest, NoRingIsLostBetweenTwoThreadsTakingTurns) {
    constexpr unsigned kTurns = 20000;
    Doorbell bell;
    std::atomic<unsigned> turn{0};
    const auto play = [&](unsigned first) {
        for (unsigned mine = first; mine < kTurns; mine += 2) {
            for (;;) {
                const unsigned seen = bell.rings();
                if (turn.load() == mine) break;
                bell.sleep(seen);
            }
            turn.store(mine + 1);
            bell.ring();
        }
    };
    std::thread other(play, 1U);
    play(0);
    other.join();
    EXPECT_EQ(turn.load(), kTurns);
}

}  // namespace
}  // namespace splintra
