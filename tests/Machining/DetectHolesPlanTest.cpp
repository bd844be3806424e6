/*
 * Checks hole detection from the finished plan down to its single steps. The fixture tests load a
 * plate with known holes, run a detect holes plan on it and copy the resulting collections out of
 * the database as plain values. The later tests skip the run: they open an evaluator on a plan
 * made by FreshPlan, or call the filtering, grouping, merging, naming and lookup functions
 * directly. Parameters and inputs are written into the plan before it is run or evaluated, and
 * write holders are released before that.
 */
#include "plans/Drilling/EvaDetectHolesPlan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <thread>
#include <string>
#include <vector>

#include "Database/EntityAttributes.h"
#include "Database/EntityStore.h"
#include "plans/Drilling/CompositeHoleShapePlan.h"
#include "plans/Drilling/DetectHolesPlan.h"
#include "plans/Drilling/DrillingDataPlan.h"
#include "Support/ArchiveTexts.h"
#include "Support/FailureText.h"
#include "Support/HolePlateFixture.h"
#include "Support/TestEntities.h"
#include "Templates/EntityHolder.h"
#include "Core/ThreadDatabase.h"
#include "Evaluator/EvaTrimmedSurface.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Tessellation/TessGeometryBase.h"
#include "Tessellation/ColorDefinition.h"
#include "Tessellation/CompositeHoleShape.h"
#include "Tessellation/DrillingData.h"
#include "Tessellation/DrillingDataCollections.h"
#include "Tessellation/EntityCollection.h"
#include "Tessellation/TessBoundary.h"
#include "Tessellation/TessCollections.h"
#include "Tessellation/TessWorkPlane.h"
#include "Macro/MacroType.h"
#include "plans/Framework/PlanParameterDefinition.h"

namespace {
// Values copied out of a drilling data entity, so that the checks need no open read holder.
struct SHole
{
    Cxyz<double> position;
    Cxyz<double> axis;
    bool through;
    CEntityKey shape;
};

// The holes keep the order of the stored collection, because the tests check that order as well.
struct SCollection
{
    std::string name;
    std::vector<SHole> holes;
};

class DetectHolesPlanTest : public CHolePlateFixture
{
protected:
    // The name is kept on a separate attributes entity, so two lookups are needed. The text is
    // copied before the holder closes.
    std::string NameOf(CEntityKey key)
    {
        const CEntityKey attributes = Database().GetEntityStore().GetAttributesKey(key);
        CEntityHolderR<CEntityAttributes> read(&Database(), attributes);
        return read->name.c_str();
    }

    // Reads the collections listed in the plan's hole data output, in stored order. The plan must
    // have been run; a run that found nothing gives an empty vector.
    std::vector<SCollection> HoleData(CEntityKey plan)
    {
        std::vector<SCollection> collections;
        for (const CEntityKey key : Output(plan, kParamHoleData)) {
            SCollection c{NameOf(key), {}};
            CEntityHolderR<CHoleDataCollection> holes(&Database(), key);
            for (const CEntityKey member : holes->GetMembers().Elements()) {
                CEntityHolderR<CDrillingData> hole(&Database(), member);
                c.holes.push_back({hole->position, hole->axis, hole->throughHole, hole->shapeKey});
            }
            collections.push_back(c);
        }
        return collections;
    }

