#include <algorithm>
#include <cmath>

#include "Core/LiveWorkUnit.h"
#include "Core/RotationAngles.h"
#include "Database/EntityDatabase.h"
#include "Machining/Linker/LinkMovementWriter.h"
#include "Machining/Linker/LinkerSettings.h"
#include "Machining/Toolpath/FragIterator.h"
#include "Machining/Toolpath/FragQueries.h"
#include "Machining/Toolpath/PipeThinToolpath.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessSurfaceCollection.h"
#include "Tessellation/TessToolpathKinds.h"
#include "plans/Utility/SisterToolingPlan.h"

namespace {
// The extents of a surface collection that has none yet.
constexpr double kUnsetTop = -8.888880e28;
// The least height a piece's new approach feeds in by (mm): a rapid stops
// no lower above the cut it reaches.
constexpr double kLeastSisterFeedIn = 0.2;
// How far a rapid keeps off the surfaces: beyond the 0.01 mm that no rapid
// may come nearer, the tessellation's deviation and the program's rounding.
constexpr double kSisterRapidMargin = 0.02;  // mm

const Quaternion kIdentity{0, 0, 0, 1};

bool IsFlatArc(std::int32_t kind)
{
    return kind == kSegmentHorizontalArc || kind == kSegmentArc;
}

struct SFragEnds
{
    Cxyz<double> start, end;  // in traversal order
    std::int32_t kind;
};

SFragEnds ReadEnds(CEntityDatabase& database, CEntityKey key)
{
    CEntityHolderR<CToolpathFrag> frag(&database, key);
    const FragPosition& start = frag->reversed ? frag->end : frag->start;
    const FragPosition& end = frag->reversed ? frag->start : frag->end;
    return {start.point, end.point, frag->toolpathType};
}

Cxyz<double> Raised(const Cxyz<double>& p, double dz)
{
    return {p.x, p.y, p.z + dz};
}

// The segment as the pipe's move of its kind.
void AppendSegment(CPipeThinToolpath& pipe, CFragIterator& walk)
{
    if (walk.kind == kSegmentHelix || IsFlatArc(walk.kind))
        pipe.AddArcPoint(walk.end, {walk.centre.x, walk.centre.y}, walk.radius,
                         walk.IsHelixSegment(), false, true);
    else if (IsVerticalArcKind(walk.kind))
        // In its own half of the circle, over or under its centre, as the
        // source frag has it.
        pipe.AddVerticalArcPoint(walk.end, walk.centre, walk.radius, walk.IsVerticalArcOfKind6());
    else
        pipe.AddPoint(walk.end, true);
}

// Calls visit with each loaded segment of the frags first to last, each
// walked forwards; visit answers false to skip the rest.
template <class Visit>
void WalkSegments(CEntityDatabase& database, const std::vector<CEntityKey>& frags,
                  std::int64_t first, std::int64_t last, Visit visit)
{
    for (std::int64_t j = first; j <= last; ++j) {
        CFragQueriesHolder frag(database, frags[static_cast<std::size_t>(j)], kIdentity, 0);
        CFragIterator walk(*frag.Get(), false);
        do {
            if (walk.loaded && !visit(walk))
                return;
        } while (walk.Next());
    }
}

EntityList WritePipeAsToolpath(CPipeThinToolpath& pipe, std::int32_t type,
                               CEntityDatabase& database)
{
    EntityList keys(false);
    if (pipe.passes.empty())
        return keys;
    CEntityKey key = kNoEntity;
    LiveWorkUnit detached;
    pipe.WriteToolpath(key, database, keys, nullptr, type, detached, 0);
    return keys;
}

// Mode 1 starts at the first flat arc, mode 0 at the segment after the
// first vertical arc; the start is raised by x.
void CopyLeadInFromArc(CPipeThinToolpath& pipe, std::int64_t first, std::int64_t last,
                       const std::vector<CEntityKey>& frags, double x, bool fromFlatArc,
                       CEntityDatabase& database)
{
    bool started = false;
    bool afterVerticalArc = false;
    WalkSegments(database, frags, first, last, [&](CFragIterator& walk) {
        if (started) {
            AppendSegment(pipe, walk);
        } else if (fromFlatArc ? IsFlatArc(walk.kind) : afterVerticalArc) {
            pipe.StartPass(Raised(walk.start, x), true, CPipeThinToolpath::kGeneralPassKind, false);
            if (x > 0)
                pipe.AddPoint(walk.start, true);
            started = true;
            AppendSegment(pipe, walk);
        }
        afterVerticalArc = IsVerticalArcKind(walk.kind);
        return true;
    });
    if (started)
        pipe.EndChain();
}

bool IsTilted(const SSisterLink& link)
{
    return link.a != 0 || link.b != 0;
}

// The curl-over arc of a tilted tool: its centre beside the point and the
// point W on it where the tool leaves along its axis, with that axis.
struct SCurl
{
    Quaternion q;
    Cxyz<double> axis, centre, w;
};

SCurl MakeCurl(const SSisterLink& link, const Cxyz<double>& q)
{
    SCurl curl;
    curl.q = QuaternionFromEulerAngles({link.a, link.b, link.c});
    const Cxyz<double> u = QuaternionRotateBack(curl.q, {0, 0, 1});
    curl.axis = u;
    const double s2 = 1 - u.z * u.z;
    const double s = s2 < 0 ? 0 : std::sqrt(s2);
    double length = std::hypot(u.x, u.y);
    if (length == 0)
        length = 1;
    const double hx = u.x / length, hy = u.y / length;
    const double r = link.curlRadius;
    curl.centre = {q.x + r * hx, q.y + r * hy, q.z};
    curl.w = {q.x + r * hx * (1 - u.z), q.y + r * hy * (1 - u.z), q.z + r * s};
    return curl;
}
}  // namespace

