/*
 * Checks how CFindPockets and OrganiseByInteriorness sort loops into pockets, where a nested
 * pocket lists its outer loop first and then its islands. CPolygonMeasures answers the finder's
 * geometric questions from plain polygons, so the grouping can be tested without a tool box set;
 * the same NestingCases then go through raw, frag and boundary sets, built and unbuilt. The finder
 * sees loops only through IPocketMeasures and names them by index. Log messages are captured in a
 * database bound to the thread before the search, because an empty log shows that no retry or
 * fallback was reported.
 */
#include "Machining/ZLevel/PocketFinding.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Machining/ToolBoxSet/ToolBoxSetKinds.h"
#include "Machining/ToolBoxSet/ToolBoxSetRaw.h"
#include "Machining/Tools/Cutter.h"
#include "Support/LogCapture.h"
#include "Support/TestToolpaths.h"

namespace {
using Polygon = std::vector<Cxyz<double>>;

// Projects p on the line through a and b and clamps to the segment, ignoring z. For a segment of
// no length the guard avoids dividing by zero; t then has no effect, as dx and dy are 0, and the
// result is the distance to a.
double SegmentDistance(const Cxyz<double>& p, const Cxyz<double>& a, const Cxyz<double>& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2 : 0.5;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

Cxyz<double> At(const Cxyz<double>& a, const Cxyz<double>& b, double t)
{
    return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), 0};
}

