/*
 * Trims toolpath frags by height, or at given places along a run of frags. Height trimming walks a
 * frag while tracking whether it is inside the range, and emits a piece when it leaves. Trimming
 * at segment parameters first turns the cuts into positions over the whole run, then keeps
 * alternate stretches between them. In both, a frag that survives whole keeps its key and a
 * partial one becomes a new frag.
 */
#include "Machining/Toolpath/FragHeightTrim.h"

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Geometry/ArcSpan3D.h"
#include "Machining/Toolpath/FragIterator.h"
#include "Machining/Toolpath/FragQueries.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Machining/Toolpath/ToolpathSegment.h"

namespace {
// Indices 0 and 1 are taken as the same place, since their sum is 1, as long as point and code
// agree as well; for other indices the match must be exact.
bool SamePlace(const FragPosition& a, const FragPosition& b)
{
    return (a.index == b.index || a.index + b.index == 1) && a.point == b.point && a.code == b.code;
}

// The fraction is not clamped: callers must pass 0 to 1 to stay on the segment.
Cxyz<double> Along(const Cxyz<double>& s, const Cxyz<double>& e, double f)
{
    return s == e ? s : s + (e - s) * f;
}

// Keeps the evaluator held for as long as the object lives. Frag references and iterators taken
// from it must not be used after it goes out of scope.
struct OpenFrag
{
    OpenFrag(CEntityDatabase& database, CEntityKey key)
    {
        Quaternion identity = IdentityOrientation();
        holder.Assign(CreateEvaluator(database, key, identity, 0));
    }
    CFragQueriesHolder holder;
};

// A piece of the frag between two positions in walking order: the frag's
// own key when it is the whole frag, else a new frag over the range. A
// piece of no length makes no frag.
void EmitPiece(CEntityDatabase& database, CEntityKey key, const CFragQueries& frag,
               const FragPosition& a, const FragPosition& b, EntityList& out)
{
    // Tested before the length, so a piece that is the whole frag keeps its key whatever its
    // length.
    if (SamePlace(a, frag.GetFragStartPosition()) && SamePlace(b, frag.GetFragEndPosition())) {
        out.Add(key);
        return;
    }
    if (SamePlace(a, b) || frag.GetFragLengthBetween(a, b) <= 0)
        return;
    CEntityKey made = kNoEntity;
    CreateToolpathFragRange(made, database, key, a, b, frag.GetFrag().reversed, false);
    out.Add(made);
}

// The point at parameter u of the walk's current segment.
Cxyz<double> PointOnSegment(CFragIterator& walk, double u)
{
    // The exact ends are returned so that a cut at 0 or 1 compares equal to the segment's own end
    // positions.
    if (u == 0)
        return walk.start;
    if (u == 1)
        return walk.end;
    // An arc without a radius has no circle to follow and is cut along its chord.
    if (!IsAnyArcKind(walk.kind) || walk.radius <= 0)
        return Along(walk.start, walk.end, u);
    if (IsVerticalArcKind(walk.kind)) {
        // From the arc's stored form: the radii's cross product vanishes on
        // a half circle, the form's side does not.
        const Cxyz<double> axis =
            VerticalArcAxisOfForm(walk.start, walk.centre, walk.end, walk.IsVerticalArcOfKind6());
        return ArcSpan3D(walk.start, walk.centre, walk.end, walk.radius, axis, true)
            .PointAtParameter(u);
    }
    // The remaining arcs turn about the Z axis, and the sign of the axis gives the direction of
    // turn.
    const Cxyz<double> axis{0, 0, walk.IsHelixSegment() ? -1.0 : 1.0};
    return ArcSpan3D(walk.start, walk.centre, walk.end, walk.radius, axis,
                     walk.kind != kSegmentHelix)
        .PointAtParameter(u);
}
}  // namespace

EntityList TrimFragsToZRange(const EntityList& keys, CEntityDatabase& database, double lo,
                             double hi)
{
    return TrimFragsToZRanges(database, keys, {{lo, hi}});
}

// Results are grouped by key, then by range in the order given. Each range is applied to the
// original frag, not to what an earlier range left of it.
EntityList TrimFragsToZRanges(CEntityDatabase& database, const EntityList& keys,
                              const std::vector<HeightRange>& ranges)
{
    EntityList out(false);
    for (const CEntityKey key : keys.Elements())
        for (const HeightRange& range : ranges)
            TrimFragToZRange(database, key, range, out);
    return out;
}