    // Writes each part of a shape as (length, top diameter, bottom diameter), from the entry
    // downwards. The three arrays are read with one index and must be equally long. %g drops
    // trailing zeros, so a part of 20 by 6 reads "(20, 6, 6)" and can be compared as text.
    std::string Profile(CEntityKey shape)
    {
        CEntityHolderR<CCompositeHoleShape> read(&Database(), shape);
        std::string text;
        for (std::size_t i = 0; i < read->lengths.size(); ++i) {
            char part[96];
            std::snprintf(part, sizeof part, "(%g, %g, %g)", read->lengths[i],
                          read->topDiameters[i], read->bottomDiameters[i]);
            text += part;
        }
        return text;
    }
};

void ExpectNear(const Cxyz<double>& actual, const Cxyz<double>& expected, double tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST_F(DetectHolesPlanTest, ThePlateGivesItsBlindAndThroughHolesPerDirection)
{
    const SHolePlatePlans plate = LoadHolePlate();
    const CEntityKey plan = MakePlan(kTypeDetectHolesPlan, plate.tessellation);
    ASSERT_EQ(Run({plan}), kPlanCompleted) << ::testing::PrintToString(Lines(kLogError));
    const std::vector<SCollection> collections = HoleData(plan);
    // Directions in order of z: the one exit drilled from below first.
    ASSERT_EQ(collections.size(), 3u);
    // B-180 marks the direction turned over, for the hole drilled from the lower face with axis
    // (0, 0, -1).
    EXPECT_EQ(collections[0].name, "Through Holes (1 holes) [A0 B-180 C0]");
    EXPECT_EQ(collections[1].name, "Blind Holes (1 holes) [A0 B0 C0]");
    EXPECT_EQ(collections[2].name, "Through Holes (2 holes) [A0 B0 C0]");
    const double top = HolePlate::kThickness;
    // A hole's position is the point where the drill enters: on the hole's centre line, at the top
    // face or at z = 0.
    const auto at = [](const Cxyz<double>& centre, double z) {
        return Cxyz<double>{centre.x, centre.y, z};
    };

    ASSERT_EQ(collections[0].holes.size(), 1u);
    const SHole& exit = collections[0].holes[0];
    ExpectNear(exit.position, at(HolePlate::kThroughCentre, 0), 1e-6);
    ExpectNear(exit.axis, {0, 0, -1}, 1e-9);
    EXPECT_TRUE(exit.through);
    // One part through the whole plate of 20, with the same diameter at both ends.
    EXPECT_EQ(Profile(exit.shape), "(20, 6, 6)");

    // No probe for the blind hole: it ends in a point.
    ASSERT_EQ(collections[1].holes.size(), 1u);
    const SHole& blind = collections[1].holes[0];
    ExpectNear(blind.position, at(HolePlate::kBlindCentre, top), 1e-6);
    ExpectNear(blind.axis, {0, 0, 1}, 1e-9);
    EXPECT_FALSE(blind.through);
    // The second part is the drill point, narrowing from 8 to 0.4. Its length is rounded to a
    // thousandth to match the profile text.
    char point[64];
    std::snprintf(point, sizeof point, "(%g, 8, 0.4)",
                  std::round(HolePlate::PointLength() * 1000) / 1000);
    EXPECT_EQ(Profile(blind.shape), std::string("(10, 8, 8)") + point);

    // The plain hole first (the narrower last part), then the counterbore,
    // drilled from its entry only: its exit is no wider than its hole.
    ASSERT_EQ(collections[2].holes.size(), 2u);
    // The order is fixed by the profile: the last part has diameter 6 in both, so the number and
    // length of parts must not be relied on to tell them apart here.
    const SHole& entry = collections[2].holes[0];
    const SHole& counterbore = collections[2].holes[1];
    ExpectNear(entry.position, at(HolePlate::kThroughCentre, top), 1e-6);
    ExpectNear(counterbore.position, at(HolePlate::kCounterboreCentre, top), 1e-6);
    for (const SHole* hole : {&entry, &counterbore}) {
        ExpectNear(hole->axis, {0, 0, 1}, 1e-9);
        EXPECT_TRUE(hole->through);
    }
    // The two parts, 1 and 19 deep, add up to the plate's 20.
    EXPECT_EQ(Profile(counterbore.shape), "(1, 12, 12)(19, 6, 6)");
    // Both one-part 6 x 20 profiles are one shape.
    EXPECT_EQ(entry.shape, exit.shape);

    // A second run makes its outputs only: no further work planes, scratch
    // collections or shapes.
    CEntityStore& store = Database().GetEntityStore();
    // Counts stored entities of one type. Comparing before and after the second run shows whether
    // anything was left behind or made twice.
    const auto count = [&](std::int32_t type) { return store.GetKeysOfType(type).Size(); };
    const std::size_t planes = count(5102), scratch = count(5093), shapes = count(5118);
    ASSERT_EQ(Run({plan}), kPlanCompleted);
    EXPECT_EQ(count(5102), planes);
    EXPECT_EQ(count(5093), scratch);
    EXPECT_EQ(count(5118), shapes);

    // A drilling data plan on it, through holes of the one-part 6 shape:
    // the entry of the plain hole alone.
    CEntityKey holesPlan = MakePlan(kTypeCompositeHoleShapePlan);
    {
        // The shape is put straight into the plan's output collection, so the filter has exactly
        // one shape to work with and the test need not select it through parameters.
        CEntityHolderR<CPlanBase> read(&Database(), holesPlan);
        CTypedDtbObjectPtrW<CEntityCollection> shapesOut;
        shapesOut.Attach(&Database(), read->FindOutputKey(kParamCompositeHoleShape));
        shapesOut->AddKey(entry.shape);
    }
    const CEntityKey drilling = MakePlan(kTypeDrillingDataPlan);
    SetParameter(drilling, kParamDrillingThroughHole, "true");
    {
        CEntityHolderW<CPlanBase> held;
        held.Attach(&Database(), drilling);
        // Inputs are found by parameter id rather than by position, so the test does not depend on
        // the order in which the plan declares them.
        for (CPlanIORecord& input : held->Inputs()) {
            if (input.parameterId == static_cast<std::uint32_t>(kParamDetectHolesPlan))
                input.key = plan;
            if (input.parameterId == static_cast<std::uint32_t>(kParamDrillingHoleShape))
                input.key = holesPlan;
        }
    }
    ASSERT_EQ(Run({drilling}), kPlanCompleted) << ::testing::PrintToString(Lines(kLogError));
    const std::vector<CEntityKey> items = Output(drilling, kParamDrillingData);
    // Entry and exit are the same hole seen from both ends and share one shape, so the shape alone
    // would let two items through. One is expected, and its position at the top face shows that it
    // is the entry.
    ASSERT_EQ(items.size(), 1u);
    CEntityHolderR<CDrillingData> item(&Database(), items[0]);
    ExpectNear(item->position, at(HolePlate::kThroughCentre, top), 1e-6);
}

TEST_F(DetectHolesPlanTest, AWorkPlaneTurnsTheHolesWithThePart)
{
    // A quarter turn about X: the holes run along Y, and the probes look
    // along them in their own frames.
    const SHolePlatePlans plate = LoadHolePlate("[r: 0, 1, 0, 0, 90]");
    const CEntityKey plan = MakePlan(kTypeDetectHolesPlan, plate.tessellation);
    ASSERT_EQ(Run({plan}), kPlanCompleted) << ::testing::PrintToString(Lines(kLogError));
    const std::vector<SCollection> collections = HoleData(plan);
    ASSERT_EQ(collections.size(), 3u);
    // Sums the holes by the first word of the collection name, "Blind" or "Through", because the
    // order of the directions is not what this test is about.
    std::map<std::string, std::size_t> kinds;
    for (const SCollection& c : collections) {
        kinds[c.name.substr(0, c.name.find(' '))] += c.holes.size();
        for (const SHole& hole : c.holes) {
            // The absolute value accepts either way along Y, since the plain through hole is
            // drilled from both ends.
            EXPECT_NEAR(std::abs(hole.axis.y), 1, 1e-9) << c.name;
            EXPECT_EQ(hole.through, c.name.find("Through") == 0);
        }
    }
    EXPECT_EQ(kinds["Blind"], 1u);
    // Three through holes: the plain one counted from each end, and the counterbore from its
    // entry.
    EXPECT_EQ(kinds["Through"], 3u);
}

// Boundaries keep only the holes whose walls start inside them.
TEST_F(DetectHolesPlanTest, BoundariesKeepTheHolesInsideThem)
{
    const SHolePlatePlans plate = LoadHolePlate();
    const CEntityKey plan = MakePlan(kTypeDetectHolesPlan, plate.tessellation);
    // A 10 by 10 square around the plain hole, wider than its diameter of 6. In height it spans
    // only -1 to 1, yet the hole drilled from the top is expected too.
    FloatBox box;
    box.count = 6;
    box.xmin = static_cast<float>(HolePlate::kThroughCentre.x - 5);
    box.xmax = static_cast<float>(HolePlate::kThroughCentre.x + 5);
    box.ymin = static_cast<float>(HolePlate::kThroughCentre.y - 5);
    box.ymax = static_cast<float>(HolePlate::kThroughCentre.y + 5);
    box.zmin = -1;
    box.zmax = 1;
    CEntityKey outline = kNoEntity;
    {
        // The boundary collection is created and filled inside this scope, then committed once the
        // holder is closed.
        CEntityHolderW<CTessBoundaryCollection> collection(&Database(), kTypeTessBoundaryCollection,
                                                           outline);
        collection->AddKey(CreateBoxBoundary(Database(), box, false));
    }
    Database().GetEntityStore().CommitEntity(outline);
    // A Boundaries plan hands its input on as its output.
    const CEntityKey boundaries = MakePlan(5159, outline);
    {
        CEntityHolderW<CPlanBase> write;
        write.Attach(&Database(), boundaries);
        // The output is set by hand to the collection that is also the input. The plan must
        // already have one output, as front() needs a first element.
        write->Outputs().front().key = outline;
    }
    {
        CEntityHolderW<CPlanBase> write;
        // Links the detection to the boundaries plan and not to the outline itself; the outline is
        // reached through that plan's output.
        write.Attach(&Database(), plan);
        for (CPlanIORecord& input : write->Inputs())
            if (input.parameterId == static_cast<std::uint32_t>(kParamBoundariesIn))
                input.key = boundaries;
    }
    ASSERT_EQ(Run({plan}), kPlanCompleted) << ::testing::PrintToString(Lines(kLogError));
    // The plain through hole alone, drilled from either end: the blind hole
    // and the counterbore lie outside.
    const std::vector<SCollection> collections = HoleData(plan);
    // Without the boundary there would be three collections; the one for blind holes is not
    // written at all when it would be empty.
    ASSERT_EQ(collections.size(), 2u);
    EXPECT_EQ(collections[0].name, "Through Holes (1 holes) [A0 B-180 C0]");
    EXPECT_EQ(collections[1].name, "Through Holes (1 holes) [A0 B0 C0]");
    for (const SCollection& c : collections) {
        ASSERT_EQ(c.holes.size(), 1u);
        EXPECT_NEAR(c.holes[0].position.x, HolePlate::kThroughCentre.x, 1e-6);
        EXPECT_NEAR(c.holes[0].position.y, HolePlate::kThroughCentre.y, 1e-6);
    }
}

TEST_F(DetectHolesPlanTest, WithoutTheHoleTypeCheckEveryWallIsAHoleOfItsOwn)
{
    const SHolePlatePlans plate = LoadHolePlate();
    const CEntityKey plan = MakePlan(kTypeDetectHolesPlan, plate.tessellation);
    // The value 1 makes each wall a result by itself. The counterbore, otherwise one shape of two
    // parts, is then reported as separate one-part shapes.
    SetParameter(plan, kParamCheckHoleTypes, "1");
    ASSERT_EQ(Run({plan}), kPlanCompleted) << ::testing::PrintToString(Lines(kLogError));
    std::size_t holes = 0;
    for (const SCollection& c : HoleData(plan))
        for (const SHole& hole : c.holes) {
            ++holes;
            CEntityHolderR<CCompositeHoleShape> shape(&Database(), hole.shape);
            EXPECT_EQ(shape->lengths.size(), 1u) << c.name;
        }
    // With the walls no longer combined, more than three holes must come out.
    EXPECT_GT(holes, 3u);
}

TEST_F(DetectHolesPlanTest, PlanChainsAreWalkedByKindAndACycleFails)
{
    const SHolePlatePlans plate = LoadHolePlate();
    // A stand-in of a plan of the kind whose first output lists the plate's
    // areas and one entity that is no triangulated area, so that the chain
    // behind it is walked rather than the areas read.
    const auto standIn = [&](std::int32_t kind,
                             const std::vector<std::pair<std::int32_t, CEntityKey>>& inputs,
                             const char* operation) {
        CEntityKey key = kNoEntity;
        // EXPECT is used here because the lambda returns a value, and a fatal ASSERT can only
        // leave a function returning void.
        EXPECT_TRUE(Database().CreateEntity(static_cast<std::uint32_t>(kind), key));
        CEntityKey listed = kNoEntity;
        EXPECT_TRUE(Database().CreateEntity(kTypeTessCollection, listed));
        CEntityKey other = kNoEntity;
        // This entity makes the listed collection a mixed one. With areas alone the list could be
        // read directly, and the walk under test would not take place.
        EXPECT_TRUE(Database().CreateEntity(kTypeDrillingData, other));
        {
            CTypedDtbObjectPtrW<CTessCollection> collection;
            collection.Attach(&Database(), listed);
            for (const CEntityKey area : Output(plate.tessellation, 6810))
                collection->AddKey(area);
            collection->AddKey(other);
        }
        CEntityKey tessellations = kNoEntity;
        {
            CEntityHolderR<CPlanBase> read(&Database(), plate.tessellation);
            tessellations = read->FindOutputKey(6810);
        }
        CEntityHolderW<CPlanBase> plan;
        plan.Attach(&Database(), key);
        // The order of the two bindings matters: the mixed list has to be the first output.
        plan->BindOutput(7335, listed, true, "Listed");
        plan->BindOutput(6810, tessellations, true, "Tessellations");
        for (const auto& [id, input] : inputs) {
            // A kind that declares the input itself has its record bound.
            bool bound = false;
            for (CPlanIORecord& record : plan->Inputs())
                if (record.parameterId == static_cast<std::uint32_t>(id)) {
                    record.key = input;
                    bound = true;
                }
            if (!bound)
                plan->DeclareInput(id, kInputDependent, input, true, "input");
        }
        // A null operation means that the kind is tested without that parameter.
        if (operation) {
            plan->DeclareParameter(6843, CMacroType{MACRO_FLAG_SINGLET, MACRO_TYPE_INT}, kUnitPlain,
                                   operation, "true", "true", "MetaOperation", 0);
            // A kind that declares the parameter itself keeps its definition.
            plan->FindParameter(6843)->defaultText = operation;
        }
        return key;
    };
    // Operation "0" follows input 6806 and "1" follows 6841; both lead back to the plate and its
    // three collections. Operation "3" and the last kind lead to no surfaces.
    const struct
    {
        const char* name;
        CEntityKey surfaces;
        std::size_t collections;
    } cases[] = {
        {"meta plan of its inputs", standIn(5158, {{6806, plate.tessellation}}, "0"), 3},
        {"meta plan of its source", standIn(5158, {{6841, plate.tessellation}}, "1"), 3},
        {"meta plan of operation 3", standIn(5158, {{6806, plate.tessellation}}, "3"), 0},
        {"select plan", standIn(5212, {{6841, plate.tessellation}}, nullptr), 3},
        {"transform plan without steps", standIn(5197, {{6806, plate.tessellation}}, nullptr), 3},
        {"a kind that stands for no surfaces", standIn(5157, {{6806, plate.tessellation}}, nullptr),
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CEntityKey plan = MakePlan(kTypeDetectHolesPlan, c.surfaces);
        // A chain that ends without surfaces is no error: the plan completes and gives zero
        // collections. Only the cycle below makes a run fail.
        ASSERT_EQ(Run({plan}), kPlanCompleted) << ::testing::PrintToString(Lines(kLogError));
        EXPECT_EQ(HoleData(plan).size(), c.collections);
    }

    // A meta plan whose source is itself would be walked for ever.
    const CEntityKey looped = standIn(5158, {{6841, kNoEntity}}, "1");
    {
        // The plan's own key is known only after it has been created, so the input is first bound
        // to no entity and pointed back at the plan here.
        CEntityHolderW<CPlanBase> plan;
        plan.Attach(&Database(), looped);
        for (CPlanIORecord& input : plan->Inputs())
            if (input.parameterId == 6841u)
                input.key = looped;
    }
    const CEntityKey plan = MakePlan(kTypeDetectHolesPlan, looped);
    EXPECT_EQ(Run({plan}), kPlanFailed);
    // The message is searched for among the logged errors, since its position among other lines is
    // not fixed.
    bool reported = false;
    for (const std::string& line : Lines(kLogError))
        reported |= line.find("The plans behind the surfaces of a detect holes plan lead back to "
                              "themselves.") != std::string::npos;
    EXPECT_TRUE(reported) << ::testing::PrintToString(Lines(kLogError));
}

// A plan with its output and the parameters as texts, not run.
CEntityKey FreshPlan(CEntityDatabase& database,
                     const std::vector<std::pair<std::int32_t, std::string>>& texts = {})
{
    // Shared by the tests below. The parameter texts are in place when the key is returned, so an
    // evaluator opened on it afterwards sees them.
    CEntityKey key = kNoEntity;
    EXPECT_TRUE(database.CreateEntity(kTypeDetectHolesPlan, key));
    CEntityKey scratch = kNoEntity;
    EXPECT_TRUE(database.CreateEntity(kTypeDetectHolesPlan, scratch));
    // CreateOutputs is given an evaluator of a second plan, so that none is open on the new plan
    // while it is held for writing. That second plan stays in the database, which matters to a
    // test that counts plans.
    const std::unique_ptr<EvaPlan> other = EvaPlan::EvaPlanInteractive(database, scratch);
    CEntityHolderW<CPlanBase> plan;
    plan.Attach(&database, key);
    plan->CreateOutputs(*other);
    for (const auto& [id, text] : texts)
        plan->FindParameter(id)->defaultText = text;
    return key;
}

using Texts = std::vector<std::pair<std::int32_t, std::string>>;

TEST(CDetectHolesPlan, ValidationAndEnablingFollowTheParameters)
{
    CEntityDatabase database;
    struct Case
    {
        const char* name;
        Texts texts;
        bool valid;
    };
    // The limits are tried from just outside: 4.9 against a minimum of 5, 0.0009 against 0.001,
    // and 90.5 against 90. Equal minimum and maximum diameters are still valid.
    const Case cases[] = {
        {"defaults", {}, true},
        {"equal diameters",
         {{kParamDetectDiameterMinimum, "5"}, {kParamDetectDiameterMaximum, "5"}},
         true},
        {"maximum diameter below the minimum",
         {{kParamDetectDiameterMinimum, "5"}, {kParamDetectDiameterMaximum, "4.9"}},
         false},
        {"point tolerance below 0.001", {{kParamDetectHolesPointTolerance, "0.0009"}}, false},
        {"angle tolerance above 90", {{kParamDetectHolesAngleTolerance, "90.5"}}, false},
        {"negative check", {{kParamCheckHoleTypes, "-1"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CEntityKey plan = FreshPlan(database, c.texts);
        const std::unique_ptr<EvaPlan> evaluator = EvaPlan::EvaPlanInteractive(database, plan);
        EXPECT_EQ(evaluator->ValidateParameters(), c.valid);
    }

    // A boundary input turns detection by axis off in the dialog; only "Any"
    // and "DontCare" disable the rotation restrictions.
    const CEntityKey withBoundaries = FreshPlan(database);
    const CEntityKey someBoundary = FreshPlan(database);
    {
        // Another plan's key serves as the boundary input; for this check it is enough that the
        // input is set.
        CEntityHolderW<CPlanBase> plan;
        plan.Attach(&database, withBoundaries);
        for (CPlanIORecord& input : plan->Inputs())
            if (input.parameterId == static_cast<std::uint32_t>(kParamBoundariesIn))
                input.key = someBoundary;
    }
    // The range and the direction fields exclude each other: with detection by axis on, direction
    // A is enabled and the minimum of the range is not. Parameter texts are expressions, so a
    // string value carries its own quotes, as in "\"Any\"".
    const struct
    {
        CEntityKey plan;
        const char* function;
        bool enabled;
    } enabling[] = {
        {FreshPlan(database), "DetectByAxes_Enabled", true},
        {withBoundaries, "DetectByAxes_Enabled", false},
        {FreshPlan(database), "DetectDirectionA_Enabled", false},
        {FreshPlan(database, {{kParamDetectByAxes, "1"}}), "DetectDirectionA_Enabled", true},
        {FreshPlan(database, {{kParamDetectByAxes, "1"}}), "DetectRangeMin_Enabled", false},
        {FreshPlan(database), "DetectHolesRestrictedAxis_Enabled", true},
        {FreshPlan(database, {{kParamPreferredRotationModel, "\"Any\""}}),
         "DetectHolesRestrictedAxis_Enabled", false},
    };
    for (const auto& e : enabling) {
        SCOPED_TRACE(e.function);
        const std::unique_ptr<EvaPlan> evaluator = EvaPlan::EvaPlanInteractive(database, e.plan);
        // Starts from the opposite of the expected answer, so that a function which leaves its
        // argument untouched fails the test.
        bool enabled = !e.enabled;
        ASSERT_TRUE(evaluator->EvaluateBoolFunction(e.function, enabled));
        EXPECT_EQ(enabled, e.enabled);
    }
}

TEST(CDetectHolesPlan, RecordsAreVersionOneAndKeepTheParameters)
{
    CDetectHolesPlan plan;
    plan.FindParameter(kParamDetectDiameterMaximum)->defaultText = "12.5";
    plan.FindParameter(kParamPreferredRotationModel)->defaultText = "\"CB\"";
    CMemoryArchive written;
    plan.Save(written);
    ASSERT_GE(written.Bytes().size(), 4u);
    // The record opens with its version as four bytes, lowest first, so version 1 reads 1, 0, 0,
    // 0.
    EXPECT_EQ(std::vector<std::uint8_t>(written.Bytes().begin(), written.Bytes().begin() + 4),
              (std::vector<std::uint8_t>{1, 0, 0, 0}));
    CDetectHolesPlan loaded;
    loaded.Load(written);
    EXPECT_EQ(loaded.FindParameter(kParamDetectDiameterMaximum)->defaultText, "12.5");
    EXPECT_EQ(loaded.FindParameter(kParamPreferredRotationModel)->defaultText, "\"CB\"");
    // Loading into a plan that was already constructed must not leave its inputs in the record
    // list twice.
    EXPECT_EQ(loaded.Inputs().size(), 2u);
    CMemoryArchive other;
    // The archive holds nothing but a version number of 2. The version therefore has to be checked
    // before anything else is read, or the load would fail with a different text.
    other.WriteUInt32(2);
    EXPECT_EQ(FailureText([&] { CDetectHolesPlan().Load(other); }), kArchiveNewerVersionText);
}

// The filing of recognised walls by an evaluator over a fresh plan.
struct SRecognition
{
    // PrepareDetection has to run before FileWall is called, which is why the constructor does it.
    explicit SRecognition(const Texts& texts)
        : plan(FreshPlan(database, texts)), evaluator(database, plan)
    {
        evaluator.PrepareDetection();
    }
    // How many whole walls the answer gives.
    std::size_t Filed(int check, const EvaDetectHolesPlan::SWallAnswer& answer)
    {
        // Only the whole walls are counted. What FileWall puts into the sets is dropped, so a wall
        // filed there counts as 0.
        std::vector<SHoleShapeRecord> walls;
        EvaDetectHolesPlan::SRecordSets sets;
        evaluator.FileWall(check, kNoEntity, answer, kNoEntity, walls, sets);
        return walls.size();
    }

    // The order of these members matters: they are initialised as declared, and the plan needs the
    // database and the evaluator needs both. In reverse, the evaluator is destroyed first.
    CEntityDatabase database;
    CEntityKey plan;
    EvaDetectHolesPlan evaluator;
};

// Makes an answer for a wall that starts at the origin and runs 10 units along the axis. The axis
// must have unit length for the depth to be 10.
EvaDetectHolesPlan::SWallAnswer Wall(double d1, double d2, Cxyz<double> axis = {0, 0, 1},
                                     std::int32_t kind = 1)
{
    EvaDetectHolesPlan::SWallAnswer answer;
    answer.kind = kind;
    answer.p0 = {0, 0, 0};
    answer.p1 = {axis.x * 10, axis.y * 10, axis.z * 10};
    answer.d1 = d1;
    answer.d2 = d2;
    answer.extentKnown = true;
    return answer;
}

TEST(DetectHoles, RecognisedWallsAreFilteredByTheirShape)
{
    const Texts diameters{{kParamDetectDiameterMinimum, "5"}, {kParamDetectDiameterMaximum, "10"}};
    const Texts byAxis{{kParamDetectByAxes, "1"}};
    // The maximum diameter of 10 is widened by 0.001, so 10.001 is filed and 10.0011 is not. The
    // smaller diameter of 4 does no harm although it is below the minimum of 5. Direction ignores
    // the sign of the axis. In the last row the wall is 10 deep against a maximum of 9.
    const struct
    {
        const char* name;
        Texts texts;
        int check;
        EvaDetectHolesPlan::SWallAnswer wall;
        std::size_t filed;
    } cases[] = {
        {"unset diameters", {}, 1, Wall(-1, -1), 0},
        {"larger diameter within the widened bounds", diameters, 1, Wall(4, 10.001), 1},
        {"larger diameter beyond them", diameters, 1, Wall(4, 10.0011), 0},
        {"no shape filter per wall without the check", diameters, 0, Wall(4, 20), 1},
        {"axis along the detect direction", byAxis, 1, Wall(6, 6, {0, 0, 1}), 1},
        {"axis against it", byAxis, 1, Wall(6, 6, {0, 0, -1}), 1},
        {"axis across it", byAxis, 1, Wall(6, 6, {1, 0, 0}), 0},
        {"depth at least the minimum",
         {{kParamDetectByDepth, "true"}, {kParamDetectDepthMaximum, "9"}},
         1,
         Wall(6, 6),
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new database and evaluator for each case, so no filter setting carries over to the
        // next.
        SRecognition recognition(c.texts);
        EXPECT_EQ(recognition.Filed(c.check, c.wall), c.filed);
    }
}

TEST(DetectHoles, ColourComponentsMatchWithinASinglePrecisionTenth)
{
    CEntityDatabase database;
    // Makes an entity with a single colour whose red is given. A drilling data entity is enough,
    // because the filter is given only a key and the colour is stored in the entity's attributes.
    const auto area = [&](float red) {
        CEntityKey colour = kNoEntity;
        {
            CEntityHolderW<CColorDefinition> definition(&database, kTypeColorDefinition, colour);
            definition->SetColor(red, 0.4f, 0.4f, 1);
        }
        database.GetEntityStore().CommitEntity(colour);
        CEntityKey key = kNoEntity;
        {
            CEntityHolderW<CDrillingData> entity(&database, kTypeDrillingData, key);
            // Declared after the entity holder, so it is released before the entity it belongs to.
            CEntityAttributesHolderW attributes(*entity.Get());
            attributes->colours.Clear();
            attributes->colours.Add(colour);
        }
        database.GetEntityStore().CommitEntity(key);
        return key;
    };
    // A component of 0.5 against a selected 0.4 stays within the single
    // precision tenth; against 0.39 it does not.
    const CEntityKey surface = area(0.5f);
    // Mode 0 lets any colour through, 1 wants a match and 2 wants a mismatch; mode 3 turns away
    // even a matching colour. Red 0.5 against 0.4 differs by just under a tenth and matches, while
    // 0.39 is 0.11 away.
    const struct
    {
        const char* mode;
        const char* selected;
        bool passes;
    } cases[] = {{"0", "0.39", true}, {"1", "0.4", true},  {"1", "0.39", false},
                 {"2", "0.4", false}, {"2", "0.39", true}, {"3", "0.4", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.selected);
        const CEntityKey plan = FreshPlan(database, {{kParamDetectByColour, c.mode},
                                                     {kParamSelColorRed, c.selected},
                                                     {kParamSelColorGreen, "0.4"},
                                                     {kParamSelColorBlue, "0.4"}});
        EvaDetectHolesPlan evaluator(database, plan);
        EXPECT_EQ(evaluator.PassesColourFilter(surface), c.passes);
    }
}

// A piece of a cylinder of radius 5 about Z from z0 to z1, its extent in
// the axis frame.
SHoleShapeRecord Piece(double z0, double z1, float xmin, float xmax, float ymin, float ymax)
{
    // The extents are what tells how much of the circle a piece covers: y from 0 to 5 is the half
    // on the positive side.
    SWallExtents extents;
    extents.count = 6;
    extents.xmin = xmin;
    extents.xmax = xmax;
    extents.ymin = ymin;
    extents.ymax = ymax;
    extents.zmin = static_cast<float>(z0);
    extents.zmax = static_cast<float>(z1);
    return MakeHoleShapeRecord({0.001, 0.0087}, kNoEntity, 1, {0, 0, z0}, {0, 0, z1}, 10, 10,
                               extents);
}

TEST(DetectHoles, PartialPiecesMergeOnlyWhenTheyOverlapAndCloseTheCircle)
{
    // Two halves close the circle because their extents together reach -5 to 5 both ways. The
    // stacked halves meet only at z = 10 and do not overlap. The quarters leave y below 0 open. A
    // lone piece gives no wall even with the extent of a full circle.
    const struct
    {
        const char* name;
        std::vector<SHoleShapeRecord> pieces;
        std::size_t walls;
    } cases[] = {
        {"two halves over one interval",
         {Piece(0, 10, -5, 5, 0, 5), Piece(0, 10, -5, 5, -5, 0)},
         1},
        {"two halves stacked", {Piece(0, 10, -5, 5, 0, 5), Piece(10, 20, -5, 5, -5, 0)}, 0},
        {"two quarters on one side", {Piece(0, 10, 0, 5, 0, 5), Piece(0, 10, -5, 0, 0, 5)}, 0},
        {"a lone piece", {Piece(0, 10, -5, 5, -5, 5)}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<SHoleShapeRecord> walls;
        // Each group adds its result to the same vector, so its size is the total over the groups.
        for (const auto& group : GroupPartialCylinders(c.pieces, {0.001, 0.0087}))
            MergePartialPieces(group, {0.001, 0.0087}, 0.02, walls);
        ASSERT_EQ(walls.size(), c.walls);
        if (c.walls == 1) {
            // The merged wall keeps the shared interval of 0 to 10; the lengths of the two halves
            // are not added up.
            EXPECT_NEAR(walls[0].length, 10, 1e-9);
            EXPECT_EQ(walls[0].d1, 10);
        }
    }
}

TEST(DetectHoles, GroupsOfTolerantKeysDoNotDependOnTheInputOrder)
{
    // Values straddle the tolerance so that a comparison-based order would
    // tie a with b and b with c but not a with c.
    std::vector<SHoleShapeRecord> walls;
    const double t = 0.001;
    for (const double x : {0.0, 0.0007, 0.0014, 0.0021, 0.5, 0.5009, 1.0}) {
        for (const double z : {0.0, 0.0006, 3.0}) {
            // Keys count up from 1, so each of the 21 walls can still be recognised after
            // shuffling. The different z values lie along the axis and must not split a group.
            walls.push_back(MakeHoleShapeRecord({t, 0.0087},
                                                static_cast<CEntityKey>(walls.size() + 1), 1,
                                                {x, 0, z}, {x, 0, z + 5}, 6, 6, {}));
        }
    }
    // Reduces the groups to surface keys. Comparing these nested lists checks the order of groups
    // and members too, not just who belongs together.
    const auto keysOf = [](const std::vector<std::vector<SHoleShapeRecord>>& groups) {
        std::vector<std::vector<CEntityKey>> keys;
        for (const auto& group : groups) {
            keys.emplace_back();
            for (const SHoleShapeRecord& r : group)
                keys.back().push_back(r.surfaceKey);
        }
        return keys;
    };
    const auto expected = keysOf(GroupByAxis(walls, {t, 0.0087}));
    // Chains of neighbours within t join: 0 to 0.0021 is one axis line.
    EXPECT_EQ(expected.size(), 3u);
    // A fixed seed, so a failing shuffle comes up again in the next run.
    std::mt19937 random(85);
    for (int i = 0; i < 50; ++i) {
        std::shuffle(walls.begin(), walls.end(), random);
        EXPECT_EQ(keysOf(GroupByAxis(walls, {t, 0.0087})), expected);
    }
}

// The wall runs from top to bottom, so the order of the two heights gives its direction: heights 0
// and 3 describe a wall that runs upwards.
SHoleShapeRecord AxialWall(CEntityKey key, double top, double bottom, double diameter)
{
    return MakeHoleShapeRecord({0.001, 0.0087}, key, 1, {0, 0, top}, {0, 0, bottom}, diameter,
                               diameter, {});
}

TEST(DetectHoles, WallsThatDoNotMeetOrTurnBackAreLeftOutOfCompositeHoles)
{
    CEntityDatabase database;
    const CEntityKey plan = FreshPlan(database);
    EvaDetectHolesPlan evaluator(database, plan);
    // In the first case the walls end at 19 and start at 18.998, twice the point tolerance of
    // 0.001 apart. In the second, wall 3 runs down from 19 to 0, where wall 2 starts and goes back
    // up to 3.
    const struct
    {
        const char* name;
        std::vector<SHoleShapeRecord> walls;
        std::vector<CEntityKey> singles;
    } cases[] = {
        {"a gap of 2 t", {AxialWall(1, 20, 19, 12), AxialWall(2, 19 - 0.002, 0, 6)}, {1, 2}},
        {"a wall running back from the one it meets",
         {AxialWall(1, 20, 19, 12), AxialWall(2, 0, 3, 4), AxialWall(3, 19, 0, 6)},
         {1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::set<CEntityKey> drillingData;
        std::vector<SHoleShapeRecord> singles;
        evaluator.AssembleCompositeHoles(c.walls, drillingData, singles);
        // No composite hole may be written in either case. In the second, wall 3 is not among the
        // singles either.
        EXPECT_TRUE(drillingData.empty());
        std::vector<CEntityKey> keys;
        for (const SHoleShapeRecord& r : singles)
            keys.push_back(r.surfaceKey);
        // Sorted because the order in which the singles are handed back is not part of what is
        // tested.
        std::ranges::sort(keys);
        EXPECT_EQ(keys, c.singles);
    }
}

TEST(DetectHoles, OrientationTextsRoundAndTurnAsTheModelAsks)
{
    // Slightly below a right angle, so that the text "A90" can only come from rounding.
    const double a = 89.96 * M_PI / 180;
    EXPECT_EQ(FormatHoleOrientation(false, 0, 0, 0, {0, 0, 1}), "A0 B0 C0");
    EXPECT_EQ(FormatHoleOrientation(false, 0, 0, 0, {0, -std::sin(a), std::cos(a)}), "A90 B0 C0");

    // "CB", first axis, positive range: a C of -90 degrees is turned half a
    // turn about Z; the tool axis stays.
    const SAngleTriple angles{0, 30 * M_PI / 180, -M_PI / 2};
    const SAngleTriple turned = NormaliseHoleOrientation(kRotationCB, 0, 0, angles);
    // The C of -90 degrees comes back as +90, inside the positive range.
    EXPECT_NEAR(turned.c, M_PI / 2, 1e-9);
    // Turns the Z axis by the three angles. The tool axes are compared instead of the angles,
    // since different triples can stand for the same direction.
    const auto axisOf = [](const SAngleTriple& t) {
        const Quaternion q = QuaternionFromEulerAngles(t);
        return QuaternionRotate(q, {0, 0, 1});
    };
    ExpectNear(axisOf(turned), axisOf(angles), 1e-9);
    // The other range, and no model, leave it.
    EXPECT_EQ(NormaliseHoleOrientation(kRotationCB, 0, 1, angles).c, angles.c);
    // Exact equality is right here, as the angles are to be handed back without any arithmetic.
    EXPECT_EQ(NormaliseHoleOrientation(kRotationAny, 0, 0, angles).c, angles.c);
}

TEST(DetectHoles, CollectionsGroupDirectionsAndOrderHolesByProfile)
{
    CEntityDatabase database;
    const CEntityKey plan = FreshPlan(database);
    EvaDetectHolesPlan evaluator(database, plan);
    // Makes a committed one-part hole of the given depth and diameter. Its position is taken from
    // the same two numbers, which merely keeps the holes apart.
    const auto hole = [&](Cxyz<double> axis, double depth, double diameter, bool through) {
        CEntityKey key = kNoEntity;
        const CEntityKey shape =
            database.FindCompositeHoleShape(HoleShapeKey({depth}, {diameter}, {diameter}));
        {
            CEntityHolderW<CDrillingData> item(&database, kTypeDrillingData, key);
            item->SetPosition({depth, diameter, 0}, axis, through);
            item->shapeKey = shape;
        }
        database.GetEntityStore().CommitEntity(key);
        return SDirectedHole{axis, key};
    };
    const SDirectedHole deep5 = hole({0, 0, 1}, 10, 5, false);
    // The axis leans by about 0.0004 radians, little enough to be grouped with the holes drilled
    // straight down Z.
    const SDirectedHole six = hole({0.0004, 0, 0.9999999}, 5, 6, false);
    const SDirectedHole shallow5 = hole({0, 0, 1}, 8, 5, false);
    const SDirectedHole down = hole({0, 0, -1}, 8, 5, true);
    // The holes are handed over out of order on purpose, so the order found below must come from
    // the sorting.
    evaluator.WriteHoleCollections({deep5, six, down, shallow5}, {});

    std::vector<std::vector<CEntityKey>> members;
    std::vector<std::string> names;
    {
        CEntityHolderR<CPlanBase> read(&database, plan);
        CEntityHolderR<CTessCollection> output(&database, read->FindOutputKey(kParamHoleData));
        for (const CEntityKey key : output->GetMembers().Elements()) {
            CEntityHolderR<CHoleDataCollection> holes(&database, key);
            members.push_back(holes->GetMembers().Elements());
            CEntityHolderR<CEntityAttributes> attributes(
                &database, database.GetEntityStore().GetAttributesKey(key));
            names.push_back(attributes->name.c_str());
        }
    }
    ASSERT_EQ(members.size(), 2u);
    // The direction pointing down comes first, as its axis has the lower z.
    EXPECT_EQ(members[0], std::vector<CEntityKey>{down.key});
    // The first 25 characters end with the opening bracket; the orientation after it is left out
    // of the check.
    EXPECT_EQ(names[0].substr(0, 25), "Through Holes (1 holes) [");
    // Diameter comes before depth: the two holes of 5 lead, 8 deep and then 10 deep, and the one
    // of 6 is last although it is the shallowest.
    EXPECT_EQ(members[1], (std::vector<CEntityKey>{shallow5.key, deep5.key, six.key}));
    EXPECT_EQ(names[1], "Blind Holes (3 holes) [A0 B0 C0]");
}

TEST(DetectHoles, ShapeLookupsShareOneShapePerThousandthProfile)
{
    CEntityDatabase database;
    // The count is taken as a difference, so the test does not assume that a new database has no
    // shapes.
    const std::size_t before =
        database.GetEntityStore().GetKeysOfType(kTypeCompositeHoleShape).Size();
    const auto find = [&](double length) {
        return database.FindCompositeHoleShape(HoleShapeKey({length}, {6}, {6}));
    };
    EXPECT_EQ(find(1.2344), find(1.2341));
    EXPECT_NE(find(1.234), find(1.235));
    // Two new shapes for five lookups: 1.2344, 1.2341 and 1.234 share one, and 1.235 has its own.
    EXPECT_EQ(database.GetEntityStore().GetKeysOfType(kTypeCompositeHoleShape).Size(), before + 2);

    // Two threads asking for one new profile at once get one key, and the
    // store keeps one shape.
    for (int round = 0; round < 20; ++round) {
        // A new length in each round, so both threads really compete to create the shape instead
        // of finding one from an earlier round.
        const double length = 100 + round;
        CEntityKey first = kNoEntity, second = kNoEntity;
        std::thread a([&] { first = find(length); });
        std::thread b([&] { second = find(length); });
        // The keys are read only after both joins. Each thread writes a variable of its own, so
        // the test adds no race to the lookup.
        a.join();
        b.join();
        EXPECT_EQ(first, second);
    }
    // The two shapes from above plus one for each of the 20 rounds; a duplicate from any round
    // would raise the number.
    EXPECT_EQ(database.GetEntityStore().GetKeysOfType(kTypeCompositeHoleShape).Size(), before + 22);
}

}  // namespace
