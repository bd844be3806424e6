#include <algorithm>
#include <array>

#include "Tessellation/Triangulator/FacetChecker.h"
#include "Tessellation/Triangulator/GridBuilder.h"

namespace {
// End lines nearer than this (squared, 0.1 mm) may be a seam.
constexpr double kSeamGapSquared = 0.1 * 0.1;
// A box side whose samples all lie this near (squared, 0.2 micrometre) its
// end point is a single point.
constexpr double kCollapsedSquared = 4e-8;
constexpr int kSamplesPerSpan = 10;
// The share of the tolerance that the measured points must keep: the
// surface may stray a little further between them.
constexpr double kMeasuredShare = 0.97;

// A triangle whose centroid lies off the surface by more than this share of
// the tolerance (squared: a quarter) is measured at its inner points too.
constexpr double kInnerTestShareSquared = 0.25 * 0.25;

// The parameter halfway between the first corner and the middle of the
// opposite side (weights 1/2, 1/4, 1/4).
SParameterPair InnerParameter(const SParameterPair& first, const SParameterPair& second,
                              const SParameterPair& third)
{
    return {0.5 * first.u + 0.25 * (second.u + third.u),
            0.5 * first.v + 0.25 * (second.v + third.v)};
}

// The squared distance of an edge's chord middle from the surface point q
// at the edge's middle parameter, along the mean unit normal of the edge's
// triangles (the surface normal there, to first order). Across a crease the
// nearer triangle's plane alone lets q pass beside the chord while the
// chord's middle stands off the surface by more than the tolerance.
double ChordMiddleDeviationSquared(const PSMesh& mesh, const PSEdge& edge, const Cxyz<double>& q)
{
    const auto point = [&](std::int64_t v) {
        const PSVertex& p = mesh.Vertices[static_cast<std::size_t>(v)];
        return Cxyz<double>{p.X, p.Y, p.Z};
    };
    Cxyz<double> normal{0, 0, 0};
    for (const std::int64_t t : edge.Triangles) {
        if (t == kNoIndex)
            continue;
        const auto& corners = mesh.Triangles[static_cast<std::size_t>(t)].Vertices;
        normal =
            normal + FacetNormal(point(corners[0]), point(corners[1]), point(corners[2])).normal;
    }
    const double length = Length(normal);
    // Triangles folded onto each other have no mean side: the planes judge.
    if (!(length > 0))
        return 0;
    const Cxyz<double> middle = (point(edge.Vertices[0]) + point(edge.Vertices[1])) * 0.5;
    const double along = Dot(q - middle, normal) / length;
    return along * along;
}

double ClampTo(double t, double low, double high)
{
    return std::clamp(t, std::min(low, high), std::max(low, high));
}

double Sample(const TArray<double>& values, std::size_t j, int k)
{
    return ((kSamplesPerSpan - k) * values[j] + k * values[j + 1]) / kSamplesPerSpan;
}
}  // namespace

void GridBuilder::DetectClosedAndCollapsed(const TArray<double>& uValues,
                                           const TArray<double>& vValues)
{
    const PSBox box = Mesh->Box;
    auto at = [&](double u, double v) {
        return Point(ClampTo(u, box.UMin, box.UMax), ClampTo(v, box.VMin, box.VMax));
    };
    // Closed across the listed direction: for every line of the other one its
    // two ends meet, and somewhere a line leaves its end point in between.
    auto closed = [&](const TArray<double>& lines, const TArray<double>& across, bool linesAreU) {
        if (lines.empty() || across.empty())
            return false;
        auto point = [&](double line, double t) { return linesAreU ? at(line, t) : at(t, line); };
        bool strayed = false;
        for (const double line : lines) {
            const Cxyz<double> p0 = point(line, across.front());
            const Cxyz<double> p1 = point(line, across.back());
            const double g = LengthSquared(p1 - p0);
            if (g >= kSeamGapSquared)
                return false;
            for (std::size_t j = 0; !strayed && j + 1 < across.size(); ++j)
                for (int k = 0; k < kSamplesPerSpan && !strayed; ++k)
                    strayed = LengthSquared(point(line, Sample(across, j, k)) - p0) > g;
        }
        return strayed;
    };
    Mesh->ClosedInV = closed(uValues, vValues, true);
    Mesh->ClosedInU = closed(vValues, uValues, false);
    Mesh->CollapsedAtVMax = IsCollapsedAtV(box.VMax, uValues);
    Mesh->CollapsedAtVMin = IsCollapsedAtV(box.VMin, uValues);
    Mesh->CollapsedAtUMax = IsCollapsedAtU(box.UMax, vValues);
    Mesh->CollapsedAtUMin = IsCollapsedAtU(box.UMin, vValues);
}