// Closed polygons as the loops of a tool box set; loops may be left open
// to stand for plain frags.
class CPolygonMeasures : public IPocketMeasures
{
public:
    explicit CPolygonMeasures(std::vector<Polygon> polygons, bool closed = true,
                              bool vertices = true)
        : m_polygons(std::move(polygons)), m_closed(closed), m_vertices(vertices)
    {
    }
    std::size_t FragCount() const override { return m_polygons.size(); }
    // Only widens the ranges it is given and never resets them, so the caller chooses the starting
    // values and can gather several frags in one range.
    void FragExtent(std::size_t frag, SPocketRange& x, SPocketRange& y) const override
    {
        for (const Cxyz<double>& p : m_polygons[frag]) {
            x.min = std::min(x.min, float(p.x));
            x.max = std::max(x.max, float(p.x));
            y.min = std::min(y.min, float(p.y));
            y.max = std::max(y.max, float(p.y));
        }
    }
    // Crossings are appended loop by loop and edge by edge, not in order along the line. For a
    // scan from (-5, 5) to (15, 5) over Square(0, 0, 10), the edge at x 10 gives den 200, t 0.75
    // and u 0.5, which is the point x = -5 + 0.75 * 20 = 10.
    void MeasureRadSegs2D(const Cxyz<double>& a, const Cxyz<double>& b, double radius,
                          std::vector<SScanCrossing>& crossings,
                          std::vector<ScanInterval>& intervals) const override
    {
        std::vector<ScanInterval> raw;
        for (std::size_t k = 0; k < m_polygons.size(); ++k) {
            ForEachEdge(k, [&](const Cxyz<double>& p, const Cxyz<double>& q) {
                // a + t (b - a) = p + u (q - p); a vertex counts on the edge
                // it starts.
                const double rx = b.x - a.x, ry = b.y - a.y, sx = q.x - p.x, sy = q.y - p.y;
                const double den = rx * sy - ry * sx;
                // A zero den means that the edge is parallel to the scan or has no length; it
                // gives no crossing but can still lie within radius below.
                if (den != 0) {
                    const double t = ((p.x - a.x) * sy - (p.y - a.y) * sx) / den;
                    const double u = ((p.x - a.x) * ry - (p.y - a.y) * rx) / den;
                    // Leaving out u = 1 keeps a vertex shared by two edges from being counted
                    // twice, which would upset the odd and even counts along the line.
                    if (t >= 0 && t <= 1 && u >= 0 && u < 1)
                        crossings.push_back({t, k});
                }
                if (radius > 0)
                    AddNearInterval(a, b, p, q, radius, raw);
            });
        }
        // Sorting by start lets one sweep merge the stretches, since a stretch can then only touch
        // the last one kept.
        std::sort(raw.begin(), raw.end());
        // {0.1, 0.5}, {0.2, 0.3}, {0.6, 0.7} become {0.1, 0.5}, {0.6, 0.7}. The max matters for
        // the second: a stretch lying inside the last one must not shorten it.
        for (const ScanInterval& i : raw) {
            if (!intervals.empty() && i.first <= intervals.back().second)
                intervals.back().second = std::max(intervals.back().second, i.second);
            else
                intervals.push_back(i);
        }
    }
    bool IsInsideFrag(std::size_t frag, double x, double y, double) const override
    {
        return Parity(frag, x, y);
    }
    // Toggles once for each loop around the point, so an island cuts a hole. With Square(0, 0, 20)
    // and Square(2, 2, 2), the point (1, 1) is in one loop and inside, while (3, 3) is in two and
    // outside.
    bool IsInsideLoops(double x, double y, double) const override
    {
        bool inside = false;
        for (std::size_t k = 0; k < m_polygons.size(); ++k)
            inside ^= Parity(k, x, y);
        return inside;
    }
    // Set by the constructor so that a test can withhold the vertices and with them the fallback
    // on interiorness.
    bool HasLoopVertices() const override { return m_vertices; }
    std::vector<Cxyz<double>> LoopVertices(std::size_t frag) const override
    {
        return m_polygons[frag];
    }
    // The search starts from radius, so the result never exceeds it; radius itself comes back when
    // no other loop is nearer, as with a single loop.
    double DistanceToOtherLoops(std::size_t frag, double x, double y, double radius) const override
    {
        double best = radius;
        for (std::size_t k = 0; k < m_polygons.size(); ++k)
            if (k != frag)
                ForEachEdge(k, [&](const Cxyz<double>& p, const Cxyz<double>& q) {
                    best = std::min(best, SegmentDistance({x, y, 0}, p, q));
                });
        return best;
    }

private:
    template <class F> void ForEachEdge(std::size_t k, F f) const
    {
        const Polygon& polygon = m_polygons[k];
        // A closed polygon has as many edges as points, the last one wrapping to point 0 through
        // the modulo. An open one has one fewer, so three points give two edges, and it needs at
        // least one point for the subtraction to hold.
        const std::size_t edges = m_closed ? polygon.size() : polygon.size() - 1;
        for (std::size_t i = 0; i < edges; ++i)
            f(polygon[i], polygon[(i + 1) % polygon.size()]);
    }
    // Counts the edges crossed by a ray from the point towards greater x; an odd number means
    // inside.
    bool Parity(std::size_t k, double x, double y) const
    {
        bool inside = false;
        ForEachEdge(k, [&](const Cxyz<double>& a, const Cxyz<double>& b) {
            // The first comparison is false for a horizontal edge, so the division by b.y - a.y is
            // never reached with zero. Treating both ends with the same strict test also counts a
            // vertex at height y once where the outline passes through it.
            if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y))
                inside = !inside;
        });
        return inside;
    }
    // The distance to the edge is convex along the line: find its least
    // place, then each end of the stretch within radius by bisection.
    static void AddNearInterval(const Cxyz<double>& a, const Cxyz<double>& b, const Cxyz<double>& p,
                                const Cxyz<double>& q, double radius,
                                std::vector<ScanInterval>& out)
    {
        auto d = [&](double t) { return SegmentDistance(At(a, b, t), p, q); };
        double lo = 0, hi = 1;
        // Each round drops the third of the range that cannot hold the least distance. Where the
        // distance is level at its minimum, as along a parallel edge, whichever place is left
        // serves equally well.
        for (int i = 0; i < 200; ++i) {
            const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
            (d(m1) < d(m2) ? hi : lo) = d(m1) < d(m2) ? m2 : m1;
        }
        const double best = (lo + hi) / 2;
        // If even the nearest place is beyond radius, the line has no stretch to report.
        if (d(best) > radius)
            return;
        // Returns the line's own end when that is within radius. Otherwise it halves the gap,
        // keeping inside within radius and outside beyond it, and returns the inner side. For the
        // scan from (-5, 5) to (15, 5), the edge at x 10 and radius 2, the stretch runs from x 8
        // to 12, or t 0.65 to 0.85.
        auto edge = [&](double inside, double outside) {
            if (d(outside) <= radius)
                return outside;
            for (int i = 0; i < 100; ++i) {
                const double m = (inside + outside) / 2;
                (d(m) <= radius ? inside : outside) = m;
            }
            return inside;
        };
        out.push_back({edge(best, 0), edge(best, 1)});
    }

    std::vector<Polygon> m_polygons;
    bool m_closed;
    bool m_vertices;
};

