/*
 * Runs the drilling data plan evaluator on small databases built by hand and compares the hole
 * positions it leaves in the plan's output with expected ones. One fixture supplies points reached
 * through a chain of geometry plans, the other supplies ready-made detected holes to be filtered
 * by axis, through kind and shape. In both, Run builds a fresh drilling plan, binds its inputs,
 * evaluates and commits, then reads the output collection back through the database. Plans must
 * therefore be wired up before Run is called.
 */
#include "plans/Drilling/EvaDrillingDataPlan.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Database/EntityStore.h"
#include "Platform/SpinLock.h"
#include "Evaluator/EvaUnParametricAxialSurface.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Evaluator/EvaluatorHolder.h"
#include "plans/Drilling/DetectHolesPlan.h"
#include "plans/Drilling/DrillingDataPlan.h"
#include "Support/FailureText.h"
#include "Support/LogCapture.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/CompositeHoleShape.h"
#include "Tessellation/DrillingData.h"
#include "Tessellation/DrillingDataCollections.h"
#include "Tessellation/EntityCollection.h"
#include "Tessellation/TessCollections.h"
#include "Tessellation/TessWorkPlane.h"

namespace {
// The point of every IGES point entity here, which the program cannot read yet.
class EvaTestPoint : public EvaPoint
{
public:
    // The x coordinate is the entity's own key, so a position in the output tells which point
    // entity it came from. SGeometryPoints::Expected builds the same triple from the keys without
    // asking an evaluator.
    EvaTestPoint(CEntityDatabase& database, const CEntityKey& key, const CEntityKey& workPlane)
        : EvaPoint(database, key, workPlane, 0, kNoEntity)
    {
        point = {static_cast<double>(key), 2, 3};
    }
};

// The signature is the one the evaluator factory registers, so the unused parameters must stay
// even though only the database and the two keys are passed on.
std::unique_ptr<EvaBase> MakeTestPoint(CEntityDatabase& database, CEntityKey& key,
                                       CEntityKey& workPlane, std::int32_t, bool, CEvaluatorHolder&,
                                       std::int32_t, CEntityKey&)
{
    return std::make_unique<EvaTestPoint>(database, key, workPlane);
}

// A failed creation is reported but does not stop the test, so the key is returned either way.
CEntityKey CommittedEntity(CEntityDatabase& database, std::int32_t type)
{
    CEntityKey key = kNoEntity;
    EXPECT_TRUE(database.CreateEntity(static_cast<std::uint32_t>(type), key));
    database.GetEntityStore().CommitEntity(key);
    return key;
}

// A drilling data plan with its output and the text of one parameter.
CEntityKey DrillingPlan(CEntityDatabase& database, std::int32_t id, const std::string& text)
{
    const CEntityKey plan = CommittedEntity(database, kTypeDrillingDataPlan);
    // The evaluator a dialog passes holds its own plan.
    const CEntityKey scratch = CommittedEntity(database, kTypeDrillingDataTopFolderPlan);
    const std::unique_ptr<EvaPlan> other = EvaPlan::EvaPlanInteractive(database, scratch);
    CEntityHolderW<CPlanBase> held;
    held.Attach(&database, plan);
    // The outputs must exist before the plan is evaluated, because both Run methods look up the
    // drilling data collection by its output key afterwards.
    held->CreateOutputs(*other);
    // The id must name a parameter that the drilling data plan has, since the result is used
    // without a null check. The value is given as text, for example "true" for a flag.
    held->FindParameter(id)->defaultText = text;
    return plan;
}

// Sets the key on inputs the plan already has. An id that matches none changes nothing and reports
// nothing, so this cannot add an input; GeometryInput declares one where that is needed.
void BindInput(CEntityDatabase& database, CEntityKey plan, std::int32_t id, CEntityKey key)
{
    CEntityHolderW<CPlanBase> held;
    held.Attach(&database, plan);
    for (CPlanIORecord& input : held->Inputs())
        if (input.parameterId == static_cast<std::uint32_t>(id))
            input.key = key;
}

// A database with two IGES points and one other entity listed in the output
// of a detect top entities plan, and drilling data plans that load geometry
// points through a plan of a given kind.
struct SGeometryPoints
{
    SGeometryPoints()
    {
        // The registration goes to the factory's shared instance and is not undone here. It must
        // come before a run that evaluates one of the points.
        CEvaluatorFactory::Instance()->Register(116, &MakeTestPoint);
        first = Committed(116);
        second = Committed(116);
        const CEntityKey notAPoint = Committed(kTypeDrillingData);
        const CEntityKey points = Committed(kTypeEntityCollection);
        {
            CTypedDtbObjectPtrW<CEntityCollection> collection;
            collection.Attach(&database, points);
            EntityList keys(false);
            // The list is out of key order, names the second point twice and includes a drilling
            // data entity that is no point. A correct result thus needs sorting, removal of
            // duplicates and filtering by type: four entries become two positions.
            for (const CEntityKey key : {second, notAPoint, first, second})
                keys.Add(key);
            collection->AddKeys(keys);
        }
        topEntities = Committed(5244);
        CEntityHolderW<CPlanBase> plan;
        plan.Attach(&database, topEntities);
        plan->BindOutput(7772, points, true, "Points");
    }

