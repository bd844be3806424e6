#include <algorithm>
#include <cmath>

#include "Core/Exceptions.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Machining/RestFinishing/FilletContext.h"
#include "Machining/RestFinishing/FilletMessages.h"
#include "Machining/RestFinishing/PassPositions.h"
#include "Machining/Tools/Cutter.h"

namespace {
constexpr std::int32_t kLogRestWarning = kLogWarning | kLogKernelCategory;
constexpr int kWidthSamples = 21;

FilletPoint Unit(const FilletPoint& p)
{
    const double length = Length(p);
    return p / (length == 0 ? 1.0 : length);
}

bool UsableStep(double step)
{
    return std::isfinite(step) && step > 0;
}

// ceil(length / step) as a count, at most the cap; false when capped.
bool StepCount(double length, double step, std::uint64_t& count)
{
    const double steps = std::ceil(length / step);
    if (!(steps >= 0)) {
        count = 0;
        return true;
    }
    if (steps > static_cast<double>(kMaxSequencePasses)) {
        count = kMaxSequencePasses;
        return false;
    }
    count = static_cast<std::uint64_t>(steps);
    return true;
}

void LogCapped(const SFilletPlan* plan, std::size_t index)
{
    if (plan == nullptr)
        return;
    CLogFilePtr(kLogRestWarning, plan->log)
        .AppendString(MessageText(kMsgFilletPassesCapped, static_cast<int>(index),
                                  static_cast<int>(kMaxSequencePasses)));
}
}  // namespace

double EdgeMargin(double b, double stepover, double width)
{
    const double margin = b < stepover / 4 ? stepover / 4 : b > stepover / 2 ? stepover / 2 : b;
    return std::min(margin, width / 3);
}

bool CrossPositionsAlong(const TArray<double>& ts, const TArray<double>& lengths, double margin,
                         double stepover, TArray<double>& positions)
{
    const std::size_t count = std::min(ts.size(), lengths.size());
    if (count == 0)
        return true;
    const double usable = lengths[count - 1] - 2 * margin;
    std::uint64_t g = 0;
    const bool whole = StepCount(usable, stepover, g);
    for (std::uint64_t k = 0; k <= g; ++k) {
        const double a =
            g == 0 ? margin : margin + static_cast<double>(k) * (usable / static_cast<double>(g));
        std::size_t i = 0;
        while (i < count && lengths[i] < a)
            ++i;
        double t = 0;
        if (i == 0)
            t = ts[0];
        else if (i == count)
            t = ts[count - 1];
        else if (ts[i - 1] == ts[i] || lengths[i] == lengths[i - 1])
            t = ts[i - 1];
        else
            t = ts[i - 1] +
                (ts[i] - ts[i - 1]) * (a - lengths[i - 1]) / (lengths[i] - lengths[i - 1]);
        positions.push_back(t);
    }
    return whole;
}

void CFilletContext::PrepareSequences(double stepdown, double stepover)
{
    std::size_t index = 0;
    for (CFilletSequence& sequence : sequences) {
        if (sequence.across)
            MakeStations(sequence, stepdown, index);
        else
            MakeCrossPositions(sequence, stepover, index);
        ++index;
    }
}

void CFilletContext::MakeStations(CFilletSequence& sequence, double stepdown,
                                  std::size_t index) const
{
    CFillet* fillet =
        sequence.pieces.empty() ? nullptr : dynamic_cast<CFillet*>(sequence.pieces.front());
    if (fillet == nullptr)
        return;
    if (!UsableStep(stepdown))
        throw CPlanAbortException(kMsgFilletStepdownInvalid);
    if (fillet->MidpointLength() > fillet->total + stepdown)
        fillet->ReparametriseByMidpoints();
    std::uint64_t m = 0;
    if (!StepCount(fillet->total, stepdown, m))
        LogCapped(plan, index);
    const double first = sequence.rising ? 1 : 0;
    sequence.positions.push_back(first);
    if (m > 1) {
        const double step = (sequence.rising ? -1.0 : 1.0) / static_cast<double>(m);
        for (std::uint64_t k = 1; k < m; ++k)
            sequence.positions.push_back(first + static_cast<double>(k) * step);
    }
    sequence.positions.push_back(1 - first);
}

