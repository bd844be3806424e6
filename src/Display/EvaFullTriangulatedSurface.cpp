/*
 * Draws and measures three related entities: a full triangulated surface, its untrimmed form and a
 * trim curve on it. The first reads its own entity, while the other two follow a key to the full
 * surface and hold that for reading, since the vertices, parameters and facet groups are there. In
 * each evaluator the display mode decides whether the picture is made in model space from the
 * vertices or in parameter space from vertexParameters. VisitPoints makes a like choice, so that
 * the points it reports suit the space in use.
 */
#include "Display/EvaFullTriangulatedSurface.h"

#include "Core/EntityTypeNumbers.h"
#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Display/ParameterSpaceDrawing.h"
#include "Display/TessDisplayDrawBase.h"

namespace {

// Run kinds 0x01 to 0x04 and the element colours they fill with.
constexpr std::pair<std::uint32_t, std::int32_t> kRunColours[] = {{kRunTriangleList, 1},
                                                                  {kRunTriangleStrip, 2},
                                                                  {kRunTriangleFan, 3},
                                                                  {kRunTriangleListSecond, 5}};
constexpr std::int32_t kClass2Colour = 7;
constexpr std::int32_t kClass0Colour = 5;

// The modes in which the two surface evaluators report points from vertexParameters instead of
// model vertices.
bool IsParameterSpaceMode(std::int32_t mode)
{
    return mode == kModeParameterEdges || mode == kModeParameterArrows ||
           mode == kModeParameterEdgesAlso || mode == kModeParameterInspection;
}

// In these modes Draw shows facet edges without any fill.
bool IsEdgeMode(std::int32_t mode)
{
    return mode == kModeParameterEdges || mode == kModeParameterEdgesAlso;
}

void DrawByRunKind(CTessDisplayDrawBase& context, const std::vector<FacetGroup>& groups,
                   const std::vector<std::pair<double, double>>& parameters)
{
    // Each call fills one run kind in one colour, so the groups are gone through once per kind.
    // The edges follow the fills so that no fill is drawn over them.
    for (const auto& [kind, colour] : kRunColours)
        DrawParameterFacets(context, groups, parameters, kind, colour);
    DrawParameterFacetEdges(context, groups, parameters);
}

void VisitFacetGroups(CPointVisitor& visitor, const std::vector<FacetGroup>& groups,
                      const std::vector<Cxyz<float>>& vertices)
{
    for (const FacetGroup& group : groups)
        EvaTessArea::VisitFacetGroup(visitor, vertices, group);
}

// The evaluator's entity as the class it evaluates; another class raises 5726.
template <class T> const T& EntityOf(const EvaBase& evaluator)
{
    // The pointer form of the cast gives null both for another class and for a null entity, so
    // either case ends in the same message.
    const auto* entity = dynamic_cast<const T*>(evaluator.GetEntity());
    if (!entity)
        ThrowSourceLocationException(kMsgRecordNotOfTheExpectedType);
    return *entity;
}

// As a holder made on the stack: none raises 5718, another class 5726.
void HoldForReading(CEntityHolderR<CFullTriangulatedSurface>& holder, CEntityDatabase& database,
                    CEntityKey key)
{
    // Tested before Acquire so that a missing key is reported with the location given here. Mind
    // the two message names, which differ by one word: this one is for no entity, the one in
    // EntityOf for an entity of another class.
    if (key == kNoEntity)
        ThrowSourceLocationException(STypedReferenceSource<kAcquireRead>::kFile, 64,
                                     kMsgRecordNotOfExpectedType);
    holder.Acquire(&database, key);
}

// Each of the three classes has a constructor with display modes and one with a rotation, hence
// two rows each.
const SEvaluatorCreatorRow kCreators[] = {
    {kTypeFullTriangulatedSurface, "EvaFullTriangulatedSurface",
     &MakeWithOptions<EvaFullTriangulatedSurface>},
    {kTypeFullTriangulatedSurface, "EvaFullTriangulatedSurface",
     &MakeWithOrientation<EvaFullTriangulatedSurface>},
    {kTypeUntrimmedTriangulatedSurface, "EvaUntrimmedTriangulatedSurface",
     &MakeWithOptions<EvaUntrimmedTriangulatedSurface>},
    {kTypeUntrimmedTriangulatedSurface, "EvaUntrimmedTriangulatedSurface",
     &MakeWithOrientation<EvaUntrimmedTriangulatedSurface>},
    {kTypeTriangulatedSurfacePCurve, "EvaTriangulatedSurfacePCurve",
     &MakeWithOptions<EvaTriangulatedSurfacePCurve>},
    {kTypeTriangulatedSurfacePCurve, "EvaTriangulatedSurfacePCurve",
     &MakeWithOrientation<EvaTriangulatedSurfacePCurve>},
};
}  // namespace

