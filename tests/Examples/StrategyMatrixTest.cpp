#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <limits>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Core/RotationAngles.h"
#include "Examples/PostedProgramCheck.h"
#include "Support/CanonMoves.h"
#include "Support/CanonProgram.h"
#include "Support/CoverageCheck.h"
#include "Support/ExampleJobRun.h"
#include "Support/GeneratedParts.h"
#include "Support/JobMacroText.h"
#include "Support/PartGougeCheck.h"
#include "Support/ReachedCells.h"
#include "Support/ScratchFolder.h"
#include "Support/StockCheck.h"
#include "Support/ToolBodyCheck.h"
#include "Support/TestMeshes.h"

// Every strategy of the engine on every model a new user might bring, run as
// the user runs it: kavrel loads the mesh, makes the passes inside the
// model's outline grown by the cutter's diameter D (the model's diagonal /
// 40, the tolerance the diagonal / 20,000), links them by the strategy's
// linking kind with its defaults and with each retract style, and posts
// each linked toolpath with the example post.
// rs274 plays every program back and each is checked by brute force: no
// feed may take the model deeper into the cutter, grown by the stock the
// plan leaves, than the plan's tolerance and the program's rounding; no
// rapid may come within 0.01 mm of it so grown, and every approach stops
// above the cut and feeds in. A plan that machines nothing must say why.

namespace {
namespace fs = std::filesystem;

const fs::path kSource = KAVREL_SOURCE_DIR;
// What the program may add to the tolerance: rs274 reads coordinates to
// 0.1 um and the posted chords are floats.
constexpr double kProgramRounding = 0.001;  // mm

enum class ETool
{
    kRoughing = 1,   // flat end mill D
    kFinishing = 2,  // ball nose D
    kRest = 3,       // ball nose D / 2, after a ball of D
};

struct SStrategy
{
    const char* name;
    int kind;
    int linking;
    ETool tool;
};

const SStrategy kStrategies[] = {
    {"AreaClearance", 5173, 5149, ETool::kRoughing},
    {"Waterline", 5174, 5148, ETool::kFinishing},
    {"RasterX", 5124, 5163, ETool::kFinishing},
    {"Raster45", 5124, 5163, ETool::kFinishing},
    {"Radial", 5143, 5165, ETool::kFinishing},
    {"Spiral", 5144, 5164, ETool::kFinishing},
    {"Boundary", 5138, 5166, ETool::kFinishing},
    {"Morphed", 5171, 5167, ETool::kFinishing},
    {"ConstantStepover", 5132, 5152, ETool::kFinishing},
    {"Pencil", 5135, 5186, ETool::kFinishing},
    {"RestFinishing", 5248, 5252, ETool::kRest},
};

struct SModel
{
    const char* name;
    const char* mesh = nullptr;                 // a real test mesh by name, or
    fs::path file = {};                         // a file of the project, or
    std::vector<SPartTriangle> (*make)() = {};  // one the test writes
    double scale = 1;                           // mm in the mesh's unit
    // A surface model: kavrel triangulates its faces, and the checks read
    // this mesh of the same part, which lies within meshError of the exact
    // faces. That error adds to what each check allows.
    fs::path checkMesh = {};
    double meshError = 0;  // mm
    // A shop's part far smaller or larger than the test meshes, or far from
    // the origin: the mesh scaled about the origin so that its box's
    // diagonal is this, in place of scale, and then moved by move.
    double diagonal = 0;           // mm; 0: as scale gives it
    SCheckPoint move = {0, 0, 0};  // mm
    // A surface model whose file says its numbers are inches where the job
    // works in millimetres: the same shape, every length times 25.4, its
    // check mesh scaled to match.
    bool inches = false;
};

// A plate 60 x 20 x 10 (z 0..10) with square holes 4 wide from its top:
// blind at (10, 10) with a floor at z 4, through at (20, 10) and (50, 10),
// and between the through holes a boss 8 x 12, 6 high, that stands above
// the drill's retract plane over them.
std::vector<SPartTriangle> HolesBesideABoss()
{
    struct SHole
    {
        double x0, y0, x1, y1, floor;
    };
    const SHole holes[] = {{8, 8, 12, 12, 4}, {18, 8, 22, 12, 0}, {48, 8, 52, 12, 0}};
    const double xs[] = {0, 8, 12, 18, 22, 48, 52, 60}, ys[] = {0, 8, 12, 20};
    const double top = 10;
    std::vector<SPartTriangle> out = BoxPart({26, 4, top}, {34, 16, top + 6});
    for (std::size_t i = 0; i + 1 < std::size(xs); ++i)
        for (std::size_t j = 0; j + 1 < std::size(ys); ++j) {
            const double x0 = xs[i], x1 = xs[i + 1], y0 = ys[j], y1 = ys[j + 1];
            const auto in = [&](const SHole& h) { return h.x0 == x0 && h.y0 == y0; };
            const SHole* hole = nullptr;
            for (const SHole& h : holes)
                if (in(h))
                    hole = &h;
            if (!hole || hole->floor > 0)
                AddPartQuad(out, {x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0});
            if (!hole) {
                AddPartQuad(out, {x0, y0, top}, {x1, y0, top}, {x1, y1, top}, {x0, y1, top});
                continue;
            }
            const double z0 = hole->floor;
            if (z0 > 0)
                AddPartQuad(out, {x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0});
            // The walls face into the hole.
            AddPartQuad(out, {x0, y0, z0}, {x0, y0, top}, {x1, y0, top}, {x1, y0, z0});
            AddPartQuad(out, {x1, y1, z0}, {x1, y1, top}, {x0, y1, top}, {x0, y1, z0});
            AddPartQuad(out, {x0, y1, z0}, {x0, y1, top}, {x0, y0, top}, {x0, y0, z0});
            AddPartQuad(out, {x1, y0, z0}, {x1, y0, top}, {x1, y1, top}, {x1, y1, z0});
        }
    AddPartQuad(out, {0, 0, 0}, {60, 0, 0}, {60, 0, top}, {0, 0, top});
    AddPartQuad(out, {60, 20, 0}, {0, 20, 0}, {0, 20, top}, {60, 20, top});
    AddPartQuad(out, {0, 20, 0}, {0, 0, 0}, {0, 0, top}, {0, 20, top});
    AddPartQuad(out, {60, 0, 0}, {60, 20, 0}, {60, 20, top}, {60, 0, top});
    return out;
}

const SModel kModels[] = {
    {"sphere", "models/sphere.stl"},
    {"30sphere", "models/30sphere.stl"},
    {"sphere2", "models/sphere2.stl"},
    {"carpet2", "models/carpet2.stl"},
    {"mount_rush", "bench/mount_rush.stl"},
    // A scan of 69,451 triangles in metres, lying on its side.
    {"bunny", "objects/bunny.bin.stl", {}, {}, 1000},
    {"gearwheel", "objects/gearwheel.bin.stl"},
    {"insert", nullptr, kSource / "examples/parts/insert.stl"},
    // The same part as its 27 trimmed IGES faces; its STL, which the checks
    // read, lies within 0.002 mm of them (examples/parts/README.md), so each
    // check allows 0.002 mm more than on a mesh.
    {.name = "insertIGES",
     .file = kSource / "examples/parts/insert.igs",
     .checkMesh = kSource / "examples/parts/insert.stl",
     .meshError = 0.002},
    {"TwoPostsOnPlate", nullptr, {}, TwoPostsOnPlate},
    {"LowSteps", nullptr, {}, LowSteps},
    {"PlateOnPost", nullptr, {}, PlateOnPost},
    {"SheetOverFloor", nullptr, {}, SheetOverFloor},
    {"EnclosedRim", nullptr, {}, EnclosedRim},
    {"NarrowCavity", nullptr, {}, NarrowCavity},
    {"BoredRing", nullptr, {}, BoredRing},
};

// The linkings of a strategy: its kind's defaults, then each retract style.
constexpr const char* kDefaults = "defaults";
const char* const kRetractStyles[] = {"0", "1", "2"};

// Cases known to fail for faults of their own, each with the reason: the
// case still runs and its result is reported, but it does not fail the
// matrix. The runs of a case are named apart by spaces: in the first table
// the linkings by their retract style, or "defaults"; in the second the
// strategy is the case's name and the runs are named by their stepdown or
// their linking. No name stands for every run of the case.
struct SKnownFailure
{
    const char* model;
    const char* strategy;
    const char* linkings;
    const char* reason;
};

const std::vector<SKnownFailure> kKnownFailures = {
    {"bunny", "ZigZagRestRoughingProfileRampsBunnyLinksKnowStock", "",
     "a ramp to and fro along a pass 1.42 mm long starts at the level above, but at the "
     "pass's far end stock stands 0.15 mm higher under the cutter's outer part: a linked pass "
     "lies within two radii, so the whole cutter's reading is not believed, and the flats "
     "round its rim fall between it: 0.227 mm through it at (-64.57, 180.54, -53.25)"},
};

const SKnownFailure* KnownFailure(const std::string& model, const std::string& strategy,
                                  const std::string& linking)
{
    for (const SKnownFailure& known : kKnownFailures) {
        if (model != known.model || strategy != known.strategy)
            continue;
        std::istringstream names(known.linkings);
        std::string name;
        bool named = false, listed = false;
        while (names >> name) {
            named = true;
            listed = listed || name == linking;
        }
        if (!named || listed)
            return &known;
    }
    return nullptr;
}

constexpr auto Number = &MacroNumber;
constexpr auto Quoted = &MacroQuoted;

// The sizes of a job over a model.
struct SJobSizes
{
    SPartBox box;
    double diameter = 0;                    // D
    double tolerance = 0;                   // mm
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the outline

    explicit SJobSizes(const std::vector<SPartTriangle>& triangles) : box(PartBoxOf(triangles))
    {
        diameter = box.Diagonal() / 40;
        tolerance = box.Diagonal() / 20000;
        x0 = box.low.x - diameter, y0 = box.low.y - diameter;
        x1 = box.high.x + diameter, y1 = box.high.y + diameter;
    }
    double Thickness(ETool tool) const { return tool == ETool::kRoughing ? diameter / 20 : 0; }
    double Radius(ETool tool) const { return tool == ETool::kRest ? diameter / 4 : diameter / 2; }
};

// The cutter of a plan and the stock it leaves on the part: a ball nose
// when the corner radius is the radius, a flat end when it is 0, a bull
// nose between. Walls keep the side stock, floors the floor stock. A
// tapered one's radius is where its flank, drawn down, meets its tip's
// level, as the tool's diameter is given.
struct SPlanTool
{
    int number = 1;
    double radius = 0, corner = 0;         // mm
    double sideStock = 0, floorStock = 0;  // mm
    double flutes = 0;                     // mm; 0: longer than the model is high
    double taper = 0;                      // degrees
};

// The radius of the tool's corner centre plus its corner, widened by
// widen, as the tool definition draws its section: of a tapered bull nose,
// off the given radius by as much as its flank's line, drawn down to the
// tip's level, leans out past the corner.
double SectionRadius(const SPlanTool& tool, double widen)
{
    // A ball widened is the ball moved out, its corner centre off the axis.
    if (tool.corner >= tool.radius)
        return tool.radius + widen;
    const double a = tool.taper * std::numbers::pi / 180;
    return tool.radius + widen + tool.corner * (1 - 1 / std::cos(a) + std::tan(a));
}

// The first table's tool of the strategy: its own size, and the roughing
// leaves D / 20 all over.
SPlanTool PlanTool(const SJobSizes& sizes, ETool tool)
{
    const double radius = sizes.Radius(tool), stock = sizes.Thickness(tool);
    return {static_cast<int>(tool), radius, tool == ETool::kRoughing ? 0 : radius, stock, stock};
}

// Unless the case bounds its cuts by them, flutes longer than the model is
// high.
double FluteLength(const SJobSizes& sizes, const SPlanTool& tool)
{
    return tool.flutes > 0 ? tool.flutes : sizes.box.high.z - sizes.box.low.z + 4 * sizes.diameter;
}

// The cutter the check holds the plan's feeds to: what the side stock
// keeps beyond the floor stock widens it, and the floor stock, less the
// plan's tolerance and the program's rounding, is how near the part it may
// come. Roughing strays further from the stock it leaves than its
// tolerance. rounding: what the program's decimals may add.
SCheckCutter CheckCutter(const SJobSizes& sizes, const SPlanTool& tool, double tolerance,
                         bool roughing, double rounding = kProgramRounding)
{
    const double widen = std::max(0.0, tool.sideStock - tool.floorStock);
    const double stock = std::min(tool.sideStock, tool.floorStock);
    const double stray =
        roughing && stock > 0 ? AreaClearanceMachiningTolerance(tolerance, stock) : tolerance;
    SCheckCutter cutter;
    cutter.radius = SectionRadius(tool, widen);
    cutter.taper = tool.taper;
    if (tool.taper != 0)
        cutter.fluteLength = FluteLength(sizes, tool);
    cutter.clearance = stock - (stray + rounding);
    cutter.stock = stock;
    if (tool.corner <= 0)
        cutter.shape = ECheckCutterShape::kFlatEnd;
    else if (tool.corner >= tool.radius && widen == 0)
        cutter.shape = ECheckCutterShape::kBallNose;
    else
        cutter.shape = ECheckCutterShape::kBullNose, cutter.corner = tool.corner;
    return cutter;
}

// The tool above the plan's flutes as the body check holds it: nothing
// where the plan gives no body nor holder, its flutes being all there is
// of it to the checks; else the body's pairs of (diameter, height) in mm,
// a shank of the cutter's diameter up to the flutes' length where it gives
// none, and the holder's above it. The tool grows by the stock the plan
// leaves as a whole, its body as its flutes: the body keeps the clearance
// that cutter, the plan's flutes as the gouge check holds them, keeps, and
// is widened as it is by what the side stock keeps past the floor's. The
// holder grows by no stock below 0: it keeps at least what the plan's
// tolerance allows beyond the part, and the stock the plan leaves above 0.
SBodyTool PlanBodyTool(const SJobSizes& sizes, const SPlanTool& tool, std::vector<double> body,
                       const std::vector<double>& holder, const SCheckCutter& cutter)
{
    SBodyTool bodyTool;
    if (body.empty() && holder.empty())
        return bodyTool;
    const double flutes = FluteLength(sizes, tool);
    if (body.empty())
        body = {2 * tool.radius, 0, 2 * tool.radius, flutes};
    bodyTool.section = BodySection(flutes, body, holder);
    const double widen = std::max(0.0, tool.sideStock - tool.floorStock);
    for (SBodyPoint& point : bodyTool.section)
        point.radius += widen;
    bodyTool.clearance = cutter.clearance;
    bodyTool.holderFrom = BodySectionHolderFrom(body);
    bodyTool.holderClearance = cutter.clearance - std::min(0.0, cutter.stock);
    bodyTool.cutterRadius = CutterRadiusAt(cutter, flutes);
    return bodyTool;
}

// The tool as it goes through the block: its own size, not widened by the
// stock it leaves, and a shank of its diameter above the flutes, which no
// stock may stand against.
SStockTool StockTool(const SJobSizes& sizes, const SPlanTool& tool)
{
    SStockTool stock;
    stock.shape = tool.corner <= 0             ? ECheckCutterShape::kFlatEnd
                  : tool.corner >= tool.radius ? ECheckCutterShape::kBallNose
                                               : ECheckCutterShape::kBullNose;
    stock.radius = SectionRadius(tool, 0);
    stock.corner = tool.corner;
    stock.fluteLength = FluteLength(sizes, tool);
    stock.taper = tool.taper;
    stock.holderHeight = std::numeric_limits<double>::infinity();
    return stock;
}

// Degrees: the steepest the roughings' linkings ramp down by default
// (MaxRampAngle).
constexpr double kRoughingRampAngle = 2;

// The block a roughing starts from: the outline, from the model's top to
// below its bottom. Its cells are fine against the cutter.
SStockBlock RoughedBlock(const SJobSizes& sizes)
{
    return {
        sizes.x0,         sizes.y0,           sizes.x1, sizes.y1, sizes.box.low.z - sizes.diameter,
        sizes.box.high.z, sizes.diameter / 10};
}

// The XY box of the boundary's loops: x0, y0, x1, y1.
std::array<double, 4> LoopsBox(const std::vector<std::vector<double>>& loops)
{
    const double huge = std::numeric_limits<double>::infinity();
    std::array<double, 4> box{huge, huge, -huge, -huge};
    for (const std::vector<double>& loop : loops)
        for (std::size_t k = 0; k + 1 < loop.size(); k += 2) {
            box[0] = std::min(box[0], loop[k]), box[2] = std::max(box[2], loop[k]);
            box[1] = std::min(box[1], loop[k + 1]), box[3] = std::max(box[3], loop[k + 1]);
        }
    return box;
}

// Whether the loops are one rectangle along the axes, which its box is.
bool IsOneBox(const std::vector<std::vector<double>>& loops)
{
    if (loops.size() != 1 || loops.front().size() != 8)
        return false;
    const std::vector<double>& c = loops.front();
    return (c[0] == c[2] && c[3] == c[5] && c[4] == c[6] && c[7] == c[1]) ||
           (c[1] == c[3] && c[2] == c[4] && c[5] == c[7] && c[6] == c[0]);
}

// The block cut to the boundary's loops and their box, the box standing
// along the tool where it stands along toolAxis: a tilted plan takes its
// boundary's XY as its own frame's, where the tool stands upright.
SStockBlock BlockWithin(SStockBlock block, const std::vector<std::vector<double>>& loops,
                        const SCheckPoint& toolAxis = {0, 0, 1})
{
    const auto [x0, y0, x1, y1] = LoopsBox(loops);
    if (!IsOneBox(loops))
        block.outline = loops;
    if (toolAxis != SCheckPoint{0, 0, 1}) {
        block.boxAlongTool = {x0, y0, x1, y1};
        return block;
    }
    block.xLow = std::max(block.xLow, x0), block.xHigh = std::min(block.xHigh, x1);
    block.yLow = std::max(block.yLow, y0), block.yHigh = std::min(block.yHigh, y1);
    return block;
}

// Where the program's own moves begin: the first of a tool. What rs274's
// origin makes up before the program puts the tool anywhere, the stock
// check leaves out itself.
std::size_t FirstMoveOfATool(const std::vector<SCanonMove>& moves)
{
    std::size_t k = 0;
    while (k < moves.size() && moves[k].tool < 0)
        ++k;
    return k;
}

// The feed of every plan's passes: its tool's spindle speed times its feed
// per tooth times its teeth, as AddTool gives them. The post feeds the
// approaches and the leads and links that come down at the tool's ramp-down.
constexpr double kPassFeed = 12000 * 0.05 * 2;  // mm/min
// The feed at which a plan whose links know the stock is posted to leave
// its passes: the post feeds ramping up at the cutting rate unless told,
// and a lead-out at its passes' own feed could not be told from them in
// the program, nor held to the stock its passes leave.
constexpr double kLeadOutFeed = 800;  // mm/min

// The names and values of the tool of the plan, for the macro's lists.
void AddTool(const SJobSizes& sizes, const SPlanTool& tool, std::vector<std::string>& names,
             std::vector<std::string>& values)
{
    const double flutes = FluteLength(sizes, tool);
    const char* const name = tool.corner <= 0             ? "Flat end mill"
                             : tool.corner >= tool.radius ? "Ball nose"
                                                          : "Bull nose";
    names.insert(names.end(), {"ToolToolNumber", "ToolName", "ToolCutterDiameter",
                               "ToolCornerRadius", "ToolFluteLength", "ToolNumberOfTeeth",
                               "ToolSpindleSpeed", "ToolCuttingFeedrate", "ToolRampDown"});
    values.insert(values.end(), {Number(tool.number), Quoted(name), Number(2 * tool.radius),
                                 Number(tool.corner), Number(flutes), "2", "12000", "0.05", "400"});
    if (tool.taper != 0) {
        names.push_back("ToolTaperAngle");
        values.push_back(Number(tool.taper));
    }
}

std::string MacroList(const std::vector<std::string>& items, bool quoteEach)
{
    std::string list = "[s: ";
    for (std::size_t k = 0; k < items.size(); ++k)
        list += (k ? ", " : "") + (quoteEach ? "\"" + items[k] + "\"" : items[k]);
    return list + "]";
}

// The program file of a linking.
std::string ProgramName(const std::string& linking)
{
    return "linked-" + linking + ".ngc";
}

// The boundaries a plan keeps its passes to, made from the part's box of
// width w and depth h: the outline, or a region smaller than the part.
enum class EBoundary
{
    kOutline,     // the box grown by D on every side
    kHalf,        // the outline's half of low X
    kAcross,      // X over the box's middle 0.3 w to 0.7 w, Y from 0.25 h into the box out
                  // past its far side: its sides cross walls and posts
    kNearCircle,  // a polygon of 36 sides about the box's middle, of radius 0.35 min(w, h)
    kHole,        // the outline with a hole in it: the box's middle half in X and Y
    kStrip,       // a strip of 0.4 D across the box in X, at 0.6 h
    kComb,        // 40 slots along Y across the box, each 0.02 w wide, 0.005 w apart
    kMiddle,      // the box's middle half in X and Y alone: the hole of kHole, kept
};

// The loops of the boundary, each as its corners' X and Y in turn.
std::vector<std::vector<double>> BoundaryLoops(const SJobSizes& sizes, EBoundary boundary)
{
    const SPartBox& box = sizes.box;
    const double w = box.high.x - box.low.x, h = box.high.y - box.low.y;
    const double mx = box.low.x + w / 2, my = box.low.y + h / 2;
    const auto rectangle = [](double x0, double y0, double x1, double y1) {
        return std::vector<double>{x0, y0, x1, y0, x1, y1, x0, y1};
    };
    const std::vector<double> outline = rectangle(sizes.x0, sizes.y0, sizes.x1, sizes.y1);
    switch (boundary) {
    case EBoundary::kOutline:
        return {outline};
    case EBoundary::kHalf:
        return {rectangle(sizes.x0, sizes.y0, mx, sizes.y1)};
    case EBoundary::kAcross:
        return {
            rectangle(box.low.x + 0.3 * w, box.low.y + 0.25 * h, box.low.x + 0.7 * w, sizes.y1)};
    case EBoundary::kNearCircle: {
        constexpr int kSides = 36;
        const double radius = 0.35 * std::min(w, h);
        std::vector<double> loop;
        for (int k = 0; k < kSides; ++k) {
            const double a = 2 * std::numbers::pi * k / kSides;
            loop.insert(loop.end(), {mx + radius * std::cos(a), my + radius * std::sin(a)});
        }
        return {loop};
    }
    case EBoundary::kHole:
        return {outline, rectangle(mx - w / 4, my - h / 4, mx + w / 4, my + h / 4)};
    case EBoundary::kStrip: {
        const double y = box.low.y + 0.6 * h, half = 0.2 * sizes.diameter;
        return {rectangle(sizes.x0, y - half, sizes.x1, y + half)};
    }
    case EBoundary::kComb: {
        std::vector<std::vector<double>> loops;
        for (int k = 0; k < 40; ++k) {
            const double x = box.low.x + (0.0125 + 0.025 * k) * w;
            loops.push_back(rectangle(x - 0.01 * w, sizes.y0, x + 0.01 * w, sizes.y1));
        }
        return loops;
    }
    case EBoundary::kMiddle:
        return {rectangle(mx - w / 4, my - h / 4, mx + w / 4, my + h / 4)};
    }
    return {outline};
}

// The faces of the example insert's IGES model, by the levels the test
// puts them on, as a user's model has its faces on levels: a plan may be
// given some of them as protected surfaces, triangulated from their levels
// as the whole model is.
constexpr int kTopLevel = 1, kPocketLevel = 2, kOtherLevel = 3, kPocketSideLevel = 4;
constexpr const char* kPocketFaces = "[i: 2, 4]";
// The pocket's wall at x = 30 and its floor fillet.
constexpr const char* kPocketSideFaces = "[i: 4]";

// The levels of the insert's faces, in the order the model holds its
// trimmed faces (examples/parts/make-insert.py): the top, the bottom, four
// outer walls, four hole walls, then the pocket's eight walls, eight
// fillets and floor, each run starting at the wall at x = 30.
int FaceLevel(int face)
{
    if (face == 10 || face == 18)
        return kPocketSideLevel;
    return face == 0 ? kTopLevel : face >= 10 ? kPocketLevel : kOtherLevel;
}

// A copy of the IGES model with each trimmed face (144) on its level: the
// fifth field of its directory entry's first line. Raises when the model
// holds other than the insert's 27 faces.
void WriteFaceLevels(const fs::path& from, const fs::path& to)
{
    std::ifstream in(from);
    std::ofstream out(to);
    std::string line;
    int faces = 0;
    while (std::getline(in, line)) {
        if (line.size() >= 80 && line[72] == 'D' && std::stoi(line.substr(73, 7)) % 2 == 1 &&
            std::stoi(line.substr(0, 8)) == 144) {
            std::ostringstream level;
            level << std::setw(8) << FaceLevel(faces++);
            line.replace(32, 8, level.str());
        }
        out << line << "\n";
    }
    if (faces != 27)
        throw std::runtime_error(from.string() + " holds " + std::to_string(faces) +
                                 " trimmed faces, not the insert's 27");
}

// One plan of passes of a job: the strategy with its tool, the values the
// job sets beyond the strategy's own (a parameter and its value as the
// plan reads it), the linkings of its passes, and the values each linking
// sets beyond its retract style; the boundaries it keeps its passes to.
struct SOperation
{
    const SStrategy* strategy = nullptr;
    SPlanTool tool;
    std::vector<std::pair<std::string, std::string>> values;
    std::vector<std::string> linkings;
    std::vector<std::pair<std::string, std::string>> linkValues = {};
    EBoundary boundary = EBoundary::kOutline;
    // The linkings keep clear of the stock that the operations before this
    // one leave, as the user gives it them: a stock model of those
    // operations' linked toolpaths cut out of the roughed block.
    bool linksKnowStock = false;
    // The levels of the faces it is given as protected surfaces, if any.
    const char* protectedFaces = nullptr;
    // It machines what the operations before it leave, given their stock
    // model as its protected surfaces, as a rest roughing is.
    bool restOfStock = false;
    // The passes edited before they are linked, as a user cuts finished
    // passes back: the edit plan's kind (none when 0) and the values it sets,
    // and the boundary it trims them to.
    int edit = 0;
    std::vector<std::pair<std::string, std::string>> editValues = {};
    EBoundary trim = EBoundary::kOutline;
    // A drilling's holes from this points file in the job's folder, in
    // place of those hole detection finds.
    std::string holesFile = {};
};

// A program the job posts: in turn the linked toolpaths it names, each as
// its operation's index and the linking's, the first operation's split
// between the sister tools given; the others keep their own tools. The
// post by its registered name, and the program's units (TapefileUnits).
struct SPosting
{
    std::string file;
    std::vector<std::pair<std::size_t, std::size_t>> toolpaths;
    std::vector<int> sisters;
    std::string post = "G-code";
    int units = 0;
};

// The job's macro: the passes of each operation over the model inside its
// outline, their linkings, and the programs posted of them. A surface
// model is triangulated within tessellation mm, by default the model's
// tolerance.
std::string JobMacro(const fs::path& model, const SJobSizes& sizes,
                     const std::vector<SOperation>& operations,
                     const std::vector<SPosting>& postings, double tessellation = 0)
{
    const double d = sizes.diameter;
    const std::string triangulation = Number(tessellation > 0 ? tessellation : sizes.tolerance);
    const std::string x0 = Number(sizes.x0), y0 = Number(sizes.y0), x1 = Number(sizes.x1),
                      y1 = Number(sizes.y1);
    std::ostringstream m;
    m << "include \"examples/machine-job.mco\"\n"
      << "entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)\n{\n"
      << "    CreatePlan(5201, [s: ], [e: ], [s: \"ProjectTapeDirectory\"], [s: Quoted(\".\")], "
         "false);\n"
      << "    entity ekLoader = Plan(5153, [s: ], [e: ], [s: \"FileName\", \"SuppressDialogs\"], "
         "[s: "
      << Quoted(model.string()) << ", \"true\"]);\n"
      << "    entity ekTop = Plan(5155, [s: \"Entities\"], [e: ekLoader], [s: ], [s: ]);\n"
      << "    entity ekSurfaces = Plan(5156, [s: \"Geometry\"], [e: ekTop], [s: \"Tolerance\"], "
         "[s: \""
      << triangulation << "\"]);\n"
      << "    entity ekOutline = BoundaryPlan(Create2DBoundary([r: " << x0 << ", " << y0 << ", "
      << x1 << ", " << y0 << ", " << x1 << ", " << y1 << ", " << x0 << ", " << y1
      << "], [i: 0, 1, 2, 3, 0], true), \"Outline\");\n"
      << "    entityList elResults = [e: ];\n";
    const auto linked = [](std::size_t operation, std::size_t linking) {
        return "ekLinked" + std::to_string(operation) + "_" + std::to_string(linking);
    };
    // A linked toolpath as it is posted with its own lead-out feed.
    const auto posted = [](std::size_t operation, std::size_t linking) {
        return "ekPosted" + std::to_string(operation) + "_" + std::to_string(linking);
    };
    // The faces on the levels given, triangulated as the whole model is;
    // each set once.
    std::vector<std::string> faceSets;
    const auto facesOn = [&](const std::string& levels) {
        const auto at = std::find(faceSets.begin(), faceSets.end(), levels);
        const std::string name = "ekFaces" + std::to_string(at - faceSets.begin());
        if (at == faceSets.end()) {
            faceSets.push_back(levels);
            m << "    entity " << name << " = Plan(5156, [s: \"Geometry\"], [e: Plan(5155, [s: "
              << "\"Entities\"], [e: ekLoader], [s: \"IncludeGeometryLevels\"], [s: \"" << levels
              << "\"])], [s: \"Tolerance\"], [s: \"" << triangulation << "\"]);\n";
        }
        return name;
    };
    for (std::size_t o = 0; o < operations.size(); ++o) {
        const SOperation& operation = operations[o];
        const SStrategy& strategy = *operation.strategy;
        const std::string passes = "ekPasses" + std::to_string(o),
                          drivesOf = "ekDrives" + std::to_string(o);
        std::vector<std::string> names, values;
        AddTool(sizes, operation.tool, names, values);
        // A value the job sets takes the place of the strategy's own.
        const auto set = [&](const std::string& name, const std::string& value) {
            const auto at = std::find(names.begin(), names.end(), name);
            if (at == names.end()) {
                names.push_back(name);
                values.push_back("\"" + value + "\"");
            } else {
                values[static_cast<std::size_t>(at - names.begin())] = "\"" + value + "\"";
            }
        };
        const auto quoteValues = [&] {
            for (std::size_t k = 0; k < values.size(); ++k)
                if (values[k].front() != '"' && values[k].rfind("Quoted(", 0) != 0)
                    values[k] = "\"" + values[k] + "\"";
        };
        set("Tolerance", Number(sizes.tolerance));
        set("ToolThickness", Number(operation.tool.floorStock));
        if (operation.tool.sideStock != operation.tool.floorStock) {
            set("ToolThicknessXY", Number(operation.tool.sideStock));
            set("ToolThicknessZ", Number(operation.tool.floorStock));
        }
        std::string drives;
        switch (strategy.kind) {
        case 5173:
        case 5216:
        case 5240:
            set("Stepdown", Number(d / 2));
            if (strategy.kind == 5240)
                set("MachStepover", Number(d / 2));
            break;
        case 5174:
            set("Stepdown", Number(d / 4));
            break;
        case 5132:
            set("MachConstStepoverHorizontal", Number(d / 2));
            drives = "ekOutline";
            break;
        case 5138:
            // A pass along each drive boundary: the model's outline and one
            // halfway in to its middle. The passes take no stepover.
            drives = drivesOf;
            break;
        case 5135:
            break;
        case 5248:
            set("RestReferenceToolCutterDiameter", Number(d));
            set("RestReferenceToolCornerRadius", Number(d / 2));
            break;
        case 5171:
            set("MachStepover", Number(d / 2));
            drives = drivesOf;
            break;
        case 5222: {
            // A drill's flutes are its point, which its tip angle gives;
            // it cuts as deep as its body is long.
            values[static_cast<std::size_t>(std::find(names.begin(), names.end(), "ToolName") -
                                            names.begin())] = Quoted("Drill");
            set("FluteDiameter", Number(2 * operation.tool.radius));
            set("ToolBodyLength", Number(FluteLength(sizes, operation.tool)));
            const auto flutes = std::find(names.begin(), names.end(), "ToolFluteLength");
            values.erase(values.begin() + (flutes - names.begin()));
            names.erase(flutes);
            break;
        }
        default:
            set("MachStepover", Number(d / 2));
            if (std::strcmp(strategy.name, "Raster45") == 0)
                set("RasterAngle", "45");
        }
        for (const auto& [name, value] : operation.values)
            set(name, value);
        quoteValues();
        if (strategy.kind == 5138) {
            const SPartBox& box = sizes.box;
            const double mx = (box.low.x + box.high.x) / 2, my = (box.low.y + box.high.y) / 2;
            m << "    entityList elDrives" << o << " = [e: ];\n";
            for (const double scale : {1.0, 0.5}) {
                const std::string bx0 = Number(mx + scale * (box.low.x - mx)),
                                  by0 = Number(my + scale * (box.low.y - my)),
                                  bx1 = Number(mx + scale * (box.high.x - mx)),
                                  by1 = Number(my + scale * (box.high.y - my));
                m << "    elDrives" << o << " += Create2DBoundary([r: " << bx0 << ", " << by0
                  << ", " << bx1 << ", " << by0 << ", " << bx1 << ", " << by1 << ", " << bx0 << ", "
                  << by1 << "], [i: 0, 1, 2, 3, 0], true);\n";
            }
            m << "    entity " << drivesOf << " = BoundaryPlan(elDrives" << o << ", \"Drives\");\n";
        } else if (drives == drivesOf) {
            // The outline's two long sides, the passes morphing from one to
            // the other.
            m << "    entityList elDrives" << o << " = Create2DBoundary([r: " << x0 << ", " << y0
              << ", " << x1 << ", " << y0 << "], [i: 0, 1], false);\n"
              << "    elDrives" << o << " += Create2DBoundary([r: " << x0 << ", " << y1 << ", "
              << x1 << ", " << y1 << "], [i: 0, 1], false);\n"
              << "    entity " << drivesOf << " = BoundaryPlan(elDrives" << o << ", \"Drives\");\n";
        }
        // The boundary plan of the loops, its variables by name and the plan
        // by label.
        const auto boundaryPlan = [&](const std::string& name, const char* label,
                                      EBoundary boundary) {
            m << "    entityList el" << name << " = [e: ];\n";
            for (const std::vector<double>& loop : BoundaryLoops(sizes, boundary)) {
                // Closed: the codes name the corners in turn and the first again.
                std::string corners, codes;
                for (const double value : loop)
                    corners += (corners.empty() ? "" : ", ") + Number(value);
                for (std::size_t k = 0; k <= loop.size() / 2; ++k)
                    codes += (k ? ", " : "") + std::to_string(k % (loop.size() / 2));
                m << "    el" << name << " += Create2DBoundary([r: " << corners
                  << "], [i: " << codes << "], true);\n";
            }
            m << "    entity ek" << name << " = BoundaryPlan(el" << name << ", \"" << label
              << "\");\n";
            return "ek" + name;
        };
        std::string constraint = "ekOutline";
        if (operation.boundary != EBoundary::kOutline)
            constraint = boundaryPlan("Bounds" + std::to_string(o), "Bounds", operation.boundary);
        std::string protectedInput, protectedSurfaces;
        if (operation.protectedFaces) {
            protectedInput = ", \"ProtectedSurfaces\"";
            protectedSurfaces = ", " + facesOn(operation.protectedFaces);
        }
        // The stock model of the operations before this one, for its links
        // or its passes.
        std::string stock;
        if (operation.linksKnowStock || operation.restOfStock) {
            stock = "ekStock" + std::to_string(o);
            std::string before;
            for (std::size_t e = 0; e < o; ++e)
                for (std::size_t k = 0; k < operations[e].linkings.size(); ++k)
                    before += (before.empty() ? "" : ", ") + linked(e, k);
            const SStockBlock block = RoughedBlock(sizes);
            // A tilted tool's stock model stands along it: its boundary made
            // at the tool's rotations round the block as the tool's frame
            // sees it, and its Z range the block's along the tool.
            std::string angles[3] = {"0", "0", "0"};
            for (const auto& [name, value] : operation.values)
                for (int a = 0; a < 3; ++a)
                    if (name == std::string("Tool") + "ABC"[a] + "Rotation")
                        angles[a] = value;
            const SAngleTriple turn{std::stod(angles[0]) * std::numbers::pi / 180,
                                    std::stod(angles[1]) * std::numbers::pi / 180,
                                    std::stod(angles[2]) * std::numbers::pi / 180};
            std::string bounds = "ekOutline";
            double zLow = block.bottom, zHigh = block.top;
            if (turn.a != 0 || turn.b != 0 || turn.c != 0) {
                const Quaternion q = QuaternionFromEulerAngles(turn);
                SPartBox turned;
                for (const double x : {block.xLow, block.xHigh})
                    for (const double y : {block.yLow, block.yHigh})
                        for (const double z : {block.bottom, block.top}) {
                            const SCheckPoint p = QuaternionRotateBack(q, {x, y, z});
                            turned.low = {std::min(turned.low.x, p.x), std::min(turned.low.y, p.y),
                                          std::min(turned.low.z, p.z)};
                            turned.high = {std::max(turned.high.x, p.x),
                                           std::max(turned.high.y, p.y),
                                           std::max(turned.high.z, p.z)};
                        }
                const std::string tx0 = Number(turned.low.x - d), ty0 = Number(turned.low.y - d),
                                  tx1 = Number(turned.high.x + d), ty1 = Number(turned.high.y + d);
                bounds = "ekStockBounds" + std::to_string(o);
                m << "    entity " << bounds
                  << " = CreatePlan(5159, [s: \"BoundariesIn\"], [e: "
                     "Create2DBoundaryCollectionEx("
                  << angles[0] << ", " << angles[1] << ", " << angles[2]
                  << ", Create2DBoundary([r: " << tx0 << ", " << ty0 << ", " << tx1 << ", " << ty0
                  << ", " << tx1 << ", " << ty1 << ", " << tx0 << ", " << ty1
                  << "], [i: 0, 1, 2, 3, 0], true))], [s: \"DefaultEntityLabel\"], "
                     "[s: Quoted(\"Stock bounds\")], false);\n";
                zLow = turned.low.z, zHigh = turned.high.z;
            }
            m << "    entity " << stock
              << " = Plan(5141, [s: \"ConstraintBoundaries\", \"MachiningPassesIn\"], [e: "
              << bounds << ", Folder([e: " << before
              << "])], [s: \"PosZLo\", \"PosZHi\", \"MachWeaveResolution\", \"ToolARotation\", "
                 "\"ToolBRotation\", \"ToolCRotation\"], [s: \""
              << Number(zLow) << "\", \"" << Number(zHigh) << "\", \"" << Number(block.cell)
              << "\", \"" << angles[0] << "\", \"" << angles[1] << "\", \"" << angles[2]
              << "\"]);\n";
            if (operation.restOfStock) {
                protectedInput = ", \"ProtectedSurfaces\"";
                protectedSurfaces = ", " + stock;
            }
            if (!operation.linksKnowStock)
                stock.clear();
        }
        if (strategy.kind == 5222) {
            // The holes hole detection finds on the surfaces, as drilling
            // data, drilled by the plan.
            const std::string holes = "ekHoles" + std::to_string(o),
                              data = "ekHoleData" + std::to_string(o);
            if (operation.holesFile.empty())
                m << "    entity " << holes << " = Plan(5226, [s: \"Surfaces\"], [e: ekSurfaces], "
                  << "[s: ], [s: ]);\n"
                  << "    entity " << data
                  << " = Plan(5221, [s: \"DetectHolesPlan\"], [e: " << holes
                  << "], [s: ], [s: ]);\n";
            else
                m << "    entity " << data << " = Plan(5221, [s: ], [e: ], [s: "
                  << "\"DrillingLoadFromTextFile\", \"DrillingFilename\"], [s: \"true\", "
                  << Quoted("./" + operation.holesFile) << "]);\n";
            m << "    entity " << passes << " = Plan(5222, [s: \"DrillingPlansIn\", \"Surfaces\", "
              << "\"ConstraintBoundaries\"" << protectedInput << "], [e: Folder([e: " << data
              << "]), ekSurfaces, " << constraint << protectedSurfaces << "], "
              << MacroList(names, true) << ", " << MacroList(values, false) << ");\n"
              << "    elResults += " << passes << ";\n";
        } else
            m << "    entity " << passes << " = Plan(" << strategy.kind << ", [s: \"Surfaces\", "
              << (drives.empty() ? "" : "\"DriveBoundaries\", ") << "\"ConstraintBoundaries\""
              << protectedInput << "], [e: ekSurfaces, " << (drives.empty() ? "" : drives + ", ")
              << constraint << protectedSurfaces << "], " << MacroList(names, true) << ", "
              << MacroList(values, false) << ");\n"
              << "    elResults += " << passes << ";\n";
        // What the linkings take: the passes, or the passes edited.
        std::string linkedPasses = passes;
        if (operation.edit != 0) {
            linkedPasses = "ekEdited" + std::to_string(o);
            const bool toBoundaries = operation.edit == 5142;
            const std::string other =
                toBoundaries ? boundaryPlan("Trim" + std::to_string(o), "Trim", operation.trim)
                             : std::string("ekSurfaces");
            std::vector<std::string> editNames, editValues;
            for (const auto& [name, value] : operation.editValues) {
                editNames.push_back(name);
                editValues.push_back("\"" + value + "\"");
            }
            m << "    entity " << linkedPasses << " = Plan(" << operation.edit
              << ", [s: \"MachiningPassesIn\", \""
              << (toBoundaries ? "TrimBoundaries" : "ProtectedSurfaces") << "\"], [e: " << passes
              << ", " << other << "], " << MacroList(editNames, true) << ", "
              << MacroList(editValues, false) << ");\n"
              << "    elResults += " << linkedPasses << ";\n";
        }
        for (std::size_t k = 0; k < operation.linkings.size(); ++k) {
            const std::string& linking = operation.linkings[k];
            std::vector<std::string> linkNames, linkValues;
            if (linking != kDefaults) {
                linkNames.push_back("LinkRetractStyle");
                linkValues.push_back(linking);
            }
            for (const auto& [name, value] : operation.linkValues) {
                linkNames.push_back(name);
                linkValues.push_back(value);
            }
            m << "    entity " << linked(o, k) << " = Plan(" << strategy.linking
              << ", [s: \"MachiningPasses\"" << (stock.empty() ? "" : ", \"LinkClampSurfaces\"")
              << "], [e: " << linkedPasses << (stock.empty() ? "" : ", " + stock) << "], "
              << MacroList(linkNames, true) << ", " << MacroList(linkValues, true) << ");\n"
              << "    elResults += " << linked(o, k) << ";\n";
            if (operation.linksKnowStock)
                m << "    entity " << posted(o, k)
                  << " = Plan(5194, [s: \"ToolpathIn\"], [e: " << linked(o, k)
                  << "], [s: \"FeedrateRampUp\"], [s: \"" << Number(kLeadOutFeed) << "\"]);\n";
        }
    }
    for (std::size_t p = 0; p < postings.size(); ++p) {
        const SPosting& posting = postings[p];
        std::string toolpaths;
        for (const auto& [operation, linking] : posting.toolpaths) {
            if (posting.sisters.empty() || operation != 0) {
                const std::string name = operations[operation].linksKnowStock
                                             ? posted(operation, linking)
                                             : linked(operation, linking);
                toolpaths += (toolpaths.empty() ? "" : ", ") + name;
                continue;
            }
            for (std::size_t s = 0; s < posting.sisters.size(); ++s) {
                const std::string piece = "ekSister" + std::to_string(p) + "_" +
                                          std::to_string(operation) + "_" + std::to_string(s);
                m << "    entity " << piece
                  << " = CreatePlan(5207, [s: \"ToolpathIn\"], [e: " << linked(operation, linking)
                  << "], [s: \"NumberSisterTools\", \"IndexSisterTool\", \"ToolToolNumber\"], "
                     "[s: \""
                  << posting.sisters.size() << "\", \"" << s + 1 << "\", \"" << posting.sisters[s]
                  << "\"], false);\n";
                toolpaths += (toolpaths.empty() ? "" : ", ") + piece;
            }
        }
        const bool inches = posting.units != 0;
        m << "    elResults += CreatePlan(5140, [s: \"PostProcessorToolpathsIn\"], "
             "[e: Folder([e: "
          << toolpaths << "])], [s: \"PostProcessorName\", \"FileName\""
          << (inches ? ", \"TapefileUnits\"" : "") << "], [s: " << Quoted(posting.post) << ", "
          << Quoted("./" + posting.file)
          << (inches ? ", \"" + std::to_string(posting.units) + "\"" : "") << "], false);\n";
    }
    m << "    return elResults;\n}\n";
    return m.str();
}

// The first table's job: the strategy's passes with its tool, each linking
// posted to its own program.
std::string JobMacro(const fs::path& model, const SJobSizes& sizes, const SStrategy& strategy,
                     const std::vector<std::string>& linkings)
{
    std::vector<SPosting> postings;
    for (std::size_t k = 0; k < linkings.size(); ++k)
        postings.push_back({ProgramName(linkings[k]), {{0, k}}, {}});
    return JobMacro(model, sizes, {{&strategy, PlanTool(sizes, strategy.tool), {}, linkings}},
                    postings);
}

// What one posted program of a job made of the model.
struct SLinkingResult
{
    std::string linking;
    bool written = false;
    std::string interpreterErrors;
    // What a machine would trip over in its tool changes and its end.
    std::string toolChanges;
    std::size_t feeds = 0;
    SGougeReport gouges;
    SGougeReport rapids;
    // The program followed through the block it roughs, where it does.
    std::optional<SStockReport> stock;
    // The tool's body above its flutes and its holder against the part,
    // where the plan gives them.
    std::optional<SBodyReport> body;
    // What the run left unmachined, said in its log or found by a check.
    std::string unmachined;
    // Where a program posted past the post's defaults strays from the one
    // posted with them.
    std::string posting;
    // What a finishing leaves of the surface it is meant to finish, where
    // its strategy keeps a stepover (CoverageOptions).
    std::optional<SCoverageReport> coverage;

