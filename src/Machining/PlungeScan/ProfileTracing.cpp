/*
 * Links the cut ends of the scan pieces into closed loops, sorts the loops into groups that bound
 * one region, and turns a group into closed grids of points and, on demand, a toolpath pass.
 * Tracing comes first: it stamps each end of a loop with the loop's index in the profile list, and
 * both grouping and emission find their way by these stamps. Emission walks the same links again
 * and uses the number of traced ends as its limit. Profiles hold piece addresses and cell
 * iterators, so the rows must stay unchanged from tracing until the last group is emitted.
 */
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "Core/LogFile.h"
#include "Core/ThreadDatabase.h"
#include "Geometry/CurveDiameter.h"
#include "Geometry/GridVal.h"
#include "Machining/PlungeScan/CellFrame.h"
#include "Machining/PlungeScan/PlungeScanClassConstStep.h"
#include "Machining/PlungeScan/PlungeScanOwner.h"
#include "Machining/Toolpath/PipeThinToolpath.h"

namespace {
// The results of a group that gives no diameter.
constexpr double kAllBorder = -1.0;
// Returned when a toolpath was given but no profile of the group put a pass on it; negative like
// kAllBorder, yet distinct from it.
constexpr double kNoPassWritten = -0.5;
// The low 25 bits of a contact code: a horizontal contact normal.
constexpr std::uint32_t kHorizontalContactBits = 0x1FFFFFF;
// Counts distinct positions, not entries: repeated neighbours do not help a loop reach it.
constexpr std::size_t kFewestPassPoints = 3;

// Border ends and inner ends both count as cut; an open end belongs to no loop.
bool IsCut(const ScanEndRecord& r)
{
    return r.kind != ScanEndOpen;
}

// The ids passed here are stored in PlungeProfile::seriesId, and GroupProfiles uses those of the
// extras as indices into cell.extras. The visiting order also decides which loop gets which
// number.
template <class Visit> void ForEachSeriesOf(PathCell& cell, Visit visit)
{
    visit(PlungeProfile::kHorizontalSeries, cell.horizontal);
    visit(PlungeProfile::kVerticalSeries, cell.vertical);
    for (std::size_t j = 0; j < cell.extras.size(); ++j)
        visit(static_cast<std::int32_t>(j), cell.extras[j].series);
}

// The pieces of the cells by address, for the lookups of the links: one
// flat table at most two thirds full, filled as the pieces are counted off,
// where sorting an array of every piece cost more than all the lookups.
class CPieceAddresses
{
public:
    // The size is a power of two so that the mask can replace a modulo: 100 pieces ask for 151
    // slots and get 256. The table never grows, so inserting more than count pieces would break
    // the fill limit; a free slot must remain, or a probe would not end.
    explicit CPieceAddresses(std::size_t count)
        : m_slots(std::bit_ceil(std::max(count + count / 2 + 1, kFewestSlots)), nullptr),
          m_mask(m_slots.size() - 1)
    {
    }
    // Each piece once.
    void Insert(const BetweenScanPieces* piece)
    {
        std::size_t i = Slot(piece);
        while (m_slots[i])
            i = (i + 1) & m_mask;
        m_slots[i] = piece;
    }
    // Nothing is ever removed, so the first empty slot on the probe path proves the address
    // absent. The address is compared but not dereferenced, which lets a link to a vanished piece
    // be tested before it is followed.
    bool Contains(const BetweenScanPieces* piece) const
    {
        for (std::size_t i = Slot(piece); m_slots[i]; i = (i + 1) & m_mask)
            if (m_slots[i] == piece)
                return true;
        return false;
    }

private:
    static constexpr std::size_t kFewestSlots = 16;
    std::size_t Slot(const BetweenScanPieces* piece) const
    {
        // Aligned addresses differ little in their lowest bits, so the product's bits from 32
        // upward choose the slot instead.
        const auto bits = reinterpret_cast<std::uintptr_t>(piece);
        return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> 32) & m_mask;
    }

    // Must stay declared before m_mask, whose initializer reads the size of this vector.
    std::vector<const BetweenScanPieces*> m_slots;
    std::size_t m_mask;
};

