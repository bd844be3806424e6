/*
 * Pins down the parameters, validations, enabling rules, stored record and output of the rest
 * finishing plan kind. A golden table holds the expected rows; one test compares the declared
 * definitions with it, and the record test reuses its ids to mark each row. The other tests set
 * parameter texts on a new plan and ask the evaluator what follows from them. Expressions are
 * compared as text in the table test and by their results elsewhere, so a changed rule usually has
 * to be changed in both places.
 */
#include "plans/RestFinishing/RestFinishingPassesPlan.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Core/MacroTypeNumber.h"
#include "Core/NumberText.h"
#include "Database/MemoryArchive.h"
#include "Support/ArchiveTexts.h"
#include "Support/FailureText.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/MachiningParameters/AreaDetectionParameters.h"
#include "plans/MachiningParameters/GroupPlanFixture.h"

using namespace MachParam;
using namespace RestParam;

namespace {
// The help text expected of rows that have no description of their own.
constexpr const char* kUndocumented = "Kavrel undocumented parameter";

// One expected parameter definition. The default, validation and enabled fields are expressions
// kept as text, so even a change of spacing in the plan's declaration fails the comparison.
struct SGoldenRow
{
    std::int32_t id;
    const char* name;
    std::uint32_t baseType;
    std::int32_t unitKind;
    const char* defaultText;
    const char* validation;  // "%1" as the table writes it
    const char* enabled;
    const char* help;
};

constexpr std::uint32_t kReal = kRealType, kBool = kBoolType, kInt = kIntType;

// The plan's own rows as the plan kind's table gives them.
const SGoldenRow kGolden[] = {
    {8133, "RestSteepAngle", kReal, kUnitAngle, "60", "DDV_MinMaxReal(%1, 0, 90)", "true",
     kUndocumented},
    {8162, "RestReferenceToolIsBallNosed", kBool, kUnitPlain,
     "fabs(RestReferenceToolCutterDiameter() - (RestReferenceToolCornerRadius() * 2.0)) / 2.0 < "
     "0.001",
     "true", "true", "DO NOT ADJUST - Whether the reference cutter we are using is ball-nosed."},
    {6747, "RestReferenceToolCutterDiameter", kReal, kUnitDistance, "10",
     "DDV_MinDistanceEx(%1, ToolCutterDiameter())", "true", "reference cutter diameter"},
    {6745, "RestReferenceToolCornerRadius", kReal, kUnitDistance,
     "RestReferenceToolCutterDiameter() / 2", "RestReferenceToolIsBallNosed()", "false",
     "reference cutter corner radius"},
    {6746, "RestReferenceToolShaftRadius", kReal, kUnitDistance,
     "RestReferenceToolCutterDiameter() / 2", "true", "true", "reference cutter shaft radius"},
    {8134, "RestMinDepthOfCut", kReal, kUnitDistance, "StepMachTolerance()",
     "DDV_MinDistance(%1, 0)", "true", kUndocumented},
    {8135, "RestMaxDepthOfCut", kReal, kUnitDistance, "ToolCornerRadius()",
     "DDV_MinMaxDistance(%1, RestMinDepthOfCut(), 2.0 *ToolShaftRadius())", "true", kUndocumented},
    {8131, "RestAreasToMachine", kInt, kUnitPlain, "0", "DDV_MinMaxInt(%1, 0, 2)", "true",
     kUndocumented},
    {8130, "SpiralConnections", kInt, kUnitPlain, "1", "DDV_MinMaxInt(%1, 0, 2)",
     "(RestAreasToMachine() != 1)", kUndocumented},
    {8132, "CornerConnections", kInt, kUnitPlain, "2", "DDV_MinMaxInt(%1, 0, 2)",
     "(RestAreasToMachine() != 1)", kUndocumented},
    {8136, "CornerConnectionAngleLimit", kReal, kUnitAngle, "150", "DDV_MinMaxReal(%1, 0, 180)",
     "(RestAreasToMachine() != 1) && (CornerConnections() != 0)", kUndocumented},
    {8201, "RestSprialClockWiseDirection", kBool, kUnitPlain, "true", "true",
     "(RestAreasToMachine() != 1) &&(SpiralConnections() != 0)", kUndocumented},
    {8179, "RestSmoothFillet", kBool, kUnitPlain, "true", "true", "true", kUndocumented},
    {8180, "RestSmoothFilletTolerance", kReal, kUnitDistance, "0.02", "DDV_MinDistanceEx(%1, 0)",
     "true", kUndocumented},
    {8182, "RestCleanFolds", kBool, kUnitPlain, "true", "true", "true",
     "Remove folds in projected passes"},
    {8183, "RestCleanFoldsAngularThreshold", kReal, kUnitAngle, "75",
     "DDV_MinMaxDistance(%1, 0, 180)", "true",
     "Angular threshold for identifying folds in projected passes"},
    {8184, "RestCleanFoldsCoarseAngularThreshold", kReal, kUnitAngle, "25",
     "DDV_MinMaxDistance(%1, 0, 180)", "true",
     "Coarse angular threshold for identifying folds in projected passes"},
    {8185, "RestCleanFoldsShortSegmentTolerance", kReal, kUnitDistance, "0.1",
     "DDV_MinDistanceEx(%1, 0)", "true",
     "Short segment length threshold for processing folds in projected passes"},
    {8186, "RestCleanFoldsNumberOfCycles", kInt, kUnitPlain, "20", "DDV_MinInt(%1, 0)", "true",
     "Number of times to cycle through fold smoothing algorithm"},
};

// Replaces every occurrence, going on after the inserted text so that a replacement containing the
// pattern isn't replaced again. With "%1" and "RestSteepAngle()" the text "DDV_MinMaxReal(%1, 0,
// 90)" becomes "DDV_MinMaxReal(RestSteepAngle(), 0, 90)". The pattern must not be empty, or the
// loop would find it for ever; a text without it comes back unchanged.
std::string Replace(std::string text, const std::string& what, const std::string& with)
{
    for (std::size_t at = text.find(what); at != std::string::npos;
         at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

// The recipe database with the two steps these tests repeat: making a plan of this kind and asking
// whether a parameter is enabled.
struct SRestPlans : SRecipeDatabase
{
    CEntityKey MakePlan()
    {
        CEntityKey key = kNoEntity;
        // Throws because a gtest ASSERT can only be used in a function returning void, and a test
        // must not go on with kNoEntity.
        if (!database.CreateEntity(static_cast<std::uint32_t>(kTypeRestFinishingPassesPlan), key))
            throw std::runtime_error("no rest finishing plan");
        return key;
    }

    // Evaluates the parameter's enabled expression with a new evaluator on each call, after the
    // texts the test has set. The result is false both when the expression gives false and when it
    // can't be evaluated.
    bool Enabled(CEntityKey key, std::int32_t id)
    {
        EvaPlan evaluator(database, key, EvaPlan::SInteractive{});
        bool enabled = false;
        return evaluator.EvaluateBoolFunction(evaluator.FindDefinition(id).GetEnabledName(),
                                              enabled) &&
               enabled;
    }
};

// Sets the global length unit for one scope, and puts it back even when an assertion or an
// exception leaves early. It goes back to 0, not to the earlier value, so scopes must not be
// nested.
struct SUnitScope
{
    explicit SUnitScope(std::int32_t index) { LengthUnitIndex = index; }
    ~SUnitScope() { LengthUnitIndex = 0; }
};
}  // namespace

// The defaults are expressions, so this checks their values: a diameter of 10 gives radii of 10 /
// 2 = 5, and |10 - 5 * 2| / 2 = 0 is below 0.001, which makes the cutter ball-nosed. The depths of
// cut are compared with the parameters they follow, not with fixed numbers.
TEST(CRestFinishingPassesPlan, NewPlanHasABallNosedReferenceCutterOfDiameterTen)
{
    SRestPlans plans;
    const CEntityKey plan = plans.MakePlan();
    EXPECT_EQ(plans.Real(plan, RestReferenceToolCutterDiameter), 10);
    EXPECT_EQ(plans.Real(plan, RestReferenceToolCornerRadius), 5);
    EXPECT_EQ(plans.Real(plan, RestReferenceToolShaftRadius), 5);
    EXPECT_TRUE(plans.Bool(plan, RestReferenceToolIsBallNosed));
    EXPECT_EQ(plans.Int(plan, RestAreasToMachine), 0);
    EXPECT_EQ(plans.Real(plan, RestMaxDepthOfCut), plans.Real(plan, ToolCornerRadius));
    EXPECT_EQ(plans.Real(plan, RestMinDepthOfCut), plans.Real(plan, StepMachTolerance));
}

TEST(CRestFinishingPassesPlan, OwnRowsAreTheTableOfTheKindAfterTheMachiningAndPencilRows)
{
    SRestPlans plans;
    const CEntityKey plan = plans.MakePlan();
    // The machining and pencil rows alone, as a plan of the kind declares
    // them before its own.
    const CEntityKey before = plans.Make([](CPlanBase& p) {
        // These two calls alone fill the plan to compare with, which shows which rows come from
        // the shared declarations and which from the plan kind.
        CMachiningBasePlan::DeclareMachiningParameters(p, kTypeRestFinishingPassesPlan);
        DeclarePencilFragmentParameters(p);
    });
    CEntityHolderR<CPlanBase> read(&plans.database, plan);
    CEntityHolderR<CPlanBase> base(&plans.database, before);
    for (const SGoldenRow& row : kGolden) {
        SCOPED_TRACE(row.name);
        // A row already present here would have come from the machining or pencil declarations and
        // not from the plan's own.
        EXPECT_EQ(base->FindParameter(row.id), nullptr);
        const CParameterDefinition* definition = read->FindParameter(row.id);
        // Ends the test at a missing row, since the lines below use the pointer.
        ASSERT_NE(definition, nullptr);
        EXPECT_EQ(definition->GetName(), row.name);
        EXPECT_EQ(definition->baseType, row.baseType);
        EXPECT_EQ(definition->unitKind, row.unitKind);
        EXPECT_EQ(definition->defaultText, row.defaultText);
        // A stored validation names its own parameter, so "%1" in the table becomes the name
        // followed by "()" before the comparison.
        EXPECT_EQ(definition->validationText,
                  Replace(row.validation, "%1", std::string(row.name) + "()"));
        EXPECT_EQ(definition->enabledText, row.enabled);
        EXPECT_EQ(definition->helpText, row.help);
    }
    for (const std::int32_t id : {PencilOverthickness, MinFragLength, MachStepover, Stepdown,
                                  PencilBiTangentMaxVerticalStepforward}) {
        SCOPED_TRACE(id);
        ASSERT_NE(base->FindParameter(id), nullptr);
        // The plan kind must leave these inherited defaults as the shared declarations set them.
        EXPECT_EQ(read->FindParameter(id)->defaultText, base->FindParameter(id)->defaultText);
    }
    EXPECT_EQ(read->FindParameter(PencilOverthickness)->defaultText, "0");
    EXPECT_EQ(read->FindParameter(MinFragLength)->defaultText, "0.1");
    std::vector<std::int32_t> inputs;
    for (const CPlanIORecord& input : read->Inputs())
        inputs.push_back(static_cast<std::int32_t>(input.parameterId));
    // The whole list is compared, so the order of the inputs counts and an extra input fails too.
    EXPECT_EQ(inputs,
              (std::vector<std::int32_t>{ConstraintBoundaries, Surfaces, ProtectedSurfaces}));
}

// Tries values on both sides of each limit. The reference diameter must be larger than the tool's,
// so an equal one is refused, while a maximum depth of exactly twice the shaft radius is accepted.
// A corner radius of 4 under the diameter of 10 gives |10 - 8| / 2 = 1, which isn't below 0.001,
// so the cutter no longer counts as ball-nosed.
TEST(CRestFinishingPassesPlan, ValidationsOfTheReferenceCutterDepthsAndAngles)
{
    struct SCase
    {
        std::int32_t id;
        const char* value;
        bool valid;
        // Index 0 is what SUnitScope returns to, so only the cases about another unit need to name
        // one.
        std::int32_t unitIndex = 0;
    };
    const SCase cases[] = {
        {RestReferenceToolCutterDiameter, "ToolCutterDiameter() - 0.01", false},
        {RestReferenceToolCutterDiameter, "ToolCutterDiameter()", false},
        {RestReferenceToolCutterDiameter, "ToolCutterDiameter() + 0.01", true},
        {RestReferenceToolCornerRadius, "4", false},
        {RestReferenceToolCornerRadius, "5", true},
        {RestMaxDepthOfCut, "RestMinDepthOfCut() - 0.001", false},
        {RestMaxDepthOfCut, "2.0 * ToolShaftRadius() + 0.001", false},
        {RestMaxDepthOfCut, "2.0 * ToolShaftRadius()", true},
        {RestSteepAngle, "90", true},
        {RestSteepAngle, "90.5", false},
        {RestAreasToMachine, "3", false},
        {SpiralConnections, "-1", false},
        {CornerConnectionAngleLimit, "181", false},
        {RestSmoothFilletTolerance, "0", false},
        {RestCleanFoldsNumberOfCycles, "-1", false},
        {RestCleanFoldsNumberOfCycles, "0", true},
        // An angle keeps its bounds in degrees whatever the length unit.
        {RestCleanFoldsAngularThreshold, "100", true, 1},
        {RestCleanFoldsAngularThreshold, "181", false, 1},
        {RestCleanFoldsCoarseAngularThreshold, "180", true, 1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " = " + c.value + " unit " +
                     std::to_string(c.unitIndex));
        // Set before the plan is made, so its creation, the new text and the validation all see
        // the same unit.
        SUnitScope unit(c.unitIndex);
        // A new database for each case keeps one case's text from changing the limits of the next,
        // as many limits refer to other parameters.
        SRestPlans plans;
        const CEntityKey plan = plans.MakePlan();
        plans.SetText(plan, c.id, c.value);
        EXPECT_EQ(plans.Valid(plan, c.id), c.valid);
    }
}

// Areas set to 1 turns off all four settings, whatever the others say. Otherwise corner
// connections 0 turns off only the angle limit, and spiral connections 0 only the clockwise
// direction: "0", "0", "2" leaves the first three on and the last off.
TEST(CRestFinishingPassesPlan, ChoicesDisableTheSettingsTheyMakeMeaningless)
{
    struct SCase
    {
        const char* areas;
        const char* spiral;
        const char* corner;
        bool spiralOn, cornerOn, angleOn, clockwiseOn;
    };
    const SCase cases[] = {
        {"0", "1", "2", true, true, true, true},  {"1", "1", "2", false, false, false, false},
        {"2", "1", "2", true, true, true, true},  {"0", "1", "0", true, true, false, true},
        {"0", "0", "2", true, true, true, false}, {"2", "2", "1", true, true, true, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.areas) + c.spiral + c.corner);
        SRestPlans plans;
        const CEntityKey plan = plans.MakePlan();
        plans.SetText(plan, RestAreasToMachine, c.areas);
        plans.SetText(plan, SpiralConnections, c.spiral);
        plans.SetText(plan, CornerConnections, c.corner);
        EXPECT_EQ(plans.Enabled(plan, SpiralConnections), c.spiralOn);
        EXPECT_EQ(plans.Enabled(plan, CornerConnections), c.cornerOn);
        EXPECT_EQ(plans.Enabled(plan, CornerConnectionAngleLimit), c.angleOn);
        EXPECT_EQ(plans.Enabled(plan, RestSprialClockWiseDirection), c.clockwiseOn);
        // This parameter's enabled expression is the constant false, so no choice may turn it on.
        EXPECT_FALSE(plans.Enabled(plan, RestReferenceToolCornerRadius));
    }
}

// Saves a plan with changed texts, loads it into a new one and compares every definition, then
// checks that a record with a higher version number is refused.
TEST(CRestFinishingPassesPlan, RecordIsVersionOneThenTheMachiningRecordAndKeepsEveryValue)
{
    const std::unique_ptr<CEntityBase> entity =
        CDatabaseFactory::Instance().Create(kTypeRestFinishingPassesPlan);
    // The cast to a reference throws if the factory made some other class, so the test can't go on
    // with a wrong entity.
    auto& plan = dynamic_cast<CRestFinishingPassesPlan&>(*entity);
    // Each row gets a text of its own, such as "7 + 8133", so a row that is lost, left at its
    // default or read into another row's place shows up.
    for (const SGoldenRow& row : kGolden)
        plan.FindParameter(row.id)->defaultText = std::string("7 + ") + std::to_string(row.id);
    // Changes a parameter outside the plan's own rows as well, so the inherited part of the record
    // is checked too.
    plan.FindParameter(StepMachTolerance)->defaultText = "0.035";
    CMemoryEntityArchive archive;
    plan.Save(archive);
    std::int32_t words[2] = {};
    // The record opens with two 32-bit numbers: the plan's own version 1, then the 5 that starts
    // the machining record. They are copied out because the archive gives plain bytes.
    std::memcpy(words, archive.Bytes().data(), sizeof words);
    EXPECT_EQ(words[0], 1);
    EXPECT_EQ(words[1], 5);

    const std::unique_ptr<CEntityBase> loaded =
        CDatabaseFactory::Instance().Create(kTypeRestFinishingPassesPlan);
    CMemoryEntityArchive copy;
    copy.Write(archive.Bytes().data(), archive.Bytes().size());
    loaded->Load(copy);
    // Loading must use up exactly what saving wrote; bytes left over would mean that the two
    // disagree on the layout.
    EXPECT_EQ(copy.BytesLeft(), 0u);
    const auto& reloaded = dynamic_cast<CPlanBase&>(*loaded);
    // With equal counts, finding each saved id in the loaded plan also proves that it has no extra
    // ones.
    ASSERT_EQ(reloaded.Definitions().size(), plan.Definitions().size());
    for (const auto& [id, definition] : plan.Definitions()) {
        SCOPED_TRACE(id);
        const CParameterDefinition* back = reloaded.FindParameter(id);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->defaultText, definition.defaultText);
        EXPECT_EQ(back->validationText, definition.validationText);
        EXPECT_EQ(back->enabledText, definition.enabledText);
    }

