#include "Machining/PlungeScan/PlungeScanClassConstStep.h"

#include <algorithm>
#include <cmath>

#include "Core/Exceptions.h"
#include "Core/FloatCompare.h"
#include "Core/Messages.h"
#include "Machining/Fibre/WeaveSegmentVisitor.h"
#include "Machining/PlungeScan/PlungeScanOwner.h"
#include "Machining/ToolBoxSet/ContactPoint.h"
#include "Machining/ToolBoxSet/ToolBoxSet.h"
#include "Machining/ToolBoxSet/ToolBoxSetMeasures.h"
#include "Machining/ToolBoxSet/ToolBoxSetWalks.h"

namespace {
// The weave is grown beyond the region by this much more than its margins.
constexpr float kWeaveExtraMargin = 1.0f;  // mm
// Extra sets are sliced from below their lowest point up past their highest.
constexpr double kExtraSetHeightMargin = 10;  // mm
// The weave's slice lies this far below the model.
constexpr double kSliceBelowModel = 10;  // mm

struct SFloatPoint
{
    float x, y;
};

// The span of the fibre's intervals over [lo, hi]: from the first interval
// that overlaps it to the last, clipped to it.
bool ClipFibreSpan(const FibreIntervalList& fibre, float lo, float hi, float& a, float& b)
{
    bool found = false;
    for (const SFibreInterval& i : fibre) {
        if (i.high < lo || i.low > hi)
            continue;
        if (!found)
            a = std::max(i.low, lo);
        b = std::min(i.high, hi);
        found = true;
    }
    return found;
}

bool OnFibreInterval(const FibreIntervalList& fibre, float v)
{
    return std::any_of(fibre.begin(), fibre.end(),
                       [v](const SFibreInterval& i) { return v >= i.low && v <= i.high; });
}

// y strictly above the start and not above the end of the first interval
// of the fibre that does not end below y.
bool FibreCoversStrictly(const FibreIntervalList& fibre, float y)
{
    for (const SFibreInterval& i : fibre)
        if (i.high >= y)
            return y > i.low && y <= i.high;
    return false;
}

// The extra sets reach as far as their cutters do, which may be beyond the
// layout: cut back to half a spacing inside the outermost fibres, so that a
// cell always lies beyond the region's edge and its profiles can close.
void KeepOffOuterFibres(CFibreSet& set, float spacing)
{
    if (set.count < 1)
        return;
    const float low = set.crossLo + spacing / 2;
    const float high = set.crossHi - spacing / 2;
    for (std::int32_t i = 0; i < set.count; ++i) {
        FibreIntervalList& fibre = set.Fibre(i);
        if (i == 0 || i == set.count - 1) {
            fibre.clear();
            continue;
        }
        FibreIntervalList kept;
        for (SFibreInterval interval : fibre) {
            interval.low = std::max(interval.low, low);
            interval.high = std::min(interval.high, high);
            if (interval.low <= interval.high)
                kept.push_back(interval);
        }
        fibre.swap(kept);
    }
}

bool IsFinitePoint(const SDropContact& drop)
{
    return std::isfinite(drop.tip.x) && std::isfinite(drop.tip.y) && std::isfinite(drop.tip.z);
}
}  // namespace

PlungeScanClassConstStep::PlungeScanClassConstStep() = default;

