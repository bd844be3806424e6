#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "Core/Cxyz.h"
#include "Core/EntityKey.h"
#include "Geometry/FloatBox.h"

// The extent of a wall in its axis frame is a FloatBox: count 0 while
// unmeasured.
using SWallExtents = FloatBox;

// The tolerances the record orders compare with.
struct SHoleTolerances
{
    double point = 1e-6;
    double angle = 1e-6;  // radians, also the bound of the canonical direction
};

// One recognised wall of a hole: a cylinder or cone about the axis from P0
// (diameter d1) to P1 (diameter d2). The canonical direction n is the unit
// axis turned to point up (or along +Y, or +X); foot is the axis line's
// point nearest the origin for that direction, and the two angles place n.
// For a cone, the apex and half angle as well. Plain values.
struct SHoleShapeRecord
{
    CEntityKey surfaceKey = kNoEntity;
    std::uint8_t queryFlag = 1;
    Cxyz<double> p0, p1;
    Cxyz<double> direction;  // (P0 - P1) / length
    double d1 = 0, d2 = 0;
    double length = 0;
    Cxyz<double> foot;
    double angleX = 0, angleZ = 0;
    SWallExtents extents;
    // Partial cones only.
    Cxyz<double> apex;
    double coneAngle = 0;
};

// A record with every derived field filled from the ends and diameters.
SHoleShapeRecord MakeHoleShapeRecord(const SHoleTolerances& tolerances, CEntityKey surface,
                                     std::uint8_t queryFlag, const Cxyz<double>& p0,
                                     const Cxyz<double>& p1, double d1, double d2,
                                     const SWallExtents& extents);

// One key of a tolerant order: values within tolerance of a neighbour tie.
template <class T> struct STolerantKey
{
    std::function<double(const T&)> value;
    double tolerance;
};

// Splits items into the groups that a tolerant order would call equal, and
// orders the groups: by the first key, values joined into one group when a
// chain of neighbours each within tolerance links them, then within each
// group by the next key, and so on. Ties are thereby transitive, so the
// groups and their order do not depend on the input order; members of a
// group keep the order of last, a strict order that decides among them.
template <class T>
void GroupTolerant(std::vector<T> items, const std::vector<STolerantKey<T>>& keys,
                   const std::function<bool(const T&, const T&)>& last,
                   std::vector<std::vector<T>>& groups, std::size_t level = 0)
{
    if (items.empty())
        return;
    if (level == keys.size()) {
        std::sort(items.begin(), items.end(), last);
        groups.push_back(std::move(items));
        return;
    }
    const STolerantKey<T>& key = keys[level];
    // Sorted on the key with the strict order breaking exact ties, so that
    // equal values come out the same way for every input order.
    std::sort(items.begin(), items.end(), [&](const T& a, const T& b) {
        const double va = key.value(a), vb = key.value(b);
        if (va != vb)
            return va < vb;
        return last(a, b);
    });
    std::size_t start = 0;
    for (std::size_t i = 1; i <= items.size(); ++i) {
        if (i < items.size() && key.value(items[i]) - key.value(items[i - 1]) < key.tolerance)
            continue;
        GroupTolerant(std::vector<T>(items.begin() + static_cast<std::ptrdiff_t>(start),
                                     items.begin() + static_cast<std::ptrdiff_t>(i)),
                      keys, last, groups, level + 1);
        start = i;
    }
}

// A strict order of records by their raw fields, for the members of a group.
bool RecordFieldsLess(const SHoleShapeRecord& a, const SHoleShapeRecord& b);

// The walls of one axis line each (angle z, angle x, then the foot).
std::vector<std::vector<SHoleShapeRecord>> GroupByAxis(const std::vector<SHoleShapeRecord>& walls,
                                                       const SHoleTolerances& tolerances);
// Pieces of one cylinder (d2, the axis angles, the foot) or of one cone
// (its half angle, apex, the axis angles, the foot).
std::vector<std::vector<SHoleShapeRecord>>
GroupPartialCylinders(const std::vector<SHoleShapeRecord>& pieces,
                      const SHoleTolerances& tolerances);
std::vector<std::vector<SHoleShapeRecord>>
GroupPartialCones(const std::vector<SHoleShapeRecord>& pieces, const SHoleTolerances& tolerances);

// Joins the pieces of one cylinder or cone that overlap along the axis and
// together cover the full circle into whole walls (appended to walls). A run
// must be longer than the point tolerance and as wide across as its
// diameter both ways, within coneTolerance.
void MergePartialPieces(const std::vector<SHoleShapeRecord>& pieces,
                        const SHoleTolerances& tolerances, double coneTolerance,
                        std::vector<SHoleShapeRecord>& walls);