// Corners run counterclockwise from the lower left, without repeating the first; the closing edge
// comes from whoever uses the polygon.
Polygon Square(double x0, double y0, double size)
{
    return {{x0, y0, 0}, {x0 + size, y0, 0}, {x0 + size, y0 + size, 0}, {x0, y0 + size, 0}};
}

struct SRun
{
    PocketList pockets;
    std::vector<std::string> log;
};

SRun Find(const CPolygonMeasures& measures)
{
    // Declared before the scope that binds it to the thread, so the binding ends before the
    // database is destroyed. The texts are copied into the run because the capture does not
    // outlive this function.
    SCapturedLogDatabase captured;
    const CScopedThreadDatabase scope(&captured.database);
    SRun run;
    CFindPockets(measures, run.pockets).FindPockets();
    run.log = captured.window.Texts();
    return run;
}

// Matches part of a line, so the expected text may be surrounded by other output.
bool Logged(const SRun& run, const std::string& text)
{
    return std::any_of(run.log.begin(), run.log.end(), [&](const std::string& line) {
        return line.find(text) != std::string::npos;
    });
}
// Pockets hold indices into loops, and their order counts: the tests that compare whole lists
// expect pockets and members exactly as written.
struct SPocketCase
{
    const char* name;
    std::vector<Polygon> loops;
    PocketList pockets;
};

// Loops that any faithful set of measures groups the same way.
std::vector<SPocketCase> NestingCases()
{
    // In the first case loop 1 surrounds the others, so the pocket is {1, 0, 2}: the outer loop,
    // then the islands by index. In the last, loop 2 lies within island 1, which makes it the
    // outer loop of a pocket of its own.
    return {
        {"outer loop with two islands",
         {Square(2, 2, 2), Square(0, 0, 20), Square(10, 10, 3)},
         {{1, 0, 2}}},
        // The smaller loop's scanline meets both, in order along it.
        {"two outer loops", {Square(0, 0, 10), Square(20, 0, 8)}, {{0}, {1}}},
        {"a loop inside an island",
         {Square(0, 0, 30), Square(5, 5, 20), Square(10, 10, 5)},
         {{0, 1}, {2}}},
    };
}
}  // namespace

TEST(CFindPockets, ScanlinesGroupLoopsIntoPockets)
{
    // The extra case stays out of the shared list because it rests on the vertex rule of
    // CPolygonMeasures. The apex is u = 0 on the edge it starts and u = 1, left out, on the edge
    // it ends, so the touch gives a single crossing.
    std::vector<SPocketCase> cases = NestingCases();
    // The apex of the triangle touches the square's scanline at y 5.
    cases.push_back({"a tangent crossing is dropped",
                     {Square(0, 0, 10), {{20, 0, 0}, {30, 0, 0}, {25, 5, 0}}},
                     {{0}, {1}}});
    for (const SPocketCase& test : cases) {
        SCOPED_TRACE(test.name);
        const SRun run = Find(CPolygonMeasures(test.loops));
        EXPECT_EQ(run.pockets, test.pockets);
        // The streamed text is evaluated only when the check fails, so front() is not called on an
        // empty log.
        EXPECT_TRUE(run.log.empty()) << run.log.front();
    }
}

