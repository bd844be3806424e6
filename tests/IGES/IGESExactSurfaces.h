#pragma once
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Core/Cxyz.h"
#include "IGESSurfaceCheck.h"

// The surfaces of an IGES file read and evaluated here from the file's own
// text, so that a mesh can be measured against the exact surface without
// the reader's or the evaluators' help: a small parser of the Directory and
// Parameter sections, de Boor for the B-splines, and the formulas of the
// analytic and swept surfaces.

inline Cxyz<double> DirectUnit(const Cxyz<double>& a)
{
    const double length = Length(a);
    return length > 0 ? a / length : a;
}

// One directory entry with its parameters, the entity type first.
struct SDirectEntity
{
    int type = 0;
    int form = 0;
    int transform = 0;           // directory number of its matrix, 0 for none
    std::vector<double> values;  // the parameters as numbers, 0 where empty

    double Real(std::size_t i) const { return i < values.size() ? values[i] : 0; }
    int Integer(std::size_t i) const { return static_cast<int>(std::lround(Real(i))); }
};

// The entries of an IGES file by directory number.
class CDirectIGESFile
{
public:
    explicit CDirectIGESFile(const std::string& text)
    {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
                line.pop_back();
            if (line.size() >= 73)
                lines.push_back(line);
        }
        std::string global;
        std::map<int, std::string> data;
        std::vector<std::string> directory;
        for (const std::string& line : lines) {
            const char section = line[72];
            if (section == 'G')
                global += line.substr(0, 72);
            else if (section == 'D')
                directory.push_back(line);
            else if (section == 'P')
                data[Field(line, 64, 8)] += line.substr(0, 64);
        }
        if (global.size() >= 3 && global.compare(0, 2, "1H") == 0)
            m_delimiter = global[2];
        const std::size_t second = global.find(m_delimiter) + 1;
        if (global.compare(second, 2, "1H") == 0)
            m_end = global[second + 2];
        for (std::size_t i = 0; i + 1 < directory.size(); i += 2) {
            SDirectEntity entity;
            entity.type = Field(directory[i], 0, 8);
            entity.transform = Field(directory[i], 48, 8);
            entity.form = Field(directory[i + 1], 32, 8);
            const int number = Field(directory[i], 73, 7);
            for (std::string field : Split(data[number])) {
                std::replace(field.begin(), field.end(), 'D', 'E');
                std::replace(field.begin(), field.end(), 'd', 'e');
                entity.values.push_back(std::strtod(field.c_str(), nullptr));
            }
            m_entities[number] = entity;
        }
    }

    const SDirectEntity* Find(int number) const
    {
        const auto found = m_entities.find(number);
        return found == m_entities.end() ? nullptr : &found->second;
    }

private:
    static int Field(const std::string& line, std::size_t at, std::size_t width)
    {
        return line.size() < at ? 0 : std::atoi(line.substr(at, width).c_str());
    }

    // The parameters up to the record delimiter; a string in Hollerith form
    // may hold either delimiter.
    std::vector<std::string> Split(const std::string& text) const
    {
        std::vector<std::string> fields;
        std::string field;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (c == m_delimiter || c == m_end) {
                fields.push_back(field);
                field.clear();
                if (c == m_end)
                    break;
                continue;
            }
            if ((c == 'H' || c == 'h') && !field.empty() &&
                std::all_of(field.begin(), field.end(), [](char d) { return std::isdigit(d); })) {
                const std::size_t length = std::stoul(field);
                field = text.substr(i + 1, length);
                i += length;
                continue;
            }
            if (c != ' ')
                field += c;
        }
        return fields;
    }

    char m_delimiter = ',';
    char m_end = ';';
    std::map<int, SDirectEntity> m_entities;
};

// A curve written out from its entity: position over [t0, t1].
struct SDirectCurve
{
    std::function<Cxyz<double>(double)> position;
    double t0 = 0, t1 = 1;
};

// What the test knows of one surface: its parameterisation where the
// entity gives one the reader must follow, and the distance of a point
// from it (by closed form, or by projection onto the parameterisation).
struct SExactSurface
{
    std::optional<SDirectSurface> parametric;
    std::function<double(const Cxyz<double>&, double u, double v)> distance;
};

