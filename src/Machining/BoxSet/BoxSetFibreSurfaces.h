#pragma once
#include <cstdint>

#include "Evaluator/EvaluatorHolder.h"
#include "Machining/BoxSet/EvaBoxSet.h"
#include "Machining/Fibre/GougeProbe.h"
#include "Machining/Fibre/ToolProjection.h"

// The box set's surface collection as a projection query reads it: its
// member areas with their boxes, their facets through the inclined
// projection's walk, and the box set's own drop for a vertical line. The
// box set must outlive the adapter; queries run on the box set's thread.
class CBoxSetProjectionSurfaces final : public IProjectionSurfaces
{
public:
    explicit CBoxSetProjectionSurfaces(EvaBoxSet& set) : m_set(set) {}

    std::int32_t AreaCount() const override;
    bool AreaBox(std::int32_t area, float (&box)[6]) const override;
    // Grids and strips whose box misses the projection's are passed over.
    void VisitAreaFacets(std::int32_t area, CToolProjectPos& projection) const override;
    SProjectionDrop DropCutter(const CCutter& cutter, double x, double y,
                               double startTip) const override;
    // A built set with raw-facet lists answers from the cells under the
    // projection's box when that box lies inside its grid: the walk over
    // whole areas would hand every facet of a large mesh to each query.
    bool VisitFiledFacets(CToolProjectPos& projection) const override;
    // An area with edge records within the grid's box, as the build files.
    bool AreaFiled(std::int32_t area) const override;

private:
    EvaBoxSet& m_set;
};

// The box set of the surfaces under test as the gouge probe uses it; the
// adapter shares the box set with whoever else holds it.
class CBoxSetGougeSurfaces final : public IGougeBoxSet
{
public:
    explicit CBoxSetGougeSurfaces(EvaluatorHolder<EvaBoxSet> set) : m_set(std::move(set)) {}

    // The top of the cell grid once built; before that the top of the
    // collection's extent, which the grid's height range is made from.
    double ReferenceHeight() const override;
    void Extent(float (&extent)[7]) const override;
    // The cells over the box's three ranges for a cutter of the radii, the
    // distance as the cell width; the floor is the box's lowest height.
    void Prepare(const CCutter& cutter, const float (&box)[7], float distance) override;
    double Drop(const CCutter& tool, double x, double y, double startTip) const override;

private:
    EvaluatorHolder<EvaBoxSet> m_set;
};