TEST(CFindPockets, CrossingsNearerThanTheToleranceRetryFiner)
{
    // The island's side is 5, so the tolerance is 0.05; its wall stands
    // 0.03 from the outer one.
    const SRun run = Find(CPolygonMeasures({Square(0, 0, 10), Square(0.03, 2, 5)}));
    EXPECT_EQ(run.pockets, (PocketList{{0, 1}}));
    EXPECT_TRUE(Logged(run, "ScanlineIntersectionsValid failed 1times."));
}

TEST(CFindPockets, FallbacksWhenScanlinesFail)
{
    // Open polylines bound nothing: every scanline fails.
    const std::vector<Polygon> lines{{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}},
                                     {{20, 0, 0}, {30, 0, 0}, {30, 10, 0}}};
    // Closed is false to break the scanlines and vertices is false to rule out interiorness. With
    // neither way open, all loops end up together in one pocket.
    const SRun plain = Find(CPolygonMeasures(lines, false, false));
    EXPECT_EQ(plain.pockets, (PocketList{{0, 1}}));
    EXPECT_TRUE(Logged(plain, "ScanlineIntersectionsValid failed completely."));
    EXPECT_TRUE(Logged(plain, "Failed to find pockets using scanlines, and cannot organise "
                              "using interiorness"));

    // No loops at all must give no pocket, rather than one empty pocket.
    const SRun none = Find(CPolygonMeasures({}));
    EXPECT_TRUE(none.pockets.empty());
}

TEST(OrganiseByInteriorness, NestsByContainers)
{
    struct SCase
    {
        const char* name;
        std::vector<Polygon> loops;
        PocketList pockets;
    } cases[] = {
        {"one loop", {Square(0, 0, 10)}, {{0}}},
        {"outer with islands", {Square(2, 2, 2), Square(0, 0, 20), Square(10, 10, 3)}, {{1, 0, 2}}},
        // The innermost loop starts its pocket in the pass after its two
        // containers were placed.
        {"a loop inside an island",
         {Square(10, 10, 5), Square(0, 0, 30), Square(5, 5, 20)},
         {{1, 2}, {0}}},
    };
    for (const SCase& test : cases) {
        SCOPED_TRACE(test.name);
        PocketList pockets;
        // Called directly, so the nesting is checked by itself and not only as a fallback of the
        // finder.
        OrganiseByInteriorness(CPolygonMeasures(test.loops), pockets);
        EXPECT_EQ(pockets, test.pockets);
    }
}

TEST(PocketsCoverAllFrags, EveryFragExactlyOnce)
{
    // The order within and between pockets does not matter here. The failing lists leave out frag
    // 2, name frag 1 twice, and name frag 3 where only 0 and 1 exist; the last has the right
    // number of entries, so counting alone would not do.
    EXPECT_TRUE(PocketsCoverAllFrags({{1, 0}, {2}}, 3));
    EXPECT_TRUE(PocketsCoverAllFrags({}, 0));
    EXPECT_FALSE(PocketsCoverAllFrags({{1, 0}}, 3));
    EXPECT_FALSE(PocketsCoverAllFrags({{1, 0}, {1, 2}}, 3));
    EXPECT_FALSE(PocketsCoverAllFrags({{0, 3}}, 2));
}

