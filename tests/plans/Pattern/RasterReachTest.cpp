#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "Core/LiveWorkUnit.h"
#include "Support/PartGougeCheck.h"
#include "Support/TestTriangulatedSurfaces.h"
#include "plans/Pattern/EvaLinearPassesPlan.h"
#include "plans/Pattern/PatternFixture.h"

using namespace MachParam;

// Raster passes inside boundaries that reach far beyond the model: the
// passes there touch nothing, so what lies within the model's reach must be
// what a boundary close about the model gives.

namespace {
namespace fs = std::filesystem;

const fs::path kInsert =
    fs::path(KAVREL_TEST_DATA).parent_path().parent_path() / "examples/parts/insert.stl";

// The facets welded into one triangle list, equal corners one vertex.
CEntityKey MeshSurfaces(SPatternDatabase& db, const std::vector<SPartTriangle>& facets)
{
    std::vector<Cxyz<float>> vertices;
    std::vector<std::uint32_t> words;
    std::map<std::tuple<float, float, float>, std::uint32_t> index;
    for (const SPartTriangle& t : facets)
        for (const SCheckPoint& p : {t.a, t.b, t.c}) {
            const Cxyz<float> q{static_cast<float>(p.x), static_cast<float>(p.y),
                                static_cast<float>(p.z)};
            const auto [at, added] =
                index.try_emplace({q.x, q.y, q.z}, static_cast<std::uint32_t>(vertices.size()));
            if (added)
                vertices.push_back(q);
            words.push_back(words.empty() ? FacetRunStart(kRunTriangleList, at->second)
                                          : at->second);
        }
    const CEntityKey surface = MakeTriangulatedSurface(db.database, vertices, {words});
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<CTessSurfaceCollection> collection(&db.database, kTypeTessSurfaceCollection,
                                                          key);
        collection->AddKey(surface);
    }
    db.database.GetEntityStore().CommitEntity(key);
    return key;
}

struct SRasterRun
{
    SPatternOutput out;
    std::uint64_t drops = 0;
    double tolerance = 0;
};

// The ball of radius 3 over the surfaces inside the square of half side h
// about the origin, stepover 2, so that both squares below put their lines
// on the same even y.
SRasterRun RunInsideSquare(SPatternDatabase& db, CEntityKey surfaces, double h)
{
    const auto f = static_cast<float>(h);
    const CEntityKey plan =
        db.MakeBallPlan(5124, {{MachStepover, "2"}, {kParamRasterAngle, "0"}},
                        db.MakeBoundaries({SMachiningBaseDatabase::Box(-f, f, -f, f)}), surfaces);
    EvaRasterPassesPlan engine(db.database, plan);
    LiveWorkUnit unit;
    EXPECT_TRUE(engine.Evaluate(&unit));
    return {db.Read(plan), engine.DropCount(), engine.StepControl().machTolerance};
}

using SSegment = std::pair<Cxyz<double>, Cxyz<double>>;

double DistanceToSegment(const Cxyz<double>& p, const SSegment& s)
{
    const Cxyz<double>& a = s.first;
    const double dx = s.second.x - a.x, dy = s.second.y - a.y, dz = s.second.z - a.z;
    const double l2 = dx * dx + dy * dy + dz * dz;
    const double t =
        l2 == 0
            ? 0
            : std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy + (p.z - a.z) * dz) / l2, 0.0, 1.0);
    return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy, p.z - a.z - t * dz);
}

// The moves of the passes on one line, each cut to |x| <= h, joined where
// one pass ends and the next starts: a pass ends where the cutter goes down
// a wall, and where on the wall depends on the samples.
std::vector<SSegment> MovesWithin(const std::vector<const SWrittenPass*>& passes, double h)
{
    std::vector<Cxyz<double>> points;
    for (const SWrittenPass* pass : passes)
        points.insert(points.end(), pass->points.begin(), pass->points.end());
    std::vector<SSegment> out;
    for (std::size_t k = 1; k < points.size(); ++k) {
        const Cxyz<double>& a = points[k - 1];
        const Cxyz<double>& b = points[k];
        double lo = 0, hi = 1;
        if (a.x != b.x) {
            const double t0 = (-h - a.x) / (b.x - a.x), t1 = (h - a.x) / (b.x - a.x);
            lo = std::max(lo, std::min(t0, t1));
            hi = std::min(hi, std::max(t0, t1));
        } else if (std::abs(a.x) > h) {
            continue;
        }
        if (lo > hi)
            continue;
        auto at = [&](double t) {
            return Cxyz<double>{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y),
                                a.z + t * (b.z - a.z)};
        };
        out.emplace_back(at(lo), at(hi));
    }
    return out;
}

// The farthest any point of the moves from, sampled every 0.05 mm, lies from
// the moves to.
double FarthestFrom(const std::vector<SSegment>& from, const std::vector<SSegment>& to)
{
    double worst = 0;
    for (const SSegment& s : from) {
        const double length =
            std::hypot(s.second.x - s.first.x, s.second.y - s.first.y, s.second.z - s.first.z);
        const int steps = std::max(1, static_cast<int>(std::ceil(length / 0.05)));
        for (int i = 0; i <= steps; ++i) {
            const double t = static_cast<double>(i) / steps;
            const Cxyz<double> p{s.first.x + t * (s.second.x - s.first.x),
                                 s.first.y + t * (s.second.y - s.first.y),
                                 s.first.z + t * (s.second.z - s.first.z)};
            double best = INFINITY;
            for (const SSegment& q : to)
                best = std::min(best, DistanceToSegment(p, q));
            worst = std::max(worst, best);
        }
    }
    return worst;
}