// The profile number of the ends of a loop that did not close: no profile
// is made of them, and the pairing and tagging take them for none.
constexpr std::int32_t kGivenUpProfile = -2;

// A loop that does not come back to its first end: the line names the
// piece where the walk stopped. The loop is left out of the offset; the
// rest of it is kept.
void BrokenProfile(const BetweenScanPieces& piece)
{
    // An empty piece has no front point, so a default point is logged in its place.
    const BetweenScanPoint p = piece.empty() ? BetweenScanPoint{} : piece.front();
    CLogFilePtr(kLogReportCategory | kLogWarning, GetThreadLogContext())
        .AppendText("  nends ")
        .AppendDouble(p.x)
        .AppendText(", ")
        .AppendDouble(p.y);
}

// Pairs the profile numbers of the cut ends met along one row: the two
// profiles that bound one stretch of region belong to one group.
struct SRowPairing
{
    // Both start in the state the cell walk leaves the row's first corner.
    explicit SRowPairing(bool cellWalkDone) : walkDone(cellWalkDone), inside(cellWalkDone) {}

    // With walkDone the pairs span the gaps between pieces, otherwise the pieces themselves. Take
    // a piece with an open start and a finish in profile 4, then one with a start in profile 7 and
    // an open finish. With walkDone the result is the pair (4, 7). Without it the first piece is
    // passed over, 7 becomes pending, and a later cut finish completes the pair.
    void Piece(const BetweenScanPieces& piece, bool backward)
    {
        // Travelled backward, a piece is entered at its finish and left at its start.
        const ScanEndRecord& first = backward ? piece.finish : piece.start;
        const ScanEndRecord& second = backward ? piece.start : piece.finish;
        if (walkDone) {
            if (!inside && IsCut(first)) {
                pairs.push_back({pending, first.profileIndex});
                pending = -1;
                inside = true;
            }
            if (IsCut(second)) {
                pending = second.profileIndex;
                inside = false;
            }
            return;
        }
        if (!inside) {
            if (!IsCut(first))
                return;
            pending = first.profileIndex;
            inside = true;
        }
        if (IsCut(second)) {
            pairs.push_back({pending, second.profileIndex});
            pending = -1;
            inside = false;
        }
    }
    template <class It> void Forward(It first, It last)
    {
        for (; first != last; ++first)
            Piece(*first, false);
    }
    // Reverses both the order of the pieces and the ends within each, so Backward followed by
    // Forward over one series is a detour that returns to where it left.
    template <class It> void Backward(It first, It last)
    {
        while (last != first)
            Piece(*--last, true);
    }

    bool walkDone;
    bool inside;
    // Stays -1 until a cut end is met; with walkDone a row that starts inside has no earlier end
    // to pair.
    std::int32_t pending = -1;
    // May hold -1 or kGivenUpProfile on either side; GroupProfiles sorts those out.
    TArray<std::pair<std::int32_t, std::int32_t>> pairs;
};

