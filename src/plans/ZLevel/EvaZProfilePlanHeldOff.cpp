#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>
#include <optional>

#include "Core/EntityTypeNumbers.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Machining/BoxSet/EvaBoxSet.h"
#include "Machining/ToolBoxSet/ContactPoint.h"
#include "Machining/ToolBoxSet/ToolBoxSet.h"
#include "Machining/ToolBoxSet/ToolBoxSetMeasures.h"
#include "plans/Framework/Machining/FragSamples.h"
#include "plans/Framework/Machining/MachiningBaseMessages.h"
#include "plans/MachiningParameters/MachiningKinds.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"
#include "plans/ZLevel/EvaZProfilePlan.h"

using namespace MachParam;

namespace {
// The least cosine between the course across a level and the way to the
// wall the flutes meet for a hold-off to be measured along that course.
constexpr double kHeadOn = 0.98;
// How far, in parts of the height and in mm, a drop's rest kept in single
// precision may stand from the same drop's made from another height by
// rounding alone: far above the kernels' own and the float's.
constexpr double kRestRounding = 1e-6;

// What the warnings of a run need of the tool and the part: the flutes
// alone, the height past which nothing but the flutes stands beside the
// part, the widest the whole tool reaches off its axis and the tolerance.
struct SHoldOffTest
{
    EvaBoxSet& model;
    const CCutter& whole;
    const CCutter& flutesAlone;
    double above = 0;
    double farthest = 0;
    double tolerance = 0;

    bool Clear(const CCutter& tool, const Cxyz<double>& tip, const Cxy<double>& across,
               double by) const
    {
        return !model.CutterRisesAbove(tip.x + by * across.x, tip.y + by * across.y, tip.z, tool);
    }
    // How much further the tool could come in toward the wall, along in
    // from the tip at the level's height; 0 where it comes no more than the
    // tolerance further.
    double ComesIn(const CCutter& tool, const Cxyz<double>& tip, const Cxy<double>& in) const
    {
        if (tip.z >= above || !Clear(tool, tip, in, tolerance))
            return 0;
        double lo = tolerance, hi = farthest;
        if (Clear(tool, tip, in, hi))
            return hi;
        for (int i = 0; i < 64 && hi - lo > tolerance / 8; ++i) {
            const double middle = (lo + hi) / 2;
            (Clear(tool, tip, in, middle) ? lo : hi) = middle;
        }
        return lo;
    }
    // How much further the flutes alone could come in than the whole tool
    // itself: a level may stand off the whole tool's contact by as much as
    // its tolerance, and a roughing's coarse one lets it stand further off
    // than a finishing's, which no holder explains.
    double HeldBy(const Cxyz<double>& tip, const Cxy<double>& in) const
    {
        // Flutes that come in past the whole tool's widest reach meet no
        // wall ahead: what the whole tool touched lies to the side, a corner
        // a pass runs by, where no holder keeps them off a wall.
        const double flutes = ComesIn(flutesAlone, tip, in);
        if (!(flutes > 0) || flutes >= farthest)
            return 0;
        const double by = flutes - ComesIn(whole, tip, in);
        if (!(by > tolerance))
            return 0;
        // Measured along in, the way to a wall the flutes meet aslant is
        // longer than the stock they leave on it: a raster row that runs
        // by a corner. Only a wall met nearly head on is measured.
        const double x = tip.x + (flutes + tolerance) * in.x;
        const double y = tip.y + (flutes + tolerance) * in.y;
        const SDropContact met = model.DropCutter(x, y, tip.z, flutesAlone);
        const Cxyz<double> toward = DecodeContactPoint(met.contact, flutesAlone);
        const double across = std::hypot(toward.x, toward.y);
        if (!(across > 0) || (toward.x * in.x + toward.y * in.y) < kHeadOn * across)
            return 0;
        return by;
    }
};

// A sample held off by by along in: kept where it is the most, and its box
// and, joined to the last held sample apart away, its length counted.
void NoteHeldOff(EvaZProfilePlan::SHeldOff& held, const Cxyz<double>& tip, const Cxy<double>& in,
                 double by, bool joined, double apart)
{
    GrowPlaceBox(held.x0, held.y0, held.x1, held.y1, tip, held.most == 0);
    if (by > held.most)
        held.most = by, held.at = tip, held.reach = {tip.x + by * in.x, tip.y + by * in.y};
    if (joined)
        held.length += apart;
}
// The kinds whose levels follow the walls with the plan's stock on them:
// the waterline and the roughings that clear areas level by level. Their
// tool is grown by that stock, the flutes alone as much, so what the holder
// holds off past it is stock the plan does not mean to leave.
bool FollowsWallsAtLevels(std::int32_t kind)
{
    return kind == kTypeWaterlinePassesPlan || IsClearingKind(kind);
}
}  // namespace