// The rational B-spline basis at t of degree m over the knots from first:
// the values of the m + 1 functions of the span, and the span's first index.
inline std::size_t BSplineBasis(const SDirectEntity& e, std::size_t first, int k, int m, double t,
                                std::vector<double>& basis)
{
    const auto knot = [&](int i) { return e.Real(first + static_cast<std::size_t>(i)); };
    t = std::clamp(t, knot(m), knot(k + 1));
    int span = m;
    while (span < k && t >= knot(span + 1))
        ++span;
    // de Boor's triangle of the basis functions that do not vanish on the span.
    basis.assign(static_cast<std::size_t>(m) + 1, 0.0);
    basis[0] = 1;
    std::vector<double> left(static_cast<std::size_t>(m) + 1), right(left.size());
    for (int j = 1; j <= m; ++j) {
        left[static_cast<std::size_t>(j)] = t - knot(span + 1 - j);
        right[static_cast<std::size_t>(j)] = knot(span + j) - t;
        double saved = 0;
        for (int r = 0; r < j; ++r) {
            const double denominator =
                right[static_cast<std::size_t>(r) + 1] + left[static_cast<std::size_t>(j - r)];
            const double term =
                denominator != 0 ? basis[static_cast<std::size_t>(r)] / denominator : 0;
            basis[static_cast<std::size_t>(r)] =
                saved + right[static_cast<std::size_t>(r) + 1] * term;
            saved = left[static_cast<std::size_t>(j - r)] * term;
        }
        basis[static_cast<std::size_t>(j)] = saved;
    }
    return static_cast<std::size_t>(span - m);
}

// The point through the entity's own matrix chain (124 entries).
inline Cxyz<double> Placed(const CDirectIGESFile& file, const SDirectEntity& e, Cxyz<double> p)
{
    const SDirectEntity* matrix = file.Find(e.transform);
    for (int depth = 0; matrix && matrix->type == 124 && depth < 16; ++depth) {
        const auto r = [&](int row, int column) {
            return matrix->Real(static_cast<std::size_t>(1 + row * 4 + column));
        };
        p = {r(0, 0) * p.x + r(0, 1) * p.y + r(0, 2) * p.z + r(0, 3),
             r(1, 0) * p.x + r(1, 1) * p.y + r(1, 2) * p.z + r(1, 3),
             r(2, 0) * p.x + r(2, 1) * p.y + r(2, 2) * p.z + r(2, 3)};
        matrix = file.Find(matrix->transform);
    }
    return p;
}

inline std::optional<SDirectCurve> ExactCurve(const CDirectIGESFile& file, int number)
{
    const SDirectEntity* found = file.Find(number);
    if (!found)
        return std::nullopt;
    const SDirectEntity e = *found;
    const auto point = [&](std::size_t i) {
        return Cxyz<double>{e.Real(i), e.Real(i + 1), e.Real(i + 2)};
    };
    SDirectCurve curve;
    switch (e.type) {
    case 110: {
        const Cxyz<double> a = point(1), b = point(4);
        curve.position = [=, &file](double t) { return Placed(file, e, a + (b - a) * t); };
        return curve;
    }
    case 100: {
        // Parameter: the angle in radians about the centre, counter-clockwise
        // from the start point to the end point.
        const double z = e.Real(1), cx = e.Real(2), cy = e.Real(3);
        const double radius = std::hypot(e.Real(4) - cx, e.Real(5) - cy);
        curve.t0 = std::atan2(e.Real(5) - cy, e.Real(4) - cx);
        curve.t1 = std::atan2(e.Real(7) - cy, e.Real(6) - cx);
        while (curve.t1 <= curve.t0)
            curve.t1 += 2 * M_PI;
        curve.position = [=, &file](double t) {
            return Placed(file, e, {cx + radius * std::cos(t), cy + radius * std::sin(t), z});
        };
        return curve;
    }
    case 126: {
        const int k = e.Integer(1), m = e.Integer(2);
        const std::size_t knots = 7, weights = knots + static_cast<std::size_t>(k + m + 2);
        const std::size_t points = weights + static_cast<std::size_t>(k + 1);
        const std::size_t window = points + 3 * static_cast<std::size_t>(k + 1);
        curve.t0 = std::max(e.Real(window), e.Real(knots + static_cast<std::size_t>(m)));
        curve.t1 = std::min(e.Real(window + 1), e.Real(knots + static_cast<std::size_t>(k + 1)));
        curve.position = [=, &file](double t) {
            std::vector<double> basis;
            const std::size_t first = BSplineBasis(e, knots, k, m, t, basis);
            Cxyz<double> sum{0, 0, 0};
            double weight = 0;
            for (std::size_t i = 0; i < basis.size(); ++i) {
                const double w = e.Real(weights + first + i) * basis[i];
                const std::size_t p = points + 3 * (first + i);
                sum = sum + Cxyz<double>{e.Real(p), e.Real(p + 1), e.Real(p + 2)} * w;
                weight += w;
            }
            return Placed(file, e, sum / weight);
        };
        return curve;
    }
    default:
        return std::nullopt;
    }
}