bool GridBuilder::IsCollapsedAtU(double u, const TArray<double>& vValues)
{
    if (vValues.size() < 2)
        return true;
    const PSBox box = Mesh->Box;
    const double cu = ClampTo(u, box.UMin, box.UMax);
    const Cxyz<double> p = Point(cu, ClampTo(vValues.back(), box.VMin, box.VMax));
    for (std::size_t j = 0; j + 1 < vValues.size(); ++j)
        for (int k = 0; k < kSamplesPerSpan; ++k)
            if (LengthSquared(Point(cu, ClampTo(Sample(vValues, j, k), box.VMin, box.VMax)) - p) >
                kCollapsedSquared)
                return false;
    return true;
}

bool GridBuilder::IsCollapsedAtV(double v, const TArray<double>& uValues)
{
    if (uValues.size() < 2)
        return true;
    const PSBox box = Mesh->Box;
    const double cv = ClampTo(v, box.VMin, box.VMax);
    const Cxyz<double> p = Point(ClampTo(uValues.back(), box.UMin, box.UMax), cv);
    for (std::size_t j = 0; j + 1 < uValues.size(); ++j)
        for (int k = 0; k < kSamplesPerSpan; ++k)
            if (LengthSquared(Point(ClampTo(Sample(uValues, j, k), box.UMin, box.UMax), cv) - p) >
                kCollapsedSquared)
                return false;
    return true;
}

void GridBuilder::BuildGridMesh(const TArray<double>& uValues, const TArray<double>& vValues,
                                const TArray<CellDeviation>& cellDeviations, bool tooLarge)
{
    const std::size_t nu = uValues.size(), nv = vValues.size();
    const std::size_t cells = nu >= 2 && nv >= 2 ? (nu - 1) * (nv - 1) : 0;
    // Room for the grid: one edge a segment, a diagonal a cell, two
    // triangles a cell; the refinement grows from there.
    Mesh->Vertices.reserve(nu * nv);
    Mesh->Edges.reserve(nu * (nv ? nv - 1 : 0) + nv * (nu ? nu - 1 : 0) + cells);
    Mesh->Triangles.reserve(2 * cells);
    for (const double u : uValues)
        for (const double v : vValues) {
            Tick();
            const Cxyz<double> p = Point(u, v);
            Mesh->Vertices.push_back({u, v, p.x, p.y, p.z});
        }
    if (cells == 0)
        return;
    Cells.reserve(cells);
    std::size_t next = 0;
    for (std::size_t i = 1; i < nu; ++i)
        for (std::size_t j = 1; j < nv; ++j) {
            GridCell cell;
            cell.A = static_cast<std::int64_t>((i - 1) * nv + j - 1);
            cell.B = static_cast<std::int64_t>((i - 1) * nv + j);
            cell.C = static_cast<std::int64_t>(i * nv + j - 1);
            cell.D = static_cast<std::int64_t>(i * nv + j);
            cell.EdgeAC = j > 1 ? Cells.back().EdgeBD : Mesh->AddEdge(cell.A, cell.C);
            cell.EdgeAB =
                i > 1 ? Cells[Cells.size() - (nv - 1)].EdgeCD : Mesh->AddEdge(cell.A, cell.B);
            cell.EdgeBD = Mesh->AddEdge(cell.B, cell.D);
            cell.EdgeCD = Mesh->AddEdge(cell.C, cell.D);
            if (!tooLarge && next < cellDeviations.size()) {
                cell.DevAD = cellDeviations[next].DevAD;
                cell.DevBC = cellDeviations[next].DevBC;
                ++next;
            }
            Cells.push_back(cell);
        }
}

void GridBuilder::TriangulateCells()
{
    for (const GridCell& cell : Cells) {
        Tick();
        TriangulateCell(cell);
    }
}

std::int64_t GridBuilder::TriangulateCell(const GridCell& cell)
{
    PSMesh& mesh = *Mesh;
    if (cell.DevAD <= Tolerance || cell.DevBC <= Tolerance) {
        if (cell.DevAD >= cell.DevBC) {
            const std::int64_t e = mesh.AddEdge(cell.B, cell.C);
            mesh.AddTriangle(cell.A, cell.C, cell.B, cell.EdgeAC, e, cell.EdgeAB);
            mesh.AddTriangle(cell.B, cell.C, cell.D, e, cell.EdgeCD, cell.EdgeBD);
        } else {
            const std::int64_t e = mesh.AddEdge(cell.A, cell.D);
            mesh.AddTriangle(cell.C, cell.D, cell.A, cell.EdgeCD, e, cell.EdgeAC);
            mesh.AddTriangle(cell.A, cell.D, cell.B, e, cell.EdgeBD, cell.EdgeAB);
        }
        return kNoIndex;
    }
    const PSVertex a = mesh.Vertices[static_cast<std::size_t>(cell.A)];
    const PSVertex d = mesh.Vertices[static_cast<std::size_t>(cell.D)];
    const SParameterPair m = Surface->MidParameter({a.U, a.V}, {d.U, d.V});
    const Cxyz<double> p = Point(m.u, m.v);
    mesh.Vertices.push_back({m.u, m.v, p.x, p.y, p.z});
    const std::int64_t middle = static_cast<std::int64_t>(mesh.Vertices.size()) - 1;
    const std::int64_t am = mesh.AddEdge(cell.A, middle);
    const std::int64_t bm = mesh.AddEdge(cell.B, middle);
    const std::int64_t cm = mesh.AddEdge(cell.C, middle);
    const std::int64_t dm = mesh.AddEdge(cell.D, middle);
    mesh.AddTriangle(cell.C, middle, cell.A, cm, am, cell.EdgeAC);
    mesh.AddTriangle(cell.D, middle, cell.C, dm, cm, cell.EdgeCD);
    mesh.AddTriangle(cell.B, middle, cell.D, bm, dm, cell.EdgeBD);
    mesh.AddTriangle(cell.A, middle, cell.B, am, bm, cell.EdgeAB);
    return middle;
}

