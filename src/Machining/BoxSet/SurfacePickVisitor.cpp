/*
 * Adapts the shared area walk to picking: a short-lived visitor passes what the walk hands over to
 * the caller's query, which holds the result. Vertices and facets are held back under edgesOnly,
 * and record edges are sifted by mode.
 */
#include "Machining/BoxSet/SurfacePickVisitor.h"

namespace {
class CSurfacePickVisitor
{
public:
    explicit CSurfacePickVisitor(CSurfacePick& pick) : m_pick(pick) {}

    bool AreaInReach(const FloatBox& box) const { return m_pick.MayHit(box); }

    void AddVertex(const Cxyz<float>& p, const Quaternion* rotation)
    {
        if (!m_pick.edgesOnly)
            m_pick.PickVertex(RotateFacetPoint(p, rotation));
    }

    void AddEdge(const Cxyz<float>& a, const Cxyz<float>& b, const Quaternion* rotation)
    {
        m_pick.PickEdge(RotateFacetPoint(a, rotation), RotateFacetPoint(b, rotation));
    }

    void AddRecordEdge(const TessEdge& edge, std::uint32_t)
    {
        if (m_pick.mode == CPickQuery::kModeFacesOnly)
            return;
        if (m_pick.mode == CPickQuery::kModeChosenEdges) {
            // An edge is open when upNext, downNext or the record onward from downNext at the
            // lower vertex is absent. The order matters: downNext is dereferenced only once it is
            // known to be set.
            const bool open =
                !edge.upNext || !edge.downNext || !NextFrom(*edge.downNext, edge.lower);
            if (!open)
                return;
        }
        m_pick.PickEdge(*edge.lower, *edge.upper);
    }

    void AddRecordFacet(const SRecordFacet& facet)
    {
        if (!m_pick.edgesOnly)
            m_pick.PickFacet(*facet.a, *facet.b, *facet.c);
    }

private:
    CSurfacePick& m_pick;
};
}  // namespace

void VisitAreasForPicking(EvaTessBaseCollection& collection, CSurfacePick& pick)
{
    CSurfacePickVisitor visitor(pick);
    LiveWorkUnit unit;
    VisitSurfaceCollection(visitor, collection, unit, SWalkParts{!pick.edgesOnly, true, false});
}
