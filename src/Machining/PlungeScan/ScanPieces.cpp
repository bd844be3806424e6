/*
 * Moves the point nodes of scan pieces between lists and pool, works out where a piece effectively
 * ends, and adds samples where a scan line changes too much between neighbours. InsertPoint takes
 * nodes from the pool and ReleaseRange gives them back, so a piece must keep to one engine's pool.
 * RefineGaps combines the helpers: ScanSampleBudget bounds the work, PlaceScanSample chooses the
 * position and the engine supplies the sample. MakePlungeScanSettings prepares the limits, with -1
 * as the mark for a test that is off.
 */
#include "Machining/PlungeScan/ScanPieces.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Machining/PlungeScan/PlungeScanClassConstStep.h"

namespace {
// The low 25 bits of a contact code: the parameter at its maximum with the
// has-parameter flag, which decodes as a horizontal contact normal.
constexpr std::uint32_t kHorizontalContactBits = 0x1FFFFFF;

// Alternating estimate and bisection can take two samples where bisection
// alone takes one; the constant covers the ends of each gap.
constexpr std::int64_t kSamplesPerStep = 2;
constexpr std::int64_t kSamplesPerGap = 4;
}  // namespace

// Perpendicular unit normals give 2 and opposite ones 4; the limit it is compared with is squared
// as well, so no root is needed.
float SquaredNormalChange(const Cxyz<float>& a, const Cxyz<float>& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// Except at a wall end the piece must hold a point, as front and back are read unchecked.
double ScanEndHeight(const BetweenScanPieces& piece, bool atStart)
{
    const ScanEndRecord& r = atStart ? piece.start : piece.finish;
    if (r.kind == ScanEndWall)
        return r.wallHeight;
    return atStart ? piece.front().z : piece.back().z;
}

ScanEndRecord CutOrOpenEnd(const BetweenScanPoint& p)
{
    return IsInside(p) ? MakeScanEnd(ScanEndCut) : ScanEndRecord{};
}

// Inside ranges 0 to 0.2 and 0.5 to 0.7 give 0.2 to 0.5 and 0.7 to 1; no ranges at all give 0 to
// 1. The input must be sorted by low end, while overlaps are absorbed by the running maximum.
IntervalList ComplementIntervals(const IntervalList& inside)
{
    IntervalList out;
    double from = 0;
    for (const SInterval& i : inside) {
        if (i.low > from)
            out.push_back({from, i.low});
        from = std::max(from, i.high);
    }
    if (from < 1)
        out.push_back({from, 1});
    return out;
}

Cxy<double> ScanLinePoint(bool alongY, double fixed, double u)
{
    return alongY ? Cxy<double>{fixed, u} : Cxy<double>{u, fixed};
}

double PlaceScanSample(double sp, double sn, double k, double minHorizontalStep)
{
    const double h = minHorizontalStep / 2;
    double u = sp == sn ? sp : (1 - k) * sp + k * sn;
    // With sp = 0, sn = 10, k = 0.98 and a step of 1, the 9.8 is pulled back to 9.5. In a gap
    // shorter than the step both limits cannot hold and the one at sp wins, so callers should ask
    // only for gaps of at least one step.
    u = std::min(u, sn - h);
    return std::max(u, sp + h);
}

double ChordClearance(double da, double db, double length)
{
    if (!(length > 0) || !(da > 0) || !(db > 0) || !std::isfinite(da + db + length))
        return 0;
    // The plane of the two spheres' circle lies at s from the first end:
    // da^2 - s^2 = db^2 - (length - s)^2.
    const double s = (length * length + da * da - db * db) / (2 * length);
    if (s <= 0)
        return da;
    if (s >= length)
        return db;
    // Ends 5 away on a chord of 6 meet at s = 3 and leave a clearance of 4. With both only 2 away
    // the balls do not touch, the square is negative, and nothing is known of the middle.
    const double h2 = da * da - s * s;
    return h2 > 0 ? std::sqrt(h2) : 0;
}

void RequireMinHorizontalStep(const PlungeScanSettings& settings)
{
    if (!(settings.minHorizontalStep > 0))
        ThrowSourceLocationException(kMsgBadInputData);
}

std::int64_t ScanSampleBudget(double span, std::size_t points, double minHorizontalStep)
{
    // A span of 10 with 3 points and a step of 0.5 makes 20 steps and a budget of 52. The upper
    // limit below also keeps the conversion to an integer in range.
    const double steps = std::ceil(std::fabs(span) / minHorizontalStep);
    // A span that is not finite cannot be walked at all: no sample.
    if (!std::isfinite(steps) || steps > 1e12)
        return 0;
    return kSamplesPerStep * static_cast<std::int64_t>(steps) +
           kSamplesPerGap * static_cast<std::int64_t>(points);
}

PlungeScanSettings MakePlungeScanSettings(double stepover, double resolution, double heightScale,
                                          double maxVerticalStep, double minHorizontalStep,
                                          double fibreOffsetEndpointTolerance,
                                          double midpointTolerancePositive,
                                          double midpointToleranceNegative, double chordChange,
                                          double parallelness, std::int32_t subdivisionLimit)
{
    // A resolution of 0 or less lays unbounded fibres; a negative minimum
    // step never ends a bisection.
    if (!(resolution > 0) || !std::isfinite(resolution) || !(minHorizontalStep >= 0))
        ThrowSourceLocationException(kMsgBadInputData);
    // Fields not assigned here keep their defaults. Among them normalChangeSquared stays 0, which
    // RefineGaps treats as an active limit, as only -1 turns that test off.
    PlungeScanSettings s;
    s.offset = stepover;
    s.segmentRadius = 2 * (resolution + std::max(stepover, 0.0));
    s.searchRadius = 2 * stepover > 0 ? 2 * stepover : s.segmentRadius;
    s.heightScale = heightScale;
    s.maxVerticalStep = maxVerticalStep;
    s.minHorizontalStep = minHorizontalStep;
    s.fibreOffsetEndpointTolerance = fibreOffsetEndpointTolerance;
    // With a stepover of 5 and tolerances of 0.1 and 0.2 the limits become 5.1 and 4.8. A lower
    // limit that is not above 0 is switched off.
    const double base = stepover == -1 ? 0.0 : stepover;
    s.midpointUpper = midpointTolerancePositive == -1 ? -1 : base + midpointTolerancePositive;
    const double lower = base - midpointToleranceNegative;
    s.midpointLower = midpointToleranceNegative == -1 || !(lower > 0) ? -1 : lower;
    s.chordChangeSquared = chordChange == -1 ? -1 : chordChange * chordChange;
    s.parallelness = parallelness;
    s.subdivisionLimit = subdivisionLimit;
    return s;
}

BetweenScanPieces::iterator BetweenScanPieces::InsertPoint(const_iterator before,
                                                           const BetweenScanPoint& point,
                                                           ScanPointPool& pool)
{
    if (pool.empty()) {
        ++pool.allocated;
        return insert(before, point);
    }
    auto node = std::prev(pool.end());
    // The node itself changes lists, so the iterator stays valid and only its old contents need
    // overwriting.
    splice(before, pool, node);
    *node = point;
    return node;
}

void BetweenScanPieces::AppendPoint(const BetweenScanPoint& point, ScanPointPool& pool)
{
    InsertPoint(cend(), point, pool);
}

void BetweenScanPieces::InitFromEnds(const BetweenScanPoint& first, const BetweenScanPoint& second,
                                     ScanPointPool& pool, std::int32_t pieceTag)
{
    tag = pieceTag;
    AppendPoint(first, pool);
    AppendPoint(second, pool);
    start = IsInside(first) ? MakeScanEnd(ScanEndCut) : ScanEndRecord{};
    finish = IsInside(second) ? MakeScanEnd(ScanEndCut) : ScanEndRecord{};
}

// Partner links that other pieces hold to the source are not redirected here.
void BetweenScanPieces::TakeOver(BetweenScanPieces& other)
{
    start = other.start;
    finish = other.finish;
    tag = other.tag;
    splice(cbegin(), other);
}

// The records are copied with their partner links, which still lead to the original's partners.
void BetweenScanPieces::CopyThroughPool(const BetweenScanPieces& other, ScanPointPool& pool)
{
    start = other.start;
    finish = other.finish;
    tag = other.tag;
    for (const BetweenScanPoint& p : other)
        AppendPoint(p, pool);
}

void BetweenScanPieces::ReleaseRange(const_iterator first, const_iterator last, ScanPointPool& pool)
{
    pool.splice(pool.cend(), *this, first, last);
}

void BetweenScanPieces::DiscardPoint(const_iterator point, ScanPointPool& pool)
{
    erase(point);
    ++pool.freed;
}

bool BetweenScanPieces::AnyInside() const
{
    return std::any_of(cbegin(), cend(), [](const BetweenScanPoint& p) { return IsInside(p); });
}

BetweenScanPieces::iterator BetweenScanPieces::EffectiveFirst()
{
    if (start.kind == ScanEndCutBeyond && size() > 1)
        return std::next(begin());
    return begin();
}

BetweenScanPieces::iterator BetweenScanPieces::EffectiveLast()
{
    if (empty())
        return end();
    auto last = std::prev(end());
    if (finish.kind == ScanEndCutBeyond && size() > 1)
        return std::prev(last);
    return last;
}

// At a wall with the outer point at z = 2, the inner one at 8 and a wall height of 5, the result
// is the outer position at z = 5 with the inner point's contact. That contact is copied whole, so
// the inside flag comes from the higher point too.
BetweenScanPoint BetweenScanPieces::EndPosition(bool atStart) const
{
    const ScanEndRecord& record = atStart ? start : finish;
    if (empty())
        return {};
    const BetweenScanPoint& outer = atStart ? front() : back();
    if (size() < 2 || (record.kind != ScanEndWall && record.kind != ScanEndCutBeyond))
        return outer;
    const BetweenScanPoint& inner = atStart ? *std::next(cbegin()) : *std::prev(cend(), 2);
    if (record.kind == ScanEndCutBeyond)
        return inner;
    const bool innerLower = inner.z < outer.z;
    BetweenScanPoint p = innerLower ? inner : outer;
    const BetweenScanPoint& other = innerLower ? outer : inner;
    p.z = record.wallHeight;
    p.contact = other.contact;
    p.contact.code |= kHorizontalContactBits;
    return p;
}

void BetweenScanPieces::DropInteriorPoints(ScanPointPool& pool)
{
    // A wall end needs its two outermost points for EndPosition, so such pieces are left whole.
    // With two points and both ends cut beyond, the effective ends would change places and the
    // range would run backward, hence the size test.
    if (HasWallEnd() || size() < 3)
        return;
    const auto first = EffectiveFirst();
    const auto last = EffectiveLast();
    if (first == last || std::next(first) == last)
        return;
    ReleaseRange(std::next(first), last, pool);
}

void BetweenScanPieces::RefineGaps(bool alongY, double fixed, PlungeScanClassConstStep& engine,
                                   const PlungeScanSettings& settings, bool checkInside)
{
    RequireMinHorizontalStep(settings);
    if (size() < 2)
        return;
    const double step = settings.minHorizontalStep;
    std::int64_t budget = ScanSampleBudget(
        ScanCoordinate(back(), alongY) - ScanCoordinate(front(), alongY), size(), step);
    ScanPointPool& pool = engine.Pool();
    auto p = begin();
    // p stays put while its gap is split, so the left half is settled first, and it advances once
    // the gap passes, is shorter than the step or the budget is spent. A gap of 8 with a step of 1
    // that keeps failing gets samples at 4, 2, 1 and 0.5 before p moves.
    for (auto n = std::next(p); n != end(); n = std::next(p)) {
        const double sp = ScanCoordinate(*p, alongY), sn = ScanCoordinate(*n, alongY);
        const double ds = sn - sp, dz = p->z - n->z;
        const bool differ = IsInside(*p) != IsInside(*n);
        const bool a = differ && std::sqrt(dz * dz + ds * ds) > settings.endpointTolerance;
        const bool b =
            settings.normalChangeSquared != -1 &&
            SquaredNormalChange(engine.ContactNormal(p->contact),
                                engine.ContactNormal(n->contact)) > settings.normalChangeSquared;
        // With an offset of -1 the length condition is met by any gap, leaving the height
        // difference to decide.
        const bool c = (differ || ds > settings.offset) && std::fabs(dz) > settings.maxVerticalStep;
        if (ds >= step && (a || b || c) && budget > 0) {
            --budget;
            const double u = PlaceScanSample(sp, sn, 0.5, step);
            InsertPoint(
                n,
                engine.ScanPoint(ScanLinePoint(alongY, fixed, u), settings, nullptr, checkInside),
                pool);
        } else {
            p = n;
        }
    }
}
