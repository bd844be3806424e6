#include "IGES/IGESTrimmedParametricSurface.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <tuple>

#include "Core/ValueList.h"
#include "Database/EntityArchive.h"
#include "Database/EntityAttributes.h"
#include "Evaluator/EvaPeriodWindowSurface.h"
#include "Evaluator/PolynomialFlag.h"
#include "Evaluator/SubEvaluators.h"
#include "IGES/IGESEvaluatorSupport.h"
#include "IGES/IGESFile.h"
#include "IGES/IGESMessages.h"
#include "IGES/IGESRecordPtr.h"

namespace {
constexpr const char* kEvaluatorSource = "IGESGeometry\\EvaIGESTrimmedParametricSurface";
constexpr std::uint32_t kMaxInnerBoundaries = 1000000;
// The union of no boxes.
constexpr SInterval kNoExtent{std::numeric_limits<double>::max(),
                              -std::numeric_limits<double>::max()};
// A boundary's (u, v) box may reach this far past the surface's range.
constexpr double kRangeMargin = 0.02;
}  // namespace

bool IGESTrimmedParametricSurface::CheckDirectoryEntry(CIGESFile& file)
{
    return CheckGeometryDirectory(file, "????00**");
}

bool IGESTrimmedParametricSurface::ReadParameters(CIGESRecordPtr& record, MSet<CEntityKey>&)
{
    SurfaceKey = record.ReadPointer();
    OuterBoundaryFlag = record.ReadInteger();
    InnerBoundaryCount = record.ReadInteger();
    OuterBoundaryKey = record.ReadPointer();
    if (static_cast<std::uint32_t>(OuterBoundaryFlag) > 1)
        LogMessage(kLogError, kMsgIGESTrimmedSurfaceN1, sequenceNumber, OuterBoundaryFlag);
    if (static_cast<std::uint32_t>(InnerBoundaryCount) > kMaxInnerBoundaries)
        LogMessage(kLogError, kMsgIGESTrimmedSurfaceN2, sequenceNumber, InnerBoundaryCount);
    // Before the list is sized: a count the record cannot hold fails the entity.
    record.RequireCount(InnerBoundaryCount);
    InnerBoundaryKeys.clear();
    InnerBoundaryKeys.reserve(static_cast<std::size_t>(InnerBoundaryCount));
    for (std::int32_t i = 0; i < InnerBoundaryCount; ++i)
        InnerBoundaryKeys.push_back(record.ReadPointer());
    const SIGESGlobalRecord& global = record.IGESFile()->Global();
    if (IsTrimmedSurfaceExtraSystem(global.originatingSystem, global.originatingPreprocessor))
        record.ReadInteger();
    EndParameters(record);
    CheckForm(0, 0, 0);
    return true;
}

void IGESTrimmedParametricSurface::GetReferencedKeys(MSet<CEntityKey>& keys)
{
    keys.Add(SurfaceKey);
    CollectBoundaryKeys(keys);
}

void IGESTrimmedParametricSurface::CollectBoundaryKeys(MSet<CEntityKey>& keys)
{
    // Any N1 but 0 makes the evaluator use PTO, so every list names it then.
    if (OuterBoundaryFlag != 0)
        keys.Add(OuterBoundaryKey);
    for (const CEntityKey key : InnerBoundaryKeys)
        keys.Add(key);
}

void IGESTrimmedParametricSurface::Save(EntityArchive& archive)
{
    archive.WriteValue(kClassVersion);
    WriteIGESBase(archive);
    archive.WriteKey(SurfaceKey).WriteValue(OuterBoundaryFlag).WriteValue(InnerBoundaryCount);
    archive.WriteKey(OuterBoundaryKey).WriteKeys(InnerBoundaryKeys);
}

void IGESTrimmedParametricSurface::Load(EntityArchive& archive)
{
    ReadIGESClassVersion(archive);
    ReadIGESBase(archive);
    archive.ReadKey(SurfaceKey).ReadValue(OuterBoundaryFlag).ReadValue(InnerBoundaryCount);
    archive.ReadKey(OuterBoundaryKey).ReadKeys(InnerBoundaryKeys);
}

