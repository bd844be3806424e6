/*
 * Evaluates a chain of member curves on one surface as a single curve. The set's parameter runs
 * along the cumulative list; MapToMember turns it into a member and that member's own parameter,
 * and the position and derivative methods pass the work on. The constructor settles
 * representation, bounds and directions once, and later calls rely on them. Evaluation changes
 * m_current, so a mapping has to come before whatever depends on the current member.
 */
#include "VDAGeometry/EvaVDAClosedCurveSetOnSurface.h"

#include <algorithm>
#include <cmath>

#include "Core/Exceptions.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/Messages.h"
#include "Database/EntityAttributes.h"
#include "Database/EntityDatabase.h"
#include "Evaluator/SubEvaluators.h"
#include "IGES/IGESEvaluatorSupport.h"
#include "VDA/VDAEntities.h"
#include "VDA/VDAMessages.h"
#include "VDAGeometry/EvaVDACurve.h"

namespace {
constexpr const char* kSource = "VDAGeometry\\EvaVDAClosedCurveSetOnSurface";
constexpr std::int32_t kRevaluingLevel = kLogWarning | kLogReportCategory;

CString EntityName(CEntityDatabase& database, CEntityKey key)
{
    CEntityAttributesHolderR attributes;
    attributes.OpenByKey(&database, key, true);
    return attributes->name;
}

void LogLine(CEntityDatabase& database, std::int32_t level, const CString& text)
{
    CLogFilePtr(level, &database).AppendString(text);
}
}  // namespace

EvaVDAClosedCurveSetOnSurface::EvaVDAClosedCurveSetOnSurface(
    CEntityDatabase& database, const CEntityKey& key, const CEntityKey& workPlaneKey,
    std::int32_t depth, const CEntityKey& placementKey, const CEvaluatorHolder& surface,
    std::int32_t preference)
    : EvaPCurve(database, key, workPlaneKey, depth, placementKey)
{
    const auto& set = EvaluatedEntityAs<VDAClosedCurveSetOnSurface>(*this, kSource, 32);
    // Longer lists are accepted; the surplus is cut off when they are copied below.
    const std::size_t n = set.members.size();
    // Nothing to evaluate, or lists that do not hold the members.
    if (n == 0 || set.starts.size() < n || set.ends.size() < n || set.cumulative.size() < n + 1)
        ThrowSourceLocationException(kSource, 34, kMsgBadInputData);
    // A surface handed in must be the one the set names; without one it is created here. All
    // members then share this evaluator.
    CEvaluatorHolder onSurface = surface;
    if (surface) {
        if (surface.Get()->GetEntityKey() != set.surfaceKey)
            ThrowSourceLocationException(kSource, 39, kMsgEntityWrongTypeInEvaluator);
    } else {
        onSurface = CreateSurfaceEvaluatorHolder(database, set.surfaceKey, GetDepth());
    }
    SetSurface(onSurface);
    std::size_t modelSpace = 0;
    for (const CEntityKey member : set.members) {
        m_members.push_back(
            CreatePCurveEvaluatorHolder(database, member, GetDepth(), onSurface, preference));
        if (m_members.back()->GetRepresentation() == kModelSpace)
            ++modelSpace;
    }
    // The set has one representation for all members. If only some are in model space, the set
    // uses parameter space and those members are created again with preference 1.
    if (modelSpace == n) {
        SetRepresentation(kModelSpace);
    } else {
        SetRepresentation(kParameterSpace);
        for (std::size_t i = 0; i < n; ++i)
            if (m_members[i]->GetRepresentation() == kModelSpace)
                m_members[i] =
                    CreatePCurveEvaluatorHolder(database, set.members[i], GetDepth(), onSurface, 1);
    }
    m_starts.assign(set.starts.begin(), set.starts.begin() + static_cast<std::ptrdiff_t>(n));
    m_ends.assign(set.ends.begin(), set.ends.begin() + static_cast<std::ptrdiff_t>(n));
    m_cumulative.assign(set.cumulative.begin(),
                        set.cumulative.begin() + static_cast<std::ptrdiff_t>(n + 1));
    // Has to come before the directions are settled: it may replace all starts and ends, which
    // would undo any swap.
    CheckBounds(set);
    // Each member is turned so that it begins at whichever end lies nearer to where the previous
    // one, already turned, stops. If that one stops at x = 1 and this one runs from x = 5 to x =
    // 1, the distances are 4 and 0, so its bounds are swapped. A start above its end is what marks
    // a member as run backwards; the first member keeps its given direction.
    for (std::size_t i = 1; i < n; ++i) {
        const Cxyz<double> q = m_members[i - 1]->Position(m_ends[i - 1]);
        EvaPCurve& member = *m_members[i].Get();
        if (Length(q - member.Position(m_starts[i])) > Length(q - member.Position(m_ends[i])))
            std::swap(m_starts[i], m_ends[i]);
    }
    m_current = 0;
    SetRange(m_cumulative.front(), m_cumulative.back());
}

