#include "IGES/IGESRationalBSplineSurface.h"

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Database/EntityArchive.h"
#include "Database/EntityHelpers.h"
#include "Evaluator/PolynomialFlag.h"
#include "IGES/IGESEvaluatorSupport.h"
#include "IGES/IGESFile.h"
#include "IGES/IGESMessages.h"
#include "IGES/IGESRecordPtr.h"

namespace {
constexpr const char* kEvaluatorSource = "IGESGeometry\\EvaIGESRationalBSplineSurface";
constexpr int kWrongEntityLine = 21;

// Fails the entity, before any array is sized, when a count is negative, a
// degree exceeds its upper index, or the values the counts call for could
// not fit in what is left of the record (each takes at least a delimiter).
void RequireCountsFit(CIGESRecordPtr& record, std::int32_t k1, std::int32_t k2, std::int32_t m1,
                      std::int32_t m2)
{
    std::int32_t bad = 0;
    bool fits = true;
    for (const auto& [k, m] : {std::pair{k1, m1}, std::pair{k2, m2}}) {
        if (fits && (k < 0 || m < 0 || m > k)) {
            bad = k < 0 ? k : m;
            fits = false;
        }
    }
    if (fits) {
        const double points = (static_cast<double>(k1) + 1) * (static_cast<double>(k2) + 1);
        const double values = (static_cast<double>(k1) + m1 + 2) +
                              (static_cast<double>(k2) + m2 + 2) + 4 * points + 4;
        if (values > static_cast<double>(record.BytesLeft()) + 1) {
            bad = k1;
            fits = false;
        }
    }
    if (fits)
        return;
    record.IGESFile()->AddTextError(record.Position(), kMsgIGESInvalidCount, record.EntityNumber(),
                                    bad);
    ThrowIGESRecordException();
}
}  // namespace

IGESRationalBSplineSurface::IGESRationalBSplineSurface()
    : IGESBase(kTypeIGESRationalBSplineSurface), KnotsU(CRuntimeKnots()), KnotsV(CRuntimeKnots())
{
}

bool IGESRationalBSplineSurface::CheckDirectoryEntry(CIGESFile& file)
{
    return CheckGeometryDirectory(file, "??????**");
}

bool IGESRationalBSplineSurface::ReadParameters(CIGESRecordPtr& record, MSet<CEntityKey>&)
{
    for (std::int32_t* value : {&UpperIndexU, &UpperIndexV, &DegreeU, &DegreeV})
        *value = record.ReadInteger();
    for (std::int32_t* value : {&ClosedU, &ClosedV, &Polynomial, &PeriodicU, &PeriodicV})
        *value = record.ReadInteger();
    RequireCountsFit(record, UpperIndexU, UpperIndexV, DegreeU, DegreeV);
    SpanCountU = UpperIndexU - DegreeU + 1;
    SpanCountV = UpperIndexV - DegreeV + 1;

    const std::size_t rows = static_cast<std::size_t>(UpperIndexU) + 1;
    const std::size_t columns = static_cast<std::size_t>(UpperIndexV) + 1;
    KnotsU.start = -DegreeU;
    KnotsV.start = -DegreeV;
    KnotsU.knots.clear();
    KnotsV.knots.clear();
    // Wide: the counts were tested against the record, not against 32 bits.
    const std::int64_t knotsU = static_cast<std::int64_t>(UpperIndexU) + DegreeU + 2;
    const std::int64_t knotsV = static_cast<std::int64_t>(UpperIndexV) + DegreeV + 2;
    KnotsU.knots.reserve(static_cast<std::size_t>(knotsU));
    KnotsV.knots.reserve(static_cast<std::size_t>(knotsV));
    for (std::vector<double>* values : {&Weights, &ControlX, &ControlY, &ControlZ})
        values->assign(rows * columns, 0.0);

    for (std::int64_t k = 0; k < knotsU; ++k)
        KnotsU.knots.push_back(record.ReadReal());
    for (std::int64_t k = 0; k < knotsV; ++k)
        KnotsV.knots.push_back(record.ReadReal());
    // The file runs over U fastest; the arrays keep all V values of one U together.
    for (std::size_t j = 0; j < columns; ++j)
        for (std::size_t i = 0; i < rows; ++i)
            Weights[i * columns + j] = record.ReadReal();
    for (std::size_t j = 0; j < columns; ++j)
        for (std::size_t i = 0; i < rows; ++i) {
            ControlX[i * columns + j] = record.ReadReal();
            ControlY[i * columns + j] = record.ReadReal();
            ControlZ[i * columns + j] = record.ReadReal();
        }
    for (double* value : {&StartU, &EndU, &StartV, &EndV})
        *value = record.ReadReal();
    const SIGESGlobalRecord& global = record.IGESFile()->Global();
    if (IsBSplineSurfaceExtraSystem(global.originatingSystem, global.originatingPreprocessor))
        for (int k = 0; k < 3; ++k)
            record.ReadReal();
    EndParameters(record);
    CheckForm(0, 9, 0);
    RepairBackwardWindow();
    return true;
}