void TrimFragToZRange(CEntityDatabase& database, CEntityKey key, const HeightRange& range,
                      EntityList& out)
{
    // Plain variables rather than a structured binding: a lambda below uses them.
    const double lo = range.first;
    const double hi = range.second;
    OpenFrag open(database, key);
    const CFragQueries& frag = *open.holder.Get();
    CFragIterator walk(frag, false);
    // Both limits belong to the range, so a frag lying exactly at lo or hi is inside.
    auto within = [&](double z) { return lo <= z && z <= hi; };
    FragPosition pieceStart = frag.GetFragStartPosition();
    // Until a segment end inside is met the piece ends where it starts, so
    // a frag leaving the range on its first arc keeps nothing beyond it.
    FragPosition pieceEnd = pieceStart;
    bool inside = within(pieceStart.point.z);
    do {
        if (!walk.loaded)
            continue;
        const Cxyz<double> s = walk.start;
        const Cxyz<double> e = walk.end;
        // Heights are judged at segment ends, and only straight segments are cut where they meet a
        // limit; an arc is never divided.
        const bool line = !IsAnyArcKind(walk.kind);
        const double z = e.z;
        if (inside && within(z)) {
            pieceEnd = walk.GetPosition(e);
        } else if (inside) {
            if (line) {
                // In the range 0 to 10, a line from height 8 to 12 leaves at 10, a fraction of (10
                // - 8) / (12 - 8) = 0.5. The divisor cannot be zero, because one end is inside and
                // the other is not.
                const double limit = z > hi ? hi : lo;
                pieceEnd = walk.GetPosition(Along(s, e, (limit - s.z) / (z - s.z)));
            }
            EmitPiece(database, key, frag, pieceStart, pieceEnd, out);
            pieceStart = pieceEnd;
            inside = false;
        } else if (!within(z)) {
            // A line that passes through the whole range between two of its
            // points still holds a piece inside.
            if (line && ((s.z > hi && z < lo) || (s.z < lo && z > hi))) {
                // The limit met first depends on the direction. In the range 0 to 10, a line from
                // 15 down to -5 enters at 10, fraction 0.25, and leaves at 0, fraction 0.75.
                const double first = s.z > hi ? hi : lo;
                const double second = s.z > hi ? lo : hi;
                const FragPosition in = walk.GetPosition(Along(s, e, (first - s.z) / (z - s.z)));
                const FragPosition leaving =
                    walk.GetPosition(Along(s, e, (second - s.z) / (z - s.z)));
                EmitPiece(database, key, frag, in, leaving, out);
            }
            pieceStart = walk.GetPosition(e);
        } else {
            if (line) {
                // The start is outside, so at or above lo it must be above hi. In the range 0 to
                // 10, a line from 12 to 8 enters at 10, halfway.
                const double limit = s.z >= lo ? hi : lo;
                pieceStart = walk.GetPosition(Along(s, e, (limit - s.z) / (z - s.z)));
            }
            pieceEnd = pieceStart;
            inside = true;
        }
    } while (walk.Next());
    // A frag that ends inside has had no leaving segment to emit its last piece, so that is done
    // here, up to the frag's own end.
    pieceEnd = frag.GetFragEndPosition();
    if (inside && frag.GetFragLengthBetween(pieceStart, pieceEnd) > 0)
        EmitPiece(database, key, frag, pieceStart, pieceEnd, out);
}

// Counts with the same numbering that TrimFragsAtSegmentParameters uses: loaded segments, running
// on from one frag to the next. Two frags of 3 and 4 segments give 7, and valid counters are 0 to
// 6.
std::int64_t CountRunSegments(CEntityDatabase& database, const EntityList& keys)
{
    std::int64_t count = 0;
    for (const CEntityKey key : keys.Elements()) {
        OpenFrag open(database, key);
        CFragIterator walk(*open.holder.Get(), false);
        do {
            count += walk.loaded ? 1 : 0;
        } while (walk.Next());
    }
    return count;
}

