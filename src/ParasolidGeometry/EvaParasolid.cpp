#include "ParasolidGeometry/EvaParasolid.h"

#include <algorithm>
#include <limits>

#include "Core/Exceptions.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/Messages.h"
#include "Database/EntityDatabase.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Evaluator/EvaluatorMessages.h"
#include "Evaluator/SubEvaluators.h"
#include "ParasolidGeometry/ParasolidEntities.h"

namespace {
constexpr const char* kLoopSource = "ParasolidGeometry\\EvaPKBoundaryLoop";
constexpr const char* kCurveSource = "ParasolidGeometry\\EvaPKSPCurve";
constexpr const char* kSurfaceSource = "ParasolidGeometry\\EvaPKRationalBSplineSurface";
constexpr const char* kTrimmedSource = "ParasolidGeometry\\EvaPKTrimmedSurface";
constexpr const char* kGenericCurveSource = "evaluator\\EvaRationalBSplineCurve";
constexpr const char* kGenericSurfaceSource = "evaluator\\EvaRationalBSplineSurface";
constexpr int kGenericCurveKnotsLine = 208;
constexpr int kGenericSurfaceKnotsLine = 161;
constexpr int kEmptyLoopLine = 41;
constexpr std::int32_t kKnotRecordNumber = 0;

template <class T> const T& EntityAs(const EvaBase& evaluator, const char* source, int line)
{
    const auto* entity = dynamic_cast<const T*>(evaluator.GetEntity());
    if (!entity)
        ThrowSourceLocationException(source, line, kMsgEntityWrongTypeInEvaluator);
    return *entity;
}

// The full sequence from distinct values and multiplicities, first index
// -degree. Multiplicities that do not add up to degree + count + 1 (or a
// negative one) could only size a sequence the generic set-up refuses, so
// they are refused before anything is allocated.
bool ExpandKnots(const std::vector<double>& values, const std::vector<std::int32_t>& multiplicities,
                 std::int32_t degree, std::int32_t count, KnotVector& knots)
{
    const std::int64_t wanted = static_cast<std::int64_t>(degree) + count + 1;
    if (degree < 0 || count <= 0 || values.size() != multiplicities.size())
        return false;
    std::int64_t total = 0;
    for (const std::int32_t m : multiplicities) {
        if (m < 0)
            return false;
        total += m;
    }
    if (total != wanted)
        return false;
    knots.start = -degree;
    knots.knots.clear();
    knots.knots.reserve(static_cast<std::size_t>(wanted));
    for (std::size_t i = 0; i < values.size(); ++i)
        knots.knots.insert(knots.knots.end(), static_cast<std::size_t>(multiplicities[i]),
                           values[i]);
    return true;
}

// The generic set-up mends a falling run; kernel data that falls is refused.
bool NeverFalls(const KnotVector& knots)
{
    for (std::size_t i = 1; i < knots.knots.size(); ++i)
        if (!(knots.knots[i] >= knots.knots[i - 1]))
            return false;
    return true;
}

// Rows are indexed [u][v] and must hold the stated counts.
TArray<TArray<double>> Grid(const std::vector<std::vector<double>>& rows)
{
    TArray<TArray<double>> grid;
    grid.reserve(rows.size());
    for (const std::vector<double>& row : rows)
        grid.emplace_back(row.begin(), row.end());
    return grid;
}
}  // namespace

// -- SP-curve --

EvaPKSPCurve::EvaPKSPCurve(CEntityDatabase& database, const CEntityKey& key,
                           const CEntityKey& workPlaneKey, std::int32_t depth,
                           const CEntityKey& placementKey)
    : EvaRationalBSplineCurve(database, key, workPlaneKey, depth, placementKey)
{
    const auto& c = EntityAs<CPKSPCurve>(*this, kCurveSource, 23);
    const std::int32_t n = c.vertexCount;
    const std::int32_t p = c.degree;
    SetSizes(n - 1, p, n - p);
    const TArray<double> u(c.u.begin(), c.u.end());
    const TArray<double> v(c.v.begin(), c.v.end());
    SetControlPoints(u, v, TArray<double>(u.size(), 0.0));
    closed = c.closed == 1;
    KnotVector knots;
    if (!ExpandKnots(c.knots, c.multiplicities, p, n, knots) || !NeverFalls(knots))
        ThrowSourceLocationException(kGenericCurveSource, kGenericCurveKnotsLine, kMsgBadInputData);
    SetKnots(knots);
    SetWeights(false, TArray<double>(c.weights.begin(), c.weights.end()));
    SetParameterRange(knots.At(0), knots.At(n - p));
}