    CEntityKey Committed(std::int32_t type) { return CommittedEntity(database, type); }

    // A plan of the kind whose input "Geometry" names the key.
    CEntityKey GeometryInput(std::int32_t kind, CEntityKey key)
    {
        const CEntityKey plan = Committed(kind);
        CEntityHolderW<CPlanBase> held;
        held.Attach(&database, plan);
        // The tessellation kinds declare the input themselves; stand-ins do not.
        bool bound = false;
        for (CPlanIORecord& input : held->Inputs())
            if (input.parameterId == 6806u) {
                input.key = key;
                bound = true;
            }
        if (!bound)
            held->DeclareInput(6806, kInputDependent, key, true, "Geometry");
        return plan;
    }

    // Works for plans with and without the parameter: an existing one gets the list as its new
    // default text, otherwise it is declared with that text. The valid lists used here have five
    // numbers for each step.
    void DeclareWorkplaneSteps(CEntityKey plan, const CString& list)
    {
        CEntityHolderW<CPlanBase> held;
        held.Attach(&database, plan);
        if (CParameterDefinition* steps = held->FindParameter(6827))
            steps->defaultText = list;
        else
            held->DeclareParameter(6827, CMacroType{0, MACRO_TYPE_REAL}, kUnitPlain, list, "true",
                                   "true", "Workplane", 0);
    }

    // The expected points as the tessellation plans' work plane of the steps
    // puts them.
    std::vector<Cxyz<double>> Transformed(const std::vector<double>& steps) const
    {
        // This plane is a local object that is not stored in the database, so computing expected
        // values leaves the count of work plane entities unchanged.
        CTessWorkPlane plane;
        plane.SetTransform(CWorkPlaneTransform::FromRealList(steps), 1);
        std::vector<Cxyz<double>> out;
        for (const Cxyz<double>& p : Expected())
            out.push_back(plane.TransformPoint(p));
        return out;
    }

    // The positions the drilling data plan over the geometry plan made, or
    // the failure text of its evaluation.
    std::string Run(CEntityKey geometry, std::vector<Cxyz<double>>& made)
    {
        // A new drilling plan is made for each call, so repeated runs over one geometry plan share
        // the geometry but not the output. Positions are appended to the vector, which callers
        // pass in empty.
        const CEntityKey plan = DrillingPlan(database, kParamDrillingLoadPointData, "true");
        BindInput(database, plan, kParamSurfaces, geometry);
        // The exception is turned into text, or "<no exception>" when none is thrown, so the
        // output can still be read after a failed run. The evaluator lives inside the lambda and
        // is gone before that reading starts.
        const std::string failure = FailureText([&] {
            EvaDrillingDataPlan evaluator(database, plan);
            evaluator.EvaluateAndCommit(nullptr);
        });
        CEntityHolderR<CPlanBase> held(&database, plan);
        CEntityHolderR<CDrillingDataCollection> output(&database,
                                                       held->FindOutputKey(kParamDrillingData));
        for (const CEntityKey member : output->GetMembers().Elements()) {
            CEntityHolderR<CDrillingData> item(&database, member);
            made.push_back(item->position);
        }
        return failure;
    }

    std::vector<Cxyz<double>> Expected() const
    {
        return {{static_cast<double>(first), 2, 3}, {static_cast<double>(second), 2, 3}};
    }

