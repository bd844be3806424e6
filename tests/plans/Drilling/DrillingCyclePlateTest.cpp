/*
 * Builds a chain of drilling plans over a sample plate, runs it through the plan queue and
 * compares the plunges with heights worked out by hand. The helpers make the chain from its far
 * end: a hole shape plan feeds a data plan, a plan of plans collects data plans, and the cycle
 * plan reads that together with the surfaces and a boundary. A test passes the plans to Run with
 * each one after those it reads, then reads the toolpaths back. CyclePlan leaves its plan of plans
 * in a fixture member, because the test has to run that one as well.
 */
#include <gtest/gtest.h>

#include "DrillingPlunges.h"

#include <algorithm>
#include <string>
#include <vector>

#include "plans/Drilling/CompositeHoleShapePlan.h"
#include "plans/Drilling/DetectHolesPlan.h"
#include "plans/Drilling/DrillingDataPlan.h"
#include "Machining/Tools/ToolParameters.h"
#include "Support/HolePlateFixture.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/CompositeHoleShape.h"
#include "Tessellation/DrillingData.h"
#include "Tessellation/DrillingDataCollections.h"
#include "Tessellation/EntityCollection.h"
#include "Tessellation/TessBoundary.h"
#include "Tessellation/TessCollections.h"
#include "Tessellation/TessLinear.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "plans/Drilling/DrillingCyclePlan.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"
#include "plans/Utility/PlanOfPlans.h"

// The drilling cycle over the plate's tessellated top-level faces, run by the
// queue as a project runs it.

namespace {
using Points = PlungePoints;

class DrillingCyclePlateTest : public CHolePlateFixture
{
protected:
    // Binds an input by writing the key into the plan's record for that parameter id. An id the
    // plan has no input for changes nothing and reports nothing, so a wrong id shows only later,
    // in the result of a run.
    void Bind(CEntityKey plan, std::int32_t id, CEntityKey key)
    {
        CEntityHolderW<CPlanBase> held;
        held.Attach(&Database(), plan);
        for (CPlanIORecord& input : held->Inputs())
            if (input.parameterId == static_cast<std::uint32_t>(id))
                input.key = key;
    }

    // A composite holes plan of one shape.
    CEntityKey HolesPlan(const std::vector<double>& lengths, const std::vector<double>& diameters)
    {
        const CEntityKey plan = MakePlan(kTypeCompositeHoleShapePlan);
        const CEntityKey shape =
            Database().FindCompositeHoleShape(HoleShapeKey(lengths, diameters, diameters));
        CEntityHolderR<CPlanBase> read(&Database(), plan);
        CTypedDtbObjectPtrW<CEntityCollection> shapes;
        // The shape goes straight into the collection the plan already has as its output. Nothing
        // is left for a run to make, so the tests bind this plan but do not pass it to Run.
        shapes.Attach(&Database(), read->FindOutputKey(kParamCompositeHoleShape));
        shapes->AddKey(shape);
        return plan;
    }

    // A drilling data plan reading the hole tops from a points file.
    CEntityKey DataPlan(const Points& tops, CEntityKey holesPlan)
    {
        // The counter gives each points file a name of its own, tops1.txt, tops2.txt and so on, so
        // a second data plan in the same test does not overwrite the file the first one reads.
        const std::string path = folder / ("tops" + std::to_string(++m_files) + ".txt");
        std::string text;
        // One hole per line as x, y and z with blanks between. std::to_string keeps six decimals,
        // so 5 is written 5.000000 and the rounding stays far below the 1e-4 that the plunge check
        // allows.
        for (const Cxyz<double>& p : tops)
            text +=
                std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z) + "\n";
        WriteWholeFile(path, text);
        const CEntityKey plan = MakePlan(kTypeDrillingDataPlan);
        SetParameter(plan, kParamDrillingLoadFromTextFile, "true");
        // Parameter texts are expressions, so the path needs quotes inside the text to be read as
        // a string.
        SetParameter(plan, kParamDrillingFilename, "\"" + path + "\"");
        Bind(plan, kParamDrillingHoleShape, holesPlan);
        return plan;
    }

