/*
 * Tests whether a triangulated area may be smoothed for cutter positions and marks the triangles
 * that qualify. SmoothPositions clears the flags of the last run and hands the area's edge table,
 * flags, midpoints and tip positions to one CPositionSmoothing, which writes straight into them.
 * Run goes from vertex normals to cutter tips and triangles, then to edge tests and neighbour
 * counts; each step reads what earlier ones left, so their order is fixed. A triangle is known by
 * the table position of one of its edges. DrawSmoothedTriangles later reads the flags and tips.
 */
#include <cmath>
#include <vector>

#include "Core/LogFile.h"
#include "Database/EntityDatabase.h"
#include "Display/CurvedEdgeControl.h"
#include "Display/EvaTessArea.h"
#include "Display/TessDisplayDrawBase.h"

namespace {
constexpr double kDegree = 2 * M_PI / 360;
constexpr int kLonelyScans = 5;
constexpr std::int32_t kLogCategory = 0x8000000;

Cxyz<double> D(const Cxyz<float>& p)
{
    return {p.x, p.y, p.z};
}

Cxyz<float> F(const Cxyz<double>& p)
{
    return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}

Cxyz<float> Midpoint(const Cxyz<float>& a, const Cxyz<float>& b)
{
    return a == b ? a : (a + b) * 0.5f;
}

bool Finite(const Cxyz<float>& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The angle-weighted facet normal of the corner between a and b.
Cxyz<double> CornerWeight(const Cxyz<double>& a, const Cxyz<double>& b)
{
    const Cxyz<double> n = Cross(a, b);
    const double ab = LengthSquared(a) * LengthSquared(b);
    const double nn = LengthSquared(n);
    // A side of no length, parallel sides or a non-finite coordinate gives a zero weight, which
    // adds nothing to the sum and is skipped in the search for the least cosine.
    if (ab == 0 || nn == 0 || !std::isfinite(ab) || !std::isfinite(nn))
        return {0, 0, 0};
    const double length = std::sqrt(nn);
    // Rounding can push the sine just over 1, where asin gives NaN, so it is capped. A
    // right-angled corner weighs about 1.57 whatever the length of its sides.
    return n / length * std::asin(std::min(1.0, length / std::sqrt(ab)));
}

// One run of the smoothing over an area's edge table: the working arrays
// and the steps that fill them, by position in the table.
class CPositionSmoothing
{
public:
    // The area and the parameters are held by reference and must outlive the object. It serves one
    // run, since m_kink and m_fold are set but not reset.
    CPositionSmoothing(EvaTessArea& area, const SmoothingParameters& parameters,
                       const TArray<TessEdge>& edges, TArray<std::uint32_t>& flags,
                       TArray<std::array<float, 2>>& midpoints, TArray<Cxyz<float>>& tips)
        : m_area(area), m_p(parameters), m_edges(edges), m_flags(flags), m_midpoints(midpoints),
          m_tips(tips)
    {
    }

    bool Run();

private:
    // Both lookups are pointer differences, so the edge must lie in the area's table and the
    // vertex in its array in use.
    std::size_t Index(const TessEdge* edge) const { return m_area.EdgeIndex(edge); }
    std::size_t Vertex(const Cxyz<float>* v) const { return m_area.VertexIndex(v); }
    const Cxyz<float>& Tip(const Cxyz<float>* v) const { return m_tips[Vertex(v)]; }
    void VertexFanNormal(const Cxyz<float>* p, const TessEdge& edge, Cxyz<float>& normal,
                         double& leastCosine) const;
    void ComputeVertexNormals();
    void ComputeTriangles();
    void TestEdges();
    void CountNeighbours();
    void RemoveLonelyTriangles();
    bool Decide();
    bool ExistingTriangleFaces(const TessEdge* representative, bool facingDown) const;

    EvaTessArea& m_area;
    const SmoothingParameters& m_p;
    const TArray<TessEdge>& m_edges;
    TArray<std::uint32_t>& m_flags;
    TArray<std::array<float, 2>>& m_midpoints;
    TArray<Cxyz<float>>& m_tips;
    std::vector<Cxyz<float>> m_vertexNormals;
    // First marks the vertices whose normal has been computed, then those that also passed the
    // tests.
    std::vector<bool> m_vertexValid;
    // The least squared cosine between a vertex normal and its facets, or -1 where no facet
    // counted.
    std::vector<double> m_leastCosine;
    // Like m_tipNormals and m_triangleValid, this is indexed by edge but filled at one edge per
    // triangle; the other slots stay zero or false.
    std::vector<Cxyz<float>> m_faceNormals;
    std::vector<Cxyz<float>> m_tipNormals;
    std::vector<bool> m_triangleValid;
    // Up to the end of TestEdges 1 for an accepted edge and 0 for a refused one; from
    // CountNeighbours on the number of its usable sides, 0 to 2.
    std::vector<std::int32_t> m_edgeState;
    bool m_kink = false;
    bool m_fold = false;
};

// Sums the corner weights around p, starting at any edge that ends there. The first walk turns one
// way until it meets the start edge again or a border; after a border a second walk covers the
// rest of the fan the other way. The normalised sum is the vertex normal, and a last pass finds
// the facet that leans furthest from it.
void CPositionSmoothing::VertexFanNormal(const Cxyz<float>* p, const TessEdge& start,
                                         Cxyz<float>& normal, double& leastCosine) const
{
    const Cxyz<double> origin = D(*p);
    std::vector<Cxyz<double>> added;
    Cxyz<double> sum{0, 0, 0};
    const auto add = [&](const Cxyz<double>& v) {
        added.push_back(v);
        sum = sum + v;
    };
    // A walk around a vertex of a sound mesh meets each edge once; a
    // malformed table could cycle, so no walk takes more steps than edges.
    const std::size_t limit = m_edges.size() + 1;
    Cxyz<double> r = D(*OtherEnd(start, p)) - origin;
    const TessEdge* current = &start;
    bool border = false;
    for (std::size_t step = 0; step < limit; ++step) {
        const TessEdge* next = current->lower == p ? current->downNext : current->upNext;
        if (!next) {
            border = true;
            break;
        }
        // The step back to the first edge closes the fan with its last
        // corner.
        const Cxyz<double> s = D(*OtherEnd(*next, p)) - origin;
        add(CornerWeight(r, s));
        if (next == &start)
            break;
        r = s;
        current = next;
    }
    if (border) {
        r = D(*OtherEnd(start, p)) - origin;
        current = &start;
        for (std::size_t step = 0; step < limit; ++step) {
            const bool fromLower = current->lower == p;
            const TessEdge* after = fromLower ? current->upNext : current->downNext;
            if (!after)
                break;
            // Two steps around the triangle lead back to p: the first edge runs from the far end
            // to the third corner, the second from there to p.
            const TessEdge* into = NextFrom(*after, fromLower ? current->upper : current->lower);
            if (!into || into == &start)
                break;
            const Cxyz<double> s = D(*OtherEnd(*into, p)) - origin;
            // The arguments are swapped because this walk turns the other way; otherwise its
            // corners would cancel those of the first walk.
            add(CornerWeight(s, r));
            r = s;
            current = into;
        }
    }
    const double length = Length(sum);
    // A zero sum is divided by 1 and stays zero, which makes ComputeVertexNormals refuse the
    // vertex.
    const Cxyz<double> n = sum / (length == 0 || !std::isfinite(length) ? 1.0 : length);
    normal = F(n);
    // Stays -1 when no facet has area, which is below any squared limit and so refuses the vertex.
    leastCosine = -1;
    bool any = false;
    for (const Cxyz<double>& v : added) {
        const double vv = LengthSquared(v);
        if (vv == 0)
            continue;
        const double c = Dot(v, n) * Dot(v, n) / vv;
        leastCosine = any ? std::min(leastCosine, c) : c;
        any = true;
    }
}

void CPositionSmoothing::ComputeVertexNormals()
{
    const std::size_t count = m_area.GetActiveVertexCount();
    m_vertexNormals.assign(count, {0, 0, 0});
    m_vertexValid.assign(count, false);
    m_leastCosine.assign(count, -1);
    // Any edge at a vertex can start its fan, so the first one met is used and later ones are
    // skipped. A vertex on no edge stays invalid.
    for (const TessEdge& edge : m_edges)
        for (const Cxyz<float>* v : {edge.lower, edge.upper}) {
            const std::size_t i = Vertex(v);
            if (m_vertexValid[i])
                continue;
            VertexFanNormal(v, edge, m_vertexNormals[i], m_leastCosine[i]);
            m_vertexValid[i] = true;
        }
    const Cxyz<float>* vertices = m_area.GetActiveVertices();
    // Squared to match m_leastCosine. With 20 degrees the limit is 0.883, so a facet 25 degrees
    // off the vertex normal, at 0.821, rules the vertex out.
    const double surround = m_p.surroundCosine * m_p.surroundCosine;
    for (std::size_t i = 0; i < count; ++i) {
        if (!m_vertexValid[i])
            continue;
        const Cxyz<float>& n = m_vertexNormals[i];
        // Without its sign, z puts areas facing down under the same range. A minimum of cos 80
        // degrees, 0.17, refuses normals less than 10 degrees from the horizontal.
        const double z = std::abs(n.z);
        if (LengthSquared(n) == 0 || !Finite(n) || !Finite(vertices[i]))
            m_vertexValid[i] = false;
        else if (z < m_p.minimumNormalZ || z > m_p.maximumNormalZ)
            m_vertexValid[i] = false;
        else if (surround > m_leastCosine[i])
            m_vertexValid[i] = false;
    }
}

void CPositionSmoothing::ComputeTriangles()
{
    const Cxyz<float>* vertices = m_area.GetActiveVertices();
    const std::size_t count = m_area.GetActiveVertexCount();
    const double r = m_p.cutter.cornerRadius;
    m_tips.assign(count, Cxyz<float>{0, 0, 0});
    for (std::size_t i = 0; i < count; ++i) {
        if (!m_vertexValid[i])
            continue;
        Cxyz<double> n = D(m_vertexNormals[i]);
        // The offset is taken along the upward normal even where the facets face down, so both
        // windings of a mesh give the same tip.
        if (n.z < 0)
            n = -n;
        // The stored tip is lowered by the corner radius, which DrawSmoothedTriangles adds again.
        // Invalid vertices keep a zero tip, so check the vertex before reading it.
        m_tips[i] =
            F(D(vertices[i]) + m_p.cutter.ContactOffsetFromNormal(n) - Cxyz<double>{0, 0, r});
    }
    m_faceNormals.assign(m_edges.size(), {0, 0, 0});
    m_tipNormals.assign(m_edges.size(), {0, 0, 0});
    m_triangleValid.assign(m_edges.size(), false);
    // An expandLimit of -1 switches the spread test off.
    const bool expandTest = m_p.expandLimit != -1.0 && m_p.cutter.kind != 3;
    for (std::size_t i = 0; i < m_edges.size(); ++i) {
        const TessEdge& edge = m_edges[i];
        if (!edge.upNext)
            continue;
        const Cxyz<float>* third = OtherEnd(*edge.upNext, edge.upper);
        // Keeps each triangle at one edge, the one that leaves its lowest vertex upward. For
        // winding 1, 2, 3 edge 1-2 passes with third corner 3, while edge 2-3 fails because its
        // third corner is 1.
        if (!(edge.lower < third))
            continue;
        const Cxyz<float>* corners[3] = {edge.lower, edge.upper, third};
        // Filled for invalid triangles too: TestEdges needs the sign of z, and Decide uses the
        // length, twice the facet's area.
        m_faceNormals[i] = Cross(*edge.upper - *edge.lower, *third - *edge.lower);
        bool valid = true;
        for (const Cxyz<float>* v : corners)
            valid = valid && m_vertexValid[Vertex(v)];
        if (valid) {
            m_tipNormals[i] =
                Cross(Tip(edge.upper) - Tip(edge.lower), Tip(third) - Tip(edge.lower));
            if (expandTest) {
                Cxyz<float> d[3];
                for (int k = 0; k < 3; ++k) {
                    const Cxyz<float>& n = m_vertexNormals[Vertex(corners[k])];
                    const float length = std::hypot(n.x, n.y);
                    // A vertical normal has no horizontal direction and stays zero, which avoids a
                    // division by zero.
                    d[k] = length == 0 ? Cxyz<float>{n.x, n.y, 0}
                                       : Cxyz<float>{n.x / length, n.y / length, 0};
                }
                // Compares how far the horizontal directions of the three normals part. At a right
                // angle the spread is 1.41, so a flat radius of 5 gives 7.1 and passes a limit of
                // 8; opposite directions give 10 and fail.
                const double spread =
                    std::max({Length(d[0] - d[1]), Length(d[1] - d[2]), Length(d[2] - d[0])});
                if (m_p.cutter.flatRadius * spread > m_p.expandLimit)
                    valid = false;
            }
        }
        m_triangleValid[i] = valid;
    }
}

// The facet and its tip triangle must face the same way, so a tip triangle that turned over fails.
// So does a zero z, whether from a vertical facet or from a tip normal left unset by an invalid
// corner.
bool CPositionSmoothing::ExistingTriangleFaces(const TessEdge* representative,
                                               bool facingDown) const
{
    const std::size_t i = Index(representative);
    const float face = m_faceNormals[i].z, tip = m_tipNormals[i].z;
    return facingDown ? face < 0 && tip < 0 : face > 0 && tip > 0;
}

// A refused edge costs the triangles on both its sides, while a single fold or kink makes Decide
// refuse the whole area. Those two are looked for only on edges that passed the tests before them.
void CPositionSmoothing::TestEdges()
{
    m_edgeState.assign(m_edges.size(), 0);
    const double faceCos2 = m_p.faceAngleCosine * m_p.faceAngleCosine;
    const double edgeCos2 = m_p.edgeAngleCosine * m_p.edgeAngleCosine;
    const double flat = m_p.cutter.flatRadius, r = m_p.cutter.cornerRadius;
    for (std::size_t i = 0; i < m_edges.size(); ++i) {
        const TessEdge& edge = m_edges[i];
        const EdgeTriangles t(edge);
        const auto valid = [&](const Cxyz<float>* v) { return m_vertexValid[Vertex(v)]; };
        bool accepted = valid(edge.lower) && valid(edge.upper) &&
                        (!t.upThird || valid(t.upThird)) && (!t.downThird || valid(t.downThird));
        const TessEdge* facing = t.upRepresentative ? t.upRepresentative : t.downRepresentative;
        const bool facingDown = facing && m_faceNormals[Index(facing)].z < 0;
        // Marks a border edge whose one triangle lies on its down side and faces down.
        if (!t.upRepresentative && facingDown)
            m_flags[i] |= EdgeFacesDown;
        if (accepted)
            for (const TessEdge* rep : {t.upRepresentative, t.downRepresentative})
                if (rep && !ExistingTriangleFaces(rep, facingDown))
                    accepted = false;
        if (accepted && t.upRepresentative && t.downRepresentative) {
            const Cxyz<double> fu = D(m_faceNormals[Index(t.upRepresentative)]);
            const Cxyz<double> fd = D(m_faceNormals[Index(t.downRepresentative)]);
            // Squares on both sides save the roots. With a face angle of 80 degrees the factor is
            // 0.03, so facets at right angles, with a product of 0, count as a fold.
            if (Dot(fu, fd) * Dot(fu, fd) < LengthSquared(fu) * LengthSquared(fd) * faceCos2) {
                accepted = false;
                m_fold = true;
            }
        }
        const Cxyz<double> n0 = D(m_vertexNormals[Vertex(edge.lower)]);
        const Cxyz<double> n1 = D(m_vertexNormals[Vertex(edge.upper)]);
        if (accepted) {
            const Cxyz<double> d = D(*edge.upper) - D(*edge.lower);
            // The edge should lie nearly in the tangent plane at both ends. With 80 degrees, an
            // edge rising more than 10 degrees out of that plane is a kink.
            for (const Cxyz<double>& n : {n0, n1})
                if (Dot(d, n) * Dot(d, n) > LengthSquared(n) * LengthSquared(d) * edgeCos2) {
                    accepted = false;
                    m_kink = true;
                }
        }
        if (accepted) {
            const Cxyz<float> mt = Midpoint(Tip(edge.lower), Tip(edge.upper));
            const Cxyz<float> mv = Midpoint(*edge.lower, *edge.upper);
            const double q = std::hypot(double(mv.x) - mt.x, double(mv.y) - mt.y);
            const double dz = double(mv.z) - mt.z;
            // Gap between the edge's midpoint and the cutter placed at the middle of the two tips:
            // below the flat part the height, further out the distance to the corner circle. With
            // flat 0 and radius 4, q = 3 and dz = 1 give 4.243 - 4 = 0.243, too much for a
            // tolerance of 0.044.
            const double g =
                q < flat ? dz : std::sqrt((q - flat) * (q - flat) + (dz - r) * (dz - r)) - r;
            // Written as a negated comparison so that a NaN gap is refused too.
            if (!(std::abs(g) < m_p.flatTolerance))
                accepted = false;
        }
        if (accepted) {
            const auto [t0, h] = SmoothEdgeMidpoint(m_p.smoothingTolerance, Tip(edge.lower), F(n0),
                                                    Tip(edge.upper), F(n1));
            // The position is stored relative to the middle, so 0.5 becomes 0. Entries of refused
            // edges are not written here; check EdgeSmoothable before using one.
            m_midpoints[i] = {static_cast<float>(t0 - 0.5), static_cast<float>(h)};
            m_flags[i] |= EdgeSmoothable;
        }
        m_edgeState[i] = accepted ? 1 : 0;
    }
    // Needs a loop of its own, because a triangle's other two edges may come later in the table.
    for (std::size_t i = 0; i < m_edges.size(); ++i) {
        if (!m_triangleValid[i])
            continue;
        const EdgeTriangles t(m_edges[i]);
        if (!m_edgeState[i] || !m_edgeState[Index(t.upNext)] || !m_edgeState[Index(t.upThirdEdge)])
            m_triangleValid[i] = false;
    }
}

void CPositionSmoothing::CountNeighbours()
{
    for (std::size_t i = 0; i < m_edges.size(); ++i) {
        const EdgeTriangles t(m_edges[i]);
        const auto usable = [&](const TessEdge* rep) {
            // A side without a triangle counts as usable, so triangles along the border of the
            // area are not taken for lonely ones.
            return !rep || m_triangleValid[Index(rep)] ? 1 : 0;
        };
        m_edgeState[i] = usable(t.upRepresentative) + usable(t.downRepresentative);
    }
}

void CPositionSmoothing::RemoveLonelyTriangles()
{
    std::int32_t removed = 0;
    for (int scan = 0; scan < kLonelyScans; ++scan) {
        removed = 0;
        for (std::size_t i = 0; i < m_edges.size(); ++i) {
            if (!m_triangleValid[i])
                continue;
            const EdgeTriangles t(m_edges[i]);
            const std::size_t sides[3] = {i, Index(t.upNext), Index(t.upThirdEdge)};
            // A valid triangle itself adds 1 to each side, so a total over 4 needs two usable
            // neighbours: with one the sum is 2 + 1 + 1 = 4 and it goes, with two it is 5 and it
            // stays.
            if (m_edgeState[sides[0]] + m_edgeState[sides[1]] + m_edgeState[sides[2]] > 4)
                continue;
            m_triangleValid[i] = false;
            // Lowering the counts at once lets neighbours later in this scan see the loss; earlier
            // ones are caught by the next scan.
            for (const std::size_t side : sides)
                --m_edgeState[side];
            ++removed;
        }
        if (removed == 0)
            return;
    }
    CLogFilePtr(kLogInformation | kLogCategory, &m_area.GetDatabase())
        .AppendText("Still knocking out lonely triangles after 5 scans ")
        .AppendInt(removed);
}

bool CPositionSmoothing::Decide()
{
    double total = 0, kept = 0;
    for (std::size_t i = 0; i < m_edges.size(); ++i) {
        // A facet without coordinates has no area to count.
        const double area = Length(D(m_faceNormals[i]));
        if (!std::isfinite(area))
            continue;
        total += area;
        if (m_triangleValid[i])
            kept += area;
    }
    // The comparison includes equality, so an area whose total is 0 is refused as well. With a
    // proportion of 0.3, keeping 30 of 100 is refused and 31 accepted.
    if (m_kink || m_fold || kept <= total * m_p.minimumProportion) {
        CLogFilePtr(kLogWarning | kLogCategory, &m_area.GetDatabase())
            .AppendText("Surface kink or fold encountered:  should not smooth this.  ")
            .AppendDouble(total == 0 ? 0.0 : kept / total);
        return false;
    }
    for (std::size_t i = 0; i < m_edges.size(); ++i) {
        if (!m_triangleValid[i])
            continue;
        const EdgeTriangles t(m_edges[i]);
        m_flags[i] |= EdgeUpSmoothed;
        // Each side is flagged for the direction in which this triangle runs along it, so an edge
        // between two smoothed triangles ends up with both flags.
        m_flags[Index(t.upNext)] |= t.upNextDownward ? EdgeDownSmoothed : EdgeUpSmoothed;
        m_flags[Index(t.upThirdEdge)] |= t.upThirdDownward ? EdgeDownSmoothed : EdgeUpSmoothed;
    }
    return true;
}

bool CPositionSmoothing::Run()
{
    m_midpoints.resize(m_edges.size(), {0, 0});
    ComputeVertexNormals();
    ComputeTriangles();
    TestEdges();
    CountNeighbours();
    RemoveLonelyTriangles();
    return Decide();
}
}  // namespace

void SmoothingParameters::SetDisplayDefaults()
{
    // Parameters already marked as set are left alone, so a caller's own values survive.
    if (set)
        return;
    cutter.InitFromRadii(4, 4);
    minimumNormalZ = std::cos(80 * kDegree);
    maximumNormalZ = std::cos(0.001 * kDegree);
    faceAngleCosine = std::cos(80 * kDegree);
    edgeAngleCosine = std::cos(80 * kDegree);
    surroundCosine = std::cos(20 * kDegree);
    smoothingTolerance = 0.04f;
    flatTolerance = 0.044f;
    minimumProportion = 0.3f;
    expandLimit = 8.0;
    set = true;
}

bool EvaTessArea::SmoothPositions(const SmoothingParameters& parameters)
{
    // Kept because DrawSmoothedTriangles needs the corner radius after the run is over.
    m_cutter = parameters.cutter;
    // Flags of an earlier run are replaced; the box set's low bits stay.
    for (std::uint32_t& flags : m_edgeFlags)
        flags &= ~(EdgeUpSmoothed | EdgeDownSmoothed | EdgeSmoothable);
    return CPositionSmoothing(*this, parameters, m_edges, m_edgeFlags, m_edgeMidpoints,
                              m_tipPositions)
        .Run();
}

void EvaTessArea::DrawSmoothedTriangles(CTessDisplayDrawBase& context)
{
    const float r = static_cast<float>(m_cutter.cornerRadius);
    const Cxyz<float> up{0, 0, r};
    for (std::size_t i = 0; i < m_edges.size(); ++i) {
        const TessEdge& edge = m_edges[i];
        // The tips are empty until a first smoothing run.
        if (m_tipPositions.empty() || !(m_edgeFlags[i] & EdgeUpSmoothed) || !edge.upNext)
            continue;
        const Cxyz<float>* third = OtherEnd(*edge.upNext, edge.upper);
        // The flag sits on every upward side of a triangle, so the ownership test of
        // ComputeTriangles is repeated here to draw it once.
        if (!(edge.lower < third))
            continue;
        context.DrawTriangle(m_tipPositions[VertexIndex(edge.lower)] + up,
                             m_tipPositions[VertexIndex(edge.upper)] + up,
                             m_tipPositions[VertexIndex(third)] + up, kGLTriangles, 0);
    }
    context.EndPrimitive();
}
