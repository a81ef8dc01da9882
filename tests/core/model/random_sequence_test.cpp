// The random sequence against values worked out from its formulas.
#include <gtest/gtest.h>

#include "core/model/random_sequence.h"

namespace vessari {
namespace {

TEST(RandomSequence, SeedOneGivesTheWorkedValues) {
    CRandomSequence rnd(1);
    // A tolerance of 5e-11 leaves room only in the last of the ten worked decimals.
    EXPECT_NEAR(rnd.Next(), 0.3154826951, 5e-11);
    EXPECT_NEAR(rnd.Next(), 0.8017991649, 5e-11);
    EXPECT_NEAR(rnd.Next(), 0.3119673557, 5e-11);
}

TEST(RandomSequence, ReseedingRepeatsTheSequenceAndValuesStayInRange) {
    CRandomSequence a(12345);
    CRandomSequence b(99);
    // Init must replace all state left by seed 99, so b repeats a's sequence from its first value.
    b.Init(12345);
    for (int i = 0; i < 10000; ++i) {
        const double x = a.Next();
        // This is exact equality: the same seed must give identical doubles, not just close ones.
        ASSERT_EQ(x, b.Next());
        ASSERT_GE(x, 0.0);
        ASSERT_LT(x, 1.0);
    }
}

}  // namespace
}  // namespace vessari
