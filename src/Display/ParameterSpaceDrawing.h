#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "Core/Cxyz.h"
#include "Tessellation/FullTriangulatedSurface.h"

class CPointVisitor;
class CTessDisplayDrawBase;
class GridC;
struct FacetGroup;

// The points a grid walk goes through: 3D vertices, or (u, v) parameters at
// height 0. An index past them raises "Bad input data.".
class CGridPointSource
{
public:
    explicit CGridPointSource(const std::vector<Cxyz<float>>& points) : m_points(&points) {}
    explicit CGridPointSource(const std::vector<std::pair<double, double>>& parameters)
        : m_parameters(&parameters)
    {
    }

    Cxyz<float> At(std::uint64_t index) const;

private:
    const std::vector<Cxyz<float>>* m_points = nullptr;
    const std::vector<std::pair<double, double>>* m_parameters = nullptr;
};

// A grid of point codes as polylines: straight segments between positions,
// a data entry (bit 26) and the position after it a curved segment (helix
// for kinds 4 and 5, arc otherwise), and a position whose code is exactly 4
// in bits 28 and up breaking the line before it. Ends the open primitive.
void DrawGridPolyline(CTessDisplayDrawBase& context, const CGridPointSource& points,
                      const GridC& grid);
// The same walk handed to a visitor: a straight segment's start when the
// line begins there, then its end; curves to a range measurer's arc visits.
void VisitGridPolyline(CPointVisitor& visitor, const CGridPointSource& points, const GridC& grid);

// Lines of element 4 at height 0 across the parameter rectangle: at each
// range's minimum, at every whole number above it up to its maximum, and at
// the maximum. Ranges that are unset or not finite draw nothing.
void DrawParameterGrid(CTessDisplayDrawBase& context, const ParameterRange& uRange,
                       const ParameterRange& vRange);
// The u (or v) values of those lines, in drawing order.
std::vector<double> ParameterGridValues(const ParameterRange& range);

// The target's line-end mode (0 none, 1 an arrow head where a strip ends, 2
// one after every segment), on a target that draws arrows.
void SetLineEndMode(CTessDisplayDrawBase& context, std::int32_t mode);

// The filled facets of the runs of one kind (0: all) over (u, v) at height 0,
// in the given element colour; only on a target that draws triangles.
void DrawParameterFacets(CTessDisplayDrawBase& context, const std::vector<FacetGroup>& groups,
                         const std::vector<std::pair<double, double>>& parameters,
                         std::uint32_t runKind, std::int32_t element);
// Each facet's outline over (u, v) at height 0.
void DrawParameterFacetEdges(CTessDisplayDrawBase& context, const std::vector<FacetGroup>& groups,
                             const std::vector<std::pair<double, double>>& parameters);
// The facet vertices as (u, v, 0), in the order of the 3D facet visit.
void VisitParameterFacets(CPointVisitor& visitor, const std::vector<FacetGroup>& groups,
                          const std::vector<std::pair<double, double>>& parameters);
