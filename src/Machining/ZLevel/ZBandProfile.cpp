#include "Machining/ZLevel/ZBandProfile.h"

#include <algorithm>
#include <cmath>

#include "Core/Exceptions.h"
#include "Core/Messages.h"

namespace {
void RequireFinite(double value, const char* file = __builtin_FILE(), int line = __builtin_LINE())
{
    if (!std::isfinite(value))
        ThrowSourceLocationException(kMsgBadInputData, file, line);
}

Cxyz<float> LowCorner(const Cxyz<float>& a, const Cxyz<float>& b)
{
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}

Cxyz<float> HighCorner(const Cxyz<float>& a, const Cxyz<float>& b)
{
    return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

Cxyz<double> AsDouble(const Cxyz<float>& p)
{
    return {p.x, p.y, p.z};
}
}  // namespace

ZBandProfile::ZBandProfile(const SInterval& xRange, const SInterval& yRange,
                           const SInterval& window, double offset, double margin, double slopeLimit,
                           bool trianglesOnly, bool windowIsAbsolute)
    : m_offset(offset), m_margin(margin), m_areaMode(margin == kAreaMode), m_slopeLimit(slopeLimit),
      m_trianglesOnly(trianglesOnly)
{
    for (double v : {xRange.low, xRange.high, yRange.low, yRange.high, window.low, window.high,
                     offset, margin, slopeLimit})
        RequireFinite(v);
    // A negative clearance would walk the search backwards.
    if (margin < 0 && !m_areaMode)
        ThrowSourceLocationException(kMsgBadInputData);
    m_window = windowIsAbsolute ? SInterval{window.low - offset, window.high - offset} : window;
    const double m = m_areaMode ? 0.0 : margin;
    m_box.count = 6;
    m_box.xmin = static_cast<float>(xRange.low);
    m_box.xmax = static_cast<float>(xRange.high);
    m_box.ymin = static_cast<float>(yRange.low);
    m_box.ymax = static_cast<float>(yRange.high);
    m_box.zmin = static_cast<float>(m_window.low - m);
    m_box.zmax = static_cast<float>(m_window.high + m);
    if (!m_areaMode) {
        // The window's ends always count as occupied.
        m_values.Insert(m_box.zmin);
        m_values.Insert(m_box.zmax);
        m_intervals.Add({m_box.zmin, m_box.zmin});
        m_intervals.Add({m_box.zmax, m_box.zmax});
    }
}

bool ZBandProfile::Overlaps(const Cxyz<float>& low, const Cxyz<float>& high) const
{
    return low.x <= m_box.xmax && high.x >= m_box.xmin && low.y <= m_box.ymax &&
           high.y >= m_box.ymin && low.z <= m_box.zmax && high.z >= m_box.zmin;
}

void ZBandProfile::AddClipped(double low, double high)
{
    low = std::max(low, static_cast<double>(m_box.zmin));
    high = std::min(high, static_cast<double>(m_box.zmax));
    if (low <= high)
        m_intervals.Add({low, high});
}

void ZBandProfile::AddVertex(const Cxyz<float>& p)
{
    if (!m_areaMode && Overlaps(p, p))
        m_values.Insert(p.z);
}

void ZBandProfile::AddEdge(const Cxyz<float>& a, const Cxyz<float>& b)
{
    if (m_areaMode || !Overlaps(LowCorner(a, b), HighCorner(a, b)))
        return;
    if (a.z == b.z) {
        m_values.Insert(a.z);
        return;
    }
    const Cxyz<double> d = AsDouble(b) - AsDouble(a);
    if (d.z * d.z > Dot(d, d) * m_slopeLimit * m_slopeLimit)
        return;  // steeper than the limit
    AddClipped(std::min(a.z, b.z), std::max(a.z, b.z));
}

void ZBandProfile::AddTriangle(const Cxyz<float>& p, const Cxyz<float>& q, const Cxyz<float>& r)
{
    const Cxyz<float> low = LowCorner(LowCorner(p, q), r);
    const Cxyz<float> high = HighCorner(HighCorner(p, q), r);
    if (!Overlaps(low, high))
        return;
    const bool flat = p.z == q.z && q.z == r.z;
    if (flat && !m_areaMode)
        m_values.Insert(p.z);
    const Cxyz<double> n = Cross(AsDouble(q) - AsDouble(p), AsDouble(r) - AsDouble(p));
    const double horizontal = n.x * n.x + n.y * n.y;
    const double squared = Dot(n, n);
    if (!flat && (m_slopeLimit <= 0 || horizontal > squared * m_slopeLimit * m_slopeLimit))
        return;
    if (m_areaMode) {
        if (squared != 0)
            AddArea(std::sqrt(squared) / 2, low.z, high.z);
        return;
    }
    AddClipped(low.z, high.z);
}

void ZBandProfile::AddArea(double area, double low, double high)
{
    const std::size_t k = m_intervals.LowerBound(high);
    if (k < m_intervals.size() && m_intervals[k].low <= low) {
        m_values[k] += area;
        return;
    }
    const auto at = static_cast<std::ptrdiff_t>(k);
    m_intervals.insert(m_intervals.begin() + at, SInterval{low, high});
    m_values.insert(m_values.begin() + at, area);
}

bool ZBandProfile::WalkFlatHeights(double& c, double top) const
{
    for (std::size_t i = m_values.LowerBound(c - m_margin);
         i < m_values.size() && m_values[i] < c + m_margin; ++i) {
        c = m_values[i] + m_margin;
        if (c >= top)
            return true;
    }
    return false;
}

bool ZBandProfile::WalkIntervals(double& c, double top) const
{
    for (std::size_t i = m_intervals.LowerBound(c - m_margin);
         i < m_intervals.size() && m_intervals[i].low < c + m_margin; ++i) {
        c = m_intervals[i].high + m_margin;
        if (c >= top)
            return true;
    }
    return false;
}

double ZBandProfile::FindLevel(double low, double high) const
{
    RequireFinite(low);
    RequireFinite(high);
    if (m_areaMode)
        ThrowSourceLocationException(kMsgGenericAlgorithmFailure);
    const double d0 = low - m_offset;
    const double d1 = high - m_offset;
    double c = d0;
    // Each round that does not settle moves c strictly up, to a flat height
    // or an interval end plus the margin, so the rounds are finite.
    bool reachedTop = WalkFlatHeights(c, d1);
    while (!reachedTop) {
        const double beforeIntervals = c;
        if ((reachedTop = WalkIntervals(c, d1)))
            break;
        if (c == beforeIntervals)
            return m_offset + c;
        const double beforeHeights = c;
        if ((reachedTop = WalkFlatHeights(c, d1)))
            break;
        if (c == beforeHeights)
            return m_offset + c;
    }
    return m_offset + m_values.BestSplit(d0, d1);
}