// Central differences of a parameterisation, for the projection and the
// offset's normal.
inline void PartialDerivatives(const SDirectSurface& s, double u, double v, Cxyz<double>& su,
                               Cxyz<double>& sv)
{
    const double hu = (s.u1 - s.u0) * 1e-6, hv = (s.v1 - s.v0) * 1e-6;
    const double ua = std::max(s.u0, u - hu), ub = std::min(s.u1, u + hu);
    const double va = std::max(s.v0, v - hv), vb = std::min(s.v1, v + hv);
    su = (s.position(ub, v) - s.position(ua, v)) / (ub - ua);
    sv = (s.position(u, vb) - s.position(u, va)) / (vb - va);
}

inline std::optional<SDirectSurface> ExactParametric(const CDirectIGESFile& file, int number,
                                                     int depth = 0)
{
    const SDirectEntity* found = file.Find(number);
    if (!found || depth > 8)
        return std::nullopt;
    const SDirectEntity e = *found;
    SDirectSurface s;
    s.u0 = s.v0 = 0;
    s.u1 = s.v1 = 1;
    switch (e.type) {
    case 128: {
        const int k1 = e.Integer(1), k2 = e.Integer(2), m1 = e.Integer(3), m2 = e.Integer(4);
        const std::size_t uKnots = 10, vKnots = uKnots + static_cast<std::size_t>(k1 + m1 + 2);
        const std::size_t weights = vKnots + static_cast<std::size_t>(k2 + m2 + 2);
        const std::size_t count = static_cast<std::size_t>((k1 + 1) * (k2 + 1));
        const std::size_t points = weights + count, window = points + 3 * count;
        s.u0 = std::max(e.Real(window), e.Real(uKnots + static_cast<std::size_t>(m1)));
        s.u1 = std::min(e.Real(window + 1), e.Real(uKnots + static_cast<std::size_t>(k1 + 1)));
        s.v0 = std::max(e.Real(window + 2), e.Real(vKnots + static_cast<std::size_t>(m2)));
        s.v1 = std::min(e.Real(window + 3), e.Real(vKnots + static_cast<std::size_t>(k2 + 1)));
        s.position = [=, &file](double u, double v) {
            std::vector<double> bu, bv;
            const std::size_t iu = BSplineBasis(e, uKnots, k1, m1, u, bu);
            const std::size_t iv = BSplineBasis(e, vKnots, k2, m2, v, bv);
            Cxyz<double> sum{0, 0, 0};
            double weight = 0;
            for (std::size_t j = 0; j < bv.size(); ++j)
                for (std::size_t i = 0; i < bu.size(); ++i) {
                    const std::size_t at = iu + i + (iv + j) * static_cast<std::size_t>(k1 + 1);
                    const double w = e.Real(weights + at) * bu[i] * bv[j];
                    const std::size_t p = points + 3 * at;
                    sum = sum + Cxyz<double>{e.Real(p), e.Real(p + 1), e.Real(p + 2)} * w;
                    weight += w;
                }
            return Placed(file, e, sum / weight);
        };
        return s;
    }
    case 120: {
        // u along the generatrix, v the angle in radians about the axis line.
        const std::optional<SDirectCurve> axis = ExactCurve(file, e.Integer(1));
        const std::optional<SDirectCurve> g = ExactCurve(file, e.Integer(2));
        if (!axis || !g)
            return std::nullopt;
        const Cxyz<double> a = axis->position(axis->t0);
        const Cxyz<double> n = DirectUnit(axis->position(axis->t1) - a);
        s.u0 = g->t0;
        s.u1 = g->t1;
        s.v0 = e.Real(3);
        s.v1 = e.Real(4);
        const SDirectCurve generatrix = *g;
        s.position = [=, &file](double u, double v) {
            const Cxyz<double> r = generatrix.position(u) - a;
            const Cxyz<double> along = n * Dot(r, n);
            const Cxyz<double> radial = r - along;
            return Placed(file, e,
                          a + along + radial * std::cos(v) + Cross(n, radial) * std::sin(v));
        };
        return s;
    }
    case 122: {
        // u over [0, 1] along the directrix, v towards the line's end.
        const std::optional<SDirectCurve> c = ExactCurve(file, e.Integer(1));
        if (!c)
            return std::nullopt;
        const SDirectCurve directrix = *c;
        const Cxyz<double> shift =
            Cxyz<double>{e.Real(2), e.Real(3), e.Real(4)} - directrix.position(directrix.t0);
        s.position = [=, &file](double u, double v) {
            const double t = directrix.t0 + u * (directrix.t1 - directrix.t0);
            return Placed(file, e, directrix.position(t) + shift * v);
        };
        return s;
    }
    case 118: {
        // The rails at the same fraction u of their ranges (the second from its
        // end when the direction flag is 1), joined straight along v.
        const std::optional<SDirectCurve> c1 = ExactCurve(file, e.Integer(1));
        const std::optional<SDirectCurve> c2 = ExactCurve(file, e.Integer(2));
        if (!c1 || !c2)
            return std::nullopt;
        const SDirectCurve first = *c1, second = *c2;
        const bool reversed = e.Integer(3) == 1;
        s.position = [=, &file](double u, double v) {
            const double w = reversed ? 1 - u : u;
            const Cxyz<double> p1 = first.position(first.t0 + u * (first.t1 - first.t0));
            const Cxyz<double> p2 = second.position(second.t0 + w * (second.t1 - second.t0));
            return Placed(file, e, p1 * (1 - v) + p2 * v);
        };
        return s;
    }
    case 140: {
        // The base moved along its unit normal, to the side the indicator
        // points at the middle of the base.
        const std::optional<SDirectSurface> base = ExactParametric(file, e.Integer(5), depth + 1);
        if (!base)
            return std::nullopt;
        const SDirectSurface b = *base;
        const auto normal = [b](double u, double v) {
            Cxyz<double> su, sv;
            PartialDerivatives(b, u, v, su, sv);
            return DirectUnit(Cross(su, sv));
        };
        const Cxyz<double> indicator{e.Real(1), e.Real(2), e.Real(3)};
        const bool side = Dot(normal((b.u0 + b.u1) / 2, (b.v0 + b.v1) / 2), indicator) >= 0;
        const double d = side ? e.Real(4) : -e.Real(4);
        s = b;
        s.position = [=, &file](double u, double v) {
            return Placed(file, e, b.position(u, v) + normal(u, v) * d);
        };
        return s;
    }
    default:
        return std::nullopt;
    }
}