std::optional<EvaZProfilePlan::SHoldOffTestParts> EvaZProfilePlan::HoldOffTestParts()
{
    const CCutter* flutesAlone = FlutesAloneCutter();
    if (flutesAlone == nullptr)
        return std::nullopt;
    EvaBoxSet& model = Surfaces();
    SHoldOffTestParts parts{flutesAlone};
    parts.tolerance = GetRealParameter(StepMachTolerance);
    const double corner = std::max(cornerRadius, -thickness);
    const double flutes = std::max(GetRealParameter(ToolFluteLength), corner);
    // Only the body and the holder stand above the flutes: a level whose
    // flutes reach past the part's top has nothing above them to meet it.
    parts.above = double(model.GetExtents().zmax) + std::fabs(thickness) +
                  GetRealParameter(ToolHolderThickness) + parts.tolerance - flutes;
    // The flutes alone stand off a wall no further than the whole tool's
    // widest reach past them; a wall beyond that lies past anything the
    // holder keeps them from.
    double widest = 0;
    for (const CCutterProfileRow& row : cutter.profile)
        widest = std::max(widest, row.radius);
    parts.farthest = widest + parts.tolerance;
    return parts;
}

void EvaZProfilePlan::WarnOfPassesHeldUp(const EntityList& frags)
{
    if (!FollowsWallsAtLevels(PlanKind())) {
        EvaMachiningBasePlan::WarnOfPassesHeldUp(frags);
        return;
    }
    if (frags.IsEmpty())
        return;
    const std::optional<SHoldOffTestParts> parts = HoldOffTestParts();
    if (!parts)
        return;
    const SHoldOffTest test{Surfaces(),   cutter,          *parts->flutesAlone,
                            parts->above, parts->farthest, parts->tolerance};
    const double tolerance = parts->tolerance;
    SHeldOff& held = HeldOff;
    // A whole tool within this of the wall touches it, as a level's contour
    // stands within its tolerance of the contact.
    const double probe = 2 * tolerance;
    // The whole tool grown by the probe holds it moved that far either way:
    // clear, it meets no wall on either side. Most of a roughing's samples
    // lie on inner passes, where one drop of it spares the four below; most
    // of a waterline's lie beside the walls, where the first two end them.
    const bool innerPasses = IsClearingKind(PlanKind());
    CCutter near;
    if (innerPasses)
        near.InitOffset(cutter, 0, 0, probe);
    const double step = shaftRadius / 4;
    const auto visit = [&](const Cxyz<double>& tip) {
        const Cxyz<double> last = held.last;
        const bool joined = held.haveLast && held.lastHeld;
        held.last = tip, held.haveLast = true, held.lastHeld = false;
        const double dx = tip.x - last.x, dy = tip.y - last.y;
        const double apart = std::hypot(dx, dy);
        // The course from the last sample of the same level gives the
        // wall's side; the first sample of a pass has none and waits.
        if (tip.z >= parts->above || !(apart > 0) || apart > step + tolerance ||
            std::fabs(tip.z - last.z) > tolerance)
            return;
        const Cxy<double> normal{-dy / apart, dx / apart};
        if (innerPasses && test.Clear(near, tip, normal, 0))
            return;
        // Where the flutes alone meet the part within the tolerance, the
        // level lies where they put it: most samples end here.
        if (!test.Clear(test.flutesAlone, tip, normal, tolerance) ||
            !test.Clear(test.flutesAlone, tip, normal, -tolerance))
            return;
        // The wall's side is the one the whole tool meets; neither, the
        // level keeps to stock or a boundary here, not to the part; both,
        // to a slot no wider than the tool.
        const bool left = !test.Clear(cutter, tip, normal, probe);
        const bool right = !test.Clear(cutter, tip, normal, -probe);
        if (left == right)
            return;
        const Cxy<double> in = left ? normal : Cxy<double>{-normal.x, -normal.y};
        const double by = test.HeldBy(tip, in);
        if (!(by > 0))
            return;
        held.lastHeld = true;
        NoteHeldOff(held, tip, in, by, joined, apart);
    };
    ForEachFragSample(Database(), frags, step, step, parts->above, visit);
    held.haveLast = held.lastHeld = false;
}

bool EvaZProfilePlan::TellsLevelsLeftOut()
{
    // Contacts of the holder or body are never the flutes': kept to the
    // flutes' contacts, a level leaves them out.
    return PlanKind() == kTypeWaterlinePassesPlan && GetBoolParameter(PosContactOnly) &&
           FlutesAloneCutter() != nullptr;
}

