/*
 * Reads, saves and evaluates two kinds of curve built on other curves: a chain of constituents and
 * a uniform offset of a base curve. The entity classes hold keys and numbers; their evaluators
 * turn the keys into curve evaluators at construction and ask those for points and derivatives on
 * each call. The chain maps its own parameter to a constituent's through tables that the
 * constructor fills once the orientations are settled. The offset moves the base curve's point
 * along a unit direction made from its tangent and the plane's normal. Points and vectors are
 * transformed last.
 */
#include "IGES/IGESCompositeCurve.h"

#include <algorithm>
#include <cmath>

#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/ValueList.h"
#include "Database/EntityArchive.h"
#include "Database/EntityHelpers.h"
#include "Evaluator/CurveChain.h"
#include "Evaluator/EvaRationalBSplineCurve.h"
#include "Evaluator/PolynomialFlag.h"
#include "Evaluator/SubEvaluators.h"
#include "IGES/IGESEvaluatorSupport.h"
#include "IGES/IGESMessages.h"
#include "IGES/IGESRecordPtr.h"

namespace {
constexpr const char* kCompositeSource = "IGESGeometry\\EvaIGESCompositeCurve";
constexpr const char* kOffsetSource = "IGESGeometry\\EvaIGESOffsetCurve";
// The step of the tangent's difference quotient, relative to the range.
constexpr double kTangentStep = 1e-6;
}  // namespace

bool IGESCompositeCurve::CheckDirectoryEntry(CIGESFile& file)
{
    return CheckGeometryDirectory(file, "????????");
}

bool IGESCompositeCurve::ReadParameters(CIGESRecordPtr& record, MSet<CEntityKey>&)
{
    count = record.ReadInteger();
    if (count < 0) {
        LogMessage(kLogError, kMsgIGESCompositeCount, sequenceNumber, count);
        return false;
    }
    if (count == 0)
        LogMessage(kLogWarning, kMsgIGESCompositeCount, sequenceNumber, count);
    // Has to come before the reserve, so that a count larger than the record can hold never sizes
    // the list.
    record.RequireCount(count);
    curveKeys.clear();
    curveKeys.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i)
        curveKeys.push_back(record.ReadPointer());
    // The parameters read here hold no directions, so every constituent starts as forward.
    directionFactors.assign(static_cast<std::size_t>(count), 1.0);
    EndParameters(record);
    CheckForm(0, 0, 0);
    return true;
}

void IGESCompositeCurve::GetReferencedKeys(MSet<CEntityKey>& keys)
{
    for (const CEntityKey key : curveKeys)
        keys.Add(key);
}

void IGESCompositeCurve::SetCurves(const std::vector<CEntityKey>& keys,
                                   const std::vector<std::int32_t>* senses)
{
    count = static_cast<std::int32_t>(keys.size());
    curveKeys = keys;
    if (senses) {
        directionFactors.clear();
        // Sense 2 becomes -1 and other codes keep their value, so senses 1, 2, 1 give the factors
        // 1, -1, 1.
        for (const std::int32_t sense : *senses)
            directionFactors.push_back(sense == 2 ? -1.0 : static_cast<double>(sense));
    }
    // Keeps one factor per key: a short list of senses is filled up with +1 and a long one is cut.
    // Without senses, factors already there stay and only new places get +1.
    directionFactors.resize(keys.size(), 1.0);
    CheckForm(0, 0, 0);
}

void IGESCompositeCurve::SetCurvesFromList(const EntityList& list)
{
    const std::vector<CEntityKey>& keys = list.Elements();
    count = static_cast<std::int32_t>(keys.size());
    curveKeys.insert(curveKeys.end(), keys.begin(), keys.end());
    directionFactors.resize(curveKeys.size(), 1.0);
    CheckForm(0, 0, 0);
}

void IGESCompositeCurve::Save(EntityArchive& archive)
{
    archive.WriteValue(kCompositeVersion);
    WriteIGESBase(archive);
    archive.WriteValue(count);
    archive.WriteKeys(curveKeys);
    WriteRealArray(archive, directionFactors);
}