// The base constructor runs first, so GetEntity already has the entity when EntityOf checks it.
// m_full is a plain pointer to that same entity and acquires nothing further.
EvaFullTriangulatedSurface::EvaFullTriangulatedSurface(CEntityDatabase& database,
                                                       const CEntityKey& key,
                                                       const Quaternion& rotation,
                                                       std::int32_t depth)
    : EvaTriangulatedSurface(database, key, rotation, depth),
      m_full(&EntityOf<CFullTriangulatedSurface>(*this))
{
}

EvaFullTriangulatedSurface::EvaFullTriangulatedSurface(CEntityDatabase& database,
                                                       const CEntityKey& key,
                                                       std::int32_t primaryMode,
                                                       std::int32_t secondaryMode,
                                                       std::int32_t depth)
    : EvaTriangulatedSurface(database, key, primaryMode, secondaryMode, depth),
      m_full(&EntityOf<CFullTriangulatedSurface>(*this))
{
}

void EvaFullTriangulatedSurface::Draw(CTessDisplayDrawBase& context, float scale)
{
    const std::int32_t mode = GetDisplayMode(scale);
    const auto& parameters = m_full->vertexParameters;
    if (mode == kModeParameterInspection) {
        DrawByRunKind(context, m_full->facetGroups, parameters);
        // These groups are drawn in one colour per list rather than one per run kind, which sets
        // them apart from the facets drawn before.
        DrawParameterFacets(context, m_full->class2FacetGroups, parameters, 0, kClass2Colour);
        DrawParameterFacetEdges(context, m_full->class2FacetGroups, parameters);
        DrawParameterFacets(context, m_full->class0FacetGroups, parameters, 0, kClass0Colour);
        DrawParameterFacetEdges(context, m_full->class0FacetGroups, parameters);
    } else if (IsEdgeMode(mode)) {
        DrawParameterFacetEdges(context, m_full->facetGroups, parameters);
    } else {
        // The call names EvaTessArea, not the direct base EvaTriangulatedSurface, so a Draw in
        // that class would be passed over; VisitPoints below does go through the direct base.
        EvaTessArea::Draw(context, scale);
    }
}

void EvaFullTriangulatedSurface::VisitPoints(CPointVisitor& visitor)
{
    // No scale is passed in, so the mode is the one that applies at scale 1.
    if (IsParameterSpaceMode(GetDisplayMode(1.0f)))
        VisitParameterFacets(visitor, m_full->facetGroups, m_full->vertexParameters);
    else
        EvaTriangulatedSurface::VisitPoints(visitor);
}

EvaUntrimmedTriangulatedSurface::EvaUntrimmedTriangulatedSurface(CEntityDatabase& database,
                                                                 const CEntityKey& key,
                                                                 const Quaternion& rotation,
                                                                 std::int32_t depth)
    : EvaTessArea(database, key, rotation, depth)
{
    // Done in the body because the key is read from the entity, which the base has to hold first.
    HoldFullSurface();
}

EvaUntrimmedTriangulatedSurface::EvaUntrimmedTriangulatedSurface(CEntityDatabase& database,
                                                                 const CEntityKey& key,
                                                                 std::int32_t primaryMode,
                                                                 std::int32_t secondaryMode,
                                                                 std::int32_t depth)
    : EvaTessArea(database, key, primaryMode, secondaryMode, depth)
{
    HoldFullSurface();
}

void EvaUntrimmedTriangulatedSurface::HoldFullSurface()
{
    // The entity is checked first and its key followed second, so an entity of the wrong class is
    // reported before a bad key is.
    HoldForReading(m_full, GetDatabase(),
                   EntityOf<CUntrimmedTriangulatedSurface>(*this).fullSurfaceKey);
}

void EvaUntrimmedTriangulatedSurface::Draw(CTessDisplayDrawBase& context, float scale)
{
    const std::int32_t mode = GetDisplayMode(scale);
    const auto& parameters = m_full->vertexParameters;
    if (mode == kModeParameterInspection) {
        // Parameter drawings take the groups from before trimming; the grid over the u and v
        // ranges goes on after them.
        DrawByRunKind(context, m_full->untrimmedFacetGroups, parameters);
        DrawParameterGrid(context, m_full->uRange, m_full->vRange);
    } else if (IsEdgeMode(mode)) {
        DrawParameterFacetEdges(context, m_full->untrimmedFacetGroups, parameters);
    } else {
        EvaTessArea::Draw(context, scale);
    }
}

