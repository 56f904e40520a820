/*
 * Pins the generator's exact output for seeds 0 and 1, including a reseed in mid-sequence.
 */
#include "platform/crt_random.h"

#include <gtest/gtest.h>

namespace {

TEST(ProcessRandom, MatchesTheRuntimeSequence) {
    crt::srand(0);
    const int expected[] = {38, 7719, 21238, 2437, 8855};
    for (int value : expected) EXPECT_EQ(crt::rand(), value);
    crt::srand(1);
    EXPECT_EQ(crt::rand(), 41);
}

}  // namespace