bool SamePosition(const BetweenScanPoint& a, const BetweenScanPoint& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// One point of a profile's pass.
struct SPassPoint
{
    BetweenScanPoint point;
    // Kept apart from the inside flag of the point, which is cleared on loading and set again for
    // border points just before the pass is judged.
    bool border = false;
};

// Points at the height limits between two steep neighbours, in the order
// of travel.
void AddLimitPoints(TArray<SPassPoint>& out, const SPassPoint& a, const SPassPoint& b,
                    const double* chordLimits, std::pair<double, double> limits, double offset)
{
    // Without chord limits no points are added, and a chord that touches a border end is not cut,
    // so it needs none.
    if (!chordLimits || a.border || b.border)
        return;
    const double dx = a.point.x - b.point.x, dy = a.point.y - b.point.y;
    const double dz = b.point.z - a.point.z;
    const bool sameXY = dx == 0 && dy == 0;
    // The first chord limit bounds the XY length from above, the second the height change from
    // below. A chord with no XY length qualifies whatever its height.
    const bool steep =
        dx * dx + dy * dy < chordLimits[0] * chordLimits[0] && std::fabs(dz) > chordLimits[1];
    if (!sameXY && !steep)
        return;
    const bool rising = dz > 0;
    const BetweenScanPoint& lower = rising ? a.point : b.point;
    const BetweenScanPoint& higher = rising ? b.point : a.point;
    // The limit met first in the direction of travel comes first, so the added points keep the
    // pass monotonic in height.
    const double order[2] = {rising ? limits.first : limits.second,
                             rising ? limits.second : limits.first};
    for (const double limit : order) {
        // The offset is added back when the pass is written, so it is taken off here. Rising from
        // z 0 to 10 with limits 2 and 20 and offset 1, the candidates are 1 and 19; only 1 lies
        // strictly between, and it is written at height 2.
        const double z = limit - offset;
        if (!(z > lower.z && z < higher.z))
            continue;
        SPassPoint p;
        // The XY comes from the lower neighbour and the contact from the higher one, with its
        // normal made horizontal.
        p.point = lower;
        p.point.z = z;
        p.point.contact = higher.contact;
        p.point.contact.code |= kHorizontalContactBits;
        SetInside(p.point, false);
        out.push_back(p);
    }
}

SDropContact AsDrop(const BetweenScanPoint& p)
{
    SDropContact drop{{p.x, p.y, p.z}, p.contact};
    // The inside flag shares the contact code, so it is cleared from the copy before the evaluator
    // sees it.
    drop.contact.code &= ~kScanInsideFlag;
    return drop;
}

// The runs the evaluator rejects are flagged: they are not cut.
void FlagRejectedRuns(TArray<SPassPoint>& points, IPlungeScanOwner& owner)
{
    // The points form a ring. A point that fails the plain judgement starts a run, which then
    // spreads both ways over neighbours that fail the judgement with tolerance. If points 2 to 4
    // of six fail with tolerance and 3 is the first to fail the plain one, the walk back flags 2
    // and stops at 1, and the walk forward flags 3 and 4 and stops at 5.
    const std::size_t n = points.size();
    auto judge0 = [&](std::size_t k) { return owner.PlungeJudge(AsDrop(points[k].point)); };
    auto judge1 = [&](std::size_t k) {
        return owner.PlungeJudgeWithTolerance(AsDrop(points[k].point));
    };
    auto flag = [&](std::size_t k) { SetInside(points[k].point, true); };
    for (std::size_t p = 0; p < n; ++p) {
        // Points already flagged, by an earlier run or as border points, start no run of their
        // own.
        if (IsInside(points[p].point) || !(judge0(p) < 0))
            continue;
        std::size_t q = p;
        bool aroundBack = true;
        for (std::size_t step = 1; step < n; ++step) {
            const std::size_t k = (p + n - step) % n;
            if (!(judge1(k) < 0)) {
                q = k;
                aroundBack = false;
                break;
            }
            flag(k);
        }
        // Every other point has failed, but the forward walk would stop at p at once because p
        // passes with tolerance; it is flagged here so that it is not left as a lone cut point.
        if (aroundBack && !(judge1(p) < 0))
            flag(p);
        for (std::size_t step = 0; step < n; ++step) {
            const std::size_t k = (p + step) % n;
            // Arriving at q from the other side means it is the one point that passes in a ring of
            // rejected ones, so it is flagged too. The check comes before the judgement, which q
            // would pass and so end the walk unflagged.
            if (!aroundBack && k == q) {
                flag(q);
                break;
            }
            if (!(judge1(k) < 0))
                break;
            flag(k);
        }
    }
}
}  // namespace

