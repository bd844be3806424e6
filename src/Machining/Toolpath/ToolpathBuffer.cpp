#include "Machining/Toolpath/ToolpathBuffer.h"

#include <algorithm>
#include <cmath>

#include "Evaluator/EvaluatorFactory.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Geometry/ArcSpan3D.h"
#include "Machining/Toolpath/FragQueries.h"
#include "Machining/Toolpath/FragIterator.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Machining/Toolpath/ToolpathSegment.h"

namespace {
// Pieces shorter than this are not made: a split this close to an end
// keeps the end as it is.
constexpr double kSplitDistance = 1e-6;  // mm

// An arc piece whose ends lie nearer than this (a frag's seam just short of
// an arc's end leaves one) is a straight move: its sagitta is nothing, and a
// program that rounds its ends to the same digits would read it as a whole
// circle through the part.
constexpr double kTinyArcChord = 0.001;  // mm

// The piece turns less than half round: its short chord is its length, not
// the gap of a circle that comes back to its start.
bool IsTinyArcPiece(const CToolpathBuffer::FragSeg& segment)
{
    const double dx = segment.end.x - segment.start.x, dy = segment.end.y - segment.start.y;
    if (std::hypot(dx, dy) >= kTinyArcChord || segment.radius <= 0)
        return false;
    const double sx = segment.start.x - segment.centre.x, sy = segment.start.y - segment.centre.y;
    const double ex = segment.end.x - segment.centre.x, ey = segment.end.y - segment.centre.y;
    const double cross = sx * ey - sy * ex;
    const double dot = sx * ex + sy * ey;
    // Full circles come with equal ends and must stay arcs.
    return (dx != 0 || dy != 0) && dot > 0 &&
           std::abs(segment.end.z - segment.start.z) < kTinyArcChord && std::abs(cross) <= dot;
}
}  // namespace

CToolpathBuffer::CToolpathBuffer(CEntityDatabase* database_, CEntityKey collectionKey)
    : database(database_), collection(database_, collectionKey)
{
    const CToolGeometry& tool = collection->toolGeometry;
    cutter.InitFromRadii(tool.CutterRadius, tool.ToolCornerRadius);
    ReadFrags();
}

CToolpathBuffer::~CToolpathBuffer()
{
    collection.Reset();
    frags.clear();
}

CToolpathBuffer::FragSeg CToolpathBuffer::MakeFragSeg(CFragIterator& walk, std::int32_t moveClass)
{
    FragSeg segment;
    segment.start = walk.start;
    segment.end = walk.end;
    segment.startAxis = walk.GetLowerVertexVector();
    segment.endAxis = walk.GetUpperVertexVector();
    segment.feedFactor = walk.GetEndFeedFactor();
    segment.moveClass = moveClass;
    segment.isCutting = moveClass == 2;
    segment.isLine = IsLineKind(walk.kind);
    segment.isHorizontalArc = IsHelicalKind(walk.kind);
    segment.isVerticalArc = IsVerticalArcKind(walk.kind);
    segment.isHelix = (walk.kind & kSegmentHelix) == kSegmentHelix;
    segment.clockwise = segment.isHorizontalArc && walk.IsHelixSegment();
    if (IsAnyArcKind(walk.kind)) {
        segment.centre = walk.centre;
        segment.radius = walk.radius;
        if (segment.isVerticalArc)
            segment.arcAxis = VerticalArcAxisOfForm(segment.start, segment.centre, segment.end,
                                                    walk.IsVerticalArcOfKind6());
        if (segment.isHorizontalArc && IsTinyArcPiece(segment)) {
            segment.isLine = true;
            segment.isHorizontalArc = segment.isHelix = segment.clockwise = false;
            segment.centre = {};
            segment.radius = 0;
        }
    }
    return segment;
}

void CToolpathBuffer::ReadFrags()
{
    for (CEntityKey key : collection->GetMembers().Elements()) {
        Quaternion identity = IdentityOrientation();
        CFragQueriesHolder frag;
        frag.Assign(CreateEvaluator(*database, key, identity, 0));
        CFragIterator walk(*frag.Get(), false);
        if (!isMultiAxis)
            isMultiAxis = walk.HasVectors();
        frags.push_back({key, SegmentList{}, frag->GetFrag().reversed});
        SegmentList& segments = frags.back().segments;
        const std::int32_t moveClass = frag->GetFrag().moveClass;
        do {
            if (walk.loaded)
                segments.push_back(MakeFragSeg(walk, moveClass));
        } while (walk.Next());
    }
}

void CToolpathBuffer::CollectSegments(TList<std::pair<std::uint64_t, SegmentPosition>>& list)
{
    for (std::uint64_t i = 0; i < frags.size(); ++i) {
        SegmentList& segments = frags[i].segments;
        for (auto position = segments.begin(); position != segments.end(); ++position)
            list.emplace_back(i, position);
    }
}

CToolpathBuffer::SegmentPosition
CToolpathBuffer::SplitSegment(SegmentPosition position, SegmentList& list, double t0, double t1)
{
    if (position == list.end())
        return position;
    t0 = std::max(t0, 0.0);
    t1 = std::min(t1, 1.0);
    t0 = std::min(t0, t1);
    const FragSeg& old = *position;
    auto pointAt = [&](double t) -> Cxyz<double> {
        if (old.isLine || old.radius <= 0)
            return old.start == old.end ? old.start : old.start + (old.end - old.start) * t;
        // A vertical arc turns in its own plane; about a vertical axis its
        // pieces would leave the arc. A helix keeps climbing along its
        // pieces, so its heights are interpolated rather than flattened.
        if (old.isVerticalArc) {
            const ArcSpan3D span(old.start, old.centre, old.end, old.radius, old.arcAxis, true);
            return span.PointAtParameter(t);
        }
        const ArcSpan3D span(old.start, old.centre, old.end, old.radius,
                             {0, 0, old.clockwise ? -1.0 : 1.0}, !old.isHelix);
        return span.PointAtParameter(t);
    };
    Cxyz<double> p0 = pointAt(t0);
    Cxyz<double> p1 = pointAt(t1);
    if (Length(p1 - p0) < kSplitDistance)
        return list.end();
    if (Length(p0 - old.start) < kSplitDistance) {
        t0 = 0;
        p0 = old.start;
    }
    if (Length(old.end - p1) < kSplitDistance) {
        t1 = 1;
        p1 = old.end;
    }
    auto piece = [&](const Cxyz<double>& from, const Cxyz<double>& to) {
        FragSeg copy = old;
        copy.start = from;
        copy.end = to;
        return list.insert(position, copy);
    };
    if (t0 != 0)
        piece(old.start, p0);
    const SegmentPosition middle = piece(p0, p1);
    if (t1 != 1)
        piece(p1, old.end);
    list.erase(position);
    return middle;
}