EntityList BuildSisterLeadIn(std::int64_t first, std::int64_t last,
                             const std::vector<CEntityKey>& frags, double x,
                             CEntityDatabase& database)
{
    CPipeThinToolpath pipe;
    CopyLeadInFromArc(pipe, first, last, frags, x, true, database);
    if (pipe.passes.empty())
        CopyLeadInFromArc(pipe, first, last, frags, x, false, database);
    if (pipe.passes.empty()) {
        if (x > 0) {
            const Cxyz<double> p = ReadEnds(database, frags[static_cast<std::size_t>(first)]).start;
            pipe.StartPass(Raised(p, x), true, CPipeThinToolpath::kGeneralPassKind, false);
            pipe.AddPoint(p, true);
            pipe.EndChain();
        }
        // Kept as they are: a flat frag must not flatten the raised start.
        for (std::int64_t j = first; j <= last; ++j) {
            CFragQueriesHolder frag(database, frags[static_cast<std::size_t>(j)], kIdentity, 0);
            pipe.AppendFrag(*frag.Get(), true, false);
        }
    }
    return WritePipeAsToolpath(pipe, kTypeTessToolpathRampDown, database);
}

EntityList BuildSisterLeadOut(std::int64_t first, std::int64_t last,
                              const std::vector<CEntityKey>& frags, double x,
                              CEntityDatabase& database)
{
    CPipeThinToolpath pipe;
    const SFragEnds ends = ReadEnds(database, frags[static_cast<std::size_t>(first)]);
    if (ends.kind == kTypeTessToolpathRampUp) {
        pipe.StartPass(ends.start, true, CPipeThinToolpath::kGeneralPassKind, false);
        WalkSegments(database, frags, first, last, [&](CFragIterator& walk) {
            if (IsFlatArc(walk.kind)) {
                AppendSegment(pipe, walk);
                if (x > 0)
                    pipe.AddPoint(Raised(walk.end, x), true);
                return false;
            }
            if (walk.kind == kSegmentHelix || IsVerticalArcKind(walk.kind) ||
                walk.end != pipe.lastPoint)
                AppendSegment(pipe, walk);
            return true;
        });
        pipe.EndChain();
    } else if (x > 0) {
        pipe.StartPass(ends.start, true, CPipeThinToolpath::kGeneralPassKind, false);
        pipe.AddPoint(Raised(ends.start, x), true);
        pipe.EndChain();
    }
    return WritePipeAsToolpath(pipe, kTypeTessToolpathRampUp, database);
}