void CFilletContext::MakeCrossPositions(CFilletSequence& sequence, double stepover,
                                        std::size_t index)
{
    if (sequence.pieces.empty())
        return;
    if (!UsableStep(stepover))
        throw CPlanAbortException(kMsgFilletStepoverInvalid);
    const bool clockwise = plan != nullptr && plan->clockwise;
    CFilletBase* widest = sequence.pieces.front();
    double s = 0, sweep = -1;
    for (CFilletBase* piece : sequence.pieces) {
        CFillet* fillet = dynamic_cast<CFillet*>(piece);
        if (fillet == nullptr)
            continue;
        fillet->Reparametrise();
        for (const CFilletSection& section : fillet->sections)
            if (section.arc.SweepAngle() > sweep) {
                sweep = section.arc.SweepAngle();
                widest = fillet;
                s = section.s;
            }
    }
    TArray<double> ts, lengths;
    FilletPoint previous{};
    for (int j = 0; j < kWidthSamples; ++j) {
        const double t = j * (1.0 / (kWidthSamples - 1));
        const std::optional<FilletPoint> target = widest->GetSurfacePoint(s, t);
        const CFilletProjection sample =
            ProjectOnPiece(*widest, s, t, target.value_or(FilletPoint{}), false, true);
        ts.push_back(t);
        lengths.push_back(j == 0 ? 0 : lengths.back() + Length(sample.tip - previous));
        previous = sample.tip;
    }
    double b = 0;
    if (plan != nullptr && plan->cutter != nullptr && plan->reference != nullptr) {
        const double e = settings.minDepthOfCut;
        const auto root = [e](double r) { return std::sqrt(std::max(0.0, 2 * r * e - e * e)); };
        b = root(plan->cutter->cornerRadius) + root(plan->reference->cornerRadius);
    }
    const double margin = EdgeMargin(b, stepover, lengths.back());
    if (!CrossPositionsAlong(ts, lengths, margin, stepover, sequence.positions))
        LogCapped(plan, index);
    if (!settings.spiral)
        return;
    for (CFilletBase* end : {sequence.pieces.front(), sequence.pieces.back()})
        if (CFilletEndCap* cap = dynamic_cast<CFilletEndCap*>(end)) {
            if (clockwise)
                cap->AddCapCurvesCrossed(sequence.positions, *this);
            else
                cap->AddCapCurvesMirrored(sequence.positions, *this);
        }
}

void CFilletEndCap::AddCapCurve(double a, double b, const CFilletContext& context)
{
    if (fillet == nullptr || fillet->sections.size() < 2)
        return;
    const double rc = context.plan != nullptr && context.plan->cutter != nullptr
                          ? context.plan->cutter->cornerRadius
                          : 0;
    const double se = atStart ? 0 : 1;
    const std::int32_t k = atStart ? 1 : fillet->GetStationCount() - 2;
    const double sk = fillet->GetStation(k);
    const auto centre = [&](double s, double t) {
        const FilletPoint target = fillet->GetSurfacePoint(s, t).value_or(FilletPoint{});
        return context.ProjectOnPiece(*fillet, s, t, target, false, false).tip +
               FilletPoint{0, 0, rc};
    };
    const FilletPoint cAe = centre(se, a), cBe = centre(se, b);
    const FilletPoint cAk = centre(sk, a), cBk = centre(sk, b);
    const FilletPoint d1 = Unit(cAe - cAk), d2 = Unit(cBk - cBe);
    const FilletPoint spine = fillet->GetSpinePoint(se).value_or(FilletPoint{});
    const FilletPoint e1 = cAe + Unit(cAe - spine) * rc;
    const FilletPoint e2 = cBe + Unit(cBe - spine) * rc;
    const double h = Length(e1 - e2) / 2;
    TArray<FilletPoint>& curve = curves.emplace_back();
    curve.push_back(e1);
    curve.push_back(e1 + d1 * h);
    curve.push_back(e2 - d2 * h);
    curve.push_back(e2);
    keys.push_back(a);
}

namespace {
// Pairs t_i, t_j of the sorted positions from i = first and j = n - 1 -
// lastOffset inwards; the pass that enters the curve comes from t_j when
// fromHigh, else from t_i.
void WalkCapPairs(CFilletEndCap& cap, const TArray<double>& positions,
                  const CFilletContext& context, std::size_t first, std::size_t lastOffset,
                  bool fromHigh)
{
    cap.rawCurves = context.settings.spiralOffSurface;
    TArray<double> t(positions);
    std::sort(t.begin(), t.end());
    const std::size_t n = t.size();
    if (n <= 1)
        return;
    for (std::size_t i = first, j = n - 1 - lastOffset; i < j; ++i, --j) {
        if (fromHigh)
            cap.AddCapCurve(t[j], t[i], context);
        else
            cap.AddCapCurve(t[i], t[j], context);
    }
}
}  // namespace

void CFilletEndCap::AddCapCurvesMirrored(const TArray<double>& positions,
                                         const CFilletContext& context)
{
    WalkCapPairs(*this, positions, context, 0, atStart ? 1 : 0, !atStart);
}

void CFilletEndCap::AddCapCurvesCrossed(const TArray<double>& positions,
                                        const CFilletContext& context)
{
    WalkCapPairs(*this, positions, context, atStart ? 1 : 0, 0, atStart);
}
