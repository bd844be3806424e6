/*
 * Turns loops of points into boundary entities and cuts those into frags. Loops come from callers,
 * from the first pass of a linear tessellation, from the segments of a frag or from the extent of
 * a box. Whatever the source, CreateFilledBoundary makes the entity and FillLoop copies the loop
 * into it, flattened to height 0 and renumbered. The order is create, fill, commit, name where
 * there is a name, then cut by CreateBoundaryFragList. Throughout, a code holds the index of its
 * point plus flag bits, and a closed loop ends in a code one past its last point.
 */
#include "Tessellation/TessBoundary.h"

#include <vector>

#include "Core/Exceptions.h"
#include "Core/MessageTable.h"
#include "Core/Messages.h"
#include "Core/ValueList.h"
#include "Database/EntityArchive.h"
#include "Database/EntityAttributes.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Geometry/GridC.h"
#include "Geometry/MsArray.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Machining/Toolpath/FragQueries.h"
#include "Machining/Toolpath/FragIterator.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessellationMessages.h"

namespace {
// Flag nibbles of helical arc centres: clockwise and anticlockwise seen from above.
constexpr std::uint64_t kClockwiseCentre = 0x4000000;
constexpr std::uint64_t kAnticlockwiseCentre = 0x5000000;

// Loop ends closer than this in XY are one point: 1e-6 mm apart.
constexpr double kClosingDistanceSquared = 1e-12;  // mm²

// Everything above the 20-bit point index of a code.
CGridVal WithIndex(const CGridVal& code, std::uint64_t index)
{
    // The OR replaces the index only because UpperBits leaves those bits clear: code 0x4000007
    // with index 3 gives 0x4000003. An index of 2^20 or more would run into the flags.
    return CGridVal::FromCode(code.UpperBits() | index);
}

// The rectangle of a box: (xmin, ymin), (xmin, ymax), (xmax, ymax), (xmax,
// ymin), closed.
void AddRectangleLoop(TMsArray& points, std::vector<CGridVal>& codes, float xmin, float xmax,
                      float ymin, float ymax)
{
    // This order runs clockwise seen from above, the same sense as AddCircleLoop.
    const Cxyz<float> corners[] = {
        {xmin, ymin, 0}, {xmin, ymax, 0}, {xmax, ymax, 0}, {xmax, ymin, 0}};
    for (const Cxyz<float>& corner : corners) {
        // The code goes in before its point, so the count is the index the point is about to get.
        // Four corners give points 0 to 3 and, with the closing code, codes 0 to 4.
        codes.emplace_back(points.PointCount());
        points.AppendPoint(corner);
    }
    codes.emplace_back(points.PointCount());
}

// Four arcs from a plain point through a clockwise centre code to the next.
void AddCircleLoop(TMsArray& points, std::vector<CGridVal>& codes, float cx, float cy, float r)
{
    // Starts east and runs south, west, north. The centre is stored again for each arc so that
    // indices stay consecutive: ends at 0, 2, 4, 6, centres at 1, 3, 5, 7, closing code 8.
    const Cxyz<float> ends[] = {{cx + r, cy, 0}, {cx, cy - r, 0}, {cx - r, cy, 0}, {cx, cy + r, 0}};
    for (const Cxyz<float>& end : ends) {
        codes.emplace_back(points.PointCount());
        points.AppendPoint(end);
        codes.emplace_back(points.PointCount(), CGridVal::kKindClockwiseArc);
        points.AppendPoint({cx, cy, 0});
    }
    codes.emplace_back(points.PointCount());
}

// A flat extent has no width to halve: its centre is its minimum.
float Middle(float lo, float hi)
{
    return lo == hi ? lo : (lo + hi) / 2;
}
}  // namespace

void CTessBoundary::Save(EntityArchive& archive)
{
    // Load reads back in this same order: version, toolpath part, then the flag as a 32-bit
    // integer.
    archive.WriteValue(kClassVersion);
    WriteTessToolpathPart(archive);
    archive.WriteValue(static_cast<std::int32_t>(perpendicular ? 1 : 0));
}

