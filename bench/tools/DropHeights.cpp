// Writes or compares the tip heights and contacts of the drop-cutter raster
// of DropCutterBench (../shared/bench/mount_rush.stl, 859 x 432 points at
// 0.1 mm, ball 6, flat 6 and bull-nose 6 r1) and the moves of the raster
// passes plan of BM_InsertFineRaster (examples/parts/insert.stl, run from
// the project's root), so that a change to the kernels can be held to what
// they gave before it:
//   DropHeights write FILE     the heights and the moves, raw doubles
//   DropHeights compare FILE   the largest change against FILE of each; exit
//                              status 1 when a height moves by more than
//                              1e-9 mm, a move by more than 1e-6 mm, a
//                              contact names another point or facet, or the
//                              moves are not as many
// With "models" after the command, the moves instead are those of raster
// passes at angles 0 and 45 over mount_rush.stl and every model of
// ../shared/models, each at the sizes the strategy matrix gives its model:
// a ball of the diagonal / 40, stepover half that, tolerance the diagonal
// / 20,000, inside the model's box grown by the ball's diameter.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "Core/LiveWorkUnit.h"
#include "Machining/BoxSet/EvaBoxSet.h"
#include "Machining/BoxSet/ToolDropPos.h"
#include "MountRushBoxSet.h"
#include "RasterReachModel.h"
#include "StlMesh.h"
#include "Support/PartGougeCheck.h"

namespace {
constexpr double kSameHeight = 1e-9;  // mm
constexpr double kSameMove = 1e-6;    // mm
constexpr int kColumns = 859, kRows = 432;

struct SRasterCutter
{
    const char* name;
    double radius, corner;
};
constexpr SRasterCutter kCutters[] = {{"ball6", 3, 3}, {"flat6", 3, 0}, {"bullnose6r1", 3, 1}};

// Of each point the tip's height, then the contact's x, y, z and facet:
// where contacts tie, which one the drop names is the walk's order; then the
// same of a full search (as the pencil net drops), its tip and its packed
// contact.
constexpr std::size_t kPerPoint = 8;

std::vector<double> RasterHeights(const SRasterCutter& c)
{
    SMountRushBoxSet mesh(c.radius, c.corner);
    if (!mesh.ready) {
        std::fprintf(stderr, "%s\n", mesh.failure);
        return {};
    }
    std::vector<double> out;
    out.reserve(static_cast<std::size_t>(kColumns) * kRows * kPerPoint);
    for (int j = 0; j < kRows; ++j)
        for (int i = 0; i < kColumns; ++i) {
            const CToolDropPos drop = mesh.set->DropCutterPos(mesh.model.box.xmin + 0.1 * i,
                                                              mesh.model.box.ymin + 0.1 * j,
                                                              mesh.set->baseZ, mesh.cutter);
            SFloatPointNode node;
            mesh.set->DropCutterToNode(node, drop.X, drop.Y, mesh.set->baseZ, mesh.cutter, false);
            out.insert(out.end(),
                       {drop.TipZ, drop.ContactPoint.x, drop.ContactPoint.y, drop.ContactPoint.z,
                        static_cast<double>(drop.Segment), node.tip.z, node.contact.direction,
                        static_cast<double>(node.contact.code)});
        }
    return out;
}
// Every point of every pass the plan wrote, x, y and z in turn.
std::vector<double> InsertRasterMoves()
{
    SReachModel model(ReadBinaryStl("examples/parts/insert.stl"),
                      "examples/parts/insert.stl not found (run from the project's root)");
    if (model.error) {
        std::fprintf(stderr, "%s\n", model.error);
        return {};
    }
    const CEntityKey plan = model.Plan(-63, 63, -43, 43, 0.1, 0.002);
    EvaRasterPassesPlan engine(model.db.database, plan);
    LiveWorkUnit unit;
    engine.Evaluate(&unit);
    std::vector<double> out;
    for (const SWrittenPass& pass : model.db.Read(plan).passes)
        for (const Cxyz<double>& p : pass.points)
            out.insert(out.end(), {p.x, p.y, p.z});
    return out;
}

const char* const kSharedModels[] = {"bench/mount_rush.stl", "models/30sphere.stl",
                                     "models/carpet2.stl", "models/sphere.stl",
                                     "models/sphere2.stl"};

// Every point of the raster passes over each shared model, x, y and z in
// turn, with the strategy matrix's sizes.
std::vector<double> SharedModelMoves()
{
    std::vector<double> out;
    for (const char* name : kSharedModels) {
        std::vector<SPartTriangle> triangles;
        std::string missing;
        const std::string path = BenchMeshPath(name, &missing);
        if (path.empty()) {
            std::fprintf(stderr, "%s\n", missing.c_str());
            return {};
        }
        try {
            triangles = ReadPartTriangles(path);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return {};
        }
        std::vector<std::array<Cxyz<float>, 3>> facets;
        for (const SPartTriangle& t : triangles) {
            auto f = [](const SCheckPoint& p) {
                return Cxyz<float>{static_cast<float>(p.x), static_cast<float>(p.y),
                                   static_cast<float>(p.z)};
            };
            facets.push_back({f(t.a), f(t.b), f(t.c)});
        }
        SReachModel model(facets, "empty model");
        if (model.error) {
            std::fprintf(stderr, "%s: %s\n", name, model.error);
            return {};
        }
        const SPartBox box = PartBoxOf(triangles);
        const double d = box.Diagonal() / 40, tolerance = box.Diagonal() / 20000;
        const auto outline = SMachiningBaseDatabase::Box(
            static_cast<float>(box.low.x - d), static_cast<float>(box.high.x + d),
            static_cast<float>(box.low.y - d), static_cast<float>(box.high.y + d));
        for (const char* angle : {"0", "45"}) {
            const CEntityKey plan =
                model.db.MakeBallPlan(5124,
                                      {{kParamToolCutterDiameter, ReachText(d)},
                                       {MachParam::ToolShaftRadius, ReachText(d / 2)},
                                       {kParamToolCornerRadius, ReachText(d / 2)},
                                       {MachParam::MachStepover, ReachText(d / 2)},
                                       {MachParam::Tolerance, ReachText(tolerance)},
                                       {kParamRasterAngle, angle}},
                                      model.db.MakeBoundaries({outline}), model.surfaces);
            EvaRasterPassesPlan engine(model.db.database, plan);
            LiveWorkUnit unit;
            engine.Evaluate(&unit);
            std::size_t points = 0;
            for (const SWrittenPass& pass : model.db.Read(plan).passes)
                for (const Cxyz<double>& p : pass.points) {
                    out.insert(out.end(), {p.x, p.y, p.z});
                    ++points;
                }
            std::printf("%s at %s degrees: %zu moves, %llu drops\n", name, angle, points,
                        static_cast<unsigned long long>(engine.DropCount()));
        }
    }
    return out;
}

// The largest difference of two equally long runs, infinite for a NaN.
double LargestChange(const std::vector<double>& a, const std::vector<double>& b, std::size_t& at,
                     std::size_t& changed)
{
    double largest = 0;
    at = changed = 0;
    for (std::size_t k = 0; k < a.size(); ++k) {
        const double d = std::abs(a[k] - b[k]);
        if (std::isnan(d) || d > largest) {
            largest = std::isnan(d) ? INFINITY : d;
            at = k;
        }
        changed += a[k] != b[k] ? 1 : 0;
    }
    return largest;
}
// The next n doubles of the file; false, said, when it is short.
bool ReadDoubles(std::fstream& file, std::size_t n, std::vector<double>& out, const char* name)
{
    out.resize(n);
    if (file.read(reinterpret_cast<char*>(out.data()),
                  static_cast<std::streamsize>(n * sizeof(double))))
        return true;
    std::fprintf(stderr, "%s is short\n", name);
    return false;
}
}  // namespace