PlungeScanClassConstStep::PlungeScanClassConstStep(
    ScanPointPool* points, TList<BetweenScanPieces>* pieces, float spacing, float margin1,
    float margin2, IPlungeScanOwner* owner, ToolBoxSet& region,
    const TArray<EvaluatorHolder<ToolBoxSet>>* extraSets)
{
    // Fibres at no spacing, or at a spacing that is no number, never end.
    if (!(spacing > 0) || !std::isfinite(spacing))
        ThrowSourceLocationException("Machining\\PlungeScanClassConstStep", 90, kMsgBadInputData);
    resolution = spacing;
    weave = CWeave(region, spacing + margin1 + margin2 + kWeaveExtraMargin, spacing);
    pointPool = points;
    piecePool = pieces;
    evaluator = owner;

    // Every extra set's cutter must fit inside the region box: the largest
    // radius counts, not the first.
    double largest = 0;
    if (extraSets)
        for (const EvaluatorHolder<ToolBoxSet>& set : *extraSets)
            if (set.Get())
                largest = std::max(largest, set->cutter.radius);
    const auto d = static_cast<float>(spacing + largest);
    weave.box[0] = weave.xFibres.lo - d;
    weave.box[1] = weave.xFibres.hi + d;
    weave.box[2] = weave.yFibres.lo - d;
    weave.box[3] = weave.yFibres.hi + d;
    weave.box[4] = 0;
    weave.box[5] = 0;

    weave.FillFromToolBoxSet(region, margin1, margin1 != 0 ? 1 : 0, false);

    if (extraSets) {
        CWeave extra;
        extra.CopyLayout(weave);
        for (const EvaluatorHolder<ToolBoxSet>& holder : *extraSets) {
            ToolBoxSet* set = holder.Get();
            if (!set)
                continue;
            extra.cutter.InitFromRadii(spacing + set->cutter.radius, 0);
            const FloatBox& box = set->region;
            if (IsEmptyToolBoxRange({box.xmin, box.xmax}) ||
                IsEmptyToolBoxRange({box.ymin, box.ymax}))
                continue;
            extra.sliceHeight = box.zmin - kExtraSetHeightMargin;
            extra.box[4] = static_cast<float>(box.zmin - kExtraSetHeightMargin);
            extra.box[5] = static_cast<float>(box.zmax + kExtraSetHeightMargin);
            VisitToolBoxSetInRegion(extra, *set, kToolBoxIdentity);
        }
        KeepOffOuterFibres(extra.xFibres, spacing);
        KeepOffOuterFibres(extra.yFibres, spacing);
        extra.CloseBorders();
        weave.CloseBorders();
        weave.xFibres.MergeIntervals(extra.xFibres);
        weave.yFibres.MergeIntervals(extra.yFibres);
        weave.CloseBorders();
    }

    weave.Weave(true);
    if (evaluator)
        weave.sliceHeight = evaluator->PlungeLowestHeight() - kSliceBelowModel;
}

// In reverse order of construction, the grid rows and the row lists back to
// front; the pools are the caller's.
PlungeScanClassConstStep::~PlungeScanClassConstStep()
{
    previousFragKeys.Clear();
    rawSet.Reset();
    while (!profileGridRows.empty())
        profileGridRows.pop_back();
    while (!rows.empty())
        rows.pop_back();
}

void PlungeScanClassConstStep::ReleaseCells()
{
    for (TList<PathCell>& row : rows)
        for (PathCell& cell : row)
            cell.Reset(Pool());
}

ScanPointPool& PlungeScanClassConstStep::Pool()
{
    if (!pointPool)
        ThrowSourceLocationException("Machining\\PlungeScanClassConstStep", 160, kMsgBadInputData);
    return *pointPool;
}

BetweenScanPoint PlungeScanClassConstStep::DropPoint(const Cxy<double>& point)
{
    if (!evaluator)
        ThrowSourceLocationException("Machining\\PlungeScanClassConstStep", 167, kMsgBadInputData);
    const SDropContact drop = evaluator->PlungeDrop(point.x, point.y);
    BetweenScanPoint p;
    p.x = drop.tip.x;
    p.y = drop.tip.y;
    p.z = drop.tip.z;
    p.contact = drop.contact;
    SetInside(p, false);
    return p;
}

BetweenScanPoint PlungeScanClassConstStep::ScanPoint(const Cxy<double>& point,
                                                     const PlungeScanSettings& settings,
                                                     ToolBoxSet* reference, bool checkInside)
{
    BetweenScanPoint p = DropPoint(point);
    ValuePoint(p, settings, reference, checkInside);
    return p;
}

void PlungeScanClassConstStep::ValuePoint(BetweenScanPoint& p, const PlungeScanSettings& settings,
                                          ToolBoxSet* reference, bool checkInside)
{
    const SDropContact drop{{p.x, p.y, p.z}, p.contact};
    if (!IsFinitePoint(drop)) {
        // A drop that found no height values nothing: it counts as outside.
        p.value = std::nanf("");
        SetInside(p, false);
        return;
    }
    if (settings.areaMode) {
        if (!evaluator)
            ThrowSourceLocationException("Machining\\PlungeScanClassConstStep", 196,
                                         kMsgBadInputData);
        p.value = static_cast<float>(evaluator->PlungeJudge(drop));
        if (checkInside && p.value >= 0 && !IsInsideWeave(p))
            p.value = -1;
        SetInside(p, p.value >= 0);
        return;
    }
    if (!reference)
        ThrowSourceLocationException("Machining\\PlungeScanClassConstStep", 204, kMsgBadInputData);
    if (settings.offset != -1) {
        p.value = static_cast<float>(NearestSegmentDistance3DNear(drop.tip, settings.searchRadius,
                                                                  *reference, settings.heightScale,
                                                                  m_valueNear) -
                                     settings.offset);
    } else {
        p.value = static_cast<float>(
            MeasureInteriorDistance2D(p.x, p.y, settings.searchRadius, *reference));
    }
    SetInside(p, p.value < 0);
}

