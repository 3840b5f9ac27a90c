#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "drill/drill_state.h"

namespace numora {
namespace {

class RandomTest : public ::testing::Test {
  protected:
    uint32_t Random(uint32_t k) { return random.next(k); }
    uint32_t randomSeed() const { return random.seed(); }
    void setRandomSeed(uint32_t seed) { random.setSeed(seed); }
    DrillRandom random;
};

// Every run draws the same questions and sounds: from state 0, the answer step's
// Random(2) (sound) and Random(100) (question of a 100-row bank) give a fixed sequence.
TEST_F(RandomTest, SequenceFromProgramStartIsFixed) {
    const std::pair<uint32_t, uint32_t> expected[] = {{0, 3}, {1, 20}, {0, 67}, {0, 16}};
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(testing::Message() << "draw pair " << i);
        EXPECT_EQ(Random(2), expected[i].first);
        EXPECT_EQ(Random(100), expected[i].second);
    }
}

TEST_F(RandomTest, StateAdvancesByTheLinearCongruence) {
    const uint32_t states[] = {1u, 134775814u, 3698175007u, 870078620u};
    for (uint32_t state : states) {
        Random(7);
        EXPECT_EQ(randomSeed(), state);
    }
}

// The state wraps modulo 2^32 and k * state needs 64 bits: with the largest k and a state
// near the top, a 32-bit product would give a wrong (and possibly out-of-range) result.
TEST_F(RandomTest, LargeStateAndRangeUseFullWidth) {
    setRandomSeed(0xFFFFFFFFu);  // next state: 4160191484
    EXPECT_EQ(Random(100), 96u);
    EXPECT_EQ(randomSeed(), 4160191484u);

    setRandomSeed(0xFFFFFFFFu);
    EXPECT_EQ(Random(0xFFFFFFFFu), 4160191483u);
}

TEST_F(RandomTest, RangeOfOneAlwaysGivesZero) {
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(Random(1), 0u) << "draw " << i;
    setRandomSeed(0xFFFFFFFFu);
    EXPECT_EQ(Random(1), 0u);
}

TEST_F(RandomTest, RangeOfZeroGivesZeroAndStillAdvances) {
    EXPECT_EQ(Random(0), 0u);
    EXPECT_EQ(randomSeed(), 1u);
    // The draw with 0 used up a step: the next Random(100) is the second of the sequence.
    EXPECT_EQ(Random(100), 3u);
}

}  // namespace
}  // namespace numora
