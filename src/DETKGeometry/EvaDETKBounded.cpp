/*
 * Builds the evaluators for curves drawn in a surface's parameter space and for the surfaces they
 * trim. A curve constructor orients its segments, joins them into one chain and then settles which
 * surface the chain lies on. Both trimmed surfaces first work out how many outer and inner
 * boundaries they have, then create the basis surface, then the boundaries. That order matters
 * because each boundary evaluator is handed the surface stored in the trimmed evaluator.
 */
#include "DETKGeometry/EvaDETKBounded.h"

#include <algorithm>

#include "Database/EntityDatabase.h"
#include "Evaluator/CompositeCurveOrientation.h"
#include "Evaluator/SubEvaluators.h"

namespace {
constexpr const char* kOnSurfaceSource = "DETKGeometry\\EvaDETKCompositeCurveOnSurface";

// The outer boundary, when there is one, then the inner ones in order.
void AddBoundaries(EvaTrimmedSurface& trimmed, const std::vector<CEntityKey>& keys,
                   std::int32_t outerCount, std::int32_t innerCount)
{
    // The caller guarantees that keys holds at least outerCount + innerCount entries, as nothing
    // is checked here. With outerCount 1 and innerCount 2, keys[0] becomes the outer boundary and
    // keys[1] and keys[2] the inner ones; with outerCount 0 the inner ones start at keys[0].
    CEntityDatabase& database = trimmed.GetDatabase();
    trimmed.outerCount = outerCount;
    trimmed.otherCount = innerCount;
    if (outerCount == 1)
        trimmed.outer =
            CreatePCurveEvaluatorHolder(database, keys[0], trimmed.GetDepth(), trimmed.surface, 0);
    for (std::int32_t i = 0; i < innerCount; ++i)
        trimmed.boundaries.push_back(
            CreatePCurveEvaluatorHolder(database, keys[static_cast<std::size_t>(outerCount + i)],
                                        trimmed.GetDepth(), trimmed.surface, 0));
}

void MakeSurface(EvaTrimmedSurface& trimmed, CEntityKey surfaceKey)
{
    CEntityDatabase& database = trimmed.GetDatabase();
    // A missing surface is logged, not thrown, so the constructor goes on to add the boundaries
    // with trimmed.surface left as it was.
    if (surfaceKey == kNoEntity) {
        LogNoGeometry(database, trimmed.GetEntityKey());
        return;
    }
    trimmed.surface = CreateSurfaceEvaluatorHolder(database, surfaceKey, trimmed.GetDepth());
    trimmed.surface->SetContextKey(trimmed.GetEntityKey());
}
}  // namespace

EvaDETKCompositeCurveOnSurface::EvaDETKCompositeCurveOnSurface(CEntityDatabase& database,
                                                               const CEntityKey& key,
                                                               const CEntityKey& workPlaneKey,
                                                               std::int32_t depth,
                                                               const CEvaluatorHolder& surface)
    : EvaChainPCurve(database, key, workPlaneKey, depth, kNoEntity)
{
    const auto& curve = DETKEntityAs<CDETKCompositeCurveOnSurface>(*this, kOnSurfaceSource, 38);
    // Either a zero count or an empty list is refused; after that only the list decides how many
    // segments are chained.
    if (curve.nSegments == 0 || curve.segments.empty())
        ThrowSourceLocationException(kOnSurfaceSource, 43, kMsgBadInputData);
    TArray<EvaluatorHolder<EvaCurve>> segments;
    for (const CEntityKey segment : curve.segments)
        segments.push_back(CreateCurveEvaluatorHolder(database, segment, GetDepth()));
    CCompositeCurveOrientation orientation;
    orientation.InitForward(segments.size());
    // The flags must be worked out before the segments are moved into the chain, and they stay in
    // segment order so that each one matches its curve.
    orientation.DetermineOrientation(true, true, segments);
    std::vector<bool> backwards;
    for (const std::int32_t flag : orientation.Flags())
        backwards.push_back(flag == CCompositeCurveOrientation::kReversed);
    m_chain.Build(std::move(segments), std::move(backwards));
    // The parameter range runs to the chain's end, which is known only after Build.
    SetRange(0, m_chain.End());
    SetRepresentation(kParameterSpace);

    CEvaluatorHolder onSurface = surface;
    // Without a basis key the passed surface is kept, even an empty one, in which case no surface
    // is set below.
    if (curve.basisSurface == kNoEntity) {
        LogNoGeometry(database, key);
    } else if (!surface) {
        onSurface = CreateSurfaceEvaluatorHolder(database, curve.basisSurface, GetDepth());
    } else if (surface.Get()->GetEntityKey() != curve.basisSurface) {
        ThrowSourceLocationException(kOnSurfaceSource, 97, kMsgEntityWrongTypeInEvaluator);
    }
    if (onSurface)
        SetSurface(onSurface);
}

EvaSurface& EvaDETKCompositeCurveOnSurface::OnSurface()
{
    EvaSurface* surface = GetSurface();
    if (!surface)
        ThrowSourceLocationException(kOnSurfaceSource, 120, kMsgBadInputData);
    return *surface;
}

EvaDETKBoundaryCurve::EvaDETKBoundaryCurve(CEntityDatabase& database, const CEntityKey& key,
                                           const CEntityKey& workPlaneKey, std::int32_t depth,
                                           const CEvaluatorHolder& surface)
    : EvaDETKCompositeCurveOnSurface(database, key, workPlaneKey, depth, surface)
{
    // The returned reference is dropped: the call serves only to test the entity's type, after the
    // base constructor has built the chain.
    DETKEntityAs<CDETKBoundaryCurve>(*this, "DETKGeometry\\EvaDETKBoundaryCurve", 22);
}

EvaDETKCurveBoundedSurface::EvaDETKCurveBoundedSurface(CEntityDatabase& database,
                                                       const CEntityKey& key,
                                                       const CEntityKey& workPlaneKey,
                                                       std::int32_t depth)
    : EvaTrimmedSurface(database, key, workPlaneKey, depth)
{
    const auto& bounded = DETKEntityAs<CDETKCurveBoundedSurface>(
        *this, "DETKGeometry\\EvaDETKCurveBoundedSurface", 25);
    // The count cannot reach beyond the keys held.
    const auto n = static_cast<std::int32_t>(std::min<std::size_t>(
        static_cast<std::size_t>(std::max(bounded.boundaryCount, 0)), bounded.boundaries.size()));
    // With boundaryCount 3 but two keys held, n is 2: one outer and one inner, or two inner when
    // implicitOuter is 1. A negative count gives n = 0 and no boundaries.
    const std::int32_t outer = bounded.implicitOuter == 1 ? 0 : std::clamp(n, 0, 1);
    const std::int32_t inner = std::max(n - outer, 0);
    MakeSurface(*this, bounded.basisSurface);
    AddBoundaries(*this, bounded.boundaries, outer, inner);
}

EvaDETKGenericFace::EvaDETKGenericFace(CEntityDatabase& database, const CEntityKey& key,
                                       const CEntityKey& workPlaneKey, std::int32_t depth)
    : EvaTrimmedSurface(database, key, workPlaneKey, depth)
{
    const auto& face =
        DETKEntityAs<CDETKGenericFace>(*this, "DETKGeometry\\EvaDETKGenericFace", 32);
    // The list's own size is the count here: three bounds give one outer and two inner, an empty
    // list none of either.
    const auto n = static_cast<std::int32_t>(face.bounds.size());
    MakeSurface(*this, face.faceGeometry);
    AddBoundaries(*this, face.bounds, n >= 1 ? 1 : 0, std::max(n - 1, 0));
}
