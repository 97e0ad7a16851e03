// The wheel's notches grouped into bursts by the pauses between them.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/engine/WheelBursts.h"

TEST(WheelBurstsTest, APauseOfTheGapOrMoreBeginsABurst) {
    constexpr std::uint32_t kGap = engine::WheelBursts::kGapMilliseconds;
    struct Case {
        const char* what;
        std::vector<std::uint32_t> times;
        std::vector<std::uint64_t> bursts;
    };
    const Case cases[] = {
        {"one brisk turn", {1000, 1040, 1080, 1120}, {1, 1, 1, 1}},
        {"a slow turn, each pause just short of the gap",
         {1000, 1000 + kGap - 1, 1000 + 2 * (kGap - 1)},
         {1, 1, 1}},
        {"a pause of exactly the gap", {1000, 1000 + kGap}, {1, 2}},
        {"two turns", {1000, 1040, 2000, 2040, 2080}, {1, 1, 2, 2, 2}},
        {"two events of one notch", {1000, 1000}, {1, 1}},
        {"the clock wraps round within a turn", {0xFFFFFFF0u, 0x10u}, {1, 1}},
        {"the clock goes back", {5000, 4990}, {1, 2}},
        {"a first notch at time 0", {0, 40}, {1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine::WheelBursts bursts;
        EXPECT_EQ(bursts.current(), 0u);
        std::vector<std::uint64_t> seen;
        for (auto time : c.times) {
            seen.push_back(bursts.notch(time));
            EXPECT_EQ(bursts.current(), seen.back());
        }
        EXPECT_EQ(seen, c.bursts);
    }
}
