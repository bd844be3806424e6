#pragma once
#include <cstdint>

#include "Core/Cxyz.h"
#include "Core/Quaternion.h"
#include "Geometry/FloatBox.h"
#include "Machining/Tools/Cutter.h"

class EvaBoxSet;
class EvaTessBase;
class ToolBoxSet;

// The shaft profile of a toolpath: over every tool position handed to
// Profile, how wide the tool assembly may be in each height band above the
// tip without touching the part. The staircase is held as the profile table
// of a flat cutter, band k as rows 2k and 2k + 1, so that the cell walk
// prunes with it like a cutter; it only narrows from call to call and grows
// upwards by whole bands. One profiler per evaluation, on the plan's worker
// thread; each call writes the visit stamps of the set it walks.
class CShaftProfiler
{
public:
    // The search flags' value when the axis misses a stock model's grid.
    static constexpr std::uint32_t kOffStockGrid = 0x11111;

    // Band 0 starts at the minimum radius; a maximum of -1 sets no limit.
    CShaftProfiler(double minRadius, double sliceHeight, double maxRadius, double thicknessXY);

    // Narrows the staircase with every vertex, edge and facet of the set
    // near enough above BaseZ; true when the grid did not answer completely
    // and the walk over whole areas ran as well. A position that is not a
    // number raises "Bad input data.".
    bool Profile(EvaBoxSet& set);

    // The only writer of the staircase: distance x (less ThicknessXY, held
    // between the minimum radius and MaxRadius) for band k, the bands below
    // narrowed down to it with propagate.
    void RecordDistance(std::int32_t band, double x, bool propagate);
    // A vertex below BaseZ is ignored.
    void AddVertexDistance(const Cxyz<float>& p);
    // The XY distance nearest the axis in each band the edge crosses.
    void AddEdgeDistances(const Cxyz<float>& p, const Cxyz<float>& q);
    // The nearest distance of the facet's cross-section at the bottom of
    // each band it crosses; its edges are the edge rule's.
    void AddFacetDistances(const Cxyz<float>& p, const Cxyz<float>& q, const Cxyz<float>& s);

    // The staircase height at squared distance d2 from the axis: -1 beyond
    // MaxRadius, the top band's upper height beyond the widest band.
    double StaircaseHeight(double d2) const;
    // The same, with the XY allowance taken off the distance first: the
    // height above which geometry at that distance can still narrow a band.
    double PruneHeight(double d2) const;
    std::int32_t BandCount() const;
    double BandRadius(std::int32_t band) const;

    // Walk steps: the cell's lists above h + BaseZ.
    bool VisitCellFacets(EvaBoxSet& set, double h, std::int32_t cell, bool vertexPass,
                         bool facetPass);
    bool VisitCellEdges(EvaBoxSet& set, double h, std::int32_t cell);
    // The walk over whole areas: those the grid walk could not have covered
    // by the flags, whose boxes lie within reach.
    bool VisitSurfaceCollection(EvaBoxSet& set, std::uint32_t flags);
    void VisitTessArea(EvaTessBase* area);
    bool AreaInReach(const FloatBox& box, std::uint32_t flags) const;
    // Every element of the tool box set that the box test lets through, its
    // vertices and segments narrowing the staircase like part geometry.
    void ProfileToolBoxSet(ToolBoxSet& set, const Quaternion& orientation);
    // The box test of grids, strips, blocks and cells inside an area's walk:
    // the area as a whole already needed the visit, only the reach counts.
    bool AreaInReach(const FloatBox& box) const { return AreaInReach(box, kOffStockGrid); }

    // Handlers of the generic walk; a rotation other than the identity turns
    // the points first.
    void AddVertex(const Cxyz<float>& p, const Quaternion* rotation);
    void AddEdge(const Cxyz<float>& p, const Cxyz<float>& q, const Quaternion* rotation);
    void AddFacet(const Cxyz<float>& p, const Cxyz<float>& q, const Cxyz<float>& s,
                  const Quaternion* rotation);

    double SliceHeight;
    double MaxRadius;  // -1: no limit
    double X = 0;
    double Y = 0;
    double BaseZ = 0;
    double ThicknessXY;
    CCutter Staircase;
    EvaBoxSet* BoxSet = nullptr;  // not owned
    std::uint32_t SearchFlags = 0;

private:
    void SetBand(std::int32_t band, double radius);
    std::int32_t BandOf(double z) const;
    double DistanceXY(double x, double y) const;
};
