#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "Core/LiveWorkUnit.h"
#include "Machining/BoxSet/EvaBoxSet.h"
#include "Machining/ToolBoxSet/ContactPoint.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"
#include "plans/ZLevel/EvaZProfilePlan.h"

namespace {
// Pass kinds of the region profile: the outer boundary, then the islands.
constexpr std::int32_t kOuterProfileKind = 15;
constexpr std::int32_t kIslandProfileKind = 14;

// The loop elements of one region as the profile walks them: per loop its
// referenced element, and every element's successor, point and contact.
struct SRegionWalk
{
    const CZLevelWeave& w;
    std::vector<std::int32_t> loops;  // the referenced element of each loop

    SRegionWalk(const CZLevelWeave& weave, std::int32_t region) : w(weave)
    {
        // The regions name loops by their place among the weave's loop
        // groups, group after group.
        std::vector<std::int32_t> firsts;
        for (const WeaveLoopGroup& group : w.loopGroups)
            for (const auto& loop : group)
                firsts.push_back(loop.second);
        if (region < 0 || static_cast<std::size_t>(region) >= w.Regions.size())
            return;
        for (const std::uint64_t loop : w.Regions[static_cast<std::size_t>(region)])
            if (loop < firsts.size() && IsElement(firsts[loop]))
                loops.push_back(firsts[loop]);
    }

    bool IsElement(std::int32_t e) const
    {
        return e >= 0 && static_cast<std::size_t>(e) < w.crossings.size();
    }
    const SWeaveCrossing& Element(std::int32_t e) const
    {
        return w.crossings[static_cast<std::size_t>(e)];
    }
    // A broken link ends the loop where it breaks.
    std::int32_t Next(std::int32_t e) const
    {
        const std::int32_t n = Element(e).next;
        return IsElement(n) ? n : -1;
    }
    Cxy<float> Point(std::int32_t e) const { return w.CrossingPoint(Element(e)); }
    const SCutterContact& Contact(std::int32_t e) const
    {
        const SWeaveCrossing& c = Element(e);
        const CFibreSet& set = c.onFirstSet ? w.xFibres : w.yFibres;
        const SFibreInterval& iv = set.Fibre(c.fibre)[static_cast<std::size_t>(c.interval)];
        return c.atHigh ? iv.highContact : iv.lowContact;
    }
    // The elements of the loop from its referenced one round to the one
    // before it again; a loop that does not close stops after every element.
    std::vector<std::int32_t> LoopElements(std::int32_t first) const
    {
        std::vector<std::int32_t> out{first};
        for (std::int32_t e = Next(first);
             e != -1 && e != first && out.size() <= w.crossings.size(); e = Next(e))
            out.push_back(e);
        return out;
    }
};

// Rejected by the base's contact filter: on a profile segment above the
// selector, or at its row without the flag.
bool ContactRejected(const SCutterContact& contact, std::int32_t selector, bool flag)
{
    if (selector == -1)
        return false;
    const std::int32_t s = ContactSegment(contact.code);
    if (s == 0)
        return false;
    return selector == 0 || selector < s || (selector == s && !flag && ContactFlag(contact.code));
}

double XYDistance(const Cxy<float>& a, const Cxy<float>& b)
{
    return std::hypot(double(a.x) - double(b.x), double(a.y) - double(b.y));
}

// Runs of invalid elements between valid ones round one loop: calls
// gap(first index, count) with indices into the loop's elements.
template <class F> void ForEachGap(const std::vector<bool>& valid, F&& gap)
{
    const std::size_t n = valid.size();
    std::size_t start = 0;
    while (start < n && !valid[start])
        ++start;
    if (start == n)
        return;
    for (std::size_t step = 1; step <= n;) {
        const std::size_t i = (start + step) % n;
        if (valid[i]) {
            ++step;
            continue;
        }
        std::size_t count = 0;
        while (step + count <= n && !valid[(start + step + count) % n])
            ++count;
        gap(i, count);
        step += count;
    }
}

// The XY length of the gap from the valid element before it, through its
// elements, to the valid one after it.
double GapLength(const SRegionWalk& walk, const std::vector<std::int32_t>& elements,
                 std::size_t first, std::size_t count)
{
    const std::size_t n = elements.size();
    double length = 0;
    for (std::size_t k = 0; k <= count; ++k) {
        const std::size_t a = (first + n - 1 + k) % n, b = (first + k) % n;
        length += XYDistance(walk.Point(elements[a]), walk.Point(elements[b]));
    }
    return length;
}
}  // namespace

