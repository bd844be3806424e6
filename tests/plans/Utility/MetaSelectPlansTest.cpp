/*
 * Checks plans that choose members from another plan's output collection by position, through a
 * delta plan, by level and colour, or with an edited selection text. Source wraps members in a
 * loader plan, NewPlan puts a meta or select plan over it, RunPlan evaluates that plan and Output
 * reads back the chosen keys. Expected lists hold entity keys in order, so a wrong order or a
 * repeated member fails as well. Runs are repeated in places because a plan has to replace its
 * previous selection, not add to it.
 */
#include "plans/Utility/MetaPlan.h"
#include "plans/Utility/SelectPlan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Tessellation/ColorDefinition.h"
#include "Macro/MacroFileLookup.h"
#include "Support/FailureText.h"
#include "Tessellation/TessCollections.h"
#include "plans/DataExchange/DatabaseLoaderPlan.h"
#include "plans/Tessellation/TessellationPlanFixture.h"

namespace {
constexpr std::int32_t kGeometryOutput = TessellationParam::Geometry;
// Tests search for this as a part of the failure text, so other words may stand around it.
constexpr char kRecordNotOfExpectedType[] = "Record is not of expected type.";

// GoogleTest constructs the fixture anew for each test, so entities made in one test are not there
// in the next.
class MetaSelectPlansTest : public ::testing::Test, protected STessellationDatabase
{
protected:
    CEntityKey Colour(float red, float green, float blue)
    {
        CEntityKey key = kNoEntity;
        {
            CEntityHolderW<CColorDefinition> colour(&database, kTypeColorDefinition, key);
            colour->red = red;
            colour->green = green;
            colour->blue = blue;
        }
        database.GetEntityStore().CommitEntity(key);
        return key;
    }

    // A committed entity on the level, with the colour as its one definition.
    CEntityKey Member(std::int32_t level = 0, CEntityKey colour = kNoEntity)
    {
        CEntityKey key = kNoEntity;
        // The member is itself a colour definition, but its own components are not set: the colour
        // that selection looks at is the one listed in its attributes.
        database.CreateEntity(kTypeColorDefinition, key);
        database.GetEntityStore().CommitEntity(key);
        CEntityAttributesHolderW attributes;
        attributes.Acquire(&database, key, true);
        attributes->level = level;
        // Clearing first puts the given colour at index 0, or leaves the member with no colour at
        // all.
        attributes->colours.Clear();
        if (colour != kNoEntity)
            attributes->colours.Add(colour);
        return key;
    }

    std::vector<CEntityKey> Members(int count)
    {
        std::vector<CEntityKey> keys;
        // A member's level equals its position in the list.
        for (int i = 0; i < count; ++i)
            keys.push_back(Member(i));
        return keys;
    }

    // A loader plan whose Geometry output is a collection of the type holding
    // the keys in their order.
    CEntityKey Source(const std::vector<CEntityKey>& keys,
                      std::int32_t collectionType = kTypeEntityCollection, double aRotation = 0)
    {
        const CEntityKey plan = NewPlan(kTypeDatabaseLoaderPlan, {});
        CEntityKey collection = kNoEntity;
        {
            CEntityHolderW<CEntityCollection> made(
                &database, static_cast<std::uint32_t>(collectionType), collection);
            for (const CEntityKey key : keys)
                made->AddKey(key);
            // For a collection of another type the cast gives null and aRotation is ignored.
            if (auto* boundaries = dynamic_cast<CTessBoundaryCollection*>(made.Get()))
                boundaries->aRotation = aRotation;
        }
        database.GetEntityStore().CommitEntity(collection);
        // The collection goes into the plan's first output, which NewPlan must already have
        // created. The tests then read it back under kGeometryOutput.
        Edit(plan, [&](CPlanBase& p) { p.Outputs().front().key = collection; });
        return plan;
    }

    CEntityKey OutputOf(CEntityKey plan, std::int32_t id)
    {
        CEntityHolderR<CPlanBase> read(&database, plan);
        return read->FindOutputKey(id);
    }

    std::int32_t PlanType(CEntityKey plan)
    {
        CEntityHolderR<CPlanBase> read(&database, plan);
        return read->GetPlanType();
    }

