#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "Core/LiveWorkUnit.h"
#include "Machining/BoxSet/EvaBoxSet.h"
#include "Support/TestTriangulatedSurfaces.h"
#include "plans/Pattern/EvaLinearPassesPlan.h"
#include "plans/Pattern/PatternFixture.h"

using namespace MachParam;

namespace {
// A closed sphere of radius 30 about (-6, -1, 0) in 60 slices and 30
// stacks, one vertex row on the plane y = -1, as meshes of real spheres
// come.
CEntityKey SphereSurface(SPatternDatabase& db)
{
    constexpr int kSlices = 60, kStacks = 30;
    constexpr double kRadius = 30;
    std::vector<Cxyz<float>> vertices;
    const auto index = [](int stack, int slice) {
        return static_cast<std::uint32_t>(stack * kSlices + slice % kSlices);
    };
    for (int stack = 0; stack <= kStacks; ++stack) {
        const double polar = std::numbers::pi * stack / kStacks;
        for (int slice = 0; slice < kSlices; ++slice) {
            const double azimuth = 2 * std::numbers::pi * slice / kSlices;
            vertices.push_back(
                {static_cast<float>(-6 + kRadius * std::sin(polar) * std::cos(azimuth)),
                 static_cast<float>(-1 + kRadius * std::sin(polar) * std::sin(azimuth)),
                 static_cast<float>(kRadius * std::cos(polar))});
        }
    }
    std::vector<std::uint32_t> corners;
    for (int stack = 0; stack < kStacks; ++stack)
        for (int slice = 0; slice < kSlices; ++slice) {
            const std::uint32_t a = index(stack, slice), b = index(stack + 1, slice);
            const std::uint32_t c = index(stack + 1, slice + 1), d = index(stack, slice + 1);
            corners.insert(corners.end(), {a, b, c, a, c, d});
        }
    std::vector<std::uint32_t> words;
    for (const std::uint32_t corner : corners)
        words.push_back(words.empty() ? FacetRunStart(kRunTriangleList, corner) : corner);
    const CEntityKey surface = MakeTriangulatedSurface(db.database, vertices, {words});
    CEntityKey collection = kNoEntity;
    {
        CEntityHolderW<CTessSurfaceCollection> holder(&db.database, kTypeTessSurfaceCollection,
                                                      collection);
        holder->AddKey(surface);
    }
    db.database.GetEntityStore().CommitEntity(collection);
    return collection;
}
}  // namespace

// Smoothing may round the facets off for the cutter, but never lets it sink
// below them: the facets are the model, and a patch that dips under them
// (near a smoothed corner, or across a concave stretch) would cut into it or
// let the cutter fall through to the far side.
TEST(SmoothedDrop, NeverLandsBelowTheFacets)
{
    SPatternDatabase db;
    const CEntityKey sphere = SphereSurface(db);
    const CEntityKey boundaries =
        db.MakeBoundaries({SMachiningBaseDatabase::Box(-38, 26, -33, 31)});
    const auto plan = [&](const char* smoothing) {
        return db.MakeBallPlan(5124,
                               {{kParamToolCutterDiameter, "2.6"},
                                {ToolShaftRadius, "1.3"},
                                {kParamToolCornerRadius, "1.3"},
                                {MachStepover, "1.3"},
                                {PosSmoothEnabled, smoothing}},
                               boundaries, sphere);
    };
    EvaRasterPassesPlan smoothed(db.database, plan("true"));
    EvaRasterPassesPlan plain(db.database, plan("false"));
    LiveWorkUnit unit;
    smoothed.PrepareModel(unit);
    plain.PrepareModel(unit);
    // Below float spacing of the facets' coordinates at 30 mm, as the two
    // drops read the same facets.
    constexpr double kSame = 1e-5;  // mm
    int below = 0;
    for (const double y : {-1.0, -1.001, -0.5, 4.2})
        for (double x = -34; x <= 22; x += 0.0125) {
            const double onSmoothed =
                smoothed.Surfaces()
                    .DropCutter(x, y, smoothed.Surfaces().baseZ, smoothed.GetCutter())
                    .tip.z;
            const double onPlain =
                plain.Surfaces().DropCutter(x, y, plain.Surfaces().baseZ, plain.GetCutter()).tip.z;
            if (onSmoothed < onPlain - kSame && ++below <= 5)
                ADD_FAILURE() << "at (" << x << ", " << y << ") the smoothed drop lands at "
                              << onSmoothed << ", below the facets' " << onPlain;
        }
    EXPECT_EQ(below, 0);
}
