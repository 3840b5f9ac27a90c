#pragma once

#include <QString>
#include <cstdint>

namespace numora {

// The drill's numbers and paths. Numbers start at 0 and texts empty; the window's creation
// handler gives the choices and counters their start values.
struct DrillState {
    int32_t RangeIndex = 0;    // row of the range list, -1 = none chosen
    int32_t ModeIndex = 0;     // 0 = timed (seconds), 1 = fixed count (questions), -1 = none
    int32_t AmountChoice = 0;  // that an amount was chosen (row or custom value), -1 = none
    QString BaseDir;           // the program's folder, no trailing separator
    int32_t TimedElapsed = 0;
    int32_t CountElapsed = 0;
    int32_t TimedDone = 0;  // the start press counts as answer 0, so this starts at -1
    int32_t CountDone = 0;
    int32_t TimedCorrect = 0;
    int32_t CountCorrect = 0;
    long double ExpectedAnswer = 0;
    long double GivenAnswer = 0;
    QString RecordPath;
};

// The linear congruential generator (multiplier 134775813, increment 1, modulus 2^32) whose
// state starts at 0 in every run, so every run draws the same sequence.
class DrillRandom {
  public:
    // Advances the state, then returns the upper 32 bits of k * state.
    uint32_t next(uint32_t k) {
        m_seed = m_seed * 134775813u + 1u;
        return static_cast<uint32_t>((static_cast<uint64_t>(k) * m_seed) >> 32);
    }
    uint32_t seed() const { return m_seed; }
    void setSeed(uint32_t seed) { m_seed = seed; }

  private:
    uint32_t m_seed = 0;
};

}  // namespace numora