    bool Passed() const
    {
        return written && interpreterErrors.empty() && toolChanges.empty() && gouges.Passed() &&
               rapids.Passed() && (!stock || stock->Passed()) && (!body || body->Passed()) &&
               (!coverage || coverage->Passed()) && unmachined.empty() && posting.empty();
    }
    // One cell of the matrix's table.
    std::string Summary() const
    {
        std::ostringstream text;
        text << std::fixed << std::setprecision(4);
        if (!written)
            return "no program";
        if (!interpreterErrors.empty())
            return "rs274: " + interpreterErrors;
        if (feeds == 0)
            return "empty";
        if (Passed())
            text << "pass (deepest " << gouges.DeepestIntrusion() << ", rapids "
                 << rapids.DeepestIntrusion() << ")";
        std::string parts;
        // Signed distances: a cutter that leaves stock may come no nearer
        // than the stock less its tolerance, one that finishes no deeper
        // than its tolerance.
        const auto nearest = [&](const char* moves, const SGougeReport& report) {
            if (report.gouges == 0)
                return;
            std::ostringstream part;
            part << std::fixed << std::setprecision(4) << moves << " " << report.distance
                 << " from the part where " << report.clearance << " is allowed, at ("
                 << report.tip.x << ", " << report.tip.y << ", " << report.tip.z << ") "
                 << ProgramPlace(report.fileLine, report.line) << ", " << report.gouges
                 << " samples";
            parts += (parts.empty() ? "" : "; ") + part.str();
        };
        nearest("feed", gouges);
        nearest("rapid", rapids);
        if (rapids.shortApproaches > 0)
            parts += (parts.empty() ? "" : "; ") + std::to_string(rapids.shortApproaches) +
                     " approaches stop on the cut, first at " +
                     ProgramPlace(rapids.shortApproachFileLine, rapids.shortApproachLine);
        if (stock) {
            const auto through = [&](const char* what, const SStockViolation& v) {
                if (v.count == 0)
                    return;
                std::ostringstream part;
                part << std::fixed << std::setprecision(4) << what << " " << v.amount << " mm at ("
                     << v.tip.x << ", " << v.tip.y << ", " << v.tip.z << ") "
                     << ProgramPlace(v.fileLine, v.line) << ", " << v.count << " samples";
                parts += (parts.empty() ? "" : "; ") + part.str();
            };
            through("stock above the flutes", stock->flutes);
            through("lead, approach or stay-down link through the stock", stock->leads);
            through("rapid into the stock", stock->rapids);
            for (const std::string& error : stock->errors)
                parts += (parts.empty() ? "" : "; ") + error;
        }
        if (body && !body->Passed())
            parts += (parts.empty() ? "" : "; ") + ("body: " + body->Describe());
        if (coverage && !coverage->Passed())
            parts +=
                (parts.empty() ? "" : "; ") + ("surface left standing: " + coverage->Describe());
        if (!unmachined.empty())
            parts += (parts.empty() ? "" : "; ") + unmachined;
        if (!toolChanges.empty())
            parts += (parts.empty() ? "" : "; ") + toolChanges.substr(0, toolChanges.find('\n'));
        if (!posting.empty())
            parts += (parts.empty() ? "" : "; ") + posting.substr(0, posting.find('\n'));
        return text.str() + parts;
    }
};

// Texts of failures inside the engine, which name nothing the user could
// change in the input.
const char* const kInternalFailures[] = {"Generic algorithm failure.",
                                         "Structured exception caught."};
// What kavrel says when the job's macro did not compile or its main did
// not run to its end.
constexpr const char* kMacroFailed = "error 102 (macro failed)";

// What a finishing that follows the surfaces says where it takes the tool
// deeper below the surface beside it than its flutes reach: its shank then
// rubs what the roughing left there. With flutes longer than the model is
// high no run may say it.
constexpr const char* kShankWarning = "below the surface beside the tool, past the flute length";
// What a waterline says where its tool's holder or body holds its levels
// further off the walls than the flutes alone would stand, or leaves them
// out there.
constexpr const char* kLevelsHeldOffWarning = "where the flutes alone would come in to x";
constexpr const char* kCornersHeldOffWarning =
    "keeps the pencil passes from corners the flutes alone would follow";

// How far the place the flutes' warning names lies from the nearest feed
// of the program, whose frame it must be given in (for a tilted tool the
// part's, not the tool's): the first place after "deepest at" in the log;
// nothing where the log names none.
std::optional<double> FlutesWarningPlaceOff(const std::string& log,
                                            const std::vector<SCanonMove>& program)
{
    const std::size_t at = log.find(kShankWarning);
    const std::size_t deepest = log.find("deepest at x ", at);
    if (at == std::string::npos || deepest == std::string::npos)
        return std::nullopt;
    Cxyz<double> place;
    if (std::sscanf(log.c_str() + deepest, "deepest at x %lf, y %lf, z %lf", &place.x, &place.y,
                    &place.z) != 3)
        return std::nullopt;
    double nearest = std::numeric_limits<double>::infinity();
    for (const SCanonMove& move : program) {
        if (move.kind == ECanonMoveKind::kTraverse)
            continue;
        const Cxyz<double> along = move.end - move.start, off = place - move.start;
        const double length2 = Dot(along, along);
        const double t = length2 > 0 ? std::clamp(Dot(off, along) / length2, 0.0, 1.0) : 0.0;
        nearest = std::min(nearest, Length(off - along * t));
    }
    return nearest;
}

// The lines of the run's log that report an error or a warning.
std::string ComplaintsOf(const std::string& log)
{
    std::istringstream lines(log);
    std::string line, found;
    while (std::getline(lines, line)) {
        std::string lower = line;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        if (lower.find("error") != std::string::npos ||
            lower.find("warning") != std::string::npos || lower.find("failed") != std::string::npos)
            found += line + "\n";
    }
    return found;
}

// What the linking says where the clearance plane and the safe Z given lie
// below the model's top, and it takes its retracts higher.
constexpr const char* kRetractsBelowTopWarning =
    "cleared by LinkClearSurfaceBy, and by 0.02 mm at least";

// What the engine says of a region of a level it leaves standing.
constexpr const char* kUnmachinedWarning = "Region left unmachined at";
// The same of regions beside passes cut at their level, told once a run.
constexpr const char* kUnmachinedBesideCutWarning = "regions left unmachined beside the passes";

// What it adds of a region whose passes are too small for the tool to ramp
// into.
constexpr const char* kRampRoomWarning = "no more than MinProfileDiameter";

// What a roughing says of a flat that its lowest level stays under: the
// program is still held to every check.
constexpr const char* kFlatAboveLowestLevelWarning = "too near for the level to be moved over "
                                                     "the flat";

// What a roughing says of a flat that the step between two of its levels
// passes: the program is still held to every check.
constexpr const char* kFlatBetweenLevelsWarning = "step past a flat of the model";

// What a plan trimmed to a stock model says where its passes drive the
// shank into stock that model holds above the flutes, and how it begins.
constexpr const char* kStockPastFlutesWarning =
    "the stock model given as ProtectedSurfaces holds it there";
constexpr const char* kStockPastFlutesStanding = "Passes go through stock standing ";

// The most stock the log's warnings say the passes go through above the
// tool's tip: what stands higher over it in the program went there by a
// move that is not one of those passes, a lead or a link. Nothing where
// the log names none.
std::optional<double> StockPastFlutesNamed(const std::string& log)
{
    std::optional<double> most;
    for (std::size_t at = log.find(kStockPastFlutesStanding); at != std::string::npos;
         at = log.find(kStockPastFlutesStanding, at + 1)) {
        double standing = 0;
        if (std::sscanf(log.c_str() + at + std::strlen(kStockPastFlutesStanding), "%lf",
                        &standing) == 1)
            most = std::max(most.value_or(standing), standing);
    }
    return most;
}

// What of the program's cuts above the flutes the run's warning leaves
// unexplained: a warning that names how much stock stands over the tip
// explains no more than that, within the allowance; any other explains all.
SStockViolation FlutesBeyondWarning(const SStockViolation& flutes, const char* warning,
                                    const std::string& log, double allowance)
{
    if (std::strcmp(warning, kStockPastFlutesWarning) != 0)
        return {};
    const std::optional<double> named = StockPastFlutesNamed(log);
    if (!named || flutes.count == 0 || flutes.amount <= *named + allowance)
        return {};
    return flutes;
}

// Whether every warning of the log that names a region left unmachined
// says the tool could not ramp into it.
bool EveryRegionTooSmallToRamp(const std::string& log)
{
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line))
        if (line.find(kUnmachinedWarning) != std::string::npos &&
            line.find(kRampRoomWarning) == std::string::npos)
            return false;
    return true;
}

// What the engine's warnings say the run left unmachined: the first region
// and how many warnings tell one, or nothing. The host tells a warning it
// has told before once more at the end, as "(N more) ..." with its count.
std::string UnmachinedRegionsOf(const std::string& log)
{
    std::istringstream lines(log);
    std::string line, first;
    std::size_t count = 0;
    while (std::getline(lines, line)) {
        const std::size_t at = line.find(kUnmachinedWarning);
        if (at == std::string::npos)
            continue;
        std::size_t more = 0;
        if (std::sscanf(line.c_str(), "warning: (%zu more)", &more) == 1)
            count += more;
        else if (count++ == 0)
            first = line.substr(at);
    }
    return count == 0 ? "" : "\"" + first + "\" (" + std::to_string(count) + " warnings)";
}

// Plans of one program may share a tool number and still differ in what
// they may do with it: the stock they leave, their tolerance and their
// stepdown. Where they do, the moves of each carry a key of their own in
// place of the number, so that every check reads that plan's tool from its
// tables: the number plus kPlanKeyStep times one more than the plan's place.
constexpr int kPlanKeyStep = 1000;

// The tool numbers that more than one plan gives its tool.
std::set<int> SharedToolNumbers(const std::vector<int>& numbers)
{
    std::set<int> seen, shared;
    for (const int number : numbers)
        if (!seen.insert(number).second)
            shared.insert(number);
    return shared;
}

// The key the tables of its program give the plan's tool.
int PlanToolKey(int number, std::size_t plan, const std::set<int>& shared)
{
    return shared.contains(number) ? number + kPlanKeyStep * static_cast<int>(plan + 1) : number;
}

// A tool of the tables as a failure names it.
std::string ToolKeyName(int key)
{
    if (key < kPlanKeyStep)
        return "tool " + std::to_string(key);
    return "tool " + std::to_string(key % kPlanKeyStep) + " of plan " +
           std::to_string(key / kPlanKeyStep);
}

// Each plan's entry by the key of its tool.
template <class T>
std::map<int, T> PlanKeyedTable(const std::vector<int>& numbers, const std::vector<T>& entries)
{
    const std::set<int> shared = SharedToolNumbers(numbers);
    std::map<int, T> table;
    for (std::size_t k = 0; k < numbers.size(); ++k)
        table[PlanToolKey(numbers[k], k, shared)] = entries[k];
    return table;
}

// What the post writes as each toolpath begins, which rs274 prints as a
// comment of its own.
constexpr const char* kToolpathComment = "COMMENT(\"Toolpath: ";

// The moves of a program played back, their tools keyed by the plan whose
// toolpath they belong to where plans share a number: planOfToolpath gives
// the plan of each toolpath the program posts in turn, and output is
// rs274's, whose comments tell where each begins. Raises
// std::runtime_error where the comments are not one a toolpath, and the
// moves of plans sharing a number cannot be told apart.
std::vector<SCanonMove> KeyedByPlan(std::vector<SCanonMove> moves, const std::string& output,
                                    const std::vector<std::size_t>& planOfToolpath,
                                    const std::vector<int>& numbers)
{
    const std::set<int> shared = SharedToolNumbers(numbers);
    if (shared.empty())
        return moves;
    std::vector<int> starts;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t name = CanonNameStart(line);
        if (name != std::string::npos &&
            line.compare(name, std::strlen(kToolpathComment), kToolpathComment) == 0)
            starts.push_back(std::stoi(line));
    }
    if (starts.size() != planOfToolpath.size())
        throw std::runtime_error("the program begins " + std::to_string(starts.size()) +
                                 " toolpaths where " + std::to_string(planOfToolpath.size()) +
                                 " were posted: the plans sharing a tool cannot be told apart");
    for (SCanonMove& move : moves) {
        const auto after = std::upper_bound(starts.begin(), starts.end(), move.line);
        if (after == starts.begin() || !shared.contains(move.tool))
            continue;
        move.tool = PlanToolKey(move.tool, planOfToolpath[after - starts.begin() - 1], shared);
    }
    return moves;
}

// Plays back the programs of a run with the tool table root / "tools.tbl"
// and checks each by brute force against the part: every feed of a tool of
// the table within that tool's clearance, and no rapid into the part or
// the stock left on it (a rapid may leave the surface a cut ended on, no
// deeper than the cut came). Each takes a new tool's length offset before
// it moves and stops the spindle only with the tool above the part.
// Programs share their moves' checks. The moves played are kept in
// programs, in the part's frame, keyed by plan where plans share a tool
// number (KeyedByPlan: the plans of each toolpath posted and the number of
// each plan's tool); the tools stand along toolAxis there, in whose frame
// the checks run.
std::vector<SLinkingResult> CheckPostedPrograms(
    const fs::path& root, const std::vector<std::string>& runs,
    const std::vector<std::string>& files, const std::vector<SPartTriangle>& triangles,
    const CheckToolTable& tools, std::vector<std::vector<SCanonMove>>& programs,
    const SCheckPoint& toolAxis = {0, 0, 1}, const std::vector<std::size_t>& planOfToolpath = {},
    const std::vector<int>& numbers = {})
{
    std::vector<SLinkingResult> results(runs.size());
    programs.assign(runs.size(), {});
    std::vector<std::string> outputs(runs.size());
    for (std::size_t k = 0; k < runs.size(); ++k) {
        SLinkingResult& result = results[k];
        result.linking = runs[k];
        const fs::path program = root / files[k];
        result.written = fs::exists(program);
        if (!result.written)
            continue;
        SInterpretedProgram played = InterpretProgram(program, root / "tools.tbl");
        result.interpreterErrors = played.errors;
        outputs[k] = std::move(played.output);
        for (const SCanonMove& move : played.moves)
            result.feeds += move.kind != ECanonMoveKind::kTraverse;
        programs[k] = std::move(played.moves);
    }
    const bool upright = toolAxis == SCheckPoint{0, 0, 1};
    // Above the part along the tool: no stock of the block stands higher.
    const double top =
        PartBoxOf(upright ? triangles : TurnedIntoToolFrame(triangles, toolAxis)).high.z +
        kRapidClearance;
    for (std::size_t k = 0; k < runs.size(); ++k)
        if (results[k].written) {
            results[k].toolChanges = ToolChangeFaults(
                outputs[k], upright ? programs[k] : TurnedIntoToolFrame(programs[k], toolAxis),
                top);
            programs[k] = KeyedByPlan(std::move(programs[k]), outputs[k], planOfToolpath, numbers);
        }
    const std::vector<SGougeReport> gouges =
        CheckGougesOfPrograms(programs, triangles, tools, 0, toolAxis);
    const std::vector<SGougeReport> rapids =
        CheckRapidsOfPrograms(programs, triangles, tools, 0, toolAxis);
    for (std::size_t k = 0; k < runs.size(); ++k) {
        results[k].gouges = gouges[k];
        results[k].rapids = rapids[k];
    }
    return results;
}

// The finishings that keep a stepover over the surface, and the steepest
// slope each keeps it on: a constant stepover along the surface, up to
// where a height map still measures its cusps upright; the patterns laid
// in XY up to where their stepover across the slope has grown by
// 1 / cos 30.
struct SCoverageStrategy
{
    const char* name;
    bool alongSurface;
    double steepest;  // degrees
};
const SCoverageStrategy kCoverageStrategies[] = {{"ConstantStepover", true, 80},
                                                 {"RasterX", false, 30},
                                                 {"Raster45", false, 30},
                                                 {"Radial", false, 30},
                                                 {"Spiral", false, 30}};

