// The drop-cutter benchmarks time EvaBoxSet::DropCutter on a set built as
// they build it; this holds them to what the raster passes plan writes, so
// that a faster kernel in the benchmark is a faster plan and not another
// computation.
#include <gtest/gtest.h>

#include <cmath>

#include "Core/LiveWorkUnit.h"
#include "Display/DisplayFixtures.h"
#include "Machining/BoxSet/EvaBoxSet.h"
#include "Support/GeneratedHeightfield.h"
#include "Tessellation/TessSurfaceCollection.h"
#include "plans/Pattern/EvaLinearPassesPlan.h"
#include "plans/Pattern/PatternFixture.h"

using namespace MachParam;

TEST(RasterKernelAgreement, WrittenHeightsAreTheBenchmarkKernelsDrops)
{
    SPatternDatabase db;
    const SHeightfieldMesh mesh = SHeightfield(kHeightfieldSeed).Mesh();
    const CEntityKey surface = MakeTriangulatedSurface(db.database, mesh.vertices, {mesh.words});
    const CEntityKey surfaces =
        MakeCollection<CTessSurfaceCollection>(db.database, {surface}, kTypeTessSurfaceCollection);
    // A corner of the surface with a bump's flank in it; each move written
    // alone, so that every written point is a drop of the plan.
    const CEntityKey plan =
        db.MakeBallPlan(5124,
                        {{MachStepover, "1"},
                         {kParamRasterAngle, "0"},
                         {ToolThickness, "0"},
                         {ThinCurveTolerance, "0"},
                         {ThinSegmentLengthMin, "0"}},
                        db.MakeBoundaries({SPatternDatabase::Box(100, 140, 100, 140)}), surfaces);
    {
        EvaRasterPassesPlan engine(db.database, plan);
        LiveWorkUnit unit;
        ASSERT_TRUE(engine.Evaluate(&unit));
    }
    std::vector<Cxyz<double>> written;
    for (const SWrittenPass& pass : db.Read(plan).passes)
        written.insert(written.end(), pass.points.begin(), pass.points.end());
    ASSERT_GE(written.size(), 1000u);

    // The kernel as the benchmarks build it, each drop rising from the
    // set's floor (a drop starting above the surface stays where it starts).
    FloatBox box = mesh.box;
    box.xmin -= 5, box.xmax += 5, box.ymin -= 5, box.ymax += 5, box.zmin -= 5, box.zmax += 5;
    EvaBoxSet set(db.database, surfaces, Quaternion{0, 0, 0, 1}, 0);
    set.BuildForCutter(box.zmin, 3, 3, box, 1.0f);
    ASSERT_TRUE(set.built);
    CCutter cutter;
    cutter.InitFromRadii(3, 3);
    int differing = 0;
    for (std::size_t k = 0; k < 1000; ++k) {
        const Cxyz<double>& p = written[k * written.size() / 1000];
        const double z = set.DropCutter(p.x, p.y, set.baseZ, cutter).tip.z;
        if (std::abs(z - p.z) > 1e-4 && ++differing <= 5)
            ADD_FAILURE() << "at " << p.x << ", " << p.y << ": written " << p.z << ", dropped "
                          << z;
    }
    EXPECT_EQ(differing, 0);
}

// A raster whose drops also drop again from the set's floor: the plan starts
// each drop where the contacts just found hold the cutter, and that start
// must change neither the tip nor the contact it reports.
class CFloorCheckedRaster : public EvaRasterPassesPlan
{
public:
    using EvaRasterPassesPlan::EvaRasterPassesPlan;

    int checked = 0;
    int differing = 0;

private:
    CSCutL Drop(const Cxy<double>& at) override
    {
        const CSCutL lifted = EvaRasterPassesPlan::Drop(at);
        const SCutterLocation floor = DropCutterAt(at, Surfaces().baseZ);
        ++checked;
        if (floor.tip.z != lifted.position.z ||
            floor.contact.direction != lifted.contact.direction ||
            floor.contact.code != lifted.contact.code) {
            if (++differing <= 5)
                ADD_FAILURE() << "at " << at.x << ", " << at.y << ": " << lifted.position.z
                              << " from the lifted start, " << floor.tip.z << " from the floor";
        }
        return lifted;
    }
};

TEST(RasterKernelAgreement, DropsFromTheRecentContactsAreTheDropsFromTheFloor)
{
    struct SCase
    {
        const char* name;
        const char* corner;
    };
    // Cutters of diameter 6: a ball, a bull-nose (a corner with a flat part)
    // and a flat end, each touching facets, edges and vertices its own way.
    const SCase cases[] = {{"ball", "3"}, {"bull-nose", "1"}, {"flat", "0"}};
    SPatternDatabase db;
    const SHeightfieldMesh mesh = SHeightfield(kHeightfieldSeed).Mesh();
    const CEntityKey surface = MakeTriangulatedSurface(db.database, mesh.vertices, {mesh.words});
    const CEntityKey surfaces =
        MakeCollection<CTessSurfaceCollection>(db.database, {surface}, kTypeTessSurfaceCollection);
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CEntityKey plan = db.MakeBallPlan(
            5124,
            {{kParamToolCornerRadius, c.corner}, {MachStepover, "0.5"}, {kParamRasterAngle, "30"}},
            db.MakeBoundaries({SPatternDatabase::Box(100, 130, 100, 130)}), surfaces);
        CFloorCheckedRaster engine(db.database, plan);
        LiveWorkUnit unit;
        ASSERT_TRUE(engine.Evaluate(&unit));
        EXPECT_GT(engine.checked, 1000);
        EXPECT_EQ(engine.differing, 0);
    }
}