void EvaZProfilePlan::NoteLevelLeftOut(const std::vector<SLeftOutContact>& left, double z)
{
    const std::optional<SHoldOffTestParts> parts = HoldOffTestParts();
    if (!parts || left.empty() || z >= parts->above)
        return;
    const SHoldOffTest test{Surfaces(),   cutter,          *parts->flutesAlone,
                            parts->above, parts->farthest, parts->tolerance};
    SHeldOff& held = LeftOut;
    const double step = shaftRadius / 4;
    bool lastHeld = false;
    Cxyz<double> last{0, 0, 0};
    for (const SLeftOutContact& contact : left) {
        const double across = std::hypot(contact.normal.x, contact.normal.y);
        if (!(across > 0))
            continue;
        // The normal stands off the wall; the weave's tool is the plan's
        // less the flat radius its offsets give back.
        const Cxy<double> out{contact.normal.x / across, contact.normal.y / across};
        const Cxyz<double> tip{contact.point.x + VorProfileFlatRad * out.x,
                               contact.point.y + VorProfileFlatRad * out.y, z};
        const bool joined = lastHeld && !contact.starts;
        const double apart = std::hypot(tip.x - last.x, tip.y - last.y);
        // The weave's contacts lie closer than the samples need.
        if (joined && apart < step)
            continue;
        last = tip;
        const Cxy<double> in{-out.x, -out.y};
        const double by = test.HeldBy(tip, in);
        lastHeld = by > 0;
        if (lastHeld)
            NoteHeldOff(held, tip, in, by, joined, apart);
    }
}

void EvaZProfilePlan::FindAreasLeftOut()
{
    // A rest roughing clears only what its reference left, and one trimmed
    // to protected surfaces or a stock model only what meets them: the
    // places they leave are their own.
    if (LevelsBelowTop.empty() || restPassesOn || GetBoolParameter(EnableTrimToSurfaces))
        return;
    const std::optional<SHoldOffTestParts> parts = HoldOffTestParts();
    if (!parts)
        return;
    EvaBoxSet& model = Surfaces();
    const CCutter& flutes = *parts->flutesAlone;
    ToolBoxSet& boundaries = TrimBoundaryBoxSet();
    const bool inside = GetBoolParameter(EnableTrimToBoundaries);
    const FloatBox& region = boundaries.region;
    if (region.count == 0 || !(shaftRadius > 0))
        return;
    const double cell = shaftRadius / 2;
    const int nx = static_cast<int>(std::ceil((double(region.xmax) - region.xmin) / cell)) + 1;
    const int ny = static_cast<int>(std::ceil((double(region.ymax) - region.ymin) / cell)) + 1;
    constexpr double kMostCells = 4e6;
    if (double(nx) * ny > kMostCells)
        return;
    // Whether each cell's centre lies inside the boundaries, once for all
    // levels.
    const std::size_t cells = std::size_t(nx) * std::size_t(ny);
    std::vector<char> within(cells, 1);
    const auto centre = [&](int i, int j) {
        return Cxy<double>{region.xmin + i * cell, region.ymin + j * cell};
    };
    if (inside) {
        boundaries.BuildToolBoxSetRoundEverything(true, -1.0f, 1.0f);
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                const Cxy<double> c = centre(i, j);
                within[std::size_t(j) * nx + i] =
                    MeasureInteriorDistance2D(c.x, c.y, cell, boundaries) > 0;
            }
    }
    // The flutes of a whole tool that stands clear anywhere within its
    // widest reach, a cell's diagonal more for the cells between, may come
    // to the place: only farther is it surely left.
    const double beyond = parts->farthest + cell * std::numbers::sqrt2;
    constexpr float kFar = std::numeric_limits<float>::infinity();
    std::vector<float> fits(cells);
    std::vector<char> flutesClear(cells);
    SAreaLeftOut& left = AreaLeftOut;
    // Where each tool rests over each cell, from one drop across all the
    // levels: a level it rests below it stands clear at, one it rests above
    // it rises above. Only a level it rests at, within the rounding of the
    // drops, asks the drop at that level.
    double lowest = std::numeric_limits<double>::infinity();
    double highest = -lowest;
    for (const double z : LevelsBelowTop)
        if (z < parts->above)
            lowest = std::min(lowest, z), highest = std::max(highest, z);
    const auto rounding = [](double z) { return kRestRounding * (1 + std::fabs(z)); };
    const double low = lowest - 4 * rounding(lowest), high = highest + 4 * rounding(highest);
    const bool onceAcross = lowest <= highest && cutter.bulgeDepth == 0 && flutes.bulgeDepth == 0;
    constexpr float kUnknown = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> wholeRests(onceAcross ? cells : 0, kUnknown);
    std::vector<float> flutesRest(onceAcross ? cells : 0, kUnknown);
    const auto rises = [&](std::vector<float>& rests, std::size_t k, const Cxy<double>& c, double z,
                           const CCutter& tool) {
        if (!onceAcross)
            return model.CutterRisesAbove(c.x, c.y, z, tool);
        float& rest = rests[k];
        // A drop that ends on no number is asked again at each level.
        if (std::isnan(rest)) {
            const double at = model.CutterRestBetween(c.x, c.y, low, high, tool);
            rest = std::isnan(at) ? std::numeric_limits<float>::infinity() : static_cast<float>(at);
        }
        if (!std::isfinite(rest))
            return model.CutterRisesAbove(c.x, c.y, z, tool);
        if (double(rest) > z + rounding(z))
            return true;
        if (double(rest) < z - rounding(z))
            return false;
        return model.CutterRisesAbove(c.x, c.y, z, tool);
    };
    for (const double z : LevelsBelowTop) {
        if (!(z < parts->above))
            continue;
        bool any = false;
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                const std::size_t k = std::size_t(j) * nx + i;
                const Cxy<double> c = centre(i, j);
                flutesClear[k] = 0;
                const bool clear = within[k] && !rises(wholeRests, k, c, z, cutter);
                fits[k] = clear ? 0.0f : kFar;
                if (!clear && within[k] && !rises(flutesRest, k, c, z, flutes))
                    flutesClear[k] = 1, any = true;
            }
        if (!any)
            continue;
        // How far each cell lies from the nearest where the whole tool
        // fits: two sweeps of the eight neighbours.
        const float side = static_cast<float>(cell);
        const float diagonal = static_cast<float>(cell * std::numbers::sqrt2);
        const auto relax = [&](int i, int j, int di, int dj, float step) {
            const int a = i + di, b = j + dj;
            if (a < 0 || b < 0 || a >= nx || b >= ny)
                return;
            float& here = fits[std::size_t(j) * nx + i];
            here = std::min(here, fits[std::size_t(b) * nx + a] + step);
        };
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                relax(i, j, -1, 0, side), relax(i, j, 0, -1, side);
                relax(i, j, -1, -1, diagonal), relax(i, j, 1, -1, diagonal);
            }
        for (int j = ny - 1; j >= 0; --j)
            for (int i = nx - 1; i >= 0; --i) {
                relax(i, j, 1, 0, side), relax(i, j, 0, 1, side);
                relax(i, j, 1, 1, diagonal), relax(i, j, -1, 1, diagonal);
            }
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                const std::size_t k = std::size_t(j) * nx + i;
                if (!flutesClear[k] || !(fits[k] > beyond))
                    continue;
                const Cxy<double> c = centre(i, j);
                const Cxyz<double> at{c.x, c.y, z};
                GrowPlaceBox(left.x0, left.y0, left.x1, left.y1, at, left.area == 0);
                left.area += cell * cell;
                // Where the whole tool fits nowhere on the level, the
                // distance is none of its own: the level's box says enough.
                const double far = std::isfinite(fits[k]) ? double(fits[k]) : 0.0;
                if (far > left.most || left.area == cell * cell)
                    left.most = std::max(far, left.most), left.at = at;
            }
    }
}