    SCapturedLogDatabase captured;
    // The reference is bound to a member of the line above. Members are initialised in declaration
    // order, so the two must not be swapped.
    CEntityDatabase& database = captured.database;
    CEntityKey first = kNoEntity, second = kNoEntity, topEntities = kNoEntity;
};
}  // namespace

// The path followed is drilling plan, top folder plan, detect top entities plan, and then the
// entities listed in that plan's output.
TEST(EvaDrillingDataPlan, PointEntitiesBehindTheGeometryPlanBecomeHoles)
{
    SGeometryPoints f;
    const CEntityKey geometry = f.Committed(kTypeDrillingDataTopFolderPlan);
    BindInput(f.database, geometry, kParamDrillingPlansIn, f.topEntities);
    std::vector<Cxyz<double>> made;
    EXPECT_EQ(f.Run(geometry, made), "<no exception>");
    EXPECT_EQ(made, f.Expected()) << "in key order, each point once";
    EXPECT_EQ(f.database.GetEntityStore().GetKeysOfType(kTypeTessWorkPlane).Size(), 1u);

    // A geometry plan whose inputs reach no point makes no work plane.
    std::vector<Cxyz<double>> none;
    // The top folder plan has nothing bound to its input. The count below is still 1 because it
    // includes the work plane of the first run.
    EXPECT_EQ(f.Run(f.Committed(kTypeDrillingDataTopFolderPlan), none), "<no exception>");
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(f.database.GetEntityStore().GetKeysOfType(kTypeTessWorkPlane).Size(), 1u);
}

TEST(EvaDrillingDataPlan, TessellationPlansLeadToTheirGeometry)
{
    SGeometryPoints f;
    // A surface tessellation plan whose geometry is the detect top entities plan.
    const CEntityKey tessellation = f.GeometryInput(5156, f.topEntities);
    const CEntityKey geometry = f.Committed(kTypeDrillingDataTopFolderPlan);
    BindInput(f.database, geometry, kParamDrillingPlansIn, tessellation);
    std::vector<Cxyz<double>> made;
    EXPECT_EQ(f.Run(geometry, made), "<no exception>");
    EXPECT_EQ(made, f.Expected());

    // A transform tessellation plan stands for the plan it transforms.
    const CEntityKey transform = f.GeometryInput(5197, geometry);
    // With no steps declared on the transform plan, the points must come out unmoved.
    std::vector<Cxyz<double>> transformed;
    EXPECT_EQ(f.Run(transform, transformed), "<no exception>");
    EXPECT_EQ(transformed, f.Expected());

    // Work plane steps put each point where the plan's own frame puts it, a
    // transform plan's steps after those of the plan it transforms.
    const CEntityKey stepped = f.GeometryInput(5156, f.topEntities);
    f.DeclareWorkplaneSteps(stepped, "[r: 1, 10, 20, 30, 0]");
    std::vector<Cxyz<double>> moved;
    EXPECT_EQ(f.Run(stepped, moved), "<no exception>");
    EXPECT_EQ(moved, f.Transformed({1, 10, 20, 30, 0}));
    // Counted after the first run over the stepped plan. The second run has its own drilling plan,
    // so an unchanged count shows that the work plane is found again by its frame.
    const std::size_t planes = f.database.GetEntityStore().GetKeysOfType(kTypeTessWorkPlane).Size();
    std::vector<Cxyz<double>> again;
    EXPECT_EQ(f.Run(stepped, again), "<no exception>");
    EXPECT_EQ(again, moved);
    EXPECT_EQ(f.database.GetEntityStore().GetKeysOfType(kTypeTessWorkPlane).Size(), planes)
        << "a run again over the same frame makes no work plane";

    const CEntityKey turned = f.GeometryInput(5197, stepped);
    f.DeclareWorkplaneSteps(turned, "[r: 0, 0, 0, 1, 90]");
    std::vector<Cxyz<double>> both;
    EXPECT_EQ(f.Run(turned, both), "<no exception>");
    // The five numbers of the inner plan come first and the five of the transform plan follow,
    // making one list of two steps. Reversing them would describe a different frame.
    const std::vector<Cxyz<double>> expected = f.Transformed({1, 10, 20, 30, 0, 0, 0, 0, 1, 90});
    // Stops the test on a size mismatch, since the loop indexes both vectors with the same
    // counter.
    ASSERT_EQ(both.size(), expected.size());
    for (std::size_t i = 0; i < both.size(); ++i) {
        // Compared with a tolerance, as the turn by 90 brings in floating-point rounding that
        // exact equality would not forgive.
        EXPECT_NEAR(both[i].x, expected[i].x, 1e-9);
        EXPECT_NEAR(both[i].y, expected[i].y, 1e-9);
        EXPECT_NEAR(both[i].z, expected[i].z, 1e-9);
    }

    // A list that is no whole number of steps is refused.
    const CEntityKey broken = f.GeometryInput(5156, f.topEntities);
    // Three numbers cannot fill a step of five.
    f.DeclareWorkplaneSteps(broken, "[r: 1, 10, 20]");
    std::vector<Cxyz<double>> none;
    // Searching backwards from position 0 can only match at the start, so a result of 0 means the
    // text begins with this message. Whatever follows it is left open.
    EXPECT_EQ(f.Run(broken, none)
                  .rfind("The work plane of the geometry plan is not a list of "
                         "whole steps",
                         0),
              0u);
    EXPECT_TRUE(none.empty());
}