void IGESRationalBSplineSurface::RepairBackwardWindow()
{
    // A window that is empty or runs backwards in either direction (as when
    // a writer puts U0, V0, U1, V1) holds no surface; the knots bound the
    // only surface the entity defines.
    if (StartU < EndU && StartV < EndV)
        return;
    const auto& u = KnotsU.knots;
    const auto& v = KnotsV.knots;
    const auto lastU = static_cast<std::size_t>(UpperIndexU) + 1;
    const auto lastV = static_cast<std::size_t>(UpperIndexV) + 1;
    const auto firstU = static_cast<std::size_t>(DegreeU);
    const auto firstV = static_cast<std::size_t>(DegreeV);
    if (lastU >= u.size() || lastV >= v.size() || !(u[firstU] < u[lastU]) ||
        !(v[firstV] < v[lastV]))
        return;
    StartU = u[firstU];
    EndU = u[lastU];
    StartV = v[firstV];
    EndV = v[lastV];
    LogMessage(kLogWarning, kMsgIGESWindowReversed, sequenceNumber);
}

void IGESRationalBSplineSurface::Save(EntityArchive& archive)
{
    archive.WriteValue(kClassVersion);
    WriteIGESBase(archive);
    for (const std::int32_t value :
         {UpperIndexU, UpperIndexV, DegreeU, DegreeV, SpanCountU, SpanCountV, ClosedU, ClosedV,
          Polynomial, PeriodicU, PeriodicV})
        archive.WriteValue(value);
    WriteKnotVector(archive, KnotsU);
    WriteKnotVector(archive, KnotsV);
    for (const std::vector<double>* values : {&Weights, &ControlX, &ControlY, &ControlZ})
        WriteRealArray(archive, *values);
    archive.WriteValue(StartU).WriteValue(EndU).WriteValue(StartV).WriteValue(EndV);
}

void IGESRationalBSplineSurface::Load(EntityArchive& archive)
{
    ReadIGESClassVersion(archive);
    ReadIGESBase(archive);
    for (std::int32_t* value :
         {&UpperIndexU, &UpperIndexV, &DegreeU, &DegreeV, &SpanCountU, &SpanCountV, &ClosedU,
          &ClosedV, &Polynomial, &PeriodicU, &PeriodicV})
        archive.ReadValue(*value);
    ReadKnotVector(archive, KnotsU);
    ReadKnotVector(archive, KnotsV);
    for (std::vector<double>* values : {&Weights, &ControlX, &ControlY, &ControlZ})
        ReadRealArray(archive, *values);
    archive.ReadValue(StartU).ReadValue(EndU).ReadValue(StartV).ReadValue(EndV);
}

EvaIGESRationalBSplineSurface::EvaIGESRationalBSplineSurface(CEntityDatabase& database,
                                                             const CEntityKey& key,
                                                             const CEntityKey& workPlaneKey,
                                                             std::int32_t depth,
                                                             const CEntityKey& placementKey)
    : EvaRationalBSplineSurface(database, key, workPlaneKey, depth, placementKey),
      m_surface(dynamic_cast<const IGESRationalBSplineSurface*>(GetEntity()))
{
    if (!m_surface)
        ThrowSourceLocationException(kEvaluatorSource, kWrongEntityLine,
                                     kMsgEntityWrongTypeInEvaluator);
    const IGESRationalBSplineSurface& s = *m_surface;
    // Only an archive whose stored span counts disagree gets here.
    if (s.UpperIndexU == 0 && s.UpperIndexV == 0 && s.DegreeU == 0 && s.DegreeV == 0 &&
        !(s.SpanCountU == 1 && s.SpanCountV == 1)) {
        SetDefault();
        return;
    }
    SetSizes(s.UpperIndexU, s.DegreeU, s.SpanCountU, s.UpperIndexV, s.DegreeV, s.SpanCountV);
    SetControlPoints(HeapCopy(s.ControlX), HeapCopy(s.ControlY), HeapCopy(s.ControlZ));
    SetKnots(s.KnotsU, s.KnotsV);
    SetWeights(s.Polynomial == 1, HeapCopy(s.Weights));
    SetParameterRange(s.StartU, s.EndU, s.StartV, s.EndV);
}
