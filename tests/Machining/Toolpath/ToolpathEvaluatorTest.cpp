/*
 * Checks how a toolpath evaluator finds the frags behind a key and steps through their segments.
 * The key may be a passes collection or a plan whose bound output is one. The constructor already
 * places the evaluator on the first segment, and Next moves on until it returns false. A shared
 * fixture supplies the frags and a database whose log is captured, so the tests can compare both
 * the segments walked and the warnings written.
 */
#include "Core/EntityTypeNumbers.h"
#include "Machining/Toolpath/ToolpathEvaluator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Core/MathConstants.h"
#include "plans/Framework/EntityHolders.h"
#include "Machining/Toolpath/FragIterator.h"
#include "Support/FailureText.h"
#include "Support/LogCapture.h"
#include "Support/TestToolpaths.h"
#include "plans/Framework/PlanBase.h"

namespace {
// Compared with whole log entries, so the closing newline is part of the match.
constexpr const char* kNoStartWarning = "warning: CToolpathEvaluator::GotoStart() - Invalid "
                                        "toolpath, unable to find a start segment.\n";

// The defaulted comparison lets a whole walk be checked against an expected vector in one step; it
// is exact, without tolerance.
struct SWalked
{
    std::int32_t kind;
    Cxyz<double> start, end;
    bool operator==(const SWalked&) const = default;
};

std::vector<SWalked> Walk(CToolpathEvaluator& walker)
{
    std::vector<SWalked> walked;
    // Without frags there is no current segment to read, and the loop below reads one before it
    // first calls Next.
    if (walker.fragCount == 0)
        return walked;
    // Reading comes before stepping because the evaluator starts on the first segment; calling
    // Next first would lose it. Afterwards the evaluator is used up.
    do
        walked.push_back({walker.segment.kind, walker.segment.start, walker.segment.end});
    while (walker.Next());
    return walked;
}

// Two frags, with a frag of one degenerate segment between them.
struct SThreeFrags
{
    SThreeFrags()
    {
        frags = {CreateTestFrag(logged.database,
                                {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {0, 1, 2}, {}, {}},
                                kTypeTessToolpathMill),
                 CreateTestFrag(logged.database, {{{5, 5, 5}, {5, 5, 5}}, {0, 1}, {}, {}},
                                kTypeTessToolpathMill),
                 CreateTestFrag(
                     logged.database,
                     {{{1, 0, 0}, {0, 0, 0}, {-1, 0, 0}}, {0, kAnticlockwiseArc | 1, 2}, {}, {}},
                     kTypeTessToolpathMill)};
    }

    // Creates a plan of the given type and binds the output under outputId; with kNoEntity the
    // plan is left without that output.
    CEntityKey Plan(std::int32_t type, std::int32_t outputId, CEntityKey output)
    {
        CEntityKey key = kNoEntity;
        // EXPECT, because the fatal ASSERT macros of GoogleTest can be used only in functions that
        // return void.
        EXPECT_TRUE(logged.database.CreateEntity(type, key));
        CEntityHolderW<CPlanBase> plan;
        plan.Attach(&logged.database, key);
        if (output != kNoEntity)
            plan->BindOutput(outputId, output, false, "");
        return key;
    }

    SCapturedLogDatabase logged;
    std::vector<CEntityKey> frags;
};

// The two lines of the first frag, then the arc of the third. Nothing appears at (5, 5, 5), since
// the frag between them has no valid segment.
const std::vector<SWalked> kThreeFragSegments = {
    {kSegmentLine, {0, 0, 0}, {1, 0, 0}},
    {kSegmentLine, {1, 0, 0}, {1, 1, 0}},
    {kSegmentHorizontalArc, {1, 0, 0}, {-1, 0, 0}},
};
}  // namespace