    // Takes the texts by value, so a case's own list stays as it was when the output id is
    // appended.
    static ParameterTexts OnGeometry(ParameterTexts texts)
    {
        texts.emplace_back(kParamOutputID, std::to_string(kGeometryOutput));
        return texts;
    }
};

TEST_F(MetaSelectPlansTest, MetaOperationsPickMembersByPosition)
{
    const std::vector<CEntityKey> m = Members(5);
    const CEntityKey source = Source(m);
    // Operation 0 unites, 1 takes away and 2 intersects, while 3 leaves the members as they are.
    // Five members have positions 0 to 4, so -1 and 5 are just outside; of "[i: -1, 5, 4]" only 4
    // counts, which leaves m[4]. A position given twice still yields its member once.
    const struct
    {
        const char* name;
        const char* operation;
        const char* indices;
        std::vector<CEntityKey> expected;
    } cases[] = {
        {"minus the first and third", "1", "[i: 0, 2]", {m[1], m[3], m[4]}},
        {"intersection with one member twice", "2", "[i: 0, 0]", {m[0]}},
        {"any other operation leaves them", "3", "[i: 1]", m},
        {"union with positions outside adds nothing", "0", "[i: -1, 5]", m},
        {"intersection skips positions outside", "2", "[i: -1, 5, 4]", {m[4]}},
        {"minus nothing", "1", "[i: ]", m},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CEntityKey meta = NewPlan(
            kTypeMetaPlan,
            OnGeometry({{kParamMetaOperationId, c.operation}, {kParamMetaIndices, c.indices}}),
            source);
        ASSERT_TRUE(RunPlan<EvaMetaPlan>(meta));
        EXPECT_EQ(Output(meta, kGeometryOutput), c.expected);
        // The meta plan gets a collection of its own, and the source's collection keeps all five
        // members after the run.
        EXPECT_NE(OutputOf(meta, kGeometryOutput), OutputOf(source, kGeometryOutput));
        EXPECT_EQ(Output(source, kGeometryOutput), m);
    }
}

TEST_F(MetaSelectPlansTest, MetaWithOutputIdZeroSharesEverySourceOutput)
{
    const CEntityKey source = Source(Members(3));
    // The output id is left at its default here. The index list then has no effect, as the whole
    // outputs are shared.
    const CEntityKey meta = NewPlan(kTypeMetaPlan, {{kParamMetaIndices, "[i: 0]"}}, source);
    ASSERT_TRUE(RunPlan<EvaMetaPlan>(meta));
    // Equal keys mean that both plans refer to the same entities, not to copies.
    EXPECT_EQ(OutputKeys(meta), OutputKeys(source));
    EXPECT_EQ(PlanType(meta), kTypeDatabaseLoaderPlan);
}

TEST_F(MetaSelectPlansTest, MetaUnitesADeltaPlansOutputOnce)
{
    const std::vector<CEntityKey> m = Members(4);
    const CEntityKey source = Source({m[0], m[1]});
    // The delta shares m[1] with the source and lists m[3] before m[2]. The result shows both
    // effects: m[1] appears a second time after the source's members, and the delta's keys follow
    // as m[1], m[2], m[3] and not in the delta's order.
    const CEntityKey delta = Source({m[1], m[3], m[2]});
    const CEntityKey meta =
        NewPlan(kTypeMetaPlan,
                OnGeometry({{kParamDeltaPlanOutputID, std::to_string(kGeometryOutput)}}), source);
    Bind(meta, kParamDeltaPlan, delta);
    ASSERT_TRUE(RunPlan<EvaMetaPlan>(meta));
    // The source collection is unsorted: the delta's keys follow, once each.
    EXPECT_EQ(Output(meta, kGeometryOutput),
              (std::vector<CEntityKey>{m[0], m[1], m[1], m[2], m[3]}));
    // A run lists its own selection, not that and the previous run's.
    ASSERT_TRUE(RunPlan<EvaMetaPlan>(meta));
    EXPECT_EQ(Output(meta, kGeometryOutput),
              (std::vector<CEntityKey>{m[0], m[1], m[1], m[2], m[3]}));
}

TEST_F(MetaSelectPlansTest, MetaOverAMissingOutputOrSourceFails)
{
    const CEntityKey source = Source(Members(2));
    const CEntityKey meta = NewPlan(kTypeMetaPlan, OnGeometry({}), source);
    // The id is changed only after NewPlan has succeeded, so the failure comes from the run and
    // not from setting up the plan.
    Edit(meta, [](CPlanBase& p) { p.FindParameter(kParamOutputID)->defaultText = "6778"; });
    EXPECT_NE(FailureText([&] { RunPlan<EvaMetaPlan>(meta); }).find(kRecordNotOfExpectedType),
              std::string::npos);
    // Without a source, NewPlan itself fails, before any run.
    EXPECT_NE(FailureText([&] { NewPlan(kTypeMetaPlan, {}); }).find(kRecordNotOfExpectedType),
              std::string::npos);
    CEntityKey unbound = kNoEntity;
    // Creating the entity directly goes round NewPlan and gives a meta plan with no source, which
    // has no first plan whose type it could report.
    ASSERT_TRUE(database.CreateEntity(kTypeMetaPlan, unbound));
    EXPECT_NE(FailureText([&] { PlanType(unbound); }).find(kRecordNotOfExpectedType),
              std::string::npos);
}

TEST_F(MetaSelectPlansTest, PlansStandingForSourcesReportTheFirstPlansType)
{
    const CEntityKey source = Source(Members(2));
    const CEntityKey meta = NewPlan(kTypeMetaPlan, OnGeometry({}), source);
    // The select plan stands on the meta plan, which stands on the loader, so its type is found
    // two steps away.
    const CEntityKey select = NewPlan(kTypeSelectPlan, OnGeometry({}), meta);
    EXPECT_EQ(PlanType(meta), kTypeDatabaseLoaderPlan);
    EXPECT_EQ(PlanType(select), kTypeDatabaseLoaderPlan);

    // Sources that lead back end the walk.
    Bind(meta, kParamSourcePlanInput, select);
    // The select plan now leads to the meta plan and back again, so no loader is ever reached. The
    // lookup has to end with the error instead of going round without end.
    EXPECT_NE(FailureText([&] { PlanType(select); }).find(kRecordNotOfExpectedType),
              std::string::npos);
    // The loader is not part of the loop and still reports its own type.
    EXPECT_EQ(PlanType(source), kTypeDatabaseLoaderPlan);
}

TEST_F(MetaSelectPlansTest, SelectByLevelAndColour)
{
    // The components are exact in binary, so the tolerance cases are not blurred by rounding:
    // 0.50390625 is 1/256 above 0.5 and still matches, while 0.5078125 is 2/256 above and does
    // not.
    const CEntityKey half = Colour(0.5f, 0.25f, 0.0f);
    const CEntityKey other = Colour(0.0f, 0.0f, 1.0f);
    const CEntityKey a = Member(1, half), b = Member(2, other), c = Member(3, half);
    const CEntityKey source = Source({a, b, c});
    // Members come out in the source's order, so the levels 3, 2 give b and then c. Level and
    // colour add up rather than narrow each other: level 1 finds a, the colour finds a and c, and
    // the result is a, c. Colour index 1 finds nothing, because each member has a single colour at
    // index 0.
    const struct
    {
        const char* name;
        ParameterTexts texts;
        std::vector<CEntityKey> expected;
    } cases[] = {
        {"the defaults keep every member", {}, {a, b, c}},
        {"both flags false", {{kParamSelByLevel, "false"}}, {}},
        {"levels chosen", {{kParamSelectLevels, "[i: 3, 2]"}}, {b, c}},
        {"a component off by exactly the tolerance",
         {{kParamSelByLevel, "false"},
          {kParamSelByColor, "true"},
          {kParamSelColorRed, "0.50390625"},
          {kParamSelColorGreen, "0.25"}},
         {a, c}},
        {"a component off by more",
         {{kParamSelByLevel, "false"},
          {kParamSelByColor, "true"},
          {kParamSelColorRed, "0.5078125"},
          {kParamSelColorGreen, "0.25"}},
         {}},
        {"a second colour definition that none has",
         {{kParamSelByLevel, "false"},
          {kParamSelByColor, "true"},
          {kParamSelColorIndex, "1"},
          {kParamSelColorRed, "0.5"},
          {kParamSelColorGreen, "0.25"}},
         {}},
        {"a member matching both ways is kept once",
         {{kParamSelectLevels, "[i: 1]"},
          {kParamSelByColor, "true"},
          {kParamSelColorRed, "0.5"},
          {kParamSelColorGreen, "0.25"}},
         {a, c}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const CEntityKey select = NewPlan(kTypeSelectPlan, OnGeometry(k.texts), source);
        ASSERT_TRUE(RunPlan<EvaSelectPlan>(select));
        EXPECT_EQ(Output(select, kGeometryOutput), k.expected);
        // A second run lists its own selection, not that and the first's.
        ASSERT_TRUE(RunPlan<EvaSelectPlan>(select));
        EXPECT_EQ(Output(select, kGeometryOutput), k.expected);
    }
}

TEST_F(MetaSelectPlansTest, SelectionTextThatIsRefusedFailsWithAnEmptyOutput)
{
    // A boundary collection with a rotation is used so that the output of a failed run can be
    // checked for more than being empty.
    const CEntityKey source = Source({Member(1), Member(2)}, kTypeTessBoundaryCollection, 0.25);
    // The refused texts are an unfinished one, a call to DeleteFile, and definitions under names
    // other than _ExpresssionEvaluator, a global variable among them. The full stop in the
    // expected line marks the end of the name, so "SelByLevel." is not satisfied by a line about
    // SelByLevel_Validate.
    const struct
    {
        const char* text;
        const char* line;  // a part of the error line the run leaves
    } cases[] = {
        {"entityList _ExpresssionEvaluator(const entityList& e) { return e", "error"},
        {"entityList _ExpresssionEvaluator(const entityList& e) { DeleteFile(\"x\"); return e; }",
         "DeleteFile"},
        {"entityList _ExpresssionEvaluator(const entityList& e) { return e; }\n"
         "bool SelByLevel() { return false; }",
         "may not define SelByLevel."},
        {"entityList _ExpresssionEvaluator(const entityList& e) { return e; }\n"
         "bool SelByLevel_Validate() { return true; }",
         "may not define SelByLevel_Validate."},
        {"entityList Other(const entityList& e) { return e; }", "may not define Other."},
        {"int counter = 1;\n"
         "entityList _ExpresssionEvaluator(const entityList& e) { return e; }",
         "may not define counter."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The parameter's text is itself an expression, so the selection text is quoted to make it
        // a string value.
        const CEntityKey select = NewPlan(
            kTypeSelectPlan, OnGeometry({{kParamSelExpression, QuoteMacroString(c.text)}}), source);
        // Counting before and after the run ties the error line to this case, as similar lines
        // from earlier cases may already be in the log.
        const std::size_t before = LinesWith(c.line).size();
        EXPECT_FALSE(RunPlan<EvaSelectPlan>(select));
        EXPECT_GT(LinesWith(c.line).size(), before);
        EXPECT_TRUE(Output(select, kGeometryOutput).empty());
        CEntityHolderR<CTessBoundaryCollection> output(&database,
                                                       OutputOf(select, kGeometryOutput));
        // Even after a failed run, the output is a boundary collection that carries the source's
        // rotation.
        EXPECT_EQ(output->aRotation, 0.25);
    }
}

TEST_F(MetaSelectPlansTest, AnEditedSelectionTextMayCallTheSelectionBuiltins)
{
    const CEntityKey a = Member(1), b = Member(2);
    const CEntityKey source = Source({a, b});
    // SelectByLevel finds a on level 1 and minus takes it from the input, leaving b. The default
    // selection would have kept both, so the result shows that the edited text was used.
    const CString text = "entityList _ExpresssionEvaluator(const entityList& elInput)"
                         "{ return minus(elInput, SelectByLevel(elInput, [i: 1])); }";
    const CEntityKey select = NewPlan(
        kTypeSelectPlan, OnGeometry({{kParamSelExpression, QuoteMacroString(text)}}), source);
    ASSERT_TRUE(RunPlan<EvaSelectPlan>(select));
    EXPECT_EQ(Output(select, kGeometryOutput), std::vector<CEntityKey>{b});
}
}  // namespace