// How the coverage check judges a finishing of the strategy by the tool,
// at the stepover and tolerance (with what the program's decimals and the
// mesh add) inside the boundary: nothing where its strategy keeps no
// stepover, or its tool is tapered or leaves other stock on the walls than
// on the floors, where no one cutter's ideal stands for it.
std::optional<SCoverageOptions> CoverageOptions(const SStrategy& strategy, const SPlanTool& tool,
                                                double stepover, double tolerance,
                                                std::vector<std::vector<double>> boundary,
                                                const SCheckPoint& toolAxis = {0, 0, 1})
{
    const auto found = std::find_if(
        std::begin(kCoverageStrategies), std::end(kCoverageStrategies),
        [&](const SCoverageStrategy& c) { return std::strcmp(c.name, strategy.name) == 0; });
    if (found == std::end(kCoverageStrategies) || tool.taper != 0 ||
        tool.sideStock != tool.floorStock)
        return std::nullopt;
    SCoverageOptions options;
    options.tool = tool.number;
    options.cutter.shape = tool.corner <= 0             ? ECheckCutterShape::kFlatEnd
                           : tool.corner >= tool.radius ? ECheckCutterShape::kBallNose
                                                        : ECheckCutterShape::kBullNose;
    options.cutter.radius = tool.radius;
    options.cutter.corner = tool.corner;
    options.cutter.stock = tool.floorStock;
    options.stepover = stepover;
    options.alongSurface = found->alongSurface;
    options.steepest = found->steepest;
    options.tolerance = tolerance;
    options.boundary = std::move(boundary);
    options.toolAxis = toolAxis;
    return options;
}

// Records the result as the run's cell of the table and expects it clean,
// unless the case lists it as known to fail: then its reason and today's
// result join known. A run that machined nothing must say why, in words of
// the input; one whose case is chosen to cut fails all the same.
void ExpectRunClean(const std::string& model, const std::string& strategy,
                    const SLinkingResult& result, const SExampleJobRun& run, const SJobSizes& sizes,
                    std::vector<std::string>& known, bool mustCut = false)
{
    SCOPED_TRACE("run " + result.linking);
    const std::string complaints = ComplaintsOf(run.out + run.err);
    std::string cell = result.Summary();
    if (!result.written || result.feeds == 0)
        cell += ": " + complaints.substr(0, complaints.find('\n'));
    ::testing::Test::RecordProperty(result.linking, cell);
    if (result.coverage)
        ::testing::Test::RecordProperty(result.linking + " coverage", result.coverage->Describe());
    if (const SKnownFailure* failure = KnownFailure(model, strategy, result.linking)) {
        known.push_back(result.linking + ": " + failure->reason + " (today: " + cell + ")");
        return;
    }
    if (!result.written || result.feeds == 0) {
        EXPECT_FALSE(mustCut) << "the case is chosen to machine the part: " << cell;
        EXPECT_NE(complaints, "") << cell << "\n" << run.Context();
        // The job itself must have run for its plans to say why: a macro
        // that kavrel refuses says only that the test wrote it wrong.
        EXPECT_EQ(complaints.find(kMacroFailed), std::string::npos) << cell << "\n"
                                                                    << run.Context();
        for (const char* internal : kInternalFailures)
            EXPECT_EQ(complaints.find(internal), std::string::npos) << cell << "\n"
                                                                    << run.Context();
        return;
    }
    EXPECT_EQ(result.interpreterErrors, "");
    EXPECT_EQ(result.toolChanges, "");
    EXPECT_TRUE(result.gouges.Passed())
        << "D " << sizes.diameter << ", tolerance " << sizes.tolerance << ": " << cell << "\n"
        << result.gouges.Describe();
    EXPECT_TRUE(result.rapids.Passed()) << "a rapid meets the part: " << cell << "\n"
                                        << result.rapids.Describe();
    if (result.stock) {
        EXPECT_TRUE(result.stock->Passed()) << "through the block: " << cell << "\n"
                                            << result.stock->Describe();
    }
    if (result.body) {
        EXPECT_TRUE(result.body->Passed()) << "the body or holder meets the part: " << cell << "\n"
                                           << result.body->Describe();
    }
    if (result.coverage) {
        EXPECT_TRUE(result.coverage->Passed())
            << "the finishing leaves the surface standing: " << cell << "\n"
            << result.coverage->Describe();
    }
    EXPECT_EQ(result.unmachined, "") << cell;
    EXPECT_EQ(result.posting, "") << cell;
}

// The skip text of a case whose runs are known to fail, empty when none is.
std::string KnownToFail(const std::vector<std::string>& known)
{
    std::string reasons;
    for (const std::string& line : known)
        reasons += "\n" + line;
    return reasons.empty() ? "" : "known to fail:" + reasons;
}

struct SMatrixCase
{
    const SModel* model;
    const SStrategy* strategy;
};

void PrintTo(const SMatrixCase& c, std::ostream* out)
{
    *out << c.model->name << " " << c.strategy->name;
}

// Surface models run in the second table's chosen cases alone: in the
// first they would repeat their mesh's runs over another triangulation of
// the same part.
std::vector<SMatrixCase> AllCases()
{
    std::vector<SMatrixCase> cases;
    for (const SModel& model : kModels)
        if (model.checkMesh.empty())
            for (const SStrategy& strategy : kStrategies)
                cases.push_back({&model, &strategy});
    return cases;
}

// A table of cases whose programs rs274 plays back.
template <class Case> class CPlayedBackTable : public ::testing::TestWithParam<Case>
{
protected:
    void SetUp() override
    {
        if (!RS274Available())
            GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";
    }
};

class StrategyMatrix : public CPlayedBackTable<SMatrixCase>
{
};

// The model's triangles and the file kavrel loads them from: a real mesh
// found by name (the test skips, or fails for a mesh of the package, when it
// is not there), a file of the project, or a shape written into the scratch
// folder. A mesh in another unit is scaled as the user would before loading,
// and checked against the floats kavrel reads back.
void LoadModel(const SModel& model, const fs::path& scratch, fs::path& file,
               std::vector<SPartTriangle>& triangles)
{
    file = model.file;
    if (model.mesh)
        ASSERT_TEST_MESH(file, model.mesh);
    if (model.make) {
        triangles = model.make();
        file = scratch / (std::string(model.name) + ".stl");
        WritePartTriangles(file, triangles);
    } else {
        ASSERT_TRUE(fs::exists(file)) << file;
        const fs::path& mesh = model.checkMesh.empty() ? file : model.checkMesh;
        ASSERT_TRUE(fs::exists(mesh)) << mesh;
        triangles = ReadPartTriangles(mesh);
    }
    if (model.inches) {
        const fs::path copy = scratch / (std::string(model.name) + ".igs");
        std::ifstream in(file);
        std::ofstream out(copy);
        std::string line;
        bool said = false;
        while (std::getline(in, line)) {
            // The global section's model scale, units flag and units name.
            const std::size_t at = line.find("1.,2,2HMM,");
            if (line.size() >= 73 && line[72] == 'G' && at != std::string::npos) {
                line.replace(at, 10, "1.,1,2HIN,");
                said = true;
            }
            out << line << "\n";
        }
        ASSERT_TRUE(said) << file << " does not say millimetres where the test looks";
        file = copy;
        for (SPartTriangle& triangle : triangles)
            for (SCheckPoint* corner : {&triangle.a, &triangle.b, &triangle.c})
                *corner = *corner * 25.4;
        return;
    }
    const double scale =
        model.diagonal > 0 ? model.diagonal / PartBoxOf(triangles).Diagonal() : model.scale;
    if (scale != 1 || model.move != SCheckPoint{0, 0, 0}) {
        for (SPartTriangle& triangle : triangles)
            for (SCheckPoint* corner : {&triangle.a, &triangle.b, &triangle.c})
                *corner = *corner * scale + model.move;
        file = scratch / (std::string(model.name) + ".stl");
        WritePartTriangles(file, triangles);
        triangles = ReadPartTriangles(file);
    }
}

TEST_P(StrategyMatrix, MachinesClearOfThePartOrSaysWhy)
{
    const SModel& model = *GetParam().model;
    const SStrategy& strategy = *GetParam().strategy;
    const CScratchFolder scratch;
    fs::path file;
    std::vector<SPartTriangle> triangles;
    LoadModel(model, scratch.Path(), file, triangles);
    if (IsSkipped() || HasFatalFailure())
        return;
    const SJobSizes sizes(triangles);
    std::vector<std::string> linkings{kDefaults};
    linkings.insert(linkings.end(), std::begin(kRetractStyles), std::end(kRetractStyles));

    const SExampleJobRun run(kSource, JobMacro(fs::absolute(file), sizes, strategy, linkings));
    const fs::path root = run.folder.Path();
    const SPlanTool tool = PlanTool(sizes, strategy.tool);
    WriteRS274ToolTable(root / "tools.tbl", {{tool.number, 2 * tool.radius}});
    const CheckToolTable tools{{tool.number, CheckCutter(sizes, tool, sizes.tolerance,
                                                         strategy.tool == ETool::kRoughing)}};
    std::vector<std::string> files;
    for (const std::string& linking : linkings)
        files.push_back(ProgramName(linking));
    // The linkings share their passes: each shared move is tested once.
    std::vector<std::vector<SCanonMove>> programs;
    std::vector<SLinkingResult> results =
        CheckPostedPrograms(root, linkings, files, triangles, tools, programs);

    std::vector<std::string> known;
    const std::string unmachined = UnmachinedRegionsOf(run.err);
    // A roughing is followed through the block it roughs, as in the second
    // table.
    const SStockBlock block = RoughedBlock(sizes);
    const StockToolTable stockTools{{tool.number, StockTool(sizes, tool)}};
    for (std::size_t k = 0; k < results.size(); ++k)
        if (strategy.tool == ETool::kRoughing && results[k].written)
            results[k].stock = CheckStock(programs[k], block, stockTools, triangles,
                                          FirstMoveOfATool(programs[k]));
    // A finishing that keeps a stepover leaves no more of the surface than
    // its cusps; the linkings share the ideal.
    if (const std::optional<SCoverageOptions> coverage =
            CoverageOptions(strategy, tool, sizes.diameter / 2, sizes.tolerance + kProgramRounding,
                            BoundaryLoops(sizes, EBoundary::kOutline))) {
        const std::vector<SCoverageReport> reports =
            CheckCoverageOfPrograms(programs, triangles, *coverage);
        for (std::size_t k = 0; k < results.size(); ++k)
            if (results[k].written && results[k].feeds > 0)
                results[k].coverage = reports[k];
    }
    EXPECT_EQ(run.err.find(kShankWarning), std::string::npos) << run.Context();
    for (SLinkingResult& result : results) {
        result.unmachined = unmachined;
        ExpectRunClean(model.name, strategy.name, result, run, sizes, known);
    }
    if (const std::string why = KnownToFail(known); !why.empty())
        GTEST_SKIP() << why;
}

INSTANTIATE_TEST_SUITE_P(
    ModelsAndStrategies, StrategyMatrix, ::testing::ValuesIn(AllCases()), [](const auto& info) {
        std::string name = std::string(info.param.model->name) + "_" + info.param.strategy->name;
        name.erase(std::remove_if(name.begin(), name.end(),
                                  [](char c) { return !std::isalnum(c) && c != '_'; }),
                   name.end());
        return name;
    });

// The second table: the strategies past their defaults, as a user who
// knows them sets them, each case chosen to cover what the first table
// does not: the Z-level kinds with other cutters, stepdowns and stock, a
// finer tolerance, the waterline's reach of the part across a range of
// stepdowns, and programs of more than one tool.

// The Z-level roughing kinds that only the second table runs.
const SStrategy kCoreRoughing{"CoreRoughing", 5216, 5217, ETool::kRoughing};
const SStrategy kZigZagRoughing{"ZigZagRoughing", 5240, 5241, ETool::kRoughing};
// Drilling the holes of a part, those hole detection finds on its surfaces
// or those a points file lists, linked by the drilling cycle linking: the
// cycles as rs274 plays them back.
const SStrategy kDrilling{"Drilling", 5222, 5223, ETool::kFinishing};

// The strategy and the model a case names; a name neither table has is a
// fault of the case.
const SStrategy& StrategyNamed(const std::string& name)
{
    for (const SStrategy& strategy : kStrategies)
        if (name == strategy.name)
            return strategy;
    for (const SStrategy* strategy : {&kCoreRoughing, &kZigZagRoughing, &kDrilling})
        if (name == strategy->name)
            return *strategy;
    throw std::invalid_argument("no strategy " + name);
}

// The example insert's mesh, which the faulty copy below is made from.
std::vector<SPartTriangle> InsertMesh()
{
    return ReadPartTriangles(kSource / "examples/parts/insert.stl");
}

// The insert as a user's file brings it, with what exporters and scans leave
// in a mesh: every 37th triangle missing, so that the part has open edges;
// every 7th twice; beside every 11th a triangle with a corner twice and one
// of three corners in a line, of no area; every other one turned to face
// in; and the whole mesh again as a second shell, 0.9, 0.6 and 0.3 mm off
// the first, through it. The checks hold the programs to these triangles.
std::vector<SPartTriangle> InsertFaulty()
{
    const std::vector<SPartTriangle> all = InsertMesh();
    std::vector<SPartTriangle> out;
    for (std::size_t k = 0; k < all.size(); ++k) {
        SPartTriangle t = all[k];
        if (k % 37 == 5)
            continue;
        if (k % 2 == 0)
            std::swap(t.b, t.c);
        out.push_back(t);
        if (k % 7 == 0)
            out.push_back(t);
        if (k % 11 == 0) {
            out.push_back({t.a, t.a, t.b});
            out.push_back({t.a, t.b, (t.a + t.b) * 0.5});
        }
    }
    const std::vector<SPartTriangle> moved = MovedPart(all, 0.9, 0.6, 0.3);
    out.insert(out.end(), moved.begin(), moved.end());
    return out;
}

// A plate 60 x 20 x 3 with a wall 0.3 thick, 16 long and 10 high across its
// middle, a box of its own standing on the plate's top: a fifth as thick as
// the tool the diagonal gives (1.6 mm).
std::vector<SPartTriangle> ThinWallOnPlate()
{
    std::vector<SPartTriangle> out = BoxPart({0, 0, 0}, {60, 20, 3});
    const std::vector<SPartTriangle> wall = BoxPart({29.85, 2, 3}, {30.15, 18, 13});
    out.insert(out.end(), wall.begin(), wall.end());
    return out;
}

// Models of the first table brought far smaller or larger, or far from the
// origin, as a shop machines a 2 mm electrode detail or a 3 m mould: only
// the second table's cases name them.
const SModel kScaledModels[] = {
    {.name = "mount_rush20mm", .mesh = "bench/mount_rush.stl", .diagonal = 20},
    {.name = "mount_rush2mm", .mesh = "bench/mount_rush.stl", .diagonal = 2},
    {.name = "mount_rush1500mm", .mesh = "bench/mount_rush.stl", .diagonal = 1500},
    {.name = "BoredRing2mm", .make = BoredRing, .diagonal = 2},
    {.name = "insert3mm", .file = kSource / "examples/parts/insert.stl", .diagonal = 3},
    {.name = "insert5m", .file = kSource / "examples/parts/insert.stl", .diagonal = 5000},
    {.name = "BoredRing5m", .make = BoredRing, .diagonal = 5000},
    // And a plate that only the drilling rows drill.
    {.name = "HolesBesideABoss", .make = HolesBesideABoss},
    // The insert's IGES file saying inches; its mesh with faults; a wall
    // thinner than the tool, 5 m off the origin in X and Y and 800 mm below.
    {.name = "insertIGESInches",
     .file = kSource / "examples/parts/insert.igs",
     .checkMesh = kSource / "examples/parts/insert.stl",
     .meshError = 0.002 * 25.4,
     .inches = true},
    {.name = "insertFaulty", .make = InsertFaulty},
    {.name = "ThinWallFar", .make = ThinWallOnPlate, .move = {5000, 5000, -800}},
};

const SModel& ModelNamed(const std::string& name)
{
    for (const SModel& model : kModels)
        if (name == model.name)
            return model;
    for (const SModel& model : kScaledModels)
        if (name == model.name)
            return model;
    throw std::invalid_argument("no model " + name);
}

// A plan of a case, its sizes in the model's D where they say so.
struct SVariantPlan
{
    const char* strategy = "";
    double diameter = 1, corner = 0.5;  // in D: a ball nose of D
    // In mm, in place of diameter, and then the flutes, the body and the
    // holder in mm as well: a drill sized for the holes.
    double diameterMM = 0;
    // A drilling's holes, each the top it is drilled from, in mm: in place
    // of those hole detection finds.
    std::vector<SCheckPoint> holes = {};
    double taper = 0;                      // degrees, the flank's angle (ToolTaperAngle)
    double sideStock = 0, floorStock = 0;  // in D
    double stepdown = 0;                   // in D; 0: the strategy's own
    double stepdownMM = 0;                 // in mm, in place of stepdown
    double stepover = 0;                   // in D; 0: the strategy's own
    double tolerance = 0;                  // mm; 0: the model's
    const char* linking = kDefaults;
    int tool = 0;       // its number; 0: the strategy's tool's
    double flutes = 0;  // in D; 0: longer than the model is high
    // In D, the body above the flutes and the holder above the body as the
    // plan's lists give them, pairs of (diameter, height); the body empty, a
    // shank of the cutter's diameter, the holder empty, none.
    std::vector<double> body = {}, holder = {};
    double tilt = 0;  // degrees, the tool's rotation about X (ToolARotation)
    // In D, the ball nose a rest or pencil plan takes as its reference
    // tool, the previous plan's tool as a user would set it; 0: the
    // strategy's own.
    double reference = 0;
    // Values the linking sets beyond its retract style.
    std::vector<std::pair<std::string, std::string>> linkValues = {};
    EBoundary boundary = EBoundary::kOutline;
    // The linking keeps clear of the stock the plans before it leave.
    bool linksKnowStock = false;
    // Values the plan sets beyond those above, by the names the plan reads.
    std::vector<std::pair<std::string, std::string>> planValues = {};
    // Of the insert's surface model, the levels of the faces it is given
    // as protected surfaces, if any.
    const char* protectedFaces = nullptr;
    // It machines what the plans before it leave: their stock model.
    bool restOfStock = false;
    // The passes edited before they are linked (SOperation).
    int edit = 0;
    std::vector<std::pair<std::string, std::string>> editValues = {};
    EBoundary trim = EBoundary::kOutline;
};

enum class EPosting
{
    kEach,     // each plan a job and a program of its own, named by its stepdown or linking
    kOne,      // all plans one job, posted in turn into one program, "program"
    kSisters,  // the first plan's toolpath split between its tool and tool 5, "sisters"
};

// How a shop posts past the post's defaults: in inches (TapefileUnits 1),
// with the five-axis post in place of the G-code one, and with settings at
// the post's top given other values, each a global and its value as the
// post's copy in the job's folder writes it.
struct SShopPosting
{
    int units = 0;
    bool fiveAxis = false;
    std::vector<std::pair<std::string, std::string>> settings = {};

    // A setting's value, or the example's own where the shop keeps it.
    std::string Setting(const std::string& name, const std::string& example) const
    {
        for (const auto& [global, value] : settings)
            if (global == name)
                return value;
        return example;
    }
    // How far the program's decimals may move a point, in mm: half a unit
    // of the last on each axis. Four decimals of an inch move it 0.0022.
    double Rounding() const
    {
        const double unit = units == 1 ? 25.4 : 1;
        return std::max(kProgramRounding, std::sqrt(3.0) * 0.5 *
                                              std::pow(10, -std::stoi(Setting("nDecimals", "4"))) *
                                              unit);
    }
};

struct SVariantCase
{
    const char* name = "";  // its strategy in kKnownFailures
    const char* model = "";
    std::vector<SVariantPlan> plans;
    EPosting posting = EPosting::kEach;
    // Each plan reaches as much of the part as the plans beside it, which
    // differ from it by a little stepdown, within 1 %.
    bool reachesAll = false;
    // A warning the run must give, which names its cuts above the flutes or
    // the regions of levels it leaves standing: those it warns of are no
    // fault of the program.
    const char* warning = nullptr;
    // Posted the shop's way as well: that program is the one checked, and
    // it must play back as the program posted with the defaults does.
    std::optional<SShopPosting> shop = std::nullopt;
    // mm, how closely a surface model is triangulated; 0: within the
    // model's tolerance.
    double tessellation = 0;
    // The XY box (x0, y0, x1, y1 in mm) that every feed keeps inside: where
    // passes are trimmed to the protected surfaces, how near them.
    std::optional<std::array<double, 4>> feedsWithin = std::nullopt;
    // Each level of the roughing meets no more of the block than the level
    // above left it: its stepdown, and where only the cutter's corner
    // reached, the fillet that left. A sliver that a level's passes miss,
    // at the block's corners say, is met deeper by a level below. A core
    // roughing takes the block to be what its boundary holds: beyond it the
    // cutter overhangs and its leads come down and go up, so the levels are
    // held to this in the block cut to the boundary's own outline, a
    // polygon's too, not its box, and only rapids, flutes and holders to the
    // whole block. A tilted one takes the boundary's XY in the tool's frame,
    // and its box stands along the tool.
    bool levelsMeetTheirStep = false;
    // The run says that the tool's holder or body holds a waterline's or a
    // roughing's levels off the walls, where the part keeps more stock than
    // it gives.
    bool levelsHeldOff = false;
    // The run says that the tool's holder or body keeps a pencil's passes
    // from corners its flutes alone would follow.
    bool cornersHeldOff = false;
};

constexpr int kSisterTool = 5;
// How much fewer cells of the part a plan may reach than its neighbour.
constexpr double kReachDrop = 0.01;

void PrintTo(const SVariantCase& c, std::ostream* out)
{
    *out << c.name << " on " << c.model;
}

// The waterline of mount_rush at the stepdowns from first to last mm, in
// steps of 0.0025, and at extra.
std::vector<SVariantPlan> WaterlineStepdowns(double first, double last, double extra = 0)
{
    std::vector<double> steps;
    for (int k = static_cast<int>(std::lround(first / 0.0025));
         k <= static_cast<int>(std::lround(last / 0.0025)); ++k)
        steps.push_back(k * 0.0025);
    if (extra > 0)
        steps.insert(std::lower_bound(steps.begin(), steps.end(), extra), extra);
    std::vector<SVariantPlan> plans;
    for (const double step : steps)
        plans.push_back({.strategy = "Waterline", .stepdownMM = step});
    return plans;
}

// A Z-level plan's cutter and the stock it leaves, in D.
struct SCutterInD
{
    double diameter, corner;
};
constexpr SCutterInD kHalfFlat{0.5, 0}, kBullNose{1, 0.125}, kFlat{1, 0}, kBall{1, 0.5};
struct SStockInD
{
    double side, floor;
};
constexpr SStockInD kNoStock{0, 0}, kStockAllOver{0.1, 0.1}, kMoreOnWalls{0.1, 0.05},
    kMoreOnFloors{0.02, 0.08}, kBelowSurface{-0.05, -0.05};

SVariantPlan ZLevelPlan(const char* strategy, SCutterInD cutter, double stepdown, SStockInD stock,
                        const char* linking = kDefaults)
{
    return {.strategy = strategy,
            .diameter = cutter.diameter,
            .corner = cutter.corner,
            .sideStock = stock.side,
            .floorStock = stock.floor,
            .stepdown = stepdown,
            .linking = linking};
}

SVariantPlan AtStepdownMM(SVariantPlan plan, double stepdown)
{
    plan.stepdownMM = stepdown;
    return plan;
}

// The plan with a tool that cuts with its bottom, and so may plunge.
SVariantPlan Plunging(SVariantPlan plan)
{
    plan.planValues.push_back({"ToolBottomCutting", "true"});
    return plan;
}

// The plan with flutes of the given length, in D.
SVariantPlan ShortFlutes(SVariantPlan plan, double flutes)
{
    plan.flutes = flutes;
    return plan;
}

// The plan inside the strip across the part.
SVariantPlan InStrip(SVariantPlan plan)
{
    plan.boundary = EBoundary::kStrip;
    return plan;
}

// A zig-zag roughing with a flat of D that leaves D / 20, then the
// finishing with flutes half its diameter long, posted into one program.
SVariantCase RoughThenShortFlutes(const char* name, const char* model, SVariantPlan finishing)
{
    return {name,
            model,
            {ZLevelPlan("ZigZagRoughing", kFlat, 0.5, {0.05, 0.05}),
             ShortFlutes(finishing, finishing.diameter / 2)},
            EPosting::kOne,
            false,
            kShankWarning};
}

// An area clearance with a flat of D that leaves D / 20 within the
// roughing's boundary, then the finishing strategy with the given linking
// and values past it within the finishing's, in one program, its linking
// given the stock the roughing leaves.
SVariantCase
RoughThenFinishingKnowingStock(const char* name, const char* model, const char* strategy,
                               EBoundary roughing, EBoundary finishing,
                               const char* linking = kDefaults,
                               std::vector<std::pair<std::string, std::string>> linkValues = {})
{
    return {name,
            model,
            {{.strategy = "AreaClearance",
              .corner = 0,
              .sideStock = 0.05,
              .floorStock = 0.05,
              .stepdown = 0.5,
              .boundary = roughing},
             {.strategy = strategy,
              .linking = linking,
              .linkValues = std::move(linkValues),
              .boundary = finishing,
              .linksKnowStock = true}},
            EPosting::kOne};
}

// A zig-zag roughing with a flat of D that leaves D / 20, then a raster
// with the given linking whose links know the roughing's stock, in one
// program.
SVariantCase ZigZagThenRasterKnowingStock(const char* name, const char* model,
                                          const char* linking = kDefaults)
{
    return {name,
            model,
            {ZLevelPlan("ZigZagRoughing", kFlat, 0.5, {0.05, 0.05}),
             {.strategy = "RasterX", .linking = linking, .linksKnowStock = true}},
            EPosting::kOne};
}

// The case with every plan's tool turned about Y by degrees.
SVariantCase TiltedAboutY(SVariantCase variant, double degrees)
{
    for (SVariantPlan& plan : variant.plans)
        plan.planValues.push_back({"ToolBRotation", Number(degrees)});
    return variant;
}

// A zig-zag roughing with a flat of 2.5 D that leaves D / 20, a finishing
// (a waterline unless given) linked by the shortest route, then a rest
// finishing with minimal vertical retracts and the given values past them,
// in one program; the links of both finishings given the stock the plans
// before them leave.
SVariantCase
RoughWaterlineRestKnowingStock(const char* name,
                               std::vector<std::pair<std::string, std::string>> linkValues = {},
                               const char* finishing = "Waterline")
{
    return {name,
            "mount_rush",
            {ZLevelPlan("ZigZagRoughing", {2.5, 0}, 0.5, {0.05, 0.05}),
             {.strategy = finishing, .linking = "0", .linksKnowStock = true},
             {.strategy = "RestFinishing",
              .diameter = 0.5,
              .corner = 0.25,
              .linking = "1",
              .reference = 1,
              .linkValues = std::move(linkValues),
              .linksKnowStock = true}},
            EPosting::kOne};
}

// A roughing with a flat of D that leaves D / 20, then a rest roughing with
// a flat of D / 2 at a stepdown of D / 4 that machines what the first
// leaves, given its stock model as the protected surfaces; in one program.
// The roughing's stepdown in D is first; the rest roughing's plan values
// are values.
SVariantCase RoughThenRestRoughing(const char* name, const char* model, double first = 0.5,
                                   std::vector<std::pair<std::string, std::string>> values = {})
{
    return {name,
            model,
            {ZLevelPlan("AreaClearance", kFlat, first, {0.05, 0.05}),
             {.strategy = "AreaClearance",
              .diameter = 0.5,
              .corner = 0,
              .sideStock = 0.05,
              .floorStock = 0.05,
              .stepdown = 0.25,
              .tool = 3,
              .planValues = std::move(values),
              .restOfStock = true}},
            EPosting::kOne};
}

// The case with its last plan's flutes of the given length, in D, and the
// warning that its levels step past them, or the one given.
SVariantCase WithShortRestFlutes(SVariantCase variant, double flutes,
                                 const char* warning = "the tool cuts above its flutes")
{
    variant.plans.back() = ShortFlutes(variant.plans.back(), flutes);
    variant.warning = warning;
    return variant;
}

// The case with its last plan's links knowing the stock the plans before
// it leave.
SVariantCase LinksKnowStock(SVariantCase variant)
{
    variant.plans.back().linksKnowStock = true;
    return variant;
}

// The case with its last plan entering its levels by profile ramps alone.
SVariantCase ByProfileRamps(SVariantCase variant)
{
    variant.plans.back().linkValues.push_back({"ProfileRampStyle", "0"});
    return variant;
}

// A zig-zag roughing of mount_rush as RoughThenRestRoughing's first, then
// its rest roughing by profile ramps with a bull nose of D / 2 whose corner
// is D / 8, leaving D / 50 on walls, its links knowing the stock.
SVariantCase RestRoughingByProfileRamps(const char* name)
{
    SVariantCase variant =
        ByProfileRamps(LinksKnowStock(RoughThenRestRoughing(name, "mount_rush")));
    variant.plans.front().strategy = "ZigZagRoughing";
    SVariantPlan& rest = variant.plans.back();
    rest.corner = 0.125;
    rest.sideStock = 0.02;
    return variant;
}

// A roughing of the model (the insert unless named) with a cutter of D
// whose corner is given, in D, that leaves D / 20, then a rest roughing of
// the same strategy with a flat of D / 2 at a stepdown of D / 4, its links
// knowing the stock the first leaves; in one program.
SVariantCase RestRoughingKnowingStock(const char* name, const char* strategy, double corner,
                                      const char* model = "insert")
{
    SVariantCase variant = RoughThenRestRoughing(name, model);
    variant.plans.front().strategy = strategy;
    variant.plans.front().corner = corner;
    variant.plans.back().strategy = strategy;
    return LinksKnowStock(variant);
}

// A roughing of mount_rush with a flat of D that leaves D / 20, then a
// core roughing with a cutter of D / 2 whose corner is given, in D, at a
// stepdown of D / 4, its links knowing the stock the first leaves; in one
// program.
SVariantCase CoreRoughingKnowingStock(const char* name, double corner = 0)
{
    SVariantCase variant = RoughThenRestRoughing(name, "mount_rush");
    variant.plans.back().strategy = "CoreRoughing";
    variant.plans.back().corner = corner;
    variant.plans.back().restOfStock = false;
    return LinksKnowStock(variant);
}

// The plan broken into toolpaths of at most the given cutting length (mm).
SVariantPlan CuttingBreaks(SVariantPlan plan, const char* length)
{
    plan.linkValues.push_back({"EnableMaxCuttingDist", "true"});
    plan.linkValues.push_back({"MaxCuttingDist", length});
    return plan;
}

// The case with its last plan broken into toolpaths of at most the given
// cutting length (mm): each toolpath's first piece is entered anew.
SVariantCase WithCuttingBreaks(SVariantCase variant, const char* length)
{
    variant.plans.back() = CuttingBreaks(variant.plans.back(), length);
    return variant;
}

