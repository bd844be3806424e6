#include "Machining/FragOrder/CycleOrderer.h"

#include <cmath>

#include "Core/FloatCompare.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Database/EntityDatabase.h"
#include "Machining/FragOrder/FragOrderMessages.h"
#include "Machining/FragOrder/FragOrderer.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Templates/EntityHolder.h"

namespace {
// The first bound of the start search: a point farther from the start than
// this is never taken, so index 0 stands when every point is.
constexpr double kStartSearchBound = 450359962737049.6;  // mm squared

// Two holes this near in XY stand at one tool position. Hole points are
// stored as floats: this is a few float steps at 1 m (6e-5 mm), well below
// any hole spacing a drill could make.
constexpr double kStackedTolerance = 2e-4;  // mm

double Distance(const Cxyz<double>& a, const Cxyz<double>& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                     (a.z - b.z) * (a.z - b.z));
}
}  // namespace

CycleOrderer::CycleOrderer(CEntityDatabase& database, double startX, double startY)
    : m_database(&database), m_startX(startX), m_startY(startY)
{
}

std::size_t CycleOrderer::FindStartIndex(const std::vector<Cxyz<double>>& points) const
{
    std::size_t index = 0;
    double best = kStartSearchBound;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double dx = points[i].x - m_startX;
        const double dy = points[i].y - m_startY;
        const double d = dx * dx + dy * dy;
        if (d < best) {
            best = d;
            index = i;
        }
    }
    return index;
}

std::size_t CycleOrderer::FindNearestUnvisited(const std::vector<Cxyz<double>>& points,
                                               const std::vector<bool>& visited,
                                               std::size_t last) const
{
    std::size_t index = 0;
    double best = -1;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (visited[i] || i == last)
            continue;
        const double d = Distance(points[last], points[i]);
        if (best < 0 || d < best) {
            best = d;
            index = i;
        }
    }
    return index;
}

bool CycleOrderer::OrderCycles(const EntityList& frags, EntityList& out)
{
    const std::vector<CEntityKey>& keys = frags.Elements();
    std::vector<Cxyz<double>> points;
    points.reserve(keys.size());
    for (const CEntityKey key : keys) {
        CEntityHolderR<CToolpathFrag> frag(m_database, key);
        points.push_back(FragEntryPoint(*frag));
    }
    if (points.empty())
        return true;
    std::vector<bool> visited(points.size(), false);
    std::size_t last = FindStartIndex(points);
    visited[last] = true;
    EntityList tour(false);
    tour.Add(keys[last]);
    for (std::size_t k = 1; k < points.size(); ++k) {
        last = FindNearestUnvisited(points, visited, last);
        visited[last] = true;
        tour.Add(keys[last]);
    }
    bool stop = false;
    EntityList pass(false);
    while (RemoveStackedDuplicates(tour, pass, stop) && !stop) {
        tour = pass;
        pass.Clear();
    }
    out.Unite(pass);
    return !stop;
}

bool CycleOrderer::RemoveStackedDuplicates(const EntityList& ordered, EntityList& out,
                                           bool& stop) const
{
    const std::vector<CEntityKey>& keys = ordered.Elements();
    bool dropped = false;
    for (std::size_t i = 0; i < keys.size() && !stop; ++i) {
        if (i + 1 < keys.size()) {
            CEntityHolderR<CToolpathFrag> a(m_database, keys[i]);
            CEntityHolderR<CToolpathFrag> b(m_database, keys[i + 1]);
            const Cxyz<double> pa = FragEntryPoint(*a);
            const Cxyz<double> pb = FragEntryPoint(*b);
            if (std::abs(pa.x - pb.x) <= kStackedTolerance &&
                std::abs(pa.y - pb.y) <= kStackedTolerance) {
                if (!EqualFloats(a->box.zmin, b->box.zmin)) {
                    CLogFilePtr(kLogError, m_database)
                        .AppendString(MessageText(kMsgDrillHolesDifferentDepths, pa.x, pa.y));
                    stop = true;
                }
                // The later hole of the pair is kept without looking at the
                // one after it: a third stacked hole goes in the next pass.
                dropped = true;
                ++i;
            }
        }
        out.Add(keys[i]);
    }
    return dropped;
}
