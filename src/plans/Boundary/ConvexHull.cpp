/*
 * Gathers the XY points of curves, boundaries and frags and writes their convex hull as a new
 * boundary. BuildConvexHullBoundary drives the work: it gathers the points, refuses non-finite
 * ones, lets CConvexHull sort and prune them, and takes the result as a grid of indices into the
 * same point list. That list must therefore keep its order and stay alive until the boundary is
 * written. An arc flag raised while gathering selects between output through arc fitting and a
 * plain polygon.
 */
#include "plans/Boundary/ConvexHull.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Core/Exceptions.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/Messages.h"
#include "Database/EntityAttributes.h"
#include "Database/EntityStore.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Geometry/GridC.h"
#include "Geometry/MsArray.h"
#include "Machining/Toolpath/FragIterator.h"
#include "Machining/Toolpath/FragQueries.h"
#include "Machining/Toolpath/PipeThinToolpath.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessBoundary.h"
#include "Tessellation/TessSimpleCurve.h"

namespace {
constexpr double kTwoPi = 2 * std::numbers::pi;
// The chord height that sets how densely arcs are sampled.
constexpr double kArcChordHeight = 0.005;  // mm
constexpr const char* kConvexHullName = "Convex Hull";

// An empty list counts as finite, so members that yield no points are not refused here.
bool AllFinite(const HullPointList& points)
{
    return std::all_of(points.begin(), points.end(), [](const Cxy<double>& p) {
        return std::isfinite(p.x) && std::isfinite(p.y);
    });
}

// Arc fitting of the hull polygon: lines and arcs within 0.0052, corners of
// 6 degrees kept, straight runs within 0.0001 radian preferred.
CPipeThinSettings HullThinSettings()
{
    CPipeThinSettings settings;
    settings.mode = 2;
    settings.tolerance = 0.0052;
    // The limit is stored as a cosine, about 0.9945 for 6 degrees, so a smaller angle means a
    // larger value.
    settings.minCosine = std::cos(6.0 * std::numbers::pi / 180.0);
    settings.value3 = 0.001;
    settings.maxLength = -1.0;
    settings.snapToPieceEnds = true;
    // The angle is rounded to float before the cosine and sine are taken, so both limits come from
    // the same slightly rounded value. They are about 0.999999995 and 0.0001.
    const double straight = static_cast<float>(0.0001);
    settings.cornerCosine = std::cos(straight);
    settings.turnLimit = std::sin(straight);
    return settings;
}

// Sets one field and leaves the rest at the defaults of CPipeThinSettings. A cosine of 1
// corresponds to an angle of zero.
CPipeThinSettings PlainThinSettings()
{
    CPipeThinSettings settings;
    settings.cornerCosine = 1.0;
    return settings;
}

Cxy<double> XY(const Cxyz<float>& p)
{
    return {p.x, p.y};
}

// Walks the grid codes of each pass, which index into the shared point array. An arc is stored as
// a centre entry between its start and end entries. For start, centre, end, the loop adds the
// start, then the interior points in place of the centre, and the block after it adds the end.
void GatherLinear(const CTessLinearBase& linear, HullPointList& points, bool& arcs)
{
    const FMsArray array(linear.points);
    for (const GridC& pass : linear.passes) {
        FGridC grid(pass);
        const std::uint64_t n = grid.count;
        auto pointOf = [&](std::uint64_t position) {
            return array.Point(GetGridPoint(grid, position).PointIndex());
        };
        if (n >= 2) {
            // The loop stops one short of the last entry, so reading k + 1 stays within the pass.
            for (std::uint64_t k = 0; k + 1 < n; ++k) {
                const CGridVal code = GetGridPoint(grid, k);
                // A centre needs an entry before it as the arc's start, hence the test on k.
                if (code.IsPlanarArcCentre() && k > 0) {
                    arcs = true;
                    AddArcInteriorPoints(points, XY(pointOf(k - 1)), XY(pointOf(k)),
                                         XY(pointOf(k + 1)), code.Kind() == 4);
                } else {
                    points.push_back(XY(pointOf(k)));
                }
            }
        }
        if (n >= 1) {
            const Cxyz<float> last = pointOf(n - 1);
            const Cxyz<float> first = pointOf(0);
            // A closed pass repeats its first point at the end, and the repeat is left out. All
            // three coordinates are compared, so a pass that returns to the same XY at another
            // height still adds its last point.
            if (!(last.x == first.x && last.y == first.y && last.z == first.z))
                points.push_back(XY(last));
        }
    }
}

void GatherFrag(CEntityDatabase& database, CEntityKey key, HullPointList& points, bool& arcs)
{
    Quaternion identity{0, 0, 0, 1};
    CFragQueriesHolder frag;
    frag.Assign(CreateEvaluator(database, key, identity, 0));
    // In a closed frag the last segment ends where the first one starts, so the start is left out
    // and arrives as that end point.
    const bool skipFirst = frag->GetFrag().closed;
    CFragIterator walk(*frag.Get(), false);
    bool first = true;
    do {
        // In a do-while loop, continue goes to the walk.Next() test, so the walk still advances.
        // The first flag stays set until a loaded segment is met.
        if (!walk.loaded)
            continue;
        if (first && !skipFirst)
            points.push_back({walk.start.x, walk.start.y});
        first = false;
        if (IsHelicalKind(walk.kind)) {
            arcs = true;
            AddArcInteriorPoints(points, {walk.start.x, walk.start.y},
                                 {walk.centre.x, walk.centre.y}, {walk.end.x, walk.end.y},
                                 walk.IsHelixSegment());
        }
        // Each segment adds only its end, since the next one starts there; only the first segment
        // may add its start.
        points.push_back({walk.end.x, walk.end.y});
    } while (walk.Next());
}
}  // namespace

