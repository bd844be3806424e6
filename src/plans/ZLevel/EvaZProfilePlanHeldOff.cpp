#include <algorithm>
#include <cmath>
#include <optional>

#include "Core/EntityTypeNumbers.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Machining/BoxSet/EvaBoxSet.h"
#include "Machining/ToolBoxSet/ContactPoint.h"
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

void EvaZProfilePlan::TellRunFindings()
{
    EvaMachiningBasePlan::TellRunFindings();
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