// The exact surface under a face or trimmed surface entity (144, 143,
// 510) or of a surface entity; nothing for a kind the test does not know.
inline std::optional<SExactSurface> ExactSurface(const CDirectIGESFile& file, int number)
{
    const SDirectEntity* e = file.Find(number);
    if (!e)
        return std::nullopt;
    if (e->type == 144 || e->type == 510)
        return ExactSurface(file, e->Integer(1));
    if (e->type == 143)
        return ExactSurface(file, e->Integer(2));
    const auto placedPoint = [&](int at) -> std::optional<Cxyz<double>> {
        const SDirectEntity* p = file.Find(at);
        if (!p)
            return std::nullopt;
        return Placed(file, *p, {p->Real(1), p->Real(2), p->Real(3)});
    };
    SExactSurface exact;
    switch (e->type) {
    case 108: {
        const Cxyz<double> n{e->Real(1), e->Real(2), e->Real(3)};
        const double d = e->Real(4);
        exact.distance = [n, d](const Cxyz<double>& p, double, double) {
            return std::abs(Dot(n, p) - d) / Length(n);
        };
        return e->transform == 0 ? std::optional(exact) : std::nullopt;
    }
    case 190: {
        const std::optional<Cxyz<double>> origin = placedPoint(e->Integer(1));
        const SDirectEntity* normal = file.Find(e->Integer(2));
        if (!origin || !normal || e->transform != 0 || normal->transform != 0)
            return std::nullopt;
        const Cxyz<double> n =
            DirectUnit(Cxyz<double>{normal->Real(1), normal->Real(2), normal->Real(3)});
        const Cxyz<double> o = *origin;
        exact.distance = [n, o](const Cxyz<double>& p, double, double) {
            return std::abs(Dot(n, p - o));
        };
        return exact;
    }
    case 192: {
        const std::optional<Cxyz<double>> origin = placedPoint(e->Integer(1));
        const SDirectEntity* axis = file.Find(e->Integer(2));
        if (!origin || !axis || e->transform != 0 || axis->transform != 0)
            return std::nullopt;
        const Cxyz<double> n =
            DirectUnit(Cxyz<double>{axis->Real(1), axis->Real(2), axis->Real(3)});
        const Cxyz<double> o = *origin;
        const double radius = e->Real(3);
        exact.distance = [n, o, radius](const Cxyz<double>& p, double, double) {
            const Cxyz<double> r = p - o;
            return std::abs(Length(r - n * Dot(r, n)) - radius);
        };
        return exact;
    }
    default:
        break;
    }
    exact.parametric = ExactParametric(file, number);
    if (!exact.parametric)
        return std::nullopt;
    const SDirectSurface s = *exact.parametric;
    exact.distance = [s](const Cxyz<double>& p, double u, double v) {
        return DistanceToFormula(s, p, u, v);
    };
    return exact;
}