    // The cycle over the data plan on the plate's surfaces: a flat Ø6 drill
    // 40 long on a Ø32 holder, holder protection.
    CEntityKey CyclePlan(CEntityKey dataPlan, CEntityKey surfaces,
                         const std::vector<std::pair<std::int32_t, std::string>>& texts)
    {
        CEntityKey members = kNoEntity;
        {
            CEntityHolderW<CEntityCollection> plans(&Database(), kTypePlanCollection, members);
            plans->AddKey(dataPlan);
        }
        Database().GetEntityStore().CommitEntity(members);
        // Its output is its input collection: bound before the outputs are made.
        CEntityKey planOfPlans = kNoEntity;
        EXPECT_TRUE(Database().CreateEntity(kTypePlanOfPlans, planOfPlans));
        Bind(planOfPlans, kParamCollectionOfPlansIn, members);
        {
            // CreateOutputs takes an evaluator; this one is opened on a scratch plan and not on
            // the plan of plans, which is held for writing here.
            const CEntityKey scratch = MakePlan(kTypeDrillingDataTopFolderPlan);
            const std::unique_ptr<EvaPlan> evaluator =
                EvaPlan::EvaPlanInteractive(Database(), scratch);
            CEntityHolderW<CPlanBase> plan;
            plan.Attach(&Database(), planOfPlans);
            EXPECT_TRUE(plan->CreateOutputs(*evaluator));
        }
        m_planOfPlans = planOfPlans;
        const CEntityKey cycle = MakePlan(kTypeDrillingCyclePlan);
        Bind(cycle, kParamCycleDrillingPlansIn, planOfPlans);
        Bind(cycle, kParamCycleSurfaces, surfaces);
        Bind(cycle, kParamCycleConstraintBoundaries, PlateBoundary());
        for (const auto& [id, text] : std::vector<std::pair<std::int32_t, std::string>>{
                 {ToolParam::FluteDiameter, "6"},
                 {ToolParam::DrillingToolTipAngle, "180"},
                 {ToolParam::ToolBodyLength, "40"},
                 {ToolParam::ToolHolderDefinition, "[r: 0, 0, 32, 0, 32, 50]"},
                 {ToolParam::ToolHolderThickness, "0"},
                 {MachParam::EnableTrimToBoundaries, "false"}})
            SetParameter(cycle, id, text);
        // The caller's texts come last, so a test can replace one of the values above as well as
        // add its own.
        for (const auto& [id, text] : texts)
            SetParameter(cycle, id, text);
        return cycle;
    }

    // A plan whose boundaries are one box round the plate.
    CEntityKey PlateBoundary()
    {
        CEntityKey boundaries = kNoEntity;
        {
            CEntityHolderW<CTessBoundaryCollection> collection(
                &Database(), kTypeTessBoundaryCollection, boundaries);
            FloatBox box;
            box.count = 6;
            box.xmin = box.ymin = -10;
            box.xmax = box.ymax = 60;
            collection->AddKey(CreateBoxBoundary(Database(), box, false));
        }
        Database().GetEntityStore().CommitEntity(boundaries);
        // This plan serves only to carry the finished boundaries as an output, so the tests bind
        // it and do not run it.
        const CEntityKey plan = MakePlan(kTypeDrillingDataTopFolderPlan);
        CEntityHolderW<CPlanBase> held;
        held.Attach(&Database(), plan);
        held->BindOutput(6980, boundaries, false, "Boundaries.");
        return plan;
    }

    std::vector<Points> Plunges(CEntityKey plan) { return ReadPlunges(Database(), plan); }

    // Takes x and y from the position and ignores its z: the heights come as top and end. The ::
    // is needed because this member hides the free function of the same name. A wrong number of
    // points ends only that function, and the calling test goes on.
    void ExpectPlunge(const Points& points, const Cxyz<double>& at, double top, double end)
    {
        ::ExpectPlunge(points, at.x, at.y, top, end);
    }

