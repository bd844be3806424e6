#include "DETKGeometry/DETKEvaluatorSupport.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Database/EntityAttributes.h"
#include "Database/EntityDatabase.h"
#include "Evaluator/EvaluatorMessages.h"
#include "Templates/TypedDtbObjectPtr.h"

SDETKFrame ReadDETKFrame(CEntityDatabase& database, CEntityKey key, bool zeroKeyAllowed)
{
    if (key == kNoEntity && zeroKeyAllowed)
        return {};
    CTypedDtbObjectPtrR<CDETKPlacement> placement;
    placement.Attach(&database, key);
    if (const auto* frame3 = dynamic_cast<const CDETKAxisPlacement3D*>(placement.Get()))
        return frame3->GetFrame();
    if (const auto* frame2 = dynamic_cast<const CDETKAxisPlacement2D*>(placement.Get())) {
        CDETKAxisPlacement3D flat;
        flat.location = frame2->location;
        flat.axis = {0, 0, 1};
        flat.refDirection = frame2->refDirection;
        return flat.GetFrame();
    }
    ThrowSourceLocationException("Templates\\TypedDtbObjectPtr", 82,
                                 kMsgRecordNotOfTheExpectedType);
}

double ClosestParameter(EvaCurve& curve, const Cxyz<double>& p)
{
    const TArray<double> breakpoints = curve.Breakpoints();
    const auto distance = [&](double t) { return LengthSquared(curve.Position(t) - p); };
    constexpr int kSamples = 20;
    double best = breakpoints.front();
    double bestDistance = distance(best);
    double step = 0;
    for (std::size_t i = 1; i < breakpoints.size(); ++i) {
        const double a = breakpoints[i - 1], b = breakpoints[i];
        for (int k = 1; k <= kSamples; ++k) {
            const double t = LerpParameter(a, b, static_cast<double>(k) / kSamples);
            const double d = distance(t);
            if (d < bestDistance) {
                bestDistance = d;
                best = t;
                step = (b - a) / kSamples;
            }
        }
        if (i == 1 && step == 0)
            step = (b - a) / kSamples;
    }
    // Halving: the nearer of the two neighbours at each step.
    const double lo = curve.GetStart(), hi = curve.GetEnd();
    for (int k = 0; k < 60 && step > 0; ++k) {
        const double left = std::max(lo, best - step), right = std::min(hi, best + step);
        const double dl = distance(left), dr = distance(right);
        if (dl < bestDistance && dl <= dr) {
            best = left;
            bestDistance = dl;
        } else if (dr < bestDistance) {
            best = right;
            bestDistance = dr;
        } else {
            step /= 2;
        }
    }
    return best;
}

void LogNoGeometry(CEntityDatabase& database, CEntityKey key)
{
    CEntityAttributesHolderR attributes;
    attributes.OpenByKey(&database, key, true);
    CString name = attributes->name;
    if (attributes->number != 0)
        name += " (" + std::to_string(attributes->number) + ")";
    CString text;
    LoadMessageText(text, kMsgSurfaceHasNoGeometry, name.c_str());
    CLogFilePtr(kLogWarning, &database).AppendString(text);
}

bool KnotsExpandTo(const std::vector<std::int32_t>& multiplicities, std::size_t values,
                   std::int64_t count)
{
    if (multiplicities.size() > values)
        return false;
    std::int64_t sum = 0;
    for (const std::int32_t m : multiplicities) {
        if (m < 0)
            return false;
        sum += m;
    }
    return sum == count;
}

TArray<double> ExpandKnots(const std::vector<double>& values,
                           const std::vector<std::int32_t>& multiplicities)
{
    TArray<double> knots;
    for (std::size_t i = 0; i < multiplicities.size(); ++i)
        for (std::int32_t k = 0; k < multiplicities[i]; ++k)
            knots.push_back(values[i]);
    return knots;
}

void CDETKSegmentChain::Build(TArray<EvaluatorHolder<EvaCurve>> segments,
                              std::vector<bool> backwards)
{
    m_segments = std::move(segments);
    m_backwards = std::move(backwards);
    m_offsets.assign(1, 0);
    m_starts.clear();
    m_ends.clear();
    for (std::size_t i = 0; i < m_segments.size(); ++i) {
        const double s = m_segments[i]->GetStart(), e = m_segments[i]->GetEnd();
        m_starts.push_back(m_backwards[i] ? -e : s);
        m_ends.push_back(m_backwards[i] ? -s : e);
        m_offsets.push_back(m_offsets.back() + (m_ends.back() - m_starts.back()));
    }
    m_lower = m_upper = 0;
}

CDETKSegmentChain::SLocal CDETKSegmentChain::Find(double x, std::int32_t side)
{
    const std::size_t n = m_segments.size();
    if (!(m_lower < m_upper && m_offsets[m_lower] <= x && x < m_offsets[m_upper])) {
        m_lower = 0;
        m_upper = n;
        while (m_upper >= m_lower + 2) {
            const std::size_t mid = (m_lower + m_upper) / 2;
            if (x >= m_offsets[mid])
                m_lower = mid;
            else
                m_upper = mid;
        }
    }
    std::size_t i = m_lower;
    if (x == m_offsets[i] && side == -1 && i > 0)
        --i;
    const double d = std::clamp(x - m_offsets[i] + m_starts[i], m_starts[i], m_ends[i]);
    return {i, m_backwards[i] ? -d : d, m_backwards[i]};
}

Cxyz<double> CDETKSegmentChain::Position(double x)
{
    const SLocal local = Find(x, 0);
    return Segment(local.index).Position(local.parameter);
}

Cxyz<double> CDETKSegmentChain::Derivative(double x, std::int32_t side)
{
    const SLocal local = Find(x, side);
    // A segment run backwards ends, along the chain, where its own piece starts.
    if (local.backwards)
        return Segment(local.index).Derivative(local.parameter, side == -1 ? 0 : -1) * -1.0;
    return Segment(local.index).Derivative(local.parameter, side);
}

bool CDETKSegmentChain::GetArcData(double x, Cxyz<double>& centre, bool& clockwise,
                                   std::int32_t& count)
{
    const SLocal local = Find(x, 0);
    const bool arc = Segment(local.index).GetArcData(local.parameter, centre, clockwise, count);
    if (arc && local.backwards)
        clockwise = !clockwise;
    return arc;
}

std::int64_t CDETKSegmentChain::GetBreakpoints(TArray<double>& list)
{
    list.clear();
    TArray<double> own;
    for (std::size_t i = 0; i < m_segments.size(); ++i) {
        own.clear();
        m_segments[i]->GetBreakpoints(own);
        if (m_backwards[i]) {
            std::reverse(own.begin(), own.end());
            for (double& t : own)
                t = -t;
        }
        if (own.empty())
            continue;
        const double shift = m_offsets[i] - own.front();
        for (std::size_t k = list.empty() ? 0 : 1; k < own.size(); ++k)
            list.push_back(own[k] + shift);
        if (!list.empty() && i > 0)
            list[list.size() - own.size()] = m_offsets[i];
    }
    return static_cast<std::int64_t>(list.size());
}