void IGESCompositeCurve::Load(EntityArchive& archive)
{
    std::int32_t version = 0;
    archive.ReadValue(version);
    // Versions 1 to 3 are accepted; any other number stops the load before a field is read.
    if (version < 1 || version > kCompositeVersion)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
    ReadIGESBase(archive);
    archive.ReadValue(count);
    archive.ReadKeys(curveKeys);
    ReadRealArray(archive, directionFactors);
    // The extra value has no field here, but it must be read so that the archive stands behind
    // this entity's data for the next reader.
    if (version == 2) {
        std::int32_t unused = 0;
        archive.ReadValue(unused);
    }
}

bool IGESOffsetCurve::CheckDirectoryEntry(CIGESFile& file)
{
    return CheckGeometryDirectory(file, "??????**");
}

bool IGESOffsetCurve::ReadParameters(CIGESRecordPtr& record, MSet<CEntityKey>&)
{
    baseCurveKey = record.ReadPointer();
    distanceKind = record.ReadInteger();
    functionCurveKey = record.ReadPointer();
    functionCoordinate = record.ReadInteger();
    taperKind = record.ReadInteger();
    // The record holds the nine reals in this order; Save and Load list them the same way and must
    // change together.
    for (double* value : {&D1, &TD1, &D2, &TD2, &VX, &VY, &VZ, &TT1, &TT2})
        *value = record.ReadReal();
    EndParameters(record);
    // Equal limits pass and give a range of length 0.
    if (TT1 > TT2) {
        LogMessage(kLogError, kMsgIGESOffsetCurveLimits, sequenceNumber, TT1, TT2);
        return false;
    }
    CheckForm(0, 0, 0);
    return true;
}

void IGESOffsetCurve::GetReferencedKeys(MSet<CEntityKey>& keys)
{
    keys.Add(baseCurveKey);
    keys.Add(functionCurveKey);
}

void IGESOffsetCurve::Save(EntityArchive& archive)
{
    archive.WriteValue(kClassVersion);
    WriteIGESBase(archive);
    archive.WriteKey(baseCurveKey).WriteValue(distanceKind).WriteKey(functionCurveKey);
    archive.WriteValue(functionCoordinate).WriteValue(taperKind);
    for (const double value : {D1, TD1, D2, TD2, VX, VY, VZ, TT1, TT2})
        archive.WriteValue(value);
}

void IGESOffsetCurve::Load(EntityArchive& archive)
{
    ReadIGESClassVersion(archive);
    ReadIGESBase(archive);
    archive.ReadKey(baseCurveKey).ReadValue(distanceKind).ReadKey(functionCurveKey);
    archive.ReadValue(functionCoordinate).ReadValue(taperKind);
    for (double* value : {&D1, &TD1, &D2, &TD2, &VX, &VY, &VZ, &TT1, &TT2})
        archive.ReadValue(*value);
}

// The composite's evaluator.

EvaIGESCompositeCurve::EvaIGESCompositeCurve(CEntityDatabase& database, const CEntityKey& key,
                                             const CEntityKey& workPlaneKey, std::int32_t depth,
                                             const CEntityKey& placementKey)
    : EvaCurve(database, key, workPlaneKey, depth, placementKey)
{
    const auto& composite = EvaluatedEntityAs<IGESCompositeCurve>(*this, kCompositeSource, 24);
    if (composite.curveKeys.empty())
        ThrowSourceLocationException(kCompositeSource, 29, kMsgBadInputData);
    for (const CEntityKey curve : composite.curveKeys)
        m_segments.push_back(CreateCurveEvaluatorHolder(database, curve, GetDepth()));
    // A closed B-spline inside a chain must end where it ends, not at its start.
    if (m_segments.size() > 1)
        for (EvaluatorHolder<EvaCurve>& segment : m_segments)
            if (auto* spline = dynamic_cast<EvaRationalBSplineCurve*>(segment.Get()))
                spline->closed = false;
    TArray<double> factors;
    // A constituent without a stored factor counts as forward, so a list of factors shorter than
    // the keys does no harm.
    for (std::size_t i = 0; i < m_segments.size(); ++i)
        factors.push_back(i < composite.directionFactors.size() ? composite.directionFactors[i]
                                                                : 1.0);
    m_orientation.InitFromSigns(factors);
    // Must run before the tables below are filled, because IsReversed reads the flags held by
    // m_orientation and the intervals depend on them.
    m_orientation.DetermineOrientation(
        IsCompositeOrderSystem(GetSourceSystem(), GetSourceTranslator()),
        IsCompositeOrientationSystem(GetSourceSystem(), GetSourceTranslator()), m_segments);
    m_joints.push_back(0);
    // A reversed constituent is laid out over its negated interval, so that the chain's parameter
    // still rises along it. With [0, 2] forward and [2, 5] reversed, m_from is 0, -5, m_to is 2,
    // -2 and the joints are 0, 2, 5.
    for (std::size_t i = 0; i < m_segments.size(); ++i) {
        const double s = m_segments[i]->GetStart();
        const double e = m_segments[i]->GetEnd();
        m_from.push_back(IsReversed(i) ? -e : s);
        m_to.push_back(IsReversed(i) ? -s : e);
        m_joints.push_back(m_joints.back() + (m_to.back() - m_from.back()));
    }
    SetRange(0, m_joints.back());
}