void EvaZProfilePlan::TellRunFindings()
{
    EvaMachiningBasePlan::TellRunFindings();
    FindAreasLeftOut();
    if (AreaLeftOut.area > 0) {
        const SAreaLeftOut& left = AreaLeftOut;
        const Cxyz<double>& at = left.at;
        CString text;
        if (const std::optional<Cxyz<double>> part = PlaceInPartsFrame(at)) {
            text = MessageText(kMsgHolderKeepsLevelsOutOfAreasTurned, left.area, part->x, part->y,
                               part->z, at.x, at.y, at.z, left.most, left.x0, left.x1, left.y0,
                               left.y1);
        } else {
            text = MessageText(kMsgHolderKeepsLevelsOutOfAreas, left.area, at.x, at.y, at.z,
                               left.most, left.x0, left.x1, left.y0, left.y1);
        }
        CLogFilePtr(kLogWarning, GetDatabase()).AppendString(text);
    }
    const auto tell = [&](const SHeldOff& held, int upright, int turned) {
        if (!(held.most > 0))
            return;
        const Cxyz<double>& at = held.at;
        CString text;
        if (const std::optional<Cxyz<double>> part = PlaceInPartsFrame(at)) {
            text = MessageText(turned, held.most, part->x, part->y, part->z, at.x, at.y, at.z,
                               held.reach.x, held.reach.y, held.length, held.x0, held.x1, held.y0,
                               held.y1);
        } else {
            text = MessageText(upright, held.most, at.x, at.y, at.z, held.reach.x, held.reach.y,
                               held.length, held.x0, held.x1, held.y0, held.y1);
        }
        CLogFilePtr(kLogWarning, GetDatabase()).AppendString(text);
    };
    tell(HeldOff, kMsgHolderHoldsLevelsOff, kMsgHolderHoldsLevelsOffTurned);
    tell(LeftOut, kMsgHolderLeavesLevelsOut, kMsgHolderLeavesLevelsOutTurned);
}