EntityList BuildSisterApproach(const SSisterLink& link, const Cxyz<double>& p,
                               CEntityDatabase& database)
{
    CPipeThinToolpath pipe;
    const Cxyz<double> q{p.x, p.y, std::max(link.clearance, p.z)};
    bool started = false;
    if (IsTilted(link)) {
        const SCurl curl = MakeCurl(link, q);
        const double d = link.safeZ - QuaternionRotate(curl.q, curl.w).z;
        if (d > 0) {
            pipe.StartPass(curl.w + curl.axis * d, true, CPipeThinToolpath::kGeneralPassKind,
                           false);
            pipe.AddPoint(curl.w, true);
            // The curl lies over its centre: the lower sense would take the
            // tool round the rest of the circle.
            AddRapidVerticalArc(pipe, q, curl.centre, true);
            started = true;
        }
    }
    if (!started && link.clearance > p.z) {
        pipe.StartPass(q, true, CPipeThinToolpath::kGeneralPassKind, false);
        started = true;
    }
    if (link.clearance > p.z)
        pipe.AddPoint(p, true);
    if (started)
        pipe.EndChain();
    return WritePipeAsToolpath(pipe, kTypeTessToolpathRapid, database);
}

EntityList BuildSisterRetract(const SSisterLink& link, const Cxyz<double>& p,
                              CEntityDatabase& database)
{
    CPipeThinToolpath pipe;
    bool started = false;
    double reached = p.z;
    if (link.clearance > p.z) {
        pipe.StartPass(p, true, CPipeThinToolpath::kGeneralPassKind, false);
        pipe.AddPoint({p.x, p.y, link.clearance}, true);
        reached = link.clearance;
        started = true;
    }
    if (IsTilted(link)) {
        const SCurl curl = MakeCurl(link, {p.x, p.y, reached});
        const double d = link.safeZ - QuaternionRotate(curl.q, curl.w).z;
        if (d > 0) {
            if (!started)
                pipe.StartPass(p, true, CPipeThinToolpath::kGeneralPassKind, false);
            started = true;
            AddRapidVerticalArc(pipe, curl.w, curl.centre, true);
            pipe.AddPoint(curl.w + curl.axis * d, true);
        }
    }
    if (started)
        pipe.EndChain();
    return WritePipeAsToolpath(pipe, kTypeTessToolpathRapid, database);
}

std::vector<double>
EvaToolpathSisterToolingPlan::RapidClearHeights(const std::vector<Cxyz<double>>& points)
{
    std::vector<double> heights;
    if (points.empty())
        return heights;
    CCutter grown;
    grown.InitOffset(GetCutter(), 0, kSisterRapidMargin, 0);
    const float margin = GetModelMargin(grown, 0);
    // Over the points in plan, and every height of the surfaces: what
    // stands above a point, a wall's top, holds the tool up as much as what
    // lies below it.
    FloatBox box;
    for (const Cxyz<double>& p : points)
        box.Extend({static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)});
    const FloatBox extents = Surfaces().GetExtents();
    box.zmin = std::min(box.zmin, extents.zmin);
    box.zmax = std::max(box.zmax, extents.zmax);
    LiveWorkUnit detached;
    Surfaces().PrepareForPlan(*this, box, margin, true, detached);
    // The grown cutter keeps the plain tool's tip: dropped, it stands the
    // thickness and the margin lower than the tool grown by them about its
    // own centre, which is what must clear a wall's top edge beside it.
    const double growth = thickness + kSisterRapidMargin;
    for (const Cxyz<double>& p : points)
        heights.push_back(Surfaces().DropCutter(p.x, p.y, Surfaces().baseZ, grown).tip.z + growth);
    return heights;
}