void CTessBoundary::Load(EntityArchive& archive)
{
    ReadClassVersion(archive, {kClassVersion});
    ReadTessToolpathPart(archive);
    // Must follow the toolpath part, so that nothing read there survives in the number.
    toolpathNumber = 0;
    std::int32_t flag = 0;
    archive.ReadValue(flag);
    perpendicular = flag != 0;
}

// Works in local arrays and changes the boundary only from AppendPasses on, so an exception while
// points are read leaves it untouched. readPoint takes a point index, not a position in the grid,
// and hides whether the points are rotated.
template <class PointReader>
void CTessBoundary::FillLoop(const PointReader& readPoint, const FGridC& loopGrid)
{
    // Also guards the unsigned n - 1 below, which would wrap for an empty grid.
    if (!passes.empty() || loopGrid.count == 0)
        ThrowSourceLocationException(kMsgBadInputData);
    FGridC input(loopGrid);
    const std::uint64_t n = input.count;
    MsArray newPoints(true, 0, 0, 0);
    // Renumbered codes run 0, 1, 2, ...: the run form keeps only the codes
    // that carry flags.
    TGridC renumbered;

    const Cxyz<float> first = readPoint(GetGridPoint(input, 0).PointIndex());
    const Cxyz<float> last = readPoint(GetGridPoint(input, n - 1).PointIndex());
    const float dx = first.x - last.x;
    const float dy = first.y - last.y;
    // Height plays no part. Ends 0.001 mm apart give 1e-6 mm², above the limit, and stay open
    // unless the grid is marked closed.
    const bool closes =
        loopGrid.closed || static_cast<double>(dx * dx + dy * dy) < kClosingDistanceSquared;

    // The last position of a closing loop only repeats the start, so it is dropped and made anew
    // below. A rectangle of 5 positions keeps 4 points and gets closing index 4.
    const std::uint64_t kept = closes ? n - 1 : n;
    for (std::uint64_t i = 0; i < kept; ++i) {
        const CGridVal code = GetGridPoint(input, i);
        const Cxyz<float> p = readPoint(code.PointIndex());
        // Takes the index before the point is appended. Codes that shared one source point each
        // get their own copy.
        renumbered.Append(WithIndex(code, newPoints.PointCount()));
        // Height is dropped after readPoint, so a tilting rotation acts on the full point and its
        // result is projected onto XY.
        newPoints.AppendPoint({p.x, p.y, 0.0f});
    }
    // The closing code takes the flags of the first position, not those of the dropped last one.
    if (closes)
        renumbered.Append(WithIndex(GetGridPoint(input, 0), newPoints.PointCount()));
    renumbered.passKind = input.passKind;
    renumbered.closed = closes;
    AppendPasses(newPoints, ToStoredGrid(renumbered));
    ExtendBoxByFirstPass();
}

void CTessBoundary::AppendLoop(const FMsArray& loopPoints, const FGridC& loopGrid)
{
    FillLoop([&](std::uint64_t index) { return loopPoints.Point(index); }, loopGrid);
}

void CTessBoundary::AppendTypedLoop(const TMsArray& loopPoints, const TGridC& loopGrid)
{
    AppendLoop(FMsArray(loopPoints), FGridC(loopGrid));
}

void CTessBoundary::AppendRotatedLoop(const SRotatedPointSource& loopPoints, const FGridC& loopGrid)
{
    FillLoop([&](std::uint64_t index) { return loopPoints.Point(index); }, loopGrid);
}

Cxyz<float> SRotatedPointSource::Point(std::uint64_t index) const
{
    const Cxyz<float> p = points.Point(index);
    Cxyz<double> q{p.x, p.y, overrideHeight ? height : p.z};
    // Skipping the identity returns the coordinates without rounding from the rotation arithmetic.
    if (!IsIdentityQuaternion(rotation))
        q = QuaternionRotate(rotation, q);
    return {static_cast<float>(q.x), static_cast<float>(q.y), static_cast<float>(q.z)};
}