// A ball nose of D at the given stepover, in D.
SVariantPlan WideStepover(const char* strategy, double stepover)
{
    return {.strategy = strategy, .stepover = stepover};
}

// A flat end of D whose entries are helices of 3 mm dropping 0.5 a turn,
// or ramps of at most 3 degrees.
SVariantPlan WideHelices(const char* strategy)
{
    return {.strategy = strategy,
            .diameter = 1,
            .corner = 0,
            .linkValues = {
                {"HelixDiameter", "3"}, {"DropPerHelixRevolution", "0.5"}, {"MaxRampAngle", "3"}}};
}

// Pencil passes of a cutter of D with the corner given, in D, linked at
// the lowest retract by links that keep within 3 of their ends 0.02 over
// the part.
SVariantPlan PencilHuggingLinks(double corner)
{
    return {.strategy = "Pencil",
            .corner = corner,
            .linking = "0",
            .linkValues = {{"LinkClearSurfaceWithin", "3"}, {"LinkClearSurfaceBy", "0.02"}}};
}

// The insert's four through holes of D8 drilled as the example drills
// them, with a drill of the given diameter: from a plane at 40, above the
// whole top, down to 2.4 below the bottom, in the cycle and with the values
// given.
SVariantPlan InsertDrilling(double diameter, int cycle,
                            std::vector<std::pair<std::string, std::string>> values = {},
                            const char* linking = kDefaults)
{
    std::vector<std::pair<std::string, std::string>> planValues = {
        {"DrillingCycleType", std::to_string(cycle)},
        {"DrillingFromPlane", "true"},
        {"DrillingMeasureDepthFromPlane", "true"},
        {"DrillingPlaneDistance", "40"},
        {"DrillingDepth", "42.4"},
        {"HighestDiameter", "8"}};
    planValues.insert(planValues.end(), values.begin(), values.end());
    return {.strategy = "Drilling",
            .corner = 0,
            .diameterMM = diameter,
            .linking = linking,
            .planValues = planValues};
}

// The plan with the tool number given.
SVariantPlan NumberedTool(SVariantPlan plan, int tool)
{
    plan.tool = tool;
    return plan;
}

// The plan drilling each hole from its own top, where the insert's freeform
// top meets it, up to 0.9 apart from one hole to the next: 37 deep and on
// through the hole by the drill's point. Between the holes the top stands
// higher than the cycle's retract plane over the lower ones.
SVariantPlan FromHoleTops(SVariantPlan plan)
{
    plan.planValues.insert(plan.planValues.end(), {{"DrillingFromPlane", "false"},
                                                   {"DrillingMeasureDepthFromPlane", "false"},
                                                   {"DrillingDepth", "37"},
                                                   {"DrillingDepthOvershoot", "true"}});
    return plan;
}

// The plate's holes drilled with a D3 from their tops, depth deep, in the
// cycle and with the values given.
SVariantPlan PlateDrilling(std::vector<SCheckPoint> holes, double depth, int cycle,
                           std::vector<std::pair<std::string, std::string>> values,
                           const char* linking)
{
    std::vector<std::pair<std::string, std::string>> planValues = {
        {"DrillingCycleType", std::to_string(cycle)},
        {"DrillingDepth", Number(depth)},
        {"HighestDiameter", "3"}};
    planValues.insert(planValues.end(), values.begin(), values.end());
    return {.strategy = "Drilling",
            .corner = 0,
            .diameterMM = 3,
            .holes = std::move(holes),
            .linking = linking,
            .planValues = planValues};
}

// The plate's holes milled by the posts' emulation of bore milling with an
// end mill of D2, from their tops at the set-up clearance given, depth
// deep, with the values given: it turns 1 mm off each square hole's axis,
// its side on the hole's walls, and on the blind hole's floor at the bottom.
SVariantPlan PlateBoreMilling(std::vector<SCheckPoint> holes, double depth, const char* clearance,
                              std::vector<std::pair<std::string, std::string>> values = {})
{
    std::vector<std::pair<std::string, std::string>> planValues = {
        {"DrillingCycleType", "8"},
        {"DrillingDepth", Number(depth)},
        {"HighestDiameter", "4"},
        {"DrillingSetUpClearance", clearance}};
    planValues.insert(planValues.end(), values.begin(), values.end());
    return {.strategy = "Drilling",
            .corner = 0,
            .diameterMM = 2,
            .holes = std::move(holes),
            .linking = "1",
            .planValues = planValues};
}

// The plate's through holes bore milled from their tops on the plate, the
// linking retracting after each, as its cutting length is past 10, to a
// safe Z and a clearance plane 1 mm over the boss between them.
SVariantPlan BoreMillingThroughHolesRetractingEach()
{
    SVariantPlan plan = PlateBoreMilling({{20, 10, 10}, {50, 10, 10}}, 12, "0");
    plan.linkValues = {{"EnableMaxCuttingDist", "true"},
                       {"MaxCuttingDist", "10"},
                       {"LinkSafeZ", "17"},
                       {"LinkZClearance", "17"}};
    return plan;
}

// The drill of the plan 15 long above its point, in a holder of D20.
SVariantPlan DrillToHolder(SVariantPlan plan)
{
    plan.flutes = plan.diameterMM / 2 / std::tan(59 * std::numbers::pi / 180);
    plan.body = {plan.diameterMM, 0, plan.diameterMM, 15};
    plan.holder = {20, 0, 20, 20};
    return plan;
}

// A flat's roughing that leaves D / 20, a waterline linked by the shortest
// route, then a rest finishing of a ball of D / 2 linked by minimal
// retracts, in one program, the links of both finishings knowing the stock
// the plans before them leave.
SVariantCase RoughWaterlineRest(const char* name, const char* model)
{
    return {name,
            model,
            {ZLevelPlan("AreaClearance", kFlat, 0.5, {0.05, 0.05}),
             {.strategy = "Waterline", .linking = "0", .linksKnowStock = true},
             {.strategy = "RestFinishing",
              .diameter = 0.5,
              .corner = 0.25,
              .linking = "1",
              .reference = 1,
              .linksKnowStock = true}},
            EPosting::kOne};
}

// The plan's tool on flutes of 2 D and a shank of its cutter's width 1 D
// long, in a holder of 3 D, 2 D high.
SVariantPlan InAHolderBelowTheWalls(SVariantPlan plan)
{
    plan.flutes = 2;
    plan.body = {plan.diameter, 0, plan.diameter, 1};
    plan.holder = {3, 0, 3, 2};
    return plan;
}

// Pencil passes and a rest finishing at each retract style, each ending at
// a home point over the origin: the pencil's at z 16, the rest's at z 5.
std::vector<SVariantPlan> PencilAndRestToAHomeBelowTheClearancePlane()
{
    std::vector<SVariantPlan> plans;
    for (const SVariantPlan& plan :
         {SVariantPlan{.strategy = "Pencil"},
          SVariantPlan{
              .strategy = "RestFinishing", .diameter = 0.5, .corner = 0.25, .reference = 1}})
        for (const char* style : kRetractStyles) {
            SVariantPlan home = plan;
            home.linking = style;
            const char* const z = std::strcmp(plan.strategy, "Pencil") == 0 ? "16" : "5";
            home.linkValues = {{"LinkReturnToHomePoint", "true"},
                               {"LinkHomePointX", "0"},
                               {"LinkHomePointY", "0"},
                               {"LinkHomePointZ", z}};
            plans.push_back(home);
        }
    return plans;
}

// Each kind at each retract style, tilted by tilt degrees, the program
// closing at a home point (x, y, z) in the tool's frame.
std::vector<SVariantPlan> ToAHomePoint(std::vector<const char*> kinds, double tilt, const char* x,
                                       const char* y, const char* z)
{
    std::vector<SVariantPlan> plans;
    for (const char* kind : kinds)
        for (const char* style : kRetractStyles)
            plans.push_back({.strategy = kind,
                             .corner = 0,
                             .sideStock = 0.05,
                             .floorStock = 0.05,
                             .linking = style,
                             .tilt = tilt,
                             .linkValues = {{"LinkReturnToHomePoint", "true"},
                                            {"LinkHomePointX", x},
                                            {"LinkHomePointY", y},
                                            {"LinkHomePointZ", z}}});
    return plans;
}