TEST(CToolpathEvaluator, WalksCollectionsAndPlanOutputsPastDegenerateFrags)
{
    SThreeFrags f;
    const CEntityKey collection = CreatePassesCollection(f.logged.database, f.frags);
    struct Case
    {
        const char* name;
        CEntityKey key;
    };
    const Case cases[] = {
        {"the collection itself", collection},
        {"a machining plan's MachiningPasses", f.Plan(kTypeRasterPassesPlan, 6832, collection)},
        {"a linking plan's Toolpath", f.Plan(kTypeWaterlineLinkingPlan, 6960, collection)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CToolpathEvaluator walker(&f.logged.database, c.key, 0);
        // The degenerate frag is included in the count although the walk yields nothing for it.
        EXPECT_EQ(walker.fragCount, 3u);
        EXPECT_EQ(walker.CurrentFragKey(), f.frags[0]);
        EXPECT_EQ(Walk(walker), kThreeFragSegments);
        // Running off the end clears the current frag, and a further Next must go on returning
        // false.
        EXPECT_EQ(walker.CurrentFragKey(), kNoEntity);
        EXPECT_FALSE(walker.Next());
    }
    const std::vector<std::string> lines = f.logged.window.Texts();
    // The log gathers entries from all the cases, so one check after the loop is enough. Only this
    // warning is ruled out, not other entries.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), kNoStartWarning), 0);
}

TEST(CToolpathEvaluator, RotatesOnlyWhenAskedAndTurned)
{
    SThreeFrags f;
    const CEntityKey level = CreatePassesCollection(f.logged.database, f.frags);
    // The same frags with a quarter turn as the last argument. Rotation needs both this and a
    // third constructor argument of 1; the two walkers below each lack one of them.
    const CEntityKey turned = CreatePassesCollection(f.logged.database, f.frags, 0, 0, HalfPi);
    {
        CToolpathEvaluator unturned(&f.logged.database, level, 1);
        EXPECT_EQ(Walk(unturned), kThreeFragSegments);
        CToolpathEvaluator notAsked(&f.logged.database, turned, 0);
        EXPECT_EQ(Walk(notAsked), kThreeFragSegments);
    }
    CToolpathEvaluator rotated(&f.logged.database, turned, 1);
    // Must hold before the segment is read, as an empty evaluator has none.
    ASSERT_EQ(rotated.fragCount, 3u);
    // A quarter turn about Z takes (1, 0, 0) to (0, 1, 0).
    EXPECT_NEAR(rotated.segment.end.x, 0, 1e-12);
    EXPECT_NEAR(rotated.segment.end.y, 1, 1e-12);
}

TEST(CToolpathEvaluator, ToolpathWithoutStartSegmentIsEmptyWithAWarning)
{
    SThreeFrags f;
    const CEntityKey empty = CreatePassesCollection(f.logged.database, {});
    const CEntityKey degenerate = CreatePassesCollection(f.logged.database, {f.frags[1]});
    for (const CEntityKey key : {empty, degenerate}) {
        CToolpathEvaluator walker(&f.logged.database, key, 0);
        // The second collection does hold a frag, but without a start segment the whole toolpath
        // counts as empty.
        EXPECT_EQ(walker.fragCount, 0u);
        EXPECT_FALSE(walker.Next());
    }
    // The entire log is compared: one warning for each of the two keys and nothing else.
    EXPECT_EQ(f.logged.window.Texts(),
              (std::vector<std::string>{kNoStartWarning, kNoStartWarning}));

    // A plan without the output stays empty without a word.
    CToolpathEvaluator none(&f.logged.database, f.Plan(kTypeWaterlineLinkingPlan, 6960, kNoEntity),
                            0);
    EXPECT_EQ(none.fragCount, 0u);
    // Still the two entries from the loop, so the third evaluator added none.
    EXPECT_EQ(f.logged.window.Texts().size(), 2u);
}

TEST(CToolpathEvaluator, CollectionOfAnotherClassIsRefused)
{
    SThreeFrags f;
    CEntityKey boundaries = kNoEntity;
    ASSERT_TRUE(f.logged.database.CreateEntity(kTypeTessBoundaryCollection, boundaries));
    const std::string text =
        FailureText([&] { CToolpathEvaluator(&f.logged.database, boundaries, 0); });
    // The wording differs from the buffer's message by "the" before "expected type", so the two
    // prefixes cannot be shared.
    EXPECT_EQ(text.rfind("Record is not of the expected type. [", 0), 0u) << text;
}