// A closed loop in the parameter plane, as (u, v) corners.
using SParameterLoop = std::vector<std::pair<double, double>>;

// The points of a curve in the parameter plane (its x and y) appended to
// loop, a composite curve's pieces in turn; false for a curve the test
// does not evaluate.
inline bool AppendCurvePoints(const CDirectIGESFile& file, int number, SParameterLoop& loop,
                              int depth = 0)
{
    const SDirectEntity* e = file.Find(number);
    if (!e || depth > 8)
        return false;
    if (e->type == 102) {
        for (int k = 0; k < e->Integer(1); ++k)
            if (!AppendCurvePoints(file, e->Integer(static_cast<std::size_t>(2 + k)), loop,
                                   depth + 1))
                return false;
        return true;
    }
    const std::optional<SDirectCurve> curve = ExactCurve(file, number);
    if (!curve)
        return false;
    constexpr int kPieces = 400;
    for (int k = 0; k <= kPieces; ++k) {
        const Cxyz<double> p = curve->position(curve->t0 + (curve->t1 - curve->t0) * k / kPieces);
        loop.emplace_back(p.x, p.y);
    }
    return true;
}

// The parameter-space loops of a trimmed surface (144): the outer one
// first unless the outer boundary is the surface's own, then the inner
// ones. Nothing when a loop has no parameter-space curve the test
// evaluates, or for any other entity.
struct STrimLoops
{
    bool outer = false;  // loops[0] is the outer loop
    std::vector<SParameterLoop> loops;
};

inline std::optional<STrimLoops> TrimLoops(const CDirectIGESFile& file, int number)
{
    const SDirectEntity* e = file.Find(number);
    if (!e || e->type != 144)
        return std::nullopt;
    STrimLoops trims;
    std::vector<int> boundaries;
    if (e->Integer(2) != 0 && e->Integer(4) != 0) {
        trims.outer = true;
        boundaries.push_back(e->Integer(4));
    }
    for (int k = 0; k < e->Integer(3); ++k)
        boundaries.push_back(e->Integer(static_cast<std::size_t>(5 + k)));
    for (const int boundary : boundaries) {
        const SDirectEntity* onSurface = file.Find(boundary);
        if (!onSurface || onSurface->type != 142 || onSurface->Integer(3) == 0)
            return std::nullopt;
        trims.loops.emplace_back();
        if (!AppendCurvePoints(file, onSurface->Integer(3), trims.loops.back()))
            return std::nullopt;
    }
    return trims;
}

// Whether (u, v) lies inside the trims by the even-odd rule over all loops,
// the surface's own box standing for a missing outer loop.
inline bool InsideTrims(const STrimLoops& trims, double u, double v)
{
    bool inside = !trims.outer;
    for (const SParameterLoop& loop : trims.loops)
        for (std::size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++) {
            const auto [ui, vi] = loop[i];
            const auto [uj, vj] = loop[j];
            if ((vi > v) != (vj > v) && u < ui + (v - vi) * (uj - ui) / (vj - vi))
                inside = !inside;
        }
    return inside;
}

// The distance in the parameter plane from (u, v) to the nearest loop.
inline double DistanceToTrims(const STrimLoops& trims, double u, double v)
{
    double nearest = std::numeric_limits<double>::max();
    for (const SParameterLoop& loop : trims.loops)
        for (std::size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++) {
            const double du = loop[i].first - loop[j].first, dv = loop[i].second - loop[j].second;
            const double length2 = du * du + dv * dv;
            const double t =
                length2 > 0
                    ? std::clamp(((u - loop[j].first) * du + (v - loop[j].second) * dv) / length2,
                                 0.0, 1.0)
                    : 0.0;
            nearest = std::min(nearest,
                               std::hypot(loop[j].first + t * du - u, loop[j].second + t * dv - v));
        }
    return nearest;
}
