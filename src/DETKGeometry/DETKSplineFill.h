#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "DETKGeometry/DETKRecords.h"

// The fields every spline record shares, copied into an entity whose counts
// the reader has already checked against the record's lists.

template <class TCurve> void FillBSplineCurve(TCurve& e, const SDetkBSplineCurve& record)
{
    e.degree = record.degree;
    e.controlPointCount = record.controlPointCount;
    for (std::int32_t i = 0; i < record.controlPointCount; ++i) {
        const SDetkBarePoint* p = record.controlPoints[static_cast<std::size_t>(i)];
        const Cxyz<double> xyz = p ? p->xyz : Cxyz<double>{};
        e.controlPointsX.push_back(xyz.x);
        e.controlPointsY.push_back(xyz.y);
        e.controlPointsZ.push_back(xyz.z);
    }
    e.curveForm = record.curveForm;
    e.closedCurve = record.closedCurve;
    e.selfIntersect = record.selfIntersect;
}

// Rows of u, entries of v; a null point counts as the origin.
template <class TSurface> void FillSplineGrid(TSurface& e, const SDetkBSplineSurface& record)
{
    e.uDegree = record.uDegree;
    e.vDegree = record.vDegree;
    e.uControlPointCount = record.uCount;
    e.vControlPointCount = record.vCount;
    for (std::int32_t i = 0; i < record.uCount; ++i) {
        std::vector<double> x, y, z;
        for (std::int32_t j = 0; j < record.vCount; ++j) {
            const SDetkBarePoint* p =
                record.controlPoints[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
            const Cxyz<double> xyz = p ? p->xyz : Cxyz<double>{};
            x.push_back(xyz.x);
            y.push_back(xyz.y);
            z.push_back(xyz.z);
        }
        e.controlPointsX.push_back(std::move(x));
        e.controlPointsY.push_back(std::move(y));
        e.controlPointsZ.push_back(std::move(z));
    }
    e.surfaceForm = record.surfaceForm;
    e.uClosed = record.uClosed;
    e.vClosed = record.vClosed;
    e.selfIntersect = record.selfIntersect;
}

// The weight grid in the shape of the control points.
inline std::vector<std::vector<double>> SplineWeightRows(const SDetkBSplineSurface& record)
{
    std::vector<std::vector<double>> rows;
    for (std::int32_t i = 0; i < record.uCount; ++i) {
        const auto& row = record.weights[static_cast<std::size_t>(i)];
        rows.emplace_back(row.begin(), row.begin() + (record.vCount > 0 ? record.vCount : 0));
    }
    return rows;
}
