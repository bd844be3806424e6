/*
 * Turns the passes of a toolpath into grids, lists of codes that index one shared point array, and
 * stores them as toolpath or boundary entities. The toolpath path finishes the passes, writes one
 * grid per pass, lets an optional trimmer choose what is kept, fills and commits the entity, and
 * only then builds its frags. Grid, pass, pass kind and kept list are matched by index alone, so a
 * dropped grid is emptied in place rather than erased. Converting to grids and writing a toolpath
 * both clear the passes at the end; writing boundaries leaves them as they are.
 */
#include <cstdint>
#include <span>
#include <vector>

#include "Core/Exceptions.h"
#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Core/Messages.h"
#include "Core/ValueList.h"
#include "Database/EntityAttributes.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Geometry/CurveDiameter.h"
#include "Geometry/GridC.h"
#include "Geometry/GridVal.h"
#include "Geometry/MsArray.h"
#include "Machining/Toolpath/PipeThinMessages.h"
#include "Machining/Toolpath/PipeThinToolpath.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessBoundary.h"
#include "Tessellation/TessToolpathKinds.h"

namespace {

// Child work units of a write end at these fractions of the caller's unit.
constexpr float kPreparationFraction = 0.1f;
constexpr float kAreaTrimFraction = 0.1f;
constexpr float kTrimFraction = 0.2f;

// A boundary loop of two points and the closing repeat encloses nothing.
constexpr std::uint64_t kDegenerateLoopPositions = 3;

// These types store a measured diameter, keep their measured and inner race passes through
// trimming, and have their point array rebuilt afterwards.
bool IsHorizontalAreaType(std::int32_t type)
{
    return type == kTypeTessToolpathAreaClear || type == kTypeTessToolpathHorizontalArea ||
           type == kTypeTessToolpathCoreRoughing;
}

std::int32_t FlagBitsOfSignal(std::int32_t signal)
{
    if (signal == 1)
        return CGridVal::kFlagsClassPlus;
    if (signal == -1)
        return CGridVal::kFlagsClassMinus;
    return CGridVal::kFlagsClassZero;
}

Cxyz<float> ToFloat(const PipePoint& p)
{
    return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}

// Leaves out open segments and chain ends, which have no start or end to write.
bool HasGeometry(const CThinSeg& seg)
{
    return seg.kind == CCurveSegBase::kStraight || seg.kind == CCurveSegBase::kArc ||
           seg.kind == CCurveSegBase::kVerticalArc;
}

std::vector<FGridC> Views(const std::vector<TGridC>& grids)
{
    std::vector<FGridC> views;
    views.reserve(grids.size());
    for (const TGridC& grid : grids)
        views.emplace_back(grid);
    return views;
}

// Keeps only the points that the grids name, in grid order; a closed grid
// ends in a code one past its last point again.
void RebuildPointArray(TMsArray& points, std::vector<TGridC>& grids)
{
    TMsArray rebuilt(points.planar, points.directionCos, points.directionSin, points.offset);
    std::vector<TGridC> renumbered;
    renumbered.reserve(grids.size());
    for (const TGridC& old : grids) {
        FGridC view(old);
        TGridC grid;
        grid.passKind = old.passKind;
        // The closing code of a closed grid names no point of its own grid, so it is left out of
        // the copy and made anew below. Codes 0, 1, 2, 3 over three points give n = 3.
        const std::uint64_t n = old.closed && old.count > 0 ? old.count - 1 : old.count;
        for (std::uint64_t p = 0; p < n; ++p) {
            const CGridVal code = GetGridPoint(view, p);
            // The upper bits keep the kind and flags while the index is replaced. The index is the
            // point count before the append, so it names the point added on the next line.
            grid.Append(CGridVal::FromCode(code.UpperBits() | rebuilt.PointCount()));
            rebuilt.AppendPoint(points.Point(code.PointIndex()));
        }
        if (old.closed && old.count > 0) {
            grid.Append(
                CGridVal::FromCode(GetGridPoint(view, 0).UpperBits() | rebuilt.PointCount()));
            grid.closed = true;
        }
        renumbered.push_back(std::move(grid));
    }
    points = std::move(rebuilt);
    grids = std::move(renumbered);
}
}  // namespace

