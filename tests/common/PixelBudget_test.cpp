// The pixel budget shared by decoding threads: more than the whole is refused at once, what fits
// only later waits for it, and copies of a reservation give the pixels back once.
#include "common/PixelBudget.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

using namespace visagist;
using namespace std::chrono_literals;

TEST(PixelBudget, WaitsForPixelsThatFitLaterAndRefusesMoreThanTheWhole) {
    PixelBudget budget(100);
    EXPECT_FALSE(budget.Take(101).Held());

    PixelReservation first = budget.Take(60);
    ASSERT_TRUE(first.Held());
    auto second = std::async(std::launch::async, [&] { return budget.Take(50); });
    EXPECT_EQ(second.wait_for(50ms), std::future_status::timeout);
    EXPECT_EQ(budget.InUse(), 60u);

    PixelReservation copy = first;
    first.Release();
    EXPECT_EQ(second.wait_for(50ms), std::future_status::timeout) << "a copy still holds them";
    copy.Release();
    PixelReservation got = second.get();
    EXPECT_TRUE(got.Held());
    EXPECT_EQ(budget.InUse(), 50u);
    got.Release();
    EXPECT_EQ(budget.InUse(), 0u);
    EXPECT_EQ(budget.MostInUse(), 60u);
}
