#include "IGES/IGESRationalBSplineCurve.h"

#include <cstdint>

#include "Database/EntityArchive.h"
#include "Database/EntityHelpers.h"
#include "IGES/IGESEvaluatorSupport.h"
#include "IGES/IGESMessages.h"
#include "IGES/IGESRecordPtr.h"

namespace {
constexpr const char* kEvaluatorSource = "IGESGeometry\\EvaIGESRationalBSplineCurve";
// Where in a knot span the straightness samples lie, from its lower knot;
// off the middle, so that a curve symmetric about it is still caught.
constexpr double kSampleFractions[] = {0.369, 0.631};
}  // namespace

IGESRationalBSplineCurve::IGESRationalBSplineCurve()
    : IGESBase(kTypeIGESRationalBSplineCurve), knots(CRuntimeKnots())
{
}

bool IGESRationalBSplineCurve::CheckDirectoryEntry(CIGESFile& file)
{
    return CheckGeometryDirectory(file, "??????**");
}

bool IGESRationalBSplineCurve::ReadParameters(CIGESRecordPtr& record, MSet<CEntityKey>&)
{
    K = record.ReadInteger();
    M = record.ReadInteger();
    for (std::int32_t* value : {&PROP1, &PROP2, &PROP3, &PROP4})
        *value = record.ReadInteger();
    // The sizes are tested as wide integers before any is derived: a K or M
    // near the ends of the 32-bit range would overflow N or the first index.
    const std::int64_t points = static_cast<std::int64_t>(K) + 1;
    const std::int64_t knotCount = static_cast<std::int64_t>(K) + M + 2;
    record.RequireCount(points);
    record.RequireCount(knotCount);
    record.RequireCount(knotCount + 4 * points + 2);
    const std::int64_t spans = static_cast<std::int64_t>(K) - M + 1;
    if (spans > INT32_MAX || spans < INT32_MIN)
        record.RejectCount(spans);
    if (M == INT32_MIN)
        record.RejectCount(M);
    N = static_cast<std::int32_t>(spans);
    knots.start = -M;
    knots.knots.clear();
    knots.knots.reserve(static_cast<std::size_t>(knotCount));
    for (std::int64_t i = 0; i < knotCount; ++i)
        knots.knots.push_back(record.ReadReal());
    ReadRealList(record, static_cast<std::int32_t>(points), weights);
    for (std::vector<double>* list : {&X, &Y, &Z}) {
        list->clear();
        list->reserve(static_cast<std::size_t>(points));
    }
    for (std::int64_t i = 0; i < points; ++i)
        for (std::vector<double>* list : {&X, &Y, &Z})
            list->push_back(record.ReadReal());
    V0 = record.ReadReal();
    V1 = record.ReadReal();
    XNORM = YNORM = ZNORM = 0;
    if (!record.AtRecordDelimiter())
        for (double* value : {&XNORM, &YNORM, &ZNORM})
            *value = record.ReadReal();
    EndParameters(record);
    CheckForm(0, 5, 0);
    return true;
}

void IGESRationalBSplineCurve::SetQuadraticBezier(const Cxy<double>& p0, const Cxy<double>& p1,
                                                  const Cxy<double>& p2)
{
    SetBezier({p0, p1, p2});
}

void IGESRationalBSplineCurve::SetCubicBezier(const Cxy<double>& p0, const Cxy<double>& p1,
                                              const Cxy<double>& p2, const Cxy<double>& p3)
{
    SetBezier({p0, p1, p2, p3});
}

void IGESRationalBSplineCurve::SetBezier(std::initializer_list<Cxy<double>> points)
{
    const auto degree = static_cast<std::int32_t>(points.size()) - 1;
    K = degree;
    M = degree;
    N = 1;
    PROP1 = 1;
    PROP2 = 0;
    PROP3 = 1;
    PROP4 = 0;
    knots.start = -degree;
    knots.knots.assign(points.size(), 0.0);
    knots.knots.resize(2 * points.size(), 1.0);
    weights.assign(points.size(), 1.0);
    X.clear();
    Y.clear();
    for (const Cxy<double>& p : points) {
        X.push_back(p.x);
        Y.push_back(p.y);
    }
    Z.assign(points.size(), 0.0);
    V0 = 0;
    V1 = 1;
    XNORM = 0;
    YNORM = 0;
    ZNORM = 1;
}

void IGESRationalBSplineCurve::Save(EntityArchive& archive)
{
    archive.WriteValue(kClassVersion);
    WriteIGESBase(archive);
    for (const std::int32_t value : {K, M, N, PROP1, PROP2, PROP3, PROP4})
        archive.WriteValue(value);
    WriteKnotVector(archive, knots);
    WriteRealLists(archive, {&weights, &X, &Y, &Z});
    for (const double value : {V0, V1, XNORM, YNORM, ZNORM})
        archive.WriteValue(value);
}

void IGESRationalBSplineCurve::Load(EntityArchive& archive)
{
    ReadIGESClassVersion(archive);
    ReadIGESBase(archive);
    for (std::int32_t* value : {&K, &M, &N, &PROP1, &PROP2, &PROP3, &PROP4})
        archive.ReadValue(*value);
    ReadKnotVector(archive, knots);
    ReadRealLists(archive, {&weights, &X, &Y, &Z});
    for (double* value : {&V0, &V1, &XNORM, &YNORM, &ZNORM})
        archive.ReadValue(*value);
}

EvaIGESRationalBSplineCurve::EvaIGESRationalBSplineCurve(CEntityDatabase& database,
                                                         const CEntityKey& key,
                                                         const CEntityKey& workPlaneKey,
                                                         std::int32_t depth,
                                                         const CEntityKey& placementKey)
    : EvaRationalBSplineCurve(database, key, workPlaneKey, depth, placementKey),
      m_curve(EvaluatedEntityAs<IGESRationalBSplineCurve>(*this, kEvaluatorSource, 22))
{
    const IGESRationalBSplineCurve& c = m_curve;
    SetRecordNumber(c.sequenceNumber);
    if ((c.K == 0 && c.M == 0 && c.N != 1) || c.K == -1) {
        SetDefault();
        return;
    }
    SetSizes(c.K, c.M, c.N);
    SetControlPoints(HeapCopy(c.X), HeapCopy(c.Y), HeapCopy(c.Z));
    KnotVector knots;
    knots.start = c.knots.start;
    knots.knots.assign(c.knots.knots.begin(), c.knots.knots.end());
    SetKnots(knots);
    planar = c.PROP1 == 1 && !(c.XNORM == 0 && c.YNORM == 0 && c.ZNORM == 0);
    closed = c.PROP2 == 1;
    SetWeights(c.PROP3 == 1, HeapCopy(c.weights));
    SetParameterRange(c.V0, c.V1);
}

bool EvaIGESRationalBSplineCurve::IsStraight(Cxyz<double>& start, Cxyz<double>& direction)
{
    const double v0 = GetStart();
    const double v1 = GetEnd();
    const Cxyz<double> p0 = TransformToOutput(Position(v0));
    const Cxyz<double> p1 = TransformToOutput(Position(v1));
    if (IsChordless(p0, p1))
        return false;
    TArray<double> spans;
    GetBreakpoints(spans);
    for (std::size_t i = 1; i < spans.size(); ++i)
        for (const double f : kSampleFractions) {
            const Cxyz<double> q =
                TransformToOutput(Position(LerpParameter(spans[i - 1], spans[i], f)));
            if (LeavesChord(p0, p1, q))
                return false;
        }
    return SetStraight(p0, p1, start, direction);
}