namespace {
// Creates the boundary, fills it while it is held for writing, then commits it.
template <class Fill> CEntityKey CreateFilledBoundary(CEntityDatabase& database, const Fill& fill)
{
    // The inner block ends the write hold before the commit. If fill throws, CommitEntity is not
    // reached.
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<CTessBoundary> boundary(&database, kTypeTessBoundary, key);
        fill(*boundary);
    }
    database.GetEntityStore().CommitEntity(key);
    return key;
}

void NameBoundary(CEntityDatabase& database, CEntityKey key, const CString& name)
{
    // The name belongs to the attributes, so the boundary itself is held only for reading.
    CEntityHolderR<CTessBoundary> boundary(&database, key);
    CEntityAttributesHolderW attributes(*boundary);
    attributes->SetName(name);
}
}  // namespace

CEntityKey CreateBoundaryFromLoop(CEntityDatabase& database, const FMsArray& loopPoints,
                                  const FGridC& loopGrid)
{
    return CreateFilledBoundary(
        database, [&](CTessBoundary& boundary) { boundary.AppendLoop(loopPoints, loopGrid); });
}

CEntityKey CreateBoundaryFromTypedLoop(CEntityDatabase& database, const TMsArray& loopPoints,
                                       const TGridC& loopGrid)
{
    return CreateFilledBoundary(
        database, [&](CTessBoundary& boundary) { boundary.AppendTypedLoop(loopPoints, loopGrid); });
}

CEntityKey CreateRotatedBoundary(CEntityDatabase& database, const SRotatedPointSource& loopPoints,
                                 const FGridC& loopGrid)
{
    return CreateFilledBoundary(database, [&](CTessBoundary& boundary) {
        boundary.AppendRotatedLoop(loopPoints, loopGrid);
    });
}

CEntityKey CreateBoundaryFragFromLoop(CEntityDatabase& database, const FMsArray& loopPoints,
                                      const FGridC& loopGrid)
{
    return CreateBoundaryFrags(database, CreateBoundaryFromLoop(database, loopPoints, loopGrid));
}

CEntityKey ConvertLinearToBoundary(CEntityDatabase& database, CEntityKey sourceKey,
                                   const Quaternion& rotation)
{
    MsArray points;
    GridC firstPass;
    CString name;
    {
        // Points, pass and name are copied out so that the hold on the source ends before the new
        // boundary is created.
        CEntityHolderR<CTessLinearBase> source(&database, sourceKey);
        if (source->passes.empty())
            return kNoEntity;
        points = source->points;
        firstPass = source->passes.front();
        CEntityAttributesHolderR attributes;
        attributes.OpenForEntity(*source);
        name = attributes->name;
    }
    const FMsArray view(points);
    const CEntityKey boundary =
        CreateRotatedBoundary(database, {view, rotation, false, 0}, FGridC(firstPass));
    NameBoundary(database, boundary, name);
    return CreateBoundaryFrags(database, boundary);
}