// Compares the given bounds with the members' own ranges and logs each one outside. A single
// finding discards the given bounds of every member, since the cumulative values have to fit them
// all together.
void EvaVDAClosedCurveSetOnSurface::CheckBounds(const VDAClosedCurveSetOnSurface& set)
{
    CEntityDatabase& database = GetDatabase();
    bool logged = false;
    for (std::size_t i = 0; i < m_members.size(); ++i) {
        EvaPCurve& member = *m_members[i].Get();
        const double t0 = member.GetStart();
        const double t1 = member.GetEnd();
        for (const double bound : {m_starts[i], m_ends[i]}) {
            if (bound >= t0 && bound <= t1)
                continue;
            CString text;
            LoadMessageText(text, kMsgVDAInvalidStartPoint,
                            EntityName(database, set.members[i]).c_str(), static_cast<int>(i),
                            bound, std::clamp(bound, std::min(t0, t1), std::max(t0, t1)));
            LogLine(database, kLogWarning, text);
            logged = true;
        }
        // Null for other kinds of member, which skip this check.
        const auto* cons = dynamic_cast<EvaVDACurveOnSurface*>(&member);
        if (cons && member.GetRepresentation() == kModelSpace && cons->RangeExceeded()) {
            CString text;
            LoadMessageText(text, kMsgVDARangeExceeded,
                            EntityName(database, set.members[i]).c_str());
            LogLine(database, kLogWarning, text);
            logged = true;
        }
    }
    if (!logged)
        return;
    LogLine(database, kRevaluingLevel, "Revaluing ranges for the pcurve");
    // Rebuilt from 0 with each member's full range: ranges 0 to 2 and 1 to 4 give 0, 2 and 5.
    m_cumulative[0] = 0;
    for (std::size_t i = 0; i < m_members.size(); ++i) {
        m_starts[i] = m_members[i]->GetStart();
        m_ends[i] = m_members[i]->GetEnd();
        m_cumulative[i + 1] = m_cumulative[i] + std::abs(m_ends[i] - m_starts[i]);
    }
}

// Also sets m_current, which MemberRunsBackwards reads. One unit of the set is one unit of the
// member, and the result is held at the member's end bound. For a member entered at cumulative 2,
// t = 3 lies 1 along: bounds 1 to 4 give 2, bounds 4 to 1 give 3.
double EvaVDAClosedCurveSetOnSurface::MapToMember(double t)
{
    const SVDASpan span =
        FindVDASpan(m_cumulative, static_cast<std::int32_t>(m_members.size()), t, m_cache);
    m_current = span.index;
    const auto i = static_cast<std::size_t>(m_current);
    const double a = m_starts[i];
    const double b = m_ends[i];
    const double along = t - m_cumulative[i];
    return a >= b ? std::max(a - along, b) : std::min(along + a, b);
}

