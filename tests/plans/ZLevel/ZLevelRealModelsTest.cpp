// Z-level plans run on the shared real meshes as a user runs them: the STL
// file read by the mesh reader, a boundary round the model, the plan's own
// defaults but for the tool and the levels. The written passes are judged by
// brute force against the file's triangles, never by the engine's numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Core/ValueList.h"
#include "Geometry/MsArray.h"
#include "Machining/Toolpath/PipeThinToolpath.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "MeshFiles/STLFile.h"
#include "Support/HeightfieldWindow.h"
#include "Support/PartGougeCheck.h"
#include "Support/TestTriangulatedSurfaces.h"
#include "Support/TestMeshes.h"
#include "Tessellation/TessToolpathKinds.h"
#include "plans/Framework/MachiningBaseFixture.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"
#include "plans/ZLevel/EvaZProfilePlan.h"

using namespace MachParam;

namespace {
namespace fs = std::filesystem;

using Texts = std::vector<std::pair<std::int32_t, CString>>;

// The triangles within reach of a cutter standing in a cell of an XY grid.
class CTriangleGrid
{
public:
    CTriangleGrid(std::vector<SPartTriangle> all, double reach) : triangles(std::move(all))
    {
        for (const SPartTriangle& t : triangles)
            for (const SCheckPoint& p : {t.a, t.b, t.c}) {
                x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
                y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
                z0 = std::min(z0, p.z), z1 = std::max(z1, p.z);
            }
        x0 -= reach, y0 -= reach, x1 += reach, y1 += reach;
        nx = static_cast<int>((x1 - x0) / kCell) + 1;
        ny = static_cast<int>((y1 - y0) / kCell) + 1;
        cells.resize(static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny));
        for (std::size_t k = 0; k < triangles.size(); ++k) {
            const SPartTriangle& t = triangles[k];
            FloatBox& b = boxes.emplace_back();
            for (const SCheckPoint& p : {t.a, t.b, t.c})
                b.Extend(Cxyz<float>{static_cast<float>(p.x), static_cast<float>(p.y),
                                     static_cast<float>(p.z)});
            const int i0 = Cell(std::min({t.a.x, t.b.x, t.c.x}) - reach, x0, nx);
            const int i1 = Cell(std::max({t.a.x, t.b.x, t.c.x}) + reach, x0, nx);
            const int j0 = Cell(std::min({t.a.y, t.b.y, t.c.y}) - reach, y0, ny);
            const int j1 = Cell(std::max({t.a.y, t.b.y, t.c.y}) + reach, y0, ny);
            for (int j = j0; j <= j1; ++j)
                for (int i = i0; i <= i1; ++i)
                    cells[static_cast<std::size_t>(j * nx + i)].push_back(k);
        }
    }

    // The least signed distance from the cutter at the tip to the triangles
    // within reach; infinity when none is.
    double Distance(const SCheckCutter& cutter, const SCheckPoint& tip) const
    {
        if (tip.x < x0 || tip.x > x1 || tip.y < y0 || tip.y > y1)
            return std::numeric_limits<double>::infinity();
        double best = std::numeric_limits<double>::infinity();
        for (const std::size_t k :
             cells[static_cast<std::size_t>(Cell(tip.y, y0, ny) * nx + Cell(tip.x, x0, nx))]) {
            // The gap between the boxes of the triangle and of the cutter
            // bounds their distance from below.
            const FloatBox& b = boxes[k];
            const double gx =
                std::max({0.0, b.xmin - (tip.x + cutter.radius), (tip.x - cutter.radius) - b.xmax});
            const double gy =
                std::max({0.0, b.ymin - (tip.y + cutter.radius), (tip.y - cutter.radius) - b.ymax});
            const double gz = std::max(0.0, tip.z - b.zmax);
            if (std::sqrt(gx * gx + gy * gy + gz * gz) > best)
                continue;
            best = std::min(best, CutterTriangleDistance(cutter, tip, triangles[k]));
        }
        return best;
    }

    std::vector<SPartTriangle> triangles;
    double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300, z0 = 1e300, z1 = -1e300;

private:
    static constexpr double kCell = 2.0;
    static int Cell(double v, double lo, int n)
    {
        return std::clamp(static_cast<int>((v - lo) / kCell), 0, n - 1);
    }
    int nx = 0, ny = 0;
    std::vector<std::vector<std::size_t>> cells;
    std::vector<FloatBox> boxes;
};

