/*
 * Tests the plans that move the results of another plan by a work plane: tessellations, toolpath
 * frags and boundaries. A source plan is built by hand with its first output filled, a
 * transformation plan is made over it and run, and the copies are compared with points worked out
 * in advance. The source must be bound when the plan is made, since the plan takes its type and
 * its outputs from it. Other tests cover formulae, the limit on repeated steps, older archive
 * records and the defaults that follow the source. The toolpath tests also follow rotations and
 * the adjacency between frags into the copies.
 */
#include "plans/Tessellation/TransformationPlans.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "Database/MemoryArchive.h"
#include "Machining/Tools/ToolParameters.h"
#include "Macro/MacroFileLookup.h"
#include "Machining/Linker/FragAdjacency.h"
#include "Machining/Toolpath/FragQueries.h"
#include "Support/ArchiveTexts.h"
#include "Support/FailureText.h"
#include "Support/Software40Archive.h"
#include "Support/TestToolpaths.h"
#include "Tessellation/TessCollections.h"
#include "Tessellation/TessSimpleCurve.h"
#include "Tessellation/TessToolpathKinds.h"
#include "Tessellation/TessWorkPlane.h"
#include "plans/DataExchange/DatabaseLoaderPlan.h"
#include "plans/Framework/PlanArchive.h"
#include "plans/Tessellation/EvaTransformationPlans.h"
#include "plans/Tessellation/TessellationPlanFixture.h"

namespace {
namespace T = TransformationParam;

constexpr char kRecordNotOfExpectedType[] = "Record is not of expected type.";
// Coordinates are stored as floats: a rotated point is as near as their spacing.
constexpr double kFloatTolerance = 1e-5;  // mm

// Builds small sources by hand and reads points back. Entities are committed only after the block
// with their holder has closed.
class TransformationPlansTest : public ::testing::Test, protected STessellationDatabase
{
protected:
    CEntityKey Curve(Cxyz<double> a, Cxyz<double> b, CEntityKey workPlane = kNoEntity)
    {
        CEntityKey key = kNoEntity;
        {
            CEntityHolderW<CTessSimpleCurve> curve(&database, kTypeTessSimpleCurve, key);
            const std::vector<Cxyz<double>> points{a, b};
            // One pass that covers both points.
            GridC pass;
            pass.count = points.size();
            curve->SetCurve(points.data(), points.size(), nullptr, 0, pass, kNoEntity, workPlane);
        }
        database.GetEntityStore().CommitEntity(key);
        return key;
    }

    // Takes five numbers for each step: kind, vector and value. Kind 1 moves by the vector and
    // kind 0 turns about it by the value in degrees, so {1, 5, 0, 0, 0} is a shift of 5 along X.
    CEntityKey WorkPlane(const std::vector<double>& steps)
    {
        CEntityKey key = kNoEntity;
        {
            CEntityHolderW<CTessWorkPlane> plane(&database, kTypeTessWorkPlane, key);
            plane->SetTransform(CWorkPlaneTransform::FromRealList(steps), 1);
        }
        database.GetEntityStore().CommitEntity(key);
        return key;
    }

    // A curve tessellation plan, not run, whose Tessellations holds the keys.
    CEntityKey CurvePlan(const std::vector<CEntityKey>& keys)
    {
        const CEntityKey plan = NewPlan(kTypeCurveTessellationPlan, {});
        CEntityHolderW<CEntityCollection> collection;
        // The first output of a curve plan is the one the tests read back as Tessellations.
        collection.Attach(&database, OutputKeys(plan).at(0));
        for (const CEntityKey key : keys)
            collection->AddKey(key);
        return plan;
    }

    // A loader plan whose first output is the committed collection.
    CEntityKey PlanOver(CEntityKey collection)
    {
        const CEntityKey plan = NewPlan(kTypeDatabaseLoaderPlan, {});
        // The collection need not be of the type a loader makes, so a collection of machining
        // passes can stand behind the plan too.
        Edit(plan, [&](CPlanBase& p) { p.Outputs().front().key = collection; });
        return plan;
    }

    // Gives the stored float point widened to double, so comparisons need a tolerance unless both
    // sides were stored the same way.
    Cxyz<double> PointOf(CEntityKey linear, std::size_t i)
    {
        const CEntityHolderR<CTessLinearBase> read(&database, linear);
        const Cxyz<float> p = GetArrayPoint(read->points, i);
        return {p.x, p.y, p.z};
    }