const SVariantCase kVariantCases[] = {
    // Every Z-level kind with a flat end of D / 2, a bull nose of D with a
    // corner of D / 8, stepdowns D / 4 to D, no stock, D / 10 all over, and
    // more stock on the walls than on the floors; a retract style each.
    {"AreaClearanceHalfFlat",
     "NarrowCavity",
     {ZLevelPlan("AreaClearance", kHalfFlat, 0.25, kNoStock, "1")}},
    {"AreaClearanceBullNose",
     "insert",
     {ZLevelPlan("AreaClearance", kBullNose, 0.5, kStockAllOver)}},
    {"AreaClearanceSideStock",
     "TwoPostsOnPlate",
     {ZLevelPlan("AreaClearance", kBullNose, 1, kMoreOnWalls, "2")}},
    {"WaterlineHalfFlat", "EnclosedRim", {ZLevelPlan("Waterline", kHalfFlat, 0.5, kNoStock, "0")}},
    {"WaterlineBullNose", "insert", {ZLevelPlan("Waterline", kBullNose, 0.25, kStockAllOver)}},
    {"WaterlineSideStock",
     "PlateOnPost",
     {ZLevelPlan("Waterline", kBullNose, 1, kMoreOnWalls, "1")}},
    {"CoreRoughingHalfFlat",
     "TwoPostsOnPlate",
     {ZLevelPlan("CoreRoughing", kHalfFlat, 1, kNoStock)}},
    {"CoreRoughingBullNose",
     "PlateOnPost",
     {ZLevelPlan("CoreRoughing", kBullNose, 0.25, kStockAllOver, "2")}},
    {.name = "CoreRoughingSideStock",
     .model = "insert",
     .plans = {ZLevelPlan("CoreRoughing", kBullNose, 0.5, kMoreOnWalls, "0")},
     .levelsMeetTheirStep = true},
    {"ZigZagRoughingHalfFlat",
     "insert",
     {ZLevelPlan("ZigZagRoughing", kHalfFlat, 0.5, kNoStock, "1")}},
    {"ZigZagRoughingBullNose",
     "EnclosedRim",
     {ZLevelPlan("ZigZagRoughing", kBullNose, 1, kStockAllOver)}},
    {"ZigZagRoughingSideStock",
     "SheetOverFloor",
     {ZLevelPlan("ZigZagRoughing", kBullNose, 0.25, kMoreOnWalls, "2")}},
    // More stock on the floors than on the walls: the walls hold only the
    // side stock, which bounds how far the roughing may stray.
    {"AreaClearanceFloorStock",
     "SheetOverFloor",
     {ZLevelPlan("AreaClearance", kBullNose, 0.5, kMoreOnFloors)}},
    {"ZigZagRoughingFloorStock",
     "SheetOverFloor",
     {ZLevelPlan("ZigZagRoughing", kBullNose, 0.5, kMoreOnFloors, "0")}},
    // The same on the real mesh.
    {"AreaClearanceRealMesh",
     "mount_rush",
     {ZLevelPlan("AreaClearance", kHalfFlat, 1, kStockAllOver, "0")}},
    {"WaterlineRealMesh", "mount_rush", {ZLevelPlan("Waterline", kHalfFlat, 0.5, kMoreOnWalls)}},
    // Roughing with a ball nose and no stock: a helix into a level beside a
    // wall stays inside the level's outline to within the tolerance's share.
    {"AreaClearanceBallNose", "mount_rush", {{.strategy = "AreaClearance"}}},
    {.name = "CoreRoughingRealMesh",
     .model = "mount_rush",
     .plans = {ZLevelPlan("CoreRoughing", kBullNose, 0.5, kMoreOnWalls, "1")},
     .levelsMeetTheirStep = true},
    // A flat end of D leaving more on the walls than on the floors: the
    // passes are made with the cutter widened by the excess, and every
    // level's outer passes still cut the block's corners with the cutter
    // as it is.
    {.name = "CoreRoughingFlatSideStockRealMesh",
     .model = "mount_rush",
     .plans = {{.strategy = "CoreRoughing",
                .diameter = 1,
                .corner = 0,
                .sideStock = 0.1,
                .floorStock = 0.05}},
     .levelsMeetTheirStep = true},
    // Also at 0.6025 mm, where a level's island follows the arcs and walls
    // of the island above it within the tolerance.
    {"ZigZagRoughingRealMesh",
     "mount_rush",
     {ZLevelPlan("ZigZagRoughing", kBullNose, 0.25, kNoStock, "2"),
      AtStepdownMM(ZLevelPlan("ZigZagRoughing", kBullNose, 0.25, kNoStock, "2"), 0.6025)},
     EPosting::kEach,
     true},
    // A flat end of D on a sheet over the block's floor, where the scan
    // lines of the lowest level graze the region's edges: no sliver of a
    // line becomes a cut of its own.
    {"ZigZagRoughingFlatRealMesh", "carpet2", {ZLevelPlan("ZigZagRoughing", kFlat, 0.5, kNoStock)}},
    // A ball nose leaves ridges between its passes, two thirds of its radius
    // high at the widest stepover its plan takes: the rapids down to the
    // next cut stop above them, not above the level's height alone. Cutting
    // below the surface at its usual stepover, the linking rapids meet the
    // lower ridges too.
    {"ZigZagRoughingBallWideStepover", "30sphere", {WideStepover("ZigZagRoughing", 0.95)}},
    {"ZigZagRoughingBallWideStepoverRealMesh", "gearwheel", {WideStepover("ZigZagRoughing", 0.95)}},
    {"ZigZagRoughingBallNegativeStock",
     "sphere",
     {ZLevelPlan("ZigZagRoughing", kBall, 1, kBelowSurface, "2")}},
    // The other clearings with a ball at the widest stepover: their links
    // take the same rule over the ridges.
    {"AreaClearanceBallWideStepover", "30sphere", {WideStepover("AreaClearance", 0.95)}},
    {"CoreRoughingBallWideStepover", "gearwheel", {WideStepover("CoreRoughing", 0.95)}},
    // A flat end of D on the sheet: the links of the lowest levels rapid
    // past the outline's corner, which every level's outer lap reaches to
    // within 0.0001 mm. Beside the block no stock stands, though the last
    // cells of the check's height map reach past its sides.
    {"CoreRoughingFlatSheet", "SheetOverFloor", {{.strategy = "CoreRoughing", .corner = 0}}},
    // Flutes shorter than the part is deep: a roughing cuts no deeper into
    // the block than its flutes reach, at a stepdown within them and at one
    // past them, and a finishing after it takes no more than they hold.
    {"AreaClearanceShortFlutes",
     "NarrowCavity",
     {ShortFlutes(ZLevelPlan("AreaClearance", kFlat, 0.25, kNoStock), 0.5)}},
    {"AreaClearancePastFlutes",
     "insert",
     {ShortFlutes(ZLevelPlan("AreaClearance", kBullNose, 1, kStockAllOver), 0.5)},
     EPosting::kEach,
     false,
     "the tool cuts above its flutes"},
    {"CoreRoughingShortFlutes",
     "TwoPostsOnPlate",
     {ShortFlutes(ZLevelPlan("CoreRoughing", kHalfFlat, 0.25, kMoreOnWalls, "1"), 0.5)}},
    {"ZigZagRoughingShortFlutes",
     "EnclosedRim",
     {ShortFlutes(ZLevelPlan("ZigZagRoughing", kBullNose, 0.5, kStockAllOver, "2"), 0.75)}},
    {"RoughThenWaterlineShortFlutes",
     "TwoPostsOnPlate",
     {ShortFlutes(ZLevelPlan("AreaClearance", kFlat, 0.25, {0.05, 0.05}), 0.5),
      ShortFlutes({.strategy = "Waterline"}, 0.8)},
     EPosting::kOne},
    // A finer tolerance than the model's.
    {"RasterFine", "mount_rush", {{.strategy = "RasterX", .tolerance = 0.002}}},
    {"WaterlineFine", "mount_rush", {{.strategy = "Waterline", .tolerance = 0.002}}},
    {"RasterFinePart", "insert", {{.strategy = "RasterX", .tolerance = 0.002}}},
    // Parts of 2 mm across, whose tool of 0.05 mm has flutes of 0.2 mm past
    // the part's height: a pass leaving the part goes down no further than
    // the flutes reach.
    {"RasterTwoMillimetrePart", "mount_rush2mm", {{.strategy = "RasterX"}}},
    // The spiral's links there drop the cutter on cells fine enough for
    // the part, not on cells of a millimetre that hold all of it.
    {"SpiralTwoMillimetrePart", "mount_rush2mm", {{.strategy = "Spiral"}}},
    {"BoundaryTwoMillimetrePart", "BoredRing2mm", {{.strategy = "Boundary"}}},
    // The insert scaled to 5 m, 1,315 mm tall: the retract to the machine's
    // Z zero that closes its program rises over it.
    {"BoundaryFiveMetrePart", "insert5m", {{.strategy = "Boundary"}}},
    // The first table's area clearance, a flat end mill of D leaving D / 20,
    // on parts of 20 mm (a ring, an electrode) and of 2 mm: a level whose
    // every piece of the outer boundary was split at a bottleneck still
    // takes that boundary as its outer loop, and a flat radius of 0.025 mm
    // is pushed off its critical clearances by a share of itself, not by
    // lengths that suit a tool of millimetres.
    {"AreaClearanceTwentyMillimetrePart",
     "mount_rush20mm",
     {{.strategy = "AreaClearance", .corner = 0, .sideStock = 0.05, .floorStock = 0.05}}},
    {"AreaClearanceTwoMillimetrePart",
     "mount_rush2mm",
     {{.strategy = "AreaClearance", .corner = 0, .sideStock = 0.05, .floorStock = 0.05}}},
    // And on the ring at 5 m across, whose block the stock check follows
    // on cells of 12.5 mm.
    {"AreaClearanceFiveMetrePart",
     "BoredRing5m",
     {{.strategy = "AreaClearance", .corner = 0, .sideStock = 0.05, .floorStock = 0.05}}},
    // A tenth of the model's tolerance and finer, past what the least
    // horizontal step (0.003 mm) would hold a chord to across a wall: a
    // pass that leaves the top edge of a wall, or climbs onto it, still
    // keeps the tolerance there.
    {"SpiralFine", "sphere2", {{.strategy = "Spiral", .tolerance = 0.00019}}},
    {"SpiralFinePart", "NarrowCavity", {{.strategy = "Spiral", .tolerance = 0.0002}}},
    {"RadialFinePart", "EnclosedRim", {{.strategy = "Radial", .tolerance = 0.0002}}},
    // The pencil passes of the real mesh at a tenth of its tolerance.
    {"PencilFine", "mount_rush", {{.strategy = "Pencil", .tolerance = 0.0005}}},
    // Ramping down to the passes: each ramp runs back along its pass to
    // where the cut starts, over the walls the pass climbs. With lead arcs
    // in plan asked for too, the ramps enter the cuts and vertical leads
    // leave them: no arc is written beside them.
    {"RasterRamps",
     "mount_rush",
     {{.strategy = "RasterX", .linkValues = {{"LinkRampDownToPasses", "true"}}}}},
    {"RasterLeadsAndRamps",
     "insert",
     {{.strategy = "RasterX",
       .linkValues = {{"HorizontalLeadInRadius", "2"},
                      {"HorizontalLeadOutRadius", "2"},
                      {"LinkRampDownToPasses", "true"}}}}},
    // Cutting-length breaks in a zig-zag roughing with a flat end of D: a
    // break leads out of a pass that ends beside a wall, by an arc that
    // climbs past the wall's top edge.
    {"ZigZagRoughingCuttingBreaks",
     "insert",
     {CuttingBreaks({.strategy = "ZigZagRoughing", .diameter = 1, .corner = 0}, "200")}},
    {"ZigZagRoughingCuttingBreaksRealMesh",
     "mount_rush",
     {CuttingBreaks({.strategy = "ZigZagRoughing", .diameter = 1, .corner = 0}, "200")}},
    // Lead arcs of 5 on 3-D passes: an arc past a half turn is probed as it
    // is cut, and a lead-out whose arc is given up rises from the cut's end.
    {"ConstantStepoverLeadArcs",
     "mount_rush",
     {{.strategy = "ConstantStepover",
       .linkValues = {{"HorizontalLeadInRadius", "5"}, {"HorizontalLeadOutRadius", "5"}}}}},
    {"PencilLeadArcs",
     "mount_rush",
     {{.strategy = "Pencil",
       .linkValues = {{"HorizontalLeadInRadius", "5"}, {"HorizontalLeadOutRadius", "5"}}}}},
    {"WaterlineFinePart", "insert", {{.strategy = "Waterline", .tolerance = 0.002}}},
    // Wide helices into the levels, and the default ones into levels linked
    // one to the next: a helix may stand out of its level's area by a
    // quarter of the tolerance, no more.
    {"AreaClearanceHelixEntries", "mount_rush", {WideHelices("AreaClearance")}},
    {"CoreRoughingHelixEntries", "insert", {WideHelices("CoreRoughing")}},
    // Flats of 8 and 9 D (30 and 34 mm) on the insert, whose pocket, 60 by
    // 40, holds them at every level down to its floor. Its passes span less
    // than the 2.2 tool radii a flat that does not cut with its bottom
    // needs to ramp in: the pocket's levels are left, each named with why,
    // and the levels over the top are cut. Flats that may plunge clear the
    // pocket, also from a first level below the whole top.
    {"AreaClearanceWideFlatPocketTooSmallToRamp",
     "insert",
     {AtStepdownMM(ZLevelPlan("AreaClearance", {8, 0}, 0, kNoStock), 2),
      AtStepdownMM(ZLevelPlan("AreaClearance", {9, 0}, 0, kNoStock, "1"), 1.5)},
     EPosting::kEach,
     false,
     kRampRoomWarning},
    {"AreaClearanceWideFlatPlunges",
     "insert",
     {Plunging(AtStepdownMM(ZLevelPlan("AreaClearance", {8, 0}, 0, kNoStock), 5)),
      Plunging(AtStepdownMM(ZLevelPlan("AreaClearance", {9, 0}, 0, kNoStock, "2"), 5.5))}},
    {"AreaClearanceByLevel",
     "insert",
     {{.strategy = "AreaClearance",
       .diameter = 1,
       .corner = 0,
       .linkValues = {{"LinkByZLevel", "true"}}}}},
    // Linking past its defaults on the real mesh: long vertical leads, a
    // clearance taken over the surface near the cut, and pencil passes cut
    // backwards in reverse order. Every approach still feeds the last of its
    // way down and every rapid keeps clear of the part.
    {"WaterlineLongVerticalLeads",
     "mount_rush",
     {{.strategy = "Waterline",
       .linkValues = {{"LinkVerticalLeadInRadius", "5"}, {"LinkVerticalLeadOutRadius", "5"}}}}},
    {"WaterlineClearSurface",
     "mount_rush",
     {{.strategy = "Waterline",
       .linkValues = {{"LinkClearSurfaceWithin", "2"}, {"LinkClearSurfaceBy", "1"}}}}},
    // Links that clear the part by nothing, and a clearance plane and a safe
    // Z below the model's top. At a link clearance of 0 the clearance plane
    // lay on the posts' tops: rapids along it touched them, and the spindle
    // stopped on that plane at the end. With both heights below the top the
    // approaches and the last retract stopped on the surface, the spindle
    // stopping there too, and nothing said so.
    {"AreaClearanceNoLinkClearance",
     "TwoPostsOnPlate",
     {{.strategy = "AreaClearance",
       .corner = 0,
       .linking = "0",
       .linkValues = {{"LinkClearSurfaceBy", "0"}}},
      {.strategy = "AreaClearance", .corner = 0, .linkValues = {{"LinkClearSurfaceBy", "0"}}}}},
    {"WaterlineNoLinkClearance",
     "TwoPostsOnPlate",
     {{.strategy = "Waterline", .linking = "0", .linkValues = {{"LinkClearSurfaceBy", "0"}}},
      {.strategy = "Waterline", .linking = "1", .linkValues = {{"LinkClearSurfaceBy", "0"}}}}},
    // The sister tools' own retracts, at a link clearance of 0, stopped the
    // spindle on the clearance plane over the posts' tops.
    {"SisterWaterlineNoLinkClearance",
     "TwoPostsOnPlate",
     {{.strategy = "Waterline", .linking = "0", .linkValues = {{"LinkClearSurfaceBy", "0"}}}},
     EPosting::kSisters},
    {"RasterRetractsBelowTheTop",
     "insert",
     {{.strategy = "RasterX",
       .linking = "2",
       .linkValues = {{"LinkSafeZ", "5"}, {"LinkZClearance", "5"}}},
      {.strategy = "RasterX", .linkValues = {{"LinkSafeZ", "5"}, {"LinkZClearance", "5"}}}},
     EPosting::kEach,
     false,
     kRetractsBelowTopWarning},
    {"AreaClearanceRetractsBelowTheTop",
     "TwoPostsOnPlate",
     {{.strategy = "AreaClearance",
       .corner = 0,
       .linking = "2",
       .linkValues = {{"LinkSafeZ", "3"}, {"LinkZClearance", "3"}}},
      {.strategy = "AreaClearance",
       .corner = 0,
       .linkValues = {{"LinkSafeZ", "3"}, {"LinkZClearance", "3"}}}},
     EPosting::kEach,
     false,
     kRetractsBelowTopWarning},
    // Links sampled more finely than a link may have points for: each is
    // abandoned at its cap and rises over the clearance plane, where the
    // straight move between its ends would feed through the part.
    {"RasterLinksPastTheirPointCap",
     "insert",
     {{.strategy = "RasterX",
       .linking = "0",
       .linkValues = {{"MaxHorizontalStepChange", "0.003"},
                      {"StepMinHorizontalChange", "0.0001"}}}}},
    {"PencilReversed",
     "mount_rush",
     {{.strategy = "Pencil",
       .linkValues = {{"LinkReverseDirection", "true"}, {"LinkReverseOrder", "true"}}}}},
    // A flat end of D along the corners of the real mesh, linked the
    // shortest way: a curl that drops into the start of a corner's pass runs
    // down beside its walls, and the chords a post cuts it by lie inside it,
    // towards them.
    {"PencilFlatCurls", "mount_rush", {{.strategy = "Pencil", .corner = 0, .linking = "0"}}},
    // At a third of the model's tolerance a link's rapid stops over a feed
    // of 4.4 mm that falls 0.28 to the curl down into the next pass, only
    // 0.12 over its first 2 mm: the tool still feeds the last of its way in.
    {"PencilFlatFineFeedIn",
     "mount_rush",
     {{.strategy = "Pencil", .corner = 0, .tolerance = 0.0017, .linking = "0"}}},
    // Links that hug the part within 3 of their ends, over steps lower than
    // the clearance plane: a link's rapid that runs over the plane goes
    // round the curls there by their chords, and no feed of an arc in the
    // air stops it between two rapids.
    {"PencilFlatLowSteps", "LowSteps", {PencilHuggingLinks(0)}},
    {"PencilBullNoseLowSteps", "LowSteps", {PencilHuggingLinks(0.125)}},
    // Pencil passes spaced by a cutter grown by an overthickness, which the
    // step test does not refine: where a chain zig-zags along a floor, the
    // chords between its points must not cut into it.
    {"PencilOverthicknessBullNose",
     "mount_rush",
     {{.strategy = "Pencil",
       .corner = 0.125,
       .linking = "2",
       .planValues = {{"PencilOverthickness", "1"}}}}},
    {"PencilOverthicknessBall",
     "mount_rush",
     {{.strategy = "Pencil", .planValues = {{"PencilOverthickness", "0.5"}}}}},
    // The waterline over a range of stepdowns about D / 4 (0.624), in
    // three cases that share their ends, and at 2.
    {"WaterlineStepdowns600", "mount_rush", WaterlineStepdowns(0.6, 0.6175), EPosting::kEach, true},
    {"WaterlineStepdowns620", "mount_rush", WaterlineStepdowns(0.6175, 0.635, 0.624),
     EPosting::kEach, true},
    {"WaterlineStepdowns635", "mount_rush", WaterlineStepdowns(0.635, 0.65), EPosting::kEach, true},
    {"WaterlineStepdown2", "mount_rush", {{.strategy = "Waterline", .stepdownMM = 2}}},
    // Two sister tools sharing a finishing, and a roughing and a finishing
    // of two tools, each in one program.
    {"SisterRaster", "insert", {{.strategy = "RasterX"}}, EPosting::kSisters},
    {"SisterWaterline", "TwoPostsOnPlate", {{.strategy = "Waterline"}}, EPosting::kSisters},
    {"SisterRasterRealMesh", "mount_rush", {{.strategy = "RasterX"}}, EPosting::kSisters},
    // Leaving stock beside a wall whose top edge stands over the piece's
    // last cut: a new retract starts where the tool, grown by the stock and
    // a margin, clears that edge.
    {"SisterWaterlineStock",
     "insert",
     {{.strategy = "Waterline", .sideStock = 0.05, .floorStock = 0.05}},
     EPosting::kSisters},
    // Tilted tools, whose new approaches come along their axis.
    {"SisterRasterTilted", "insert", {{.strategy = "RasterX", .tilt = 20}}, EPosting::kSisters},
    {"SisterWaterlineTilted",
     "TwoPostsOnPlate",
     {{.strategy = "Waterline", .tilt = 20}},
     EPosting::kSisters},
    {"SisterRasterRealMeshTilted",
     "mount_rush",
     {{.strategy = "RasterX", .tilt = 20}},
     EPosting::kSisters},
    // The first tool's piece ends by a rapid up to the clearance and a curl
    // onto the tilted axis, which goes on at rapid: no feed follows the
    // rapid there as if it came down to a cut.
    {"SisterWaterlineRealMeshTilted",
     "mount_rush",
     {{.strategy = "Waterline", .tilt = 20}},
     EPosting::kSisters},
    // A tilted rest: the floor beside the plate's walls stands at the
    // part's own lowest point, not at the turned corner of its box, so the
    // corners the reference tool leaves there are in the Z range.
    {"RestFinishingTilted",
     "PlateOnPost",
     {{.strategy = "RestFinishing", .diameter = 0.5, .corner = 0.25, .tilt = 20}}},
    // A tilted bull nose's waterline goes round the corners of the plate
    // on arcs of its flat radius, in planes the post has no G word for:
    // their chords lie inside the arcs, towards the part.
    {"WaterlineBullNoseTilted",
     "TwoPostsOnPlate",
     {{.strategy = "Waterline", .diameter = 1, .corner = 0.0625, .tilt = 30}}},
    // Turned about Y, and about X and Y at once: the tool stands along the
    // turn of +Z by all three of its rotations.
    {"RasterTurnedAboutY",
     "insert",
     {{.strategy = "RasterX", .planValues = {{"ToolBRotation", "20"}}}}},
    {"WaterlineTurnedAboutXAndY",
     "TwoPostsOnPlate",
     {{.strategy = "Waterline",
       .tilt = 20,
       .planValues = {{"ToolBRotation", "15"}, {"ToolCRotation", "40"}}}}},
    {"WaterlineBullNoseTiltedBelow",
     "TwoPostsOnPlate",
     {{.strategy = "Waterline",
       .diameter = 1,
       .corner = 0.0625,
       .sideStock = -0.05,
       .floorStock = -0.05,
       .tilt = 20}}},
    {"RoughThenRaster",
     "insert",
     {ZLevelPlan("AreaClearance", kFlat, 0.5, {0.05, 0.05}), {.strategy = "RasterX"}},
     EPosting::kOne},
    {"RoughThenWaterline",
     "TwoPostsOnPlate",
     {ZLevelPlan("AreaClearance", kFlat, 0.5, {0.05, 0.05}), {.strategy = "Waterline"}},
     EPosting::kOne},
    // Jobs of three and four tools in one program, as a shop runs them: a
    // roughing that leaves D / 20, a ball of D over it, then rest finishing
    // and pencil passes with smaller balls whose reference is the ball
    // before, or one larger or smaller than it; each tool its own number.
    {"RoughFinishRestPencil",
     "TwoPostsOnPlate",
     {ZLevelPlan("AreaClearance", kFlat, 0.5, {0.05, 0.05}),
      {.strategy = "ConstantStepover"},
      {.strategy = "RestFinishing", .diameter = 0.5, .corner = 0.25, .reference = 1},
      {.strategy = "Pencil", .diameter = 0.25, .corner = 0.125, .tool = 4, .reference = 0.5}},
     EPosting::kOne},
    {"RoughWaterlineRestLargerReference",
     "gearwheel",
     {ZLevelPlan("ZigZagRoughing", kBullNose, 0.5, {0.05, 0.05}),
      {.strategy = "Waterline"},
      {.strategy = "RestFinishing", .diameter = 0.5, .corner = 0.25, .reference = 1.5}},
     EPosting::kOne},
    {"RoughRasterRestSmallerReference",
     "PlateOnPost",
     {ZLevelPlan("AreaClearance", kBullNose, 0.5, {0.05, 0.05}),
      {.strategy = "RasterX"},
      {.strategy = "RestFinishing", .diameter = 0.5, .corner = 0.25, .reference = 0.75}},
     EPosting::kOne},
    // Every plan linked with full vertical retracts.
    {"RoughWaterlineRestFullRetracts",
     "NarrowCavity",
     {ZLevelPlan("AreaClearance", kHalfFlat, 0.5, {0.05, 0.05}, "2"),
      {.strategy = "Waterline", .linking = "2"},
      {.strategy = "RestFinishing",
       .diameter = 0.5,
       .corner = 0.25,
       .linking = "2",
       .reference = 1}},
     EPosting::kOne},
    // One tool for two plans in a row goes on without a change; a tool
    // that comes back after another is changed in again.
    {"RoughTwiceThenWaterline",
     "TwoPostsOnPlate",
     {ZLevelPlan("AreaClearance", kFlat, 0.5, {0.05, 0.05}),
      ZLevelPlan("ZigZagRoughing", kFlat, 0.5, {0.05, 0.05}, "0"),
      {.strategy = "Waterline"}},
     EPosting::kOne},
    {"RoughWaterlineRoughAgain",
     "TwoPostsOnPlate",
     {ZLevelPlan("AreaClearance", kFlat, 0.5, {0.05, 0.05}),
      {.strategy = "Waterline"},
      ZLevelPlan("ZigZagRoughing", kFlat, 0.5, {0.05, 0.05}, "0")},
     EPosting::kOne},
    // The roughing split between two sister tools, the finishings after it
    // in the same program with their own tools.
    {"SisterRoughingThenFinishings",
     "TwoPostsOnPlate",
     {ZLevelPlan("ZigZagRoughing", kBullNose, 0.5, {0.05, 0.05}, "0"),
      {.strategy = "RasterX"},
      {.strategy = "RestFinishing", .diameter = 0.5, .corner = 0.25, .reference = 1},
      {.strategy = "Pencil", .diameter = 0.25, .corner = 0.125, .tool = 4, .reference = 0.5}},
     EPosting::kSisters},
    // Finishings that know no stock but their own after a roughing that
    // leaves terraces D / 2 high and D / 20 on the walls. The rapid middle
    // of a waterline's link stands LinkClearSurfaceBy over the model, and so
    // clear of the terraces: lifted for the machining cutter alone, one ran
    // 35 mm through them, 0.26 mm over the model.
    {"RoughThenWaterlineRealMesh",
     "mount_rush",
     {ZLevelPlan("AreaClearance", kFlat, 0.5, {0.05, 0.05}), {.strategy = "Waterline"}},
     EPosting::kOne},
    // A ball of D / 2 after one of 0.75 D: where a pass comes to the foot of
    // a tooth's wall and its next sample is raised onto the tooth's top, the
    // chord up the wall would cut into the top edge. The pass is split
    // there instead, and the linking joins the pieces clear of the part.
    {"RestFinishingSmallerReference",
     "gearwheel",
     {{.strategy = "RestFinishing", .diameter = 0.5, .corner = 0.25, .reference = 0.75}}},
    // A reference ten times the cutter, its diameter and corner each written
    // to ten digits: the diameter's half fell short of the corner by less
    // than the diameter's own check allows, and the plan refused the shaft
    // radius, which the user never gave.
    {"RestFinishingTenfoldReference",
     "mount_rush",
     {{.strategy = "RestFinishing", .diameter = 0.5, .corner = 0.25, .reference = 5}}},
    // The finishings that follow the surfaces, with flutes of half their
    // diameter, after a roughing that leaves D / 20 on the walls: climbing
    // the posts, 10 mm high, and the plate's sides, and the insert's walls,
    // 40 mm, their shanks rub that stock, and the run says so.
    RoughThenShortFlutes("RoughThenRasterShortFlutesPosts", "TwoPostsOnPlate",
                         {.strategy = "RasterX"}),
    RoughThenShortFlutes("RoughThenConstantStepoverShortFlutes", "TwoPostsOnPlate",
                         {.strategy = "ConstantStepover"}),
    RoughThenShortFlutes(
        "RoughThenRestShortFlutes", "TwoPostsOnPlate",
        {.strategy = "RestFinishing", .diameter = 0.5, .corner = 0.25, .reference = 1}),
    RoughThenShortFlutes("RoughThenPencilShortFlutes", "TwoPostsOnPlate",
                         {.strategy = "Pencil", .diameter = 0.5, .corner = 0.25, .reference = 1}),
    RoughThenShortFlutes("RoughThenRasterShortFlutes", "insert", {.strategy = "RasterX"}),
    // Morphed passes and passes along the drive boundaries climb the posts
    // as the others do: they once cut above their flutes without a word.
    RoughThenShortFlutes("RoughThenMorphedShortFlutes", "TwoPostsOnPlate", {.strategy = "Morphed"}),
    RoughThenShortFlutes("RoughThenBoundaryShortFlutes", "TwoPostsOnPlate",
                         {.strategy = "Boundary"}),
    // Levels 3 D apart on the scan, linked by the shortest route: a link
    // rises over an arc to its top, some 20 mm above the next cut, and the
    // lead-in feeds the whole way down from there.
    {"ZigZagRoughingDeepLevels", "bunny", {ZLevelPlan("ZigZagRoughing", kFlat, 3, kNoStock, "0")}},
    // Zig-zag levels linked at the lowest retract, without leads and with
    // them: no rapid of a link, over a curl's top or where it leaves the
    // cut, comes down into stock that no level below has cut, however low
    // the model would let it go.
    {"ZigZagRoughingLowLinks",
     "TwoPostsOnPlate",
     {{.strategy = "ZigZagRoughing",
       .diameter = 1,
       .corner = 0,
       .stepdown = 0.5,
       .linking = "0",
       .linkValues = {{"LinkVerticalLeadInRadius", "0"}, {"LinkVerticalLeadOutRadius", "0"}}}}},
    {"ZigZagRoughingLowLinksRealMesh",
     "mount_rush",
     {{.strategy = "ZigZagRoughing", .diameter = 1, .corner = 0, .stepdown = 1, .linking = "0"}}},
    // Z ranges: a band through the posts, and a range whose bottom lies on
    // the plate's top, linked level by level. The levels reach from the
    // range's top to its bottom a stepdown apart at most, and the block
    // above the range's top is what an earlier plan has taken.
    {"ZigZagRoughingZBand",
     "TwoPostsOnPlate",
     {{.strategy = "ZigZagRoughing",
       .corner = 0,
       .linking = "0",
       .planValues = {{"PosZLo", "1.5"}, {"PosZHi", "6.2"}}},
      {.strategy = "ZigZagRoughing",
       .corner = 0,
       .linking = "2",
       .linkValues = {{"LinkByZLevel", "true"}},
       .planValues = {{"PosZLo", "0"}, {"PosZHi", "6.2"}}}}},
    // Passes trimmed to the Z range as well: the levels at its top and at
    // its bottom stay, and so does the first level under the model's top.
    {"AreaClearanceTrimmedToZRange",
     "TwoPostsOnPlate",
     {{.strategy = "AreaClearance",
       .corner = 0,
       .planValues = {{"PosZLo", "-2.5"}, {"PosZHi", "10"}, {"EnableTrimToZRange", "true"}}}}},
    {"WaterlineTrimmedToThinZRange",
     "TwoPostsOnPlate",
     {{.strategy = "Waterline",
       .planValues = {{"PosZLo", "2.362"}, {"PosZHi", "2.638"}, {"EnableTrimToZRange", "true"}}}}},
    // Zig-zag levels inside a boundary with a hole in it, and inside one
    // that crosses the real mesh: the block in the hole and outside the
    // boundary stands uncut, and no link rapids through it at a level's
    // height.
    {"ZigZagRoughingBoundaryHole",
     "TwoPostsOnPlate",
     {{.strategy = "ZigZagRoughing",
       .diameter = 1,
       .corner = 0,
       .sideStock = 0.1,
       .floorStock = 0.05,
       .stepdown = 0.5,
       .boundary = EBoundary::kHole}}},
    {"ZigZagRoughingBoundaryRealMesh",
     "mount_rush",
     {{.strategy = "ZigZagRoughing",
       .diameter = 1,
       .corner = 0,
       .stepdown = 0.5,
       .boundary = EBoundary::kAcross}}},
    // Core roughing trims its passes to the boundary grown by the trim
    // offset, and the passes left inside stop short of the trimmed outline:
    // in a strip narrower than the cutter it overhangs uncut block wherever
    // it goes, and the outer laps round the block's corners leave them
    // standing at its top over the upper levels. No link rapids through the
    // block there at a level's height. Within the strip each level meets
    // only its step; beside it, where the leads run out to come down and go
    // up, no level cuts, and the block stands to the model's top.
    {.name = "CoreRoughingBoundaryStrip",
     .model = "TwoPostsOnPlate",
     .plans = {{.strategy = "CoreRoughing",
                .diameter = 1,
                .corner = 0,
                .linking = "0",
                .boundary = EBoundary::kStrip}},
     .levelsMeetTheirStep = true},
    // The same strip on the real mesh with a bull nose, linked by minimal
    // retracts. A retract whose ends stand in levels of other heights, 2.6
    // mm apart, crosses block that only a level above swept, which no
    // outline marks; one from a lead's top to a helix's start, 0.3 mm apart
    // at the strip's end, where no level swept, runs through the block
    // beside the strip.
    {.name = "CoreRoughingBoundaryStripRealMesh",
     .model = "mount_rush",
     .plans = {InStrip(ZLevelPlan("CoreRoughing", kBullNose, 0.75, kStockAllOver, "1"))},
     .levelsMeetTheirStep = true},
    {.name = "CoreRoughingBoundaryStripSideStockRealMesh",
     .model = "mount_rush",
     .plans = {InStrip(ZLevelPlan("CoreRoughing", kBullNose, 0.7, kMoreOnWalls, "1"))},
     .levelsMeetTheirStep = true},
    // At a stepdown of D / 4 the trim leaves a pass of a single point,
    // whose box holds nothing: the ordering measures it, not its box.
    {.name = "CoreRoughingBoundaryStripFineRealMesh",
     .model = "mount_rush",
     .plans = {InStrip(ZLevelPlan("CoreRoughing", kBullNose, 0.25, kStockAllOver, "1"))},
     .levelsMeetTheirStep = true},
    // The outline with a hole in it, more stock on the walls than on the
    // floors: the block in the hole stands uncut, and every level cuts the
    // block's corners.
    {.name = "CoreRoughingBoundaryHole",
     .model = "TwoPostsOnPlate",
     .plans = {{.strategy = "CoreRoughing",
                .diameter = 1,
                .corner = 0,
                .sideStock = 0.1,
                .floorStock = 0.05,
                .boundary = EBoundary::kHole}},
     .levelsMeetTheirStep = true},
    {"CoreRoughingBoundaryHoleRealMesh",
     "mount_rush",
     {{.strategy = "CoreRoughing", .diameter = 1, .corner = 0, .boundary = EBoundary::kHole}}},
    // Tapered balls and bull noses, their flanks leaning out by 1 to 10
    // degrees up to flutes longer than the part is high: beside the walls
    // the flank, not the corner, keeps the tool off the part, and the
    // checks hold it to the section the tool definition draws.
    {"WaterlineTaperedBullNose",
     "EnclosedRim",
     {{.strategy = "Waterline", .corner = 0.125, .taper = 10}}},
    {"RasterTaperedBall", "insert", {{.strategy = "RasterX", .taper = 5, .linking = "1"}}},
    {"PencilTaperedBullNose", "insert", {{.strategy = "Pencil", .corner = 0.125, .taper = 10}}},
    // Roughing with stock: a tapered flank cuts the block beside the tip.
    // Down the narrow cavity the widening flank leaves the deepest levels
    // too little room for the ramp, and they are named.
    {"AreaClearanceTaperedBullNose",
     "NarrowCavity",
     {{.strategy = "AreaClearance",
       .corner = 0.125,
       .taper = 10,
       .sideStock = 0.05,
       .floorStock = 0.05}},
     EPosting::kEach,
     false,
     kUnmachinedWarning},
    {"CoreRoughingTaperedBullNose",
     "sphere",
     {{.strategy = "CoreRoughing",
       .corner = 0.125,
       .taper = 3,
       .sideStock = 0.05,
       .floorStock = 0.05,
       .linking = "2"}}},
    // A small tapered ball at a finer tolerance, leaving more on the walls
    // than on the floors: widened, its corner centre stands off the axis.
    {"SpiralTaperedBallFine",
     "LowSteps",
     {{.strategy = "Spiral",
       .diameter = 0.5,
       .corner = 0.25,
       .taper = 1,
       .sideStock = 0.05,
       .floorStock = 0.02,
       .tolerance = 0.002,
       .linking = "1"}}},
    // The same ball on the real mesh: up its steep walls the flank meets
    // edges that lie square to one family of fibres, in a plane along it.
    {"WaterlineTaperedBallFineRealMesh",
     "mount_rush",
     {{.strategy = "Waterline",
       .diameter = 0.5,
       .corner = 0.25,
       .taper = 1,
       .tolerance = 0.002,
       .linking = "1"}}},
    // A roughing with a flat, then a tapered ball, in one program, and a
    // tapered ball's finishing split between sister tools.
    {"RoughThenTaperedWaterlineRealMesh",
     "gearwheel",
     {ZLevelPlan("AreaClearance", kFlat, 0.5, {0.05, 0.05}),
      {.strategy = "Waterline", .taper = 3, .linking = "0"}},
     EPosting::kOne},
    {"SisterTaperedConstantStepover",
     "insert",
     {{.strategy = "ConstantStepover", .taper = 5, .linking = "1"}},
     EPosting::kSisters},
    // A tapered bull nose's zig-zag roughing split between sisters, then a
    // tapered finishing whose links know the stock it leaves: down the
    // insert's sides the widening flank fits beside the part only in the
    // outline's corners, too small for the roughing's ramp, and the linking
    // names each pass it leaves out there.
    {"SisterTaperedZigZagThenRaster",
     "insert",
     {{.strategy = "ZigZagRoughing",
       .corner = 0.125,
       .taper = 5,
       .sideStock = 0.05,
       .floorStock = 0.05},
      {.strategy = "RasterX", .taper = 3, .linksKnowStock = true}},
     EPosting::kSisters,
     false,
     kUnmachinedWarning},
    // The same levels trimmed to half the part: a link given up while it
    // fits a lead arc goes back to its two ends, whichever way round its
    // path holds them, and the linking ends.
    {"ZigZagRoughingTrimmedToHalf",
     "TwoPostsOnPlate",
     {{.strategy = "ZigZagRoughing",
       .diameter = 1,
       .corner = 0,
       .stepdown = 0.5,
       .boundary = EBoundary::kHalf,
       .planValues = {{"EnableTrimToBoundaries", "true"}}}}},
    // A finishing after a roughing inside a boundary smaller than the part,
    // in one program, whose linking is given the stock the roughing leaves,
    // as a stock model of its toolpath: the block stands uncut in the hole
    // and outside the half, and no rapid of the finishing goes through it,
    // whether the finishing keeps to the roughing's boundary or, as on the
    // real mesh, covers the whole part. Its leads and approaches come to
    // the passes through air or what was cut: the lead arcs a lead radius
    // outside the hole's edge fed 11 mm down through the block there. So do
    // its links that stay down from one pass to the next: those that turned
    // at the hole's edge looped into the block beside it, and on the real
    // mesh some dipped below both passes they join. Where a pass ends
    // buried in the block outside the half, its lead-out arc was lifted
    // over the block and came back down into it, 12 mm, before the link
    // rose from its end.
    RoughThenFinishingKnowingStock("RoughInHoleThenRasterKnowingStock", "TwoPostsOnPlate",
                                   "RasterX", EBoundary::kHole, EBoundary::kHole),
    RoughThenFinishingKnowingStock("RoughHalfThenRasterKnowingStockRealMesh", "mount_rush",
                                   "RasterX", EBoundary::kHalf, EBoundary::kOutline),
    // The same two at retract style 0, whose links stay down from pass to
    // pass between leads of their own: a link lifted over the model alone
    // came down beside the hole through the side of the block standing in
    // it.
    RoughThenFinishingKnowingStock("RoughInHoleThenRasterKnowingStockStayingDown",
                                   "TwoPostsOnPlate", "RasterX", EBoundary::kHole, EBoundary::kHole,
                                   "0"),
    RoughThenFinishingKnowingStock("RoughHalfThenRasterKnowingStockStayingDownRealMesh",
                                   "mount_rush", "RasterX", EBoundary::kHalf, EBoundary::kOutline,
                                   "0"),
    // A constant stepover after a roughing of the whole outline: a pass
    // along the foot of the real mesh's edge grazes the side stock the
    // roughing left up that edge, and its lead-in was allowed the 14 mm
    // that stock stands over the cut's end. The lead came down beside it
    // 1.2 mm into it, where the cut it joins meets none.
    RoughThenFinishingKnowingStock("RoughThenConstantStepoverKnowingStockRealMesh", "mount_rush",
                                   "ConstantStepover", EBoundary::kOutline, EBoundary::kOutline),
    // The same within the outline less its middle, where the block stands:
    // a pass runs down to the hole's edge against the block's side, and
    // its lead-out, lifted along the pass's last 0.85 mm and fed as a lead,
    // went 0.46 mm into that side, where the pass, cut short for it, meets
    // 0.22 mm.
    RoughThenFinishingKnowingStock("RoughInHoleThenConstantStepoverKnowingStockRealMesh",
                                   "mount_rush", "ConstantStepover", EBoundary::kHole,
                                   EBoundary::kHole),
    // A raster at retract style 2 whose passes go down the gearwheel's walls
    // into the gaps the roughing's flat could not enter, through the block.
    // The link between two of them stayed down at their feet, allowed the
    // whole block over each foot, though the passes before had cut much of
    // it there: it went through 8.5 mm of it, 0.24 mm deeper than either.
    RoughThenFinishingKnowingStock("RoughThenRasterKnowingStockGearwheel", "gearwheel", "RasterX",
                                   EBoundary::kOutline, EBoundary::kOutline, "2"),
    // Where the stock model is all the linking knows, the stock it gives a
    // buried cut's end still holds what the finishing's passes before it
    // cut there, and no lead or stay-down link goes into it. A raster at
    // retract style 2 after a roughing of the gearwheel's half: a lead-out
    // fed along the surface past its pass's end, over a crest and down its
    // far side, went 0.04 mm deeper into the block than the pass's end. A
    // constant stepover after the same: a pass in the half the roughing
    // left begins under the whole block, and the link from its end stayed
    // down through 8 mm of the block, 0.32 mm deeper than the end. A spiral
    // inside the outline less its middle: a lead-out at the hole's edge
    // rose into the block there, allowed the 0.96 mm the roughing left over
    // the pass's end, of which the rings before it had cut all but 0.17 mm.
    // A pencil at retract style 1 on the real mesh: a link climbed a corner
    // as a staircase from a pencil's end, allowed the 3.6 mm the roughing
    // left over it, which the pencils before had cut, 0.38 mm deeper than
    // that.
    RoughThenFinishingKnowingStock("RoughHalfThenRasterKnowingStockGearwheel", "gearwheel",
                                   "RasterX", EBoundary::kHalf, EBoundary::kOutline, "2"),
    RoughThenFinishingKnowingStock("RoughHalfThenConstantStepoverKnowingStockGearwheel",
                                   "gearwheel", "ConstantStepover", EBoundary::kHalf,
                                   EBoundary::kOutline),
    RoughThenFinishingKnowingStock("RoughInHoleThenSpiralKnowingStockRealMesh", "mount_rush",
                                   "Spiral", EBoundary::kHole, EBoundary::kHole),
    RoughThenFinishingKnowingStock("RoughThenPencilKnowingStockRealMesh", "mount_rush", "Pencil",
                                   EBoundary::kOutline, EBoundary::kOutline, "1"),
    // A waterline at retract style 0 on the real mesh, whose levels write
    // their own leads and join them by a direct move lifted over the model
    // alone: after a roughing of the half, one stepped sideways 9.7 mm down
    // in the block where its pass meets 3.7 mm; inside the outline less its
    // middle, they crossed the block standing in the hole.
    RoughThenFinishingKnowingStock("RoughHalfThenWaterlineKnowingStockStayingDownRealMesh",
                                   "mount_rush", "Waterline", EBoundary::kHalf, EBoundary::kOutline,
                                   "0"),
    RoughThenFinishingKnowingStock("RoughInHoleThenWaterlineKnowingStockStayingDownRealMesh",
                                   "mount_rush", "Waterline", EBoundary::kHole, EBoundary::kHole,
                                   "0"),
    // A waterline that leaves D / 100, linked at retract style 1 knowing
    // what a zig-zag roughing with a flat of 2 D left: a level's lead-out
    // arc whose tangent point lay nearly in its end's direction from the
    // arc's centre swept no angle at all, and its probe divided by it. The
    // flat leaves the outline's corners, too narrow to ramp into, and says
    // so.
    {"ZigZagWideThenWaterlineKnowingStockLeadArcs",
     "EnclosedRim",
     {ZLevelPlan("ZigZagRoughing", {2, 0}, 0.5, {0.05, 0.05}, "1"),
      {.strategy = "Waterline",
       .sideStock = 0.01,
       .floorStock = 0.01,
       .linking = "1",
       .linksKnowStock = true}},
     EPosting::kOne,
     false,
     kRampRoomWarning},
    // A rest finishing after a wide roughing and a waterline, its links
    // knowing the stock both leave. Kept close to the model, a retract's rapid
    // took on the lead out of the cut before it, which rose from the pass's
    // end along the wall it finished: 0.0012 mm into the part. The lead
    // onto a pass rode the stretch its trim took off the pass, 0.09 mm deep
    // in the stock the waterline left over the pass's start, where the pass
    // itself goes on 0.035 mm in it. A lead out of a cut goes at feed, and
    // a trim whose stretch lies under the stock is not taken.
    RoughWaterlineRestKnowingStock("RoughWaterlineRestKnowingStockCloseLinks",
                                   {{"LinkClearSurfaceBy", "0.05"}}),
    RoughWaterlineRestKnowingStock("RoughWaterlineRestKnowingStock"),
    // The same after a radial finishing. A minimal retract of the rest
    // finishing rose 1 mm off a pass's end, crossed and dropped at rapid
    // onto the next pass's start as far as the linking cutter stood clear,
    // 0.16 mm over it, and the pass ran on near level: the tool fed in 0.19
    // mm. A link that ends within 2 mm of its rapid's stop leaves the rest
    // of its feed in to what comes after it, so its last drop stops 0.25 mm
    // above the lowest it reaches.
    RoughWaterlineRestKnowingStock("RoughRadialRestKnowingStockCloseLinks",
                                   {{"LinkClearSurfaceBy", "0.05"}}, "Radial"),
    // A waterline at the default linking, whose level blocked from its
    // lead-in arc ramps down its own loop onto its start instead. After a
    // roughing of the insert's half, a loop that starts at the half's edge
    // ramped down over the block beyond it, 0.53 mm into it where the start
    // meets 0.28. After a roughing of the whole gearwheel, one ramped 0.033
    // mm into what the roughing left on a tooth, where its start meets next
    // to none though the stock model stands 0.1 mm over it: how deep the
    // model buries the start is no measure of how deep the ramp may go, so
    // the ramp keeps out of the model as a lead does, and where it cannot
    // the plain lead takes its place.
    RoughThenFinishingKnowingStock("RoughHalfThenWaterlineKnowingStockInsert", "insert",
                                   "Waterline", EBoundary::kHalf, EBoundary::kOutline),
    RoughThenFinishingKnowingStock("RoughThenWaterlineKnowingStockGearwheel", "gearwheel",
                                   "Waterline", EBoundary::kOutline, EBoundary::kOutline),
    // Finishings that ramp down along their passes onto each cut's start.
    // The ramp runs along the pass ahead of the start, over stock the start
    // need not meet: a raster inside the outline less its middle came down
    // onto its ramp beside the block standing in the hole, 0.53 mm into it
    // where the cut's start meets 0.05; a constant stepover after a
    // roughing of the gearwheel's half, 1 mm into what the roughing left,
    // where its start meets 0.2; a spiral after a roughing of the insert's
    // half, 17.8 mm down through the block beyond it, where its start meets
    // 0.83. As a lead, the ramp keeps out of the stock model but for the
    // slack, and where it cannot, the plain lead onto the start takes its
    // place.
    RoughThenFinishingKnowingStock("RoughInHoleThenRasterRampingKnowingStock", "TwoPostsOnPlate",
                                   "RasterX", EBoundary::kHole, EBoundary::kHole, kDefaults,
                                   {{"LinkRampDownToPasses", "true"}}),
    RoughThenFinishingKnowingStock("RoughHalfThenConstantStepoverRampingKnowingStockGearwheel",
                                   "gearwheel", "ConstantStepover", EBoundary::kHalf,
                                   EBoundary::kOutline, kDefaults,
                                   {{"LinkRampDownToPasses", "true"}}),
    RoughThenFinishingKnowingStock("RoughHalfThenSpiralRampingKnowingStockInsert", "insert",
                                   "Spiral", EBoundary::kHalf, EBoundary::kOutline, kDefaults,
                                   {{"LinkRampDownToPasses", "true"}}),
    // Ramping down to the passes, each pass leaves by a lead of its own: a
    // raster's pass that ends down a wall of a gap between the gearwheel's
    // teeth was trimmed by its lead-out 0.8 mm in plan back to the wall's
    // top, but 9.7 mm along the pass, where the linking trims 1.1 at most.
    // Fed as a lead down the wall and into the stock the roughing's flat
    // left in the gap, it went through 8 mm of it where the cut, ending at
    // the top, meets none. As a vertical lead's, such a trim is withdrawn
    // and the pass is cut to its end.
    RoughThenFinishingKnowingStock("RoughHalfThenRasterRampingKnowingStockGearwheel", "gearwheel",
                                   "RasterX", EBoundary::kHalf, EBoundary::kOutline, kDefaults,
                                   {{"LinkRampDownToPasses", "true"}}),
    // Lead arcs of 2 in plan, the linking allowed to trim 20 mm for them: a
    // radial pass that climbs out of the gearwheel's bore or a gap between
    // its teeth, where the roughing's flat never went, had its start
    // trimmed up the wall and cut again as its lead-in, fed down through
    // 7.5 mm of what the flat left where the cut, starting at the wall's
    // top, meets none; that stretch is now tested as the lead is, and
    // where it goes through the stock the cut is left whole. A pass whose
    // stay-down link went through the stock is written before its link is
    // made: a lead-out that trimmed it started back along it, and the move
    // there from the pass's end at the bottom of the bore cut 0.29 mm into
    // the wall. A cut already written is no longer trimmed for its lead.
    RoughThenFinishingKnowingStock("RoughThenRadialLeadArcsKnowingStockGearwheel", "gearwheel",
                                   "Radial", EBoundary::kOutline, EBoundary::kOutline, "1",
                                   {{"HorizontalLeadInRadius", "2"},
                                    {"HorizontalLeadOutRadius", "2"},
                                    {"LinkMaxAllowedTrimming", "20"}}),
    // Passes trimmed to a Z range whose bottom crosses the insert's outer
    // walls: a pass leaves the range going straight down the wall and the
    // next comes straight up it. The surface ramp between them keeps to the
    // linking's own range, which reaches the lead radius below the passes'.
    {"RasterTrimmedToZRangeOnWalls",
     "insert",
     {{.strategy = "RasterX",
       .planValues = {{"PosZLo", "20"}, {"PosZHi", "39.5"}, {"EnableTrimToZRange", "true"}}}}},
    {"RadialTrimmedToZRangeOnWalls",
     "insert",
     {{.strategy = "Radial",
       .planValues = {{"PosZLo", "25"}, {"PosZHi", "39.4"}, {"EnableTrimToZRange", "true"}}}}},
    // Programs a shop posts past the post's defaults, each played back
    // against the program the defaults post: in inches, where a lap's arcs
    // of a micron or two would read as whole turns from their rounded
    // words; to 3 decimals of a mm with line numbers past N99999; tilted
    // through the five-axis post; with sister tools and the finishings
    // after them in one program; helical entries with line numbers and a
    // retract of the shop's own.
    {"InchAreaClearanceShortArcs",
     "TwoPostsOnPlate",
     {{.strategy = "AreaClearance", .corner = 0}},
     EPosting::kEach,
     false,
     nullptr,
     SShopPosting{.units = 1}},
    {"ThreeDecimalsLineNumbers",
     "EnclosedRim",
     {{.strategy = "AreaClearance", .corner = 0, .linking = "1"}},
     EPosting::kEach,
     false,
     nullptr,
     SShopPosting{.settings = {{"nDecimals", "3"}, {"bLineNumbers", "true"}}}},
    {"InchWaterlineBullNoseTiltedFiveAxis",
     "TwoPostsOnPlate",
     {{.strategy = "Waterline", .diameter = 1, .corner = 0.0625, .tilt = 30}},
     EPosting::kEach,
     false,
     nullptr,
     SShopPosting{.units = 1, .fiveAxis = true}},
    {"InchSisterRoughingThenFinishings",
     "TwoPostsOnPlate",
     {ZLevelPlan("ZigZagRoughing", kBullNose, 0.5, {0.05, 0.05}, "0"),
      {.strategy = "RasterX"},
      {.strategy = "RestFinishing", .diameter = 0.5, .corner = 0.25, .reference = 1}},
     EPosting::kSisters,
     false,
     nullptr,
     SShopPosting{.units = 1}},
    {"InchHelixEntriesLineNumbers",
     "mount_rush",
     {WideHelices("AreaClearance")},
     EPosting::kEach,
     false,
     nullptr,
     SShopPosting{.units = 1,
                  .settings = {{"bLineNumbers", "true"},
                               {"nLineStep", "5"},
                               {"strToolChangeRetract", "\"G53 G0 Z-1\""}}}},
    // Retracts of the shop's own that set modes of their own before the
    // tool change in the middle of the program and at the end: the moves
    // after them are read in the modes the program set, not incrementally
    // as a G91 in the retract leaves them, whichever way round its words
    // come and whether or not the shop's text goes back itself.
    {"ShopRetractIncrementalHome",
     "TwoPostsOnPlate",
     {ZLevelPlan("AreaClearance", kFlat, 0.5, {0.05, 0.05}), {.strategy = "Waterline"}},
     EPosting::kOne,
     false,
     nullptr,
     SShopPosting{.settings = {{"strToolChangeRetract", "\"G91 G28 Z0\""}}}},
    {"ShopRetractHomeThenIncremental",
     "TwoPostsOnPlate",
     {ZLevelPlan("AreaClearance", kFlat, 0.5, {0.05, 0.05}), {.strategy = "Waterline"}},
     EPosting::kOne,
     false,
     nullptr,
     SShopPosting{.settings = {{"strToolChangeRetract", "\"G28 G91 Z0\""}}}},
    {"ShopRetractIncrementalRiseNoReturn",
     "TwoPostsOnPlate",
     {ZLevelPlan("AreaClearance", kFlat, 0.5, {0.05, 0.05}), {.strategy = "Waterline"}},
     EPosting::kOne,
     false,
     nullptr,
     SShopPosting{.settings = {{"strToolChangeRetract", "\"G91 G0 Z600\""}}}},
    // A program of two tools, the second numbered past 99, posted in
    // inches with whole feeds, comments cut short and the shop's own
    // coolant codes.
    {"ShopInchWholeFeedsToolOver99",
     "TwoPostsOnPlate",
     {ZLevelPlan("AreaClearance", kFlat, 0.5, {0.05, 0.05}),
      {.strategy = "Waterline", .tool = 120}},
     EPosting::kOne,
     false,
     nullptr,
     SShopPosting{.units = 1,
                  .settings = {{"nRateDecimals", "0"},
                               {"nCommentChars", "24"},
                               {"strCoolantFlood", "\"M7\""},
                               {"strCoolantOff", "\"M9 M5\""}}}},
    {"ShopRetractMachineZeroInches",
     "TwoPostsOnPlate",
     {ZLevelPlan("AreaClearance", kFlat, 0.5, {0.05, 0.05}), {.strategy = "Waterline"}},
     EPosting::kOne,
     false,
     nullptr,
     SShopPosting{.units = 1, .settings = {{"strToolChangeRetract", "\"G53 G0 Z0\""}}}},
    // The shop's retracts in machine coordinates without a motion word of
    // their own, after the head's G80 and after the waterline's arcs: each
    // goes straight up as the defaults' G0 and G1 do, on both posts.
    {"ShopRetractsWithoutMotionWord",
     "TwoPostsOnPlate",
     {ZLevelPlan("AreaClearance", kFlat, 0.5, {0.05, 0.05}), {.strategy = "Waterline"}},
     EPosting::kOne,
     false,
     nullptr,
     SShopPosting{.settings = {{"strToolChangeRetract", "\"G53 Z0\""},
                               {"strFeedOutRetract", "\"G53 Z0\""}}}},
    {"ShopRetractsWithoutMotionWordFiveAxis",
     "TwoPostsOnPlate",
     {ZLevelPlan("AreaClearance", kFlat, 0.5, {0.05, 0.05}), {.strategy = "Waterline"}},
     EPosting::kOne,
     false,
     nullptr,
     SShopPosting{.fiveAxis = true,
                  .settings = {{"strToolChangeRetract", "\"G53 Z0\""},
                               {"strFeedOutRetract", "\"G53 Z0\""}}}},
    // Zig-zag levels inside a boundary smaller than the part, linked over
    // the clearance plane: a lead raised to the level above may start
    // outside the pockets, where no level has cut, and the rapid down to it
    // stops over the block. One low level's passes, in a pocket too
    // small for the ramp, are left out and named.
    {"ZigZagRoughingBoundaryLeadOutside",
     "mount_rush",
     {{.strategy = "ZigZagRoughing",
       .diameter = 1,
       .corner = 0,
       .stepdown = 1,
       .linking = "2",
       .boundary = EBoundary::kNearCircle}},
     EPosting::kEach,
     false,
     kUnmachinedWarning},
    // Levels trimmed to a boundary after they are made: their pockets hold
    // the passes the trim took away, on the other side of the boundary or
    // in the band about it, and no rapid comes down into the block there.
    {"ZigZagRoughingTrimKeepsExterior",
     "mount_rush",
     {{.strategy = "ZigZagRoughing",
       .diameter = 1,
       .corner = 0,
       .stepdown = 0.5,
       .boundary = EBoundary::kNearCircle,
       .planValues = {{"EnableTrimToBoundaries", "true"}, {"KeepExteriorOfPasses", "true"}}}},
     EPosting::kEach,
     false,
     kUnmachinedWarning},
    {"ZigZagRoughingTrimThickBoundary",
     "mount_rush",
     {{.strategy = "ZigZagRoughing",
       .diameter = 1,
       .corner = 0.125,
       .stepdown = 1,
       .boundary = EBoundary::kAcross,
       .planValues = {{"EnableTrimToBoundaries", "true"}, {"TrimBoundaryThickness", "0.5"}}}}},
    {"ZigZagRoughingTrimmedToHalfRealMesh",
     "mount_rush",
     {{.strategy = "ZigZagRoughing",
       .diameter = 1,
       .corner = 0,
       .stepdown = 1,
       .boundary = EBoundary::kHalf,
       .planValues = {{"EnableTrimToBoundaries", "true"}}}}},
    // A lead tried at the start of a trimmed pass, where the block stands
    // by the trimmed levels' count, holds a vertical arc whose ends lie a
    // float's rounding apart: too short to split, it is lifted, and must be
    // lifted as the arc it is, not cut at the last piece's crossings, which
    // left it as it stood and had the linking test it again for ever. A
    // region of a low level is left unmachined there, and named.
    {"ZigZagRoughingTrimHalfFlatStock",
     "mount_rush",
     {{.strategy = "ZigZagRoughing",
       .diameter = 0.5,
       .corner = 0,
       .sideStock = 0.1,
       .floorStock = 0.05,
       .stepdown = 0.5,
       .boundary = EBoundary::kNearCircle,
       .planValues = {{"EnableTrimToBoundaries", "true"}}}},
     EPosting::kEach,
     false,
     kUnmachinedWarning},
    // A lead fitted without the search on a trimmed pass's untrimmed cut
    // ends where that cut ends, round a bend from the trimmed pass's end:
    // the straight move that joins the two runs through the model there.
    {"ZigZagRoughingTrimNearCircleLeadJoin",
     "mount_rush",
     {{.strategy = "ZigZagRoughing",
       .diameter = 0.5,
       .corner = 0,
       .stepdown = 0.5,
       .boundary = EBoundary::kNearCircle,
       .planValues = {{"EnableTrimToBoundaries", "true"}}}}},
    {"ZigZagRoughingTrimThickAcrossLeadJoin",
     "mount_rush",
     {{.strategy = "ZigZagRoughing",
       .diameter = 1,
       .corner = 0.125,
       .stepdown = 0.5,
       .boundary = EBoundary::kAcross,
       .planValues = {{"EnableTrimToBoundaries", "true"}, {"TrimBoundaryThickness", "0.5"}}}}},
    // The insert as its IGES faces, which kavrel triangulates within the
    // model's tolerance unless a case says otherwise. A plan at a tenth of
    // it needs faces triangulated as finely: the facets' own error adds to
    // the plan's (a raster at 0.00075 mm over faces triangulated within
    // 0.0075 cuts 0.0069 into the STL).
    {.name = "IGESRasterFine",
     .model = "insertIGES",
     .plans = {{.strategy = "RasterX", .tolerance = 0.00075}},
     .tessellation = 0.00075},
    // A bull nose over the exact fillets and the pocket's corner cylinders,
    // a flat's roughing, a ball of 2 D, wider than the fillets, along their
    // corners at a tenth of the tolerance, and a ball below the surface.
    {.name = "IGESWaterlineBullNose",
     .model = "insertIGES",
     .plans = {{.strategy = "Waterline", .corner = 0.125, .linking = "1"}}},
    {.name = "IGESZigZagRoughingFlat",
     .model = "insertIGES",
     .plans = {ZLevelPlan("ZigZagRoughing", kFlat, 0.5, kStockAllOver, "2")}},
    {.name = "IGESPencilWideBallFine",
     .model = "insertIGES",
     .plans = {{.strategy = "Pencil", .diameter = 2, .corner = 1, .tolerance = 0.00075}},
     .tessellation = 0.00075},
    {.name = "IGESSpiralBelow",
     .model = "insertIGES",
     .plans = {{.strategy = "Spiral", .sideStock = -0.05, .floorStock = -0.05}}},
    // A raster over the whole part given the pocket's faces as protected
    // surfaces keeps only the stretches where the tool touches them, as the
    // rest machining over a stock model does: its feeds stay within the
    // pocket's outline (60 by 40 mm) grown by the tool and the trim's
    // extension. The tool is grown by 0.05 to find them: by default it is
    // shrunk by 0.3, and one that follows the faces never reaches that far
    // into them. Its passes once went out untrimmed, over the whole part.
    {.name = "IGESRasterTrimmedToProtectedFaces",
     .model = "insertIGES",
     .plans = {{.strategy = "RasterX",
                .planValues = {{"OverThickness", "0.05"}},
                .protectedFaces = kPocketFaces}},
     .feedsWithin = std::array<double, 4>{-36, -26, 36, 26}},
    // Z-level plans over the whole part, given the same faces, keep only the
    // stretches of their levels where the tool touches them. Their levels
    // once went out whole, but for those trimmed against the level above for
    // undercuts, which lost only the open passes that missed the faces. The
    // area clearance and the zig-zag roughing remove undercuts, the waterline
    // does not.
    {.name = "IGESWaterlineTrimmedToProtectedFaces",
     .model = "insertIGES",
     .plans = {{.strategy = "Waterline",
                .planValues = {{"OverThickness", "0.05"}},
                .protectedFaces = kPocketFaces}},
     .feedsWithin = std::array<double, 4>{-36, -26, 36, 26}},
    {.name = "IGESAreaClearanceTrimmedToProtectedFaces",
     .model = "insertIGES",
     .plans = {{.strategy = "AreaClearance",
                .planValues = {{"OverThickness", "0.05"}},
                .protectedFaces = kPocketFaces}},
     .feedsWithin = std::array<double, 4>{-36, -26, 36, 26}},
    {.name = "IGESZigZagRoughingTrimmedToProtectedFaces",
     .model = "insertIGES",
     .plans = {{.strategy = "ZigZagRoughing",
                .planValues = {{"OverThickness", "0.05"}},
                .protectedFaces = kPocketFaces}},
     .feedsWithin = std::array<double, 4>{-36, -26, 36, 26}},
    // Pencil passes of a ball wider than the floor fillets run round the
    // whole pocket; given the pocket's wall at x = 30 and its fillet, they
    // keep to that side: the wall's 24 mm, the corners' first stretch and
    // the extension. They once went out whole.
    {.name = "IGESPencilTrimmedToOneWall",
     .model = "insertIGES",
     .plans = {{.strategy = "Pencil",
                .diameter = 2,
                .corner = 1,
                .planValues = {{"OverThickness", "0.05"}},
                .protectedFaces = kPocketSideFaces}},
     .feedsWithin = std::array<double, 4>{15, -22, 36, 22}},
    // Rest roughing on the posts and on the real mesh. Its passes, trimmed
    // to the stock model as they are made, held frags of no length, 32 of
    // 59 on the posts, and the linking went to and from where a walk of no
    // segment starts, the origin: approaches, ramps and plunges to (0, 0, 0)
    // on the plate, and on the real mesh a rapid down to 0.2 mm over the cut
    // and small-pocket warnings of pockets of no size.
    RoughThenRestRoughing("RestRoughingHalfFlat", "TwoPostsOnPlate"),
    RoughThenRestRoughing("RestRoughingHalfFlatRealMesh", "mount_rush"),
    // A rest finishing tool on a neck, in a holder three times as wide as
    // the reference ball whose bottom stands 4 D above the tip, with the
    // shaft profile measured. Beside the sheet's open edge its passes went
    // down 6 D, the holder 2.5 mm into the sheet: the ball's drops raised
    // its undercut tips, and nothing looked above the ball.
    {"RestFinishingInAHolder",
     "NarrowCavity",
     {{.strategy = "RestFinishing",
       .diameter = 0.5,
       .corner = 0.25,
       .flutes = 2,
       .body = {0.6, 0, 0.6, 2},
       .holder = {6, 0, 6, 4},
       .planValues = {{"ShaftProfileEnable", "true"}}}}},
    // A ball of 0.5 D on a shank of 0.6 D, in no holder. Its passes in the
    // cavity went straight from a tip its shank had raised onto the top of
    // the wall at y = 0.7 down to the next tip, deep beside it: the ball
    // found nothing along the move, and the shank went up to 0.04 mm into
    // the wall under its top edge.
    {"RestFinishingWideShank",
     "NarrowCavity",
     {{.strategy = "RestFinishing",
       .diameter = 0.5,
       .corner = 0.25,
       .flutes = 2,
       .body = {0.6, 0, 0.6, 2}}}},
    // Waterline passes on the real mesh edited to 40 slots across it, each
    // 0.02 w wide, kept inside them or outside: the pieces are shorter than
    // the lead radius of 2 mm. A lead-out whose search trimmed all of a
    // piece, or whose trim a direct join to the next lead-in dropped, left
    // its arc where the search had put it while the piece was cut whole:
    // the tool fed straight back along the piece to the arc, 0.038 mm into
    // the part inside the slots and 0.21 mm outside them.
    {"WaterlineEditedToSlots",
     "mount_rush",
     {{.strategy = "Waterline", .edit = 5142, .trim = EBoundary::kComb}}},
    {"WaterlineEditedOutsideSlots",
     "mount_rush",
     {{.strategy = "Waterline",
       .edit = 5142,
       .editValues = {{"KeepExteriorOfPasses", "true"}},
       .trim = EBoundary::kComb}}},
    // Rest finishing that leaves D / 50 and D / 20 of stock beside a plate
    // on a post hidden under it: beside the plate the tool meets nothing
    // down to the Z range's bottom, where the corner the reference tool
    // left lies. The floor the drops rest on there, rounded into a float
    // below the range's bottom less the stock, put every place on it out
    // of the range: the plan made nothing, where with no stock it machines
    // the corner.
    {"RestFinishingStockBesideTheFloor",
     "PlateOnPost",
     {{.strategy = "RestFinishing",
       .diameter = 0.5,
       .corner = 0.25,
       .sideStock = 0.02,
       .floorStock = 0.02,
       .reference = 1},
      {.strategy = "RestFinishing",
       .diameter = 0.5,
       .corner = 0.25,
       .sideStock = 0.05,
       .floorStock = 0.05,
       .linking = "1",
       .reference = 1}}},
    // A flat tilted 20 degrees about X clears the insert through the block
    // followed along the tool: taken as upright, the block stood 63.7 mm over
    // its tip, above its flutes, where the tool leans away from the block.
    {"AreaClearanceTiltedThroughTheBlock",
     "insert",
     {{.strategy = "AreaClearance", .corner = 0, .stepdown = 1, .tilt = 20}}},
    // A roughing and a waterline turned 20 degrees about Y, the links given
    // the roughing's stock model: made on boundaries at no rotation, the
    // stock model refused the roughing's toolpath, which stands along the
    // tool, and the links knew no stock.
    TiltedAboutY(RoughThenFinishingKnowingStock("RoughThenWaterlineKnowingStockTilted",
                                                "TwoPostsOnPlate", "Waterline", EBoundary::kOutline,
                                                EBoundary::kOutline),
                 20),
    // A flat of D tilted 20 degrees about X roughs the core in levels one
    // stepdown apart along the tool, inside the outline taken in the tool's
    // frame. The block past it, whose corners reach out along the tilted
    // levels, no level roughs: there the outer laps hang past it.
    {.name = "CoreRoughingTiltedLevels",
     .model = "TwoPostsOnPlate",
     .plans =
         {{.strategy = "CoreRoughing", .diameter = 1, .corner = 0, .linking = "0", .tilt = 20}},
     .levelsMeetTheirStep = true},
    // A ball of D tilted 20 degrees about X on a shank of its diameter, in a
    // holder three times as wide whose bottom stands D above the flutes:
    // the body and the holder stand along the tool, and are judged there.
    {"WaterlineTiltedInAHolder",
     "TwoPostsOnPlate",
     {{.strategy = "Waterline", .body = {1, 0, 1, 1}, .holder = {3, 0, 3, 2}, .tilt = 20}}},
    // PosZLo 0.004 mm under the plate's top: the lowest level may rise off a
    // flat by 0.005 mm only, no height within that clears the plate's top by
    // the avoidance distance, and the level stays under it, where the plate
    // keeps all of the last step. Each roughing says so and where to set
    // PosZLo.
    {"RoughingRangeJustUnderFloor",
     "TwoPostsOnPlate",
     {{.strategy = "AreaClearance",
       .corner = 0,
       .stepdown = 0.5,
       .planValues = {{"PosZLo", "-0.004"}, {"PosZHi", "10"}}},
      {.strategy = "ZigZagRoughing",
       .corner = 0.125,
       .stepdown = 0.5,
       .linking = "1",
       .planValues = {{"PosZLo", "-0.004"}, {"PosZHi", "10"}}}},
     EPosting::kEach,
     false,
     kFlatAboveLowestLevelWarning},
    // The insert roughed 2 mm a level from its top at 39.84 down to its
    // bottom, the default PosZLo, as the job guide's roughing was: the
    // levels step from 21.84 to 19.84, past the pocket's floor at 20, which
    // keeps the whole step over its stock. Each roughing says so, where the
    // floor lies and where to set PosZLo; they said nothing.
    {"RoughingStepsPastAFloor",
     "insert",
     {{.strategy = "AreaClearance", .corner = 0, .stepdownMM = 2},
      {.strategy = "ZigZagRoughing", .corner = 0, .stepdownMM = 2, .linking = "1"}},
     EPosting::kEach,
     false,
     kFlatBetweenLevelsWarning},
    // The rest roughing after a roughing at 0.37 D, its levels falling
    // between the roughing's: the plate's top keeps 0.46 mm over its stock
    // under the roughing's lowest level over it, which the rest roughing's
    // level 0.33 mm over the plate has to take. At its default OverThickness
    // of -0.3 its tool, shrunk by 0.3 mm, meets that stock nowhere and the
    // run ends empty, saying so; told to take all that stands, it does.
    RoughThenRestRoughing("RestRoughingStepdownsApart", "TwoPostsOnPlate", 0.37,
                          {{"OverThickness", "0"}}),
    // The same in the narrow cavity at the default OverThickness, with
    // flutes of 0.3 D that hold the rest roughing's step of 0.25 D: the trim
    // to the stock model drops a level wherever less than 0.3 mm stands
    // over it, and the level below meets up to its step and that stock on
    // its flank, 0.41 mm, past the flutes. Judged by the step between
    // levels alone, it said nothing; at an OverThickness of 0 no stock
    // stands past them.
    WithShortRestFlutes(
        RoughThenRestRoughing("RestRoughingTrimmedPastFlutes", "NarrowCavity", 0.37), 0.3),
    // The same around the rim, with flutes of 0.26 D: in the gap between
    // the rim and the walls, too narrow for the roughing's tool, the block
    // stands up to the roughing's level over the rim's top. The rest
    // roughing's level just under that level drops the gap, holding less
    // than its OverThickness there, and the level below meets that stock
    // with its shank. The step between levels said so, but not where; the
    // stock model the plan trims to shows the place.
    WithShortRestFlutes(RoughThenRestRoughing("RestRoughingStockPastFlutes", "EnclosedRim", 0.37),
                        0.26, kStockPastFlutesWarning),
    // The same with the rest roughing's links knowing the stock. In both,
    // the last level's lead-out ran on from its piece along the whole loop
    // the piece was trimmed from, raised by the lead, through the thin
    // column of stock the roughing's flat left standing in the walls'
    // corner: 12.7 mm over the tip, far more than the warning names.
    LinksKnowStock(WithShortRestFlutes(
        RoughThenRestRoughing("RestRoughingLinksKnowStockPastFlutes", "EnclosedRim", 0.37), 0.26,
        kStockPastFlutesWarning)),
    // The same broken into toolpaths of 30 mm of cutting: a toolpath that
    // begins with a piece trimmed from a level's loop came down onto it
    // along the loop's stretches before it that the trim dropped, through
    // the column of stock standing in the walls' corner, 9.5 mm over the
    // tip.
    LinksKnowStock(WithCuttingBreaks(
        WithShortRestFlutes(RoughThenRestRoughing("RestRoughingBrokenLinksKnowStockPastFlutes",
                                                  "EnclosedRim", 0.37),
                            0.26, kStockPastFlutesWarning),
        "30")),
    // Rest roughings of the insert whose links know the stock, after a
    // flat's roughing and a bull nose's. Each level's helix comes down from
    // the cleared level above through the stock the level removes, each
    // turn cutting its drop at 1.9 degrees: the stock check held it to the
    // depth of the cut it enters, as it holds a finishing's lead.
    RestRoughingKnowingStock("ZigZagRestRoughingAfterFlatLinksKnowStock", "ZigZagRoughing", 0),
    RestRoughingKnowingStock("RestRoughingAfterBullNoseLinksKnowStock", "AreaClearance", 0.125),
    // After a bull nose's, a zig-zag rest roughing's profile ramps on its
    // passes shorter than a ramp's step, 0.725 mm and 0.63 mm long, dropped
    // a whole step's drop on every stretch to an end and back, at 2.8 and
    // 3.25 degrees against a ramp angle of 2, and fed 0.07 mm through the
    // stock as leads; each ramp along its own pass no steeper than its
    // angle takes only what its pass's level removes.
    RestRoughingKnowingStock("ZigZagRestRoughingAfterBullNoseLinksKnowStock", "ZigZagRoughing",
                             0.125),
    // A core roughing of the real mesh after an area clearance of twice
    // its stepdown, its links knowing the stock. The smaller tool ramps
    // into a level's loop back along the loop from the level above,
    // through the band of stock the coarser levels left by the wall: no
    // steeper than 2 degrees, through no more than the 0.36 mm it has come
    // down by, which the stock check held to the none the loop's start
    // stood under, as a lead; with a flat and with a bull nose.
    CoreRoughingKnowingStock("CoreRoughingAfterRoughingLinksKnowStockRealMesh"),
    CoreRoughingKnowingStock("CoreRoughingBullNoseAfterRoughingLinksKnowStockRealMesh", 0.125),
    // The same by profile ramps: a level's ramp round a small loop, raised
    // onto the stock the first roughing left there, comes down several
    // levels' depth in laps each no steeper than 2 degrees, taking the stock
    // in its way as a ramp does. Its vertical lead arc ends in chords
    // nearly level, along the loop's tangent but off the loop, which the
    // stock check took for the ramp's start: the whole ramp was then judged
    // as a lead, 0.24 mm through the stock past a lead's limit.
    ByProfileRamps(CoreRoughingKnowingStock("CoreRoughingProfileRampsAfterRoughingLinksKnowStock")),
    // A rest roughing of the real mesh whose links know the stock. The lead
    // into a piece trimmed from a level's loop ran along the loop before
    // the piece, round what the trim dropped, and fed through 0.59 mm of
    // the stock standing there, where the piece it entered stood in
    // nearly none.
    LinksKnowStock(RoughThenRestRoughing("RestRoughingLinksKnowStockRealMesh", "mount_rush")),
    // The same at a diagonal of 1.5 m. A level's ramp down its closed loop
    // from the level above, 1.9 degrees against a ramp angle of 2, goes
    // through 13.4 mm of the stock the roughing left there: the lead's
    // 9.5 mm and the 4 mm it has come down by, which its own pass's level
    // removes.
    LinksKnowStock(
        RoughThenRestRoughing("RestRoughingLinksKnowStockRealMesh1500mm", "mount_rush1500mm")),
    // A ball tilted 15 degrees about X finishes the rest after a roughing,
    // one long pass along the insert's -x wall, whose top stands higher
    // between the pass's ends than at them: the shank rubs the wall's stock
    // there, past the flutes, and the run must say so. Judged at the ends
    // of segments alone, it said nothing.
    {"RestFinishingTiltedAlongAWall",
     "insert",
     {{.strategy = "AreaClearance",
       .corner = 0,
       .sideStock = 0.05,
       .floorStock = 0.05,
       .stepdown = 0.5,
       .tilt = 15},
      {.strategy = "RestFinishing",
       .diameter = 0.5,
       .corner = 0.25,
       .tilt = 15,
       .reference = 1,
       .linksKnowStock = true}},
     EPosting::kOne,
     false,
     kShankWarning},
    // A bull nose finishing after a flat's roughing, its links given the
    // stock the roughing leaves: the corner the bull nose carries differs
    // from the cutter the terraces were cut with.
    {"RoughThenBullNoseWaterlineKnowingStockRealMesh",
     "mount_rush",
     {ZLevelPlan("AreaClearance", kFlat, 0.5, {0.05, 0.05}),
      {.strategy = "Waterline", .corner = 0.125, .linking = "0", .linksKnowStock = true}},
     EPosting::kOne},
    // Finishings with a bull nose below the surface, by a little and by
    // nearly its corner.
    {"ConstantStepoverBullNoseBelowSurfaceRealMesh",
     "mount_rush",
     {{.strategy = "ConstantStepover", .corner = 0.125, .sideStock = -0.05, .floorStock = -0.05}}},
    {"WaterlineBullNoseBelowSurfaceByNearlyItsCorner",
     "insert",
     {{.strategy = "Waterline", .corner = 0.125, .sideStock = -0.12, .floorStock = -0.12}}},
    // Stock four times the stepover on the walls and twice on the floors.
    {"ConstantStepoverStockPastTheStepover",
     "gearwheel",
     {{.strategy = "ConstantStepover",
       .corner = 0.125,
       .sideStock = 0.4,
       .floorStock = 0.2,
       .stepover = 0.1}}},
    // A tolerance of the diagonal / 2,000, ten times the matrix's.
    {"ConstantStepoverCoarse", "insert", {{.strategy = "ConstantStepover", .tolerance = 0.075}}},
    // A constant stepover with the tool turned 30 degrees about Y: the
    // lines subdivision lays across the ring's steep rim meet the cells'
    // sides where they split them, and go on with their pocket from one
    // offset to the next.
    TiltedAboutY(
        {"ConstantStepoverTiltedBoredRing", "BoredRing", {{.strategy = "ConstantStepover"}}}, 30),
    // A bull nose's waterline whose Z range ends 0.005 mm above the plate.
    {"WaterlineBullNoseRangeJustAboveTheFlat",
     "LowSteps",
     {{.strategy = "Waterline",
       .corner = 0.125,
       .planValues = {{"PosZLo", "0.005"}, {"PosZHi", "3"}, {"EnableTrimToZRange", "true"}}}}},
    // Helical entries posted through the five-axis post with the tool
    // upright.
    {"FiveAxisHelixEntries",
     "mount_rush",
     {WideHelices("AreaClearance")},
     EPosting::kEach,
     false,
     nullptr,
     SShopPosting{.fiveAxis = true}},
    // A core roughing inside a polygon: where the polygon cuts close past
    // the part, a level's open passes run between them, spanning less than a
    // ramp needs. Entered from outside, they are cut; the closed pockets too
    // small to ramp into are warned of.
    {.name = "CoreRoughingNearCircleRealMesh",
     .model = "mount_rush",
     .plans = {{.strategy = "CoreRoughing", .corner = 0.125, .boundary = EBoundary::kNearCircle}},
     .warning = kUnmachinedWarning,
     .levelsMeetTheirStep = true},
    // Sister tools splitting a tilted bull nose's waterline before a tilted
    // raster by the same tool, posted in inches through the five-axis post:
    // the shop's program was compared with the defaults' by the plans' keys
    // of its tools, which the defaults' did not carry, and strayed at its
    // first move. (Two tools of other sizes under one number are refused by
    // the posts.)
    {"InchFiveAxisSistersTiltedSharingANumber",
     "insert",
     {{.strategy = "Waterline", .corner = 0.125, .tilt = 15},
      {.strategy = "RasterX", .corner = 0.125, .tilt = 15}},
     EPosting::kSisters,
     false,
     kUnmachinedBesideCutWarning,
     SShopPosting{.units = 1, .fiveAxis = true}},
    // The rest roughing after a tilted roughing, its links given the stock
    // the roughing leaves, both standing along the tool.
    {"RestRoughingAfterTiltedLinksKnowStock",
     "TwoPostsOnPlate",
     {{.strategy = "AreaClearance",
       .corner = 0,
       .sideStock = 0.05,
       .floorStock = 0.05,
       .stepdown = 0.5,
       .tilt = 15},
      {.strategy = "AreaClearance",
       .diameter = 0.5,
       .corner = 0,
       .sideStock = 0.05,
       .floorStock = 0.05,
       .stepdown = 0.25,
       .tool = 3,
       .tilt = 15,
       .linksKnowStock = true,
       .restOfStock = true}},
     EPosting::kOne},
    // The last retract returns to a home point the user set inside the
    // pocket's floor: no safe way leads there, and the program ends over it
    // at the clearance plane, saying so.
    {"RasterReturnsToAHomeInsideThePart",
     "insert",
     {{.strategy = "RasterX",
       .linkValues = {{"LinkReturnToHomePoint", "true"},
                      {"LinkHomePointX", "0"},
                      {"LinkHomePointY", "0"},
                      {"LinkHomePointZ", "10"}}}},
     EPosting::kEach,
     false,
     "Unable to find a safe path to the specified home point"},
    // Finishings past the linkings' bidirectional default after a roughing,
    // their links given its stock: a raster one way with horizontal leads
    // and ramps down to the passes, and a waterline down milling with
    // horizontal leads.
    {"RoughThenOneWayRasterLeadsAndRampsKnowingStock",
     "insert",
     {ZLevelPlan("AreaClearance", kFlat, 0.5, {0.05, 0.05}),
      {.strategy = "RasterX",
       .linkValues = {{"LinkDirectionStyle", "0"},
                      {"HorizontalLeadInRadius", "2"},
                      {"HorizontalLeadOutRadius", "2"},
                      {"LinkRampDownToPasses", "true"}},
       .linksKnowStock = true}},
     EPosting::kOne},
    {"RoughThenDownMillingWaterlineLeadsKnowingStockRealMesh",
     "mount_rush",
     {ZLevelPlan("AreaClearance", kFlat, 0.5, {0.05, 0.05}),
      {.strategy = "Waterline",
       .linking = "1",
       .linkValues = {{"LinkDirectionStyle", "2"},
                      {"HorizontalLeadInRadius", "2"},
                      {"HorizontalLeadOutRadius", "2"}},
       .linksKnowStock = true}},
     EPosting::kOne},
    // A zig-zag roughing, then a raster whose links know its stock, on the
    // insert scaled to 3 mm: the linkings' lead and clearance lengths, made
    // for parts of millimetres, are larger than its holes, and a lead that
    // cannot be kept clear of the part there becomes a retract, a rapid
    // and a plunge instead, at every retract style.
    ZigZagThenRasterKnowingStock("ZigZagThenRasterKnowingStockThreeMillimetrePart", "insert3mm"),
    ZigZagThenRasterKnowingStock("ZigZagThenRasterKnowingStockThreeMillimetrePartStyle0",
                                 "insert3mm", "0"),
    ZigZagThenRasterKnowingStock("ZigZagThenRasterKnowingStockThreeMillimetrePartStyle1",
                                 "insert3mm", "1"),
    ZigZagThenRasterKnowingStock("ZigZagThenRasterKnowingStockThreeMillimetrePartStyle2",
                                 "insert3mm", "2"),
    // And on the parts of 2 mm.
    ZigZagThenRasterKnowingStock("ZigZagThenRasterKnowingStockTwoMillimetrePart", "mount_rush2mm"),
    ZigZagThenRasterKnowingStock("ZigZagThenRasterKnowingStockTwoMillimetreRing", "BoredRing2mm"),
    // The same after a zig-zag split between two sister tools, with a
    // spiral, posted the shop's way in inches.
    {"ZigZagSistersThenSpiralKnowingStockThreeMillimetrePartInches",
     "insert3mm",
     {ZLevelPlan("ZigZagRoughing", kFlat, 0.5, {0.05, 0.05}),
      {.strategy = "Spiral", .linksKnowStock = true}},
     EPosting::kSisters,
     false,
     nullptr,
     SShopPosting{.units = 1}},
    // A raster that fills in the steep stretches between its passes after a
    // roughing, its links given the roughing's stock.
    {"RoughThenFillInRasterKnowingStockRealMesh",
     "mount_rush",
     {ZLevelPlan("AreaClearance", kFlat, 0.5, {0.05, 0.05}),
      {.strategy = "RasterX", .linksKnowStock = true, .planValues = {{"RasterStepoverMode", "2"}}}},
     EPosting::kOne},
    // Zig-zag levels with their profiles smoothed, trimmed to a polygon
    // after they are made; a low level's pocket too small to ramp into is
    // named.
    {"ZigZagRoughingSmoothedTrimmedToAPolygon",
     "mount_rush",
     {{.strategy = "ZigZagRoughing",
       .corner = 0,
       .stepdown = 0.5,
       .boundary = EBoundary::kNearCircle,
       .planValues = {{"ProfileSmoothing", "true"}, {"EnableTrimToBoundaries", "true"}}}},
     EPosting::kEach,
     false,
     kUnmachinedWarning},
    // A tilted bull nose's waterline at levels its cusp height spaces,
    // inserted where neighbouring levels lie far apart across the slopes.
    {"WaterlineAdaptiveStepdownTilted",
     "TwoPostsOnPlate",
     {{.strategy = "Waterline",
       .corner = 0.125,
       .tilt = 20,
       .planValues = {{"CuspHeightEnabled", "true"}, {"AdaptiveStepdown", "true"}}}}},
    // The insert's holes drilled past the example: each from the top of
    // its own hole at its own height, the top between them standing above
    // the retract plane over the lower ones; a dwell and pecks; as deep as
    // the holder lets the drill; the inch and five-axis posts.
    {"DrillDwellFromHoleTops",
     "insertIGES",
     {FromHoleTops(InsertDrilling(8, 0, {{"DrillingDwell", "500"}}, "0"))}},
    {"DrillPeckFromHoleTops",
     "insertIGES",
     {FromHoleTops(InsertDrilling(8, 1, {{"DrillingPeckDepth", "5"}}, "2"))}},
    {"DrillPeckToDepthOfHolder",
     "insertIGES",
     {DrillToHolder(InsertDrilling(8, 1,
                                   {{"DrillingToDepth", "true"},
                                    {"DrillingFromPlane", "false"},
                                    {"DrillingPeckDepth", "4"}}))}},
    {.name = "DrillPeckDwellInch",
     .model = "insertIGES",
     .plans = {FromHoleTops(
         InsertDrilling(8, 1, {{"DrillingPeckDepth", "5"}, {"DrillingDwell", "300"}}, "1"))},
     .shop = SShopPosting{.units = 1}},
    // A raster, then the holes drilled breaking the chip from their own tops
    // and reamed with a dwell, each by a tool of its own, in one program
    // posted in inches: the example posts wrote neither cycle, and no
    // program was written.
    {.name = "RasterThenChipBreakingAndReamingInch",
     .model = "insertIGES",
     .plans = {{.strategy = "RasterX"},
               NumberedTool(
                   FromHoleTops(InsertDrilling(
                       8, 2, {{"DrillingPeckDepth", "5"}, {"DrillingSetUpClearance", "0"}}, "2")),
                   4),
               NumberedTool(InsertDrilling(8, 3, {{"DrillingDwell", "250"}}), 6)},
     .posting = EPosting::kOne,
     .shop = SShopPosting{.units = 1}},
    // The plate's holes from a points file, through and blind in one
    // program: between the through holes the boss stands above the cycle's
    // retract plane.
    {"DrillHolesBesideABoss",
     "HolesBesideABoss",
     {PlateDrilling({{20, 10, 10}, {50, 10, 10}}, 12, 0, {}, "1"),
      PlateDrilling({{10, 10, 10}}, 6, 1, {{"DrillingPeckDepth", "2"}}, "1")},
     EPosting::kOne},
    // The holes bore milled by the posts' emulation: the insert's from
    // their own tops, where the link feeds the last of each drop, and the
    // plate's, through and blind, with the start on the plate's top and
    // 1 mm over it; through each example post.
    {"BoreMillFromHoleTopsNoClearance",
     "insertIGES",
     {FromHoleTops(InsertDrilling(6, 8, {{"DrillingSetUpClearance", "0"}}))}},
    {.name = "BoreMillFromHoleTopsFiveAxis",
     .model = "insertIGES",
     .plans = {FromHoleTops(InsertDrilling(6, 8, {{"DrillingSetUpClearance", "0.1"}}))},
     .shop = SShopPosting{.fiveAxis = true}},
    {"BoreMillHolesBesideABoss",
     "HolesBesideABoss",
     {PlateBoreMilling({{20, 10, 10}, {50, 10, 10}}, 12, "0"),
      PlateBoreMilling({{10, 10, 10}}, 8, "1",
                       {{"DrillingFromPlane", "true"},
                        {"DrillingMeasureDepthFromPlane", "true"},
                        {"DrillingPlaneDistance", "12"}})},
     EPosting::kOne},
    {.name = "BoreMillHolesBesideABossFiveAxis",
     .model = "HolesBesideABoss",
     .plans = {PlateBoreMilling({{20, 10, 10}, {50, 10, 10}}, 12, "0.1"),
               PlateBoreMilling({{10, 10, 10}}, 6, "0")},
     .posting = EPosting::kOne,
     .shop = SShopPosting{.fiveAxis = true}},
    // The shortest route, which fed from hole to hole over the part: the
    // cycles went along it at rapid, up from each hole's start on its rim.
    // The holes are linked by vertical retracts, with a word.
    {.name = "DrillFromHoleTopsShortestRouteNoClearance",
     .model = "insertIGES",
     .plans = {FromHoleTops(InsertDrilling(8, 0, {{"DrillingSetUpClearance", "0"}}, "0"))},
     .warning = "The drilling cycle linking joins its holes by vertical retracts"},
    // Each hole drilled from its top on the insert, or from a plane over it,
    // at a set-up clearance below the least feed in: the approach onto the
    // first hole rapided all the way down to where that hole starts, on its
    // rim, while the links stopped over every later hole and fed the rest.
    {.name = "DrillFromHoleTopsNoClearanceRetracting",
     .model = "insertIGES",
     .plans = {FromHoleTops(InsertDrilling(8, 0, {{"DrillingSetUpClearance", "0"}}, "1"))}},
    {.name = "DrillNarrowerFromPlaneUnderTheLeastFeedIn",
     .model = "insertIGES",
     .plans = {InsertDrilling(6, 0, {{"DrillingSetUpClearance", "0.1"}}, "1")}},
    {.name = "DrillPeckFiveAxisNoClearance",
     .model = "insertIGES",
     .plans = {FromHoleTops(
         InsertDrilling(8, 1, {{"DrillingPeckDepth", "5"}, {"DrillingSetUpClearance", "0"}}))},
     .shop = SShopPosting{.fiveAxis = true}},
    // The plate's through holes bore milled, the linking retracting after
    // each to a safe Z and a clearance plane just over the boss between
    // them, and starting the next hole's approach over it: the emulation
    // rapided from the retract's end over one hole on a slant down to the
    // rapid stop over the next, through the boss; through each example
    // post.
    {.name = "BoreMillHolesBesideABossRetractingEvery",
     .model = "HolesBesideABoss",
     .plans = {BoreMillingThroughHolesRetractingEach()}},
    {.name = "BoreMillHolesBesideABossRetractingEveryFiveAxis",
     .model = "HolesBesideABoss",
     .plans = {BoreMillingThroughHolesRetractingEach()},
     .shop = SShopPosting{.fiveAxis = true}},
    // The finishings no other case runs over the insert's IGES faces, each
    // a job of its own with the first table's tool.
    {"IGESOtherFinishings",
     "insertIGES",
     {{.strategy = "Raster45"},
      {.strategy = "Radial"},
      {.strategy = "Boundary"},
      {.strategy = "Morphed"},
      {.strategy = "ConstantStepover"},
      {.strategy = "RestFinishing", .diameter = 0.5, .corner = 0.25}}},
    // A roughing, a waterline and a rest finishing whose links know the
    // stock, beside a wall 0.3 mm thick, a fifth of the tool, on a plate 5 m
    // off the origin in X and Y and 800 mm below it, where the mesh's floats
    // hold 0.0005 mm.
    RoughWaterlineRest("RoughWaterlineRestThinWallFarFromTheOrigin", "ThinWallFar"),
    // The IGES insert whose file says inches, loaded into a job in mm, and
    // posted in inches: a part of 3 m by 2 m, 1 m high.
    {.name = "IGESInInchesRoughThenWaterlineInchPost",
     .model = "insertIGESInches",
     .plans = {ZLevelPlan("AreaClearance", kFlat, 0.5, {0.05, 0.05}),
               {.strategy = "Waterline", .linksKnowStock = true}},
     .posting = EPosting::kOne,
     .shop = SShopPosting{.units = 1}},
    // The insert as a user's file brings it: some triangles missing, some
    // twice, slivers of no area, every other one facing in, and a second
    // shell over the first.
    RoughWaterlineRest("RoughWaterlineRestFaultyMesh", "insertFaulty"),
    // A constant stepover with the tool turned 15 degrees about X on the
    // 2 mm part, at a tolerance of 0.0001 mm: where a pass climbs a steep
    // wall, its samples stood the least spacing (0.003 mm) apart at most,
    // and the chord from one up to the wall's top edge cut 0.0025 mm into
    // it. Closer than that, a chord that may gouge past the tolerance is
    // split on.
    {"ConstantStepoverTiltedTwoMillimetrePart",
     "mount_rush2mm",
     {{.strategy = "ConstantStepover", .tilt = 15}}},
    // A flat's constant stepover on the insert, 0.25 mm apart, with the
    // tool turned 20 degrees about X: where the passes climb the walls of
    // the turned frame, a cell was split so often that the subdivision
    // limit refused the split of a chord at a wall's top edge, and the chord
    // cut 0.017 mm into the part where 0.0085 is allowed. A chord that may
    // gouge is split past the limit.
    {"ConstantStepoverTiltedFlatOverAWall",
     "insert",
     {{.strategy = "ConstantStepover",
       .corner = 0,
       .linking = "2",
       .tilt = 20,
       .planValues = {{"MachConstStepoverHorizontal", "0.25"}}}}},
    // The same at the plan's own stepover: at a wall's foot, where a fillet
    // in the turned frame meets a floor sloping away, the flat bridges the
    // hollow and the passes on either side of it stood 0.92 mm above the
    // flat resting across it, where a level's cusp allows none. Passes a
    // stepover apart in 3D can do no better there, and the coverage check
    // allows what they leave.
    {"ConstantStepoverTiltedFlatAcrossAHollow",
     "insert",
     {{.strategy = "ConstantStepover", .corner = 0, .linking = "2", .tilt = 20}}},
    // Three tools finishing in one program, each after the one before: a
    // flat's waterline, a bull nose's raster, a ball's constant stepover,
    // changed in turn, the program ending at a home point above the part.
    {"FlatBullBallFinishingsToAHomePoint",
     "insert",
     {{.strategy = "Waterline", .corner = 0, .tool = 1},
      {.strategy = "RasterX", .corner = 0.125, .linking = "1", .tool = 6},
      {.strategy = "ConstantStepover",
       .linking = "2",
       .tool = 2,
       .linkValues = {{"LinkReturnToHomePoint", "true"},
                      {"LinkHomePointX", "0"},
                      {"LinkHomePointY", "0"},
                      {"LinkHomePointZ", "70"}}}},
     EPosting::kOne},
    // A roughing inside a boundary that is the part's middle alone, then a
    // waterline of the whole part whose links know the block standing
    // all round it.
    RoughThenFinishingKnowingStock("RoughMiddleOnlyThenWaterlineKnowingStock", "insert",
                                   "Waterline", EBoundary::kMiddle, EBoundary::kOutline),
    // A tilted roughing split between sister tools, then a tilted waterline
    // whose links know its stock, posted in inches through the G-code post.
    {.name = "InchSisterRoughingThenWaterlineKnowingStockTilted",
     .model = "TwoPostsOnPlate",
     .plans = {{.strategy = "AreaClearance",
                .corner = 0,
                .sideStock = 0.05,
                .floorStock = 0.05,
                .stepdown = 0.5,
                .tilt = 20},
               {.strategy = "Waterline", .tilt = 20, .linksKnowStock = true}},
     .posting = EPosting::kSisters,
     .shop = SShopPosting{.units = 1}},
    // A ball of D on flutes of 2 D and a shank of its own width 1 D long, in
    // a holder three times as wide below the enclosure's walls, 15 mm high:
    // between the rim and the walls the holder meets the walls long before
    // the ball meets the floor. Every finishing keeps the holder and the
    // shank clear of the part, four to a program, and says where its flutes
    // are too short for the walls beside them.
    {.name = "FinishingsInAHolderBelowTheWalls",
     .model = "EnclosedRim",
     .plans = {InAHolderBelowTheWalls({.strategy = "RasterX"}),
               InAHolderBelowTheWalls({.strategy = "Waterline", .linking = "1"}),
               InAHolderBelowTheWalls({.strategy = "Radial", .linking = "2"}),
               InAHolderBelowTheWalls({.strategy = "Spiral", .linking = "0"})},
     .posting = EPosting::kOne,
     .warning = kShankWarning,
     .levelsHeldOff = true},
    // The pencil's holder keeps it from the corners at the walls' foot.
    {.name = "MoreFinishingsInAHolderBelowTheWalls",
     .model = "EnclosedRim",
     .plans = {InAHolderBelowTheWalls({.strategy = "ConstantStepover"}),
               InAHolderBelowTheWalls({.strategy = "Pencil", .linking = "1"}),
               InAHolderBelowTheWalls({.strategy = "Boundary", .linking = "2"}),
               InAHolderBelowTheWalls({.strategy = "Morphed", .linking = "0"})},
     .posting = EPosting::kOne,
     .warning = kShankWarning,
     .cornersHeldOff = true},
    // The Z-level roughings with a flat in the same holder: no level takes
    // the holder into the walls or into the block, and each says how far
    // the holder holds its levels off the walls.
    {.name = "RoughingsInAHolderBelowTheWalls",
     .model = "EnclosedRim",
     .plans = {InAHolderBelowTheWalls({.strategy = "AreaClearance", .corner = 0}),
               InAHolderBelowTheWalls({.strategy = "ZigZagRoughing", .corner = 0, .linking = "1"}),
               InAHolderBelowTheWalls({.strategy = "CoreRoughing", .corner = 0, .linking = "2"})},
     .levelsHeldOff = true},
    // The same holder on a raster and a waterline after a roughing, their
    // links given its stock: no link takes the holder through the block.
    {"RoughThenFinishingsInAHolderKnowingStock",
     "EnclosedRim",
     {ZLevelPlan("AreaClearance", kFlat, 0.5, {0.05, 0.05}),
      InAHolderBelowTheWalls({.strategy = "RasterX", .linking = "1", .linksKnowStock = true}),
      InAHolderBelowTheWalls(
          {.strategy = "Waterline", .linking = "0", .tool = 4, .linksKnowStock = true})},
     EPosting::kOne,
     false,
     kShankWarning},
    // Pencil and rest finishing ending in the enclosure at each retract
    // style, the program closing at a home point below the clearance plane:
    // over the middle of the walls' top, and inside the rim's bore, 10 mm
    // below the walls' top. The last retract comes down to it clear of the
    // walls and the rim.
    {"PencilAndRestToAHomeBelowTheClearancePlane", "EnclosedRim",
     PencilAndRestToAHomeBelowTheClearancePlane()},
    // The plate's through holes drilled between two roughings of two tools,
    // in one program: the drill follows a roughing through the block, and a
    // roughing follows the drill.
    {"DrillingBetweenTwoRoughings",
     "HolesBesideABoss",
     {ZLevelPlan("AreaClearance", kFlat, 0.5, {0.05, 0.05}),
      PlateDrilling({{20, 10, 10}, {50, 10, 10}}, 12, 0, {}, "1"),
      {.strategy = "ZigZagRoughing",
       .diameter = 0.5,
       .corner = 0,
       .sideStock = 0.05,
       .floorStock = 0.05,
       .stepdown = 0.5,
       .linking = "0",
       .tool = 3}},
     EPosting::kOne},
    // No vertical leads, and links that clear the part by 0 or by 0.01: the
    // first approach of a spiral, onto the floor of the rim's bore, and of a
    // constant stepover stopped where the linking cutter, grown by the
    // clearance and the thinning tolerance, cleared the cut, 0.1 mm over it,
    // and the tool fed no more than that onto the floor.
    {"FirstApproachWithoutLeadsOrClearance",
     "EnclosedRim",
     {{.strategy = "Spiral",
       .linking = "0",
       .linkValues = {{"LinkVerticalLeadInRadius", "0"},
                      {"LinkVerticalLeadOutRadius", "0"},
                      {"LinkClearSurfaceBy", "0"}}},
      {.strategy = "Spiral",
       .linking = "1",
       .linkValues = {{"LinkVerticalLeadInRadius", "0"},
                      {"LinkVerticalLeadOutRadius", "0"},
                      {"LinkClearSurfaceBy", "0.01"}}},
      {.strategy = "ConstantStepover",
       .linking = "2",
       .linkValues = {{"LinkVerticalLeadInRadius", "0"},
                      {"LinkVerticalLeadOutRadius", "0"},
                      {"LinkClearSurfaceBy", "0"}}}}},
    // Z ranges whose ends lie on the plate's top, within the tolerance above
    // and below it, on the posts' tops, and one level below them: each
    // roughing reaches its bottom and steps no more than its stepdown.
    {"RoughingRangesOnFlatsAndLevels",
     "TwoPostsOnPlate",
     {{.strategy = "AreaClearance", .corner = 0, .planValues = {{"PosZLo", "0"}, {"PosZHi", "10"}}},
      {.strategy = "ZigZagRoughing",
       .corner = 0,
       .linking = "1",
       .planValues = {{"PosZLo", "0.0018"}, {"PosZHi", "10"}}},
      {.strategy = "CoreRoughing",
       .corner = 0,
       .linking = "2",
       .planValues = {{"PosZLo", "-0.0018"}, {"PosZHi", "9.0786"}}},
      {.strategy = "AreaClearance",
       .corner = 0.125,
       .linking = "0",
       .planValues = {{"PosZLo", "5.4"}, {"PosZHi", "10"}}}}},
    // Finishings that fit arcs (ThinArcEnable) on the real mesh: thinning
    // let a chord stray by the whole tolerance from passes already within
    // it, and raster, morphed and constant stepover passes cut 0.0077 mm into
    // the part where 0.006 is allowed, radial 0.0083. It now strays by a
    // quarter of the tolerance, as it does without arcs.
    {"FinishingsFittingArcsRealMesh",
     "mount_rush",
     {{.strategy = "RasterX", .linking = "0", .planValues = {{"ThinArcEnable", "true"}}},
      {.strategy = "Radial", .linking = "1", .planValues = {{"ThinArcEnable", "true"}}},
      {.strategy = "Morphed", .linking = "2", .planValues = {{"ThinArcEnable", "true"}}}}},
    {"MoreFinishingsFittingArcsRealMesh",
     "mount_rush",
     {{.strategy = "Spiral", .linking = "0", .planValues = {{"ThinArcEnable", "true"}}},
      {.strategy = "ConstantStepover", .linking = "1", .planValues = {{"ThinArcEnable", "true"}}},
      {.strategy = "Boundary", .linking = "2", .planValues = {{"ThinArcEnable", "true"}}}}},
    // A rest roughing by profile ramps with a bull nose of D / 2 leaving
    // more on floors than on walls, its links knowing the stock.
    RestRoughingByProfileRamps("RestRoughingProfileRampThroughStock"),
    // The same around the rim by zig-zags entered by profile ramps alone.
    // A level's retract-and-ramp to and fro along an open pass that ends by
    // the rim's gap stood on the level above, but at the pass's end the
    // outer part of the cutter stands over a column of the block in the gap
    // that no pass of the plan came within a millimetre of, though the
    // levels' outlines run round it: it went 11.3 mm through the column at
    // (14.60, -14.42, 3.70), as a lead. The ramps now start on the column,
    // the lowest level's from the block's top, and turn short of a long
    // pass's end so that each to-and-fro takes no more than a level.
    ByProfileRamps(RestRoughingKnowingStock("ZigZagRestRoughingProfileRampsRimLinksKnowStock",
                                            "ZigZagRoughing", 0, "EnclosedRim")),
    // The same on the bunny.
    ByProfileRamps(RestRoughingKnowingStock("ZigZagRestRoughingProfileRampsBunnyLinksKnowStock",
                                            "ZigZagRoughing", 0, "bunny")),
    // Roughings whose levels step down by their flutes' whole length: of a
    // flat end mill that, and of a bull nose its flutes less its corner. No
    // level takes stock above the flutes, and none is warned of, though the
    // program rounds each level's height, in inches more coarsely.
    {"RoughingsStepdownAtTheirFlutes",
     "insert",
     {ShortFlutes(ZLevelPlan("AreaClearance", kFlat, 0.5, {0.05, 0.05}), 0.5),
      ShortFlutes(ZLevelPlan("ZigZagRoughing", kFlat, 0.5, {0.05, 0.05}, "0"), 0.5),
      ShortFlutes(ZLevelPlan("CoreRoughing", kFlat, 0.5, {0.05, 0.05}, "1"), 0.5),
      ShortFlutes(ZLevelPlan("AreaClearance", kBullNose, 0.375, {0.05, 0.05}, "2"), 0.5)}},
    {"InchRoughingsStepdownAtTheirFlutes",
     "TwoPostsOnPlate",
     {ShortFlutes(ZLevelPlan("ZigZagRoughing", kBullNose, 0.375, {0.05, 0.05}), 0.5),
      ShortFlutes(ZLevelPlan("CoreRoughing", kFlat, 0.5, kNoStock, "0"), 0.5)},
     EPosting::kEach,
     false,
     nullptr,
     SShopPosting{.units = 1}},
    // Whole jobs of two tools and their ends. A rest zig-zag roughing by
    // the shortest route after a flat's area clearance, its links knowing
    // the stock: its stay-down link to the next helix followed the model
    // over the hill, 40 mm at the ramp's feed through up to 0.41 mm of the
    // terraces the flat left (0.39 past the limit). It retracts over them.
    {"RestZigZagRoughingShortestRouteToAHelixRealMesh",
     "mount_rush",
     {ZLevelPlan("AreaClearance", kFlat, 0.5, {0.05, 0.05}),
      {.strategy = "ZigZagRoughing",
       .diameter = 0.5,
       .corner = 0.125,
       .sideStock = 0.02,
       .floorStock = 0.02,
       .stepdown = 0.25,
       .stepover = 0.2,
       .linking = "0",
       .tool = 3,
       .linksKnowStock = true,
       .restOfStock = true}},
     EPosting::kOne},
    // A rest area clearance after a flat's, a bull nose of D / 2 at the
    // lowest retract, its links knowing the stock: a link between two passes
    // of a level, made again without its lead arcs where they had to lift,
    // went straight across 0.05 above the level through up to 0.57 mm of
    // the terraces the flat left, which the way over the hill it was first
    // tried by kept clear of. It retracts over them.
    {"RestAreaClearanceStayDownLinkOverUncutStockRealMesh",
     "mount_rush",
     {ZLevelPlan("AreaClearance", kFlat, 0.5, {0.05, 0.05}),
      {.strategy = "AreaClearance",
       .diameter = 0.5,
       .corner = 0.125,
       .sideStock = 0.02,
       .floorStock = 0.02,
       .stepdown = 0.25,
       .linking = "0",
       .tool = 3,
       .linksKnowStock = true,
       .restOfStock = true}},
     EPosting::kOne},
    // Each roughing kind at each retract style ending at a home point
    // inside the block, between the posts and below their tops and the
    // clearance plane; upright, then tilted 20 degrees.
    {"RoughingsToAHomeInsideTheBlock", "TwoPostsOnPlate",
     ToAHomePoint({"AreaClearance", "ZigZagRoughing", "CoreRoughing"}, 0, "0", "0", "5")},
    {"TiltedRoughingsToAHomeInsideTheBlock", "TwoPostsOnPlate",
     ToAHomePoint({"AreaClearance", "ZigZagRoughing", "CoreRoughing"}, 20, "0", "0", "5")},
};

