#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "drill/drill_state.h"

namespace numora {
namespace {

class RandomTest : public ::testing::Test {
  protected:
    void SetUp() override { resetProgramStart(); }
    void TearDown() override { resetProgramStart(); }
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

TEST(DrillStateReset, ResetRestoresProgramStart) {
    DrillState& s = drillState();
    s.RangeIndex = 3;
    s.ModeIndex = 1;
    s.AmountChoice = 2;
    s.BaseDir = QStringLiteral("/somewhere");
    s.TimedElapsed = 4;
    s.CountElapsed = 5;
    s.TimedDone = 6;
    s.CountDone = 7;
    s.TimedCorrect = 8;
    s.CountCorrect = 9;
    s.ExpectedAnswer = 1.5L;
    s.GivenAnswer = 2.5L;
    s.RecordPath = QStringLiteral("/somewhere/job/x.xl");
    s.EditorIndex = 10;
    Random(2);
    Random(2);

    resetProgramStart();

    const DrillState& r = drillState();
    EXPECT_EQ(&r, &s) << "the state is one process-wide object";
    EXPECT_EQ(r.RangeIndex, 0);
    EXPECT_EQ(r.ModeIndex, 0);
    EXPECT_EQ(r.AmountChoice, 0);
    EXPECT_TRUE(r.BaseDir.isEmpty());
    EXPECT_EQ(r.TimedElapsed, 0);
    EXPECT_EQ(r.CountElapsed, 0);
    EXPECT_EQ(r.TimedDone, 0);
    EXPECT_EQ(r.CountDone, 0);
    EXPECT_EQ(r.TimedCorrect, 0);
    EXPECT_EQ(r.CountCorrect, 0);
    EXPECT_EQ(r.ExpectedAnswer, 0.0L);
    EXPECT_EQ(r.GivenAnswer, 0.0L);
    EXPECT_TRUE(r.RecordPath.isEmpty());
    EXPECT_EQ(r.EditorIndex, 0);
    EXPECT_EQ(randomSeed(), 0u);
    EXPECT_EQ(Random(2), 0u);
    EXPECT_EQ(Random(100), 3u);
    resetProgramStart();
}

}  // namespace
}  // namespace numora
