/*
 * Turns a stream of tool moves into stored toolpath entities. Each append puts a grid code and a
 * float point into working arrays, the code naming the point by its index. Moves carry a kind and
 * an index, and when that pair changes the pending pass is written to the database, its frags are
 * united into the caller's set, and the next pass opens with a copy of the position where the last
 * one stopped. Arcs go in either as centre and end entries or as chords. Tool axes run in a
 * parallel array that is stored only when it has as many points as the positions.
 */
#include "Machining/Toolpath/CreateMachining.h"

#include <algorithm>
#include <cmath>

#include "Core/Exceptions.h"
#include "Core/MathConstants.h"
#include "Core/Messages.h"
#include "Core/ValueList.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Geometry/ArcSpan3D.h"
#include "Geometry/PointFunctions.h"
#include "Machining/Toolpath/FragGridBounds.h"
#include "Machining/Toolpath/HorizontalLoopFinish.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessLinear.h"
#include "Tessellation/TessToolpathKinds.h"

namespace {

// Ends this near (mm) to their centre's height on both sides still make one
// vertical-arc entry, of the kind of the larger excursion.
constexpr double kVerticalArcCrossing = 0.002;
// A change of height along the arc axis (mm) beyond float noise makes an arc
// a helix.
constexpr double kHelicalHeightChange = 5e-5;

// These sit in bits 24 to 27 of a code, just below the four move flag bits that MoveFlagsOf keeps.
// The nibble goes on the entry of the arc's centre, and the entry after it, with nibble 0, is the
// arc's end.
constexpr std::int32_t kClockwiseNibble = 0x4000000;
constexpr std::int32_t kAnticlockwiseNibble = 0x5000000;
constexpr std::int32_t kUpperVerticalNibble = 0x6000000;
constexpr std::int32_t kLowerVerticalNibble = 0x7000000;

bool IsFinite(const Cxyz<double>& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// A move that brings a NaN or infinite value would put it into the stored
// floats and every box and walk built on them.
void RequireFinite(const Cxyz<double>& p, const char* file = __builtin_FILE(),
                   int line = __builtin_LINE())
{
    // The file and line defaults are evaluated at the call, so the exception names the caller's
    // line and not this one.
    if (!IsFinite(p))
        ThrowSourceLocationException(kMsgBadInputData, file, line);
}

// Passes the caller's file and line on to each check, so a bad arc is reported where the move was
// added. It runs before any flush or append, so a rejected arc leaves the pending pass as it was.
void RequireArc(const Cxyz<double>& end, const Cxyz<double>& centre, double radius,
                const Cxyz<double>& axis, const char* file = __builtin_FILE(),
                int line = __builtin_LINE())
{
    RequireFinite(end, file, line);
    RequireFinite(centre, file, line);
    RequireFinite(axis, file, line);
    if (!std::isfinite(radius))
        ThrowSourceLocationException(kMsgBadInputData, file, line);
}

Cxyz<float> ToFloat(const Cxyz<double>& p)
{
    return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}

Cxyz<double> ToDouble(const Cxyz<float>& p)
{
    return {p.x, p.y, p.z};
}

// Keeps bits 28 to 31 and drops the arc nibble and the point index, so that the flags can be put
// on a different point.
std::uint32_t MoveFlagsOf(const CGridVal& code)
{
    return static_cast<std::uint32_t>((code.code >> 28) & 0xF) << 28;
}

// The point at fraction t of a whole turn about the axis, counterclockwise as
// ArcSpan3D turns, climbing from the start's height to the end's.
Cxyz<double> FullTurnPoint(const Cxyz<double>& start, const Cxyz<double>& centre,
                           const Cxyz<double>& end, const Cxyz<double>& axis, bool helical,
                           double t)
{
    const double startHeight = Dot(start - centre, axis);
    const double endHeight = helical ? Dot(end - centre, axis) : startHeight;
    // Without the part along the axis, the radial vector turns in the arc's plane and the climb is
    // added separately below.
    const Cxyz<double> radial = start - centre - axis * startHeight;
    const double angle = TwoPi * t;
    // With the axis at +z and a radial of (1, 0, 0), the cross product is (0, -1, 0), so t = 0.25
    // gives (0, 1, 0), a quarter turn counterclockwise.
    return centre + radial * std::cos(angle) - Cross(radial, axis) * std::sin(angle) +
           axis * ((1 - t) * startHeight + t * endHeight);
}
}  // namespace

// Returns false when the ends lie clearly on both sides of the centre's height, as with -3 and 3,
// since one upper or lower entry cannot describe that arc; upper is then left untouched. Heights
// of -0.001 and 5 pass as upper, and -1 and -4 as lower. Ends level with the centre count as
// upper.
bool ClassifyVerticalArc(const Cxyz<double>& start, const Cxyz<double>& centre,
                         const Cxyz<double>& end, bool& upper)
{
    const double dS = start.z - centre.z;
    const double dE = end.z - centre.z;
    const double lo = std::min(dS, dE);
    const double hi = std::max(dS, dE);
    const bool opposite = (dS < 0 && dE > 0) || (dS > 0 && dE < 0);
    if (opposite && lo < -kVerticalArcCrossing && hi > kVerticalArcCrossing)
        return false;
    upper = std::abs(hi) >= std::abs(lo);
    return true;
}

// The database and both lists are held by reference and written to as late as the destructor, so
// they must outlive the builder.
CCreateMachining::CCreateMachining(CEntityDatabase& db, double chordTolerance,
                                   EntityList& toolpaths, EntityList& frags, bool isPlanar,
                                   const Cxy<double>& direction, double offset)
    : database(db), toolpathList(toolpaths), fragSet(frags), tolerance(chordTolerance),
      gridKind(isPlanar ? kPlanarGridKind : kPassGridKind), planar(isPlanar),
      planeDirection(direction), planeOffset(offset)
{
    ResetPass(0, -1);
}

CCreateMachining::~CCreateMachining()
{
    try {
        FlushPass(0, -1);
    } catch (...) {
        // Nothing may leave a destructor; a caller that needs the failure
        // flushes before it lets the builder go.
    }
}

// True only when a toolpath was really stored, which tells the caller to open the new pass with a
// continuation point. Asking for the pair already current does nothing, so consecutive moves of
// one kind and index gather in one pass.
bool CCreateMachining::FlushPass(std::int32_t kind, std::int32_t index)
{
    if (kind == currentKind && index == currentIndex)
        return false;
    return WritePendingPass(kind, index);
}

void CCreateMachining::AddMove(const Cxyz<double>& point, std::int32_t kind, bool draw,
                               std::int32_t index, double feedFactor)
{
    RequireFinite(point);
    if (FlushPass(kind, index))
        AppendContinuation(false);
    AppendCode(point, 0, draw ? 0 : kNoDrawFlag, feedFactor);
}

void CCreateMachining::AddChordedArc(const Cxyz<double>& end, const Cxyz<double>& centre,
                                     double radius, const Cxyz<double>& axis, std::int32_t kind,
                                     bool draw, std::int32_t index)
{
    RequireArc(end, centre, radius, axis);
    // Without a chord height there is no bound on the chord count.
    if (!(tolerance > 0))
        ThrowSourceLocationException(kMsgBadInputData);
    // The tolerance is checked before this flush, so a refused arc does not split the pass.
    if (FlushPass(kind, index))
        AppendContinuation(false);
    AppendChords(end, centre, radius, axis, draw);
}

void CCreateMachining::AddCircularMove(const Cxyz<double>& end, const Cxyz<double>& centre,
                                       double radius, const Cxyz<double>& axis, std::int32_t kind,
                                       bool draw, std::int32_t index, double feedFactor)
{
    RequireArc(end, centre, radius, axis);
    if (FlushPass(kind, index))
        AppendContinuation(false);
    // IsHelical reads the last stored point, so it has to be called after the flush and
    // continuation have put the new pass's start in place.
    AppendHelixPieces(end, centre, radius, axis, IsHelical(end, axis), draw, feedFactor);
}

// Splits the arc into pieces of at most a quarter turn, each a centre entry followed by an end
// entry. A sweep of 200 degrees gives pieces ending at 90, 180 and 200 degrees, that is six
// entries.
void CCreateMachining::AppendHelixPieces(const Cxyz<double>& end, const Cxyz<double>& centre,
                                         double radius, const Cxyz<double>& axis, bool helical,
                                         bool draw, double feedFactor)
{
    RequireArc(end, centre, radius, axis);
    const Cxyz<double> start = LastPoint();
    const ArcSpan3D span(start, centre, end, radius, axis, !helical);
    // The comparison is exact: only an axis whose z is -1 gets the clockwise nibble, and every
    // other axis the anticlockwise one.
    const std::int32_t nibble = axis.z == -1 ? kClockwiseNibble : kAnticlockwiseNibble;
    const std::uint32_t flags = draw ? 0 : kNoDrawFlag;
    double sweep = span.Sweep();
    // An end on the start's own radius is a whole turn, not an arc of nothing.
    const double startHeight = helical ? Dot(start - centre, axis) : 0.0;
    const double endHeight = helical ? Dot(end - centre, axis) : 0.0;
    // The heights along the axis are taken out first, so a helix ending straight above its start
    // is still seen as a whole turn. A start on the axis itself gives a zero product and does not
    // count as one.
    const bool fullTurn = !(sweep > 0) && Dot(start - centre - axis * startHeight,
                                              end - centre - axis * endHeight) > 0;
    if (fullTurn)
        sweep = TwoPi;
    if (!(sweep > 0))
        return;
    double reached = 0;
    do {
        reached = std::min(reached + HalfPi, sweep);
        Cxyz<double> pieceEnd = end;
        // The last piece keeps the caller's end as given, so rounding in the span cannot shift
        // where the arc finishes. A whole turn needs FullTurnPoint because the span itself has no
        // sweep to divide.
        if (reached < sweep)
            pieceEnd = fullTurn ? FullTurnPoint(start, centre, end, axis, helical, reached / sweep)
                                : span.PointAtParameter(reached / sweep);
        AppendCode(centre, nibble, 0, feedFactor);
        AppendCode(pieceEnd, 0, flags, feedFactor);
    } while (reached < sweep);
}

void CCreateMachining::AddVerticalArc(const Cxyz<double>& end, const Cxyz<double>& centre,
                                      double radius, const Cxyz<double>& axis, std::int32_t kind,
                                      std::int32_t index)
{
    RequireArc(end, centre, radius, axis);
    bool upper = true;
    // Classified before any flush, because AddChordedArc makes its own flush and continuation when
    // the arc has to be cut into chords.
    if (!ClassifyVerticalArc(LastPoint(), centre, end, upper)) {
        AddChordedArc(end, centre, radius, axis, kind, true, index);
        return;
    }
    if (FlushPass(kind, index))
        AppendContinuation(false);
    AppendCode(centre, upper ? kUpperVerticalNibble : kLowerVerticalNibble, 0, 1.0);
    AppendCode(end, 0, 0, 1.0);
}

void CCreateMachining::AddMoveWithAxis(const Cxyz<double>& point, const Cxyz<double>& toolAxis,
                                       std::int32_t kind, std::int32_t index)
{
    RequireFinite(point);
    RequireFinite(toolAxis);
    if (FlushPass(kind, index))
        AppendContinuation(true);
    AppendCode(point, 0, 0, 1.0);
    // One axis is added for each position. A move without an axis in the same pass makes the
    // counts differ, and the axes are then not stored at all.
    toolAxes.AppendPoint(ToFloat(toolAxis));
}

void CCreateMachining::AddArcWithAxis(const Cxyz<double>& end, const Cxyz<double>& centre,
                                      double radius, const Cxyz<double>& arcAxis,
                                      const Cxyz<double>& endToolAxis, std::int32_t kind,
                                      std::int32_t index)
{
    RequireArc(end, centre, radius, arcAxis);
    RequireFinite(endToolAxis);
    if (!(tolerance > 0))
        ThrowSourceLocationException(kMsgBadInputData);
    if (FlushPass(kind, index))
        AppendContinuation(true);
    AppendAxisChords(end, centre, radius, arcAxis, endToolAxis, false);
}

// Differs from AddArcWithAxis in turning the span as a helix whatever the heights of its ends, and
// in always using index -1.
void CCreateMachining::AddHelixWithAxis(const Cxyz<double>& end, const Cxyz<double>& centre,
                                        double radius, const Cxyz<double>& arcAxis,
                                        const Cxyz<double>& endToolAxis, std::int32_t kind)
{
    RequireArc(end, centre, radius, arcAxis);
    RequireFinite(endToolAxis);
    if (!(tolerance > 0))
        ThrowSourceLocationException(kMsgBadInputData);
    if (FlushPass(kind, -1))
        AppendContinuation(true);
    AppendAxisChords(end, centre, radius, arcAxis, endToolAxis, true);
}

// Closes the pending grid and moves it to the finished ones. When the last point equals the first,
// the grid is marked closed and the repeated point is dropped.
void CCreateMachining::EndFrag()
{
    if (pendingGrid.count == 0)
        return;
    FGridC view(pendingGrid);
    // A single position cannot close on itself: its point is the only one.
    if (positions.PointCount() != 0 && pendingGrid.count > 1) {
        const Cxyz<float> first = positions.Point(GetGridPoint(view, 0).PointIndex());
        const Cxyz<float> last =
            positions.Point(GetGridPoint(view, pendingGrid.count - 1).PointIndex());
        if (PointsEqual(last, first)) {
            pendingGrid.closed = true;
            // Compared before the position is removed; afterwards the counts would differ by one
            // and the matching axis would be left behind.
            const bool withAxes = positions.PointCount() == toolAxes.PointCount();
            positions.RemoveLastPoint();
            if (withAxes)
                toolAxes.RemoveLastPoint();
            view = FGridC(pendingGrid);
        }
    }
    FloatBox gridBox = EmptyFloatRange();
    ExtendBoxByFragGrid(gridBox, FMsArray(positions), view, true);
    box.Merge(gridBox);
    grids.push_back(ToStoredGrid(pendingGrid));
    const CGridVal lastCode = GetGridPoint(view, pendingGrid.count - 1);
    // Read before the pending grid is replaced, since AppendContinuation gives this feed factor
    // and these flags to the first point of the next pass.
    lastFeedFactor = lastCode.Factor();
    lastMoveFlags = MoveFlagsOf(lastCode);
    pendingGrid = TGridC();
    pendingGrid.passKind = gridKind;
}

// Positions are not cleared, so the grids of one pass share a single point array and their indices
// run on. EndFrag prepares the next grid with the old kind, hence the second preparation here.
void CCreateMachining::StartFrag(std::int32_t newGridKind)
{
    EndFrag();
    gridKind = newGridKind;
    pendingGrid = TGridC();
    pendingGrid.passKind = gridKind;
}

void CCreateMachining::SetPlane(const Cxy<double>& direction, double offset)
{
    // Also at the same offset: the array is replaced, so nothing may be left
    // pending in it.
    FlushPass(0, -1);
    planar = true;
    planeDirection = direction;
    planeOffset = offset;
    // What a flush did not write (a pass of one position, or moves of the
    // pair a flush leaves alone) goes with its codes, never without them.
    ResetPass(currentKind, currentIndex);
}

// The height is measured along the axis from the last stored point. With a z axis, going from 10
// to 10.00004 is flat, while 10 to 10.0001 is a helix.
bool CCreateMachining::IsHelical(const Cxyz<double>& end, const Cxyz<double>& axis) const
{
    return std::abs(Dot(axis, LastPoint()) - Dot(axis, end)) > kHelicalHeightChange;
}

bool CCreateMachining::WritePendingPass(std::int32_t kind, std::int32_t index)
{
    // A single position makes no move, so it is discarded, and the false result keeps the caller
    // from adding a continuation.
    if (positions.PointCount() < 2) {
        ResetPass(kind, index);
        return false;
    }
    EndFrag();
    std::vector<std::uint64_t> reversed;
    CEntityKey key = kNoEntity;
    {
        // The write holder's scope ends before the entity is committed and opened again for
        // reading.
        CEntityHolderW<CTessToolpath> toolpath(&database, static_cast<std::uint32_t>(currentKind),
                                               key);
        StoreInto(*toolpath, reversed);
    }
    database.GetEntityStore().CommitEntity(key);
    toolpathList.Add(key);
    {
        const bool withAxes = positions.PointCount() == toolAxes.PointCount();
        CEntityHolderR<CTessToolpath> toolpath(&database, key);
        EntityList frags;
        for (std::size_t pass = 0; pass < toolpath->passes.size(); ++pass)
            toolpath->CreateFragsForPass(frags, pass, false);
        // The loops turned round in StoreInto are recorded in the list, so that their frags can be
        // brought into line before they join the caller's set.
        ReverseFragsOfReversedLoops(reversed, frags);
        fragSet.Unite(frags);

        // Where the next pass continues: the first point of a closed toolpath.
        const bool closed = toolpath->IsClosed();
        const GridC& pass = closed ? toolpath->passes.front() : toolpath->passes.back();
        FGridC view(pass);
        const std::uint64_t pointIndex =
            GetGridPoint(view, closed ? 0 : view.count - 1).PointIndex();
        lastPosition = toolpath->points.Point(pointIndex);
        if (withAxes)
            lastAxis = toolpath->toolAxes.Point(pointIndex);
    }
    // Comes last because the steps above still need the current kind and the two point counts.
    ResetPass(kind, index);
    return true;
}

void CCreateMachining::StoreInto(CTessToolpath& toolpath, std::vector<std::uint64_t>& reversed)
{
    if (currentIndex != -1)
        if (auto* external = dynamic_cast<CExternalToolpath*>(&toolpath))
            external->moveClass = currentIndex;
    if (auto* area = dynamic_cast<CTessToolpathHorizontalArea*>(&toolpath)) {
        // Diameter and pairs see the loops as the moves gave them.
        area->diameter = MeasureLargestLoopDiameter();
        BuildLoopOrderPairs(*this, area->passPairs);
        // Works on the grids while this object still holds them, so it must come before they are
        // moved into the toolpath.
        NormaliseLoopDirections(reversed);
    }
    StoreWorkingPoints(toolpath.points, positions);
    toolpath.toolpathNumber = toolpathCounter++;
    // The pass is reset after the store, so its grids move into the toolpath.
    toolpath.passes = std::move(grids);
    toolpath.box = box;
    if (positions.PointCount() == toolAxes.PointCount())
        StoreWorkingPoints(toolpath.toolAxes, toolAxes);
}

// Leaves the last position, axis, feed factor and flags alone, because the continuation is
// appended after the reset. The grid kind and the plane also carry over.
void CCreateMachining::ResetPass(std::int32_t kind, std::int32_t index)
{
    pendingGrid = TGridC();
    pendingGrid.passKind = gridKind;
    grids.clear();
    positions = TMsArray(planar, planeDirection.x, planeDirection.y, planeOffset);
    toolAxes = TMsArray();
    box = EmptyFloatRange();
    currentKind = kind;
    currentIndex = index;
}

void CCreateMachining::AppendCode(const Cxyz<double>& point, std::int32_t nibbleBits,
                                  std::uint32_t moveFlags, double feedFactor)
{
    // The code is made first: a pass beyond the points a code can name fails
    // before its point is stored.
    CGridVal code(positions.PointCount(), nibbleBits, 0, feedFactor);
    code.code |= moveFlags;
    // Code and point are appended together, which keeps each code's index equal to its point's
    // place in the array.
    pendingGrid.Append(code);
    positions.AppendPoint(ToFloat(point));
}

void CCreateMachining::AppendContinuation(bool withAxis)
{
    // Nibble 0 makes this a plain position even when the previous pass ended with an arc.
    AppendCode(ToDouble(lastPosition), 0, lastMoveFlags, lastFeedFactor);
    if (withAxis)
        toolAxes.AppendPoint(lastAxis);
}

Cxyz<double> CCreateMachining::LastPoint() const
{
    // Every arc starts where the pass stands; without a position there is no
    // start to turn from.
    const std::size_t count = positions.PointCount();
    if (count == 0)
        ThrowSourceLocationException(kMsgBadInputData);
    // This is the stored float widened again, so an arc starts exactly where the pass stands and
    // not at the double the caller once gave.
    return ToDouble(positions.Point(count - 1));
}

void CCreateMachining::AppendChords(const Cxyz<double>& end, const Cxyz<double>& centre,
                                    double radius, const Cxyz<double>& axis, bool draw)
{
    const ArcSpan3D span(LastPoint(), centre, end, radius, axis, !IsHelical(end, axis));
    const int chords = span.SegmentCount(tolerance);
    const std::uint32_t flags = draw ? 0 : kNoDrawFlag;
    // Four chords give points at 0.25, 0.5 and 0.75, and the end is then added as given. With one
    // chord the loop does not run and only the end is added.
    for (int i = 1; i < chords; ++i)
        AppendCode(span.PointAtParameter(double(i) / chords), 0, flags, 1.0);
    AppendCode(end, 0, flags, 1.0);
}

void CCreateMachining::AppendAxisChords(const Cxyz<double>& end, const Cxyz<double>& centre,
                                        double radius, const Cxyz<double>& arcAxis,
                                        const Cxyz<double>& endToolAxis, bool helical)
{
    // The blend starts from the axis the pass stands on.
    if (toolAxes.PointCount() == 0)
        ThrowSourceLocationException(kMsgBadInputData);
    const Cxyz<double> startAxis = ToDouble(toolAxes.Point(toolAxes.PointCount() - 1));
    const ArcSpan3D span(LastPoint(), centre, end, radius, arcAxis, !helical);
    const int chords = span.SegmentCount(tolerance);
    for (int i = 1; i < chords; ++i) {
        const double a = double(i) / chords;
        // A straight blend is shorter than a unit vector between its ends: halfway from (0, 0, 1)
        // to (1, 0, 0) it is (0.5, 0, 0.5), scaled to about (0.707, 0, 0.707). Opposite axes
        // cancel at the middle, and the length test avoids dividing by zero there.
        Cxyz<double> axis = startAxis * (1 - a) + endToolAxis * a;
        const double length = Length(axis);
        if (length != 0)
            axis = axis / length;
        AppendCode(span.PointAtParameter(a), 0, 0, 1.0);
        toolAxes.AppendPoint(ToFloat(axis));
    }
    AppendCode(end, 0, 0, 1.0);
    // The end axis is stored as the caller gave it, without scaling, and the next blend starts
    // from it.
    toolAxes.AppendPoint(ToFloat(endToolAxis));
}