EvaIGESTrimmedParametricSurface::EvaIGESTrimmedParametricSurface(CEntityDatabase& database,
                                                                 const CEntityKey& key,
                                                                 const CEntityKey& workPlaneKey,
                                                                 std::int32_t depth,
                                                                 std::int32_t preference)
    : EvaTrimmedSurface(database, key, workPlaneKey, depth),
      m_entity(EvaluatedEntityAs<IGESTrimmedParametricSurface>(*this, kEvaluatorSource, 25)),
      m_preference(preference)
{
    outerCount = m_entity.OuterBoundaryFlag != 0 ? 1 : 0;
    surface = CreateSurfaceEvaluatorHolder(database, m_entity.SurfaceKey, GetDepth());
    surface->SetContextKey(key);
    if (outerCount != 0) {
        if (m_entity.OuterBoundaryKey != kNoEntity) {
            outer = Boundary(m_entity.OuterBoundaryKey);
        } else {
            CEntityAttributesHolderR attributes;
            attributes.OpenForEntity(m_entity);
            m_entity.LogMessage(kLogWarning, kMsgIGESInvalidBoundary, m_entity.sequenceNumber,
                                attributes->GetDisplayName().c_str());
            outerCount = 0;
        }
    }
    for (const CEntityKey inner : m_entity.InnerBoundaryKeys)
        boundaries.push_back(Boundary(inner));
    otherCount = static_cast<std::int32_t>(boundaries.size());
    FitClosedSurfaceToTrims();
}

void EvaIGESTrimmedParametricSurface::FitClosedSurfaceToTrims()
{
    const SInterval u = m_trimU;
    const SInterval v = m_trimV;
    if (!(u.low <= u.high))
        return;
    const double u0 = surface->GetUStart(), u1 = surface->GetUEnd();
    const double v0 = surface->GetVStart(), v1 = surface->GetVEnd();
    const bool outsideU = u.low < u0 - kRangeMargin || u.high > u1 + kRangeMargin;
    const bool outsideV = v.low < v0 - kRangeMargin || v.high > v1 + kRangeMargin;
    if (!outsideU && !outsideV)
        return;
    // On a surface closed in the direction, a loop within one period is
    // whole over the period that starts where the loop does: the part past
    // the seam is the same surface a period on.
    SInterval windowU{u0, u1};
    SInterval windowV{v0, v1};
    bool fits = true;
    for (const auto& [outside, inU, extent, window] :
         {std::tuple{outsideU, true, u, &windowU}, std::tuple{outsideV, false, v, &windowV}}) {
        if (!outside)
            continue;
        const double period = inU ? u1 - u0 : v1 - v0;
        if (IsClosedDirection(*surface.Get(), inU) &&
            extent.high - extent.low <= period + kRangeMargin)
            *window = {extent.low, extent.low + period};
        else
            fits = false;
    }
    if (!fits) {
        m_entity.LogMessage(kLogWarning, kMsgIGESTrimOutsideRange, m_entity.sequenceNumber);
        return;
    }
    EvaluatorHolder<EvaSurface> windowed;
    windowed.Assign(std::make_unique<EvaPeriodWindowSurface>(surface, windowU, windowV));
    windowed->SetContextKey(GetEntityKey());
    surface = windowed;
    m_trimU = m_trimV = kNoExtent;
    if (outerCount != 0)
        outer = Boundary(m_entity.OuterBoundaryKey);
    for (std::size_t i = 0; i < boundaries.size(); ++i)
        boundaries[i] = Boundary(m_entity.InnerBoundaryKeys[i]);
}

EvaluatorHolder<EvaPCurve> EvaIGESTrimmedParametricSurface::Boundary(CEntityKey key)
{
    EvaluatorHolder<EvaPCurve> boundary =
        CreatePCurveEvaluatorHolder(GetDatabase(), key, GetDepth(), surface, m_preference);
    if (boundary->GetRepresentation() != EvaPCurve::kParameterSpace)
        return boundary;
    SInterval u{};
    SInterval v{};
    if (!boundary->GetParameterSpaceExtents(u, v, false))
        return boundary;
    const bool outside =
        surface->GetUStart() - kRangeMargin > u.low || surface->GetUEnd() + kRangeMargin < u.high ||
        surface->GetVStart() - kRangeMargin > v.low || surface->GetVEnd() + kRangeMargin < v.high;
    if (m_preference == 0 && outside) {
        EvaluatorHolder<EvaPCurve> rebuilt = CreatePCurveEvaluatorHolder(
            GetDatabase(), key, GetDepth(), surface, EvaPCurve::kModelSpace);
        if (rebuilt->GetRepresentation() == EvaPCurve::kModelSpace) {
            modelSpaceFallback = true;
            return rebuilt;
        }
        boundary = rebuilt;
    }
    m_trimU = {std::min(m_trimU.low, u.low), std::max(m_trimU.high, u.high)};
    m_trimV = {std::min(m_trimV.low, v.low), std::max(m_trimV.high, v.high)};
    return boundary;
}