bool EvaIGESCompositeCurve::IsReversed(std::size_t i) const
{
    return m_orientation.Flags()[i] == CCompositeCurveOrientation::kReversed;
}

// Finds the constituent by bisection over the joints and turns t into its own parameter. With [0,
// 2] forward and [2, 5] reversed, t = 3 falls in segment 1, u = 3 - 2 - 5 = -4, and the local
// parameter is 4. Parameters outside the range go to the first or last segment.
EvaIGESCompositeCurve::SSegment EvaIGESCompositeCurve::FindSegment(double t,
                                                                   std::int32_t side) const
{
    const std::size_t n = m_segments.size();
    std::size_t lo = 0;
    std::size_t hi = n;
    // For t in the range, joint lo is never above t. The loop ends with hi = lo + 1, so lo is a
    // valid segment index even when t lies beyond the last joint.
    while (hi >= lo + 2) {
        const std::size_t mid = (lo + hi) / 2;
        if (t >= m_joints[mid])
            lo = mid;
        else
            hi = mid;
    }
    std::size_t i = lo;
    // The search puts a parameter on a joint into the segment that starts there; side -1 asks for
    // the one that ends there. At t = 2 with joints 0, 2, 5 that is segment 0 instead of 1.
    if (t == m_joints[i] && side == -1 && i > 0)
        --i;
    // The limit keeps rounding in the joint sums from passing the segment's end. It also holds
    // parameters beyond the chain at its end, while those below 0 run on before the first
    // segment's start.
    double u = std::min(t - m_joints[i] + m_from[i], m_to[i]);
    // The sum above can round to just below the end, so the chain's last parameter is set to it
    // exactly.
    if (t == m_joints[n] && side != -1)
        u = m_to[i];
    return {i, IsReversed(i) ? -u : u};
}

std::int64_t EvaIGESCompositeCurve::GetBreakpoints(TArray<double>& list)
{
    return ChainBreakpoints(m_segments, m_orientation, m_joints, list);
}

Cxyz<double> EvaIGESCompositeCurve::Position(double t)
{
    const SSegment segment = FindSegment(t, 0);
    return TransformPoint(m_segments[segment.index]->Position(segment.local));
}

Cxyz<double> EvaIGESCompositeCurve::Derivative(double t, std::int32_t side)
{
    const SSegment segment = FindSegment(t, side);
    Cxyz<double> d = m_segments[segment.index]->Derivative(segment.local, side);
    // The local parameter falls as t rises on a reversed constituent, so by the chain rule its
    // derivative changes sign.
    if (IsReversed(segment.index))
        d = -d;
    return TransformVector(d);
}

bool EvaIGESCompositeCurve::GetArcData(double t, Cxyz<double>& centre, bool& clockwise,
                                       std::int32_t& count)
{
    // A chain with a gap reports no arc data, whatever the constituent at t is.
    if (m_orientation.HasGap())
        return NoArcData(centre, clockwise, count);
    const SSegment segment = FindSegment(t, 0);
    bool isArc = m_segments[segment.index]->GetArcData(segment.local, centre, clockwise, count);
    // Running along an arc backwards keeps its centre and swaps its sense.
    if (IsReversed(segment.index))
        clockwise = !clockwise;
    return TransformArcData(isArc, centre, clockwise);
}

