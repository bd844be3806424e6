#include "Tessellation/Triangulator/LoopImprinter.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <cmath>

#include "Core/LiveWorkUnit.h"
#include "Tessellation/Triangulator/FacetChecker.h"

namespace {
// Walk steps between two cancellation points.
constexpr std::uint32_t kStepsPerCheck = 4096;

bool Finite(const Cxyz<double>& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

bool SameLocation(const LocatedPoint& a, const LocatedPoint& b)
{
    return a.X == b.X && a.Y == b.Y && a.Z == b.Z && a.U == b.U && a.V == b.V;
}

// The segments of one loop already traced, by their two located ends, with
// the range of working pieces each one added.
class CTracedSegments
{
public:
    using Range = std::pair<std::size_t, std::size_t>;

    void Add(const LocatedPoint& from, const LocatedPoint& to, std::size_t first, std::size_t end)
    {
        m_ranges.emplace(KeyOf(from, to), Range{first, end});
    }
    std::optional<Range> Find(const LocatedPoint& from, const LocatedPoint& to) const
    {
        const auto found = m_ranges.find(KeyOf(from, to));
        if (found == m_ranges.end())
            return std::nullopt;
        return found->second;
    }

private:
    using Key = std::array<double, 10>;
    static Key KeyOf(const LocatedPoint& a, const LocatedPoint& b)
    {
        return {a.U, a.V, a.X, a.Y, a.Z, b.U, b.V, b.X, b.Y, b.Z};
    }
    std::map<Key, Range, std::less<>, HeapAllocator<std::pair<const Key, Range>>> m_ranges;
};
}  // namespace

void LoopImprinter::AppendReversed(TArray<LoopPiece>& pieces, std::size_t first,
                                   std::size_t end) const
{
    // Made apart first: the pieces read are in the list that grows.
    TArray<LoopPiece> reversed;
    reversed.reserve(end - first);
    for (std::size_t k = end; k-- > first;) {
        LoopPiece& r = reversed.emplace_back(pieces[k]);
        std::swap(r.startVertex, r.endVertex);
        std::swap(r.startOnEdge, r.endOnEdge);
        std::swap(r.startEdge, r.endEdge);
        std::swap(r.startIsVertex, r.endIsVertex);
        std::swap(r.startPoint, r.endPoint);
    }
    for (LoopPiece& r : reversed)
        pieces.push_back(std::move(r));
}

bool LoopImprinter::CancelledOntoBoxSides(const TArray<LoopPiece>& emitted) const
{
    std::map<std::pair<std::int64_t, std::int64_t>, std::size_t, std::less<>,
             HeapAllocator<std::pair<const std::pair<std::int64_t, std::int64_t>, std::size_t>>>
        uses;
    for (const LoopPiece& p : emitted)
        if (p.startVertex != p.endVertex)
            ++uses[std::minmax(p.startVertex, p.endVertex)];
    const PSBox& box = Mesh->Box;
    const auto onSide = [&](std::int64_t a, std::int64_t b) {
        const PSVertex& p = Vertex(a);
        const PSVertex& q = Vertex(b);
        return (p.U == q.U && (p.U == box.UMin || p.U == box.UMax)) ||
               (p.V == q.V && (p.V == box.VMin || p.V == box.VMax));
    };
    bool any = false;
    for (const auto& [pair, count] : uses) {
        if (count % 2 == 0)
            continue;
        if (!onSide(pair.first, pair.second))
            return false;
        any = true;
    }
    return any;
}

void TakeFacetHit(LocatedPoint& p, const FacetHit& hit)
{
    p.GridTriangle = hit.facet;
    p.Weight1 = hit.weight1;
    p.Weight2 = hit.weight2;
    p.OnEdge = hit.onSide;
}

double ImprintJumpLimit(double range)
{
    if (range < 1.5)
        return 0.5 * range;
    if (range > 10)
        return 0.1 * range;
    return 1.0;
}

std::size_t
LoopImprinter::SPairHash::operator()(const std::pair<std::int64_t, std::int64_t>& k) const noexcept
{
    const auto a = static_cast<std::uint64_t>(k.first), b = static_cast<std::uint64_t>(k.second);
    return static_cast<std::size_t>(a * 0x9E3779B97F4A7C15ull ^ (b + 0x7F4A7C15ull + (a << 6)));
}

const PSVertex& LoopImprinter::Vertex(std::int64_t v) const
{
    return Mesh->Vertices[static_cast<std::size_t>(v)];
}

const PSEdge& LoopImprinter::Edge(std::int64_t e) const
{
    return Mesh->Edges[static_cast<std::size_t>(e)];
}

const PSTriangle& LoopImprinter::Triangle(std::int64_t t) const
{
    return Mesh->Triangles[static_cast<std::size_t>(t)];
}

void LoopImprinter::Prepare(PSMesh& mesh, EvaSurface* surface, double snapTolerance,
                            double tolerance, bool hasLoopPoints)
{
    Mesh = &mesh;
    SnapTolerance = snapTolerance;
    RelocateToleranceSquared = tolerance * tolerance;
    Surface = surface;
    GaveUp = false;
    HasLoopPoints = hasLoopPoints;
    UJumpLimit = ImprintJumpLimit(mesh.Box.UMax - mesh.Box.UMin);
    VJumpLimit = ImprintJumpLimit(mesh.Box.VMax - mesh.Box.VMin);
    BuildIndexes();
}

void LoopImprinter::BuildIndexes()
{
    const PSMesh& mesh = *Mesh;
    const std::size_t nv = mesh.Vertices.size();
    m_indexedVertices = nv;
    m_vertexTriangleStart.assign(nv + 1, 0);
    for (const PSTriangle& t : mesh.Triangles)
        for (const std::int64_t v : t.Vertices)
            if (v >= 0 && static_cast<std::size_t>(v) < nv)
                ++m_vertexTriangleStart[static_cast<std::size_t>(v) + 1];
    for (std::size_t v = 0; v < nv; ++v)
        m_vertexTriangleStart[v + 1] += m_vertexTriangleStart[v];
    m_vertexTriangles.assign(static_cast<std::size_t>(m_vertexTriangleStart[nv]), kNoIndex);
    TArray<std::int64_t> fill(m_vertexTriangleStart.begin(), m_vertexTriangleStart.end() - 1);
    for (std::size_t t = 0; t < mesh.Triangles.size(); ++t)
        for (const std::int64_t v : mesh.Triangles[t].Vertices)
            if (v >= 0 && static_cast<std::size_t>(v) < nv)
                m_vertexTriangles[static_cast<std::size_t>(fill[static_cast<std::size_t>(v)]++)] =
                    static_cast<std::int64_t>(t);

    m_edgeByVertices.clear();
    m_edgeByVertices.reserve(mesh.Edges.size());
    for (std::size_t e = 0; e < mesh.Edges.size(); ++e) {
        const PSEdge& edge = mesh.Edges[e];
        const auto key = std::minmax(edge.Vertices[0], edge.Vertices[1]);
        m_edgeByVertices.emplace(std::pair{key.first, key.second}, static_cast<std::int64_t>(e));
    }
    BuildSeamLines(true);
    BuildSeamLines(false);
}

void LoopImprinter::BuildSeamLines(bool alongU)
{
    auto& lines = alongU ? m_seamLinesU : m_seamLinesV;
    lines.clear();
    const PSMesh& mesh = *Mesh;
    const double sides[2] = {alongU ? mesh.Box.UMin : mesh.Box.VMin,
                             alongU ? mesh.Box.UMax : mesh.Box.VMax};
    const auto across = [&](const PSVertex& p) { return alongU ? p.U : p.V; };
    const auto along = [&](const PSVertex& p) { return alongU ? p.V : p.U; };
    for (std::size_t e = 0; e < mesh.Edges.size(); ++e) {
        const PSEdge& edge = mesh.Edges[e];
        if (edge.Vertices[0] < 0 || edge.Vertices[1] < 0)
            continue;
        const PSVertex& a = Vertex(edge.Vertices[0]);
        const PSVertex& b = Vertex(edge.Vertices[1]);
        if (across(a) != across(b) || (across(a) != sides[0] && across(a) != sides[1]))
            continue;
        // An edge whose first vertex lies beyond its second along the line
        // holds no point of it by the search's rule.
        if (!(along(a) <= along(b)))
            continue;
        lines[across(a)].push_back({along(a), along(b), static_cast<std::int64_t>(e)});
    }
    for (auto& [value, line] : lines)
        std::stable_sort(line.begin(), line.end(),
                         [](const SSeamEdge& x, const SSeamEdge& y) { return x.low < y.low; });
}

std::int64_t LoopImprinter::JoiningEdge(std::int64_t a, std::int64_t b) const
{
    const auto key = std::minmax(a, b);
    const auto found = m_edgeByVertices.find(std::pair{key.first, key.second});
    return found == m_edgeByVertices.end() ? kNoIndex : found->second;
}

std::int64_t LoopImprinter::SeamEdgeAt(bool alongU, double value, double at) const
{
    const PSMesh& mesh = *Mesh;
    const bool onSide = alongU ? (value == mesh.Box.UMin || value == mesh.Box.UMax)
                               : (value == mesh.Box.VMin || value == mesh.Box.VMax);
    if (!onSide) {
        // Lines inside the box are not indexed; none of the seam rules asks
        // for them, so this stays the plain search.
        for (std::size_t e = 0; e < mesh.Edges.size(); ++e) {
            const PSEdge& edge = mesh.Edges[e];
            const PSVertex& a = Vertex(edge.Vertices[0]);
            const PSVertex& b = Vertex(edge.Vertices[1]);
            if (alongU ? (a.U == value && b.U == value && a.V <= at && at <= b.V)
                       : (a.V == value && b.V == value && a.U <= at && at <= b.U))
                return static_cast<std::int64_t>(e);
        }
        return kNoIndex;
    }
    const auto& lines = alongU ? m_seamLinesU : m_seamLinesV;
    const auto found = lines.find(value);
    if (found == lines.end())
        return kNoIndex;
    const SeamLine& line = found->second;
    // Every edge whose low end is not above the point may hold it; the edges
    // of a mesh's side do not overlap, so the scan back stops at once there.
    auto end = std::upper_bound(line.begin(), line.end(), at,
                                [](double x, const SSeamEdge& s) { return x < s.low; });
    std::int64_t best = kNoIndex;
    for (auto it = line.begin(); it != end; ++it)
        if (it->high >= at && (best == kNoIndex || it->edge < best))
            best = it->edge;
    return best;
}

bool LoopImprinter::OnCollapsedV(const LocatedPoint& p) const
{
    return (p.V == Mesh->Box.VMin && Mesh->CollapsedAtVMin) ||
           (p.V == Mesh->Box.VMax && Mesh->CollapsedAtVMax);
}

bool LoopImprinter::OnCollapsedU(const LocatedPoint& p) const
{
    return (p.U == Mesh->Box.UMin && Mesh->CollapsedAtUMin) ||
           (p.U == Mesh->Box.UMax && Mesh->CollapsedAtUMax);
}

void LoopImprinter::Tick()
{
    if (m_unit && ++m_ticks % kStepsPerCheck == 0)
        m_unit->SetProgress(LiveWorkUnit::kKeepProgress);
}

SImprintOutcome LoopImprinter::Imprint(PSMesh& mesh, EvaSurface& surface, const SImprintLoop& input,
                                       TArray<LoopPiece>& pieces, TArray<TGridC>& chains,
                                       LiveWorkUnit& unit)
{
    const TArray<Cxyz<double>>& points3D = input.Points3D;
    const TArray<SParameterPair>& pointsUV = input.PointsUV;
    Prepare(mesh, &surface, input.SnapTolerance, input.Tolerance, !pointsUV.empty());
    // A loop point that is not a number would be walked nowhere, or for ever;
    // (u, v) points are one per 3-D point or none.
    bool badInput = HasLoopPoints && pointsUV.size() != points3D.size();
    for (std::size_t k = 0; k < points3D.size() && !badInput; ++k)
        badInput =
            !Finite(points3D[k]) ||
            (HasLoopPoints && !(std::isfinite(pointsUV[k].u) && std::isfinite(pointsUV[k].v)));
    GaveUp = badInput;

    const PSBox& box = mesh.Box;
    FacetChecker checker(box.UMax - box.UMin, box.VMax - box.VMin);
    {
        LiveWorkUnit phase(unit, 0.2f);
        for (const PSTriangle& t : mesh.Triangles) {
            Cxyz<double> p[3];
            FacetUV uv[3];
            for (std::size_t k = 0; k < 3; ++k) {
                const PSVertex& v = Vertex(t.Vertices[k]);
                p[k] = {v.X, v.Y, v.Z};
                uv[k] = {v.U, v.V};
            }
            checker.AddParameterFacet(p, uv);
        }
        phase.Complete();
    }
    TArray<LocatedPoint> loop;
    bool seamSidesChosen = false;
    {
        LiveWorkUnit phase(unit, 0.3f);
        if (!GaveUp) {
            Locate(checker, points3D, pointsUV, loop);
            if (!HasLoopPoints && !GaveUp) {
                RelocateSpikes(checker, points3D, loop);
                seamSidesChosen = ChooseSeamSides(loop);
            }
        }
        phase.Complete();
    }
    const bool locatedOnBox = OnBoxSides(loop);
    RotateStart(loop);

    TArray<LoopPiece> working;
    {
        LiveWorkUnit phase(unit, 0.9f);
        m_unit = &phase;
        CTracedSegments traced;
        for (std::size_t i = 1; i < loop.size() && !GaveUp; ++i) {
            Tick();
            const std::size_t noted = working.size();
            if (const auto earlier = traced.Find(loop[i], loop[i - 1])) {
                AppendReversed(working, earlier->first, earlier->second);
            } else {
                if (TraceSegment(checker, working, loop[i - 1], loop[i], false)) {
                    working.resize(noted);
                    TraceSegment(checker, working, loop[i - 1], loop[i], true);
                }
                traced.Add(loop[i - 1], loop[i], noted, working.size());
            }
            if (!working.empty() && !HasLoopPoints && !seamSidesChosen && !GaveUp)
                HoldSeamRun(working.back(), loop, i);
        }
        m_unit = nullptr;
        phase.Complete();
    }
    if (working.size() >= 2 && working[0].startOnEdge && !working[0].endOnEdge &&
        working[0].triangle != working[1].triangle)
        working[0].triangle = working[1].triangle;

    SImprintOutcome outcome;
    {
        LiveWorkUnit phase(unit, 1.0f);
        if (!GaveUp)
            MergeAndEmitPieces(working, pieces);
        BuildChains(pieces, chains, outcome.Winds);
        phase.Complete();
    }
    outcome.OnBox = locatedOnBox || (!GaveUp && CancelledOntoBoxSides(pieces));
    outcome.GaveUp = GaveUp;
    return outcome;
}

void LoopImprinter::AppendLocated(const FacetChecker& checker, TArray<LocatedPoint>& loop,
                                  const LocatedPoint& c)
{
    const auto placeCorner = [&](LocatedPoint& k) {
        const FacetHit hit = checker.NearestInParameterSpace({k.U, k.V});
        if (hit.facet < 0) {
            GaveUp = true;
            return;
        }
        TakeFacetHit(k, hit);
        Snap(k, true);
    };
    // The v sides, then the u sides: on a collapsed side the corner keeps
    // the side's parameter and 3-D point of the point on it and takes the
    // other parameter from the point off it.
    for (const bool vSide : {true, false}) {
        if (loop.empty() || GaveUp)
            break;
        const LocatedPoint p = loop.back();
        const auto collapsed = [&](const LocatedPoint& x) {
            return vSide ? OnCollapsedV(x) : OnCollapsedU(x);
        };
        const bool onSide = collapsed(c);
        if (!(onSide || collapsed(p)) || c.U == p.U || c.V == p.V)
            continue;
        LocatedPoint corner = onSide ? c : p;
        const LocatedPoint& other = onSide ? p : c;
        (vSide ? corner.U : corner.V) = vSide ? other.U : other.V;
        corner.SourceIndex = kNoIndex;
        corner.OnVertex = false;
        corner.GridVertex = kNoIndex;
        placeCorner(corner);
        loop.push_back(corner);
    }
    loop.push_back(c);
}

SParameterPair LoopImprinter::ParameterMiddle(const LocatedPoint& a, const LocatedPoint& b) const
{
    const PSBox& box = Mesh->Box;
    // On a collapsed side the one parameter says nothing: the other end's
    // stands for it.
    const double au = OnCollapsedU(a) ? a.U : (OnCollapsedV(a) ? b.U : a.U);
    const double av = OnCollapsedV(a) ? a.V : (OnCollapsedU(a) ? b.V : a.V);
    const double bu = OnCollapsedU(b) ? b.U : (OnCollapsedV(b) ? au : b.U);
    const double bv = OnCollapsedV(b) ? b.V : (OnCollapsedU(b) ? av : b.V);
    // Across a closed direction the nearer way round is the one walked.
    const auto middle = [](double x, double y, bool closed, double low, double high) {
        const double half = (high - low) / 2;
        double m = (x + y) / 2;
        if (closed && std::fabs(x - y) > half)
            m = m < low + half ? m + half : m - half;
        return m;
    };
    return {middle(au, bu, Mesh->ClosedInU, box.UMin, box.UMax),
            middle(av, bv, Mesh->ClosedInV, box.VMin, box.VMax)};
}

bool LoopImprinter::LocateNearest(const FacetChecker& checker, const Cxyz<double>& point,
                                  LocatedPoint& c)
{
    const FacetHit hit = checker.NearestPointNoHint(point);
    if (hit.facet < 0) {
        GaveUp = true;
        return false;
    }
    TakeFacetHit(c, hit);
    c.X = hit.point.x;
    c.Y = hit.point.y;
    c.Z = hit.point.z;
    Snap(c, false);
    return true;
}

void LoopImprinter::FollowChord(const FacetChecker& checker, const Cxyz<double>& a,
                                const Cxyz<double>& b, const LocatedPoint& la,
                                const LocatedPoint& lb, int splitsLeft, TArray<LocatedPoint>& loop)
{
    if (splitsLeft == 0 || GaveUp || !(LengthSquared(b - a) > RelocateToleranceSquared))
        return;
    const Cxyz<double> m = (a + b) * 0.5;
    LocatedPoint lm;
    if (!LocateNearest(checker, m, lm))
        return;
    // The straight way in (u, v) serves while its middle lies within the
    // tolerance as near the chord's middle as the nearest mesh point: where
    // the chord runs along a crease of the mesh or through the axis of a
    // cone, many mesh points are about as near, and one as good as another.
    const SParameterPair uv = ParameterMiddle(la, lb);
    const FacetHit straight = checker.NearestInParameterSpace({uv.u, uv.v});
    if (straight.facet >= 0 &&
        Length(straight.point - m) <=
            Length(Cxyz<double>{lm.X, lm.Y, lm.Z} - m) + std::sqrt(RelocateToleranceSquared))
        return;
    FollowChord(checker, a, m, la, lm, splitsLeft - 1, loop);
    if (GaveUp)
        return;
    AppendLocated(checker, loop, lm);
    FollowChord(checker, m, b, lm, lb, splitsLeft - 1, loop);
}

namespace {
// The chords of one loop located so far, by their two 3-D ends, with the
// range of located points from the one of the first end to the one of the
// second. Ends are looked up in cubes of the snap tolerance.
class CLocatedChords
{
public:
    // In snap tolerances: a chord at least this long runs back along
    // another only when it is that one reversed.
    static constexpr double kLongChord = 4;