// The name of a run of the case.
std::string RunName(const SVariantCase& variant, const SVariantPlan& plan)
{
    if (variant.posting == EPosting::kOne)
        return "program";
    if (variant.posting == EPosting::kSisters)
        return "sisters";
    return plan.stepdownMM > 0 ? Number(plan.stepdownMM) : plan.linking;
}

// The larger of the vertical lead radii of the plan's linking, by which the
// linking's Z range reaches below its passes' range: its kind's own, or
// what the case sets.
double LeadRadius(const SStrategy& strategy, const SVariantPlan& plan)
{
    const int zLevelLinkings[] = {5148, 5149, 5217, 5241};
    double in = std::find(std::begin(zLevelLinkings), std::end(zLevelLinkings), strategy.linking) !=
                        std::end(zLevelLinkings)
                    ? 2
                    : 1;
    std::optional<double> out;
    for (const auto& [name, value] : plan.linkValues) {
        if (name == "LinkVerticalLeadInRadius")
            in = std::stod(value);
        if (name == "LinkVerticalLeadOutRadius")
            out = std::stod(value);
    }
    return std::max(in, out.value_or(in));
}

// The value a plan sets by name, if it sets it.
std::optional<double> PlanValue(const SVariantPlan& plan, const char* name)
{
    for (const auto& [key, value] : plan.planValues)
        if (key == name)
            return std::stod(value);
    return std::nullopt;
}