void EvaUntrimmedTriangulatedSurface::DrawEdges(CTessDisplayDrawBase& context, bool silhouettes,
                                                bool lift, const Cxyz<float>& viewDirection)
{
    // An empty table means the edges are not built yet, so the work is left until edges are first
    // asked for. UseVertices has to come first, as it supplies the vertices and groups that
    // BuildEdgeTable works on.
    if (GetEdges().empty()) {
        UseVertices(m_full->vertices, m_full->facetGroups, m_full->box, false);
        BuildEdgeTable();
    }
    // There is one normal per edge, so differing counts mean that they are still to be computed.
    // Only silhouettes need them, and the edge table must exist by then.
    if (silhouettes && GetEdgeNormals().size() != GetEdges().size())
        ComputeEdgeNormals();
    EvaTessArea::DrawEdges(context, silhouettes, lift, viewDirection);
}

void EvaUntrimmedTriangulatedSurface::AddAllTriangles()
{
    AddLoopTriangles(m_full->facetGroups, false);
}

void EvaUntrimmedTriangulatedSurface::VisitPoints(CPointVisitor& visitor)
{
    // Both branches go over the same facet groups; only the space of the points differs.
    if (IsParameterSpaceMode(GetDisplayMode(1.0f)))
        VisitParameterFacets(visitor, m_full->untrimmedFacetGroups, m_full->vertexParameters);
    else
        VisitFacetGroups(visitor, m_full->untrimmedFacetGroups, m_full->vertices);
}

EvaTriangulatedSurfacePCurve::EvaTriangulatedSurfacePCurve(CEntityDatabase& database,
                                                           const CEntityKey& key,
                                                           const Quaternion& rotation,
                                                           std::int32_t depth)
    : EvaTessBase(database, key, rotation, depth)
{
    HoldFullSurface();
}

EvaTriangulatedSurfacePCurve::EvaTriangulatedSurfacePCurve(CEntityDatabase& database,
                                                           const CEntityKey& key,
                                                           std::int32_t primaryMode,
                                                           std::int32_t secondaryMode,
                                                           std::int32_t depth)
    : EvaTessBase(database, key, primaryMode, secondaryMode, depth)
{
    HoldFullSurface();
}

void EvaTriangulatedSurfacePCurve::HoldFullSurface()
{
    const auto& curve = EntityOf<CTriangulatedSurfacePCurve>(*this);
    // The surface has to be held before the index is tested, because the number of curves comes
    // from it. With 3 curves, 0 to 2 pass, while 3 and -1 raise.
    HoldForReading(m_full, GetDatabase(), curve.fullSurfaceKey);
    // The index is not checked on reading: a stored one may name no curve.
    if (curve.curveIndex < 0 ||
        static_cast<std::size_t>(curve.curveIndex) >= m_full->trimCurveGrids.size())
        ThrowSourceLocationException(kMsgBadInputData);
}

const TrimCurveGrids& EvaTriangulatedSurfacePCurve::Grids() const
{
    // The unchecked cast and index rely on HoldFullSurface, which both constructors call and which
    // raises on a wrong class or an index out of range.
    const auto& curve = static_cast<const CTriangulatedSurfacePCurve&>(*GetEntity());
    return m_full->trimCurveGrids[static_cast<std::size_t>(curve.curveIndex)];
}

void EvaTriangulatedSurfacePCurve::Draw(CTessDisplayDrawBase& context, float scale)
{
    const std::int32_t mode = GetDisplayMode(scale);
    // Handled before the test for parameters, so a surface without any still shows its curves in
    // model space.
    if (mode == kModeTrimCurve3D) {
        for (const GridC& grid : Grids())
            DrawGridPolyline(context, CGridPointSource(m_full->vertices), grid);
        return;
    }
    // The grids pick points from vertexParameters by index, so with none there is nothing to draw.
    if (m_full->vertexParameters.empty())
        return;
    if (mode == kModeParameterArrows)
        SetLineEndMode(context, 2);
    for (const GridC& grid : Grids())
        DrawGridPolyline(context, CGridPointSource(m_full->vertexParameters), grid);
    // Sets the line ends back to 0, since the context is the caller's and later lines would
    // otherwise keep the arrow setting. A new early return must not come between the two calls.
    if (mode == kModeParameterArrows)
        SetLineEndMode(context, 0);
}

void EvaTriangulatedSurfacePCurve::VisitPoints(CPointVisitor& visitor)
{
    // As in Draw, only kModeTrimCurve3D uses model vertices; other modes use the parameters.
    const bool inModel = GetDisplayMode(1.0f) == kModeTrimCurve3D;
    for (const GridC& grid : Grids()) {
        if (inModel)
            VisitGridPolyline(visitor, CGridPointSource(m_full->vertices), grid);
        else
            VisitGridPolyline(visitor, CGridPointSource(m_full->vertexParameters), grid);
    }
}

std::span<const SEvaluatorCreatorRow> FullTriangulatedSurfaceEvaluatorCreators()
{
    // A view of the static table, valid for the whole run.
    return kCreators;
}