    explicit CLocatedChords(double snap) : m_snap(snap), m_cube(snap > 0 ? snap : 1) {}

    void Add(const Cxyz<double>& a, const Cxyz<double>& b, std::size_t first, std::size_t last)
    {
        m_chords.push_back({a, b, first, last});
        m_byStart[CubeOf(a)].push_back(m_chords.size() - 1);
    }
    // An earlier chord from near b to near a, each within the snap
    // tolerance, that accept takes; the earliest such.
    template <class Accept>
    std::optional<std::pair<std::size_t, std::size_t>>
    FindReversed(const Cxyz<double>& a, const Cxyz<double>& b, Accept accept) const
    {
        // A chord not much longer than the tolerance has near ends in many
        // directions: taken for one back along another, it would cut a
        // corner of the loop.
        if (!(LengthSquared(b - a) > kLongChord * kLongChord * m_snap * m_snap))
            return std::nullopt;
        const std::array<std::int64_t, 3> c = CubeOf(b);
        std::optional<std::size_t> best;
        for (std::int64_t dx = -1; dx <= 1; ++dx)
            for (std::int64_t dy = -1; dy <= 1; ++dy)
                for (std::int64_t dz = -1; dz <= 1; ++dz) {
                    const auto found = m_byStart.find({c[0] + dx, c[1] + dy, c[2] + dz});
                    if (found == m_byStart.end())
                        continue;
                    for (const std::size_t k : found->second) {
                        const SChord& chord = m_chords[k];
                        if ((!best || k < *best) && Near(chord.a, b) && Near(chord.b, a) &&
                            accept(chord.first, chord.last))
                            best = k;
                    }
                }
        if (!best)
            return std::nullopt;
        return std::pair{m_chords[*best].first, m_chords[*best].last};
    }

private:
    struct SChord
    {
        Cxyz<double> a, b;
        std::size_t first, last;
    };
    std::array<std::int64_t, 3> CubeOf(const Cxyz<double>& p) const
    {
        return {static_cast<std::int64_t>(std::floor(p.x / m_cube)),
                static_cast<std::int64_t>(std::floor(p.y / m_cube)),
                static_cast<std::int64_t>(std::floor(p.z / m_cube))};
    }
    bool Near(const Cxyz<double>& p, const Cxyz<double>& q) const
    {
        return LengthSquared(p - q) <= m_snap * m_snap;
    }

