/*
 * Asks toolpath collections for cutting parameters by number and checks where each answer comes
 * from and what is answered when the data is lacking. Tool dimensions depend on the tool mode,
 * while the integer and list answers depend on a tool number being set; without them the answer is
 * 0 or an empty list, not a failure. The last test checks which collections keep their order when
 * sorted.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <numbers>
#include <vector>

#include "Tessellation/TessToolpathCollections.h"

namespace {
// Unsorted on purpose: the place of a value in a body definition has a meaning, so order and
// duplicates must stay.
RealList Reals(std::initializer_list<double> values)
{
    RealList list(false);
    for (const double v : values)
        list.Add(v);
    return list;
}

// A tool as the machining plans record it, the holder thickness in the
// extra value.
void GiveTool(CTessToolpathCollection& toolpaths, const RealList& body,
              std::int32_t mode = CTessBoundaryCollection::kModeToolRecorded)
{
    toolpaths.toolGeometry.Init(1.5, 12, std::numbers::pi / 6, 6, 30, body, Reals({}), 0.25, 0.5,
                                2.5);
    toolpaths.toolMode = mode;
}
}  // namespace

TEST(CuttingParameters, ToolRecordedAnswersTheToolsDimensions)
{
    CTessToolpathCollection toolpaths;
    GiveTool(toolpaths, Reals({8, 0, 10, 40}));
    struct Case
    {
        std::int32_t id;
        double answer;
    };
    // The length 70 for 6996 is a sum: 30 from the fifth argument of Init and 40, the last body
    // value. The 10 for 7274 is the third body value.
    const Case cases[] = {
        {6845, 1.5}, {7275, 12},   {6846, 6},   {7000, 30},  {6996, 70},
        {7274, 10},  {7457, 0.25}, {7456, 0.5}, {6998, 2.5}, {6995, 30},
    };
    // The same geometry under another mode answers 0 throughout, so it is the mode that decides
    // and not the stored values.
    CTessToolpathCollection untooled;
    GiveTool(untooled, Reals({8, 0, 10, 40}), CTessBoundaryCollection::kModeNone);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_NEAR(toolpaths.GetCuttingParameterReal(c.id), c.answer, 1e-12);
        EXPECT_EQ(untooled.GetCuttingParameterReal(c.id), 0);
    }
    EXPECT_EQ(toolpaths.GetCuttingParameterReal(6743), 0);  // no tool number: no feed rates
}

TEST(CuttingParameters, ShortBodyDefinitionsGiveTheSafeAnswers)
{
    CTessToolpathCollection none;
    GiveTool(none, Reals({}));
    EXPECT_EQ(none.GetCuttingParameterReal(6996), 0);  // no body: no length, not the flutes alone
    EXPECT_EQ(none.GetCuttingParameterReal(7274), 0);
    CTessToolpathCollection one;
    GiveTool(one, Reals({8}));
    // The single body value is also the last one: 30 + 8 = 38.
    EXPECT_EQ(one.GetCuttingParameterReal(6996), 38);
    EXPECT_EQ(one.GetCuttingParameterReal(7274), 0);
}

TEST(CuttingParameters, IntegerAndListAnswersNeedATool)
{
    CTessToolpathCollection toolpaths;
    toolpaths.spindleSpeed = -1234.9;
    toolpaths.coolant = 3;
    toolpaths.feedRates = Reals({100, 250});
    // The speed, coolant and feed rates are already set, but they stay hidden until there is a
    // tool number.
    for (const std::int32_t id : {6726, 6730, 6733, 1})
        EXPECT_EQ(toolpaths.GetCuttingParameterInt(id), 0);
    EXPECT_TRUE(toolpaths.GetCuttingParameterRealList(6732).IsEmpty());

    toolpaths.toolNumber = 7;
    EXPECT_EQ(toolpaths.GetCuttingParameterInt(6726), 7);
    // The fraction is cut off towards zero; rounding down would give -1235.
    EXPECT_EQ(toolpaths.GetCuttingParameterInt(6730), -1234);
    EXPECT_EQ(toolpaths.GetCuttingParameterInt(6733), 3);
    EXPECT_EQ(toolpaths.GetCuttingParameterInt(1), 0);
    EXPECT_EQ(toolpaths.GetCuttingParameterRealList(6732).Elements(),
              (std::vector<double>{100, 250}));
    EXPECT_TRUE(toolpaths.GetCuttingParameterRealList(6733).IsEmpty());
    toolpaths.spindleSpeed = 1e12;  // no 32-bit value
    // Values too large are held at the 32-bit maximum, as converting 1e12 directly is undefined in
    // C++.
    EXPECT_EQ(toolpaths.GetCuttingParameterInt(6730), 2147483647);
}

TEST(CuttingParameters, SortKeepsTheMoveOrderOfToolpathsOnly)
{
    const auto members = [] {
        EntityList keys(false);
        for (const CEntityKey key : {CEntityKey{9}, CEntityKey{3}, CEntityKey{9}})
            keys.Add(key);
        return keys;
    }();
    CTessToolpathCollection toolpaths;
    // Naming the base class bypasses any override, and the keys 9 and 3 have no entities behind
    // them here.
    toolpaths.CEntityCollection::AddKeys(members);
    CEntityCollection& asCollection = toolpaths;
    // Called through the base class, so the toolpaths' own Sort must be reached by virtual
    // dispatch to keep 9, 3, 9.
    asCollection.Sort();
    EXPECT_EQ(toolpaths.GetMembers().Elements(), (std::vector<CEntityKey>{9, 3, 9}));
    EXPECT_FALSE(toolpaths.GetMembers().IsSorted());

    CMachiningPassesCollection passes;
    passes.CEntityCollection::AddKeys(members);
    static_cast<CEntityCollection&>(passes).Sort();
    // Machining passes do sort, and the second 9 is dropped.
    EXPECT_EQ(passes.GetMembers().Elements(), (std::vector<CEntityKey>{3, 9}));
    EXPECT_TRUE(passes.GetMembers().IsSorted());
}