    // The type a plan acts as, which for a transformation differs from the entity type that TypeOf
    // gives: it reports the type of its source.
    std::int32_t PlanType(CEntityKey plan)
    {
        CEntityHolderR<CPlanBase> read(&database, plan);
        return read->GetPlanType();
    }

    std::vector<std::int32_t> OutputTypes(CEntityKey plan)
    {
        std::vector<std::int32_t> types;
        for (const CEntityKey key : OutputKeys(plan))
            types.push_back(TypeOf(key));
        return types;
    }

    CEntityKey ToolpathOf(CEntityKey frag) { return Read<CToolpathFrag>(frag)->toolpathKey; }

    // Every point of the frag's walk, in order.
    std::vector<Cxyz<double>> Walk(CEntityKey frag)
    {
        // The frag's toolpath is read from its first to its last point, so this equals the frag's
        // walk only for frags that cover the whole toolpath, as those made here do.
        const CEntityHolderR<CTessLinearBase> toolpath(&database, ToolpathOf(frag));
        std::vector<Cxyz<double>> points;
        for (std::size_t i = 0; i < toolpath->points.PointCount(); ++i)
            points.push_back(PointOf(ToolpathOf(frag), i));
        return points;
    }
};

void ExpectNear(const Cxyz<double>& a, const Cxyz<double>& b, double tolerance)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST_F(TransformationPlansTest, RepeatedRotationOfACurveTessellation)
{
    const CEntityKey source = CurvePlan({Curve({10, 0, 0}, {20, 0, 0})});
    // The step is kind 0 about (0, 0, 1) by 30 degrees. Three repeats make 90 degrees, which takes
    // (10, 0, 0) to (0, 10, 0).
    const CEntityKey plan = NewPlan(
        kTypeTransformCurveTessellationPlan,
        {{T::WorkplaneFormulae, "[s: \"0\", \"0\", \"0\", \"1\", \"30\"]"}, {T::RepeatCount, "3"}},
        source);
    EXPECT_EQ(PlanType(plan), kTypeCurveTessellationPlan);
    EXPECT_EQ(OutputTypes(plan), OutputTypes(source));
    ASSERT_TRUE(RunPlan<EvaWorkPlaneTransformationPlan>(plan));
    const std::vector<CEntityKey> copies = Output(plan, TessellationParam::Tessellations);
    ASSERT_EQ(copies.size(), 1u);
    ExpectNear(PointOf(copies[0], 0), {0, 10, 0}, 1e-6);
    // The repeats stay three separate steps of 30 and are not merged into one of 90; the X axis of
    // the frame still ends up along Y.
    const CWorkPlaneTransform frame = FrameOf(copies[0]);
    ASSERT_EQ(frame.steps.size(), 3u);
    for (const WorkPlaneStep& step : frame.steps) {
        EXPECT_EQ(step.kind, WorkPlaneStep::kRotate);
        EXPECT_EQ(step.value, 30);
    }
    EXPECT_NEAR(frame.xAxis.y, 1, 1e-6);
    EXPECT_EQ(Read(Output(source, TessellationParam::Tessellations)[0])->workPlaneKey, kNoEntity)
        << "the source is not touched";

    // A second run takes the same work plane again.
    const std::size_t planes = CountOfType(kTypeTessWorkPlane);
    ASSERT_TRUE(RunPlan<EvaWorkPlaneTransformationPlan>(plan));
    EXPECT_EQ(CountOfType(kTypeTessWorkPlane), planes);
    EXPECT_EQ(Output(plan, TessellationParam::Tessellations).size(), 1u);
}

TEST_F(TransformationPlansTest, ChainedTransformationsStandForTheFirstPlan)
{
    // Two quarter turns about Z take (10, 0, 0) to (0, 10, 0) and then to (-10, 0, 0).
    const CEntityKey source = CurvePlan({Curve({10, 0, 0}, {20, 0, 0})});
    const ParameterTexts quarter = {
        {T::WorkplaneFormulae, "[s: \"0\", \"0\", \"0\", \"1\", \"90\"]"}};
    const CEntityKey first = NewPlan(kTypeTransformCurveTessellationPlan, quarter, source);
    // Made over a plan that has not run yet: type and outputs are settled from the declarations
    // alone, through the first transformation down to the curve plan.
    const CEntityKey second = NewPlan(kTypeTransformCurveTessellationPlan, quarter, first);
    EXPECT_EQ(PlanType(second), kTypeCurveTessellationPlan);
    EXPECT_EQ(OutputTypes(second), OutputTypes(source));
    // The order matters, since the second plan copies what the first has put into its output.
    ASSERT_TRUE(RunPlan<EvaWorkPlaneTransformationPlan>(first));
    ASSERT_TRUE(RunPlan<EvaWorkPlaneTransformationPlan>(second));
    const std::vector<CEntityKey> copies = Output(second, TessellationParam::Tessellations);
    ASSERT_EQ(copies.size(), 1u);
    ExpectNear(PointOf(copies[0], 0), {-10, 0, 0}, kFloatTolerance);
    EXPECT_EQ(FrameOf(copies[0]).steps.size(), 2u) << "the first plane's step, then the second's";
}

TEST_F(TransformationPlansTest, MembersSharingAWorkPlaneShareOneCombinedPlane)
{
    // The first two curves share a plane that shifts X by 5, and the third has none. One combined
    // plane is expected for each distinct source plane, not for each member.
    const CEntityKey shifted = WorkPlane({1, 5, 0, 0, 0});
    const CEntityKey source =
        CurvePlan({Curve({1, 0, 0}, {2, 0, 0}, shifted), Curve({3, 0, 0}, {4, 0, 0}, shifted),
                   Curve({5, 0, 0}, {6, 0, 0})});
    const CEntityKey plan = NewPlan(kTypeTransformCurveTessellationPlan,
                                    {{T::Workplane, "[r: 1, 0, 0, 7, 0]"}}, source);
    ASSERT_TRUE(RunPlan<EvaWorkPlaneTransformationPlan>(plan));
    const std::vector<CEntityKey> copies = Output(plan, TessellationParam::Tessellations);
    ASSERT_EQ(copies.size(), 3u);
    EXPECT_EQ(Read(copies[0])->workPlaneKey, Read(copies[1])->workPlaneKey);
    EXPECT_NE(Read(copies[0])->workPlaneKey, Read(copies[2])->workPlaneKey);
    // The member's own step comes first and the plan's after it: X by 5, then Z by 7. With
    // rotations the reverse order would give another place.
    const CWorkPlaneTransform combined = FrameOf(copies[0]);
    ASSERT_EQ(combined.steps.size(), 2u);
    EXPECT_EQ(combined.steps[0].vector.x, 5);
    EXPECT_EQ(combined.steps[1].vector.z, 7);
    EXPECT_EQ(FrameOf(copies[2]).steps.size(), 1u) << "a member without a plane: the plan's own";
    ExpectNear(PointOf(copies[2], 0), {5, 0, 7}, kFloatTolerance);
}

TEST_F(TransformationPlansTest, ASourcePlanWithoutOutputsFails)
{
    // CreateEntity alone makes no outputs, whereas NewPlan would have called CreateOutputs.
    CEntityKey bare = kNoEntity;
    ASSERT_TRUE(database.CreateEntity(5201, bare));
    database.GetEntityStore().CommitEntity(bare);
    const CEntityKey plan = NewPlan(kTypeTransformCurveTessellationPlan, {}, bare);
    // This failure comes as an exception, not as a false result. The text is searched for because
    // the message may hold more around it.
    EXPECT_NE(FailureText([&] {
                  RunPlan<EvaWorkPlaneTransformationPlan>(plan);
              }).find(kRecordNotOfExpectedType),
              std::string::npos);
}

TEST_F(TransformationPlansTest, FormulaeAreOneExpressionOverHarmlessCalls)
{
    const CEntityKey source = CurvePlan({Curve({10, 0, 0}, {20, 0, 0})});
    // Each formula is the Z component of a move, so a run that succeeds puts the first point at z
    // equal to its value. RepeatCount() is 1 here, giving 1 * 2 - 1 = 1, and sqrt(4) + cos(0) is 2
    // + 1 = 3. Refused are a text that closes the function and opens another, two expressions side
    // by side, a call that is not allowed and an unclosed bracket. Reading a parameter of the
    // source through EvaluateR is allowed.
    const struct
    {
        const char* formula;
        bool runs;
        double z;  // of the first point, moved up by the formula's value
    } cases[] = {
        {"RepeatCount() * 2 - 1", true, 1},
        {"sqrt(4) + cos(0)", true, 3},
        {"1; } real Workplane_Validate() { return 1", false, 0},
        {"1 2", false, 0},
        {"DeleteFile(\"x\") ? 1 : 0", false, 0},
        {"(", false, 0},
        {"EvaluateR(Geometry(), 6813) * 0", true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        // The formula sits as a string inside a list of strings, so its own quotation marks have
        // to be escaped.
        const CEntityKey plan =
            NewPlan(kTypeTransformCurveTessellationPlan,
                    {{T::WorkplaneFormulae, CString("[s: \"1\", \"0\", \"0\", ") +
                                                QuoteMacroString(c.formula) + ", \"0\"]"}},
                    source);
        // Leaving out the first letter finds both "Error" and "error".
        const std::size_t errors = LinesWith("rror").size();
        bool ran = false;
        // A refused formula must fail the run with a logged error and not with an exception; the
        // expected text is what FailureText gives when nothing was thrown. The result is carried
        // out through ran, as the lambda returns nothing.
        EXPECT_EQ(FailureText([&] { ran = RunPlan<EvaWorkPlaneTransformationPlan>(plan); }),
                  "<no exception>");
        EXPECT_EQ(ran, c.runs);
        if (c.runs) {
            ExpectNear(PointOf(Output(plan, TessellationParam::Tessellations).at(0), 0),
                       {10, 0, c.z}, kFloatTolerance);
        } else {
            EXPECT_TRUE(Output(plan, TessellationParam::Tessellations).empty());
            EXPECT_GT(LinesWith("rror").size(), errors);
        }
    }
}

TEST_F(TransformationPlansTest, RepeatedStepsBeyondTheLimitFailThePlan)
{
    const CEntityKey source = CurvePlan({Curve({10, 0, 0}, {20, 0, 0})});
    // One step repeated, so the count is also the number of steps. 100000 is the last accepted
    // value, 100001 the first refused, and 2147483647 is the largest signed 32-bit number.
    const struct
    {
        const char* count;
        bool runs;
    } cases[] = {{"100000", true}, {"100001", false}, {"2147483647", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        const CEntityKey plan =
            NewPlan(kTypeTransformCurveTessellationPlan,
                    {{T::WorkplaneFormulae, "[s: \"0\", \"0\", \"0\", \"1\", \"90\"]"},
                     {T::RepeatCount, c.count}},
                    source);
        // A refusal must come before a work plane is made and must log exactly one line; an
        // accepted count logs none.
        const std::size_t planes = CountOfType(kTypeTessWorkPlane);
        const std::size_t refused = LinesWith("at most 100000 are allowed.").size();
        EXPECT_EQ(RunPlan<EvaWorkPlaneTransformationPlan>(plan), c.runs);
        EXPECT_EQ(LinesWith("at most 100000 are allowed.").size(), refused + (c.runs ? 0 : 1));
        if (!c.runs) {
            EXPECT_EQ(CountOfType(kTypeTessWorkPlane), planes);
            EXPECT_TRUE(Output(plan, TessellationParam::Tessellations).empty());
        }
    }
}

TEST_F(TransformationPlansTest, BoundariesRecordsOfOlderVersionsLoad)
{
    // The rotation texts as older records hold them. The last argument picks the angle, so
    // replacing the final "0)" by "1)" turns the text for A into the one for B.
    const std::string oldA =
        "GetSinglet(ToolAxisToAB(rTransformVec(ABToToolAxis(EvaluateA(Geometry(), "
        "6833), EvaluateA(Geometry(), 6834)), Workplane())), 0)";
    const std::string oldB = oldA.substr(0, oldA.size() - 2) + "1)";
    CEntityKey written = kNoEntity;
    ASSERT_TRUE(database.CreateEntity(kTypeTransform2DBoundariesPlan, written));
    {
        CEntityHolderW<CPlanBase> plan;
        plan.Attach(&database, written);
        plan->FindParameter(T::ToolARotation)->defaultText = oldA;
        plan->FindParameter(T::ToolBRotation)->defaultText = oldB;
        // Not one of the old texts: it stands for a value someone entered and must come through
        // each load unchanged.
        plan->FindParameter(T::ToolCRotation)->defaultText = "5";
    }
    // Writes chosen version words in front of the plan's common record, which imitates what other
    // versions have saved. The plan itself stays the same, so only the words decide how the record
    // is read.
    const auto record = [&](EntityArchive& archive, std::vector<std::uint32_t> versions) {
        for (const std::uint32_t version : versions)
            archive.WriteUInt32(version);
        CEntityHolderW<CPlanBase> plan;
        plan.Attach(&database, written);
        WritePlanToArchive(archive, *plan);
    };
    // Loads into a new plan each time, so that no text of an earlier load can be mistaken for a
    // result.
    const auto load = [&](EntityArchive& archive) {
        CEntityKey key = kNoEntity;
        database.CreateEntity(kTypeTransform2DBoundariesPlan, key);
        CEntityHolderW<CPlanBase> plan;
        plan.Attach(&database, key);
        plan->Load(archive);
        return std::vector<CString>{plan->FindParameter(T::ToolARotation)->defaultText,
                                    plan->FindParameter(T::ToolBRotation)->defaultText,
                                    plan->FindParameter(T::ToolCRotation)->defaultText};
    };
    const std::vector<CString> upgraded = {TransformedRotationExpression(0),
                                           TransformedRotationExpression(1), "5"};

    // The first word is 1 and the plan's own version is 1, which is below 2, so the old texts of A
    // and B are replaced on loading.
    CMemoryEntityArchive versionOne;
    record(versionOne, {1, 1});
    EXPECT_EQ(load(versionOne), upgraded);

    // This kind of archive carries a single version word; the record counts as old and is upgraded
    // too.
    CSoftware40Archive software40;
    record(software40, {1});
    EXPECT_EQ(load(software40), upgraded) << "no own version word";

    // Saved by the plan itself, with the current version of its own. The same texts now stay, so
    // the upgrade goes by version and not by what the text says.
    CMemoryEntityArchive current;
    {
        CEntityHolderW<CPlanBase> plan;
        plan.Attach(&database, written);
        plan->Save(current);
    }
    EXPECT_EQ(load(current), (std::vector<CString>{oldA, oldB, "5"})) << "version 2 keeps them";

    // The newest accepted words are 1 and 2. The first pair exceeds the shared word and the second
    // the plan's own.
    for (const std::vector<std::uint32_t>& bad :
         {std::vector<std::uint32_t>{2, 2}, std::vector<std::uint32_t>{1, 3}}) {
        CMemoryEntityArchive archive;
        record(archive, bad);
        EXPECT_EQ(FailureText([&] { load(archive); }), kArchiveNewerVersionText);
    }
}

TEST_F(TransformationPlansTest, EveryKindDeclaresTheWorkPlaneAndItsRotations)
{
    // The version is the first word of the saved record, the same for all five kinds; the second
    // word of the boundaries plans is not looked at here.
    const struct
    {
        std::int32_t kind;
        bool rotations;
        std::uint32_t version;
    } kinds[] = {
        {kTypeTransformSurfaceTessellationPlan, false, 1},
        {kTypeTransformCurveTessellationPlan, false, 1},
        {kTypeTransformToolpathPlan, true, 1},
        {kTypeTransform2DBoundariesPlan, true, 1},
        {kTypeTransform3DBoundariesPlan, true, 1},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        CEntityKey key = kNoEntity;
        ASSERT_TRUE(database.CreateEntity(static_cast<std::uint32_t>(k.kind), key));
        CEntityHolderW<CPlanBase> plan;
        plan.Attach(&database, key);
        // The formulae default to an expression over Workplane, so a plan can be given either
        // numbers through Workplane or texts through WorkplaneFormulae.
        EXPECT_EQ(plan->FindParameter(T::WorkplaneFormulae)->defaultText,
                  "CreateWorkPlanFormulae(Workplane())");
        EXPECT_EQ(plan->FindParameter(T::Workplane)->validationText,
                  "(size(Workplane()) % 5) == 0");
        EXPECT_EQ(plan->FindParameter(T::RepeatCount)->validationText,
                  "DDV_MinInt(RepeatCount(), 1)");
        // FindParameter returns null for a parameter that the kind does not declare, and only the
        // toolpath and boundaries kinds have rotations.
        EXPECT_EQ(plan->FindParameter(T::ToolARotation) != nullptr, k.rotations);
        CMemoryEntityArchive archive;
        plan->Save(archive);
        std::uint32_t version = 0;
        archive.ReadUInt32(version);
        EXPECT_EQ(version, k.version);
    }
}

TEST_F(TransformationPlansTest, TransformedToolpathDefaultsFollowTheSource)
{
    // A five-axis source: its rotations are 0, whatever the work plane.
    CEntityKey fiveAxis = kNoEntity;
    ASSERT_TRUE(database.CreateEntity(5233, fiveAxis));
    database.GetEntityStore().CommitEntity(fiveAxis);
    // The plane turns by 30 degrees about X, yet no rotation text is given, so what is read below
    // are the evaluated defaults.
    const CEntityKey plan = NewPlan(kTypeTransformToolpathPlan,
                                    {{T::ToolpathNumber, "0"},
                                     {T::FileName, "\"/jobs/out/part.ngc\""},
                                     {T::Workplane, "[r: 0, 1, 0, 0, 30]"}},
                                    fiveAxis);
    const std::unique_ptr<EvaPlan> evaluator = EvaPlan::EvaPlanInteractive(database, plan);
    for (const std::int32_t id : {T::ToolARotation, T::ToolBRotation, T::ToolCRotation})
        EXPECT_EQ(evaluator->GetRealParameter(id), 0);

    // The label names the file and toolpath, or without a toolpath number
    // the tool and its thicknesses, Z only where it differs from XY.
    const struct
    {
        const char* number;
        const char* thicknessZ;
        const char* tail;
    } labels[] = {
        {"0", "0.5", " [6x3] [part.ngc:1]"},
        {"-1", "0.5", " [6x3, 0.5]"},
        {"-1", "0.25", " [6x3, 0.5, 0.25]"},
    };
    for (const auto& l : labels) {
        SCOPED_TRACE(l.tail);
        const CEntityKey labelled = NewPlan(kTypeTransformToolpathPlan,
                                            {{T::ToolpathNumber, l.number},
                                             {T::FileName, "\"/jobs/out/part.ngc\""},
                                             {ToolParam::ToolCutterDiameter, "6"},
                                             {ToolParam::ToolCornerRadius, "3"},
                                             {ToolParam::ToolThicknessXY, "0.5"},
                                             {ToolParam::ToolThicknessZ, l.thicknessZ}},
                                            fiveAxis);
        const std::string label = EvaPlan::EvaPlanInteractive(database, labelled)
                                      ->GetStringParameter(kParamDefaultEntityLabel);
        const std::string tail = l.tail;
        // Checked first because the subtraction below is unsigned and would wrap around for a
        // label shorter than the tail.
        ASSERT_GE(label.size(), tail.size()) << label;
        EXPECT_EQ(label.substr(label.size() - tail.size()), tail) << label;
    }
}

// Adds sources made of machining frags. The frags carry toolpath numbers, and an adjacency refers
// to frags by those numbers and not by key or position.
class TransformToolpathTest : public TransformationPlansTest
{
protected:
    // A mill frag over one pass through the points, its toolpath numbered.
    CEntityKey Frag(const std::vector<Cxyz<float>>& points, std::int32_t number)
    {
        STestPass pass;
        pass.points = points;
        // One code for each point, here simply its index.
        for (std::size_t i = 0; i < points.size(); ++i)
            pass.codes.push_back(i);
        const CEntityKey toolpath = CreateTestToolpath(database, pass);
        {
            CEntityHolderW<CTessToolpath> numbered;
            numbered.Attach(&database, toolpath);
            numbered->toolpathNumber = number;
        }
        return CreateWholePassFrag(database, toolpath, kTypeTessToolpathMill);
    }

    // Pairs and groups hold toolpath numbers, with -1 where a pair has no frag on that side. The
    // link between groups 0 and 1 is the same in each test.
    CEntityKey Adjacency(std::vector<std::pair<std::int32_t, std::int32_t>> pairs,
                         std::vector<std::vector<std::int32_t>> groups)
    {
        CEntityKey key = kNoEntity;
        {
            CEntityHolderW<CFragAdjacency> adjacency(&database, kTypeFragAdjacency, key);
            adjacency->followPairs = std::move(pairs);
            adjacency->fragGroups = std::move(groups);
            adjacency->groupLinks = {{0, 1}};
        }
        database.GetEntityStore().CommitEntity(key);
        return key;
    }

    // A loader plan standing for a passes plan whose first output holds the
    // frags, at the rotations (radians), with the adjacency.
    CEntityKey PassesSource(const std::vector<CEntityKey>& frags, double a = 0,
                            CEntityKey adjacency = kNoEntity)
    {
        const CEntityKey collection = CreatePassesCollection(database, frags, a, 0, 0);
        {
            CEntityHolderW<CMachiningPassesCollection> passes;
            passes.Attach(&database, collection);
            // Left at kNoEntity, the source has no adjacency.
            passes->fragAdjacencyKey = adjacency;
        }
        return PlanOver(collection);
    }

    // A transform toolpath plan over the source with the plan's rotations in
    // degrees (the source declares none to inherit).
    CEntityKey Transform(CEntityKey source, ParameterTexts texts, const char* a = "0")
    {
        // Added after the given texts, so these win if a caller names the same rotation. They are
        // in degrees, while PassesSource takes radians.
        texts.emplace_back(T::ToolARotation, a);
        texts.emplace_back(T::ToolBRotation, "0");
        texts.emplace_back(T::ToolCRotation, "0");
        return NewPlan(kTypeTransformToolpathPlan, texts, source);
    }

    // Taken by position, as the passes collection is the first output of the plan.
    std::vector<CEntityKey> Copies(CEntityKey plan)
    {
        const CEntityHolderR<CEntityCollection> output(&database, OutputKeys(plan).at(0));
        return output->GetMembers().Elements();
    }

    CEntityHolderR<CMachiningPassesCollection> Passes(CEntityKey plan)
    {
        return CEntityHolderR<CMachiningPassesCollection>(&database, OutputKeys(plan).at(0));
    }
};

TEST_F(TransformToolpathTest, IdentityCopiesEqualTheSourceAndDropZeroLengthFrags)
{
    // The frag made at a single position has no length and is left out, so the second copy belongs
    // to the third member of the source.
    const CEntityKey first = Frag({{0, 0, 0}, {10, 0, 0}, {10, 5, -1}}, 0);
    const CEntityKey second = Frag({{1, 2, 3}, {4, 6, 3}}, 1);
    CEntityKey point = kNoEntity;
    CreateFragAtPosition(point, database, first, FragPosition{1, {10, 0, 0}, 1});
    const CEntityKey source = PassesSource({first, point, second});
    const CEntityKey plan = Transform(source, {});
    ASSERT_TRUE(RunPlan<EvaTransformToolpathFragPlan>(plan));
    const std::vector<CEntityKey> copies = Copies(plan);
    ASSERT_EQ(copies.size(), 2u);
    // Compared exactly, without a tolerance: an identity transform must not disturb even the last
    // digit of a coordinate. The copies still need toolpaths of their own.
    EXPECT_EQ(Walk(copies[0]), Walk(first));
    EXPECT_EQ(Walk(copies[1]), Walk(second));
    EXPECT_NE(ToolpathOf(copies[0]), ToolpathOf(first));
}

TEST_F(TransformToolpathTest, PointsLeaveTheSourcesToolOrientationForThePlans)
{
    // The source's tool stands at A = 90 degrees and the plan asks for 0, so the points turn by a
    // quarter about X before the shift of 10. (1, 2, 3) becomes (11, -3, 2) or (11, 3, -2);
    // absolute values leave the sense of the turn open.
    const CEntityKey frag = Frag({{1, 2, 3}, {1, 5, 3}}, 0);
    const CEntityKey source = PassesSource({frag}, std::numbers::pi / 2);
    const CEntityKey plan = Transform(source, {{T::Workplane, "[r: 1, 10, 0, 0, 0]"}});
    ASSERT_TRUE(RunPlan<EvaTransformToolpathFragPlan>(plan));
    const std::vector<CEntityKey> copies = Copies(plan);
    ASSERT_EQ(copies.size(), 1u);
    const std::vector<Cxyz<double>> walk = Walk(copies[0]);
    ASSERT_EQ(walk.size(), 2u);
    // A quarter turn about X takes (y, z) to (-z, y) or (z, -y); then the shift.
    for (std::size_t i = 0; i < 2; ++i) {
        const Cxyz<double> p = Walk(frag)[i];
        EXPECT_NEAR(walk[i].x, p.x + 10, kFloatTolerance);
        EXPECT_NEAR(std::abs(walk[i].y), std::abs(p.z), kFloatTolerance);
        EXPECT_NEAR(std::abs(walk[i].z), std::abs(p.y), kFloatTolerance);
    }
    const CEntityHolderR<CMachiningPassesCollection> output = Passes(plan);
    const CEntityHolderR<CMachiningPassesCollection> from(&database, OutputKeys(source).at(0));
    // The copy takes the plan's rotation and the source keeps its own, while the tool mode is
    // carried over.
    EXPECT_EQ(output->aRotation, 0);
    EXPECT_EQ(from->aRotation, std::numbers::pi / 2);
    EXPECT_EQ(output->toolMode, from->toolMode);
}

TEST_F(TransformToolpathTest, CopiesGetAnAdjacencyOfTheirOwn)
{
    // The copies are numbered from 0 in output order, so 10, 11 and 12 become 0, 1 and 2 in both
    // pairs and groups, and -1 stays. Group links count groups, not toolpaths, and so keep their
    // values.
    const std::vector<std::pair<std::int32_t, std::int32_t>> pairs = {
        {10, -1}, {11, 10}, {12, 11}, {-1, 12}};
    const CEntityKey adjacency = Adjacency(pairs, {{10, 11}, {12}});
    const CEntityKey a = Frag({{0, 0, 3}, {5, 0, 3}}, 10);
    const CEntityKey b = Frag({{0, 0, 2}, {5, 0, 2}}, 11);
    const CEntityKey c = Frag({{0, 0, 1}, {5, 0, 1}}, 12);
    const CEntityKey source = PassesSource({a, b, c}, 0, adjacency);
    const CEntityKey plan = Transform(source, {});
    ASSERT_TRUE(RunPlan<EvaTransformToolpathFragPlan>(plan));
    const CEntityKey own = Passes(plan)->fragAdjacencyKey;
    ASSERT_NE(own, kNoEntity);
    ASSERT_NE(own, adjacency);
    {
        const CEntityHolderR<CFragAdjacency> mapped(&database, own);
        EXPECT_EQ(mapped->followPairs, (std::vector<std::pair<std::int32_t, std::int32_t>>{
                                           {0, -1}, {1, 0}, {2, 1}, {-1, 2}}));
        EXPECT_EQ(mapped->fragGroups, (std::vector<std::vector<std::int32_t>>{{0, 1}, {2}}));
        EXPECT_EQ(mapped->groupLinks, (std::map<std::int64_t, std::int64_t>{{0, 1}}));
    }
    const std::vector<CEntityKey> copies = Copies(plan);
    ASSERT_EQ(copies.size(), 3u);
    // The toolpaths must carry the same new numbers, or the mapped pairs would point at nothing.
    for (std::int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(Read<CTessToolpath>(ToolpathOf(copies[i]))->toolpathNumber, i);
    const CEntityHolderR<CFragAdjacency> kept(&database, adjacency);
    EXPECT_EQ(kept->followPairs, pairs) << "the source's adjacency stays as it was";
}

TEST_F(TransformToolpathTest, AFragLeftOutDropsItsPairs)
{
    const CEntityKey adjacency =
        Adjacency({{10, -1}, {11, 10}, {12, 11}, {-1, 12}}, {{10, 11, 12}});
    const CEntityKey a = Frag({{0, 0, 3}, {5, 0, 3}}, 10);
    // Both points coincide, so this frag has no length and gets no copy.
    const CEntityKey b = Frag({{0, 0, 2}, {0, 0, 2}}, 11);
    const CEntityKey c = Frag({{0, 0, 1}, {5, 0, 1}}, 12);
    const CEntityKey plan = Transform(PassesSource({a, b, c}, 0, adjacency), {});
    ASSERT_TRUE(RunPlan<EvaTransformToolpathFragPlan>(plan));
    ASSERT_EQ(Copies(plan).size(), 2u);
    const CEntityHolderR<CFragAdjacency> mapped(&database, Passes(plan)->fragAdjacencyKey);
    // With 11 gone, 10 becomes 0 and 12 becomes 1. The pairs (11, 10) and (12, 11) both name 11
    // and are dropped; no new pair joins 12 to 10. The group merely loses its middle member.
    EXPECT_EQ(mapped->followPairs,
              (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, -1}, {-1, 1}}));
    EXPECT_EQ(mapped->fragGroups, (std::vector<std::vector<std::int32_t>>{{0, 1}}));
}
}  // namespace