// One pass as written: its points (tip positions) and whether it closes.
struct SPass
{
    std::vector<SCheckPoint> points;
    bool closed = false;
};

// The written passes by level height.
using LevelPasses = std::map<double, std::vector<SPass>>;

struct SModelDatabase : SMachiningBaseDatabase
{
    bool Logged(const std::string& part)
    {
        for (const std::string& line : log.window.Texts())
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }
    std::size_t Count(const std::string& part)
    {
        std::size_t n = 0;
        for (const std::string& line : log.window.Texts())
            n += line.find(part) != std::string::npos ? 1 : 0;
        return n;
    }

    // The file read by the STL reader into a surface collection.
    CEntityKey LoadStl(const fs::path& path)
    {
        EntityList keys(false);
        CSTLFile file{CString(path.string().c_str())};
        if (!file.Load(database, keys, nullptr))
            throw std::runtime_error("cannot load " + path.string());
        return Surfaces(keys.Elements());
    }

    CEntityKey Surfaces(const std::vector<CEntityKey>& members)
    {
        CEntityKey key = kNoEntity;
        {
            CEntityHolderW<CTessSurfaceCollection> collection(&database, kTypeTessSurfaceCollection,
                                                              key);
            for (const CEntityKey member : members)
                collection->AddKey(member);
        }
        database.GetEntityStore().CommitEntity(key);
        return key;
    }

    // The cutting frags of the plan's output by level: the stretches of the
    // written passes that the linking reads.
    LevelPasses Passes(CEntityKey plan)
    {
        LevelPasses out;
        CEntityHolderR<CPlanBase> read(&database, plan);
        CEntityHolderR<CMachiningPassesCollection> passes(&database,
                                                          read->FindOutputKey(MachiningPasses));
        for (const CEntityKey member : passes->GetMembers().Elements()) {
            if (database.GetEntityStore().GetEntityType(member) != kTypeToolpathFrag)
                continue;
            CEntityHolderR<CToolpathFrag> frag(&database, member);
            CEntityHolderR<CTessToolpath> toolpath(&database, frag->toolpathKey);
            const FMsArray points(toolpath->points);
            FGridC grid(toolpath->passes[frag->passIndex]);
            const auto vertex = [&](std::uint64_t k) {
                const Cxyz<float> q = points.Point(GetGridPoint(grid, k).PointIndex());
                return SCheckPoint{q.x, q.y, q.z};
            };
            SPass p;
            p.closed = frag->closed;
            const std::uint64_t n = grid.count;
            if (frag->closed) {
                for (std::uint64_t k = 0; k < n; ++k)
                    p.points.push_back(vertex(k));
            } else {
                p.points.push_back(frag->start.point);
                std::uint64_t k = frag->start.index + 1;
                for (std::uint64_t guard = 0; guard < n && k != frag->end.index + 1; ++guard) {
                    if (k >= n)
                        k = 0;
                    if (k == frag->end.index + 1)
                        break;
                    p.points.push_back(vertex(k));
                    ++k;
                }
                p.points.push_back(frag->end.point);
            }
            out[static_cast<float>(toolpath->points.offset)].push_back(std::move(p));
        }
        return out;
    }
};

// The plan of the kind over the surfaces inside the box, a ball of the
// radius, levels from hi down to lo by step, and the further texts.
CEntityKey MakePlan(SModelDatabase& db, std::int32_t kind, CEntityKey surfaces,
                    const FloatBox& boundary, double radius, double hi, double lo, double step,
                    Texts texts)
{
    const auto text = [](double v) { return CString(std::to_string(v).c_str()); };
    texts.insert(texts.begin(), {{ToolCutterDiameter, text(2 * radius)},
                                 {ToolCornerRadius, text(radius)},
                                 {Tolerance, "0.01"},
                                 {Stepdown, text(step)},
                                 {PosZHi, text(hi)},
                                 {PosZLo, text(lo)}});
    return db.MakeKindPlan(kind, texts, db.MakeBoundaries({boundary}), surfaces);
}