CEntityKey ConvertFragToBoundary(CEntityDatabase& database, CEntityKey fragKey,
                                 const Quaternion& rotation)
{
    // The frag is evaluated unrotated; the caller's rotation is applied once, when FillLoop reads
    // the points.
    Quaternion identity = IdentityOrientation();
    CFragQueriesHolder frag;
    frag.Assign(CreateEvaluator(database, fragKey, identity, 0));

    TMsArray points(true, 0, 0, 0);
    std::vector<CGridVal> codes;
    const auto append = [&](const Cxyz<double>& p, std::uint64_t flags) {
        codes.push_back(CGridVal::FromCode(points.PointCount() | flags));
        // Here height is dropped before the rotation, which therefore turns points at z = 0.
        points.AppendPoint({static_cast<float>(p.x), static_cast<float>(p.y), 0.0f});
    };
    CFragIterator walk(*frag.Get(), false);
    bool started = false;
    do {
        // In a do-while loop, continue goes to the condition, so walk.Next() still advances past a
        // segment that is not loaded.
        if (!walk.loaded)
            continue;
        // Only the first loaded segment adds its start; later ones add just their end. A line
        // followed by an arc gives start 0, end 1, centre 2 and end 3.
        if (!started)
            append(walk.start, 0);
        started = true;
        // The sense as walked: a clockwise centre read backwards turns anticlockwise.
        if (IsHelicalKind(walk.kind))
            append(walk.centre, walk.IsHelixSegment() ? kClockwiseCentre : kAnticlockwiseCentre);
        append(walk.end, 0);
    } while (walk.Next());

    const bool closed = frag->GetFrag().closed;
    // A closed triangle gives its start and three ends, 4 codes, and passes; a line out and back
    // gives 3 and is refused. This runs before anything is created and ensures codes.back()
    // exists.
    if (codes.size() < (closed ? 4u : 2u))
        return kNoEntity;
    TGridC grid;
    for (const CGridVal& code : codes)
        grid.AppendExplicit(code);
    if (closed) {
        // The last code is a segment end, appended without flags, so the closing code is a plain
        // index.
        grid.AppendExplicit(WithIndex(codes.back(), points.PointCount()));
        grid.closed = true;
    }
    grid.passKind = 2;
    const FMsArray view(points);
    const CEntityKey boundary =
        CreateRotatedBoundary(database, {view, rotation, false, 0}, FGridC(grid));
    NameBoundary(database, boundary, MessageText(kMsgToolpathName));
    return CreateBoundaryFrags(database, boundary);
}

EntityList CreateBoundaryFragList(CEntityDatabase& database, CEntityKey boundaryKey)
{
    EntityList frags(true);
    CEntityHolderR<CTessBoundary> boundary(&database, boundaryKey);
    for (std::size_t pass = 0; pass < boundary->passes.size(); ++pass)
        boundary->CreateFragsForPass(frags, pass, false);
    return frags;
}

CEntityKey CreateBoundaryFrags(CEntityDatabase& database, CEntityKey boundaryKey)
{
    const EntityList frags = CreateBoundaryFragList(database, boundaryKey);
    // The keys ascend, so the front is the smallest; an empty list has no front and is tested
    // first.
    return frags.IsEmpty() ? kNoEntity : frags.Elements().front();
}

CEntityKey CreateBoxBoundary(CEntityDatabase& database, const FloatBox& box, bool circle)
{
    TMsArray points(true, 0, 0, 0);
    std::vector<CGridVal> codes;
    if (!circle) {
        AddRectangleLoop(points, codes, box.xmin, box.xmax, box.ymin, box.ymax);
    } else {
        const float width = box.xmax - box.xmin;
        const float height = box.ymax - box.ymin;
        // A box from (0, 0) to (10, 4) gives r = 2 about (5, 2), with arc ends (7, 2), (5, 0), (3,
        // 2) and (5, 4).
        const float r = (width < height ? width : height) / 2;
        const float cx = Middle(box.xmin, box.xmax);
        const float cy = Middle(box.ymin, box.ymax);
        // A box flat in X or Y has no circle. It becomes a rectangle with all four corners at the
        // centre, so the loop still has its 5 codes.
        if (r != 0)
            AddCircleLoop(points, codes, cx, cy, r);
        else
            AddRectangleLoop(points, codes, cx, cx, cy, cy);
    }
    TGridC grid;
    for (const CGridVal& code : codes)
        grid.AppendExplicit(code);
    grid.passKind = 2;
    grid.closed = true;
    return CreateBoundaryFrags(database, CreateBoundaryFromTypedLoop(database, points, grid));
}