    std::vector<std::uint8_t> bytes = archive.Bytes();
    const std::int32_t two = 2;
    // Only the leading version number changes, from 1 to 2; the rest of the record stays valid, so
    // the refusal can come from nothing else.
    std::memcpy(bytes.data(), &two, 4);
    CMemoryEntityArchive wrong;
    wrong.Write(bytes.data(), bytes.size());
    // A new entity is used, so the result doesn't depend on the load above.
    const std::unique_ptr<CEntityBase> refused =
        CDatabaseFactory::Instance().Create(kTypeRestFinishingPassesPlan);
    EXPECT_EQ(FailureText([&] { refused->Load(wrong); }), kArchiveNewerVersionText);
}

// Creates the outputs without evaluating the plan, so this covers what the plan declares and not
// the passes themselves.
TEST(CRestFinishingPassesPlan, OutputsThePassesCollection)
{
    SRestPlans plans;
    const CEntityKey plan = plans.MakePlan();
    {
        // The evaluator stands on a second plan, not on the one being edited, and is gone before
        // the edited plan is read back.
        EvaPlan evaluator(plans.database, plans.MakePlan(), EvaPlan::SInteractive{});
        plans.Edit(plan, [&](CPlanBase& p) { EXPECT_TRUE(p.CreateOutputs(evaluator)); });
    }
    CEntityHolderR<CPlanBase> read(&plans.database, plan);
    // Ends the test unless there is exactly one output, since the lines below read the first.
    ASSERT_EQ(read->Outputs().size(), 1u);
    EXPECT_EQ(read->Outputs()[0].parameterId, static_cast<std::uint32_t>(MachiningPasses));
    EXPECT_EQ(plans.database.GetEntityStore().GetEntityType(read->Outputs()[0].key), 5108);
}
