// The rising profile table of a cutter: the monotone envelope of its outline.
#include <algorithm>
#include <cstddef>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Machining/Tools/Cutter.h"

namespace {
using Segment = CCutterOutlineSegment;  // (g, h) -> (l, m) below
using Row = CCutterProfileRow;

// Every candidate is settled in a bounded number of steps for the outlines
// tools are made of; a pathological outline must not loop for ever.
constexpr std::size_t kStepsPerSquaredSegment = 64;

double Ratio(double num, double den)
{
    return num / (den == 0 ? 1.0 : den);
}

class CProfileBuilder
{
public:
    explicit CProfileBuilder(CutterProfile& rows) : m_rows(rows) {}

    void Run(TArray<Segment>& candidates)
    {
        const std::size_t limit =
            kStepsPerSquaredSegment * (candidates.size() + 2) * (candidates.size() + 2);
        for (std::size_t steps = 0; !candidates.empty(); ++steps) {
            if (steps > limit)
                ThrowSourceLocationException(kMsgGenericAlgorithmFailure);
            const Segment e = candidates.back();
            candidates.pop_back();
            Take(e, candidates);
        }
    }

private:
    std::size_t Count() const { return m_rows.size(); }
    const Row& Last() const { return m_rows.back(); }
    void Append(double radius, double height) { m_rows.push_back({radius, height}); }

    void Take(Segment e, TArray<Segment>& candidates)
    {
        // Back up: table segments that start above this candidate are taken
        // again after it.
        while (Count() >= 2 && e.y0 < m_rows[Count() - 2].height) {
            const Row& p = m_rows[Count() - 2];
            const Row& q = m_rows[Count() - 1];
            candidates.push_back({p.radius, p.height, q.radius, q.height});
            m_rows.pop_back();
        }
        if (e.y0 < Last().height) {
            if (Count() < 2)
                e = ClippedToFirstRow(e);
            else
                e = CrossLastSegment(e);
        }
        Extend(e);
    }

    // A candidate that starts below a one-row table: only its part at or above
    // that row can widen the envelope.
    Segment ClippedToFirstRow(const Segment& e) const
    {
        const double floor = Last().height;
        if (e.y1 > floor && e.x1 > e.x0) {
            const double t = (floor - e.y0) / (e.y1 - e.y0);
            return {e.x0 + t * (e.x1 - e.x0), floor, e.x1, e.y1};
        }
        const double x = std::max(e.x0, e.x1);
        return {x, floor, x, floor};
    }

    // The candidate starts inside the height range of the last table
    // segment P -> Q: rows from the crossing on are rebuilt and P -> Q is
    // extended afterwards in its place.
    Segment CrossLastSegment(const Segment& e)
    {
        const Row p = m_rows[Count() - 2];
        const Row q = m_rows[Count() - 1];
        const double g = e.x0, h = e.y0, l = e.x1, m = e.y1;
        const double w = Ratio(h - p.height, q.height - p.height);
        const double v = p.radius == q.radius ? p.radius : (1 - w) * p.radius + w * q.radius;
        const Segment pq{p.radius, p.height, q.radius, q.height};
        if (v >= g) {
            // Starts inside the envelope: it matters only where it crosses P -> Q.
            if (!(m > h))
                return e;
            const double big = Ratio(m - p.height, q.height - p.height);
            const double across = (1 - big) * p.radius + big * q.radius;
            if (!(l > across))
                return e;
            const double s = (v - g) / ((l - across) + (v - g));
            const double crossing = big == w ? w : (1 - s) * w + s * big;
            if (!(crossing < 1))
                return e;
            m_rows.pop_back();
            if (q == p) {
                Append(p.radius, p.height);
            } else {
                const double at = std::max(crossing, 0.0);
                Append((1 - at) * p.radius + at * q.radius, (1 - at) * p.height + at * q.height);
            }
            Append(l, m);
            return pq;
        }
        m_rows.pop_back();
        Append(v, h);
        Append(g, h);
        if (h < m)
            Append(l, m);
        return pq;
    }

