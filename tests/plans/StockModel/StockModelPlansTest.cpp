/*
 * These tests pin down the parameter definitions of the stock model plans: help texts, default
 * texts, inputs, one validation rule and the archive format. Most work on a bare entity from the
 * class factory, cast to CPlanBase and questioned through FindParameter and Inputs; only the
 * validation test needs a database, because it edits parameter texts and asks whether they are
 * valid. Texts are compared whole, so a changed word or space in a definition fails here. The
 * archive test saves one entity, loads the bytes into a second, then alters the version to see the
 * load refused.
 */
#include "plans/StockModel/StockModelPlans.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Database/MemoryArchive.h"
#include "Support/ArchiveTexts.h"
#include "Support/FailureText.h"
#include "plans/MachiningParameters/GroupPlanFixture.h"

using namespace MachParam;

namespace {
// Expected word for word as the help of the rows that use it, so giving such a parameter another
// text means changing its row here too.
constexpr const char* kUndocumented = "Kavrel undocumented parameter";

// The caller owns the entity, which is made without a database. The tests cast it by reference, so
// a kind that is not a plan throws std::bad_cast instead of going on with a null pointer.
std::unique_ptr<CEntityBase> MakeKind(std::int32_t kind)
{
    return CDatabaseFactory::Instance().Create(kind);
}

// Used by two tests, so the plans they look at must agree on this text to the letter, double
// spaces included.
const std::string kBoxWidthHelp =
    "This is the box width of the surfaces.  NOTE - This is where we need to run regression "
    "experiments across a variety of different jobs to find out an optimized formula.  It might "
    "have to be based on a function which measures the average triangle size in the surfaces.";
const std::string kDrawBlockHelp =
    "When drawing to screen the model is divided up into square blocks in XY space of this "
    "dimension. This is so that when the model is zoomed, only those blocks which intersect the "
    "screen space are drawn.";
}  // namespace