// Writes the start of the first segment, then for each segment its end, preceded by the centre
// when it is an arc. Later starts are not written, so each segment must begin where the one before
// ended. A straight move followed by an arc gives start, end, centre, end, and count is 3.
bool CPipeThinPass::WriteGrid(bool /*horizontal*/, double /*height*/, TGridC& grid,
                              TMsArray& points, bool closed, std::uint64_t& count) const
{
    count = 0;
    bool hasLength = false;
    bool first = true;
    const auto append = [&](const PipePoint& p, std::int32_t kindBits, std::int32_t flagBits) {
        grid.Append(CGridVal(points.PointCount(), kindBits, flagBits));
        points.AppendPoint(ToFloat(p));
    };
    for (const CThinSeg& seg : segs) {
        if (!HasGeometry(seg))
            continue;
        const PipePoint start = seg.Start();
        const PipePoint end = seg.End();
        if (first) {
            append(start, 0, FlagBitsOfSignal(seg.signal));
            first = false;
        }
        // Compared exactly and in double precision, before the points are narrowed to float; one
        // segment whose ends differ is enough.
        if (start.x != end.x || start.y != end.y || start.z != end.z)
            hasLength = true;
        if (seg.kind == CCurveSegBase::kArc) {
            // The centre takes the start height; the climb of a helix shows only in the heights of
            // its two end points.
            append({seg.arc.centreX, seg.arc.centreY, seg.startHeight},
                   seg.arc.clockwise ? CGridVal::kKindClockwiseArc
                                     : CGridVal::kKindCounterclockwiseArc,
                   0);
            ++count;
        } else if (seg.kind == CCurveSegBase::kVerticalArc) {
            append(seg.points[1],
                   seg.verticalArcFlag ? CGridVal::kKindUpperVerticalArc
                                       : CGridVal::kKindLowerVerticalArc,
                   0);
            ++count;
        }
        append(end, 0, FlagBitsOfSignal(seg.signal));
        ++count;
    }
    // The last end repeats the first start, so its point goes but its code stays, one past the
    // last point: a triangle keeps codes 0 to 3 over points 0 to 2. A pass without segments also
    // counts as closed, and without the check on first this would remove a point of an earlier
    // pass.
    if (closed && !first) {
        points.RemoveLastPoint();
        grid.closed = true;
    }
    return hasLength;
}

bool CPipeThinToolpath::WriteGrids(TMsArray& points, std::vector<TGridC>& grids) const
{
    bool anyLength = false;
    for (std::size_t i = 0; i < passes.size(); ++i) {
        // A grid is added even for a pass that writes nothing, so that, starting from an empty
        // list, grid i belongs to pass i, as measuredPass requires.
        TGridC& grid = grids.emplace_back();
        grid.passKind = passKinds[i];
        grid.closed = false;
        grid.run = true;
        std::uint64_t count = 0;
        if (passes[i].WriteGrid(IsHorizontal(), height, grid, points, passes[i].IsClosed(), count))
            anyLength = true;
    }
    return anyLength;
}

void CPipeThinToolpath::ToValueGrids(TMsArray& points, std::vector<TGridC>& grids, bool refine)
{
    if (passes.empty())
        return;
    if (refine)
        FinishPasses();
    for (std::size_t i = 0; i < passes.size(); ++i) {
        TGridC grid;
        grid.passKind = passKinds[i];
        std::uint64_t count = 0;
        // Passes without length are dropped here, so grid and pass indices may differ. Their
        // points stay in the array, which leaves the indices in later grids valid.
        if (passes[i].WriteGrid(IsHorizontal(), height, grid, points, passes[i].IsClosed(), count))
            grids.push_back(std::move(grid));
    }
}

TMsArray CPipeThinToolpath::MakePointArray() const
{
    return TMsArray(horizontal, planeDirection.x, planeDirection.y, height);
}

void CPipeThinToolpath::FailLargeCircle()
{
    // The circle would be cut as a point: the whole write fails rather than
    // pass on a toolpath that lacks it, and the next fill starts afresh.
    Clear();
    largeCircle = false;
    ThrowSourceLocationException(kMsgRemovedLargeCircularMove);
}

void CPipeThinToolpath::ConvertToGrids(TMsArray& points, std::vector<TGridC>& grids)
{
    if (largeCircle)
        FailLargeCircle();
    // The point array is replaced, while the grids are appended to what the caller passes in.
    points = MakePointArray();
    FinishPasses();
    WriteGrids(points, grids);
    Clear();
}

