/*
 * Runs RunOrdered with producers that finish out of order and checks what a caller may rely on:
 * results consumed in item order on the calling thread, a bounded number of them alive at once,
 * and none left alive after a stop or an exception. Tracked does the measuring. Its static
 * counters are shared by the tests, so a run that uses them resets them first and reads them only
 * after RunOrdered has returned or thrown.
 */
#include "common/ParallelPipeline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace visagist;

namespace {

// A result that counts how many of its kind are alive, to check the look-ahead bound and that
// unconsumed results are destroyed.
struct Tracked {
    // Atomic because produce callbacks on several worker threads may construct results at the same
    // moment.
    static inline std::atomic<int> alive{0};
    static inline std::atomic<int> mostAlive{0};
    std::size_t item = 0;
    // Cleared in the source of a move, so a result handed from producer to consumer is counted
    // down once, by its last holder.
    bool owns = true;

    explicit Tracked(std::size_t i) : item(i) {
        const int now = ++alive;
        int seen = mostAlive.load();
        // A failed exchange reloads seen. With now 3 and seen 2, another thread may store 4 first;
        // seen then becomes 4 and the loop ends without lowering the maximum.
        while (now > seen && !mostAlive.compare_exchange_weak(seen, now)) {
        }
    }
    // Leaves alive untouched: the new object takes over the duty to count down, and the source's
    // destructor does nothing.
    Tracked(Tracked&& other) noexcept : item(other.item) { other.owns = false; }
    Tracked& operator=(Tracked&&) = delete;
    ~Tracked() {
        if (owns) --alive;
    }
    static void Reset() {
        alive = 0;
        mostAlive = 0;
    }
};

// Uneven work, so that later items often finish before earlier ones.
void Jitter(std::size_t item) {
    // 7919 leaves 4 on division by 5, so items 0 to 4 sleep 0, 1200, 900, 600 and 300
    // microseconds, and the cycle repeats.
    std::this_thread::sleep_for(std::chrono::microseconds((item * 7919) % 5 * 300));
}

struct Shape {
    unsigned jobs;
    std::size_t window;
};

class RunOrderedShapes : public ::testing::TestWithParam<Shape> {};

TEST_P(RunOrderedShapes, ConsumesEveryItemInOrderWithinTheWindow) {
    const Shape shape = GetParam();
    Tracked::Reset();
    std::vector<std::size_t> order;
    const std::thread::id caller = std::this_thread::get_id();
    bool allOnCaller = true;
    const std::size_t consumed = RunOrdered<Tracked>(
        40, shape.jobs, shape.window,
        [](std::size_t i) {
            Jitter(i);
            return Tracked(i);
        },
        [&](std::size_t i, Tracked&& result) {
            EXPECT_EQ(result.item, i);
            allOnCaller = allOnCaller && std::this_thread::get_id() == caller;
            order.push_back(i);
            return true;
        });
    EXPECT_EQ(consumed, 40u);
    ASSERT_EQ(order.size(), 40u);
    for (std::size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(order[i], i);
    EXPECT_TRUE(allOnCaller);
    // A window of 0, as in Shape{3, 0}, is held to the same bound as a window of 1.
    EXPECT_LE(Tracked::mostAlive.load(), int(std::max<std::size_t>(shape.window, 1)));
    EXPECT_EQ(Tracked::alive.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(JobsAndWindows, RunOrderedShapes,
                         ::testing::Values(Shape{1, 1}, Shape{1, 8}, Shape{2, 1}, Shape{2, 3},
                                           Shape{4, 2}, Shape{4, 8}, Shape{8, 64}, Shape{3, 0}));

TEST(RunOrdered, StoppingStartsNoFurtherItemsAndDestroysUnconsumedResults) {
    for (unsigned jobs : {1u, 2u, 4u}) {
        Tracked::Reset();
        std::atomic<std::size_t> started{0};
        const std::size_t consumed = RunOrdered<Tracked>(
            100, jobs, 4,
            [&](std::size_t i) {
                ++started;
                Jitter(i);
                return Tracked(i);
            },
            [](std::size_t i, Tracked&&) { return i < 9; });
        // The callback first returns false for item 9, and the item that stops the run still
        // counts as consumed: 0 to 9 make 10.
        EXPECT_EQ(consumed, 10u) << jobs;
        // Beyond the 10 consumed items, at most one window of 4 may have been started ahead.
        EXPECT_LE(started.load(), 10u + 4u) << jobs;
        EXPECT_EQ(Tracked::alive.load(), 0) << jobs;
    }
}

TEST(RunOrdered, AnExceptionOnEitherSideReachesTheCallerAfterTheWorkersEnd) {
    for (unsigned jobs : {1u, 2u, 4u}) {
        for (bool inConsume : {false, true}) {
            Tracked::Reset();
            std::size_t lastConsumed = 0;
            auto run = [&] {
                RunOrdered<Tracked>(
                    50, jobs, 6,
                    [&](std::size_t i) {
                        if (!inConsume && i == 17) throw std::runtime_error("produce 17");
                        return Tracked(i);
                    },
                    [&](std::size_t i, Tracked&&) {
                        if (inConsume && i == 17) throw std::runtime_error("consume 17");
                        lastConsumed = i;
                        return true;
                    });
            };
            EXPECT_THROW(run(), std::runtime_error) << jobs << inConsume;
            // Items after 17 may already be produced when the exception occurs, but none of them
            // may reach the consumer.
            EXPECT_LT(lastConsumed, 17u);
            EXPECT_EQ(Tracked::alive.load(), 0) << jobs << inConsume;
        }
    }
}

TEST(RunOrdered, NoItemsCallsNothing) {
    bool called = false;
    const std::size_t consumed = RunOrdered<int>(
        0, 4, 4,
        [&](std::size_t) {
            called = true;
            return 0;
        },
        [&](std::size_t, int&&) {
            called = true;
            return true;
        });
    EXPECT_EQ(consumed, 0u);
    EXPECT_FALSE(called);
}

} // namespace