    CEntityKey m_planOfPlans = kNoEntity;  // of the last cycle made

private:
    int m_files = 0;
};

const double kTop = HolePlate::kThickness;
// The hole centres raised to the plate's top face, where the drilling depths are counted from: 20
// deep ends at kTop - 20.
const Cxyz<double> kThrough{HolePlate::kThroughCentre.x, HolePlate::kThroughCentre.y, kTop};
const Cxyz<double> kCounterbore{HolePlate::kCounterboreCentre.x, HolePlate::kCounterboreCentre.y,
                                kTop};
}  // namespace

TEST_F(DrillingCyclePlateTest, ThroughHolesAreDrilledFromTheClearanceToTheDepth)
{
    const SHolePlatePlans plate = LoadHolePlate();
    struct SCase
    {
        const char* name;
        std::vector<std::pair<std::int32_t, std::string>> texts;
        double end;
    };
    const SCase cases[] = {
        {"depth 20", {{kParamCycleDrillingDepth, "20"}}, kTop - 20},
        {"overshoot 0.5",
         {{kParamCycleDrillingDepth, "20"},
          {MachParam::DrillingDepthOvershoot, "true"},
          {MachParam::DrillingDepthOvershootDistance, "0.5"}},
         kTop - 20.5},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CEntityKey data = DataPlan({kThrough, kCounterbore}, HolesPlan({20}, {6}));
        const CEntityKey cycle = CyclePlan(data, plate.tessellation, c.texts);
        ASSERT_EQ(Run({data, m_planOfPlans, cycle}), kPlanCompleted)
            << ::testing::PrintToString(Lines(kLogError));
        const std::vector<Points> plunges = Plunges(cycle);
        ASSERT_EQ(plunges.size(), 2u);
        // The start is the clearance of 1 above the hole's top. The counterbore was given the
        // plain Ø6 shape here, so both plunges have the same heights.
        ExpectPlunge(plunges[0], kThrough, kTop + 1, c.end);
        ExpectPlunge(plunges[1], kCounterbore, kTop + 1, c.end);
        // The holder sits 40 above the tip. At a depth of 20.5 it is still 19.5 above the plate's
        // top face, so no hole is left out for a gouge.
        EXPECT_TRUE(Output(cycle, kParamDrillingRemovedData).empty());
    }
}

TEST_F(DrillingCyclePlateTest, TheCounterboresHoleBelowItsFirstPart)
{
    const SHolePlatePlans plate = LoadHolePlate();
    const CEntityKey data = DataPlan({kCounterbore}, HolesPlan({1, 19}, {12, 6}));
    // The shape has two parts, Ø12 for 1 and Ø6 for 19, and the cycle takes the stretch from the
    // end of part 1 to the end of part 2. The depth of 19 counts from there.
    const CEntityKey cycle = CyclePlan(data, plate.tessellation,
                                       {{kParamDrillingNumberParts, "2"},
                                        {kParamDrillingCycleStart, "1"},
                                        {kParamDrillingCycleEnd, "2"},
                                        {kParamCycleDrillingDepth, "19"}});
    ASSERT_EQ(Run({data, m_planOfPlans, cycle}), kPlanCompleted)
        << ::testing::PrintToString(Lines(kLogError));
    const std::vector<Points> plunges = Plunges(cycle);
    ASSERT_EQ(plunges.size(), 1u);
    // The drilled section starts at kTop - 1. The clearance of 1 brings the start of the plunge
    // back to kTop, and 19 down from kTop - 1 ends at kTop - 20.
    ExpectPlunge(plunges[0], kCounterbore, kTop - 1 + 1, kTop - 20);
}