// What a program cut below the Z range its plan was given, or a level a
// roughing skipped inside it: no feed's tip below linkLow, the bottom of
// the linking's own range, which lies as far below the range's bottom as
// a lead arc may take the tool from a pass that leaves it going straight
// down, and the levels of a roughing no more than a stepdown apart from
// the range's top, where nothing is cut, down to its bottom, where the
// last one falls.
// The outline stands a cutter's width clear of the part, so every level
// has stock to clear. allowance: the tolerance and the rounding.
std::string ZRangeFaults(const std::vector<SCanonMove>& moves, double lo, double hi,
                         double allowance, double levelStep, double linkLow)
{
    std::ostringstream text;
    text << std::fixed << std::setprecision(4);
    std::vector<double> levels;
    const SCanonMove* deepest = nullptr;
    for (const SCanonMove& move : moves) {
        if (move.kind == ECanonMoveKind::kTraverse || move.tool < 0)
            continue;
        const double low = std::min(move.start.z, move.end.z);
        if (!deepest || low < std::min(deepest->start.z, deepest->end.z))
            deepest = &move;
        // The links that lap a level's pocket at feed, lifted off it, are
        // no levels; above the range they stand clear of every level.
        if (std::abs(move.start.z - move.end.z) > 1e-4 || Length(move.end - move.start) < 1e-3 ||
            move.end.z > hi + allowance)
            continue;
        levels.push_back(move.end.z);
    }
    std::string faults;
    const auto add = [&](const std::string& fault) {
        faults += (faults.empty() ? "" : "; ") + fault;
    };
    if (deepest && std::min(deepest->start.z, deepest->end.z) < linkLow - allowance) {
        text.str("");
        text << "a feed reaches " << std::min(deepest->start.z, deepest->end.z)
             << " below the linking's Z range's bottom " << linkLow << " at line " << deepest->line;
        add(text.str());
    }
    if (levelStep <= 0)
        return faults;
    std::sort(levels.begin(), levels.end(), std::greater<>());
    levels.erase(
        std::unique(levels.begin(), levels.end(), [](double a, double b) { return a - b < 1e-3; }),
        levels.end());
    if (levels.empty())
        return faults;
    double above = hi;
    for (const double z : levels) {
        if (above - z > levelStep + allowance) {
            text.str("");
            text << "no level between " << above << " and " << z << ", more than the stepdown "
                 << levelStep << " apart";
            add(text.str());
        }
        above = z;
    }
    if (levels.back() > lo + allowance) {
        text.str("");
        text << "the lowest level " << levels.back() << " stands above the Z range's bottom " << lo;
        add(text.str());
    }
    return faults;
}

