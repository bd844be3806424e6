/*
 * Pins down the parameters of the drilling cycle plan at three levels: the stored definition
 * texts, the values and validity they evaluate to, and the saved record. The golden table and the
 * record test use entities straight from the factory, since they need no evaluation. The other
 * tests go through SCyclePlans, which puts a plan in a database and wires its inputs first,
 * because several default texts read the drilling data through those inputs. Validity cases each
 * get a database of their own, while the inch test changes a unit setting shared by the whole
 * process and puts it back.
 */
#include "plans/Drilling/DrillingCyclePlan.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Core/NumberText.h"
#include "Database/MemoryArchive.h"
#include "Support/ArchiveTexts.h"
#include "Support/FailureText.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/MachiningParameters/GroupPlanFixture.h"
#include "plans/Utility/PlanOfPlans.h"
#include "Tessellation/EntityCollection.h"

namespace {
// One expected parameter definition. The texts are compared character for character, so even a
// changed space in an expression or a help text fails the row.
struct SGoldenRow
{
    // Rows are looked up by this id, so their order in the table is free. A parameter added to the
    // plan is compared only once it has a row here.
    std::int32_t id;
    const char* name;
    // One of the words TypeName returns.
    const char* type;
    // Compared with unitKind. The dwell row carries 1 like the lengths, although its value is in
    // milliseconds; the last test covers how it is shown and read.
    std::int32_t unit;
    // The expression itself, not its value. For the peck depth, a first tool diameter of 6 and a
    // depth of 20 would evaluate to min(0.6, 20) = 0.6, but the table holds only the formula.
    const char* defaultText;
    const char* validation;  // with %1 for the parameter's call
    // The condition under which the parameter is enabled, compared as text and not evaluated by
    // these tests.
    const char* enabled;
    const char* help;
};

// clang-format off
const SGoldenRow kGolden[] = {
    {7548, "DrillingCycleType", "int", 0, "0", "DDV_MinMaxInt(%1, 0, 8)", "true", "The type of cycle we are going to generate.<br/>0 - eSpotCycle<br/>1 - eDeepCycle<br/>2 - eFastDeepCycle<br/>3- eReamingCycle<br/>4 - eRightTappingCycle<br/>5 - eLeftTappingCycle<br/>6 - eBoringCycle<br/>7 - eFineBoringCycle<br/>8- eBoreMilling<br/>9 - eCycleUnknown"},
    {7701, "DrillingNumberParts", "int", 0, "1", "DDV_MinInt(%1, 1)", "true", "Number of parts that make up the composite shape."},
    {7704, "DrillingToDepth", "bool", 0, "false", "true", "true", "Enable drilling to depth.  Drill until it hits surface or collision of holder."},
    {7542, "DrillingDepth", "real", 1, "GetDrillingCycleDepth((GetCollectionMembers(GetPlanInputByIndex(DrillingPlansIn(), 0))), DrillingCycleStart(), DrillingCycleEnd(), DrillingStart(), 1.0)", "DrillingToDepth() || DDV_MinDistanceEx(fabs(%1), 0)", "(DrillingToDepth() == 0) && ((DrillingMeasureDepthFromPlane()) || (DrillingCycleEnd() == 0))", "The depth of the hole with respect to the start from part (with additional offset - DrillingStart).Drilling data plan - the total drilling depth of the hole."},
    {7745, "HighestDiameter", "real", 1, "GetDrillingCycleHighestDiameter((GetCollectionMembers(GetPlanInputByIndex(DrillingPlansIn(), 0))), 0.0)", "DDV_MinDistance(%1, 0)", "DrillingCycleType() == 8", "The diameter for the highest part of the composite hole."},
    {7699, "DrillingCycleStart", "int", 0, "0", "DDV_MinMaxInt(%1, 0, (DrillingNumberParts() - 1))", "DrillingFromPlane() == 0", "The part number of the composite hole shape that we start drilling at.  Highest shape is numbered 1, increasing as you go downwards."},
    {7700, "DrillingCycleEnd", "int", 0, "(DrillingCycleStart() == 0 )? 0 : (DrillingCycleStart() + 1)", "DrillingCycleEnd() == 0 || ( DDV_MinMaxInt(%1,(DrillingCycleStart() + 1), DrillingNumberParts()))", "DrillingToDepth() == 0&& ! (DrillingMeasureDepthFromPlane() && DrillingFromPlane() == 1)", "The part number of the composite hole shape that we stop drilling at.  Highest shape is numbered 1, increasing as you go downwards."},
    {7830, "DrillingStart", "real", 1, "0", "true", "DrillingFromPlane() == 0", "The amount to offset the start height wrt the start from (DrillingCycleStart)."},
    {7543, "DrillingPeckDepth", "real", 1, "min(GetFirstDiameterFromDefinition(ToolBodyDefinition()) / 10.0, DrillingDepth())", "(!(DrillingCycleType() == 1 || DrillingCycleType() == 2 || DrillingCycleType() == 8)) || (DDV_MinDistanceEx(%1, 0) && DDV_MaxDistance(%1, DrillingDepth()))", "DrillingCycleType() == 1 || DrillingCycleType() == 2 || DrillingCycleType() == 8", "The amount to take pecks of the material - only available for certain cycles."},
    {7555, "DrillingSetUpClearance", "real", 1, "1", "DDV_MinDistance(%1, 0)", "true", "The amount to offset upwards from the start of the first drilling point/section."},
    {7557, "DrillingDwell", "real", 1, "0", "DDV_MinDistance(%1, 0)", "DrillingCycleType() == 0 || DrillingCycleType() == 1 || DrillingCycleType() == 2 || DrillingCycleType() == 3", "The amount of time in milliseconds to dwell."},
    {7558, "BoringOffset", "real", 1, "0", "DDV_MinDistance(%1, 0)", "DrillingCycleType() == 7", "Amount to clear bored surface by (for the tooth on the bore)."},
    {7559, "TappingPitch", "real", 1, "ToolCuttingFeedrate()", "DDV_MinDistance(%1, 0)", "DrillingCycleType() == 4 || DrillingCycleType() == 5", "For tapping, the pitch of the screw thread."},
    {7829, "DrillingFromPlane", "bool", 0, "false", "true", "true", "Whether we are drilling from a plane."},
    {7828, "DrillingPlaneDistance", "real", 1, "0", "true", "DrillingFromPlane() == 1", "Distance to plane from [DrillingPlaneX, DrillingPlaneY, DrillingPlaneZ] along the tool axis (for drilling from a plane)."},
    {7825, "DrillingPlaneX", "real", 1, "0", "true", "DrillingFromPlane() == 1", "x-component of the reference point for drilling from a plane/detecting along axis range."},
    {7826, "DrillingPlaneY", "real", 1, "0", "true", "DrillingFromPlane() == 1", "y-component of the reference point for drilling from a plane/detecting along axis range."},
    {7827, "DrillingPlaneZ", "real", 1, "0", "true", "DrillingFromPlane() == 1", "z-component of the reference point for drilling from a plane/detecting along axis range."},
    {7833, "DrillingMeasureDepthFromPlane", "bool", 0, "false", "true", "(DrillingFromPlane() == 1 && DrillingToDepth() == 0)", "Whether the depth is measured from the top of the plane (true) or from the top of the hole (false)."},
    {7591, "DrillingGougeProtection", "int", 0, "1", "DDV_DrillingGougeProtection(%1,DrillingToDepth())", "true", "The type of gouge protection to perform for drilling - eDrillingGougeProtectionNone = 0, eDrillingGougeProtectionHolderOnly = 1, eDrillingGougeProtectionHolderandTool = 2"},
    {7606, "DrillingGougeProtectionOffset", "real", 1, "((2.0 * Tolerance()) + 0.001)", "DDV_MinDistanceEx(%1, 0)", "true", "The amount to reduce the cycle tool by in order to avoid false positives when drilling with gouge protection."},
};
// clang-format on

std::string TypeName(const CParameterDefinition& definition)
{
    switch (definition.baseType) {
    case MACRO_TYPE_INT:
        return "int";
    case MACRO_TYPE_REAL:
        return "real";
    case MACRO_TYPE_BOOL:
        return "bool";
    // No row uses this word, so a parameter whose base type changes to something else fails its
    // comparison with a readable name.
    default:
        return "other";
    }
}

// Turns a table rule into the text the definition holds: "DDV_MinInt(%1, 1)" with
// DrillingNumberParts becomes "DDV_MinInt(DrillingNumberParts(), 1)". The text is taken by value,
// so the table's row is left as it is.
std::string WithCall(std::string text, const std::string& name)
{
    // Replaces every placeholder, not just the first: the peck depth rule has two. Each search
    // starts over from the front, which ends only because the inserted name contains no "%1"
    // itself.
    for (std::size_t at = text.find("%1"); at != std::string::npos; at = text.find("%1"))
        text.replace(at, 2, name + "()");
    return text;
}

// A recipe database that can make a drilling cycle plan whose default texts have the inputs they
// read.
struct SCyclePlans : SRecipeDatabase
{
    // Builds the chain cycle plan, plan of plans, empty plan collection, and returns the cycle
    // plan's key. Call it before reading or checking any parameter.
    CEntityKey MakePlan()
    {
        CEntityKey key = kNoEntity;
        // Throws instead of using a fatal gtest assertion, which can only stand in a function
        // returning void.
        if (!database.CreateEntity(static_cast<std::uint32_t>(kTypeDrillingCyclePlan), key))
            throw std::runtime_error("no drilling cycle plan");
        // The defaults read the first drilling data plan through the plan of
        // plans: one without members.
        CEntityKey members = kNoEntity;
        {
            // The holder starts from kNoEntity, and members is the key that the commit and the
            // binding below then use. The inner block ends the write access before the commit.
            CEntityHolderW<CEntityCollection> plans(&database, kTypePlanCollection, members);
        }
        database.GetEntityStore().CommitEntity(members);
        CEntityKey planOfPlans = kNoEntity;
        database.CreateEntity(kTypePlanOfPlans, planOfPlans);
        // The depth and highest diameter defaults ask for input 0 of the plan that
        // DrillingPlansIn() names. The collection therefore has to sit behind a plan of plans and
        // cannot be bound to the cycle plan directly.
        BindInput(planOfPlans, kParamCollectionOfPlansIn, members);
        BindInput(key, kParamCycleDrillingPlansIn, planOfPlans);
        return key;
    }
};
}  // namespace

