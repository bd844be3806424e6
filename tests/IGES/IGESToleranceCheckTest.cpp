// The meshes of IGES faces against the exact surfaces, measured here and not
// by the triangulator: within the tolerance, or the run said it was not and
// by how much.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "IGESSurfaceCheck.h"
#include "IGESTestFiles.h"
#include "Support/FaceTriangulation.h"
#include "Support/MeshDeviation.h"

namespace {

struct SExactFace
{
    const char* name;
    std::vector<SIGESTestEntry> entries;
    std::function<double(const Cxyz<double>&)> distance;  // to the exact surface, mm
};

// Torus about z, radii major and minor.
double TorusDistance(const Cxyz<double>& p, double major, double minor)
{
    return std::abs(std::hypot(std::hypot(p.x, p.y) - major, p.z) - minor);
}

TEST(IGESFaceMeshes, StayWithinTheToleranceOfTheExactSurfaceOrSaySo)
{
    const SExactFace faces[] = {
        {"a trimmed B-spline torus", TrimmedTorusEntries(60, 15),
         [](const Cxyz<double>& p) { return TorusDistance(p, 60, 15); }},
        {"a small B-spline torus", TrimmedTorusEntries(8, 3),
         [](const Cxyz<double>& p) { return TorusDistance(p, 8, 3); }},
        {"a B-spline patch trimmed by a circle", TrimmedCircleEntries(),
         [](const Cxyz<double>& p) { return std::abs(p.z); }},
    };
    for (const SExactFace& face : faces) {
        SCOPED_TRACE(face.name);
        SIGESLoadFixture load;
        ASSERT_EQ(load.Load(BuildIGES(face.entries, "\r\n", MillimetreGlobal())), kIGESLoaded);
        const CEntityKey key = LoadedKeysOfType(load, 144).at(0);
        for (const double tolerance : {0.01, 0.001}) {
            SCOPED_TRACE(tolerance);
            const std::size_t warnedBefore = load.LinesWith("is too large").size();
            Triangulator triangulator;
            ASSERT_TRUE(TriangulateFaceMesh(triangulator, load.log.database,
                                            TrimmedEvaluator(load.log.database, key), tolerance));
            const double deviation =
                SampledFacetDeviation(triangulator.ResultMesh(), face.distance, true);
            // The sampled points of a facet lie on it, not at the checker's
            // own points: a hair over the tolerance is the sampling's.
            constexpr double kFloatSlack = 1e-6;  // mm
            if (!triangulator.Approximate) {
                EXPECT_LE(deviation, tolerance + kFloatSlack);
                continue;
            }
            EXPECT_EQ(load.LinesWith("is too large").size(), warnedBefore + 1);
            EXPECT_LE(deviation, triangulator.KeptTolerance + kFloatSlack);
        }
    }
}

}  // namespace
