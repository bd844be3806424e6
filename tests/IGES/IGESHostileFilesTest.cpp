// Files one change away from a valid file that once overflowed an integer
// or recursed without end in the reader: each entity that cannot be read
// fails with the reader's message, and the rest of the file loads.
#include <gtest/gtest.h>

#include <string>

#include "Core/MathConstants.h"

#include "IGES/IGESFileProperties.h"
#include "IGES/IGESMessages.h"
#include "IGES/IGESRationalBSplineCurve.h"
#include "IGES/IGESSimpleCurves.h"
#include "IGES/IGESSubfigures.h"
#include "IGES/IGESSurfaces.h"
#include "IGES/IGESTransformationMatrix.h"
#include "IGESHostileFiles.h"

namespace {
// How many errors of the id the load counted for the file's summary.
std::int32_t CountedErrors(SIGESLoadFixture& load, int id)
{
    for (const auto& properties : load.log.database.GetInputFileProperties())
        if (const auto* iges = dynamic_cast<const IGESFileProperties*>(properties.get())) {
            const auto found = iges->errorCountsById.find(id);
            return found == iges->errorCountsById.end() ? 0 : found->second;
        }
    ADD_FAILURE() << "no properties of the file";
    return -1;
}

TEST(IGESHostileFiles, ACurveIndexAtTheEndOfTheIntegerRangeFailsOnlyThatCurve)
{
    struct Case
    {
        const char *k, *m, *shownCount;
    };
    // The count the message shows is the first of K + 1 and K + M + 2 that
    // cannot be.
    const Case cases[] = {
        {"-2147483648", "1", "-2147483647"},
        {"-2147483647", "1", "-2147483646"},
        {"1", "-2147483648", "-2147483645"},
        {"1", "-2147483647", "-2147483644"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("K = ") + c.k + ", M = " + c.m);
        SIGESLoadFixture load;
        ASSERT_EQ(load.Load(BuildIGES(ExtremeCurveIndexEntries(c.k, c.m))), kIGESLoaded);
        EXPECT_TRUE(LoadedKeysOfType(load, kTypeIGESRationalBSplineCurve).empty());
        EXPECT_EQ(LoadedKeysOfType(load, kTypeIGESLine).size(), 1u);
        EXPECT_EQ(load.LinesWith(std::string("Parameter record 1: count ") + c.shownCount +
                                 " is not valid.")
                      .size(),
                  1u);
        EXPECT_EQ(load.LinesWith("Failed to input parameter record 1.").size(), 1u);
    }
}

TEST(IGESHostileFiles, MatricesThatNameEachOtherFailWithWhatTheyPlace)
{
    SIGESLoadFixture load;
    ASSERT_EQ(load.Load(BuildIGES(MatrixCycleEntries())), kIGESLoaded);
    for (const int record : {1, 3}) {
        SCOPED_TRACE(record);
        const std::string number = std::to_string(record);
        EXPECT_EQ(load.LinesWith("Parameter record " + number +
                                 ": transformation matrix chain comes back to a matrix it has "
                                 "passed.")
                      .size(),
                  1u);
        EXPECT_EQ(load.LinesWith("Failed to input parameter record " + number + ".").size(), 1u);
    }
    // The instance left the line under the loop out of its copies; the
    // sound line and its copy stay, and so do no matrices of the loop.
    EXPECT_EQ(load.LinesWith("Parameter record 5: transformation matrix chain").size(), 1u);
    // The entities tell the loops themselves; the file's summary counts them.
    EXPECT_EQ(CountedErrors(load, kMsgIGESTransformationCycle), 3);
    EXPECT_EQ(LoadedKeysOfType(load, kTypeIGESLine).size(), 2u);
    EXPECT_TRUE(LoadedKeysOfType(load, kTypeIGESSubfigureDefinition).empty());
    EXPECT_TRUE(LoadedKeysOfType(load, kTypeIGESSingularSubfigureInstance).empty());
}

TEST(IGESHostileFiles, AMatrixThatIsItsOwnParentFails)
{
    SIGESLoadFixture load;
    ASSERT_EQ(
        load.Load(BuildIGES({{124, "124,1.,0.,0.,0.,0.,1.,0.,0.,0.,0.,1.,0.;", "00000000", 0, 1},
                             {110, "110,0.,0.,0.,10.,0.,0.;"}})),
        kIGESLoaded);
    EXPECT_EQ(load.LinesWith("Parameter record 1: transformation matrix chain").size(), 1u);
    EXPECT_TRUE(LoadedKeysOfType(load, kTypeIGESTransformationMatrix).empty());
    EXPECT_EQ(LoadedKeysOfType(load, kTypeIGESLine).size(), 1u);
}

TEST(IGESHostileFiles, ASubfigureThatWouldCopyTooMuchFailsAndTheRestLoads)
{
    // 500 placements of a definition of 500 lines: 250,000 copies.
    SIGESLoadFixture load;
    ASSERT_EQ(load.Load(BuildIGES(WideSubfigureEntries(500))), kIGESLoaded);
    EXPECT_EQ(load.LinesWith("Parameter record 1: subfigure instance expands past the file's "
                             "budget of 250000 entities. Skipping it.")
                  .size(),
              1u);
    EXPECT_EQ(load.LinesWith("Failed to input parameter record 1.").size(), 1u);
    EXPECT_EQ(CountedErrors(load, kMsgIGESSubfigureTooLarge), 1);
    // The inner instance places its 500 copies; the outer made none.
    const std::vector<CEntityKey> instances =
        LoadedKeysOfType(load, kTypeIGESSingularSubfigureInstance);
    ASSERT_EQ(instances.size(), 1u);
    EXPECT_EQ(LoadedKeysOfType(load, kTypeIGESLine).size(), 501u);
    EXPECT_EQ(load.log.database.GetEntityStore().GetKeysOfType(kTypeIGESLine).Size(), 501u);
}

TEST(IGESHostileFiles, ManyInstancesOfADeepSubfigureShareTheFilesBudget)
{
    // Each instance alone stays far below the budget (about 100 entities),
    // all of them together pass it four times over.
    constexpr int kInstances = 10'000;
    constexpr int kDepth = 50;
    SIGESLoadFixture load;
    ASSERT_EQ(load.Load(BuildIGES(DeepSubfigureEntries(kInstances, kDepth))), kIGESLoaded);
    const std::string budget =
        "subfigure instance expands past the file's budget of 250000 entities. Skipping it.";
    const std::size_t refused = load.LinesWith(budget).size();
    EXPECT_GT(refused, kInstances / 2u);
    EXPECT_LT(refused, static_cast<std::size_t>(kInstances));
    EXPECT_EQ(CountedErrors(load, kMsgIGESSubfigureTooLarge), static_cast<std::int32_t>(refused));
    // The first instance of the file expanded, the last one did not.
    const int firstRecord = 2 * (2 * kDepth) + 1;
    const int lastRecord = 2 * (2 * kDepth + kInstances - 1) + 1;
    EXPECT_TRUE(
        load.LinesWith("Parameter record " + std::to_string(firstRecord) + ": subfigure").empty());
    EXPECT_EQ(
        load.LinesWith("Parameter record " + std::to_string(lastRecord) + ": " + budget).size(),
        1u);
    const std::size_t lines =
        load.log.database.GetEntityStore().GetKeysOfType(kTypeIGESLine).Size();
    EXPECT_LE(lines, IGESSingularSubfigureInstance::kMaxExpansionVisits);
    EXPECT_GT(lines, IGESSingularSubfigureInstance::kMaxExpansionVisits / 4);
}
TEST(IGESHostileFiles, ASurfaceOfRevolutionOfManyTurnsIsReadAsOneTurn)
{
    SIGESLoadFixture load;
    ASSERT_EQ(load.Load(BuildIGES(RevolutionManyTurnsEntries())), kIGESLoaded);
    const std::vector<CEntityKey> surfaces = LoadedKeysOfType(load, kTypeIGESSurfaceofRevolution);
    ASSERT_EQ(surfaces.size(), 1u);
    CEntityHolderR<IGESSurfaceofRevolution> surface(&load.log.database, surfaces[0]);
    EXPECT_NEAR(surface->startAngle, -TwoPi, 1e-12);
    EXPECT_EQ(surface->terminateAngle, 0);
    EXPECT_EQ(load.LinesWith("Parameter record 5: surface of revolution sweeps more than a full "
                             "turn")
                  .size(),
              1u);
}
}  // namespace