// The hull keeps the address of the point list, so the list must outlive it. The count may not
// exceed the list's size and must fit the 32-bit index. The centroid has to be computed first,
// because the angles are measured from it.
CConvexHull::CConvexHull(const HullPointList& points, std::size_t count)
    : m_points(&points), m_count(count)
{
    ComputeCentroid();
    for (std::size_t i = 0; i < m_count; ++i) {
        const Cxy<double> d{points[i].x - m_centroid.x, points[i].y - m_centroid.y};
        double l = std::hypot(d.x, d.y);
        // A point exactly on the centroid has no direction; a length of 1 avoids dividing zero by
        // zero and gives it the angle 0.
        if (l == 0)
            l = 1;
        double angle = std::atan2(d.y / l, d.x / l);
        // atan2 answers from -pi to pi, so negative angles move up one turn: a point straight
        // below the centroid goes from -pi/2 to 3 pi/2.
        if (angle < 0)
            angle += kTwoPi;
        else if (angle >= kTwoPi)
            angle -= kTwoPi;
        push_back({static_cast<std::int32_t>(i), angle});
    }
    // std::list's sort is stable: equal angles keep ascending index order.
    sort([](const CIndexArg& a, const CIndexArg& b) { return a.angle < b.angle; });
    RemoveConcaveVertices();
}

void CConvexHull::ComputeCentroid()
{
    double x = 0, y = 0;
    for (std::size_t i = 0; i < m_count; ++i) {
        x += (*m_points)[i].x;
        y += (*m_points)[i].y;
    }
    if (m_count > 0)
        m_centroid = {x / static_cast<double>(m_count), y / static_cast<double>(m_count)};
}