// Works on a bare entity without a database, so it compares what the plan declares and evaluates
// nothing.
TEST(CDrillingCyclePlan, OwnRowsEqualTheGoldenTable)
{
    const std::unique_ptr<CEntityBase> entity =
        CDatabaseFactory::Instance().Create(kTypeDrillingCyclePlan);
    // A cast to a reference throws if the factory makes another class for this type, which fails
    // the test at once.
    auto& plan = dynamic_cast<CDrillingCyclePlan&>(*entity);
    for (const SGoldenRow& row : kGolden) {
        SCOPED_TRACE(row.name);
        const CParameterDefinition* definition = plan.FindParameter(row.id);
        // Fatal, because the lines below dereference the definition; the rows after a missing one
        // are then not compared.
        ASSERT_NE(definition, nullptr);
        EXPECT_EQ(definition->GetName(), row.name);
        EXPECT_EQ(TypeName(*definition), row.type);
        EXPECT_EQ(definition->unitKind, row.unit);
        EXPECT_EQ(definition->defaultText, row.defaultText);
        EXPECT_EQ(definition->validationText, WithCall(row.validation, row.name));
        EXPECT_EQ(definition->enabledText, row.enabled);
        EXPECT_EQ(definition->helpText, row.help);
    }
    std::vector<std::uint32_t> inputs;
    for (const CPlanIORecord& input : plan.Inputs())
        inputs.push_back(input.parameterId);
    // Compares the order as well as the ids, so inserting an input between the others fails here
    // too.
    EXPECT_EQ(inputs, (std::vector<std::uint32_t>{7547, 6977, 6831, 7288}));
    // Index 0 is id 7547, by the order expected just above.
    EXPECT_FALSE(plan.Inputs()[0].flag) << "the drilling data plans are a dependency";
}