std::int32_t PlungeScanClassConstStep::TraceProfiles(PlungeProfiles& profiles)
{
    // The address table has a fixed size, so the pieces are counted before any is inserted.
    std::size_t pieces = 0;
    for (TList<PathCell>& row : rows)
        for (PathCell& cell : row)
            ForEachSeriesOf(cell, [&](std::int32_t, BPseries& series) { pieces += series.size(); });
    CPieceAddresses known(pieces);
    for (TList<PathCell>& row : rows)
        for (PathCell& cell : row)
            ForEachSeriesOf(cell, [&](std::int32_t, BPseries& series) {
                // Every cut end in all rows is reset before the first walk, because -1 is what
                // marks an end as not yet visited and a loop may run through many cells.
                for (BetweenScanPieces& piece : series) {
                    piece.tag = -1;
                    for (ScanEndRecord* r : {&piece.start, &piece.finish})
                        if (IsCut(*r))
                            r->profileIndex = -1;
                    known.Insert(&piece);
                }
            });

    std::int32_t numbered = 0;
    std::vector<ScanEndRecord*> walked;
    // The loop's flags, or none when it does not close.
    auto follow = [&](BetweenScanPieces& piece, bool atStart,
                      std::int32_t number) -> std::optional<std::uint32_t> {
        std::uint32_t flags = 0;
        const CellEndRef first{&piece, atStart};
        CellEndRef end = first;
        walked.clear();
        // A walk into the ends of a loop already given up is the rest of
        // that loop: it was named once.
        const auto giveUp = [&](const BetweenScanPieces& at, bool named = false) {
            if (!named)
                BrokenProfile(at);
            // A loop given up adds no profile, so the next loop receives the same number. Without
            // this relabelling the ends left behind would pass for ends of that next loop.
            for (ScanEndRecord* r : walked)
                r->profileIndex = kGivenUpProfile;
            return std::nullopt;
        };
        while (true) {
            ScanEndRecord& r = end.Record();
            // An end already numbered here means the walk ran into another loop, or into its own
            // at a place other than its first end.
            if (r.profileIndex != -1 || !IsCut(r))
                return giveUp(*end.piece, r.profileIndex == kGivenUpProfile);
            r.profileIndex = number;
            walked.push_back(&r);
            // Ends of loops later given up are counted as well, so the total is an upper bound on
            // the length of any one profile.
            ++numbered;
            flags |= r.kind == ScanEndBorder ? PlungeProfile::kHasBorderEnd
                                             : PlungeProfile::kHasInnerEnd;
            // A link to no piece, or to one that is gone, breaks the loop.
            if (!r.partner || !known.Contains(r.partner))
                return giveUp(*end.piece);
            const CellEndRef next{r.partner, r.partnerIsStart};
            // Both the piece and the side must match: a loop may pass through its first piece
            // again at the other end without being closed.
            if (next.piece == first.piece && next.isStart == first.isStart)
                return flags;
            end = next;
        }
    };
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (auto it = rows[r].begin(); it != rows[r].end(); ++it) {
            ForEachSeriesOf(*it, [&](std::int32_t id, BPseries& series) {
                for (BetweenScanPieces& piece : series) {
                    for (const bool atStart : {true, false}) {
                        const ScanEndRecord& rec = atStart ? piece.start : piece.finish;
                        // The walk from the start of this piece may already have numbered its
                        // finish.
                        if (!IsCut(rec) || rec.profileIndex != -1)
                            continue;
                        // The number is the index the profile will have once pushed, which is why
                        // it is read before the walk and the push follows only on success.
                        const auto number = static_cast<std::int32_t>(profiles.size());
                        const std::optional<std::uint32_t> flags = follow(piece, atStart, number);
                        if (!flags)
                            continue;
                        PlungeProfile profile;
                        profile.flags = *flags;
                        profile.piece = &piece;
                        profile.atStart = atStart;
                        profile.row = static_cast<std::int32_t>(r);
                        profile.cell = it;
                        profile.seriesId = id;
                        profiles.push_back(profile);
                    }
                }
            });
        }
    }
    tracedEnds = numbered;
    return numbered;
}

