/*
 * Evaluates the VDA-FS patch surface and assembles the trimmed face built on it. The surface
 * constructor checks the lists once; each evaluation then looks up a span in u and one in v,
 * evaluates the patch where they cross on local parameters, and transforms the result. The face
 * creates its surface evaluator first and hands that same holder to each boundary curve.
 */
#include "VDAGeometry/EvaVDASurface.h"

#include <algorithm>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Evaluator/SubEvaluators.h"
#include "IGES/IGESEvaluatorSupport.h"
#include "VDA/VDAEntities.h"

namespace {
constexpr const char* kSurfaceSource = "VDAGeometry\\EvaVDASurface";
constexpr const char* kFaceSource = "VDAGeometry\\EvaVDABoundedSurface";

bool PatchesHold(const VDASurface& s)
{
    // Both counts must be positive before they are cast and multiplied, as a negative one would
    // become a huge size.
    if (s.nu < 1 || s.nv < 1)
        return false;
    const auto patches = static_cast<std::size_t>(s.nu) * static_cast<std::size_t>(s.nv);
    if (s.uParameters.size() < static_cast<std::size_t>(s.nu) + 1 ||
        s.vParameters.size() < static_cast<std::size_t>(s.nv) + 1 || s.uOrders.size() < patches ||
        s.vOrders.size() < patches || s.x.size() < patches || s.y.size() < patches ||
        s.z.size() < patches)
        return false;
    if (!VDABreakpointsInOrder(s.uParameters, s.nu) || !VDABreakpointsInOrder(s.vParameters, s.nv))
        return false;
    for (std::size_t patch = 0; patch < patches; ++patch) {
        // Widened to 64 bits because the product of two 32-bit orders can overflow: 50000 * 50000
        // is 2500000000.
        const std::int64_t ku = s.uOrders[patch];
        const std::int64_t kv = s.vOrders[patch];
        // Both signs are tested since two negative orders would multiply to a positive size: -2
        // and -3 would ask for 6 coefficients. Such a patch asks for 0 instead.
        const std::int64_t needed = ku > 0 && kv > 0 ? ku * kv : 0;
        if (!HoldsOrder(s.x[patch], needed) || !HoldsOrder(s.y[patch], needed) ||
            !HoldsOrder(s.z[patch], needed))
            return false;
    }
    return true;
}

}  // namespace

EvaVDASurface::EvaVDASurface(CEntityDatabase& database, const CEntityKey& key,
                             const CEntityKey& workPlaneKey, std::int32_t depth,
                             const CEntityKey& placementKey)
    : EvaSurface(database, key, workPlaneKey, depth, placementKey),
      m_surface(EvaluatedEntityAs<VDASurface>(*this, kSurfaceSource, 26))
{
    if (!PatchesHold(m_surface))
        ThrowSourceLocationException(kSurfaceSource, 31, kMsgBadInputData);
    // Relies on the check above for the elements it reads. The end is at index nu, not at the back
    // of the list, which may be longer.
    SetURange(m_surface.uParameters.front(),
              m_surface.uParameters[static_cast<std::size_t>(m_surface.nu)]);
    SetVRange(m_surface.vParameters.front(),
              m_surface.vParameters[static_cast<std::size_t>(m_surface.nv)]);
}

std::int32_t EvaVDASurface::GetBreakpointsU(TArray<double>& list)
{
    CopyVDABreakpoints(m_surface.uParameters, m_surface.nu, list);
    return static_cast<std::int32_t>(list.size());
}

std::int32_t EvaVDASurface::GetBreakpointsV(TArray<double>& list)
{
    CopyVDABreakpoints(m_surface.vParameters, m_surface.nv, list);
    return static_cast<std::int32_t>(list.size());
}

// The two directions are looked up independently, each with its own cache, so a change in v leaves
// the cached u span alone.
EvaVDASurface::SPatch EvaVDASurface::FindPatch(double u, double v)
{
    return {FindVDASpan(m_surface.uParameters, m_surface.nu, u, m_uCache),
            FindVDASpan(m_surface.vParameters, m_surface.nv, v, m_vCache)};
}

Cxyz<double> EvaVDASurface::Position(double u, double v)
{
    const SPatch p = FindPatch(u, v);
    return TransformPoint(m_surface.PatchPosition(p.u.t, p.v.t, p.u.index, p.v.index));
}

Cxyz<double> EvaVDASurface::DerivativeU(double u, double v)
{
    const SPatch p = FindPatch(u, v);
    // Per unit of u: the local parameter runs 1 / L as fast.
    if (p.u.length == 0)
        return TransformVector({0, 0, 0});
    return TransformVector(m_surface.PatchDerivativeU(p.u.t, p.v.t, p.u.index, p.v.index) /
                           p.u.length);
}

Cxyz<double> EvaVDASurface::DerivativeV(double u, double v)
{
    const SPatch p = FindPatch(u, v);
    // Only the v span matters here; a u span of zero length does not make this derivative zero.
    if (p.v.length == 0)
        return TransformVector({0, 0, 0});
    return TransformVector(m_surface.PatchDerivativeV(p.u.t, p.v.t, p.u.index, p.v.index) /
                           p.v.length);
}

EvaVDABoundedSurface::EvaVDABoundedSurface(CEntityDatabase& database, const CEntityKey& key,
                                           const CEntityKey& workPlaneKey, std::int32_t depth,
                                           std::int32_t preference)
    : EvaTrimmedSurface(database, key, workPlaneKey, depth)
{
    const auto* face = &EvaluatedEntityAs<VDABoundedSurface>(*this, kFaceSource, 25);
    surface = CreateSurfaceEvaluatorHolder(database, face->surfaceKey, GetDepth());
    // Takes the smaller of the stated count and the boundaries present. A count of 3 with two
    // boundaries gives n = 2, one outer and one other. Raising a negative count to 0 before the
    // cast keeps it from becoming a huge size.
    const std::size_t n =
        std::min(face->boundaries.size(), static_cast<std::size_t>(std::max(face->count, 0)));
    // A face without boundaries is accepted: its surface is set, and the outer curve and the
    // counts stay as the base class left them.
    if (n < 1)
        return;
    outerCount = 1;
    otherCount = static_cast<std::int32_t>(n - 1);
    // The surface holder must already be filled here, as the boundary is built on it.
    // EvaVDACurveOnSurface throws if the face's surface is not the one it names.
    outer =
        CreatePCurveEvaluatorHolder(database, face->boundaries[0], GetDepth(), surface, preference);
    for (std::size_t i = 1; i < n; ++i)
        boundaries.push_back(CreatePCurveEvaluatorHolder(database, face->boundaries[i], GetDepth(),
                                                         surface, preference));
}