// Covers the defaults as evaluated values, then the validation rules one parameter at a time.
TEST(CDrillingCyclePlan, FreshPlanValuesAndTheirChecks)
{
    SCyclePlans plans;
    const CEntityKey plan = plans.MakePlan();
    EXPECT_EQ(plans.Int(plan, kParamDrillingCycleType), 0);
    EXPECT_EQ(plans.Int(plan, kParamDrillingGougeProtection), 1);
    EXPECT_EQ(plans.Real(plan, kParamDrillingSetUpClearance), 1);
    EXPECT_EQ(plans.Real(plan, kParamDrillingStart), 0);
    EXPECT_FALSE(plans.Bool(plan, kParamDrillingFromPlane));
    EXPECT_FALSE(plans.Bool(plan, kParamDrillingToDepth));
    EXPECT_EQ(plans.Int(plan, kParamDrillingNumberParts), 1);
    EXPECT_EQ(plans.Int(plan, kParamDrillingCycleStart), 0);
    EXPECT_EQ(plans.Int(plan, kParamDrillingCycleEnd), 0);
    plans.SetText(plan, kParamDrillingCycleStart, "2");
    // The end part's default follows the start part: 0 while the start is 0, otherwise start + 1,
    // here 2 + 1 = 3. The number of parts is still 1, but only the value is read here, not its
    // validity.
    EXPECT_EQ(plans.Int(plan, kParamDrillingCycleEnd), 3);

    struct SCase
    {
        const char* name;
        // Texts that replace the defaults before the check; parameters not listed keep their
        // default expressions.
        std::vector<std::pair<std::int32_t, const char*>> texts;
        // Only this parameter's rule is asked for. In the first case start part 5 lies outside its
        // own range with one part, yet the end part is valid because 0 passes its rule outright.
        std::int32_t checked;
        bool valid;
    };
    // The end part must be 0 or lie from start + 1 to the number of parts. With 3 parts, start 2
    // allows only 3, so 2 fails; start 1 allows 2 to 3, so 4 fails and 3 passes. The peck is
    // checked for types 1, 2 and 8 only, and must be above 0 and at most the depth: 6 against a
    // depth of 5 fails, 2 passes. Drilling to depth switches the depth's own check off but makes
    // gouge protection compulsory.
    const SCase cases[] = {
        {"end part 0 with no parts to spare",
         {{kParamDrillingCycleStart, "5"}, {kParamDrillingCycleEnd, "0"}},
         kParamDrillingCycleEnd,
         true},
        {"end part above the start part",
         {{kParamDrillingNumberParts, "3"},
          {kParamDrillingCycleStart, "2"},
          {kParamDrillingCycleEnd, "2"}},
         kParamDrillingCycleEnd,
         false},
        {"end part past the parts",
         {{kParamDrillingNumberParts, "3"},
          {kParamDrillingCycleStart, "1"},
          {kParamDrillingCycleEnd, "4"}},
         kParamDrillingCycleEnd,
         false},
        {"end part inside",
         {{kParamDrillingNumberParts, "3"},
          {kParamDrillingCycleStart, "1"},
          {kParamDrillingCycleEnd, "3"}},
         kParamDrillingCycleEnd,
         true},
        {"spot drilling ignores the peck",
         {{kParamDrillingPeckDepth, "-1"}},
         kParamDrillingPeckDepth,
         true},
        {"reaming ignores the peck",
         {{kParamDrillingCycleType, "3"}, {kParamDrillingPeckDepth, "0"}},
         kParamDrillingPeckDepth,
         true},
        {"deep drilling needs a peck",
         {{kParamDrillingCycleType, "1"}, {kParamDrillingPeckDepth, "0"}},
         kParamDrillingPeckDepth,
         false},
        {"chip breaking peck past the depth",
         {{kParamDrillingCycleType, "2"},
          {kParamCycleDrillingDepth, "5"},
          {kParamDrillingPeckDepth, "6"}},
         kParamDrillingPeckDepth,
         false},
        {"bore milling peck inside the depth",
         {{kParamDrillingCycleType, "8"},
          {kParamCycleDrillingDepth, "5"},
          {kParamDrillingPeckDepth, "2"}},
         kParamDrillingPeckDepth,
         true},
        // The post writes cycles 0 to 8 only: any other type would fail it
        // after the plan had run, naming no parameter.
        {"the last cycle type", {{kParamDrillingCycleType, "8"}}, kParamDrillingCycleType, true},
        {"the unknown cycle type",
         {{kParamDrillingCycleType, "9"}},
         kParamDrillingCycleType,
         false},
        {"a cycle type past the list",
         {{kParamDrillingCycleType, "99"}},
         kParamDrillingCycleType,
         false},
        {"a negative cycle type",
         {{kParamDrillingCycleType, "-1"}},
         kParamDrillingCycleType,
         false},
        {"a zero depth", {{kParamCycleDrillingDepth, "0"}}, kParamCycleDrillingDepth, false},
        {"a zero depth to depth",
         {{kParamDrillingToDepth, "true"}, {kParamCycleDrillingDepth, "0"}},
         kParamCycleDrillingDepth,
         true},
        {"no protection to depth",
         {{kParamDrillingToDepth, "true"}, {kParamDrillingGougeProtection, "0"}},
         kParamDrillingGougeProtection,
         false},
        {"no protection at a depth",
         {{kParamDrillingGougeProtection, "0"}},
         kParamDrillingGougeProtection,
         true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new database for each case keeps one case's texts from changing the result of the
        // next.
        SCyclePlans fresh;
        const CEntityKey p = fresh.MakePlan();
        for (const auto& [id, text] : c.texts)
            fresh.SetText(p, id, text);
        EXPECT_EQ(fresh.Valid(p, c.checked), c.valid);
    }

    // Repeats the case of no protection when drilling to depth, this time for the message the user
    // gets. Its own database means the log holds nothing from the cases above.
    SCyclePlans refused;
    const CEntityKey toDepth = refused.MakePlan();
    refused.SetText(toDepth, kParamDrillingToDepth, "true");
    refused.SetText(toDepth, kParamDrillingGougeProtection, "0");
    // Asked before the log is searched, so that the rule has run by then.
    EXPECT_FALSE(refused.Valid(toDepth, kParamDrillingGougeProtection));
    EXPECT_TRUE(Logged(refused, "Gouge protection should be set when drilling to depth"))
        << ::testing::PrintToString(refused.log.window.Texts());
}

// Saves a plan, loads the bytes into a second one, then loads them again with a changed version
// number.
TEST(CDrillingCyclePlan, RecordIsVersionOneAndOthersAreRefused)
{
    const std::unique_ptr<CEntityBase> entity =
        CDatabaseFactory::Instance().Create(kTypeDrillingCyclePlan);
    auto& plan = dynamic_cast<CPlanBase&>(*entity);
    // Differs from the default "0", so the loaded plan cannot match merely by keeping its default.
    plan.FindParameter(kParamDrillingCycleType)->defaultText = "1";
    CMemoryEntityArchive archive;
    plan.Save(archive);
    std::int32_t version = 0;
    // The version is the first four bytes of the record.
    std::memcpy(&version, archive.Bytes().data(), 4);
    EXPECT_EQ(version, 1);

    const std::unique_ptr<CEntityBase> loaded =
        CDatabaseFactory::Instance().Create(kTypeDrillingCyclePlan);
    CMemoryEntityArchive copy;
    copy.Write(archive.Bytes().data(), archive.Bytes().size());
    loaded->Load(copy);
    // Loading must use up exactly what Save wrote; a field that is saved but not read back would
    // leave bytes over.
    EXPECT_EQ(copy.BytesLeft(), 0u);
    EXPECT_EQ(dynamic_cast<CPlanBase&>(*loaded).FindParameter(kParamDrillingCycleType)->defaultText,
              "1");

    // Only the version changes and the rest stays the record that loaded above, so a refusal can
    // come from nothing but the number.
    std::vector<std::uint8_t> bytes = archive.Bytes();
    const std::int32_t two = 2;
    std::memcpy(bytes.data(), &two, 4);
    CMemoryEntityArchive wrong;
    wrong.Write(bytes.data(), bytes.size());
    const std::unique_ptr<CEntityBase> refused =
        CDatabaseFactory::Instance().Create(kTypeDrillingCyclePlan);
    // Checks the text as well as the failure, so a load that breaks for another reason does not
    // pass as a refusal.
    EXPECT_EQ(FailureText([&] { refused->Load(wrong); }), kArchiveNewerVersionText);
}

TEST(CDrillingCyclePlan, DwellStaysMillisecondsInAnInchProject)
{
    SCyclePlans plans;
    const CEntityKey plan = plans.MakePlan();
    plans.SetText(plan, kParamDrillingDwell, "500");
    // Switches the shared length unit to inches and keeps the old index for restoring. The checks
    // before the restore are EXPECTs, which carry on after a failure; an ASSERT there would return
    // early and leave inches set for later tests.
    const std::int32_t unit = LengthUnitIndex.exchange(1);
    CString shown;
    double read = 0;
    {
        EvaPlan evaluator(plans.database, plan, EvaPlan::SInteractive{});
        evaluator.GetParameterValueText(kParamDrillingDwell, shown);
        read = evaluator.GetRealParameter(kParamDrillingDwell);
        CString clearance;
        evaluator.GetParameterValueText(kParamDrillingSetUpClearance, clearance);
        // Proves the switch took effect: the default clearance of 1 mm is 1 / 25.4 = 0.03937
        // inches. Without it, the dwell checks would also pass if nothing were being converted.
        EXPECT_EQ(clearance, "0.03937") << "a length is still shown in inches";
    }
    LengthUnitIndex.store(unit);
    // Treated as a length, 500 would be shown as about 19.685. Both the shown text and the value
    // read by the evaluator have to stay at 500.
    EXPECT_EQ(shown, "500");
    EXPECT_EQ(read, 500);
}