// The offset curve's evaluator.

EvaIGESOffsetCurve::EvaIGESOffsetCurve(CEntityDatabase& database, const CEntityKey& key,
                                       const CEntityKey& workPlaneKey, std::int32_t depth,
                                       const CEntityKey& placementKey)
    : EvaCurve(database, key, workPlaneKey, depth, placementKey),
      m_offset(EvaluatedEntityAs<IGESOffsetCurve>(*this, kOffsetSource, 29))
{
    const IGESOffsetCurve& o = m_offset;
    // The base evaluator exists for kind 1 only, and RequireUniform takes an empty m_base as the
    // sign of another kind. Construction itself does not fail for those.
    if (o.distanceKind == 1) {
        m_distance = o.D1;
        const Cxyz<double> v{o.VX, o.VY, o.VZ};
        const double length = Length(v);
        // A zero normal is left as it is to avoid dividing by 0. OffsetDirection then returns zero
        // and the curve falls on its base.
        m_normal = length == 0 ? v : v / length;
        m_base = CreateCurveEvaluatorHolder(database, o.baseCurveKey, GetDepth());
    }
    SetRange(o.TT1, o.TT2);
}

// Position and Derivative call this before they use m_base, which would otherwise be empty for
// kinds other than 1. GetBreakpoints needs just the range and so works for every kind.
void EvaIGESOffsetCurve::RequireUniform() const
{
    if (m_base)
        return;
    CLogFilePtr(kLogError, &GetDatabase())
        .AppendString(
            MessageText(kMsgIGESOffsetCurveKind, m_offset.sequenceNumber, m_offset.distanceKind));
    ThrowSourceLocationException(kOffsetSource, 61, kMsgBadInputData);
}

std::int64_t EvaIGESOffsetCurve::GetBreakpoints(TArray<double>& list)
{
    list.assign({GetStart(), GetEnd()});
    return 2;
}

// Gives the unit direction of the offset from the base's tangent. With the normal (0, 0, 1) and
// the derivative (2, 0, 0) it is (0, 1, 0), so a distance of 3 moves the point by 3 along y.
Cxyz<double> EvaIGESOffsetCurve::OffsetDirection(double t, std::int32_t side)
{
    const Cxyz<double> tangent = m_base->Derivative(t, side);
    const double length = Length(tangent);
    if (length == 0)
        return {0, 0, 0};
    const Cxyz<double> across = Cross(m_normal, tangent / length);
    const double acrossLength = Length(across);
    // A tangent that leans out of the plane makes the cross product shorter than 1. Scaling it
    // back keeps the offset at the full distance.
    return acrossLength == 0 ? across : across / acrossLength;
}

Cxyz<double> EvaIGESOffsetCurve::Position(double t)
{
    RequireUniform();
    return TransformPoint(m_base->Position(t) + OffsetDirection(t, 0) * m_distance);
}

Cxyz<double> EvaIGESOffsetCurve::Derivative(double t, std::int32_t side)
{
    RequireUniform();
    // d/dt (C + d (n x T)) = C' + d (n x T'): T' by a central difference of
    // the unit offset direction, which is n x T itself.
    const double h = kTangentStep * std::max(1.0, std::abs(GetEnd() - GetStart()));
    // A range of length 10 gives h = 1e-5, and ranges shorter than 1 use 1e-6. At the ends of the
    // range one of the two samples lies h outside it, so the base curve is also asked there.
    const Cxyz<double> turn = (OffsetDirection(t + h, 0) - OffsetDirection(t - h, -1)) / (2 * h);
    return TransformVector(m_base->Derivative(t, side) + turn * m_distance);
}

bool EvaIGESOffsetCurve::GetArcData(double, Cxyz<double>& centre, bool& clockwise,
                                    std::int32_t& count)
{
    return NoArcData(centre, clockwise, count);
}
