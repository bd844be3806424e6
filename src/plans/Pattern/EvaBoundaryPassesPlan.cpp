/*
 * Turns each member of the drive plan's boundary collection into one pass made of a single
 * polyline. BuildPattern reads the tolerance and the boundaries, and AppendBoundaryPattern walks
 * each boundary and adds its vertices to the shared PatternPoints, while the polyline keeps only
 * their indices. The base's ComputePasses then drops the cutter along these polylines. PassLines
 * stays empty here, so no pass is written as a straight one.
 */
#include "plans/Pattern/EvaBoundaryPassesPlan.h"

#include <cmath>

#include "Core/Exceptions.h"
#include "Core/LiveWorkUnit.h"
#include "Core/Messages.h"
#include "Display/EvaToolpathFrag.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Geometry/ArcSpan2D.h"
#include "Machining/Toolpath/FragIterator.h"
#include "Tessellation/TessCollections.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"
#include "plans/Pattern/PatternMessages.h"

using namespace MachParam;

namespace {
constexpr std::int32_t kParamDriveBoundaries = 6803;
constexpr std::int32_t kParamBoundaryLinearisationTolerance = 6811;
constexpr std::int32_t kOutputBoundaries = 6980;

void AppendPoint(TMsArray& points, PatternPolyline& polyline, const Cxy<double>& p)
{
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
        throw CPlanAbortException(kMsgPatternValueNotFinite);
    // The count before the append is the new point's index, so it must be read first.
    const std::size_t index = points.PointCount();
    if (index >= kMaxPatternPoints)
        throw CPlanAbortException(kMsgPatternTooManyPoints);
    points.AppendPoint({static_cast<float>(p.x), static_cast<float>(p.y), 0});
    polyline.push_back(static_cast<std::uint32_t>(index));
}
}  // namespace

void AppendBoundaryPattern(const CFragQueries& boundary, double tolerance, TMsArray& points,
                           PatternPolyline& polyline)
{
    // A tolerance that is not positive would ask for chords without end.
    if (!(tolerance > 0) || !std::isfinite(tolerance))
        throw CPlanAbortException(kMsgPatternValueNotFinite);
    CFragIterator walk(boundary, false);
    bool first = true;
    do {
        // In a do-while, continue still runs walk.Next(), so a segment that is not loaded is
        // passed over.
        if (!walk.loaded)
            continue;
        // Later segments add only their ends, so a joint shared by two segments is stored once.
        if (first)
            AppendPoint(points, polyline, {walk.start.x, walk.start.y});
        first = false;
        if (IsAnyArcKind(walk.kind) && walk.radius > 0) {
            const ArcSpan2D arc{walk.centre.x, walk.centre.y, walk.radius, walk.start.x,
                                walk.start.y,  walk.end.x,    walk.end.y,  walk.IsHelixSegment()};
            const int count = arc.SegmentCount(tolerance);
            // Only inner points are added here: a count of 4 gives parameters 0.25, 0.5 and 0.75,
            // and a count of 1 gives none.
            for (int i = 1; i < count; ++i)
                AppendPoint(points, polyline, arc.PointAtParameter(static_cast<double>(i) / count));
        }
        AppendPoint(points, polyline, {walk.end.x, walk.end.y});
    } while (walk.Next());
}

void EvaBoundaryPassesPlan::BuildPattern()
{
    const double tolerance = GetRealParameter(kParamBoundaryLinearisationTolerance);
    CEntityKey driveKey = kNoEntity;
    TryGetEntityKeyParameter(kParamDriveBoundaries, driveKey);
    CEntityHolderR<CPlanBase> drive(&Database(), driveKey);
    CEntityHolderR<CTessBoundaryCollection> collection(&Database(),
                                                       drive->FindOutputKey(kOutputBoundaries));
    const EntityList& members = collection->GetMembers();
    // The passes are filled by position and emplace_back adds to what is there, so PassPolylines
    // must be empty on entry; ComputePasses clears it between its two builds.
    PassPolylines.resize(members.Size());
    const Quaternion identity{0, 0, 0, 1};
    std::size_t m = 0;
    for (const CEntityKey key : members.Elements()) {
        EvaluatorHolder<EvaToolpathFrag> frag(Database(), key, identity, 0);
        PatternPolyline& polyline = PassPolylines[m++].emplace_back();
        AppendBoundaryPattern(*frag.Get(), tolerance, PatternPoints, polyline);
    }
}

bool EvaUVFineFinishingPassesPlan::Evaluate(LiveWorkUnit* workUnit)
{
    if (workUnit)
        workUnit->SetProgress(1.0f);
    return true;
}