// Slides a window of three neighbouring vertices round the list as a ring and drops the middle one
// unless the path turns left there. From (0,0) through (1,0) to (1,1) the cross product is 1 and
// the middle stays; with (2,0) as the third point it is 0 and the middle goes.
void CConvexHull::RemoveConcaveVertices()
{
    m_leftTurn = false;
    if (size() < 3)
        return;
    auto advance = [this](iterator it, bool& wrapped) {
        ++it;
        if (it == end()) {
            it = begin();
            wrapped = true;
        }
        return it;
    };
    iterator previous = begin();
    iterator current = std::next(previous);
    iterator next = std::next(current);
    // Starts true so that the first wrap cannot end the walk: at that point the last vertex and
    // the first have not yet been tested as the middle one.
    bool removed = true;
    while (size() >= 3) {
        const Cxy<double>& p = (*m_points)[static_cast<std::size_t>(previous->index)];
        const Cxy<double>& c = (*m_points)[static_cast<std::size_t>(current->index)];
        const Cxy<double>& n = (*m_points)[static_cast<std::size_t>(next->index)];
        const Cxy<double> u{c.x - p.x, c.y - p.y};
        const Cxy<double> v{n.x - c.x, n.y - c.y};
        const double cross = u.x * v.y - u.y * v.x;
        const bool uZero = u.x == 0 && u.y == 0;
        const bool vZero = v.x == 0 && v.y == 0;
        bool wrapped = false;
        if (cross > 0 && !uZero && !vZero) {
            previous = current;
            current = next;
            next = advance(next, wrapped);
            m_leftTurn = true;
        } else {
            // Erasing from a list leaves the other iterators valid. The previous vertex stays in
            // place, and whether it still turns left after this removal is tested on a later lap.
            erase(current);
            current = next;
            next = advance(next, wrapped);
            if (current == previous)  // two left: no polygon
                break;
            removed = true;
        }
        if (wrapped) {
            // A lap without removals means the ring is settled. If no left turn has been seen at
            // all, further laps are pointless.
            if (!removed || !m_leftTurn)
                break;
            removed = false;
        }
    }
    // Fewer than three vertices left bound nothing.
    if (size() < 3)
        m_leftTurn = false;
}

void CConvexHull::ToGrid(TGridC& grid) const
{
    std::vector<CGridVal> codes;
    if (m_leftTurn) {
        for (const CIndexArg& vertex : *this)
            codes.emplace_back(static_cast<std::uint64_t>(vertex.index));
        // The first code is repeated to close the loop, so vertices 4, 0, 7 give 4, 0, 7, 4. The
        // list cannot be empty here, because m_leftTurn is only left set with three or more
        // vertices.
        codes.push_back(codes.front());
    }
    grid = codes.empty() ? TGridC() : TGridC(codes.data(), codes.size());
}

void AddArcInteriorPoints(HullPointList& points, const Cxy<double>& start,
                          const Cxy<double>& centre, const Cxy<double>& end, bool clockwise)
{
    const double r = std::hypot(start.x - centre.x, start.y - centre.y);
    const double h = kArcChordHeight;
    // The angle over which a chord stays within h of the arc.
    const double step =
        h < r ? 2 * std::atan2(std::sqrt(r * r - (r - h) * (r - h)), r - h) : std::numbers::pi / 2;
    const double a0 = std::atan2(start.y - centre.y, start.x - centre.x);
    const double a1 = std::atan2(end.y - centre.y, end.x - centre.x);
    double sweep = clockwise ? a0 - a1 : a1 - a0;
    // Brings the sweep into one turn. Counter-clockwise from 170 to -170 degrees the difference is
    // -340, which becomes 20.
    sweep = std::fmod(sweep, kTwoPi);
    if (sweep < 0)
        sweep += kTwoPi;
    // A quarter turn at radius 10 holds 24 whole steps. Dividing the sweep by 25 then spaces the
    // points evenly and no wider than one step.
    const auto n = static_cast<std::int64_t>(std::floor(sweep / step));
    const double sense = clockwise ? -1.0 : 1.0;
    for (std::int64_t k = n; k >= 1; --k) {
        const double angle =
            a0 + sense * sweep * static_cast<double>(k) / static_cast<double>(n + 1);
        points.push_back({centre.x + r * std::cos(angle), centre.y + r * std::sin(angle)});
    }
}