void CPipeThinToolpath::WriteToolpath(CEntityKey& key, CEntityDatabase& database,
                                      EntityList& fragKeys, IPassTrimmer* trimmer,
                                      std::int32_t typeNumber, LiveWorkUnit& unit, std::int32_t tag)
{
    // The key is set only as the last step, so it stays kNoEntity when the toolpath has no length
    // or a step throws.
    key = kNoEntity;
    if (largeCircle)
        FailLargeCircle();
    TMsArray points = MakePointArray();
    std::vector<TGridC> grids;
    const bool areaType = IsHorizontalAreaType(typeNumber);
    FinishPasses();
    if (!WriteGrids(points, grids)) {
        Clear();
        unit.SetProgress(1.0f);
        return;
    }

    double diameter = 0;
    // Measured before trimming, so the diameter is that of the whole pass. A negative or too large
    // index leaves it at 0.
    if (areaType && measuredPass >= 0 && static_cast<std::size_t>(measuredPass) < grids.size()) {
        FGridC measured(grids[static_cast<std::size_t>(measuredPass)]);
        diameter = MeasureCurveDiameter(FMsArray(points), measured);
    }

    std::vector<std::vector<FragPositionPair>> kept;
    if (trimmer) {
        if (trimmer->WantsPreparationAtHeight()) {
            LiveWorkUnit preparation(unit, kPreparationFraction);
            trimmer->PrepareAtHeight(height, preparation);
        }
        {
            LiveWorkUnit trimming(unit, areaType ? kAreaTrimFraction : kTrimFraction);
            kept = trimmer->Trim(FMsArray(points), grids, trimming);
        }
        // A trimmer that answers fewer lists than there are grids has kept nothing of the rest.
        kept.resize(grids.size());
        for (std::size_t i = grids.size(); i-- > 0;) {
            if (!kept[i].empty())
                continue;
            if (areaType &&
                (grids[i].passKind == kMeasuredPassKind || grids[i].passKind == kInnerRacePassKind))
                continue;
            // Emptied, not erased, so that kept[i] still belongs to grids[i] when the frag lists
            // are built.
            grids[i] = TGridC();
            grids[i].passKind = 0;
        }
        // The rebuild drops points that no grid names any more but leaves the number and order of
        // codes in each grid unchanged.
        if (areaType)
            RebuildPointArray(points, grids);
    }

    // Views are taken only now, because the trimming above can replace both the grids and the
    // points.
    const std::vector<FGridC> views = Views(grids);
    const FMsArray pointView(points);
    CEntityKey created = kNoEntity;
    if (areaType) {
        CEntityHolderW<CTessToolpathHorizontalArea> toolpath(
            &database, static_cast<std::uint32_t>(typeNumber), created);
        // The qualified name selects the CTessToolpath version of the call, whatever the derived
        // class declares.
        toolpath->CTessToolpath::SetGeometry(pointView, views);
        toolpath->diameter = diameter;
        toolpath->toolpathNumber = tag;
    } else {
        CEntityHolderW<CTessToolpath> toolpath(&database, static_cast<std::uint32_t>(typeNumber),
                                               created);
        toolpath->SetGeometry(pointView, views);
        toolpath->toolpathNumber = tag;
    }
    // Every kind is committed, so that it is archived and paged like any
    // other toolpath once its frags name it.
    database.GetEntityStore().CommitEntity(created);

    {
        CEntityHolderR<CTessLinearBase> toolpath(&database, created);
        if (trimmer)
            toolpath->BuildFragLists(fragKeys, kept, false);
        else
            toolpath->CreateFrags(fragKeys, false);
    }
    Clear();
    unit.SetProgress(1.0f);
    key = created;
}

// Stores the pass as a boundary of its own, or nothing when it has no length, is degenerate or is
// too small.
void CPipeThinPass::WriteBoundary(CEntityDatabase& database, EntityList& keys, const CString& name,
                                  bool /*horizontal*/, double /*height*/,
                                  double minimumDiameter) const
{
    TMsArray points(true, 0, 0, 0);
    TGridC grid;
    grid.passKind = 13;
    std::uint64_t count = 0;
    if (!WriteGrid(true, 0, grid, points, IsClosed(), count))
        return;
    // Two straight moves, out and back, write start, end, end: three codes.
    if (grid.count == kDegenerateLoopPositions)
        return;
    FGridC loop(grid);
    // The negated comparison also rejects a diameter equal to the minimum, or one that is not a
    // number.
    if (!(MeasureCurveDiameter(FMsArray(points), loop) > minimumDiameter))
        return;
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<CTessBoundary> boundary(&database, kTypeTessBoundary, key);
        boundary->AppendTypedLoop(points, grid);
        CEntityAttributesHolderW attributes(*boundary);
        attributes->SetName(name);
    }
    // The inner block has ended, so the write holders are gone before the commit, and the frag
    // list is made from the committed entity.
    database.GetEntityStore().CommitEntity(key);
    keys.Unite(CreateBoundaryFragList(database, key));
}

void CPipeThinToolpath::WriteBoundaries(CEntityDatabase& database, EntityList& keys,
                                        const CString& name, double minimumDiameter) const
{
    // The passes are written as they stand, so any refinement must come first. One that is skipped
    // does not stop the others, and all boundaries get the same name.
    for (const CPipeThinPass& pass : passes)
        pass.WriteBoundary(database, keys, name, IsHorizontal(), static_cast<float>(height),
                           minimumDiameter);
}