void PlungeScanClassConstStep::GroupProfiles(PlungeProfileGroups& groups, PlungeProfiles& profiles)
{
    const auto count = static_cast<std::int32_t>(profiles.size());
    auto valid = [&](std::int32_t k) { return k >= 0 && k < count; };
    auto groupOf = [&](std::int32_t k) -> std::int32_t& {
        return profiles[static_cast<std::size_t>(k)].group;
    };
    auto join = [&](std::int32_t k, std::int32_t g) {
        groupOf(k) = g;
        groups[static_cast<std::size_t>(g)].push_back(k);
    };
    auto open = [&](std::int32_t k) {
        groups.emplace_back();
        join(k, static_cast<std::int32_t>(groups.size()) - 1);
    };
    for (std::int32_t number = 0; number < count; ++number) {
        const PlungeProfile& profile = profiles[static_cast<std::size_t>(number)];
        if (profile.group != -1)
            continue;
        // The route along the row depends on the series in which the profile was first met, so
        // each ungrouped profile gets a fresh pairing.
        SRowPairing pairing(cellWalkDone != 0);
        TList<PathCell>& row = rows[static_cast<std::size_t>(profile.row)];
        for (auto it = row.begin(); it != row.end(); ++it) {
            BPseries& h = it->horizontal;
            const bool own = it == profile.cell;
            if (!own || profile.seriesId == PlungeProfile::kHorizontalSeries) {
                pairing.Forward(h.begin(), h.end());
                continue;
            }
            if (profile.seriesId == PlungeProfile::kVerticalSeries) {
                // The vertical series is walked from its end to its start and back, so the pairing
                // state meets its cuts in both directions before going on along the row.
                pairing.Forward(h.begin(), h.end());
                pairing.Backward(it->vertical.begin(), it->vertical.end());
                pairing.Forward(it->vertical.begin(), it->vertical.end());
                continue;
            }
            PathCellExtraSeries& line = it->extras[static_cast<std::size_t>(profile.seriesId)];
            BPseries& s = line.series;
            // Extras below seriesCount branch off the horizontal series at an x coordinate, the
            // rest off the vertical series at a y coordinate.
            if (profile.seriesId < it->seriesCount) {
                // Pieces that begin before the line are walked before the detour, the others after
                // it. With fronts at x 0, 4 and 9 and the line at 5, the detour comes after the
                // second piece. An empty piece ends the search.
                auto split = h.begin();
                while (split != h.end() && !split->empty() && split->front().x < line.coordinate)
                    ++split;
                pairing.Forward(h.begin(), split);
                pairing.Backward(s.begin(), s.end());
                pairing.Forward(s.begin(), s.end());
                pairing.Forward(split, h.end());
            } else {
                BPseries& v = it->vertical;
                pairing.Forward(h.begin(), h.end());
                // The detour runs down the vertical series as far as the line, along the line and
                // back, then up again. Pieces starting below the line are left out, and empty
                // pieces are skipped in the search.
                auto from = v.begin();
                while (from != v.end() && !(!from->empty() && from->front().y >= line.coordinate))
                    ++from;
                pairing.Backward(from, v.end());
                pairing.Backward(s.begin(), s.end());
                pairing.Forward(s.begin(), s.end());
                pairing.Forward(from, v.end());
            }
        }
        // A side without a usable profile is replaced by the other, so (-1, 7) becomes (7, 7) and
        // can open a group for 7 alone; a pair with no usable side is dropped.
        for (auto [a, b] : pairing.pairs) {
            if (!valid(a))
                a = b;
            if (!valid(b))
                b = a;
            if (!valid(a))
                continue;
            if (groupOf(a) == -1) {
                // A partner already grouped takes the profile into its group.
                if (b != a && groupOf(b) != -1) {
                    join(a, groupOf(b));
                    continue;
                }
                open(a);
                if (b != a)
                    join(b, groupOf(a));
            } else if (groupOf(b) == -1) {
                // If both already have groups, nothing changes: groups are not merged.
                join(b, groupOf(a));
            }
        }
        // A profile its row never paired still outlines a region of its own.
        if (groupOf(number) == -1)
            open(number);
    }
}