// The arcs flag is only ever raised here, never cleared, so the caller must start it at false.
void GatherHullPoints(CEntityDatabase& database, const EntityList& members, HullPointList& points,
                      bool& arcs)
{
    for (const CEntityKey key : members.Elements()) {
        const std::int32_t type = database.GetEntityStore().GetEntityType(key);
        if (type == kTypeTessBoundary || type == kTypeTessSimpleCurve) {
            CEntityHolderR<CTessLinearBase> linear(&database, key);
            GatherLinear(*linear, points, arcs);
        } else if (type == kTypeToolpathFrag) {
            GatherFrag(database, key, points, arcs);
        }
    }
}

void FailBadInputData(CEntityDatabase& database, const char* file, int line)
{
    CLogFilePtr(kLogError, &database).AppendString(MessageText(kMsgBadInputData));
    ThrowSourceLocationException(kMsgBadInputData, file, line);
}

// Gathers the points just to test them and discards the list. The file and line are passed on so
// that the exception names this function's caller.
void RefuseNonFinitePoints(CEntityDatabase& database, const EntityList& members, const char* file,
                           int line)
{
    HullPointList points;
    bool arcs = false;
    GatherHullPoints(database, members, points, arcs);
    if (!AllFinite(points))
        FailBadInputData(database, file, line);
}

CEntityKey BuildConvexHullBoundary(CEntityDatabase& database, const EntityList& members)
{
    if (members.IsEmpty())
        return kNoEntity;
    HullPointList points;
    bool arcs = false;
    GatherHullPoints(database, members, points, arcs);
    if (!AllFinite(points))
        FailBadInputData(database);
    // A quick exit that counts repeated points too: three copies of one point pass it and end at
    // the empty grid below.
    if (points.size() < 3)
        return kNoEntity;
    TGridC grid;
    {
        const CConvexHull hull(points, points.size());
        hull.ToGrid(grid);
    }
    if (grid.count == 0)
        return kNoEntity;

    CEntityKey result = kNoEntity;
    if (arcs) {
        CPipeThinToolpath thin(HullThinSettings(), PlainThinSettings());
        thin.horizontal = true;
        thin.height = -1.0;
        FGridC view(grid);
        auto vertex = [&](std::uint64_t position) {
            return points[GetGridPoint(view, position).PointIndex()];
        };
        // The closed grid is fed backwards, which turns the counter-clockwise hull clockwise. For
        // codes 4, 0, 7, 4 the pass begins at the last 4 and adds 7, 0 and 4.
        const Cxy<double> start = vertex(grid.count - 1);
        thin.BeginPass(start, true, CPipeThinToolpath::kGeneralPassKind);
        for (std::uint64_t k = grid.count - 1; k-- > 0;) {
            const Cxy<double> p = vertex(k);
            thin.AddPoint({p.x, p.y, -1.0}, true);
        }
        thin.EndChain();
        thin.FinishPasses();
        EntityList keys(true);
        for (const CPipeThinPass& pass : thin.passes)
            pass.WriteBoundary(database, keys, kConvexHullName, true, static_cast<float>(-1.0),
                               0.0);
        result = keys.IsEmpty() ? kNoEntity : keys.Elements().front();
    } else {
        TMsArray array(true, 0, 0, 0);
        // Every gathered point goes in, not just the hull's, because the grid codes are positions
        // in the full list.
        for (const Cxy<double>& p : points)
            array.AppendPoint({static_cast<float>(p.x), static_cast<float>(p.y), 0.0f});
        result = CreateBoundaryFragFromLoop(database, FMsArray(array), FGridC(grid));
    }
    if (result != kNoEntity) {
        // The result is a frag, while the name belongs to the boundary it refers to. The inner
        // block releases the frag before the attributes are acquired for writing.
        CEntityKey boundary = kNoEntity;
        {
            CEntityHolderR<CToolpathFrag> frag(&database, result);
            boundary = frag->toolpathKey;
        }
        CEntityAttributesHolderW attributes;
        attributes.Acquire(&database, boundary, true);
        attributes->SetName(kConvexHullName);
    }
    return result;
}