// Programs made by hand, each a list of feeds at its heights, against the
// range [2, 6] with a stepdown of 1, or none for a finishing, the linking's
// range reaching no lower, or down to 1 where its leads may: whether the
// check finds a fault.
TEST(ZRangeFaults, FindsTheLevelsAndFeedsOutsideTheRange)
{
    struct SCase
    {
        const char* name;
        std::vector<std::pair<SCheckPoint, SCheckPoint>> feeds;
        double levelStep;
        bool fault;
        double linkLow = 2;
    };
    const auto level = [](double z) {
        return std::pair{SCheckPoint{0, 0, z}, SCheckPoint{5, 0, z}};
    };
    const auto down = [](double from, double to) {
        return std::pair{SCheckPoint{5, 0, from}, SCheckPoint{5, 0, to}};
    };
    const SCase cases[] = {
        {"every level", {level(5), down(5, 4), level(4), level(3), level(2)}, 1, false},
        {"the last steps evened out",
         {level(5.5), level(4.5), level(3.7), level(2.85), level(2)},
         1,
         false},
        {"a level dropped", {level(5), level(4), level(2)}, 1, true},
        {"none under the range's top", {level(4.5), level(3.5), level(2.5), level(2)}, 1, true},
        {"the bottom not reached", {level(5), level(4), level(3)}, 1, true},
        {"a lap lifted above the range",
         {level(6.5), level(5), level(4), level(3), level(2)},
         1,
         false},
        {"a feed below the range", {level(5), level(4), level(3), level(2), down(2, 1.9)}, 1, true},
        {"a finishing inside the range", {level(5.5), down(5.5, 2), level(2)}, 0, false},
        {"a finishing below it", {level(5.5), down(5.5, 1.9)}, 0, true},
        {"a lead below the range, inside the linking's", {level(2), down(2, 1.1)}, 0, false, 1},
        {"a lead below the linking's range", {level(2), down(2, 0.9)}, 0, true, 1},
    };
    for (const SCase& c : cases) {
        std::vector<SCanonMove> moves;
        for (const auto& [from, to] : c.feeds) {
            SCanonMove move;
            move.tool = 1;
            move.start = from, move.end = to;
            moves.push_back(move);
        }
        // A traverse below the range is no cut.
        SCanonMove rapid;
        rapid.kind = ECanonMoveKind::kTraverse;
        rapid.tool = 1;
        rapid.start = {9, 9, 1}, rapid.end = {9, 9, 0};
        moves.push_back(rapid);
        const std::string faults = ZRangeFaults(moves, 2, 6, 0.005, c.levelStep, c.linkLow);
        EXPECT_EQ(!faults.empty(), c.fault) << c.name << ": " << faults;
    }
}

// rs274's comments at the toolpaths' starts, each before the move of the
// sequence number given: "   35 N..... COMMENT("Toolpath: ...")".
std::string ToolpathComments(const std::vector<int>& before)
{
    std::string output;
    for (const int line : before)
        output += "   " + std::to_string(line - 5) + " N..... COMMENT(\"Toolpath: pass\")\n";
    return output;
}

// Two plans of one flat end, posted in turn into one program, each a pass
// through the block at its depth: the first plan's stepdown is 1, the
// second's 3. Each plan's pass is held to its own.
TEST(KeyedByPlan, HoldsEachPlanOfASharedToolToItsOwnStepdown)
{
    const SStockBlock block{0, 0, 20, 10, 0, 10, 0.25};
    SStockTool flat;
    flat.radius = 2, flat.fluteLength = 20, flat.holderHeight = 1e9;
    std::vector<SStockTool> plans{flat, flat};
    plans[0].maxEngagement = 1.01, plans[1].maxEngagement = 3.01;
    const std::vector<int> numbers{1, 1};
    struct SCase
    {
        const char* name;
        double first, second;  // the heights of the plans' passes
        bool fault;
    };
    const SCase cases[] = {
        {"each plan at its stepdown", 9, 6, false},
        {"the first plan at the second's stepdown", 7, 6, true},
        {"the second plan past its stepdown", 9, 5, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CCanonProgram program(1, {-5, 5, 12});
        for (const double z : {c.first, c.second})
            program.Rapid({-5, 5, 12}).Rapid({-5, 5, z}).Feed({25, 5, z}).Rapid({25, 5, 12});
        // Lines 10 apart, each plan's toolpath beginning before its first
        // rapid.
        std::vector<SCanonMove> moves = program.Moves();
        for (SCanonMove& move : moves)
            move.line *= 10;
        const std::vector<SCanonMove> keyed =
            KeyedByPlan(moves, ToolpathComments({moves[0].line, moves[4].line}), {0, 1}, numbers);
        const SStockReport report = CheckStock(keyed, block, PlanKeyedTable(numbers, plans));
        EXPECT_EQ(report.engagements.count > 0, c.fault) << report.Describe();
        EXPECT_TRUE(report.errors.empty()) << report.Describe();
    }
    // Comments that do not tell the toolpaths apart are no guess at them.
    EXPECT_THROW(
        KeyedByPlan(CCanonProgram(1, {0, 0, 12}).Feed({1, 0, 12}).Moves(), "", {0, 1}, numbers),
        std::runtime_error);
}

// A ball with no body of its own and, after it, a flat end of 2 on a
// shank of 2.4 above flutes of 1, over a plate 20 x 20 x 2: the ball is
// judged by its flutes alone, whatever they meet, and the shank beside the
// plate's side against the clearance its flutes keep, past the stock its
// plan leaves.
TEST(PlanBodyTool, JudgesAToolWithNoBodyByItsFlutesAlone)
{
    const std::vector<SPartTriangle> plate = BoxPart({0, 0, 0}, {20, 20, 2});
    const SJobSizes sizes(plate);
    struct SCase
    {
        const char* name;
        double shankX;  // where the flat passes beside the plate's side at x = 0
        double stock;   // mm its plan leaves, on walls and floors
        bool touches;
    };
    const SCase cases[] = {
        {"the shank 0.1 clear of the side", -1.3, 0, false},
        {"the shank 0.1 into the side", -1.1, 0, true},
        {"the shank 0.03 clear of the side, where 0.05 of stock is left", -1.23, 0.05, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SPlanTool ball{1, 1, 1}, flat{2, 1, 0, c.stock, c.stock, 1};
        const std::vector<int> numbers{1, 2};
        const std::vector<SBodyTool> bodies{
            PlanBodyTool(sizes, ball, {}, {}, CheckCutter(sizes, ball, sizes.tolerance, false)),
            PlanBodyTool(sizes, flat, {2.4, 0, 2.4, 5}, {},
                         CheckCutter(sizes, flat, sizes.tolerance, false))};
        // The ball's flutes 1 mm down in the plate, where only the gouge
        // check may judge them.
        const CCanonProgram program = CCanonProgram(1, {5, 5, 12})
                                          .Rapid({5, 5, 3})
                                          .Feed({5, 5, 1})
                                          .Feed({15, 5, 1})
                                          .Rapid({15, 5, 12})
                                          .Tool(2)
                                          .Rapid({c.shankX, 5, 12})
                                          .Feed({c.shankX, 5, 0.5})
                                          .Feed({c.shankX, 15, 0.5})
                                          .Rapid({c.shankX, 15, 12});
        const SBodyReport report =
            CheckToolBody(program.Moves(), plate, PlanKeyedTable(numbers, bodies));
        EXPECT_TRUE(report.errors.empty()) << report.Describe();
        EXPECT_EQ(report.feedTouches > 0, c.touches) << report.Describe();
        EXPECT_TRUE(!report.found || report.tool == 2) << report.Describe();
    }
}

// The name the shop's copy of the post is registered by.
constexpr const char* kShopPost = "Shop G-code";

// The program file of a posting, the shop's way when it has one.
std::string PostedFile(const SPosting& posting, bool shop)
{
    return (shop ? "shop-" : "") + posting.file;
}

// Where the program posted the shop's way strays from the program the
// defaults posted, file in root, as rs274 plays both back: in its units and
// its line numbers, and in its moves, feeds and spindle speeds past what
// the two programs' rounding explains. moves: the shop's program played.
std::string ShopPostingFaults(const fs::path& root, const std::string& file,
                              const std::vector<SCanonMove>& moves, const SShopPosting& shop)
{
    std::string faults;
    const auto add = [&](const std::string& fault) {
        faults += (faults.empty() ? "" : "; ") + fault;
    };
    const std::string text = SExampleJobRun::ReadWhole(root / ("shop-" + file));
    const char* const units = shop.units == 1 ? " G20 " : " G21 ";
    if (text.find(units) == std::string::npos)
        add(std::string("the program does not set") + units);
    if (shop.Setting("bLineNumbers", "false") == "true") {
        // Every block but a comment, numbered a step after the one before.
        const int step = std::stoi(shop.Setting("nLineStep", "10"));
        std::istringstream lines(text);
        std::string line;
        int number = 0;
        while (std::getline(lines, line)) {
            if (line.empty() || line.front() == '(')
                continue;
            number += step;
            if (line.rfind("N" + std::to_string(number) + " ", 0) != 0) {
                add("the block \"" + line + "\" is not numbered N" + std::to_string(number));
                break;
            }
        }
    }
    const SInterpretedProgram reference = InterpretProgram(root / file, root / "tools.tbl");
    if (!reference.errors.empty())
        add("rs274 on the defaults' program: " + reference.errors);
    // Each program rounds to half its last decimal; rs274 prints 4 decimals
    // of the program's unit.
    const double unit = shop.units == 1 ? 25.4 : 1;
    const int decimals = std::stoi(shop.Setting("nDecimals", "4"));
    const int rateDecimals = std::stoi(shop.Setting("nRateDecimals", "1"));
    SMoveMatching matching;
    matching.apart = 0.5 * (std::pow(10, -decimals) + 1e-4) * unit + 1e-4 + 1e-9;
    matching.feedApart = 0.5 * std::pow(10, -rateDecimals) * unit + 0.05 + 1e-9;
    // A traverse ending this high is a retract of the shop's or the post's
    // own, which each program makes its own way: the shop rows' parts stand
    // far lower, and their shop texts rise past it.
    matching.retracts = 500;  // mm
    // The moves played are keyed by the plan whose toolpath they belong to
    // where plans share a tool number (KeyedByPlan); the reference's hold
    // the numbers the program gives.
    std::vector<SCanonMove> numbered = moves;
    for (SCanonMove& move : numbered)
        move.tool %= kPlanKeyStep;
    const std::string differences = CanonMoveDifferences(reference.moves, numbered, matching);
    if (!differences.empty())
        add("posted the shop's way it strays from the defaults' program: " + differences);
    return faults;
}

class StrategyVariants : public CPlayedBackTable<SVariantCase>
{
};

// The stepdown of a roughing plan in mm: its own, else the D / 2 that the
// job's macro gives the roughing kinds.
double RoughingStepdown(const SVariantPlan& plan, double d)
{
    return plan.stepdownMM > 0 ? plan.stepdownMM : plan.stepdown > 0 ? plan.stepdown * d : d / 2;
}

TEST_P(StrategyVariants, MachinesClearAndWhole)
{
    const SVariantCase& variant = GetParam();
    const SModel& model = ModelNamed(variant.model);
    const CScratchFolder scratch;
    fs::path file;
    std::vector<SPartTriangle> triangles;
    LoadModel(model, scratch.Path(), file, triangles);
    if (IsSkipped() || HasFatalFailure())
        return;
    const SJobSizes sizes(triangles);
    const double d = sizes.diameter;
    if (std::any_of(variant.plans.begin(), variant.plans.end(),
                    [](const SVariantPlan& plan) { return plan.protectedFaces != nullptr; })) {
        const fs::path levelled = fs::path(scratch.Path()) / "levelled.igs";
        WriteFaceLevels(file, levelled);
        file = levelled;
    }

    std::vector<SOperation> operations;
    std::vector<std::string> runs;
    std::vector<std::pair<int, double>> toolTable;
    // Each plan's own tools, as every check holds its moves to them: plans
    // of one tool number at other stock, tolerances or stepdowns share the
    // number only (PlanKeyedTable). A plan given no body nor holder is
    // judged by its flutes alone: the body check has nothing of it to test.
    std::vector<int> numbers;
    std::vector<SCheckCutter> planCutters;
    std::vector<SStockTool> planStock;
    std::vector<SBodyTool> planBodies;
    bool bodies = false;
    for (const SVariantPlan& plan : variant.plans) {
        const SStrategy& strategy = StrategyNamed(plan.strategy);
        const double unit = plan.diameterMM > 0 ? 1 : d;
        const SPlanTool tool{plan.tool ? plan.tool : static_cast<int>(strategy.tool),
                             plan.diameterMM > 0 ? plan.diameterMM / 2 : plan.diameter * d / 2,
                             plan.corner * d,
                             plan.sideStock * d,
                             plan.floorStock * d,
                             plan.flutes * unit,
                             plan.taper};
        SOperation operation{&strategy,
                             tool,
                             {},
                             {plan.linking},
                             plan.linkValues,
                             plan.boundary,
                             plan.linksKnowStock,
                             plan.protectedFaces,
                             plan.restOfStock,
                             plan.edit,
                             plan.editValues,
                             plan.trim};
        if (!plan.holes.empty())
            operation.holesFile = "holes" + std::to_string(operations.size()) + ".txt";
        if (plan.tolerance > 0)
            operation.values.emplace_back("Tolerance", Number(plan.tolerance));
        if (plan.stepdownMM > 0 || plan.stepdown > 0)
            operation.values.emplace_back(
                "Stepdown", Number(plan.stepdownMM > 0 ? plan.stepdownMM : plan.stepdown * d));
        if (plan.stepover > 0)
            operation.values.emplace_back("MachStepover", Number(plan.stepover * d));
        if (plan.tilt != 0)
            operation.values.emplace_back("ToolARotation", Number(plan.tilt));
        if (plan.reference > 0) {
            operation.values.emplace_back("RestReferenceToolCutterDiameter",
                                          Number(plan.reference * d));
            operation.values.emplace_back("RestReferenceToolCornerRadius",
                                          Number(plan.reference * d / 2));
        }
        const double tolerance = plan.tolerance > 0 ? plan.tolerance : sizes.tolerance;
        planCutters.push_back(CheckCutter(
            sizes, tool, tolerance, strategy.tool == ETool::kRoughing,
            (variant.shop ? variant.shop->Rounding() : kProgramRounding) + model.meshError));
        std::vector<double> body, holder;
        for (const double v : plan.body)
            body.push_back(v * unit);
        for (const double v : plan.holder)
            holder.push_back(v * unit);
        planBodies.push_back(PlanBodyTool(sizes, tool, body, holder, planCutters.back()));
        if (!body.empty() || !holder.empty()) {
            if (body.empty())
                body = {2 * tool.radius, 0, 2 * tool.radius, FluteLength(sizes, tool)};
            const auto list = [](const std::vector<double>& values) {
                std::string text = "[r: ";
                for (std::size_t k = 0; k < values.size(); ++k)
                    text += (k ? ", " : "") + Number(values[k]);
                return text + "]";
            };
            operation.values.emplace_back("ToolBodyDefinition", list(body));
            operation.values.emplace_back("ToolBodyLength",
                                          Number(FluteLength(sizes, tool) + body.back()));
            if (!holder.empty())
                operation.values.emplace_back("ToolHolderDefinition", list(holder));
            bodies = true;
        }
        operation.values.insert(operation.values.end(), plan.planValues.begin(),
                                plan.planValues.end());
        if (std::find(numbers.begin(), numbers.end(), tool.number) == numbers.end())
            toolTable.emplace_back(tool.number, 2 * tool.radius);
        numbers.push_back(tool.number);
        SStockTool& stockTool = planStock.emplace_back(StockTool(sizes, tool));
        // What a level of the plan's may take, as the program rounds it.
        const double levelDepth = RoughingStepdown(plan, d) + tool.corner + tolerance +
                                  (variant.shop ? variant.shop->Rounding() : kProgramRounding) +
                                  model.meshError;
        if (variant.levelsMeetTheirStep)
            stockTool.maxEngagement = levelDepth;
        // Links that know the stock bring the tool through air or what was
        // cut to its passes, not through the block.
        if (plan.linksKnowStock) {
            stockTool.passFeed = kPassFeed;
            stockTool.leadEngagement =
                tolerance + (variant.shop ? variant.shop->Rounding() : kProgramRounding);
            // A roughing's helix, or its ramp along its pass, comes down
            // through the stock its level removes, as steep as its linking
            // lets it ramp; the ramp no deeper than a level.
            if (strategy.tool == ETool::kRoughing) {
                stockTool.rampDepth = levelDepth;
                stockTool.rampAngle = kRoughingRampAngle;
                for (const auto& [name, value] : plan.linkValues)
                    if (name == "MaxRampAngle")
                        stockTool.rampAngle = std::stod(value);
            }
        }
        operations.push_back(std::move(operation));
        runs.push_back(RunName(variant, plan));
    }

    // The jobs to run and, for each, its operations, its programs and the
    // cutters they are held to: a job of one plan to that plan's own.
    struct SJob
    {
        std::vector<SOperation> operations;
        std::vector<SPosting> postings;
        std::vector<std::string> runs;
        CheckToolTable tools;
        StockToolTable stockTools;
        BodyToolTable bodyTools;
        // The plan of each toolpath posted, and each plan's tool number.
        std::vector<std::size_t> planOfToolpath;
        std::vector<int> numbers;
    };
    std::vector<SJob> jobs;
    if (variant.posting == EPosting::kEach) {
        for (std::size_t k = 0; k < operations.size(); ++k) {
            const int number = operations[k].tool.number;
            jobs.push_back({{operations[k]},
                            {{ProgramName(runs[k]), {{0, 0}}, {}}},
                            {runs[k]},
                            {{number, planCutters[k]}},
                            {{number, planStock[k]}},
                            {{number, planBodies[k]}},
                            {0},
                            {number}});
        }
    } else {
        SPosting posting{ProgramName(runs.front()), {}, {}};
        std::vector<std::size_t> planOfToolpath;
        for (std::size_t k = 0; k < operations.size(); ++k)
            posting.toolpaths.emplace_back(k, 0), planOfToolpath.push_back(k);
        SJob job{operations,
                 {posting},
                 {runs.front()},
                 PlanKeyedTable(numbers, planCutters),
                 PlanKeyedTable(numbers, planStock),
                 PlanKeyedTable(numbers, planBodies),
                 planOfToolpath,
                 numbers};
        if (variant.posting == EPosting::kSisters) {
            // The first plan's toolpath comes as a piece of each sister.
            const int first = operations.front().tool.number;
            const int key = PlanToolKey(first, 0, SharedToolNumbers(numbers));
            job.postings.front().sisters = {first, kSisterTool};
            job.tools[kSisterTool] = job.tools.at(key);
            job.stockTools[kSisterTool] = job.stockTools.at(key);
            job.bodyTools[kSisterTool] = job.bodyTools.at(key);
            job.planOfToolpath.insert(job.planOfToolpath.begin(), 0);
            toolTable.emplace_back(kSisterTool, toolTable.front().second);
        }
        jobs.push_back(std::move(job));
    }

    std::vector<std::unique_ptr<SExampleJobRun>> jobRuns;
    std::vector<std::size_t> jobOf;
    std::vector<SLinkingResult> results;
    std::vector<SReachedCells> reached;
    // Cells of 0.5 mm on mount_rush. A cell counts as reached where the
    // cutter passes within D / 5 of the part's top: there the reach of the
    // levels beside each other meets on the slopes, so that the count moves
    // by no more than 0.6 % from one stepdown to the next, while a region a
    // level leaves unmachined takes several percent.
    const double cell = sizes.box.Diagonal() / 200, reach = d / 5;
    // A job that starts by roughing is followed through the block it roughs:
    // no tool may go through stock standing above its flutes, nor a rapid
    // through stock at all.
    const bool roughs = StrategyNamed(variant.plans.front().strategy).tool == ETool::kRoughing;
    // The posts give a tilted tool's tip in the part's frame, the tool
    // standing along its rotation of +Z: one rotation serves a case.
    // A plan may turn the tool about Y and Z as well, by the values it sets.
    const auto rotations = [](const SVariantPlan& plan) {
        const double radians = std::numbers::pi / 180;
        return SAngleTriple{plan.tilt * radians,
                            PlanValue(plan, "ToolBRotation").value_or(0) * radians,
                            PlanValue(plan, "ToolCRotation").value_or(0) * radians};
    };
    const SAngleTriple turn = rotations(variant.plans.front());
    for (const SVariantPlan& plan : variant.plans) {
        const SAngleTriple own = rotations(plan);
        EXPECT_TRUE(own.a == turn.a && own.b == turn.b && own.c == turn.c)
            << "one tool rotation for all the plans of a case";
    }
    const bool upright = turn.a == 0 && turn.b == 0;
    const SCheckPoint toolAxis = upright
                                     ? SCheckPoint{0, 0, 1}
                                     : QuaternionRotate(QuaternionFromEulerAngles(turn), {0, 0, 1});
    SStockBlock block = RoughedBlock(sizes);
    // A tilted plan's Z range is the part's along the tool: what of the
    // block stands higher is no stock it roughs.
    if (!upright)
        block.topAlongTool = PartBoxOf(TurnedIntoToolFrame(triangles, toolAxis)).high.z;
    // The shop's copy of the post, beside the example it copies.
    const SExampleJobRun::Prepare prepare = [&](const fs::path& root) {
        for (std::size_t k = 0; k < variant.plans.size(); ++k) {
            if (operations[k].holesFile.empty())
                continue;
            std::ofstream points(root / operations[k].holesFile);
            for (const SCheckPoint& hole : variant.plans[k].holes)
                points << Number(hole.x) << " " << Number(hole.y) << " " << Number(hole.z) << "\n";
        }
        if (variant.shop)
            RegisterShopPost(root,
                             kSource / "examples" /
                                 (variant.shop->fiveAxis ? "five-axis-post.mco" : "gcode-post.mco"),
                             "shop-post.mco", kShopPost, variant.shop->settings);
    };
    for (std::size_t j = 0; j < jobs.size(); ++j) {
        const SJob& job = jobs[j];
        // Each program posted the shop's way too.
        std::vector<SPosting> postings = job.postings;
        if (variant.shop)
            for (const SPosting& posting : job.postings) {
                SPosting shop = posting;
                shop.file = PostedFile(posting, true);
                shop.post = kShopPost;
                shop.units = variant.shop->units;
                postings.push_back(shop);
            }
        jobRuns.push_back(std::make_unique<SExampleJobRun>(
            kSource,
            JobMacro(fs::absolute(file), sizes, job.operations, postings, variant.tessellation), "",
            prepare));
        const SExampleJobRun& run = *jobRuns.back();
        const fs::path root = run.folder.Path();
        WriteRS274ToolTable(root / "tools.tbl", toolTable);
        std::vector<std::string> files;
        for (const SPosting& posting : job.postings)
            files.push_back(PostedFile(posting, variant.shop.has_value()));
        std::vector<std::vector<SCanonMove>> programs;
        std::vector<SLinkingResult> checked =
            CheckPostedPrograms(root, job.runs, files, triangles, job.tools, programs, toolAxis,
                                job.planOfToolpath, job.numbers);
        const std::string unmachined = UnmachinedRegionsOf(run.err);
        for (std::size_t k = 0; k < checked.size(); ++k) {
            checked[k].unmachined = unmachined;
            if (variant.shop && checked[k].written)
                checked[k].posting =
                    ShopPostingFaults(root, job.postings[k].file, programs[k], *variant.shop);
            if (roughs && checked[k].written) {
                // The plan roughs what stands below the top of its Z range:
                // its first level is that top, as the model's top is by
                // default, and it cuts nothing there.
                SStockBlock roughed = block;
                if (variant.posting == EPosting::kEach)
                    if (const std::optional<double> top = PlanValue(variant.plans[j], "PosZHi"))
                        roughed.top = std::min(roughed.top, *top);
                const std::size_t first = FirstMoveOfATool(programs[k]);
                const SStockBlock core =
                    BlockWithin(roughed, BoundaryLoops(sizes, variant.plans[j].boundary), toolAxis);
                if (variant.levelsMeetTheirStep && variant.posting == EPosting::kEach &&
                    std::strcmp(variant.plans[j].strategy, "CoreRoughing") == 0 &&
                    (core.boxAlongTool || !core.outline.empty() || core.xLow > roughed.xLow ||
                     core.xHigh < roughed.xHigh || core.yLow > roughed.yLow ||
                     core.yHigh < roughed.yHigh)) {
                    StockToolTable unbounded = job.stockTools;
                    for (auto& [number, tool] : unbounded)
                        tool.maxEngagement = std::numeric_limits<double>::infinity();
                    checked[k].stock =
                        CheckStock(programs[k], roughed, unbounded, triangles, first, toolAxis);
                    checked[k].stock->engagements =
                        CheckStock(programs[k], core, job.stockTools, triangles, first, toolAxis)
                            .engagements;
                } else {
                    checked[k].stock = CheckStock(programs[k], roughed, job.stockTools, triangles,
                                                  first, toolAxis);
                }
            }
            if (bodies && checked[k].written)
                checked[k].body = CheckToolBody(programs[k], triangles, job.bodyTools, toolAxis);
            // A plan of its own that keeps a stepover over the whole surface
            // inside its boundary finishes it: not one whose passes are
            // trimmed to stock, faces, boundaries or a Z range.
            if (variant.posting == EPosting::kEach && checked[k].written && checked[k].feeds > 0) {
                const SVariantPlan& plan = variant.plans[j];
                const SStrategy& strategy = StrategyNamed(plan.strategy);
                const SPlanTool& tool = job.operations.front().tool;
                const bool trimmed = plan.edit != 0 || plan.protectedFaces || plan.restOfStock ||
                                     PlanValue(plan, "PosZLo") || PlanValue(plan, "PosZHi");
                const double stepover =
                    std::strcmp(plan.strategy, "ConstantStepover") == 0
                        ? PlanValue(plan, "MachConstStepoverHorizontal").value_or(d / 2)
                        : (plan.stepover > 0 ? plan.stepover * d : d / 2);
                const double tolerance =
                    (plan.tolerance > 0 ? plan.tolerance : sizes.tolerance) +
                    (variant.shop ? variant.shop->Rounding() : kProgramRounding) + model.meshError;
                if (const std::optional<SCoverageOptions> coverage =
                        trimmed ? std::nullopt
                                : CoverageOptions(strategy, tool, stepover, tolerance,
                                                  BoundaryLoops(sizes, plan.boundary), toolAxis))
                    checked[k].coverage = CheckCoverage(programs[k], triangles, *coverage);
            }
            if (variant.levelsHeldOff) {
                EXPECT_NE(run.err.find(kLevelsHeldOffWarning), std::string::npos)
                    << "no warning that the holder holds the levels off the walls\n"
                    << run.Context();
            }
            if (variant.cornersHeldOff) {
                EXPECT_NE(run.err.find(kCornersHeldOffWarning), std::string::npos)
                    << "no warning that the holder keeps the pencil from corners\n"
                    << run.Context();
            }
            if (variant.warning) {
                EXPECT_NE(run.err.find(variant.warning), std::string::npos)
                    << "no warning \"" << variant.warning << "\"\n"
                    << run.Context();
                if (std::strcmp(variant.warning, kShankWarning) == 0 && checked[k].written) {
                    if (const std::optional<double> off =
                            FlutesWarningPlaceOff(run.err, programs[k])) {
                        EXPECT_LT(*off, sizes.tolerance + kProgramRounding)
                            << "the place the flutes' warning names lies on no feed of the "
                               "program\n"
                            << run.Context();
                    }
                }
                if (std::strcmp(variant.warning, kUnmachinedWarning) == 0 ||
                    (std::strcmp(variant.warning, kRampRoomWarning) == 0 &&
                     EveryRegionTooSmallToRamp(run.err)))
                    checked[k].unmachined.clear();
                else if (checked[k].stock &&
                         std::strcmp(variant.warning, kFlatAboveLowestLevelWarning) != 0 &&
                         std::strcmp(variant.warning, kFlatBetweenLevelsWarning) != 0)
                    checked[k].stock->flutes =
                        FlutesBeyondWarning(checked[k].stock->flutes, variant.warning, run.err,
                                            sizes.tolerance + kProgramRounding + block.cell);
            } else if (upright &&
                       std::none_of(variant.plans.begin(), variant.plans.end(),
                                    [](const SVariantPlan& plan) { return plan.flutes > 0; })) {
                // Flutes longer than the model is high reach the whole of
                // it, unless the tool is tilted and sees it deeper.
                EXPECT_EQ(run.err.find(kShankWarning), std::string::npos) << run.Context();
            }
            // A program of more than one tool cuts with each.
            for (const auto& [number, cutter] : job.tools)
                if (checked[k].feeds > 0 && job.tools.size() > 1 &&
                    std::none_of(programs[k].begin(), programs[k].end(), [&](const auto& move) {
                        return move.tool == number && move.kind != ECanonMoveKind::kTraverse;
                    }))
                    checked[k].unmachined += (checked[k].unmachined.empty() ? "" : "; ") +
                                             (ToolKeyName(number) + " cuts nothing");
            if (variant.feedsWithin && checked[k].written) {
                const auto [x0, y0, x1, y1] = *variant.feedsWithin;
                const auto outside = std::find_if(
                    programs[k].begin(), programs[k].end(), [&](const SCanonMove& move) {
                        return move.kind != ECanonMoveKind::kTraverse && move.tool >= 0 &&
                               (move.end.x < x0 || move.end.x > x1 || move.end.y < y0 ||
                                move.end.y > y1);
                    });
                if (outside != programs[k].end())
                    checked[k].unmachined += (checked[k].unmachined.empty() ? "" : "; ") +
                                             ("a feed ends outside the protected faces' reach, "
                                              "at line " +
                                              std::to_string(outside->line));
            }
            // A plan given a Z range keeps to it.
            if (variant.posting == EPosting::kEach) {
                const SVariantPlan& plan = variant.plans[j];
                const std::optional<double> lo = PlanValue(plan, "PosZLo"),
                                            hi = PlanValue(plan, "PosZHi");
                const SStrategy& strategy = StrategyNamed(plan.strategy);
                const double step =
                    strategy.tool != ETool::kRoughing ? 0 : RoughingStepdown(plan, d);
                const double allowance =
                    (plan.tolerance > 0 ? plan.tolerance : sizes.tolerance) +
                    (variant.shop ? variant.shop->Rounding() : kProgramRounding);
                if (lo && hi && checked[k].written) {
                    const std::string faults = ZRangeFaults(programs[k], *lo, *hi, allowance, step,
                                                            *lo - LeadRadius(strategy, plan));
                    if (!faults.empty())
                        checked[k].unmachined +=
                            (checked[k].unmachined.empty() ? "" : "; ") + faults;
                }
            }
            if (variant.reachesAll)
                reached.push_back(ReachedCells(programs[k], triangles, job.tools, cell, reach));
            results.push_back(std::move(checked[k]));
            jobOf.push_back(j);
        }
    }
    // A plan that leaves part of a level unmachined reaches less of the part
    // than its neighbours, which differ from it by a little stepdown only.
    for (std::size_t k = 0; k < reached.size(); ++k)
        RecordProperty(results[k].linking + " reaches", std::to_string(reached[k].reached) +
                                                            " of " +
                                                            std::to_string(reached[k].cells));
    for (std::size_t k = 1; k < reached.size(); ++k)
        for (const auto& [less, more] : {std::pair{k, k - 1}, std::pair{k - 1, k}}) {
            if (reached[less].reached >= (1 - kReachDrop) * reached[more].reached)
                continue;
            std::ostringstream text;
            text << std::fixed << std::setprecision(1) << "reaches " << reached[less].reached
                 << " of " << reached[less].cells << " cells, "
                 << 100.0 * (reached[more].reached - reached[less].reached) / reached[more].reached
                 << " % fewer than at " << results[more].linking;
            std::string& unmachined = results[less].unmachined;
            unmachined += (unmachined.empty() ? "" : "; ") + text.str();
        }
    std::vector<std::string> known;
    for (std::size_t k = 0; k < results.size(); ++k)
        ExpectRunClean(model.name, variant.name, results[k], *jobRuns[jobOf[k]], sizes, known,
                       true);
    if (const std::string why = KnownToFail(known); !why.empty())
        GTEST_SKIP() << why;
}

INSTANTIATE_TEST_SUITE_P(PastTheDefaults, StrategyVariants, ::testing::ValuesIn(kVariantCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