SCheckCutter Ball(double radius, double clearance = 0)
{
    return {ECheckCutterShape::kBallNose, radius, clearance};
}

// Every point of every pass within the band [lo, hi] of signed distance from
// the model; answers the point furthest outside it, described, or empty.
std::string FirstPointOutside(const LevelPasses& levels, const CTriangleGrid& grid,
                              const SCheckCutter& cutter, double lo, double hi,
                              double sampleStep = 0)
{
    double worst = 0;
    std::string found;
    for (const auto& [z, passes] : levels)
        for (const SPass& pass : passes)
            for (std::size_t k = 0; k < pass.points.size(); ++k) {
                std::vector<SCheckPoint> samples{pass.points[k]};
                if (sampleStep > 0 && k + 1 < pass.points.size()) {
                    const SCheckPoint& a = pass.points[k];
                    const SCheckPoint& b = pass.points[k + 1];
                    const int n = static_cast<int>(
                        std::ceil(std::hypot(b.x - a.x, b.y - a.y, b.z - a.z) / sampleStep));
                    for (int i = 1; i < n; ++i)
                        samples.push_back(a + (b - a) * (static_cast<double>(i) / n));
                }
                for (const SCheckPoint& p : samples) {
                    const double d = grid.Distance(cutter, p);
                    const double outside =
                        std::isinf(d) ? (std::isinf(hi) ? 0.0 : 1e9) : std::max(lo - d, d - hi);
                    if (outside > worst) {
                        worst = outside;
                        found = "level " + std::to_string(z) + " point (" + std::to_string(p.x) +
                                ", " + std::to_string(p.y) + ", " + std::to_string(p.z) +
                                ") distance " + std::to_string(d);
                    }
                }
            }
    return found;
}

std::size_t ClosedCount(const std::vector<SPass>& passes)
{
    return static_cast<std::size_t>(
        std::count_if(passes.begin(), passes.end(), [](const SPass& p) { return p.closed; }));
}

// ---- mount_rush.stl with the boundary and ball of the user's run

constexpr const char* kRushMesh = "bench/mount_rush.stl";
const FloatBox kRushBoundary = SMachiningBaseDatabase::Box(-60, 65, -45, 40);
constexpr double kRushLevels[] = {-20, -15, -10, -5, 0};
constexpr std::size_t kRushLoops[] = {1, 2, 2, 3, 1};

struct SRush
{
    explicit SRush(const fs::path& mesh)
        : surfaces(db.LoadStl(mesh)), grid{ReadPartTriangles(mesh), 3.5}
    {
    }

    SModelDatabase db;
    CEntityKey surfaces;
    CTriangleGrid grid;

    CEntityKey Plan(Texts texts)
    {
        return MakePlan(db, kTypeWaterlinePassesPlan, surfaces, kRushBoundary, 3, 0, -20, 5,
                        std::move(texts));
    }
};

// The level of the user's run nearest z; inflexion avoidance moves the
// levels by up to 0.014.
std::size_t RushLevelIndex(double z)
{
    for (std::size_t i = 0; i < std::size(kRushLevels); ++i)
        if (std::abs(z - kRushLevels[i]) < 0.05)
            return i;
    return std::size(kRushLevels);
}

void ExpectRushLevels(const LevelPasses& levels)
{
    std::vector<std::size_t> found(std::size(kRushLevels), 0);
    for (const auto& [z, passes] : levels) {
        const std::size_t i = RushLevelIndex(z);
        ASSERT_LT(i, std::size(kRushLevels)) << "a pass at " << z;
        EXPECT_EQ(ClosedCount(passes), passes.size()) << "an open pass at " << z;
        found[i] += passes.size();
    }
    EXPECT_EQ(found, std::vector<std::size_t>(std::begin(kRushLoops), std::end(kRushLoops)));
}