// -- surface --

EvaPKRationalBSplineSurface::EvaPKRationalBSplineSurface(CEntityDatabase& database,
                                                         const CEntityKey& key,
                                                         const CEntityKey& workPlaneKey,
                                                         std::int32_t depth,
                                                         const CEntityKey& placementKey)
    : EvaRationalBSplineSurface(database, key, workPlaneKey, depth, placementKey)
{
    const auto& s = EntityAs<CPKRationalBSplineSurface>(*this, kSurfaceSource, 24);
    const std::int32_t nU = s.vertexCountU, nV = s.vertexCountV;
    SetSizes(nU - 1, s.degreeU, nU - s.degreeU, nV - 1, s.degreeV, nV - s.degreeV);
    SetControlPointGrid(Grid(s.x), Grid(s.y), Grid(s.z));
    KnotVector u, v;
    const bool fit = ExpandKnots(s.knotsU, s.multiplicitiesU, s.degreeU, nU, u) &&
                     ExpandKnots(s.knotsV, s.multiplicitiesV, s.degreeV, nV, v);
    if (!fit || !NeverFalls(u) || !NeverFalls(v)) {
        CLogFilePtr(kLogError, &database)
            .AppendString(MessageText(kMsgKnotSequenceDecreases, kKnotRecordNumber));
        ThrowSourceLocationException(kGenericSurfaceSource, kGenericSurfaceKnotsLine,
                                     kMsgBadInputData);
    }
    SetKnots(u, v);
    SetWeightGrid(Grid(s.w));
    SetParameterRange(u.At(0), u.At(nU - s.degreeU), v.At(0), v.At(nV - s.degreeV));
}

// -- loop --

EvaPKBoundaryLoop::EvaPKBoundaryLoop(CEntityDatabase& database, const CEntityKey& key,
                                     const CEntityKey& workPlaneKey, std::int32_t depth,
                                     const CEntityKey& placementKey,
                                     const CEvaluatorHolder& surface)
    : EvaChainPCurve(database, key, workPlaneKey, depth, placementKey)
{
    const auto& loop = EntityAs<CPKBoundaryLoop>(*this, kLoopSource, 35);
    if (loop.curveKeys.empty())
        ThrowSourceLocationException(kLoopSource, kEmptyLoopLine, kMsgBadInputData);
    TArray<EvaluatorHolder<EvaCurve>> members;
    for (const CEntityKey member : loop.curveKeys)
        members.push_back(CreateCurveEvaluatorHolder(database, member, GetDepth()));
    m_chain.Build(std::move(members), false);
    SetRange(m_chain.Start(), m_chain.End());
    SetRepresentation(kParameterSpace);
    if (surface)
        SetSurface(surface);
    else
        SetSurface(CreateSurfaceEvaluatorHolder(database, loop.surfaceKey, GetDepth()));
}

// -- trimmed surface --

EvaPKTrimmedSurface::EvaPKTrimmedSurface(CEntityDatabase& database, const CEntityKey& key,
                                         const CEntityKey& workPlaneKey, std::int32_t depth)
    : EvaTrimmedSurface(database, key, workPlaneKey, depth)
{
    const auto& face = EntityAs<CPKTrimmedSurface>(*this, kTrimmedSource, 23);
    const auto m = static_cast<std::int32_t>(face.loopKeys.size());
    outerCount = m >= 1 ? 1 : 0;
    // A face placed in an assembly gives its placement to its surface and
    // loops, so that what they give out lies where the part stands.
    CEntityKey placement = face.GetTransformKey() != kNoEntity ? key : kNoEntity;
    CEntityKey noWorkPlane = kNoEntity;
    CEntityKey surfaceKey = face.surfaceKey;
    CEvaluatorHolder none;
    surface.Assign(CreateGeometryEvaluator(database, surfaceKey, noWorkPlane, GetDepth(), false,
                                           none, -1, placement));
    surface->SetContextKey(key);
    const auto loop = [&](CEntityKey loopKey) {
        EvaluatorHolder<EvaPCurve> holder;
        CEvaluatorHolder onSurface = surface;
        holder.Assign(CreateGeometryEvaluator(database, loopKey, noWorkPlane, GetDepth(), false,
                                              onSurface, 0, placement));
        return holder;
    };
    if (outerCount == 1)
        outer = loop(face.loopKeys.front());
    for (std::int32_t i = outerCount; i < m; ++i)
        boundaries.push_back(loop(face.loopKeys[static_cast<std::size_t>(i)]));
    otherCount = static_cast<std::int32_t>(boundaries.size());
}
