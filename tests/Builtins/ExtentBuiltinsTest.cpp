/*
 * Checks the macro functions that report extents and farthest distances by running small macro
 * programs against entities built in a fixture's database. A test creates boundaries, collections
 * and plans, compiles a source text that calls the function, and compares the result's text form
 * or the start of its failure message. Plans name their geometry through a bound output, so the
 * helpers wrap a collection in a plan and then put that plan's key into a global of the compiled
 * program. The global must be filled after compiling and before the call, because compiling is
 * what creates it. Distance tests add an entity type and an evaluator of their own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Builtins/EntityBuiltinsFixture.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Machining/ToolBoxSet/ToolBoxSet.h"
#include "plans/Framework/PlanTestSupport.h"

namespace {
constexpr std::int32_t kTypeTestSegments = 9941;

// Segment end points that a tool box set of the test measures over.
class CTestSegments : public CEntityBase
{
public:
    // The type number given here must be the one that Segments registers, since the database
    // factory and the evaluator factory are both keyed by it.
    CTestSegments() : CEntityBase(kTypeTestSegments) {}
    void Save(EntityArchive&) override {}
    void Load(EntityArchive&) override {}

    std::vector<Cxyz<double>> points;
};

class EvaTestToolBoxSet : public ToolBoxSet
{
public:
    EvaTestToolBoxSet(CEntityDatabase& database, const CEntityKey& key) : ToolBoxSet(database, key)
    {
    }

    // Folds the squared XY distance from the measure's point into its running maximum. From (1,
    // 2), the point (4, 6, 9) gives 3 * 3 + 4 * 4 = 25, which the macro reports as 5; Z plays no
    // part.
    void VisitMeasure(MeasureMaxDistance2D& measure) const override
    {
        // The cast is to a reference, so an entity of another class throws std::bad_cast instead
        // of being read as segments.
        for (const Cxyz<double>& p : dynamic_cast<const CTestSegments&>(*Get()).points) {
            const double dx = p.x - measure.x, dy = p.y - measure.y;
            // Taking the maximum with the value already there lets several points share one
            // measure; an entity without points leaves it unchanged.
            measure.maxDistanceSquared = std::max(measure.maxDistanceSquared, dx * dx + dy * dy);
        }
    }
};

// Has the signature the evaluator factory registers; the rotation and the number are left unnamed
// because the test evaluator needs just the database and the key.
std::unique_ptr<EvaBase> MakeTestToolBoxSet(CEntityDatabase& database, CEntityKey& key, Quaternion&,
                                            std::int32_t)
{
    return std::make_unique<EvaTestToolBoxSet>(database, key);
}

// Stores the points in a new committed entity and returns its key, registering the type first so
// that the database can create it.
CEntityKey Segments(SEntityMacroFixture& f, const std::vector<Cxyz<double>>& points)
{
    // A static local is initialised once per process, so repeated calls, from this test or
    // another, do not register the type and its evaluator a second time.
    static const bool registered = [] {
        CDatabaseFactory::Instance().Register(
            kTypeTestSegments,
            {[]() -> std::unique_ptr<CEntityBase> { return std::make_unique<CTestSegments>(); }, 0,
             0, 12});
        CEvaluatorFactory::Instance()->Register(kTypeTestSegments, &MakeTestToolBoxSet);
        return true;
    }();
    (void)registered;
    // Starts as the null key and is filled in through the holder below, which creates the entity.
    CEntityKey key = kNoEntity;
    {
        // The inner scope ends the write holder before the entity is committed.
        CEntityHolderW<CTestSegments> segments(&f.database, kTypeTestSegments, key);
        segments->points = points;
    }
    f.database.GetEntityStore().CommitEntity(key);
    return key;
}

// Boundaries lie in the XY plane, so every box here is flat at Z 0.

// A plan of the kind whose first output is the collection.
CEntityKey PlanWithOutput(SEntityMacroFixture& f, std::int32_t kind, CEntityKey collection)
{
    // The collection is bound by key, so it has to exist before the plan is made; several plans
    // may share one collection.
    const CEntityKey plan = f.Create(kind);
    f.Edit(plan, [&](CPlanBase& p) {
        p.BindOutput(6832, collection, false, "Kavrel undocumented parameter");
    });
    return plan;
}

struct SInput
{
    const char* name;  // of the input's global in the plan's parameter program
    CEntityKey plan;
};

// Compiles the source as a parameter program whose input globals name the
// plans; an input not given is no global of the program.
void CompileWithInputs(SEntityMacroFixture& f, const std::vector<SInput>& inputs,
                       const std::string& source)
{
    // Two inputs become "entity ekGeometry;" and "entity ekSurfaces;" lines ahead of the source,
    // so the functions can find them by name.
    std::string globals;
    for (const SInput& input : inputs)
        globals += std::string("entity ") + input.name + ";\n";
    f.CompileOrFail(globals + source);
    for (const SInput& input : inputs) {
        // An entity global is held as a list of keys, which is written directly here instead of
        // through macro code.
        auto* list = AsEntityList(f.context->FindGlobal(input.name));
        // A failed ASSERT returns from this helper alone; the calling test carries on, and the
        // inputs that follow stay unset.
        ASSERT_NE(list, nullptr);
        // Clearing first leaves the global with exactly one key, which may be the null key.
        list->Clear();
        list->Add(input.plan);
    }
}

// The nine coordinates, called from a parameter program with the inputs.
std::string Coordinates(SEntityMacroFixture& f, const std::vector<SInput>& inputs)
{
    // The result lists the minimum, the maximum and then cx, cy and cz. The entity argument is not
    // used by the source, so the call passes the null key.
    CompileWithInputs(
        f, inputs,
        "realList each(const entity& e) { return [r: mx(), my(), mz(), Mx(), My(), Mz(), "
        "cx(), cy(), cz()]; }\n");
    return f.Call("each", "realList", kNoEntity);
}
}  // namespace

TEST(ExtentBuiltins, CoordinatesOfTheInputPlansGeometry)
{
    SEntityMacroFixture f;
    // The box runs from -10 to 30 in X and from 1 to 5 in Y. The expected cx and cy are the
    // midpoints with their sign turned: (-10 + 30) / 2 = 10 gives -10, and (1 + 5) / 2 = 3 gives
    // -3.
    const CEntityKey spanning = f.TessCollection({f.Boundary({{-10, 1, 2}, {30, 5, 4}})});
    const CEntityKey surfaces = PlanWithOutput(f, kTypeSurfaceTessellationPlan, spanning);
    EXPECT_EQ(Coordinates(f, {{"ekGeometry", surfaces}}), "[r: -10, 1, 0, 30, 5, 0, -10, -3, 0]");

    // A null Geometry input lets Surfaces speak; a plan of another group does not.
    const CEntityKey boundaries = PlanWithOutput(
        f, kTypeBoundingBoxPlan, f.TessCollection({f.Boundary({{0, 0, 0}, {2, 4, 6}})}));
    EXPECT_EQ(Coordinates(f, {{"ekGeometry", kNoEntity}, {"ekSurfaces", boundaries}}),
              "[r: 0, 0, 0, 2, 4, 0, -1, -2, 0]");
    // This plan outputs the wide box, so an answer beginning with -10 would show that it had been
    // used in place of Surfaces.
    const CEntityKey top = PlanWithOutput(f, kTypeDetectTopSurfacesPlan, spanning);
    EXPECT_EQ(Coordinates(f, {{"ekGeometry", top}, {"ekSurfaces", boundaries}}),
              "[r: 0, 0, 0, 2, 4, 0, -1, -2, 0]");

    // An empty collection is the zero box.
    const CEntityKey empty = PlanWithOutput(f, kTypeSurfaceTessellationPlan, f.TessCollection({}));
    EXPECT_EQ(Coordinates(f, {{"ekGeometry", empty}}), "[r: 0, 0, 0, 0, 0, 0, 0, 0, 0]");
}

TEST(ExtentBuiltins, NothingToSizeIsAnErrorLineAndInfinity)
{
    SEntityMacroFixture f;
    // The program will declare no ekSurfaces, so once this plan is passed over there is nothing to
    // fall back on, unlike the empty collection of an accepted plan, which gives zeros.
    const CEntityKey top = PlanWithOutput(f, kTypeDetectTopSurfacesPlan, f.TessCollection({}));
    CompileWithInputs(f, {{"ekGeometry", top}}, "real z(const entity& e) { return cz(); }\n");
    EXPECT_EQ(f.Call("z", "real", kNoEntity), "[r: inf]");
    // The whole list is compared, so the call must log one line, naming the function that was
    // called.
    EXPECT_EQ(f.ErrorLines(), (std::vector<std::string>{
                                  "error: The function cz() is not available on this dialog\n"}));

    // A host macro declares no inputs at all.
    f.CompileOrFail("real x(const entity& e) { return Mx(); }\n");
    EXPECT_EQ(f.Call("x", "real", kNoEntity), "[r: inf]");
    // Takes the newest line, as the one logged for cz() may still stand before it.
    EXPECT_EQ(f.ErrorLines().back(), "error: The function Mx() is not available on this dialog\n");

    // An input naming something that is not a plan is refused.
    CompileWithInputs(f, {{"ekGeometry", f.TessCollection({})}},
                      "real x(const entity& e) { return mx(); }\n");
    // Finding the text with rfind at position 0 is a test for how the message starts; whatever
    // follows the prefix is left open.
    EXPECT_EQ(f.Call("x", "real", kNoEntity).rfind("Record is not of the expected type.", 0), 0u);
}

TEST(ExtentBuiltins, ExtentsOfCollectionsAndPlanCollections)
{
    SEntityMacroFixture f;
    const CEntityKey low = f.TessCollection({f.Boundary({{0, 0, 0}, {1, 1, 1}})});
    const CEntityKey high = f.TessCollection({f.Boundary({{2, 2, 2}, {3, 3, 3}})});
    // Has no output bound. It is skipped as a member of a plan collection but refused when passed
    // directly, and both cases are checked below.
    const CEntityKey withoutOutput = f.Create(kTypeBoundingBoxPlan);
    const CEntityKey plans = f.Create(kTypePlanCollection);
    {
        CTypedDtbObjectPtrW<CEntityCollection> collection;
        collection.Attach(&f.database, plans);
        collection->AddKey(PlanWithOutput(f, kTypeBoundingBoxPlan, high));
        collection->AddKey(withoutOutput);
    }
    f.CompileOrFail("pointList ex(const entityList& e) { return GetExtentsEx(e, 0, 0, 0); }\n"
                    "pointList one(const entity& e) { return GetExtents(e, 0, 0); }\n");
    // Boxes are joined: 0..1 and 2..3 give 0..3, with Z flat at 0. A repeated or null key in the
    // list changes nothing, and having nothing to measure gives a zero box instead of an error.
    const struct
    {
        const char* name;
        const char* function;
        std::vector<CEntityKey> keys;
        const char* value;
    } cases[] = {
        {"two boxes", "ex", {low, high}, "[p: 0, 0, 0, 3, 3, 0]"},
        {"one collection twice", "ex", {high, kNoEntity, high}, "[p: 2, 2, 0, 3, 3, 0]"},
        {"nothing", "ex", {}, "[p: 0, 0, 0, 0, 0, 0]"},
        {"an empty collection", "one", {f.TessCollection({})}, "[p: 0, 0, 0, 0, 0, 0]"},
        {"the null key", "one", {kNoEntity}, "[p: 0, 0, 0, 0, 0, 0]"},
        {"the outputs of plans", "one", {plans}, "[p: 2, 2, 0, 3, 3, 0]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(f.CallWith(c.function, "pointList", c.keys), c.value);
    }
    EXPECT_EQ(
        f.Call("one", "pointList", withoutOutput).rfind("Record is not of the expected type.", 0),
        0u);
    {
        CTypedDtbObjectPtrW<CEntityCollection> collection;
        collection.Attach(&f.database, plans);
        // A null key is tolerated in the argument list but not inside a plan collection, where it
        // ends the call.
        collection->AddKey(kNoEntity);
    }
    // This message lacks the "the" of the one expected above; the prefix test keeps the two
    // failures apart.
    EXPECT_EQ(f.Call("one", "pointList", plans).rfind("Record is not of expected type.", 0), 0u);
}

TEST(ExtentBuiltins, FarthestDistanceNeedsAToolBoxSet)
{
    SEntityMacroFixture f;
    // The distance is measured from the fixed point (1, 2), on which the expected numbers below
    // depend.
    f.CompileOrFail("real far(const entity& e) { return MeasureMaxDist(e, 1, 2); }\n");
    EXPECT_EQ(f.Call("far", "real", kNoEntity), "[r: 0]");
    const CEntityKey boundary = f.Boundary({{0, 0, 0}, {1, 1, 1}});
    EXPECT_EQ(f.Call("far", "real", boundary).rfind("Entity wrong type in evaluator.", 0), 0u);

    // Each set is measured afresh; the farthest of them answers.
    const CEntityKey near = Segments(f, {{1, 2, 0}, {4, 6, 9}});
    const CEntityKey far = Segments(f, {{1, 14, 0}});
    EXPECT_EQ(f.Call("far", "real", near), "[r: 5]");
    const CEntityKey plans = f.Create(kTypePlanCollection);
    {
        CTypedDtbObjectPtrW<CEntityCollection> collection;
        collection.Attach(&f.database, plans);
        // The farther set goes in first, so an answer that merely kept the last set measured would
        // be 5 instead of 12.
        collection->AddKey(PlanWithOutput(f, kTypeBoundingBoxPlan, far));
        collection->AddKey(PlanWithOutput(f, kTypeBoundingBoxPlan, near));
    }
    EXPECT_EQ(f.Call("far", "real", plans), "[r: 12]");
}

TEST(ExtentBuiltins, StockModelExtentOfThePassesAPlanOfPlansCollects)
{
    SEntityMacroFixture f;
    const CEntityKey passes = PlanWithOutput(
        f, kTypeBoundaryPassesPlan, f.TessCollection({f.Boundary({{0, 0, 0}, {1, 2, 0}})}));
    // Not added to the collection itself; its box from 5, 5 to 6, 7 can be reached through the
    // editing plan alone.
    const CEntityKey other = PlanWithOutput(f, kTypeBoundaryPassesPlan,
                                            f.TessCollection({f.Boundary({{5, 5, 0}, {6, 7, 0}})}));
    // An editing plan counts with the passes it edits; a boundary plan is no
    // passes plan and is passed over.
    const CEntityKey editing = f.Create(kTypeToolpathEditingPlan);
    f.Edit(editing, [&](CPlanBase& p) { BindOrDeclareInput(p, kMachiningPassesIn, other); });
    // Reaches down to -50, so the expected minimum of 0 shows that this plan was left out.
    const CEntityKey boundaries = PlanWithOutput(
        f, kTypeBoundingBoxPlan, f.TessCollection({f.Boundary({{-50, -50, 0}, {0, 0, 0}})}));
    const CEntityKey members = f.Create(kTypePlanCollection);
    {
        CTypedDtbObjectPtrW<CEntityCollection> collection;
        collection.Attach(&f.database, members);
        // The null key at the end is passed over here, in contrast to the plan collection given to
        // GetExtents.
        for (const CEntityKey plan : {passes, editing, boundaries, kNoEntity})
            collection->AddKey(plan);
    }
    const CEntityKey planOfPlans = f.Create(kTypePlanOfPlans);
    f.BindInput(planOfPlans, members);
    f.CompileOrFail(
        "pointList stock(const entity& e) { return GetStockModelExtent(e, 0, 0, 0); }\n");
    EXPECT_EQ(f.Call("stock", "pointList", planOfPlans), "[p: 0, 0, 0, 6, 7, 0]");
    EXPECT_EQ(f.Call("stock", "pointList", passes), "[p: 0, 0, 0, 0, 0, 0]")
        << "only a plan of plans collects";
    // The collection is refused when passed by itself; it has to come as the input of a plan.
    EXPECT_EQ(f.Call("stock", "pointList", members).rfind("Record is not of the expected type.", 0),
              0u);

    // A passes plan without its output ends the call.
    {
        CTypedDtbObjectPtrW<CEntityCollection> collection;
        collection.Attach(&f.database, members);
        collection->AddKey(f.Create(kTypeBoundaryPassesPlan));
    }
    EXPECT_EQ(f.Call("stock", "pointList", planOfPlans).rfind("Record is not of expected type.", 0),
              0u);
}