TEST(ZLevelRealModels, MountRushWaterlinesAreTheTrueClosedLoopsTouchingTheModel)
{
    fs::path mesh;
    ASSERT_TEST_MESH(mesh, kRushMesh);
    for (const char* inflexion : {"false", "true"}) {
        SCOPED_TRACE(std::string("StepDownInflexionToleranceEnable ") + inflexion);
        SRush rush(mesh);
        const CEntityKey plan = rush.Plan({{StepDownInflexionToleranceEnable, inflexion}});
        {
            EvaWaterlinePassesPlan engine(rush.db.database, plan);
            EXPECT_TRUE(engine.Evaluate(nullptr));
        }
        EXPECT_FALSE(rush.db.Logged("Failed to"));
        EXPECT_FALSE(rush.db.Logged("have not gone to depth"));
        const LevelPasses levels = rush.db.Passes(plan);
        ExpectRushLevels(levels);
        EXPECT_EQ(FirstPointOutside(levels, rush.grid, Ball(3), -0.01, 0.01), "");
    }
}

TEST(ZLevelRealModels, MountRushWithoutResolvingAmbiguousCellsStaysOnTheModel)
{
    // The pinched loop is split into pieces: their number may differ, their
    // points may not leave the model's surface.
    fs::path mesh;
    ASSERT_TEST_MESH(mesh, kRushMesh);
    SRush rush(mesh);
    const CEntityKey plan = rush.Plan({{WeaveResolveAmbiguous, "false"}});
    {
        EvaWaterlinePassesPlan engine(rush.db.database, plan);
        EXPECT_TRUE(engine.Evaluate(nullptr));
    }
    const LevelPasses levels = rush.db.Passes(plan);
    std::vector<bool> present(std::size(kRushLevels), false);
    for (const auto& [z, passes] : levels) {
        ASSERT_LT(RushLevelIndex(z), std::size(kRushLevels)) << z;
        present[RushLevelIndex(z)] = true;
    }
    EXPECT_EQ(present, std::vector<bool>(std::size(kRushLevels), true));
    EXPECT_EQ(FirstPointOutside(levels, rush.grid, Ball(3), -0.01, 0.01), "");
}

// A waterline engine whose weave goes wrong at the levels the test picks.
class CFaultyWaterline : public EvaWaterlinePassesPlan
{
public:
    enum class EFault
    {
        kRaise,    // the weave raises its failure
        kReweave,  // the intervals are woven again after the crossings were made
    };
    CFaultyWaterline(CEntityDatabase& database, CEntityKey plan, EFault kind, double at)
        : EvaWaterlinePassesPlan(database, plan), fault(kind), level(at)
    {
    }
    void LevelWoven(CZLevelWeave& weave) override
    {
        if (std::abs(weave.LevelZ - level) > 0.05)
            return;
        if (fault == EFault::kRaise)
            ThrowSourceLocationException("Machining\\Weave", 41, kMsgGenericAlgorithmFailure);
        CPipeThinToolpath loops;
        weave.ExtractLoops(loops);
    }
    EFault fault;
    double level;
};

TEST(ZLevelRealModels, ALevelThatCannotBeComputedIsNamedAndWritesNothing)
{
    fs::path mesh;
    ASSERT_TEST_MESH(mesh, kRushMesh);
    struct SCase
    {
        CFaultyWaterline::EFault fault;
        double level;
    };
    // Re-weaving joins intervals under the crossings of -15 (the fault that
    // sent a pass across the model).
    for (const SCase& c : {SCase{CFaultyWaterline::EFault::kRaise, -10},
                           SCase{CFaultyWaterline::EFault::kReweave, -15}}) {
        SCOPED_TRACE(c.level);
        SRush rush(mesh);
        const CEntityKey plan = rush.Plan({{StepDownInflexionToleranceEnable, "false"}});
        {
            CFaultyWaterline engine(rush.db.database, plan, c.fault, c.level);
            EXPECT_TRUE(engine.Evaluate(nullptr));
        }
        char expected[64];
        std::snprintf(expected, sizeof expected, "Failed to create Z profile at Z level %f.",
                      c.level);
        EXPECT_EQ(rush.db.Count(expected), 1u);
        const LevelPasses levels = rush.db.Passes(plan);
        for (std::size_t i = 0; i < std::size(kRushLevels); ++i) {
            const auto at = levels.find(kRushLevels[i]);
            if (kRushLevels[i] == c.level) {
                EXPECT_EQ(at, levels.end());
            } else {
                ASSERT_NE(at, levels.end()) << kRushLevels[i];
                EXPECT_EQ(at->second.size(), kRushLoops[i]) << kRushLevels[i];
            }
        }
        EXPECT_EQ(FirstPointOutside(levels, rush.grid, Ball(3), -0.01, 0.01), "");
    }
}