namespace {
// Closed grids over the polygons' points, as a level's loops.
struct SRawLoops
{
    explicit SRawLoops(const std::vector<Polygon>& polygons)
    {
        for (const Polygon& polygon : polygons) {
            TGridC grid;
            for (const Cxyz<double>& p : polygon) {
                // PointCount is read before the append, so the code is the index that the next
                // point is about to take.
                grid.Append(CGridVal::FromCode(points.PointCount()));
                points.AppendPoint({float(p.x), float(p.y), 0});
            }
            grid.Append(CGridVal::FromCode(points.PointCount()));
            grid.closed = true;
            grids.push_back(grid);
        }
        // Views are made in a second loop, once grids has stopped growing, because growth can move
        // the grids already stored.
        for (const TGridC& grid : grids)
            views.emplace_back(grid);
    }
    TMsArray points;
    std::vector<TGridC> grids;
    std::vector<FGridC> views;
};
}  // namespace

TEST(CRawSetPocketMeasures, PocketsOverARawToolBoxSet)
{
    // The pockets must not depend on whether the set was built first, so each case is run both
    // ways.
    for (const bool built : {false, true}) {
        for (const SPocketCase& test : NestingCases()) {
            SCOPED_TRACE(test.name);
            SCOPED_TRACE(built);
            // Declared before the set made over its points and views, so it is destroyed after it.
            const SRawLoops loops(test.loops);
            ToolBoxSetRaw set(FMsArray(loops.points), loops.views.data(),
                              std::uint32_t(loops.views.size()), -1, true, true, true);
            if (built)
                set.BuildToolBoxSetRoundEverything(false, -1, 0);
            SCapturedLogDatabase captured;
            const CScopedThreadDatabase scope(&captured.database);
            const CRawSetPocketMeasures measures(set);
            PocketList pockets;
            CFindPockets(measures, pockets).FindPockets();
            EXPECT_EQ(pockets, test.pockets);
            EXPECT_TRUE(captured.window.Texts().empty()) << captured.window.Texts().front();

            PocketList nested;
            OrganiseByInteriorness(measures, nested);
            // Checked for coverage only: each loop lands in exactly one pocket, whatever the
            // grouping.
            EXPECT_TRUE(PocketsCoverAllFrags(nested, test.loops.size()));
        }
    }
}

namespace {
// A pass through the points as a stored frag; closed loops repeat their
// first point.
CEntityKey PolylineFrag(CEntityDatabase& database, const Polygon& polygon, bool closed)
{
    STestPass pass;
    for (const Cxyz<double>& p : polygon)
        pass.points.push_back({float(p.x), float(p.y), 0});
    // Adding a vector's own first element is allowed even when push_back has to reallocate. A
    // closed polygon must have at least one point for front().
    if (closed)
        pass.points.push_back(pass.points.front());
    // Codes are the plain indices 0, 1, 2 and so on, so the pass visits its points in the order
    // stored, the repeated first point included.
    for (std::uint64_t i = 0; i < pass.points.size(); ++i)
        pass.codes.push_back(i);
    return CreateTestFrag(database, pass, kTypeTessToolpathMill);
}

// Keys are added in loop order, which lets the expected pockets use loop indices as frag numbers.
EntityList FragKeys(CEntityDatabase& database, const std::vector<Polygon>& loops, bool closed)
{
    EntityList keys(false);
    for (const Polygon& loop : loops)
        keys.Add(PolylineFrag(database, loop, closed));
    return keys;
}

// The measures are made afresh from the set's present state, so a set that is to be built must be
// built before this call.
PocketList FindFragPockets(EvaToolBoxFrags& set)
{
    const CFragSetPocketMeasures measures(set);
    PocketList pockets;
    CFindPockets(measures, pockets).FindPockets();
    return pockets;
}
}  // namespace