namespace {
struct SContactLimits
{
    bool active = false;
    double lo = 0, hi = 0;          // of the normal's z
    double wideLo = 0, wideHi = 0;  // widened by the angle tolerance
};

// The base keeps cosines: its high angle gives the low z.
SContactLimits ContactLimitsOf(const EvaMachLocBasePlan& plan)
{
    SContactLimits limits;
    limits.lo = plan.contactHigh;
    limits.hi = plan.contactLow;
    limits.wideLo = plan.contactHighTolerance;
    limits.wideHi = plan.contactLowTolerance;
    // -0.1 and 1.1 switch a limit off: a normal's z never leaves them.
    limits.active = limits.lo > -0.1 || limits.hi < 1.1;
    return limits;
}
}  // namespace

namespace {
// Placeholder: the side-profile refinement of a span between two loop
// points is not built yet, so with weave subdivision on the profile keeps
// the weave's own points, as it does with subdivision off. Answers whether
// positions were examined.
bool SubdivideProfileSpan(std::int32_t, std::int32_t)
{
    return false;
}
}  // namespace

void EvaZProfilePlan::BuildRegionProfile(const SZProfileSettings& settings, LiveWorkUnit& unit)
{
    using namespace MachParam;
    CZLevelWeave& w = Current();
    const SRegionWalk walk(w, CurrentRegion);
    const SContactLimits limits = ContactLimitsOf(*this);
    const std::int32_t selector = contactSegmentRule;
    const bool flag = secondSegmentFlat;
    std::vector<bool>& valid = w.ValidElements;
    valid.assign(w.crossings.size(), false);

    const auto normalZ = [&](std::int32_t e) {
        return double(DecodeContactNormal(walk.Contact(e), w.cutter).z);
    };
    for (const std::int32_t first : walk.loops)
        for (const std::int32_t e : walk.LoopElements(first)) {
            const SCutterContact& contact = walk.Contact(e);
            bool ok = !IsNoContact(contact) && !ContactRejected(contact, selector, flag);
            if (ok && limits.active) {
                const double z = normalZ(e);
                ok = z >= limits.lo && z <= limits.hi;
            }
            valid[static_cast<std::size_t>(e)] = ok;
        }

    // Short gaps between contacts are joined back; a gap whose every point
    // only just missed the judging is joined whatever its length.
    const double joinGaps = GetRealParameter(PassesJoinGaps);
    for (const std::int32_t first : walk.loops) {
        const std::vector<std::int32_t> elements = walk.LoopElements(first);
        std::vector<bool> state;
        for (const std::int32_t e : elements)
            state.push_back(valid[static_cast<std::size_t>(e)]);
        ForEachGap(state, [&](std::size_t gapStart, std::size_t count) {
            bool real = false;
            for (std::size_t k = 0; k < count && !real; ++k) {
                const std::int32_t e = elements[(gapStart + k) % elements.size()];
                const SCutterContact& contact = walk.Contact(e);
                real = IsNoContact(contact) || ContactRejected(contact, selector, flag);
                if (!real && limits.active) {
                    const double z = normalZ(e);
                    real = z < limits.wideLo || z > limits.wideHi;
                }
            }
            if (real && !(GapLength(walk, elements, gapStart, count) < joinGaps))
                return;
            for (std::size_t k = 0; k < count; ++k)
                valid[static_cast<std::size_t>(elements[(gapStart + k) % elements.size()])] = true;
        });
    }

    bool restAllowed = false;
    if (IsParameterDeclared(RestPassesAllowed))
        restAllowed = GetBoolParameter(RestPassesAllowed);
    if (restAllowed && GetBoolParameter(RestPassesEnable)) {
        CCutter reference;
        reference.InitFromRadii(GetRealParameter(RestReferenceToolShaftRadius),
                                GetRealParameter(RestReferenceToolCornerRadius));
        const double zThickness = GetRealParameter(RestReferenceToolZThickness);
        reference.InitOffset(reference, 0, zThickness,
                             GetRealParameter(RestReferenceToolXYThickness) - zThickness);
        MarkRestElements(reference, GetRealParameter(RestOffSurfacePerturbation),
                         GetRealParameter(RestDefragXYThickness));
    }

    CPipeThinSettings first;
    first.mode = 1;
    first.tolerance = settings.chordTolerance;
    first.minCosine = settings.angle;
    first.value3 = settings.minSegmentLength;
    first.maxLength = settings.value4;
    first.snapToPieceEnds = settings.value5 != 0;
    first.cornerCosine = settings.value6;
    first.turnLimit = settings.value7;
    VoronoiInput.Init(first, CPipeThinSettings{});
    VoronoiInput.switchRule = !HolderCheck;
    VoronoiInput.andRule = HolderCheck;
    VoronoiInput.compareSignals = true;

    const auto at = [&](std::int32_t e) {
        const Cxy<float> p = walk.Point(e);
        return PipePoint{p.x, p.y, 0};
    };
    const auto isValid = [&](std::int32_t e) { return bool(valid[static_cast<std::size_t>(e)]); };
    for (std::size_t k = 0; k < walk.loops.size(); ++k) {
        const std::int32_t ref = walk.loops[k];
        VoronoiInput.StartPass(at(ref), isValid(ref),
                               k == 0 ? kOuterProfileKind : kIslandProfileKind, false);
        std::int32_t x = ref;
        for (std::size_t steps = 0; steps <= w.crossings.size(); ++steps) {
            const std::int32_t y = walk.Next(x);
            if (y == -1)
                break;
            const std::int32_t after = walk.Next(y);
            // A spike out and straight back: the point it reaches is dropped.
            const bool spike = y != ref && after != -1 && after != x &&
                               walk.Point(after).x == walk.Point(x).x &&
                               walk.Point(after).y == walk.Point(x).y;
            if (!spike) {
                if (WeaveSubdivision && walk.Element(x).mark == -1 && (isValid(x) || isValid(y)))
                    SubdivideProfileSpan(x, y);
                VoronoiInput.AddPoint(at(y), isValid(y));
            }
            if (y == ref)
                break;
            x = y;
        }
        VoronoiInput.EndChain();
    }
    unit.SetProgress(LiveWorkUnit::kKeepProgress);
}