// Each cut is a segment counter over the whole run with a parameter on that segment. The run
// starts kept, and each cut switches between keeping and dropping: with two cuts the stretch
// between them is removed, with one cut everything after it is.
EntityList TrimFragsAtSegmentParameters(CEntityDatabase& database, const EntityList& keys,
                                        const IntList& counters, const RealList& parameters)
{
    if (counters.Elements().empty()) {
        EntityList copy(false);
        for (const CEntityKey key : keys.Elements())
            copy.Add(key);
        return copy;
    }
    const std::vector<int>& cutAt = counters.Elements();
    const std::vector<double>& cutParameters = parameters.Elements();
    // Cuts are met in list order: a counter lower than one before it would
    // silently hold back every later cut, and a parameter off the segment
    // would put the cut off the path.
    if (cutParameters.size() < cutAt.size())
        ThrowSourceLocationException(kMsgBadInputData);
    for (std::size_t k = 0; k < cutAt.size(); ++k) {
        // The negated range test also refuses a parameter that is not a number.
        if ((k > 0 && cutAt[k] < cutAt[k - 1]) || !(cutParameters[k] >= 0 && cutParameters[k] <= 1))
            ThrowSourceLocationException(kMsgBadInputData);
    }

    // A cut placed on the run: frag is an index into run, and the position belongs to that frag.
    struct Cut
    {
        std::size_t frag;
        FragPosition position;
    };
    const std::vector<CEntityKey>& run = keys.Elements();
    // Gathered here because each frag's evaluator is released at the end of its turn, while the
    // ranges are made only after all cuts are known.
    std::vector<FragPosition> starts, ends;
    std::vector<bool> reversed;
    std::vector<Cut> cuts;
    std::int64_t counter = -1;
    std::size_t k = 0;
    for (std::size_t j = 0; j < run.size(); ++j) {
        OpenFrag open(database, run[j]);
        const CFragQueries& frag = *open.holder.Get();
        CFragIterator walk(frag, false);
        starts.push_back(frag.GetFragStartPosition());
        ends.push_back(frag.GetFragEndPosition());
        reversed.push_back(frag.GetFrag().reversed);
        bool first = true;
        do {
            if (!walk.loaded)
                continue;
            // Taken through the walk, like the cuts, so that a cut at parameter 0 of the first
            // segment equals the frag's start in SamePlace and leaves no empty piece. The end is
            // treated the same way below.
            if (first)
                starts[j] = walk.GetPosition(walk.start);
            first = false;
            ++counter;
            // Several cuts may share a segment, so all with this counter are taken. A counter past
            // the last segment is never met and makes no cut.
            for (; k < cutAt.size() && cutAt[k] == counter; ++k)
                cuts.push_back({j, walk.GetPosition(PointOnSegment(walk, cutParameters[k]))});
            ends[j] = walk.GetPosition(walk.end);
        } while (walk.Next());
    }

    EntityList out(false);
    // Without frags there is no first start or last end for the code below to read.
    if (run.empty())
        return out;
    auto range = [&](std::size_t j, const FragPosition& a, const FragPosition& b) {
        if (SamePlace(a, b))
            return;
        // A frag that survives whole keeps its key.
        if (SamePlace(a, starts[j]) && SamePlace(b, ends[j])) {
            out.Add(run[j]);
            return;
        }
        CEntityKey made = kNoEntity;
        CreateToolpathFragRange(made, database, run[j], a, b, reversed[j], false);
        out.Add(made);
    };
    const std::size_t m = cuts.size();
    // Each step handles one kept stretch, from cut i - 1 to cut i, with the run's own start and
    // end standing in at the limits. Three cuts keep start to cut 0 and cut 1 to cut 2; the part
    // after cut 2 is dropped.
    for (std::size_t i = 0; i <= m; i += 2) {
        const std::size_t a = i == 0 ? 0 : cuts[i - 1].frag;
        const FragPosition& p = i == 0 ? starts[0] : cuts[i - 1].position;
        const std::size_t b = i == m ? run.size() - 1 : cuts[i].frag;
        const FragPosition& q = i == m ? ends.back() : cuts[i].position;
        if (a == b) {
            range(a, p, q);
            continue;
        }
        // A stretch over several frags keeps the tail of the first, the frags between by their
        // keys, and the head of the last.
        range(a, p, ends[a]);
        for (std::size_t j = a + 1; j < b; ++j)
            out.Add(run[j]);
        range(b, starts[b], q);
    }
    return out;
}
