#include "Machining/PlungeScan/ReferenceCandidates.h"

#include <algorithm>
#include <cmath>

#include "Machining/ToolBoxSet/RadialMeasures.h"
#include "Machining/ToolBoxSet/ToolBoxSet.h"
#include "Machining/ToolBoxSet/ToolBoxSetMeasures.h"
#include "Machining/ToolBoxSet/ToolBoxSetWalks.h"

void CReferenceCandidates::MeasureCapsule(ToolBoxSet& set, MeasureRadSegs3D& m)
{
    // Scaled heights and unsorted cells read entries the list does not keep
    // (arcs among them); a box that is no number reads nothing.
    const bool finite = std::isfinite(m.low.x) && std::isfinite(m.low.y) &&
                        std::isfinite(m.high.x) && std::isfinite(m.high.y);
    if (!set.SortsLinesByKey() || m.zfac != 1 || !(m.r >= 0) || !finite || !m.intervals) {
        VisitToolBoxSet(set, m);
        return;
    }
    if (m_set != &set || m.low.x < m_xlo || m.low.y < m_ylo || m.high.x > m_xhi || m.high.y > m_yhi)
        Gather(set, m.low.x, m.low.y, m.high.x, m.high.y);
    for (const SLine& line : m_lines) {
        if (m.Covered())
            break;
        m.Line(line.start, line.end, m_tag);
    }
}

void CReferenceCandidates::Gather(ToolBoxSet& set, double xlo, double ylo, double xhi, double yhi)
{
    m_lines.clear();
    m_set = &set;
    m_xlo = xlo;
    m_ylo = ylo;
    m_xhi = xhi;
    m_yhi = yhi;
    m_tag = CellEntryTag(set, 0);
    // A segment that reaches the box passes through a cell the box meets;
    // one whose own box misses it fails the measure's box test anyway.
    const CBoxGrid& grid = set.grid;
    if (grid.count <= 0)
        return;
    const SCellSpan columns = ClampedCellSpan(grid.CellX(xlo), grid.CellX(xhi), grid.nx);
    const SCellSpan rows = ClampedCellSpan(grid.CellY(ylo), grid.CellY(yhi), grid.ny);
    set.NextVisitStamp();
    for (std::int32_t row = rows.first; row < rows.first + rows.count; ++row)
        for (std::int32_t column = columns.first; column < columns.first + columns.count;
             ++column) {
            const CellRange<LineEntry>& lines =
                set.cellLines[static_cast<std::size_t>(row * grid.nx + column)];
            for (const LineEntry* entry = lines.begin; entry != lines.end; ++entry) {
                if (entry->IsVerticalChord())
                    continue;
                const Cxyz<double> a = ToDouble(entry->points[0]);
                const Cxyz<double> b = ToDouble(entry->points[1]);
                if (std::max(a.x, b.x) < xlo || std::min(a.x, b.x) > xhi ||
                    std::max(a.y, b.y) < ylo || std::min(a.y, b.y) > yhi)
                    continue;
                if (!set.ClaimEntry(entry->stamp))
                    continue;
                m_lines.push_back({a, b});
            }
        }
}