bool GridBuilder::RefineMesh()
{
    PSMesh& mesh = *Mesh;
    const double t2 = kMeasuredShare * kMeasuredShare * Tolerance * Tolerance;
    auto point = [&](std::int64_t v) {
        const PSVertex& p = mesh.Vertices[static_cast<std::size_t>(v)];
        return Cxyz<double>{p.X, p.Y, p.Z};
    };
    auto uv = [&](std::int64_t v) {
        const PSVertex& p = mesh.Vertices[static_cast<std::size_t>(v)];
        return SParameterPair{p.U, p.V};
    };
    auto full = [&] { return mesh.Triangles.size() >= MostRefinedTriangles; };
    for (bool changed = true; changed;) {
        changed = false;
        for (std::size_t k = 0; k < mesh.Edges.size() && !full(); ++k) {
            Tick();
            if (mesh.Edges[k].Settled)
                continue;
            const PSEdge edge = mesh.Edges[k];
            const SParameterPair m =
                Surface->MidParameter(uv(edge.Vertices[0]), uv(edge.Vertices[1]));
            const Cxyz<double> q = Point(m.u, m.v);
            double d = -1;
            int triangles = 0;
            for (int s = 0; s < 2; ++s) {
                if (edge.Triangles[static_cast<std::size_t>(s)] == kNoIndex)
                    continue;
                ++triangles;
                const double ds =
                    PointFacetDistanceSquared(q, point(edge.Opposite[static_cast<std::size_t>(s)]),
                                              point(edge.Vertices[0]), point(edge.Vertices[1]));
                d = d < 0 ? ds : std::min(d, ds);
            }
            if (triangles > 0)
                d = std::max(d, ChordMiddleDeviationSquared(mesh, edge, q));
            bool split = false;
            if (d > t2) {
                PSVertex w{m.u, m.v, q.x, q.y, q.z};
                const std::int64_t index = mesh.FindOrAddVertex(w, Tolerance);
                const auto at = static_cast<std::int64_t>(k);
                split = triangles == 1 && edge.Triangles[0] != kNoIndex
                            ? mesh.SplitBoundaryEdge(at, index)
                            : mesh.SplitEdge(at, index);
            }
            if (split)
                changed = true;
            else
                mesh.Edges[k].Settled = true;
        }
        for (std::size_t k = 0; k < mesh.Triangles.size() && !full(); ++k) {
            Tick();
            if (mesh.Triangles[k].Settled)
                continue;
            const auto [a, b, c] = mesh.Triangles[k].Vertices;
            SParameterPair m = Surface->CentroidParameter(uv(a), uv(b), uv(c));
            Cxyz<double> q = Point(m.u, m.v);
            double d = PointFacetDistanceSquared(q, point(a), point(b), point(c));
            if (d > t2 * kInnerTestShareSquared && d <= t2) {
                // Where the bending changes across the triangle its farthest
                // point need not be the centroid: the points halfway from each
                // corner to the opposite side's middle are tried too, off the
                // triangle's plane. Beside the triangle in its plane they say
                // only that the parameters fold there, which no split mends:
                // a folded flat face would be split to the cap.
                const Cxyz<double> n = FacetNormal(point(a), point(b), point(c)).normal;
                const double length = Length(n);
                for (const auto& [first, second, third] :
                     {std::array{a, b, c}, std::array{b, c, a}, std::array{c, a, b}}) {
                    if (!(length > 0))
                        break;
                    const SParameterPair p = InnerParameter(uv(first), uv(second), uv(third));
                    const Cxyz<double> r = Point(p.u, p.v);
                    const double off = Dot(r - point(a), n) / length;
                    const double e = off * off;
                    if (e > d) {
                        d = e;
                        m = p;
                        q = r;
                    }
                }
            }
            bool inserted = false;
            if (d > t2) {
                PSVertex w{m.u, m.v, q.x, q.y, q.z};
                inserted = mesh.InsertVertexInTriangle(static_cast<std::int64_t>(k),
                                                       mesh.FindOrAddVertex(w, Tolerance));
            }
            if (inserted)
                changed = true;
            else
                mesh.Triangles[k].Settled = true;
        }
    }
    return !full();
}