void PlungeScanClassConstStep::DropCornerPoint(BetweenScanPoint& slot, bool& computed,
                                               const Cxy<double>& point)
{
    if (computed || !evaluator)
        return;
    slot = DropPoint(point);
    computed = true;
}

bool PlungeScanClassConstStep::IsInsideWeave(const BetweenScanPoint& point) const
{
    const auto x = static_cast<float>(point.x);
    const auto y = static_cast<float>(point.y);
    const CFibreSet& xs = weave.xFibres;
    const CFibreSet& ys = weave.yFibres;
    // Comparisons that fail for NaN points or limits answer outside.
    if (!(x >= xs.lo && x <= xs.hi && y >= ys.lo && y <= ys.hi) || xs.count < 2 || ys.count < 2)
        return false;

    const std::int32_t i = std::clamp(xs.CellIndex(x), 0, xs.count - 2);
    for (const std::int32_t k : {i, i + 1})
        if (EqualFloats(x, xs.Position(k)))
            return OnFibreInterval(xs.Fibre(k), y);
    const std::int32_t j = std::clamp(ys.CellIndex(y), 0, ys.count - 2);
    for (const std::int32_t k : {j, j + 1})
        if (EqualFloats(y, ys.Position(k)))
            return OnFibreInterval(ys.Fibre(k), x);

    const float x0 = xs.Position(i), x1 = xs.Position(i + 1);
    const float y0 = ys.Position(j), y1 = ys.Position(j + 1);
    TArray<SFloatPoint> points;
    bool lastWasSecond = false;
    auto collect = [&](bool present, float px, float py, bool atCorner, bool second) {
        if (!present || atCorner)
            return;
        points.push_back({px, py});
        lastWasSecond = second;
    };
    float a = 0, b = 0;
    bool has = ClipFibreSpan(ys.Fibre(j), x0, x1, a, b);
    collect(has, a, y0, EqualFloats(a, x0), false);
    collect(has, b, y0, EqualFloats(b, x1), true);
    has = ClipFibreSpan(xs.Fibre(i + 1), y0, y1, a, b);
    collect(has, x1, a, EqualFloats(a, y0), false);
    collect(has, x1, b, EqualFloats(b, y1), true);
    has = ClipFibreSpan(ys.Fibre(j + 1), x0, x1, a, b);
    collect(has, b, y1, EqualFloats(b, x1), false);
    collect(has, a, y1, EqualFloats(a, x0), true);
    has = ClipFibreSpan(xs.Fibre(i), y0, y1, a, b);
    collect(has, x0, b, EqualFloats(b, y1), false);
    collect(has, x0, a, EqualFloats(a, y0), true);
    if (lastWasSecond && !points.empty()) {
        const SFloatPoint first = points.front();
        points.erase(points.begin());
        points.push_back(first);
    }

    std::int32_t count = FibreCoversStrictly(xs.Fibre(i + 1), y) ? 1 : 0;
    for (std::size_t k = 0; k + 1 < points.size(); k += 2) {
        const SFloatPoint& p = points[k];
        const SFloatPoint& q = points[k + 1];
        if (!((p.y < y && q.y > y) || (p.y > y && q.y < y)))
            continue;
        // The chord's x at height y, on the line through p and q.
        const float xc = p.x == q.x ? p.x : p.x + (y - p.y) * (q.x - p.x) / (q.y - p.y);
        if (x < xc)
            count += q.y > p.y ? 1 : -1;
    }
    return count == 1;
}

Cxyz<float> PlungeScanClassConstStep::ContactNormal(const SCutterContact& contact) const
{
    const Cxyz<float> n = evaluator ? DecodeContactNormal(contact, evaluator->PlungeCutter())
                                    : ApproximateContactNormal(contact);
    if (!std::isfinite(n.x) || !std::isfinite(n.y) || !std::isfinite(n.z))
        return {0, 0, 0};
    return n;
}

ToolBoxSet* PlungeScanClassConstStep::PullBackReference() const
{
    return rawSet.Get();
}