// ---- a sphere by formula

TEST(ZLevelRealModels, SphereWaterlinesLieAtTheBallsDistanceFromTheCentre)
{
    // sphere.stl: radius 50 about (50, 50, 0). The facets lie inside the
    // true sphere by up to their chordal error, which the ball's centre
    // follows.
    const Cxyz<double> centre{50, 50, 0};
    constexpr double kSphere = 50, kBall = 3, kTolerance = 0.01;
    fs::path mesh;
    ASSERT_TEST_MESH(mesh, "models/sphere.stl");
    const std::vector<SPartTriangle> triangles = ReadPartTriangles(mesh);
    // The deepest point of a facet lies no deeper than its plane's distance
    // from the centre; its corners may be off the sphere either way. A
    // sliver's plane says nothing: its corners do.
    double chordal = 0;
    for (const SPartTriangle& t : triangles) {
        double off = 0;
        for (const SCheckPoint& p : {t.a, t.b, t.c})
            off =
                std::max(off, std::abs(std::hypot(p.x - centre.x, p.y - centre.y, p.z - centre.z) -
                                       kSphere));
        // The file's two facets of the square at z 0 under the sphere.
        if (off > 1)
            continue;
        chordal = std::max(chordal, off);
        const Cxyz<double> u = t.b - t.a, v = t.c - t.a;
        Cxyz<double> n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
        const double length = std::hypot(n.x, n.y, n.z);
        if (length > 1e-3) {
            const Cxyz<double> w = t.a - centre;
            chordal =
                std::max(chordal, kSphere - std::abs(w.x * n.x + w.y * n.y + w.z * n.z) / length);
        }
    }
    ASSERT_LT(chordal, 1.0);

    SModelDatabase db;
    const CEntityKey surfaces = db.LoadStl(mesh);
    const CEntityKey plan = MakePlan(db, kTypeWaterlinePassesPlan, surfaces,
                                     SMachiningBaseDatabase::Box(-20, 120, -20, 120), kBall, 45, 0,
                                     5, {{StepDownInflexionToleranceEnable, "false"}});
    {
        EvaWaterlinePassesPlan engine(db.database, plan);
        EXPECT_TRUE(engine.Evaluate(nullptr));
    }
    const LevelPasses levels = db.Passes(plan);
    ASSERT_EQ(levels.size(), 10u);
    double worst = 0;
    for (const auto& [z, passes] : levels) {
        SCOPED_TRACE(z);
        ASSERT_EQ(passes.size(), 1u);
        EXPECT_TRUE(passes[0].closed);
        const double rho =
            std::sqrt((kSphere + kBall) * (kSphere + kBall) - (z + kBall) * (z + kBall));
        for (const SCheckPoint& p : passes[0].points)
            worst = std::max(worst, std::abs(std::hypot(p.x - centre.x, p.y - centre.y) - rho) -
                                        (kTolerance + chordal) * (kSphere + kBall) / rho);
    }
    // The bound on the radius in 3D is the tolerance and the chordal error;
    // across the axis it grows by the slope of the level's circle.
    EXPECT_LE(worst, 0.0);
}

// ---- the other shared meshes and the generated heightfield

struct SMeshCase
{
    const char* name;
    double radius;
    double hi, lo, step;
    double margin;  // of the boundary round the model's box
};

const SMeshCase kMeshes[] = {
    {"models/30sphere.stl", 1.5, 25, -25, 10, 5},
    {"models/carpet2.stl", 2.5, 4, -8, 2, 5},
    {"models/sphere2.stl", 0.5, 18, -2, 4, 2},
};

bool NearBoundary(const SCheckPoint& p, const FloatBox& b, double band)
{
    return p.x < b.xmin + band || p.x > b.xmax - band || p.y < b.ymin + band || p.y > b.ymax - band;
}

struct SModelRun
{
    SModelDatabase db;
    CEntityKey surfaces = kNoEntity;
    std::unique_ptr<CTriangleGrid> grid;
    FloatBox boundary{};
    double radius = 0, hi = 0, lo = 0, step = 0;
    std::string name;
};