int main(int argc, char** argv)
{
    const bool models = argc == 4 && std::strcmp(argv[1], "models") == 0;
    if (models) {
        ++argv;
        --argc;
    }
    if (argc != 3 || (std::strcmp(argv[1], "write") != 0 && std::strcmp(argv[1], "compare") != 0)) {
        std::fprintf(stderr, "usage: %s [models] write|compare FILE\n", argv[0]);
        return 2;
    }
    const bool write = std::strcmp(argv[1], "write") == 0;
    std::fstream file(argv[2], write ? std::ios::out | std::ios::binary | std::ios::trunc
                                     : std::ios::in | std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "cannot open %s\n", argv[2]);
        return 2;
    }
    int status = 0;
    for (const SRasterCutter& c :
         models ? std::span<const SRasterCutter>{} : std::span<const SRasterCutter>{kCutters}) {
        const std::vector<double> heights = RasterHeights(c);
        if (heights.empty())
            return 2;
        const auto bytes = static_cast<std::streamsize>(heights.size() * sizeof(double));
        if (write) {
            file.write(reinterpret_cast<const char*>(heights.data()), bytes);
            std::printf("%s: %zu heights and contacts written\n", c.name,
                        heights.size() / kPerPoint);
            continue;
        }
        std::vector<double> before;
        if (!ReadDoubles(file, heights.size(), before, argv[2]))
            return 2;
        std::vector<double> tips, tipsBefore;
        std::size_t contactsChanged = 0;
        for (std::size_t k = 0; k < heights.size(); k += kPerPoint) {
            tips.push_back(heights[k]);
            tipsBefore.push_back(before[k]);
            contactsChanged +=
                !std::equal(&heights[k + 1], &heights[k + kPerPoint], &before[k + 1]) ? 1 : 0;
        }
        std::size_t at = 0, changed = 0;
        const double largest = LargestChange(tips, tipsBefore, at, changed);
        std::printf("%s: largest change %.3g mm at point %zu (column %zu, row %zu), %zu heights "
                    "not identical, %zu contacts elsewhere\n",
                    c.name, largest, at, at % kColumns, at / kColumns, changed, contactsChanged);
        if (!(largest <= kSameHeight) || contactsChanged != 0)
            status = 1;
    }
    const std::vector<double> moves = models ? SharedModelMoves() : InsertRasterMoves();
    if (moves.empty())
        return 2;
    const char* const what = models ? "shared model rasters" : "insert raster";
    std::uint64_t count = moves.size();
    if (write) {
        file.write(reinterpret_cast<const char*>(&count), sizeof count);
        file.write(reinterpret_cast<const char*>(moves.data()),
                   static_cast<std::streamsize>(moves.size() * sizeof(double)));
        std::printf("%s: %zu moves written\n", what, moves.size() / 3);
        return status;
    }
    if (!file.read(reinterpret_cast<char*>(&count), sizeof count)) {
        std::fprintf(stderr, "%s is short\n", argv[2]);
        return 2;
    }
    if (count != moves.size()) {
        std::printf("%s: %zu moves, %zu before\n", what, moves.size() / 3,
                    static_cast<std::size_t>(count / 3));
        return 1;
    }
    std::vector<double> before;
    if (!ReadDoubles(file, moves.size(), before, argv[2]))
        return 2;
    std::size_t at = 0, changed = 0;
    const double largest = LargestChange(moves, before, at, changed);
    std::printf("%s: %zu moves, largest change %.3g mm at move %zu, %zu coordinates "
                "not identical\n",
                what, moves.size() / 3, largest, at / 3, changed);
    return largest <= kSameMove ? status : 1;
}