// The passes by the y of their line.
std::map<long, std::vector<const SWrittenPass*>> ByLine(const SPatternOutput& out)
{
    std::map<long, std::vector<const SWrittenPass*>> lines;
    for (const SWrittenPass& pass : out.passes)
        lines[std::lround(pass.points.front().y)].push_back(&pass);
    return lines;
}

TEST(EvaRasterPassesPlan, ABoundaryFarBeyondTheModelCutsWhatACloseOneCuts)
{
    ASSERT_TRUE(fs::exists(kInsert)) << kInsert;
    const std::vector<SPartTriangle> insert = ReadPartTriangles(kInsert);
    SPatternDatabase db;
    const CEntityKey surfaces = MeshSurfaces(db, insert);
    const SRasterRun close = RunInsideSquare(db, surfaces, 62);
    const SRasterRun wide = RunInsideSquare(db, surfaces, 1000);

    // The drops go where the ball can reach the insert (120 x 80 mm), not
    // over the wide square, 260 times the close one's area; the few more are
    // the walls the wide passes go down beside the insert.
    EXPECT_LT(static_cast<double>(wide.drops), 1.5 * static_cast<double>(close.drops));

    const auto closeLines = ByLine(close.out);
    const auto wideLines = ByLine(wide.out);
    // Lines that touch nothing write nothing, near the insert or far.
    ASSERT_EQ(closeLines.size(), 43u);
    ASSERT_EQ(wideLines.size(), closeLines.size());
    double floor = INFINITY;
    for (const SWrittenPass& pass : wide.out.passes)
        for (const Cxyz<double>& p : pass.points)
            floor = std::min(floor, p.z);
    EXPECT_LT(floor, 0);
    for (const auto& [y, passes] : wideLines) {
        SCOPED_TRACE(y);
        ASSERT_EQ(closeLines.count(y), 1u);
        // Out of the ball's reach the wide passes run flat on the floor.
        for (const SWrittenPass* pass : passes)
            for (const Cxyz<double>& p : pass->points)
                if (std::abs(p.x) > 63.1) {
                    EXPECT_EQ(p.z, floor) << "x " << p.x;
                }
        // Either keeps the tolerance of the same surface, so they keep twice
        // it of each other, and the float rounding of their points.
        const std::vector<SSegment> within = MovesWithin(passes, 62);
        const std::vector<SSegment> other = MovesWithin(closeLines.at(y), 62);
        const double bound = 2 * close.tolerance + 1e-4;
        EXPECT_LE(FarthestFrom(within, other), bound);
        EXPECT_LE(FarthestFrom(other, within), bound);
    }
}

TEST(EvaRasterPassesPlan, FacetsWithCornersThatAreNoNumbersAreMetOnlyWhereFinite)
{
    for (const float bad :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(bad);
        // A plane at 0 under two facets that each have one corner not
        // finite; their finite edge from (5, 5) to (6, 6) lies at 1.
        std::vector<SPartTriangle> facets;
        for (int i = 0; i < 10; ++i)
            for (int j = 0; j < 10; ++j) {
                const double x = 2 * i, y = 2 * j;
                facets.push_back({{x, y, 0}, {x + 2, y, 0}, {x + 2, y + 2, 0}});
                facets.push_back({{x, y, 0}, {x + 2, y + 2, 0}, {x, y + 2, 0}});
            }
        facets.push_back({{5, 5, 1}, {6, 5, bad}, {6, 6, 1}});
        facets.push_back({{bad, 5, 1}, {5, 5, 1}, {6, 6, 1}});
        SPatternDatabase db;
        const CEntityKey plan =
            db.MakeBallPlan(5124, {{MachStepover, "1"}},
                            db.MakeBoundaries({SMachiningBaseDatabase::Box(0, 20, 0, 20)}),
                            MeshSurfaces(db, facets));
        EvaRasterPassesPlan engine(db.database, plan);
        LiveWorkUnit unit;
        ASSERT_TRUE(engine.Evaluate(&unit));
        const double tolerance = engine.StepControl().machTolerance + 1e-4;
        const SPatternOutput out = db.Read(plan);
        EXPECT_EQ(out.passes.size(), 19u);
        double highest = -INFINITY;
        for (const SWrittenPass& pass : out.passes)
            for (const Cxyz<double>& p : pass.points) {
                ASSERT_TRUE(std::isfinite(p.z)) << p.x << ", " << p.y;
                EXPECT_GE(p.z, -tolerance);
                highest = std::max(highest, p.z);
            }
        // The ball rides over the finite edge: up to its height, not past it.
        EXPECT_GT(highest, 0.5);
        EXPECT_LE(highest, 1 + tolerance);
    }
}
}  // namespace