double PlungeScanClassConstStep::EmitProfileGroup(CPipeThinToolpath* toolpath,
                                                  const double* chordLimits, TMsArray& points,
                                                  TArray<TGridC>& grids,
                                                  const TArray<std::int32_t>& group,
                                                  const PlungeProfiles& profiles)
{
    // Turns false at the first chord whose two ends are both inner ones; single inner points
    // between border points do not suffice.
    bool allBorder = true;
    bool wrotePass = false;
    double diameter = -1;
    for (std::size_t g = 0; g < group.size(); ++g) {
        const std::int32_t number = group[g];
        if (number < 0 || static_cast<std::size_t>(number) >= profiles.size())
            continue;
        const PlungeProfile& profile = profiles[static_cast<std::size_t>(number)];
        TArray<SPassPoint> loop;
        const CellEndRef first{profile.piece, profile.atStart};
        CellEndRef end = first;
        std::int64_t steps = 0;
        bool broken = false;
        do {
            const ScanEndRecord& r = end.Record();
            // The stamp shows that the end still belongs to this profile, and the step limit stops
            // a walk that circles without returning to its first end.
            if (r.profileIndex != number || !r.partner || ++steps > tracedEnds) {
                BrokenProfile(*end.piece);
                broken = true;
                break;
            }
            SPassPoint p;
            p.point = end.Position();
            SetInside(p.point, false);
            p.border = r.kind == ScanEndBorder;
            loop.push_back(p);
            end = {r.partner, r.partnerIsStart};
        } while (end.piece != first.piece || end.isStart != first.isStart);
        if (broken)
            continue;

        // The first slot is reserved for a copy of the last code, so the closed grid starts where
        // it ends: points 10, 11, 12 give the codes 12, 10, 11, 12.
        TArray<CGridVal> codes(1);
        const std::size_t n = loop.size();
        for (std::size_t k = 0; k < n; ++k) {
            // A code describes the chord that arrives at its point, so a border end at either side
            // marks it.
            const bool border = loop[k].border || loop[(k + n - 1) % n].border;
            if (!loop[k].border && !loop[(k + n - 1) % n].border)
                allBorder = false;
            // Read before the append, so it is the index the new point receives.
            const auto index = static_cast<std::uint64_t>(points.PointCount());
            const BetweenScanPoint& p = loop[k].point;
            points.AppendPoint(
                {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)});
            codes.push_back(
                CGridVal(index, CGridVal::kKindPlain, border ? CGridVal::kFlagsClassMinus : 0));
        }
        codes.front() = codes.back();
        TGridC grid(codes.data(), codes.size());
        grid.closed = true;
        grids.push_back(grid);

        if (toolpath && evaluator) {
            const std::pair<double, double> limits = evaluator->PlungeHeightLimits();
            const double offset = evaluator->PlungeHeightOffset();
            TArray<SPassPoint> cut;
            for (std::size_t k = 0; k < n; ++k) {
                SPassPoint p = loop[k];
                if (p.border)
                    SetInside(p.point, true);
                if (k > 0)
                    AddLimitPoints(cut, loop[k - 1], loop[k], chordLimits, limits, offset);
                cut.push_back(p);
            }
            // Runs after the limit points are in, so they are judged along with the loop's own
            // points.
            FlagRejectedRuns(cut, *evaluator);
            std::size_t distinct = 0;
            bool finite = true;
            for (std::size_t k = 0; k < cut.size(); ++k) {
                const BetweenScanPoint& p = cut[k].point;
                finite = finite && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
                if (k == 0 || !SamePosition(p, cut[k - 1].point))
                    ++distinct;
            }
            // The ring closes on itself, so equal first and last positions count once: A, A, B, C,
            // A gives four changes and three distinct points.
            if (distinct > 1 && SamePosition(cut.front().point, cut.back().point))
                --distinct;
            if (finite && distinct >= kFewestPassPoints) {
                auto at = [&](const BetweenScanPoint& p) {
                    return PipePoint{p.x, p.y, p.z + offset};
                };
                // Starting at the last point makes the first added point draw the closing chord of
                // the loop.
                const BetweenScanPoint& last = cut.back().point;
                toolpath->StartPass(at(last), !IsInside(last), CPipeThinToolpath::kGeneralPassKind,
                                    false);
                for (const SPassPoint& p : cut)
                    toolpath->AddPoint(at(p.point), !IsInside(p.point));
                toolpath->EndChain();
                wrotePass = true;
            }
        }
        // The group's first entry alone supplies the diameter, measured on the grid just stored.
        if (g == 0) {
            const FMsArray view(points);
            FGridC gridView(grids.back());
            diameter = MeasureCurveDiameter(view, gridView);
        }
    }
    // This result takes precedence even when a pass was written. The next one applies only if a
    // toolpath was given, so a call without one gets the diameter.
    if (allBorder)
        return kAllBorder;
    if (toolpath && !wrotePass)
        return kNoPassWritten;
    return diameter;
}