TEST_F(DrillingCyclePlateTest, DetectedThroughHolesStayThroughAndAreDrilled)
{
    const SHolePlatePlans plate = LoadHolePlate();
    const CEntityKey detect = MakePlan(kTypeDetectHolesPlan, plate.tessellation);
    ASSERT_EQ(Run({detect}), kPlanCompleted) << ::testing::PrintToString(Lines(kLogError));
    // The plain through hole's profile, found as detection made it.
    const CEntityKey holes = HolesPlan({20}, {6});
    const CEntityKey data = MakePlan(kTypeDrillingDataPlan);
    SetParameter(data, kParamDrillingThroughHole, "true");
    Bind(data, kParamDetectHolesPlan, detect);
    Bind(data, kParamDrillingHoleShape, holes);
    const CEntityKey cycle =
        CyclePlan(data, plate.tessellation, {{kParamCycleDrillingDepth, "20"}});
    ASSERT_EQ(Run({data, m_planOfPlans, cycle}), kPlanCompleted)
        << ::testing::PrintToString(Lines(kLogError));
    const std::vector<CEntityKey> items = Output(data, kParamDrillingData);
    // The counterbore also goes right through, but its two-part profile differs from the one bound
    // here, so only the plain hole comes out.
    ASSERT_EQ(items.size(), 1u);
    {
        CEntityHolderR<CDrillingData> item(&Database(), items[0]);
        EXPECT_TRUE(item->throughHole) << "the detected flag comes through";
    }
    const std::vector<Points> plunges = Plunges(cycle);
    ASSERT_EQ(plunges.size(), 1u);
    ExpectPlunge(plunges[0], kThrough, kTop + 1, kTop - 20);
}

// Detection gives each depth of hole a shape of its own; a data plan
// without a hole shape of its own takes the detected holes of every shape
// (on its axis, through or blind as it asks), so one cycle drills them all.
TEST_F(DrillingCyclePlateTest, DataWithoutAHoleShapeTakesTheDetectedHolesOfEveryShape)
{
    const SHolePlatePlans plate = LoadHolePlate();
    const CEntityKey detect = MakePlan(kTypeDetectHolesPlan, plate.tessellation);
    ASSERT_EQ(Run({detect}), kPlanCompleted) << ::testing::PrintToString(Lines(kLogError));
    for (const bool through : {true, false}) {
        SCOPED_TRACE(through);
        const CEntityKey data = MakePlan(kTypeDrillingDataPlan);
        SetParameter(data, kParamDrillingThroughHole, through ? "true" : "false");
        Bind(data, kParamDetectHolesPlan, detect);
        ASSERT_EQ(Run({data}), kPlanCompleted) << ::testing::PrintToString(Lines(kLogError));
        std::vector<Cxyz<double>> tops;
        for (const CEntityKey item : Output(data, kParamDrillingData)) {
            CEntityHolderR<CDrillingData> hole(&Database(), item);
            EXPECT_EQ(hole->throughHole, through);
            tops.push_back({hole->position.x, hole->position.y, 0});
        }
        // The output order is not part of the check. Sorting by x, then y, lines the holes up with
        // the expected list, which has to be written in that order too.
        std::sort(tops.begin(), tops.end(), [](const Cxyz<double>& a, const Cxyz<double>& b) {
            return a.x < b.x || (a.x == b.x && a.y < b.y);
        });
        const std::vector<Cxyz<double>> expected =
            through ? std::vector<Cxyz<double>>{{HolePlate::kThroughCentre.x,
                                                 HolePlate::kThroughCentre.y, 0},
                                                {HolePlate::kCounterboreCentre.x,
                                                 HolePlate::kCounterboreCentre.y, 0}}
                    : std::vector<Cxyz<double>>{
                          {HolePlate::kBlindCentre.x, HolePlate::kBlindCentre.y, 0}};
        // Stops the test on a wrong count, because the loop below indexes both lists with one
        // counter.
        ASSERT_EQ(tops.size(), expected.size());
        for (std::size_t i = 0; i < tops.size(); ++i) {
            EXPECT_NEAR(tops[i].x, expected[i].x, 1e-6);
            EXPECT_NEAR(tops[i].y, expected[i].y, 1e-6);
        }
    }
}