namespace {
// Supplies holes as finished records in the output of a detect holes plan, so no detection takes
// place. Tests choose position, axis, through flag and shape for each hole and see which ones the
// drilling plan keeps.
struct SDetectedHoles
{
    SDetectedHoles()
    {
        // The two keys differ in each value, so the holes made with them belong to different
        // shapes.
        shape = database.FindCompositeHoleShape(HoleShapeKey({10}, {5}, {5}));
        other = database.FindCompositeHoleShape(HoleShapeKey({3}, {2}, {2}));
    }

    CEntityKey DetectHolesPlan(CEntityKey holeData)
    {
        const CEntityKey key = Committed(kTypeDetectHolesPlan);
        CEntityHolderW<CPlanBase> plan;
        plan.Attach(&database, key);
        plan->BindOutput(kParamHoleData, holeData, true, "HoleData");
        return key;
    }

    CEntityKey Committed(std::int32_t type) { return CommittedEntity(database, type); }

    CEntityKey Hole(const Cxyz<double>& position, const Cxyz<double>& axis, bool through,
                    CEntityKey holeShape)
    {
        const CEntityKey key = Committed(kTypeDrillingData);
        CTypedDtbObjectPtrW<CDrillingData> hole;
        hole.Attach(&database, key);
        hole->position = position;
        hole->axis = axis;
        hole->throughHole = through;
        hole->shapeKey = holeShape;
        return key;
    }

    // Serves for hole collections, for the collection that holds those collections, and for plain
    // lists of shapes; the type argument decides which. An empty member list gives an empty
    // collection.
    CEntityKey Collection(std::int32_t type, std::initializer_list<CEntityKey> members)
    {
        const CEntityKey key = Committed(type);
        CTypedDtbObjectPtrW<CEntityCollection> collection;
        collection.Attach(&database, key);
        EntityList keys(false);
        for (const CEntityKey member : members)
            keys.Add(member);
        collection->AddKeys(keys);
        return key;
    }

    // A Composite Holes plan holding the shape.
    CEntityKey HolesPlan(CEntityKey holeShape)
    {
        const CEntityKey plan = Committed(5229);
        CEntityHolderW<CPlanBase> held;
        held.Attach(&database, plan);
        held->BindOutput(7658, Collection(kTypeEntityCollection, {holeShape}), false, "Shapes");
        return plan;
    }

    // Returns the positions and refills the through flags in the same order, so the flags must be
    // checked before the next call replaces them. Passing kNoEntity as the holes plan leaves the
    // shape open. A failure is reported here rather than returned.
    std::vector<Cxyz<double>> Run(CEntityKey detectHoles, CEntityKey holesPlan, bool wantThrough)
    {
        through.clear();
        const CEntityKey plan =
            DrillingPlan(database, kParamDrillingThroughHole, wantThrough ? "true" : "false");
        BindInput(database, plan, kParamDetectHolesPlan, detectHoles);
        BindInput(database, plan, kParamDrillingHoleShape, holesPlan);
        {
            // The block ends the evaluator's life before the output is read.
            EvaDrillingDataPlan evaluator(database, plan);
            EXPECT_EQ(FailureText([&] { evaluator.EvaluateAndCommit(nullptr); }), "<no exception>");
        }
        std::vector<Cxyz<double>> made;
        CEntityHolderR<CPlanBase> held(&database, plan);
        CEntityHolderR<CDrillingDataCollection> output(&database,
                                                       held->FindOutputKey(kParamDrillingData));
        for (const CEntityKey member : output->GetMembers().Elements()) {
            CEntityHolderR<CDrillingData> item(&database, member);
            through.push_back(item->throughHole);
            made.push_back(item->position);
        }
        return made;
    }