bool EvaVDAClosedCurveSetOnSurface::MemberRunsBackwards() const
{
    const auto i = static_cast<std::size_t>(m_current);
    return m_starts[i] > m_ends[i];
}

Cxyz<double> EvaVDAClosedCurveSetOnSurface::ParameterSpacePosition(double t)
{
    const double p = MapToMember(t);
    return Member().ParameterSpacePosition(p);
}

Cxyz<double> EvaVDAClosedCurveSetOnSurface::ParameterSpaceDerivative(double t, std::int32_t side)
{
    const double p = MapToMember(t);
    // A member run backwards is traversed against its own parameter.
    if (MemberRunsBackwards())
        return Member().ParameterSpaceDerivative(p, side == -1 ? 1 : -1) * -1.0;
    return Member().ParameterSpaceDerivative(p, side);
}

Cxyz<double> EvaVDAClosedCurveSetOnSurface::Position(double t)
{
    if (GetRepresentation() == kModelSpace) {
        const double p = MapToMember(t);
        return TransformPoint(Member().Position(p));
    }
    // This call also selects the member whose transformation is applied to the surface point,
    // before that of the set.
    const Cxyz<double> uv = ParameterSpacePosition(t);
    return TransformPoint(Member().TransformPoint(ClampedSurfacePoint(*GetSurface(), uv)));
}

Cxyz<double> EvaVDAClosedCurveSetOnSurface::Derivative(double t, std::int32_t side)
{
    if (GetRepresentation() == kModelSpace) {
        const double p = MapToMember(t);
        if (MemberRunsBackwards())
            return TransformVector(Member().Derivative(p, side == -1 ? 1 : -1) * -1.0);
        return TransformVector(Member().Derivative(p, side));
    }
    const Cxyz<double> uv = ParameterSpacePosition(t);
    const Cxyz<double> duv = ParameterSpaceDerivative(t, side);
    // The surface may give no derivative here; the result is then the zero vector.
    const std::optional<Cxyz<double>> d = ClampedSurfaceDerivative(*GetSurface(), uv, duv);
    if (!d)
        return TransformVector({0, 0, 0});
    return TransformVector(Member().TransformVector(*d));
}

// Lists the joints between members and, between them, the members' own breakpoints converted to
// the set's parameter. The result is ascending, and each joint is added once, by the member that
// starts there.
std::int64_t EvaVDAClosedCurveSetOnSurface::GetBreakpoints(TArray<double>& list)
{
    list.clear();
    TArray<double> own;
    for (std::size_t i = 0; i < m_members.size(); ++i) {
        const double c = m_cumulative[i];
        const double next = m_cumulative[i + 1];
        list.push_back(c);
        own.clear();
        m_members[i]->GetBreakpoints(own);
        // Each inner breakpoint of the member where the set passes it.
        const bool backwards = m_starts[i] > m_ends[i];
        std::vector<double> inside;
        for (const double b : own) {
            const double x = backwards ? c + (m_starts[i] - b) : c + (b - m_starts[i]);
            // Strict on both sides: the ends are already listed as joints, and breakpoints beyond
            // the used part of the member drop out. A member from 4 down to 1 between 2 and 5
            // turns its breakpoints 1, 2 and 4 into 5, 4 and 2, and only 4 stays.
            if (x > c && x < next)
                inside.push_back(x);
        }
        // Needed because a backwards member yields its breakpoints in falling order.
        std::sort(inside.begin(), inside.end());
        list.insert(list.end(), inside.begin(), inside.end());
    }
    list.push_back(m_cumulative.back());
    return static_cast<std::int64_t>(list.size());
}

// The set is not reported as an arc at any parameter, even where the member there is one.
bool EvaVDAClosedCurveSetOnSurface::GetArcData(double, Cxyz<double>& centre, bool& clockwise,
                                               std::int32_t& count)
{
    return NoArcData(centre, clockwise, count);
}
