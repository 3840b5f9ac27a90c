/*
 * Keeps one program-wide DrillState and the seed of the generator that Random advances.
 * resetProgramStart returns both to their start values: zero numbers, empty texts, seed 0.
 */
#include "drill/drill_state.h"

namespace numora {

namespace {
DrillState g_state;
uint32_t g_seed = 0;
}  // namespace

DrillState& drillState() {
    return g_state;
}

void resetProgramStart() {
    g_state = DrillState{};
    g_seed = 0;
}

uint32_t Random(uint32_t k) {
    g_seed = g_seed * 134775813u + 1u;
    return static_cast<uint32_t>((static_cast<uint64_t>(k) * g_seed) >> 32);
}

uint32_t randomSeed() {
    return g_seed;
}
void setRandomSeed(uint32_t seed) {
    g_seed = seed;
}

}  // namespace numora