    SCapturedLogDatabase captured;
    CEntityDatabase& database = captured.database;
    CEntityKey shape = kNoEntity, other = kNoEntity;
    std::vector<bool> through;  // of the items the last run made
};
}  // namespace

TEST(EvaDrillingDataPlan, DetectedHolesOfTheToolAxisThroughKindAndShape)
{
    SDetectedHoles f;
    const Cxyz<double> z{0, 0, 1};
    // Blind holes along Z of two shapes and of none, through holes along Z,
    // blind holes along a nearly equal axis and along minus Z, an empty one.
    const CEntityKey blind = f.Collection(
        kTypeHoleDataCollection,
        {f.Hole({1, 0, 0}, z, false, f.shape), f.Hole({2, 0, 0}, z, false, f.other),
         f.Hole({3, 0, 0}, z, false, kNoEntity), f.Hole({1, 0, 0}, z, false, f.shape)});
    const CEntityKey throughHoles =
        f.Collection(kTypeHoleDataCollection, {f.Hole({4, 0, 0}, z, true, f.shape)});
    // Both near axes have unit length up to rounding. A sideways part of 0.0009 is accepted and
    // one of 0.001 is not, so the two cases enclose the limit of the axis comparison.
    const CEntityKey near = f.Collection(
        kTypeHoleDataCollection, {f.Hole({5, 0, 0}, {0, 0.0009, 0.9999996}, false, f.shape)});
    const CEntityKey tilted = f.Collection(
        kTypeHoleDataCollection, {f.Hole({6, 0, 0}, {0, 0.001, 0.9999995}, false, f.shape)});
    const CEntityKey opposite =
        f.Collection(kTypeHoleDataCollection, {f.Hole({7, 0, 0}, {0, 0, -1}, false, f.shape)});
    const CEntityKey empty = f.Collection(kTypeHoleDataCollection, {});
    const CEntityKey detect = f.DetectHolesPlan(
        f.Collection(kTypeTessCollection, {blind, throughHoles, near, tilted, opposite, empty}));
    // Position 1 is listed twice with the same shape and comes out once. Positions 2 and 3 fail on
    // shape, 4 on its through flag, 6 and 7 on their axis, which leaves 1 and 5.
    EXPECT_EQ(f.Run(detect, f.HolesPlan(f.shape), false),
              (std::vector<Cxyz<double>>{{1, 0, 0}, {5, 0, 0}}))
        << "one item per point, shape and axis kept";
    EXPECT_EQ(f.through, (std::vector<bool>{false, false}));
    EXPECT_EQ(f.Run(detect, f.HolesPlan(f.shape), true), (std::vector<Cxyz<double>>{{4, 0, 0}}));
    EXPECT_EQ(f.through, (std::vector<bool>{true})) << "a detected through hole stays through";
    // Dropping the shape lets 2 and 3 in, while the axis and through conditions still keep out 4,
    // 6 and 7.
    EXPECT_EQ(f.Run(detect, kNoEntity, false),
              (std::vector<Cxyz<double>>{{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {5, 0, 0}}))
        << "without a hole shape, the holes of every shape";

    // A member that is no hole data collection is refused.
    const CEntityKey wrong = f.DetectHolesPlan(
        f.Collection(kTypeTessCollection, {f.Collection(kTypeEntityCollection, {})}));
    // This plan is made directly, without created outputs, and is only evaluated, not committed.
    // The refusal must therefore come from reading the input.
    const CEntityKey plan = f.Committed(kTypeDrillingDataPlan);
    BindInput(f.database, plan, kParamDetectHolesPlan, wrong);
    EvaDrillingDataPlan evaluator(f.database, plan);
    EXPECT_EQ(FailureText([&] {
                  evaluator.Evaluate(nullptr);
              }).rfind("Record is not of the expected type.", 0),
              0u);
}
