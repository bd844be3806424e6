#pragma once
#include <cstdint>
#include <vector>

#include "Core/Cxyz.h"
#include "Core/EntityKey.h"
#include "Core/ValueList.h"

class CEntityDatabase;

// Orders the holes of a drilling cycle: a nearest-neighbour tour from the
// linker's start point, then holes drilled twice at one place dropped.
// Distances are worked out as the tour needs them, so memory stays linear in
// the number of holes. Made for one call and destroyed; one thread.
class CycleOrderer
{
public:
    // The start point is the linker's LinkStartX and LinkStartY.
    CycleOrderer(CEntityDatabase& database, double startX, double startY);

    // Appends the frags to out in tour order without stacked repeats. False,
    // after an error line of message 1085, when two holes at one place have
    // different depths; out is then incomplete.
    bool OrderCycles(const EntityList& frags, EntityList& out);

    std::size_t FindStartIndex(const std::vector<Cxyz<double>>& points) const;
    // The unvisited hole nearest the last one (the earlier index on a tie);
    // 0 when none is left.
    std::size_t FindNearestUnvisited(const std::vector<Cxyz<double>>& points,
                                     const std::vector<bool>& visited, std::size_t last) const;
    // One pass: a hole at the same place as the next one in the list is
    // dropped. True when one was; stop is set on different depths.
    bool RemoveStackedDuplicates(const EntityList& ordered, EntityList& out, bool& stop) const;

private:
    CEntityDatabase* m_database;
    double m_startX;
    double m_startY;
};