std::vector<std::unique_ptr<SModelRun>> ModelRuns()
{
    std::vector<std::unique_ptr<SModelRun>> runs;
    const auto finish = [&](std::unique_ptr<SModelRun> run, double margin) {
        const CTriangleGrid& g = *run->grid;
        run->boundary = SMachiningBaseDatabase::Box(
            static_cast<float>(g.x0 + 4 - margin), static_cast<float>(g.x1 - 4 + margin),
            static_cast<float>(g.y0 + 4 - margin), static_cast<float>(g.y1 - 4 + margin));
        runs.push_back(std::move(run));
    };
    for (const SMeshCase& c : kMeshes) {
        const STestMesh mesh = FindTestMesh(c.name);
        if (!mesh.path)
            continue;
        auto run = std::make_unique<SModelRun>();
        run->name = c.name;
        run->surfaces = run->db.LoadStl(*mesh.path);
        run->grid = std::make_unique<CTriangleGrid>(ReadPartTriangles(*mesh.path), 4);
        run->radius = c.radius, run->hi = c.hi, run->lo = c.lo, run->step = c.step;
        finish(std::move(run), c.margin);
    }
    {
        SHeightfieldWindow window;
        auto run = std::make_unique<SModelRun>();
        run->name = "heightfield";
        run->surfaces = run->db.Surfaces(
            {MakeTriangulatedSurface(run->db.database, window.vertices, {window.words})});
        run->grid = std::make_unique<CTriangleGrid>(window.triangles, 4);
        run->radius = 3;
        // The window's cut edges stay out of the ball's reach inside the
        // boundary; the levels span the heights within it.
        finish(std::move(run), -6);
        SModelRun& last = *runs.back();
        const SHeightfieldWindow::SLevels levels = window.Levels(
            last.boundary.xmin, last.boundary.xmax, last.boundary.ymin, last.boundary.ymax);
        last.hi = levels.hi, last.lo = levels.lo, last.step = levels.step;
    }
    return runs;
}

// Where the real meshes of the runs (or the one named) were looked for and
// not found, a line each.
std::string MissingMeshes(const char* only = nullptr)
{
    std::string missing;
    for (const SMeshCase& c : kMeshes)
        if (!only || std::string(only) == c.name)
            if (const STestMesh mesh = FindTestMesh(c.name); !mesh.path)
                missing += mesh.missing + "\n";
    return missing;
}

// The heights a run without inflexion avoidance steps through.
std::vector<double> ExpectedLevels(const SModelRun& run)
{
    std::vector<double> levels;
    for (double z = run.hi; z > run.lo - 1e-6; z -= run.step)
        levels.push_back(static_cast<float>(z));
    std::sort(levels.begin(), levels.end());
    return levels;
}

TEST(ZLevelRealModels, WaterlinesOfTheSharedMeshesKeepEveryLevelAndStayOnTheModel)
{
    for (const auto& run : ModelRuns()) {
        SCOPED_TRACE(run->name);
        const CEntityKey plan =
            MakePlan(run->db, kTypeWaterlinePassesPlan, run->surfaces, run->boundary, run->radius,
                     run->hi, run->lo, run->step,
                     {{StepDownInflexionToleranceEnable, "false"}, {StepDownEvenLastSteps, "0"}});
        {
            EvaWaterlinePassesPlan engine(run->db.database, plan);
            EXPECT_TRUE(engine.Evaluate(nullptr));
        }
        EXPECT_FALSE(run->db.Logged("Failed to"));
        const LevelPasses levels = run->db.Passes(plan);
        std::vector<double> found;
        for (const auto& [z, passes] : levels) {
            found.push_back(z);
            // A pass may open only where the cutter leaves the model at the
            // boundary.
            for (const SPass& pass : passes)
                if (!pass.closed) {
                    EXPECT_TRUE(NearBoundary(pass.points.front(), run->boundary, run->radius + 1))
                        << z;
                    EXPECT_TRUE(NearBoundary(pass.points.back(), run->boundary, run->radius + 1))
                        << z;
                }
        }
        EXPECT_EQ(found, ExpectedLevels(*run));
        EXPECT_EQ(FirstPointOutside(levels, *run->grid, Ball(run->radius), -0.011,
                                    std::numeric_limits<double>::infinity()),
                  "");
    }
    if (const std::string missing = MissingMeshes(); !missing.empty())
        GTEST_SKIP() << missing;
}