    double m_snap, m_cube;
    TArray<SChord> m_chords;
    std::map<std::array<std::int64_t, 3>, TArray<std::size_t>, std::less<>,
             HeapAllocator<std::pair<const std::array<std::int64_t, 3>, TArray<std::size_t>>>>
        m_byStart;
};
}  // namespace

void LoopImprinter::Locate(const FacetChecker& checker, const TArray<Cxyz<double>>& points3D,
                           const TArray<SParameterPair>& pointsUV, TArray<LocatedPoint>& loop)
{
    CLocatedChords chords(SnapTolerance);
    // Two located points on the same side of every seam, near in (u, v).
    const auto sameSide = [&](const LocatedPoint& p, const LocatedPoint& q) {
        return std::fabs(p.U - q.U) < UJumpLimit && std::fabs(p.V - q.V) < VJumpLimit;
    };
    // The chord from a to b, whose end points are located as loop.back()
    // (the located a) and c. A chord that runs back along an earlier one
    // takes its located points, reversed: located afresh, a point where
    // the chord leaves the surface (by a cone's tip) may fall on the other
    // side of it, and the two would bound a sliver instead of nothing.
    const auto followChord = [&](const Cxyz<double>& a, const Cxyz<double>& b, std::size_t aIndex,
                                 LocatedPoint& c) {
        const auto earlier = chords.FindReversed(a, b, [&](std::size_t first, std::size_t last) {
            return sameSide(loop[first], c) && sameSide(loop[last], loop[aIndex]);
        });
        if (earlier) {
            const auto [first, last] = *earlier;
            const std::int64_t source = loop[aIndex].SourceIndex;
            loop[aIndex] = loop[last];
            loop[aIndex].SourceIndex = source;
            for (std::size_t k = last; k-- > first + 1;) {
                LocatedPoint copy = loop[k];
                copy.SourceIndex = kNoIndex;
                loop.push_back(copy);
            }
            const std::int64_t own = c.SourceIndex;
            c = loop[first];
            c.SourceIndex = own;
        } else {
            // A copy: the loop grows under the walk.
            const LocatedPoint located = loop[aIndex];
            FollowChord(checker, a, b, located, c, kMaxChordSplits, loop);
        }
    };
    std::size_t previous = 0;
    for (std::size_t k = 0; k < points3D.size() && !GaveUp; ++k) {
        LocatedPoint c;
        if (HasLoopPoints) {
            c.U = pointsUV[k].u;
            c.V = pointsUV[k].v;
            const FacetHit hit = checker.NearestPoint(points3D[k], {c.U, c.V});
            if (hit.facet < 0) {
                GaveUp = true;
                return;
            }
            TakeFacetHit(c, hit);
            c.X = hit.point.x;
            c.Y = hit.point.y;
            c.Z = hit.point.z;
            Snap(c, false);
        } else if (!LocateNearest(checker, points3D[k], c)) {
            return;
        }
        c.SourceIndex = static_cast<std::int64_t>(k);
        if (!HasLoopPoints && k > 0) {
            followChord(points3D[k - 1], points3D[k], previous, c);
            if (GaveUp)
                return;
        }
        AppendLocated(checker, loop, c);
        if (!HasLoopPoints && k > 0)
            chords.Add(points3D[k - 1], points3D[k], previous, loop.size() - 1);
        previous = loop.size() - 1;
    }
    if (loop.size() >= 2 && !SameLocation(loop.back(), loop.front())) {
        LocatedPoint c = loop.front();
        if (!HasLoopPoints && !GaveUp) {
            followChord(points3D.back(), points3D.front(), previous, c);
            // A closing chord that ran back along the first one ends where
            // that one starts.
            const std::int64_t source = loop.front().SourceIndex;
            loop.front() = c;
            loop.front().SourceIndex = source;
        }
        loop.push_back(c);
    }
}

bool LoopImprinter::OnBoxSides(const TArray<LocatedPoint>& loop) const
{
    const PSBox& box = Mesh->Box;
    const std::size_t n = loop.size();
    for (std::size_t i = 0; i < n; ++i) {
        const LocatedPoint& a = loop[(i + n - 1) % n];
        const LocatedPoint& b = loop[i];
        const bool inU =
            (a.U == box.UMin && b.U == box.UMin) || (a.U == box.UMax && b.U == box.UMax) ||
            (Mesh->ClosedInU &&
             ((a.U == box.UMin && b.U == box.UMax) || (a.U == box.UMax && b.U == box.UMin)));
        const bool inV =
            (a.V == box.VMin && b.V == box.VMin) || (a.V == box.VMax && b.V == box.VMax) ||
            (Mesh->ClosedInV &&
             ((a.V == box.VMin && b.V == box.VMax) || (a.V == box.VMax && b.V == box.VMin)));
        if (!inU && !inV)
            return false;
    }
    return true;
}

void LoopImprinter::RotateStart(TArray<LocatedPoint>& loop) const
{
    const PSBox& box = Mesh->Box;
    const auto onSeam = [&](const LocatedPoint& p) {
        return (Mesh->ClosedInU && (p.U == box.UMin || p.U == box.UMax)) ||
               (Mesh->ClosedInV && (p.V == box.VMin || p.V == box.VMax));
    };
    const auto start =
        std::find_if(loop.begin(), loop.end(), [&](const LocatedPoint& p) { return !onSeam(p); });
    if (start == loop.end())
        return;
    const std::size_t s = static_cast<std::size_t>(start - loop.begin());
    TArray<LocatedPoint> rotated;
    rotated.reserve(loop.size() + 1);
    rotated.insert(rotated.end(), loop.begin() + static_cast<std::ptrdiff_t>(s), loop.end());
    rotated.insert(rotated.end(), loop.begin(), loop.begin() + static_cast<std::ptrdiff_t>(s));
    rotated.push_back(loop[s]);
    loop = std::move(rotated);
}