void EvaZProfilePlan::MarkRestElements(const CCutter& reference, double perturbation,
                                       double defragThickness)
{
    using namespace MachParam;
    CZLevelWeave& w = Current();
    const SRegionWalk walk(w, CurrentRegion);
    const SContactLimits limits = ContactLimitsOf(*this);
    const std::int32_t selector = contactSegmentRule;
    const bool flag = secondSegmentFlat;
    std::vector<bool>& valid = w.ValidElements;
    valid.resize(w.crossings.size(), false);
    const double t = cutter.cornerRadius;
    const double z0 = t + w.sliceHeight;
    const double dropFrom = std::max<double>(modelTop, z0) + 1.0;

    const auto judged = [&](std::int32_t e) {
        const SCutterContact& contact = walk.Contact(e);
        return limits.active && !IsNoContact(contact) && !ContactRejected(contact, selector, flag);
    };
    // Whether the reference cutter, moved off the contact along its normal,
    // drops onto something above where it would touch the same wall.
    const auto reachable = [&](std::int32_t e, const CCutter& ref) {
        const Cxyz<float> n = DecodeContactNormal(walk.Contact(e), w.cutter);
        double ux = n.x, uy = n.y;
        const double length = std::hypot(ux, uy);
        const double divisor = length == 0 ? 1 : length;
        ux /= divisor;
        uy /= divisor;
        const Cxy<float> p = walk.Point(e);
        Cxyz<double> P{p.x, p.y, z0};
        if (cutter.kind == 1) {
            P.x -= ux * cutter.flatRadius;
            P.y -= uy * cutter.flatRadius;
        }
        const double across = ref.cornerRadius - t;
        const double out = ref.flatRadius + perturbation;
        const Cxyz<double> Q{P.x + n.x * across + ux * out, P.y + n.y * across + uy * out,
                             P.z + n.z * across};
        const SDropContact dropped = Surfaces().DropCutter(Q.x, Q.y, dropFrom, ref);
        return dropped.tip.z <= Q.z + perturbation - ref.cornerRadius;
    };

    for (const std::int32_t first : walk.loops)
        for (const std::int32_t e : walk.LoopElements(first))
            if (valid[static_cast<std::size_t>(e)] && judged(e) && reachable(e, reference))
                valid[static_cast<std::size_t>(e)] = false;

    CCutter grown;
    grown.InitOffset(reference, 0, 0, defragThickness);
    const double joinGaps = GetRealParameter(PassesJoinGaps);
    for (const std::int32_t first : walk.loops) {
        const std::vector<std::int32_t> elements = walk.LoopElements(first);
        std::vector<bool> state;
        for (const std::int32_t e : elements)
            state.push_back(valid[static_cast<std::size_t>(e)]);
        ForEachGap(state, [&](std::size_t gapStart, std::size_t count) {
            bool anyReachable = false;
            for (std::size_t k = 0; k < count && !anyReachable; ++k) {
                const std::int32_t e = elements[(gapStart + k) % elements.size()];
                anyReachable = !judged(e) || reachable(e, grown);
            }
            if (anyReachable && !(GapLength(walk, elements, gapStart, count) < joinGaps))
                return;
            for (std::size_t k = 0; k < count; ++k)
                valid[static_cast<std::size_t>(elements[(gapStart + k) % elements.size()])] = true;
        });
    }
}