TEST(CStockModelPlan, HelpTextsAreTheDocumentedOnes)
{
    struct SRow
    {
        std::int32_t id;
        std::string help;
    };
    // Two spaces follow the first full stop. The convert plan's A rotation text has a single space
    // there, which is why its test spells its rows out rather than sharing this string.
    const std::string with2 =
        "of the tool being machined with.  This would be inherited from the boundaries.";
    // Rows that both kinds must have; the loop below adds to a copy of them the rows of the kind's
    // own.
    const std::vector<SRow> common = {
        {ToolARotation, "The A rotation (rotation around X) " + with2},
        {ToolBRotation, "The B rotation (rotation around Y) " + with2},
        {ToolCRotation, "The C rotation (rotation around Z) " + with2},
        {PosZLo, "The low z height of the calculation being performed."},
        {PosZHi, "The high z height of the calculation being performed."},
        {ToolpathInterpolationArcTolerance, kUndocumented},
        {MachWeaveResolution,
         "Resolution of scanning.  This is normally relative to the size of the cutter."},
        {MachBoundaryArcTolerance,
         "This parameter defines the boundary, whether the tbsBound arcs should be linearized.  "
         "Only applied in const stepover from 2D boundaries, though maybe it should be 3D "
         "boundaries.  One of the measurerad functions can't do arcs at the moment.  It is also "
         "required for machine along curve which can produce helix in the toolpath."},
        {Tolerance, "Machining plans - Surface tolerance information.  copy over the surface "
                    "tolerance so as to give a warning in rest areas and to base the quadric "
                    "smoothing tolerance."},
        {SurfaceBoxWidth, kBoxWidthHelp},
    };
    // Looked up on kind 5141 only, which makes 16 rows with the 10 common ones.
    const std::vector<SRow> mesh = {
        {PosContactOnly,
         "contact point only also applies to the cutter shaft being non-contact, and the drop "
         "cutter ignoring it.  When this option is ticked, passes will only be created where the "
         "cutter is in contact with your surfaces. The examples below show the result of "
         "Waterline Passes with and without \"Contact Areas Only\".<br/>Without \"Contact Areas "
         "Only\" - the outer edge of the base surface is machined as well as the central "
         "upstand.<br/>With \"Contact Areas Only\" option active, machining is limited to the "
         "actual surfaces of your geometry."},
        {StockModelHorizontalStep, kUndocumented},
        {StockModelVerticalStep,
         "If two adjacent points on an edge within the stock model differ in height by more than "
         "this value, that edge is further subdivided, unless they are closer than the Min edge "
         "subdivision.<br/>This detects steep areas."},
        {StockModelVerticalShaftStep,
         "If the depth cut by the shaft (rather than the tip) at two adjacent points on an edge "
         "within the stock model differ by more than this value, that edge is further "
         "subdivided, unless they are closer than the Min edge subdivision.<br/>This detects "
         "vertical walls: places where the actual shaft would have cut the metal."},
        {StockModelDrawBlockSize, kDrawBlockHelp},
        {StockModelMaxNormalChange,
         "If the surface normal at two adjacent points on an edge within the stock model differ "
         "by more than this angle, that edge is further subdivided, unless they are closer than "
         "Min edge subdivision.<br/>This detects the cusps between adjacent cutter passes."},
    };
    // Looked up on kind 5211 only, which makes 15 rows with the common ones. That a kind lacks the
    // other's rows is not checked.
    const std::vector<SRow> flat = {
        {StockModelMinZStep, kUndocumented},
        {StockModelMaxZStep, kUndocumented},
        {ThinCurveTolerance, "Points which deviate by less than this amount (the chordal "
                             "deviation) from the straight line between the adjacent points are "
                             "discarded."},
        {ThinSegmentLengthMin, "If a segment between two nodes is shorter than this value, then "
                               "one of its end nodes will be removed."},
        {ThinAngleTolerance,
         "Limit of angular change from the straight line at the nodes that are removed. This "
         "preserves the position of corners in the curve when they would otherwise be lost to "
         "the curve tolerance."},
    };
    for (const std::int32_t kind : {5141, 5211}) {
        const std::unique_ptr<CEntityBase> entity = MakeKind(kind);
        auto& plan = dynamic_cast<CPlanBase&>(*entity);
        std::vector<SRow> rows = common;
        const std::vector<SRow>& own = kind == 5141 ? mesh : flat;
        rows.insert(rows.end(), own.begin(), own.end());
        for (const SRow& row : rows) {
            SCOPED_TRACE(std::to_string(kind) + " " + std::to_string(row.id));
            const CParameterDefinition* definition = plan.FindParameter(row.id);
            // A missing parameter ends the whole test, the other kind included, since the next
            // line reads through the pointer. The trace names the kind and the parameter.
            ASSERT_NE(definition, nullptr);
            EXPECT_EQ(definition->helpText, row.help);
        }
        const CParameterDefinition* base = plan.FindParameter(kParamStockModelIn);
        // The base stock model parameter must be there for 5141 and absent for 5211. Comparing the
        // two conditions checks both cases, and the text is read only where the parameter exists.
        ASSERT_EQ(base != nullptr, kind == 5141);
        if (base) {
            EXPECT_EQ(base->helpText, "Base stock model to use for defining new stock model");
        }
        std::vector<std::int32_t> inputs;
        for (const CPlanIORecord& input : plan.Inputs())
            inputs.push_back(input.parameterId);
        // The vectors are compared in order, so an input that is moved fails as well as one that
        // is added or lost. The kinds share the first two, and 5141 takes 8203 as a third.
        const std::vector<std::int32_t> expected = kind == 5141
                                                       ? std::vector<std::int32_t>{6977, 7088, 8203}
                                                       : std::vector<std::int32_t>{6977, 7088};
        EXPECT_EQ(inputs, expected);
    }
}

TEST(CConvertToStockModelPlan, RowsAndTheirTexts)
{
    const std::unique_ptr<CEntityBase> entity = MakeKind(kTypeConvertToStockModelPlan);
    auto& plan = dynamic_cast<CPlanBase&>(*entity);
    struct SRow
    {
        std::int32_t id;
        const char* defaultText;
        const char* help;
    };
    // The default texts are compared as formulas, not evaluated: the entity has no boundaries or
    // surfaces bound that they could read. Parameters outside this table are not looked at.
    const SRow rows[] = {
        {ToolARotation, "EvaluateA(ConstraintBoundaries(), 6833)",
         "The A rotation (rotation around X) of the tool being machined with. This would be "
         "inherited from the boundaries."},
        {ToolCRotation, "EvaluateA(ConstraintBoundaries(), 7427)",
         "The C rotation (rotation around Z) of the tool being machined with.  This would be "
         "inherited from the boundaries."},
        {PosZLo,
         "GetZPosition(GetSinglet(GetExtentsEx([e: GetPlanOutputByIndex(Surfaces(), 0)], "
         "ToolARotation(), ToolBRotation(), ToolCRotation()), 0))",
         "The low z height of the calculation being performed."},
        {MachWeaveResolution, "1",
         "Resolution of scanning.  This is normally relative to the size of the cutter."},
        {StockModelDrawBlockSize, "20", kDrawBlockHelp.c_str()},
        {SurfaceBoxWidth, "0.2", kBoxWidthHelp.c_str()},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.id);
        const CParameterDefinition* definition = plan.FindParameter(row.id);
        ASSERT_NE(definition, nullptr);
        EXPECT_EQ(definition->defaultText, row.defaultText);
        EXPECT_EQ(definition->helpText, row.help);
    }
    std::vector<std::int32_t> inputs;
    for (const CPlanIORecord& input : plan.Inputs())
        inputs.push_back(input.parameterId);
    // The first input is the same as in the other stock model plans, but the second is 6831 where
    // they have 7088.
    EXPECT_EQ(inputs, (std::vector<std::int32_t>{6977, 6831}));
}

