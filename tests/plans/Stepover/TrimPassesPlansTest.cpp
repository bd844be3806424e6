/*
 * Checks the plans that edit finished passes: the two trim plans, the toolpath editing plan and
 * the edited passes plan, from their saved form to the passes they leave. SEditDatabase builds the
 * usual chain: a source plan whose first output is a passes collection, and an edit plan bound to
 * it. An evaluator is then constructed over the edit plan and Evaluate fills the plan's first
 * output and, for surface trimming, a second collection of trimmed-out passes. Inputs and outputs
 * have to be bound before the evaluator is constructed. Most cases build their own database, so
 * that passes written by one do not count in the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Database/DatabaseFactory.h"
#include "Database/MemoryArchive.h"
#include "Machining/Tools/ToolGeometry.h"
#include "Support/ArchiveTexts.h"
#include "Support/ScratchFolder.h"
#include "Support/Software40Archive.h"
#include "plans/DataExchange/ConvertPlans.h"
#include "plans/MachiningParameters/CutterParameters.h"
#include "plans/Stepover/ConstantStepoverFixture.h"
#include "plans/Stepover/EvaTrimPassesPlans.h"
#include "plans/Stepover/TrimPassesPlans.h"

using namespace MachParam;

namespace {

// Copies with memcpy because a byte buffer cannot be read through an int32 pointer. The bytes must
// hold at least count words; the length is not checked here.
std::vector<std::int32_t> LeadingWords(const std::vector<std::uint8_t>& bytes, std::size_t count)
{
    std::vector<std::int32_t> words(count);
    std::memcpy(words.data(), bytes.data(), count * sizeof(std::int32_t));
    return words;
}

std::vector<std::uint8_t> SavedBytes(CEntityBase& entity)
{
    CMemoryEntityArchive archive;
    entity.Save(archive);
    return archive.Bytes();
}

// Loads the bytes into a new entity of the kind and returns the failure text, "<no exception>"
// when the load succeeds. TArchive chooses which archive rules the entity meets. Creation stays
// outside the guarded call, so the text tells of the load alone.
template <class TArchive>
std::string LoadBytes(std::int32_t kind, const std::vector<std::uint8_t>& bytes)
{
    TArchive archive;
    archive.Write(bytes.data(), bytes.size());
    const std::unique_ptr<CEntityBase> loaded = CDatabaseFactory::Instance().Create(kind);
    return FailureText([&] { loaded->Load(archive); });
}

// Edit plans over the passes of a constant stepover plan standing for a
// finished passes plan: the frags given, constrained by x, y -40..40 over
// the flat model at z 0, with a Ø6 ball.
struct SEditDatabase : SStepoverDatabase
{
    CEntityKey MakeSource(const std::vector<CEntityKey>& frags)
    {
        const CEntityKey source =
            MakeKindPlan(kTypeConstantStepoverPassesFrom2DBoundariesPlan,
                         {{ToolParam::ToolCutterDiameter, "6"}, {ToolParam::ToolCornerRadius, "3"}},
                         MakeBoundaries({Box(-40, 40, -40, 40)}), MakeFlatSurfaces(0));
        const CEntityKey collection = CreatePassesCollection(database, frags);
        {
            CEntityHolderW<CMachiningPassesCollection> passes;
            passes.Attach(&database, collection);
            // Gives the source an adjacency of its own, so that AdjacencyOf can later tell whether
            // an edited plan shares this very entity.
            passes->fragAdjacencyKey = MakeCollection<CFragAdjacency>(kTypeFragAdjacency);
        }
        // The source plan is not evaluated. Putting the collection into its first output makes it
        // look finished to the plans that read it.
        Edit(source, [&](CPlanBase& p) { p.Outputs().front().key = collection; });
        return source;
    }

    // The boundary square is bound whatever the texts enable. A case that leaves boundary trimming
    // off therefore also shows that a bound square is ignored until it is switched on.
    CEntityKey MakeEdit(CEntityKey source, const FloatBox& square, const StepoverTexts& texts)
    {
        const CEntityKey plan = MakeKindPlan(kTypeToolpathEditingPlan, texts);
        BindInput(plan, MachiningPassesIn, source);
        BindInput(plan, TrimBoundaries,
                  MakeSourcePlan(kOutputBoundaries, MakeBoundaries({square})));
        return plan;
    }

    // Like MemberCount, this reads output 0, so the passes collection must stay the first output
    // of a plan. Further outputs have to go behind it.
    CEntityKey AdjacencyOf(CEntityKey plan)
    {
        CEntityHolderR<CPlanBase> read(&database, plan);
        CEntityHolderR<CMachiningPassesCollection> passes(&database, read->GetOutputKey(0));
        return passes->fragAdjacencyKey;
    }

    std::size_t MemberCount(CEntityKey plan)
    {
        CEntityHolderR<CPlanBase> read(&database, plan);
        CEntityHolderR<CMachiningPassesCollection> passes(&database, read->GetOutputKey(0));
        return passes->GetMembers().Size();
    }
};
}  // namespace

// Versions: 1, 1, 1 and the machining plan's 5 for the two trim plans,
// 1, 1, 5 for the editing plan; archives of software 4.0 lack the trim
// plans' own word, every other archive must carry it.
TEST(TrimPassesPlans, ArchiveVersionsAndTheSoftware40Record)
{
    struct SCase
    {
        std::int32_t kind;
        std::vector<std::int32_t> words;
        bool software40;
    };
    for (const SCase& c : {SCase{kTypeTrimPassesToSurfacePlan, {1, 1, 1, 5}, true},
                           SCase{kTypeTrimPassesToHolderPlan, {1, 1, 1, 5}, true},
                           SCase{kTypeToolpathEditingPlan, {1, 1, 5}, false}}) {
        SCOPED_TRACE(c.kind);
        const std::unique_ptr<CEntityBase> entity = CDatabaseFactory::Instance().Create(c.kind);
        const std::vector<std::uint8_t> bytes = SavedBytes(*entity);
        EXPECT_EQ(LeadingWords(bytes, c.words.size()), c.words);
        EXPECT_EQ(LoadBytes<CMemoryEntityArchive>(c.kind, bytes), "<no exception>");
        std::vector<std::uint8_t> wrong = bytes;
        const std::int32_t two = 2;
        // Stops before the last word. The words it changes are 1, so writing 2 makes them newer
        // than the plan knows; the last is 5, and 2 there would be an older number, not a newer
        // one.
        for (std::size_t word = 0; word + 1 < c.words.size(); ++word) {
            wrong = bytes;
            std::memcpy(wrong.data() + word * sizeof two, &two, sizeof two);
            EXPECT_EQ(LoadBytes<CMemoryEntityArchive>(c.kind, wrong), kArchiveNewerVersionText)
                << word;
        }
        // Dropping the first four bytes gives a trim plan the shape it has in a software 4.0
        // archive, which lacks that leading word.
        const std::vector<std::uint8_t> shorter(bytes.begin() + sizeof(std::int32_t), bytes.end());
        // The two lines are opposites: from a software 4.0 archive a trim plan loads without its
        // own word and fails with it, while the editing plan needs its full record. Whether the
        // load succeeds is compared, not the text of the failure.
        EXPECT_EQ(LoadBytes<CSoftware40Archive>(c.kind, shorter) == "<no exception>", c.software40);
        EXPECT_EQ(LoadBytes<CSoftware40Archive>(c.kind, bytes) == "<no exception>", !c.software40);
    }
}

// The edit plans answer the kind of the passes plan they edit, through a
// chain of edits; without a source they raise.
TEST(TrimPassesPlans, AnswerTheKindOfTheFirstPassesPlan)
{
    SEditDatabase plans;
    const CEntityKey raster = plans.MakeKindPlan(kTypeRasterPassesPlan, {});
    const CEntityKey surface = plans.MakeKindPlan(kTypeTrimPassesToSurfacePlan, {});
    plans.BindInput(surface, MachiningPassesIn, raster);
    const CEntityKey edit = plans.MakeKindPlan(kTypeToolpathEditingPlan, {});
    // The edit plan is bound to the trim plan and not to the raster plan, so its answer has to
    // travel through two links.
    plans.BindInput(edit, MachiningPassesIn, surface);
    const CEntityKey holder = plans.MakeKindPlan(kTypeTrimPassesToHolderPlan, {});
    for (const CEntityKey plan : {surface, edit}) {
        CEntityHolderW<CPlanBase> write;
        write.Attach(&plans.database, plan);
        EXPECT_EQ(write->GetPlanType(), kTypeRasterPassesPlan);
    }
    CEntityHolderW<CPlanBase> unbound;
    unbound.Attach(&plans.database, holder);
    // rfind with position 0 finds the text at the very start or not at all, which makes this a
    // prefix test. Whatever follows the sentence in the message is left open.
    EXPECT_EQ(
        FailureText([&] { unbound->GetPlanType(); }).rfind("Record is not of expected type.", 0),
        0u);
}

TEST(TrimPassesPlans, TrimPlansMakeTheirPassesAndTheTrimmedOutCollections)
{
    SEditDatabase plans;
    CEntityKey plan = kNoEntity;
    ASSERT_TRUE(plans.database.CreateEntity(kTypeTrimPassesToSurfacePlan, plan));
    {
        // The evaluator runs over a separate raster plan and serves just as the argument of
        // CreateOutputs. The plan under test is the one being edited.
        EvaPlan evaluator(plans.database, plans.MakeKindPlan(kTypeRasterPassesPlan, {}),
                          EvaPlan::SInteractive{});
        plans.Edit(plan, [&](CPlanBase& p) { EXPECT_TRUE(p.CreateOutputs(evaluator)); });
    }
    CEntityHolderR<CPlanBase> read(&plans.database, plan);
    ASSERT_EQ(read->Outputs().size(), 2u);
    EXPECT_EQ(plans.GetEntityType(read->FindOutputKey(MachiningPasses)), 5108);
    EXPECT_EQ(plans.GetEntityType(read->FindOutputKey(TrimPlanParam::TrimmedOutPasses)), 5108);
}

// The two lists run side by side: an index names a move and the value at the same place says where
// on that move, from 0 to 1. Entries are taken two by two as start and end, so {0, 0} with {0.25,
// 0.75} is the middle half of the first move.
TEST(ToolpathEditingPlan, SegmentPositionsComeInOrderedPairsOnTheRun)
{
    struct SCase
    {
        const char* name;
        std::vector<int> indices;
        std::vector<double> values;
        bool valid;
    };
    // With three moves the indices run from 0 to 2, which is why {0, 2} passes and {0, 3} does
    // not.
    const std::int64_t moves = 3;
    const SCase cases[] = {
        {"none", {}, {}, true},
        {"one move, in order", {0, 0}, {0.25, 0.75}, true},
        {"one move, backwards", {0, 0}, {0.75, 0.25}, false},
        {"an odd count", {3}, {0.5}, false},
        {"past the last move", {0, 3}, {0.0, 1.0}, false},
        {"the last move", {0, 2}, {0.0, 1.0}, true},
        {"indices going down", {2, 1}, {0.5, 0.5}, false},
        {"a value above 1", {0, 1}, {0.5, 1.5}, false},
        {"a value that is no number", {0, 1}, {0.5, std::nan("")}, false},
        {"lists of other lengths", {0, 1}, {0.5}, false},
        {"a negative index", {-1, 1}, {0.5, 0.5}, false},
    };
    // Empty lists are valid and mean that nothing is selected. NaN needs its own case because
    // ordinary range comparisons with it are false.
    for (const SCase& c : cases)
        EXPECT_EQ(EvaToolpathEditingPlan::SegmentPositionsAreValid(c.indices, c.values, moves),
                  c.valid)
            << c.name;
}

// Trimmed to the square x, y -5..5, a line across it keeps its middle; the
// Z range keeps what lies below its top; positions that break their rules
// fail the plan with nothing written. The output shares the source's
// frag adjacency.
TEST(ToolpathEditingPlan, TrimsThePassesOfItsSource)
{
    struct SCase
    {
        const char* name;
        StepoverTexts texts;
        bool succeeds;
        // Upper limits for |x| and z over the points that remain. A limit that the case does not
        // trim is set wide enough for the untrimmed lines.
        double xLimit, zLimit;
    };
    // The rising line climbs 8 over a length of 40. Boundaries cut x to 5 and leave z free, as 8
    // is below 10. The Z range cuts the line at z = 2, which is x = -10, and leaves x free up to
    // 20 although a square of 5 is bound.
    const SCase cases[] = {
        {"boundaries", {{EnableTrimToBoundaries, "true"}}, true, 5, 10},
        {"Z range", {{EnableTrimToZRange, "true"}, {PosZLo, "-1"}, {PosZHi, "2"}}, true, 20, 2},
        {"parametric values out of order",
         {{EnableTrimToParametricValues, "true"},
          {TrimSegmentIndices, "[i: 0, 0]"},
          {TrimSegmentParametricValues, "[r: 0.75, 0.25]"}},
         false,
         0,
         0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SEditDatabase plans;
        const CEntityKey flat =
            CreateKindFrag(plans.database, {-20, 0, 0}, {20, 0, 0}, kTypeTessToolpathMill);
        const CEntityKey rising =
            CreateKindFrag(plans.database, {-20, 2, 0}, {20, 2, 8}, kTypeTessToolpathMill);
        const CEntityKey source = plans.MakeSource({flat, rising});
        const CEntityKey plan =
            plans.MakeEdit(source, SMachiningBaseDatabase::Box(-5, 5, -5, 5), c.texts);
        bool answer = false;
        // The evaluator is constructed inside the guarded call, so a failure in its constructor is
        // reported as well as one in Evaluate.
        const std::string failure = FailureText([&] {
            EvaToolpathEditingPlan evaluator(plans.database, plan);
            LiveWorkUnit unit;
            answer = evaluator.Evaluate(&unit);
        });
        // Bad positions are reported through the answer of Evaluate and not by an exception, so
        // this has to hold for the failing case too.
        ASSERT_EQ(failure, "<no exception>");
        EXPECT_EQ(answer, c.succeeds);
        if (!c.succeeds) {
            EXPECT_EQ(plans.MemberCount(plan), 0u);
            continue;
        }
        EXPECT_EQ(plans.AdjacencyOf(plan), plans.AdjacencyOf(source));
        const std::vector<SStepoverPass> passes = plans.Passes(plan);
        // Without this an empty result would satisfy the limits below, because the loops would
        // have nothing to look at.
        ASSERT_FALSE(passes.empty());
        for (const SStepoverPass& pass : passes)
            for (const Cxyz<double>& p : pass.points) {
                EXPECT_LE(std::fabs(p.x), c.xLimit + 1e-3) << p.x << " " << p.z;
                EXPECT_LE(p.z, c.zLimit + 1e-3) << p.x << " " << p.z;
            }
    }
}

// A line 0.5 above the flat model trimmed after the fact: the cutter grown
// by 1 touches the model all along and keeps it whole, grown by 0.2 it
// touches nothing and the line goes to the trimmed-out passes; protected
// surfaces made along another tool axis fail the plan with line 1217 and
// nothing written.
TEST(EvaTrimPassesToSurfacePlan, KeepsWhatTheGrownCutterTouches)
{
    struct SCase
    {
        const char* name;
        const char* overThickness;
        const char* protectedAxis;  // ToolARotation of the protected surfaces' plan
        bool succeeds;
        std::size_t kept, trimmedOut;
    };
    // The line is 0.5 above the model: growing by 1 reaches it and growing by 0.2 does not. The
    // axis case also uses 1, so the tool axis is the one thing that can make it fail.
    const SCase cases[] = {
        {"touching", "1", "0", true, 1, 0},
        {"clear", "0.2", "0", true, 0, 1},
        {"another tool axis", "1", "30", false, 0, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SEditDatabase plans;
        const CEntityKey line =
            CreateKindFrag(plans.database, {-20, 0, 0.5f}, {20, 0, 0.5f}, kTypeTessToolpathMill);
        const CEntityKey source = plans.MakeSource({line});
        const CEntityKey surfaces = plans.MakeKindPlan(
            kTypeConstantStepoverPassesFrom2DBoundariesPlan, {{ToolARotation, c.protectedAxis}});
        // The surfaces come as the output of a plan and not as a bare collection, because the tool
        // axis they were made along is read from that plan's parameters.
        plans.Edit(surfaces, [&](CPlanBase& p) {
            p.BindOutput(kOutputTessellations, plans.MakeFlatSurfaces(0), false, "Surfaces.");
        });
        const CEntityKey plan =
            plans.MakeKindPlan(kTypeTrimPassesToSurfacePlan, {{OverThickness, c.overThickness}});
        const CEntityKey trimmedOut =
            plans.MakeCollection<CMachiningPassesCollection>(kTypeMachiningPassesCollection);
        // Appended behind the passes output, which MemberCount and AdjacencyOf expect at index 0.
        plans.Edit(plan, [&](CPlanBase& p) {
            p.Outputs().push_back({static_cast<std::uint32_t>(TrimPlanParam::TrimmedOutPasses),
                                   kOutputKind, trimmedOut, false});
        });
        plans.BindInput(plan, MachiningPassesIn, source);
        plans.BindInput(plan, ProtectedSurfaces, surfaces);
        bool answer = false;
        const std::string failure = FailureText([&] {
            EvaTrimPassesToSurfacePlan evaluator(plans.database, plan);
            LiveWorkUnit unit;
            answer = evaluator.Evaluate(&unit);
        });
        ASSERT_EQ(failure, "<no exception>");
        EXPECT_EQ(answer, c.succeeds);
        // These counts hold for the failing case as well: both collections must be empty, so
        // nothing may be written before the axes have been compared.
        EXPECT_EQ(plans.MemberCount(plan), c.kept);
        CEntityHolderR<CMachiningPassesCollection> removed(&plans.database, trimmedOut);
        EXPECT_EQ(removed->GetMembers().Size(), c.trimmedOut);
        // The first triple is the axis of the protected surfaces, 30 in that case, and the second
        // that of the trim plan. The line must appear exactly once on failure and not at all
        // otherwise.
        EXPECT_EQ(plans.LinesWith("Stock model toolaxis (30.000000, 0.000000, 0.000000) does not "
                                  "match current toolaxis (0.000000, 0.000000, 0.000000)"),
                  c.succeeds ? 0u : 1u);
        if (c.kept == 1) {
            EXPECT_EQ(plans.AdjacencyOf(plan), plans.AdjacencyOf(source));
        }
    }
}

// An edited passes plan's cutter group follows the user's setting: its
// thickness check is the restrained one unless the setting turns it off.
TEST(EditedPassesPlan, RestrainNegativeThicknessComesFromTheSettings)
{
    CSettingsSandbox sandbox;
    // Creates a new plan on each call, so that the text reflects the settings as they are at that
    // moment.
    const auto thicknessCheck = [] {
        const std::unique_ptr<CEntityBase> entity =
            CDatabaseFactory::Instance().Create(kTypeEditedPassesPlan);
        return dynamic_cast<CPlanBase&>(*entity).FindParameter(ToolThicknessXY)->validationText;
    };
    // Declares the same parameters with the choice passed in directly. This gives the expected
    // texts without going through the settings.
    const auto declared = [](bool restrain) {
        CPlanBase plan(kTypeEditedPassesPlan);
        DeclareCutterParameters(plan, kTypeEditedPassesPlan,
                                CDatabaseFactory::Instance().GetCategory(kTypeEditedPassesPlan),
                                "(EvaluateE(SourcePlan(), 7088))", restrain);
        return plan.FindParameter(ToolThicknessXY)->validationText;
    };
    // If both choices gave the same text, the two comparisons with thicknessCheck would pass
    // without proving anything.
    ASSERT_NE(declared(true), declared(false));
    EXPECT_EQ(thicknessCheck(), declared(true));
    const std::string folder = sandbox.Folder() / "user";
    std::filesystem::create_directories(folder);
    // Written after the first call on purpose: the next plan must pick up the new value, so a
    // setting remembered from the first creation would fail here.
    WriteWholeFile(folder + "/settings", "[SOFTWARE\\VLD\\Kavrel\\kernel\\9\\Settings]\n"
                                         "\"RestrainNegativeThickness\"=dword:00000000\n");
    EXPECT_EQ(thicknessCheck(), declared(false));

    const std::unique_ptr<CEntityBase> entity =
        CDatabaseFactory::Instance().Create(kTypeEditedPassesPlan);
    // This plan was created while the restraint is off, so the saved form is shown to load again
    // with the changed check too.
    const std::vector<std::uint8_t> bytes = SavedBytes(*entity);
    EXPECT_EQ(LeadingWords(bytes, 2), (std::vector<std::int32_t>{1, 1}));
    EXPECT_EQ(LoadBytes<CMemoryEntityArchive>(kTypeEditedPassesPlan, bytes), "<no exception>");
}

// The level margin grows the corner by the defragment thickness, a tenth of
// the weave spacing and the sag over half a cell's diagonal; a spacing wider
// than the circle's diagonal leaves no sag to subtract: K = 2 K0 + 0.1 w.
TEST(SurfaceTrimLevelMargin, FollowsTheWeaveResolution)
{
    struct SCase
    {
        double corner, defragment, weave, margin;
    };
    // With K0 = corner + defragment, the margin is K less the corner. First row: K0 = 3.5 and a
    // spacing of 6 is above 4.95, so K = 7 + 0.6 and the margin is 4.6. In the second, half the
    // diagonal equals K0, the sag is the full 3.5 and both formulas agree. In the third, half the
    // diagonal squared is 0.005, which gives a sag of about 0.0008.
    const SCase cases[] = {
        {3, 0.5, 6, 2 * 3.5 + 0.6 - 3},                                       // above sqrt 2 x K0
        {3, 0.5, 3.5 * std::sqrt(2.0), 2 * 3.5 + 0.35 * std::sqrt(2.0) - 3},  // at it
        {3, 0, 0.1, 3 + 0.01 + (3 - std::sqrt(9 - 0.005)) - 3},               // fine weave
        {0, 0, 1, 0.1 + 0 + 0},                                               // flat: no circle
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.weave);
        EXPECT_NEAR(SurfaceTrimLevelMargin(c.corner, c.defragment, c.weave), c.margin, 1e-5);
    }
}

// Trimming finished passes skips only when the plan's tool differs from the
// source's, the tool records agree and the source's holder measure stays
// below the top of the plan's tool. The line 0.5 above the flat model would
// go whole to the trimmed-out passes at OverThickness 0.2; a skip keeps it,
// its own key, and removes nothing.
TEST(EvaTrimPassesToSurfacePlan, SkipsWhenTheSourceToolAlreadyClears)
{
    const char* kSourceHolder = "[r: 20, 0, 20, 30]";
    struct SCase
    {
        const char* name;
        const char* planHolder;  // the trim plan's ToolHolderDefinition; null inherits the source's
        // Without a stored holder there is nothing to measure on the source's side, so the trim
        // has to run in full.
        bool recordHolder;       // the source collection stores its holder
        bool recordsAgree;       // the stored tool records are the same tool
        bool skips;
    };
    // Each of the last two rows changes one condition of the skipping row, which shows that each
    // condition is needed. The second row gives the source's own holder text explicitly: a tool
    // counts as different by its values, not by having been set on the plan.
    const SCase cases[] = {
        {"equal tool never skips", nullptr, true, true, false},
        {"equal tool given again never skips", kSourceHolder, true, true, false},
        {"no holder of its own: nothing to hit", "[r: ]", true, true, true},
        {"a narrower holder still reaches the measure", "[r: 10, 0, 10, 30]", true, true, false},
        {"source stores no holder", "[r: ]", false, true, false},
        {"tool records differ", "[r: ]", true, false, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SEditDatabase plans;
        const CEntityKey line =
            CreateKindFrag(plans.database, {-20, 0, 0.5f}, {20, 0, 0.5f}, kTypeTessToolpathMill);
        const CEntityKey source = plans.MakeSource({line});
        plans.SetText(source, ToolParam::ToolHolderDefinition, kSourceHolder);
        const CEntityKey surfaces =
            plans.MakeKindPlan(kTypeConstantStepoverPassesFrom2DBoundariesPlan, {});
        plans.Edit(surfaces, [&](CPlanBase& p) {
            p.BindOutput(kOutputTessellations, plans.MakeFlatSurfaces(0), false, "Surfaces.");
        });
        // At 0.2 a full trim sends the line to the trimmed-out passes, so finding it among the
        // kept ones proves the skip. The cutter numbers repeat the source's, which leaves the
        // holder as the difference between the tools.
        StepoverTexts texts = {{OverThickness, "0.2"},
                               {ToolParam::ToolCutterDiameter, "6"},
                               {ToolParam::ToolCornerRadius, "3"}};
        // Left out when null, so that the plan takes the holder from its source instead of from a
        // text of its own.
        if (c.planHolder)
            texts.push_back({ToolParam::ToolHolderDefinition, c.planHolder});
        const CEntityKey plan = plans.MakeKindPlan(kTypeTrimPassesToSurfacePlan, texts);
        const CEntityKey trimmedOut =
            plans.MakeCollection<CMachiningPassesCollection>(kTypeMachiningPassesCollection);
        plans.Edit(plan, [&](CPlanBase& p) {
            p.Outputs().push_back({static_cast<std::uint32_t>(TrimPlanParam::TrimmedOutPasses),
                                   kOutputKind, trimmedOut, false});
        });
        plans.BindInput(plan, MachiningPassesIn, source);
        plans.BindInput(plan, ProtectedSurfaces, surfaces);
        // The evaluator records the plan's own tool on its output; the
        // source collection takes that record, with the source's holder.
        ASSERT_EQ(FailureText([&] { EvaTrimPassesToSurfacePlan(plans.database, plan); }),
                  "<no exception>");
        CToolGeometry record;
        {
            CEntityHolderR<CPlanBase> read(&plans.database, plan);
            CEntityHolderR<CMachiningPassesCollection> own(&plans.database, read->GetOutputKey(0));
            record = own->toolGeometry;
        }
        // The copied record holds the plan's holder, which differs from the source's in several
        // cases. It is emptied first and then given the same four numbers as kSourceHolder.
        record.ToolHolderDefinition.Clear();
        if (c.recordHolder)
            for (double v : {20.0, 0.0, 20.0, 30.0})
                record.ToolHolderDefinition.Add(v);
        // One changed length makes the records describe different tools, while the holder stays as
        // in the skipping case.
        if (!c.recordsAgree)
            record.ToolFluteLength += 1;
        {
            CEntityHolderR<CPlanBase> read(&plans.database, source);
            CEntityHolderW<CMachiningPassesCollection> passes;
            passes.Attach(&plans.database, read->GetOutputKey(0));
            // Has to be stored before the evaluator below is constructed, so that it finds the
            // changed record from its first step on.
            passes->toolGeometry = record;
        }

        bool answer = false;
        const std::string failure = FailureText([&] {
            EvaTrimPassesToSurfacePlan evaluator(plans.database, plan);
            LiveWorkUnit unit;
            answer = evaluator.Evaluate(&unit);
        });
        ASSERT_EQ(failure, "<no exception>");
        // A skip is a success as well. What tells it from a full trim is where the line ends up.
        EXPECT_TRUE(answer);
        CEntityHolderR<CPlanBase> read(&plans.database, plan);
        CEntityHolderR<CMachiningPassesCollection> kept(&plans.database, read->GetOutputKey(0));
        CEntityHolderR<CMachiningPassesCollection> removed(&plans.database, trimmedOut);
        if (c.skips) {
            ASSERT_EQ(kept->GetMembers().Size(), 1u);
            // The source's own key is expected, so the skip passes the frag on and does not write
            // a copy.
            EXPECT_EQ(kept->GetMembers().Elements().front(), line);
            EXPECT_EQ(removed->GetMembers().Size(), 0u);
        } else {
            EXPECT_EQ(kept->GetMembers().Size(), 0u);
            EXPECT_EQ(removed->GetMembers().Size(), 1u);
        }
    }
}

// Level by level a source of passes in horizontal planes and of other
// passes (a ramp) is trimmed as without levels: the planar passes from the
// highest level down, then the others off every level, each source pass
// once. Over the flat model at OverThickness 1 the line at 0.5 touches and
// is kept, the one at 3 is clear and goes whole to the trimmed-out passes,
// the ramp keeps its lower part and loses the rest.
TEST(EvaTrimPassesToSurfacePlan, LevelAndOtherPassesTrimAsWithoutLevels)
{
    struct SRun
    {
        bool perLevel = false;
        std::size_t inputs = 0, levelInputs = 0, kept = 0, trimmedOut = 0;
        // The order stays empty in a run without levels. It is compared with expected in the run
        // per level.
        std::vector<CEntityKey> order, expected;
    };
    auto run = [](const char* perLevel) {
        SRun out;
        SEditDatabase plans;
        auto flat = [&](float y, float z) {
            // The last member carries the height of the plane the pass lies in; the ramp is made
            // by another call, which is given no such height.
            return CreateTestFrag(plans.database, {{{-20, y, z}, {20, y, z}}, {0, 1}, {}, z},
                                  kTypeTessToolpathMill);
        };
        const CEntityKey low = flat(0, 0.5f);
        const CEntityKey ramp =
            CreateKindFrag(plans.database, {-20, -5, 0.5f}, {20, -5, 3}, kTypeTessToolpathMill);
        const CEntityKey high = flat(5, 3);
        // Highest level first, then the next one down, then the ramp, which lies in no level. The
        // source below lists them as low, ramp, high, so the expected order cannot come from
        // keeping the order of the source.
        out.expected = {high, low, ramp};
        const CEntityKey source = plans.MakeSource({low, ramp, high});
        const CEntityKey surfaces =
            plans.MakeKindPlan(kTypeConstantStepoverPassesFrom2DBoundariesPlan, {});
        plans.Edit(surfaces, [&](CPlanBase& p) {
            p.BindOutput(kOutputTessellations, plans.MakeFlatSurfaces(0), false, "Surfaces.");
        });
        const CEntityKey plan =
            plans.MakeKindPlan(kTypeTrimPassesToSurfacePlan, {{OverThickness, "1"},
                                                              {TrimToSurfacePerZLevel, perLevel},
                                                              {MachWeaveResolution, "0.5"}});
        const CEntityKey trimmedOut =
            plans.MakeCollection<CMachiningPassesCollection>(kTypeMachiningPassesCollection);
        plans.Edit(plan, [&](CPlanBase& p) {
            p.Outputs().push_back({static_cast<std::uint32_t>(TrimPlanParam::TrimmedOutPasses),
                                   kOutputKind, trimmedOut, false});
        });
        plans.BindInput(plan, MachiningPassesIn, source);
        plans.BindInput(plan, ProtectedSurfaces, surfaces);
        EXPECT_EQ(FailureText([&] {
                      EvaTrimPassesToSurfacePlan probe(plans.database, plan);
                      // A reference into probe, which ends with this lambda. The counts and the
                      // order are therefore copied out here.
                      CSurfaceTrimmer& trimmer = probe.surfaceTrimming.trimmer;
                      out.perLevel = trimmer.WorksPerLevel();
                      out.inputs = trimmer.InputCount();
                      out.levelInputs = trimmer.LevelInputCount();
                      LiveWorkUnit unit;
                      // Input positions are asked for in the run per level alone, as the condition
                      // on perLevel ends the loop at once in the other.
                      for (std::size_t i = 0; out.perLevel && i < out.inputs; ++i)
                          out.order.push_back(trimmer.GetInputToolpath(i, unit));
                  }),
                  "<no exception>");
        bool answer = false;
        EXPECT_EQ(FailureText([&] {
                      // A second evaluator does the trimming, so that reading the inputs through
                      // probe cannot influence the result.
                      EvaTrimPassesToSurfacePlan evaluator(plans.database, plan);
                      LiveWorkUnit unit;
                      answer = evaluator.Evaluate(&unit);
                  }),
                  "<no exception>");
        EXPECT_TRUE(answer);
        out.kept = plans.MemberCount(plan);
        CEntityHolderR<CMachiningPassesCollection> removed(&plans.database, trimmedOut);
        out.trimmedOut = removed->GetMembers().Size();
        return out;
    };
    const SRun levels = run("true");
    const SRun plain = run("false");
    EXPECT_TRUE(levels.perLevel);
    EXPECT_FALSE(plain.perLevel);
    EXPECT_EQ(levels.inputs, 3u);
    // The two flat lines belong to levels. The third input is the ramp, handled after them.
    EXPECT_EQ(levels.levelInputs, 2u);
    EXPECT_EQ(levels.order, levels.expected);
    // Kept are the low line and the lower part of the ramp; trimmed out are the high line and the
    // rest of the ramp. The ramp rises 2.5 over 40 and the cutter grown by 1 reaches the model up
    // to z = 1, so the cut lies near x = -12.
    EXPECT_EQ(plain.kept, 2u);
    EXPECT_EQ(plain.trimmedOut, 2u);
    // Working by level may change the order of the work but not the outcome, so the run without
    // levels serves as the measure.
    EXPECT_EQ(levels.kept, plain.kept);
    EXPECT_EQ(levels.trimmedOut, plain.trimmedOut);
}
