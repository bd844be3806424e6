#include "Tessellation/ToolpathStatistics.h"

#include <algorithm>
#include <cmath>

#include "Core/EntityTypeNumbers.h"
#include "Database/DatabaseServices.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Geometry/ArcSpan2D.h"
#include "Geometry/VerticalArc.h"
#include "Machining/Toolpath/FragQueries.h"
#include "Machining/Toolpath/FragIterator.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/EntityCollection.h"

namespace {
enum class ELengthClass
{
    kNone,
    kRapid,
    kRampDown,
    kRampUp,
    kCut
};

// The kinds sum as their frags move, except that 2D stock model slices add
// to no length and external toolpaths, whatever their frags say, cut.
ELengthClass LengthClassOfType(std::int32_t toolpathType)
{
    if (toolpathType == kTypeTess2DStockModelSlice)
        return ELengthClass::kNone;
    if (toolpathType == kTypeExternalToolpath)
        return ELengthClass::kCut;
    switch (FeedrateIndexOfToolpathType(toolpathType)) {
    case 0:
        return ELengthClass::kRapid;
    case 1:
        return ELengthClass::kRampDown;
    case 2:
        return ELengthClass::kCut;
    case 3:
        return ELengthClass::kRampUp;
    default:
        return ELengthClass::kNone;
    }
}

double XYDistance(const Cxyz<double>& a, const Cxyz<double>& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}
}  // namespace

void ValueStatistics::Add(double sample)
{
    if (count == 0) {
        minimum = sample;
        maximum = sample;
    } else if (sample < minimum) {
        minimum = sample;
    } else if (sample > maximum) {
        maximum = sample;
    }
    total += sample;
    samples.push_back(sample);
    ++count;
}

void AddTriple(ValueStatistics& first, ValueStatistics& second, ValueStatistics& third, double a,
               double b, double c)
{
    first.Add(a);
    second.Add(b);
    third.Add(c);
}

double ToolpathStatistics::Accumulate(CEntityDatabase& database, const EntityList& frags)
{
    fragCount += static_cast<std::int64_t>(frags.Size());
    for (CEntityKey key : frags.Elements()) {
        Quaternion identity = IdentityOrientation();
        CFragQueriesHolder frag;
        frag.Assign(CreateEvaluator(database, key, identity, 0));
        {
            CFragIterator walk(*frag.Get(), false);
            StatisticsWalker(*this).WalkFrag(walk, identity);
        }
        const double length = frag->GetCachedFragLength();
        switch (LengthClassOfType(frag->GetFrag().toolpathType)) {
        case ELengthClass::kRapid:
            rapidLength += length;
            break;
        case ELengthClass::kRampDown:
            rampDownLength += length;
            break;
        case ELengthClass::kRampUp:
            rampUpLength += length;
            break;
        case ELengthClass::kCut:
            cutLength += length;
            break;
        case ELengthClass::kNone:
            break;
        }
    }
    totalLength = rapidLength + rampDownLength + cutLength + rampUpLength;
    return totalLength;
}

double AccumulateToolpathStatistics(ToolpathStatistics& statistics, CEntityDatabase& database,
                                    const EntityList& frags)
{
    return statistics.Accumulate(database, frags);
}

double AnalysePlanToolpath(ToolpathStatistics& statistics, CEntityDatabase& database,
                           CEntityKey planKey)
{
    constexpr std::int32_t kParamToolpath = 6960;
    const CEntityKey output =
        DatabaseServices().FindPlanOutputKey(database, planKey, kParamToolpath);
    EntityList frags(false);
    {
        CEntityHolderR<CEntityCollection> collection(&database, output);
        frags.Assign(collection->GetMembers());
    }
    return statistics.Accumulate(database, frags);
}

void StatisticsWalker::WalkFrag(CFragIterator& walk, const Quaternion& rotation)
{
    const bool turned = !IsIdentityQuaternion(rotation);
    do {
        if (!walk.loaded)
            continue;
        if (IsLineKind(walk.kind)) {
            const Cxyz<double> start = turned ? QuaternionRotate(rotation, walk.start) : walk.start;
            const Cxyz<double> end = turned ? QuaternionRotate(rotation, walk.end) : walk.end;
            AddLine(start, end);
        } else if (IsHelicalKind(walk.kind)) {
            AddArc(walk);
        } else if (IsVerticalArcKind(walk.kind)) {
            AddVerticalArc(walk);
        }
    } while (walk.Next());
}

void StatisticsWalker::AddLine(const Cxyz<double>& start, const Cxyz<double>& end)
{
    if (m_queue.empty())
        m_queue.push_back(start);
    m_queue.push_back(end);
    if (m_queue.size() == 3)
        AddCorner();
    m_statistics.lineLengths.Add(Length(end - start));
}

// The corner at the middle of the three queued vertices: its cosine (when
// neither neighbour coincides with it) and how far it lies off the chord.
void StatisticsWalker::AddCorner()
{
    const Cxyz<double>& p = m_queue[0];
    const Cxyz<double>& q = m_queue[1];
    const Cxyz<double>& r = m_queue[2];
    const Cxyz<double> a = p - q;
    const Cxyz<double> b = r - q;
    const double scale = std::sqrt(LengthSquared(a) * LengthSquared(b));
    if (scale != 0)
        m_statistics.cornerCosines.Add(std::clamp(Dot(a, b) / scale, -1.0, 1.0));
    // Distance from q to the segment p-r, the projection held within its ends.
    const Cxyz<double> chord = r - p;
    const double chordSquared = LengthSquared(chord);
    const double t = chordSquared == 0 ? 0 : std::clamp(Dot(q - p, chord) / chordSquared, 0.0, 1.0);
    m_statistics.cornerDeviations.Add(Length(q - (p + chord * t)));
    m_queue.erase(m_queue.begin());
}

void StatisticsWalker::AddArc(CFragIterator& walk)
{
    const Cxyz<double>& s = walk.start;
    const Cxyz<double>& c = walk.centre;
    const Cxyz<double>& e = walk.end;
    const double r = XYDistance(c, s);
    const ArcSpan2D span{c.x, c.y, r, s.x, s.y, e.x, e.y, walk.IsHelixSegment()};
    const double sweep = span.SweepAngle();
    const double u = sweep * r;
    const double rise = s.z - e.z;
    // The helix's slant length over its plan length.
    const double w = u > 0 && std::abs(rise) > 0 ? std::sqrt(rise * rise + u * u) / u : 1;
    m_statistics.arcLengths.Add(w * u);
    if (w == 1)
        AddTriple(m_statistics.planarArcSweeps, m_statistics.planarArcRadii,
                  m_statistics.planarArcChords, sweep, r, XYDistance(s, e));
    else
        AddTriple(m_statistics.helixSweeps, m_statistics.helixRadii, m_statistics.helixChords,
                  sweep, r, XYDistance(s, e));
}

void StatisticsWalker::AddVerticalArc(CFragIterator& walk)
{
    const VerticalArc arc =
        MakeVerticalArc(walk.start, walk.centre, walk.end, walk.IsVerticalArcOfKind6());
    const double sweep = std::abs(arc.clampedEndAngle - arc.clampedStartAngle);
    AddTriple(m_statistics.verticalArcSweeps, m_statistics.verticalArcRadii,
              m_statistics.verticalArcChords, sweep, arc.radius, Length(walk.end - walk.start));
    m_statistics.verticalArcLengths.Add(arc.radius * sweep);
}