// The area-clearance kinds with 0.5 left on the model: every point of their
// passes, and every 0.25 mm between, keeps its distance from the model less
// the kind's machining tolerance; answers the worst point outside that
// distance for each run. atTolerance names the one run of area clearance
// alone machining to the plan's tolerance.
void RunAreaKinds(bool checkLevels, bool checkThickness, const char* atTolerance = nullptr)
{
    constexpr double kThickness = 0.5, kTolerance = 0.01;
    const std::vector<std::int32_t> kinds =
        atTolerance ? std::vector<std::int32_t>{kTypeAreaClearancePassesPlan}
                    : std::vector<std::int32_t>{kTypeAreaClearancePassesPlan,
                                                kTypeHorizontalAreaPassesPlan};
    std::size_t runs = 0;
    for (const std::int32_t kind : kinds) {
        // Area clearance roughs: its machining tolerance, which spaces the
        // fibres whose chords bound each level, is by default the larger of
        // the tolerance and a third of the thickness. The horizontal area
        // machines to the tolerance itself.
        const double machining = kind == kTypeAreaClearancePassesPlan && !atTolerance
                                     ? std::max(kTolerance, kThickness / 3)
                                     : kTolerance;
        for (const auto& run : ModelRuns()) {
            if (atTolerance && run->name != atTolerance)
                continue;
            ++runs;
            SCOPED_TRACE(run->name + " kind " + std::to_string(kind));
            Texts texts{{StepDownInflexionToleranceEnable, "false"},
                        {StepDownEvenLastSteps, "0"},
                        {ToolThickness, "0.5"}};
            if (atTolerance)
                texts.emplace_back(StepMachTolerance, "0.01");
            const CEntityKey plan =
                MakePlan(run->db, kind, run->surfaces, run->boundary, run->radius, run->hi, run->lo,
                         run->step, std::move(texts));
            if (kind == kTypeAreaClearancePassesPlan) {
                EvaAreaClearancePlan engine(run->db.database, plan);
                EXPECT_TRUE(engine.Evaluate(nullptr));
            } else {
                EvaHorizontalAreaClearancePlan engine(run->db.database, plan);
                EXPECT_TRUE(engine.Evaluate(nullptr));
            }
            EXPECT_FALSE(run->db.Logged("Failed to"));
            const LevelPasses levels = run->db.Passes(plan);
            // The horizontal area cuts only the model's flats.
            if (checkLevels && kind == kTypeAreaClearancePassesPlan) {
                std::vector<double> found;
                for (const auto& entry : levels)
                    found.push_back(entry.first);
                EXPECT_EQ(found, ExpectedLevels(*run));
            }
            if (checkThickness) {
                EXPECT_EQ(FirstPointOutside(levels, *run->grid, Ball(run->radius),
                                            kThickness - machining,
                                            std::numeric_limits<double>::infinity(), 0.25),
                          "");
            }
        }
    }
    const std::string missing = MissingMeshes(atTolerance);
    EXPECT_TRUE(runs > 0 || !missing.empty());
    if (!missing.empty())
        GTEST_SKIP() << missing;
}

TEST(ZLevelRealModels, AreaClearanceComputesEveryLevelOfTheSharedMeshes)
{
    RunAreaKinds(true, false);
}

TEST(ZLevelRealModels, AreaClearanceLeavesItsThicknessOnTheSharedMeshes)
{
    RunAreaKinds(false, true);
}

// The offsets of each level keep the thickness to the plan's tolerance once
// the fibres are laid for it, narrow regions and necks included. One mesh a
// test: each is checked at its finest.
class ZLevelRealModelsAtTolerance : public ::testing::TestWithParam<const char*>
{
};

TEST_P(ZLevelRealModelsAtTolerance, AreaClearanceLeavesItsThickness)
{
    RunAreaKinds(true, true, GetParam());
}

INSTANTIATE_TEST_SUITE_P(SharedMeshes, ZLevelRealModelsAtTolerance,
                         ::testing::Values("models/30sphere.stl", "models/carpet2.stl",
                                           "models/sphere2.stl", "heightfield"));
}  // namespace