// The two steps are checked against each other, and the failure is looked for on the maximum. With
// a minimum of 0.5, a maximum of 0.4 is refused.
TEST(CStockModelPlan, MaxZStepBelowMinZStepFailsValidation)
{
    SRecipeDatabase plans;
    CEntityKey plan = kNoEntity;
    ASSERT_TRUE(plans.database.CreateEntity(5211, plan));
    plans.SetText(plan, StockModelMinZStep, "0.5");
    plans.SetText(plan, StockModelMaxZStep, "0.4");
    EXPECT_FALSE(plans.Valid(plan, StockModelMaxZStep));
    // Equal steps are valid, so the limit itself belongs to the allowed range.
    plans.SetText(plan, StockModelMaxZStep, "0.5");
    EXPECT_TRUE(plans.Valid(plan, StockModelMaxZStep));
}

TEST(CStockModelPlan, EachKindSavesAndReloadsItsParametersAndRefusesOtherVersions)
{
    for (const std::int32_t kind : {5141, 5211, 5253}) {
        SCOPED_TRACE(kind);
        const std::unique_ptr<CEntityBase> entity = MakeKind(kind);
        auto& plan = dynamic_cast<CPlanBase&>(*entity);
        // Two texts are changed before saving, so that a load which left the fresh entity as the
        // factory made it would be noticed. The convert plan, for one, starts with 1 and 0.2 here.
        plan.FindParameter(MachWeaveResolution)->defaultText = "0.25";
        plan.FindParameter(SurfaceBoxWidth)->defaultText = "0.7";
        CMemoryEntityArchive archive;
        plan.Save(archive);
        std::int32_t version = 0;
        // The version is the first four bytes of the archive. Copying them out avoids reading an
        // integer through a byte pointer that may not be aligned for it.
        std::memcpy(&version, archive.Bytes().data(), 4);
        EXPECT_EQ(version, 1);

        const std::unique_ptr<CEntityBase> loaded = MakeKind(kind);
        CMemoryEntityArchive copy;
        // The bytes go into a second archive, so the load has nothing but the saved data to work
        // from.
        copy.Write(archive.Bytes().data(), archive.Bytes().size());
        loaded->Load(copy);
        // Nothing may be left over: a field that is saved but not loaded would leave bytes here,
        // even if the texts below came out right.
        EXPECT_EQ(copy.BytesLeft(), 0u);
        auto& read = dynamic_cast<CPlanBase&>(*loaded);
        EXPECT_EQ(read.FindParameter(MachWeaveResolution)->defaultText, "0.25");
        EXPECT_EQ(read.FindParameter(SurfaceBoxWidth)->defaultText, "0.7");
        // The load must replace or fill the rows the new entity already has; appending the saved
        // ones to them would give a larger count.
        EXPECT_EQ(read.Definitions().size(), plan.Definitions().size());

        // The neighbours of version 1 on both sides. The older number 0 is refused with the same
        // text as the newer 2, so a load that only turned away higher versions would fail.
        for (const std::int32_t other : {0, 2}) {
            // A new copy for each version, with only the first four bytes changed. The rest is the
            // data that has just loaded without trouble, so the version alone can be the reason
            // for the refusal.
            std::vector<std::uint8_t> bytes = archive.Bytes();
            std::memcpy(bytes.data(), &other, 4);
            CMemoryEntityArchive wrong;
            wrong.Write(bytes.data(), bytes.size());
            // Each refusal gets an entity of its own, so nothing read by an earlier load can
            // affect it.
            const std::unique_ptr<CEntityBase> refused = MakeKind(kind);
            EXPECT_EQ(FailureText([&] { refused->Load(wrong); }), kArchiveNewerVersionText);
        }
    }
}