void EvaToolpathSisterToolingPlan::WriteSisterToolPiece(const SisterToolPiece& piece,
                                                        const std::vector<CEntityKey>& frags)
{
    using namespace SisterParam;
    CEntityDatabase& database = Database();
    CEntityKey inputKey = kNoEntity;
    TryGetEntityKeyParameter(ToolpathIn, inputKey);
    const std::unique_ptr<EvaPlan> input = EvaPlan::EvaPlanInteractive(database, inputKey);
    SSisterLink link;
    link.safeZ = input->GetRealParameter(LinkSafeZ);
    const double zClearance = input->GetRealParameter(LinkZClearance);
    CEntityKey surfacesKey = kNoEntity;
    input->TryGetEntityKeyParameter(SisterParam::Surfaces, surfacesKey);
    double top = kUnsetTop;
    {
        CEntityHolderR<CPlanBase> surfacesPlan(&database, surfacesKey);
        CEntityHolderR<CTessSurfaceCollection> surfaces(&database,
                                                        surfacesPlan->FindOutputKey(Tessellations));
        const FloatBox box = surfaces->GetExtents(0, 0, 0);
        if (box.count != 0)
            top = box.zmax;
    }
    const double clearSurfaceBy = input->GetRealParameter(LinkClearSurfaceBy);
    link.clearance = std::max(zClearance, ClearancePlaneOver(top, clearSurfaceBy));
    link.curlRadius = input->GetRealParameter(LinkCurlOverradius);
    link.a = GetAngleParameter(MachParam::ToolARotation);
    link.b = GetAngleParameter(MachParam::ToolBRotation);
    link.c = GetAngleParameter(MachParam::ToolCRotation);
    // A piece may start or end on the surface, where the source stayed down
    // between two passes: with a ramp extension too small to feed in by, the
    // new tool's approach stops the links' clearance above the surface and
    // feeds in, and the piece before it leaves at feed by as much before its
    // retract.
    const double extension = GetRealParameter(LinkRampHeightOffset);
    const double x =
        extension >= kLeastSisterFeedIn ? extension : std::max(extension, clearSurfaceBy);

    const auto n = static_cast<std::int64_t>(frags.size());
    const auto at = [&](std::int64_t i) { return frags[static_cast<std::size_t>(i)]; };
    EntityList startLead(false), endLead(false);
    Cxyz<double> entry{}, exit{};
    if (piece.startFirst != 0) {
        startLead = BuildSisterLeadIn(piece.startFirst, piece.startLast, frags, x, database);
        entry = ReadEnds(database,
                         startLead.IsEmpty() ? at(piece.startFirst) : startLead.Elements().front())
                    .start;
    }
    if (piece.endFirst < n - 1) {
        endLead = BuildSisterLeadOut(piece.endFirst, piece.endLast, frags, x, database);
        exit = endLead.IsEmpty() ? ReadEnds(database, at(piece.endFirst)).start
                                 : ReadEnds(database, endLead.Elements().back()).end;
    }
    // Raised by the extension, a lead's end may still stand against a steep
    // wall beside it: the rapid stops, or starts, only where the tool stands
    // clear of the surfaces, and the tool feeds the rest. A tilted tool
    // comes and goes along its own axis there, the Z of the frags and of
    // the surfaces as the plan reads them, as an upright one does.
    std::vector<Cxyz<double>> ends;
    if (piece.startFirst != 0)
        ends.push_back(entry);
    if (piece.endFirst < n - 1)
        ends.push_back(exit);
    const std::vector<double> clear = RapidClearHeights(ends);
    std::size_t next = 0;
    const auto clearAbove = [&](const Cxyz<double>& p) {
        if (next >= clear.size())
            return p;
        return Cxyz<double>{p.x, p.y, std::max(p.z, clear[next++])};
    };
    const auto feed = [&](const Cxyz<double>& from, const Cxyz<double>& to, std::int32_t type) {
        CPipeThinToolpath pipe;
        if (from.z != to.z) {
            pipe.StartPass(from, true, CPipeThinToolpath::kGeneralPassKind, false);
            pipe.AddPoint(to, true);
            pipe.EndChain();
        }
        return WritePipeAsToolpath(pipe, type, database);
    };
    EntityList piecesFrags(false);
    if (piece.startFirst != 0) {
        const Cxyz<double> stop = clearAbove(entry);
        piecesFrags.Unite(BuildSisterApproach(link, stop, database));
        piecesFrags.Unite(feed(stop, entry, kTypeTessToolpathRampDown));
        piecesFrags.Unite(startLead);
    } else {
        piecesFrags.Add(at(0));
    }
    for (std::int64_t i = piece.startLast + 1; i < piece.endFirst; ++i)
        piecesFrags.Add(at(i));
    if (piece.endFirst < n - 1) {
        piecesFrags.Unite(endLead);
        const Cxyz<double> start = clearAbove(exit);
        piecesFrags.Unite(feed(exit, start, kTypeTessToolpathRampUp));
        piecesFrags.Unite(BuildSisterRetract(link, start, database));
    } else {
        piecesFrags.Add(at(piece.endFirst));
    }
    LiveWorkUnit detached;
    TrimPassesToBoundaries(piecesFrags, detached);
}