    void Extend(const Segment& e)
    {
        const double g = e.x0, h = e.y0, l = e.x1, m = e.y1;
        const Row u = Last();
        if (l <= u.radius)
            return;
        if (g > u.radius) {
            if (h > u.height)
                Append(u.radius, h);
            else if (Count() >= 2 && u.height == m_rows[Count() - 2].height)
                m_rows.pop_back();  // a horizontal step is extended, not doubled
            Append(g, h);
            if (l > g)
                Append(l, m);
            return;
        }
        const double at = h == m ? h : h + Ratio(u.radius - g, l - g) * (m - h);
        if (at > u.height)
            Append(u.radius, at);
        Append(l, m);
    }

    CutterProfile& m_rows;
};

// Candidates in taking order reversed: the lowest start (and among equal
// starts the widest) at the back.
void SortCandidates(TArray<Segment>& candidates)
{
    std::stable_sort(candidates.begin(), candidates.end(), [](const Segment& a, const Segment& b) {
        if (a.y0 != b.y0)
            return a.y0 > b.y0;
        return a.x0 < b.x0;
    });
}
}  // namespace

void CCutter::BuildProfileTable()
{
    profile.clear();
    const bool byOutline = kind == kCutterOutline;
    const double corner = byOutline ? 0.0 : cornerRadius;
    if (outline.empty()) {
        profile.push_back({radius, cornerRadius});
    } else if (byOutline) {
        profile.push_back({0, outline[0].y0});
    } else {
        const Segment& s0 = outline[0];
        profile.push_back({s0.x0, s0.y0});
        if (s0.x1 != s0.x0)
            profile.push_back({s0.x1, s0.y1});
    }

    TArray<Segment> candidates{HeapAllocator<Segment>(GetThreadHeap())};
    candidates.reserve(outline.size() + 1);
    for (std::size_t i = byOutline ? 0 : 1; i < outline.size(); ++i) {
        const Segment& s = outline[i];
        if (s.y1 != s.y0 && s.x1 > s.x0 && s.y1 > corner) {
            if (s.y0 < corner) {
                const double x =
                    s.x0 == s.x1 ? s.x0 : s.x0 + (corner - s.y0) / (s.y1 - s.y0) * (s.x1 - s.x0);
                candidates.push_back({x, corner, s.x1, s.y1});
            } else {
                candidates.push_back(s);
            }
        } else {
            const double x = std::max(s.x0, s.x1);
            const double y = std::max(s.y0, corner);
            candidates.push_back({x, y, x, y});
        }
    }
    SortCandidates(candidates);
    if (byOutline && !candidates.empty() && candidates.back().y0 < profile[0].height)
        profile[0].height = candidates.back().y0;

    CProfileBuilder(profile).Run(candidates);

    // Both coordinates must rise for the binary searches of the queries; the
    // outlines tools are built from already give such a table, and any other
    // is widened rather than read out of order.
    for (std::size_t i = 1; i < profile.size(); ++i) {
        profile[i].radius = std::max(profile[i].radius, profile[i - 1].radius);
        profile[i].height = std::max(profile[i].height, profile[i - 1].height);
    }

    profileRadiusSquared.clear();
    profileRadiusSquared.reserve(profile.size());
    for (const CCutterProfileRow& row : profile)
        profileRadiusSquared.push_back(row.radius * row.radius);

    firstRow = profile[0];
    if (tipClass != 0 && profile.size() > 1) {
        secondRow = profile[1];
        firstRowDelta = {profile[1].radius - profile[0].radius,
                         profile[1].height - profile[0].height};
        if (tipClass == 2 && !outline.empty() &&
            (profile[1].radius != outline[0].x1 || profile[1].height != outline[0].y1))
            tipClass = 1;
    } else {
        secondRow = profile[0];
        firstRowDelta = {0, 0};
    }
}