// Frags are numbered in the set's frag order: the loops' order in the case.
TEST(CFragSetPocketMeasures, PocketsOverFragAndBoundarySets)
{
    for (const bool boundaries : {false, true}) {
        for (const bool built : {false, true}) {
            for (const SPocketCase& test : NestingCases()) {
                SCOPED_TRACE(test.name);
                SCOPED_TRACE(testing::Message()
                             << "boundaries " << boundaries << " built " << built);
                SCapturedLogDatabase captured;
                const CScopedThreadDatabase scope(&captured.database);
                const EntityList keys = FragKeys(captured.database, test.loops, true);
                std::unique_ptr<EvaToolBoxFrags> set =
                    boundaries
                        ? std::make_unique<EvaToolBoxBoundaries>(captured.database, keys, CCutter())
                        : std::make_unique<EvaToolBoxFrags>(captured.database, keys);
                if (built) {
                    // Has to be set before the build: the measures refuse a built set that lacks
                    // the segments' identifiers, as the next test shows.
                    set->storeColors = true;
                    set->BuildToolBoxSetRoundEverything(false, -1, 0);
                }
                EXPECT_EQ(FindFragPockets(*set), test.pockets);
                EXPECT_TRUE(captured.window.Texts().empty()) << captured.window.Texts().front();

                const CFragSetPocketMeasures measures(*set);
                // Only boundary sets offer loop vertices, so nesting by interiorness is tried for
                // them alone.
                EXPECT_EQ(measures.HasLoopVertices(), boundaries);
                if (boundaries) {
                    PocketList nested;
                    OrganiseByInteriorness(measures, nested);
                    // Compares the number of pockets and not their order, which may differ from
                    // the order the scanlines give.
                    EXPECT_EQ(nested.size(), test.pockets.size());
                    EXPECT_TRUE(PocketsCoverAllFrags(nested, test.loops.size()));
                }
            }
        }
    }
}

// Built without the segments' identifiers, every crossing would name frag 0.
TEST(CFragSetPocketMeasures, BuiltSetWithoutIdentifiersIsRefused)
{
    SCapturedLogDatabase captured;
    const CScopedThreadDatabase scope(&captured.database);
    EvaToolBoxFrags set(captured.database,
                        FragKeys(captured.database, {Square(0, 0, 10), Square(20, 0, 8)}, true));
    set.BuildToolBoxSetRoundEverything(false, -1, 0);
    // Makes sure the set really was built, so the exception below comes from a built set without
    // storeColors.
    ASSERT_TRUE(set.built);
    // Braces keep this an expression; with round brackets the statement would declare a new
    // variable named set instead of using the one above.
    EXPECT_THROW(CFragSetPocketMeasures{set}, CExceptionSourceLocation);
}

// Open frags give every scanline an odd crossing count. Plain frags have no
// nesting to fall back on; boundary frags are nested by interiorness and no
// warning names the missing fallback.
TEST(CFragSetPocketMeasures, OpenFragsFallBackByKindOfSet)
{
    const std::vector<Polygon> open = {{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}},
                                       {{20, 0, 0}, {30, 0, 0}, {30, 10, 0}}};
    const std::string missing =
        "Failed to find pockets using scanlines, and cannot organise using interiorness";
    for (const bool boundaries : {false, true}) {
        SCOPED_TRACE(boundaries);
        SCapturedLogDatabase captured;
        const CScopedThreadDatabase scope(&captured.database);
        const EntityList keys = FragKeys(captured.database, open, false);
        std::unique_ptr<EvaToolBoxFrags> set =
            boundaries ? std::make_unique<EvaToolBoxBoundaries>(captured.database, keys, CCutter())
                       : std::make_unique<EvaToolBoxFrags>(captured.database, keys);
        const PocketList pockets = FindFragPockets(*set);
        // Holds for both kinds of set: even after the scanlines fail, no frag may be lost or
        // placed twice.
        EXPECT_TRUE(PocketsCoverAllFrags(pockets, 2));
        const std::vector<std::string> texts = captured.window.Texts();
        const bool warned = std::any_of(texts.begin(), texts.end(), [&](const std::string& t) {
            return t.find(missing) != std::string::npos;
        });
        EXPECT_EQ(warned, !boundaries);
        if (!boundaries) {
            // The grouping is fixed only for plain frags, which all go into one pocket; for
            // boundary frags coverage is the whole requirement.
            EXPECT_EQ(pockets, (PocketList{{0, 1}}));
        }
    }
}
