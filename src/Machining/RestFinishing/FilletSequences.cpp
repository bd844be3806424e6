/*
 * Strings the context's fillets into machining sequences, steep ones running across and shallow
 * ones along. A sequence holds plain pointers to pieces that live in the context's own lists, so
 * erasing a fillet is only possible while no sequence names it. BuildFilletSequences drives the
 * work: it wraps each fillet in a sequence, fuses nearly straight neighbours, cleans folds, drops
 * what has no length, then bridges and caps the remaining ends. Both merges run through the same
 * routine with different switches, and they leave steep and closed sequences alone.
 */
#include "Machining/RestFinishing/FilletSequences.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "Core/LogFile.h"
#include "Geometry/GridC.h"
#include "Geometry/IntervalList.h"
#include "Geometry/MsArray.h"
#include "Machining/RestFinishing/FilletContext.h"
#include "Machining/RestFinishing/FilletSmoothing.h"
#include "Machining/ToolBoxSet/RadialMeasures.h"
#include "Machining/ToolBoxSet/ToolBoxSetRaw.h"
#include "Machining/Tools/Cutter.h"

namespace {
constexpr double kSpineCellSize = 5;
// Two fillet ends whose arcs sweep more than this ratio apart do not meet.
constexpr double kSweepRatio = 1.5;
constexpr std::int32_t kLogRestWarning = kLogWarning | kLogKernelCategory;

// A zero vector is divided by 1 and comes back as zero, so a later Dot with it gives 0 instead of
// NaN.
FilletPoint Unit(const FilletPoint& p)
{
    const double length = Length(p);
    return p / (length == 0 ? 1.0 : length);
}

// Gives null for a piece of another kind and also for a null pointer, so callers can pass
// EndPiece's result straight in and test once.
CFillet* AsFillet(CFilletBase* piece)
{
    return dynamic_cast<CFillet*>(piece);
}

// A fillet's spine as one polyline row in a small cell grid. The points and
// the row stay here while the set lives.
class CSpineSet
{
public:
    explicit CSpineSet(const CFillet& fillet)
    {
        for (std::int32_t k = 0; k < fillet.GetStationCount(); ++k) {
            const std::optional<FilletPoint> p = fillet.GetSpinePoint(fillet.GetStation(k));
            if (!p)
                continue;
            m_points.AppendPoint(
                {static_cast<float>(p->x), static_cast<float>(p->y), static_cast<float>(p->z)});
            // The counter advances only for points really stored, so a code in the row is the
            // index of its point. If station 1 has no spine point, station 2 gets code 1 and the
            // row links stations 0 and 2 directly.
            m_row.AppendExplicit(CGridVal::FromCode(m_count++));
        }
        m_view.emplace(m_row);
        set =
            std::make_unique<ToolBoxSetRaw>(FMsArray(m_points), &*m_view, 1, -1, true, false, true);
        set->BuildToolBoxSetRoundEverything(true, static_cast<float>(kSpineCellSize), 1.0f);
    }

    std::unique_ptr<ToolBoxSetRaw> set;

private:
    TMsArray m_points;
    TGridC m_row;
    std::optional<FGridC> m_view;
    std::uint64_t m_count = 0;
};

using OverlapCandidate = std::pair<TList<CFillet>::iterator, std::unique_ptr<CSpineSet>>;

// Every segment between consecutive stations of k lies wholly within the
// radius of n's spine.
bool CoveredBy(const CFillet& k, CSpineSet& n, double radius)
{
    // With fewer than two stations there is no segment to test, and the fillet counts as covered.
    if (k.GetStationCount() < 2)
        return true;
    for (std::int32_t i = 1; i < k.GetStationCount(); ++i) {
        const std::optional<FilletPoint> a = k.GetSpinePoint(k.GetStation(i - 1));
        const std::optional<FilletPoint> b = k.GetSpinePoint(k.GetStation(i));
        if (!a || !b)
            return false;
        IntervalList inside;
        MeasureRadSegs3D measure(*a, *b, radius, 1.0, &inside);
        VisitToolBoxSet(*n.set, measure);
        // The part of the segment within the radius is collected as parameter intervals. One
        // interval from exactly 0 to 1 means full cover; a result such as 0 to 0.8, or two
        // separate pieces, fails the whole fillet.
        if (!(inside.size() == 1 && inside.front().low == 0 && inside.front().high == 1))
            return false;
    }
    return true;
}

// A pair with a missing point measures 0, so a station without a surface point adds nothing to a
// roughness sum.
double SquaredDistance(const std::optional<FilletPoint>& a, const std::optional<FilletPoint>& b)
{
    return a && b ? LengthSquared(*a - *b) : 0;
}

// Code of the closest pair of side points at s: 0 n0-k0, 1 n1-k0, 2 n0-k1,
// 3 n1-k1.
int ClosestSides(const CFillet& n, const CFillet& k, double s)
{
    double best = 0;
    int code = -1;
    for (int c = 0; c < 4; ++c) {
        // The remainder of c picks the side of n and the quotient the side of k: c = 2 compares
        // side 0 of n with side 1 of k. On equal distances the lower code stays.
        const double d = SquaredDistance(n.GetSurfacePoint(s, c % 2), k.GetSurfacePoint(s, c / 2));
        if (code < 0 || d < best) {
            best = d;
            code = c;
        }
    }
    return code;
}

// The sum of squared steps between the stations along one side.
double SideRoughness(const CFillet& fillet, double t)
{
    // Squaring favours even spacing over the same length: steps of 1 and 1 give 2, while 0.5 and
    // 1.5 give 2.5.
    double sum = 0;
    for (std::int32_t i = 1; i < fillet.GetStationCount(); ++i)
        sum += SquaredDistance(fillet.GetSurfacePoint(fillet.GetStation(i - 1), t),
                               fillet.GetSurfacePoint(fillet.GetStation(i), t));
    return sum;
}

// An end of a sequence in one merge: its start (true) or its end.
struct SEndEntry
{
    CFilletSequence* sequence;
    bool start;
};
using EntryList = TList<SEndEntry>;
using EntryIt = EntryList::iterator;
using MergeCandidate = std::pair<double, std::pair<EntryIt, EntryIt>>;

CFilletBase* EndPiece(const CFilletSequence& sequence, bool start)
{
    if (sequence.pieces.empty())
        return nullptr;
    return start ? sequence.pieces.front() : sequence.pieces.back();
}
}  // namespace

// The pointer leads into the fillet's own sections, so it holds only until that container changes.
// It is null when the sequence is empty or its end piece is not a fillet.
const CFilletSection* SequenceEndSection(const CFilletSequence& sequence, bool start)
{
    const CFillet* fillet = AsFillet(EndPiece(sequence, start));
    if (fillet == nullptr || fillet->sections.empty())
        return nullptr;
    return start ? &fillet->sections.front() : &fillet->sections.back();
}

double FilletLength(const CFilletSequence& sequence)
{
    double length = 0;
    for (CFilletBase* piece : sequence.pieces)
        if (const CFillet* fillet = AsFillet(piece))
            length += fillet->total;
    return length;
}

// Compares pairs of shallow fillets and, where the earlier lies within tolerance of the later,
// keeps the one whose outer side is smoother. Fillets shorter than tolerance never become
// candidates and so stay in the list untouched. Run it before MakeSequences, since it erases
// fillets that sequences would point to.
void CFilletContext::RemoveOverlappingShallowFillets(double tolerance)
{
    TList<OverlapCandidate> candidates;
    for (auto it = shallowFillets.begin(); it != shallowFillets.end(); ++it)
        if (it->total >= tolerance)
            candidates.emplace_back(it, std::make_unique<CSpineSet>(*it));
    for (auto k = candidates.begin(); k != candidates.end();) {
        bool removedK = false;
        for (auto n = std::next(k); n != candidates.end();) {
            CFillet& fk = *k->first;
            CFillet& fn = *n->first;
            if (!CoveredBy(fk, *n->second, tolerance)) {
                ++n;
                continue;
            }
            const int c = ClosestSides(fn, fk, 0);
            bool kFacing = c > 1, nFacing = c % 2 == 1;
            // When both fillets seem to face each other with side 1 at the start, the middle is
            // asked too, and a flag survives only if it agrees there. A second answer of 2 keeps
            // kFacing and clears nFacing.
            if (c == 3) {
                const int again = ClosestSides(fn, fk, 0.5);
                if (again < 2)
                    kFacing = false;
                if (again % 2 == 0)
                    nFacing = false;
            }
            // Roughness is taken on the side turned away from the other fillet. A tie removes k.
            const double roughK = SideRoughness(fk, kFacing ? 0 : 1);
            const double roughN = SideRoughness(fn, nFacing ? 0 : 1);
            if (roughK < roughN) {
                // The survivor is aligned while the other fillet still exists, because the call
                // takes both.
                AlignEdgeToPiece(fk, fn, kFacing, nFacing);
                // The list iterator is copied out first, as erasing the candidate destroys the
                // pair that holds it.
                const auto gone = n->first;
                n = candidates.erase(n);
                shallowFillets.erase(gone);
            } else {
                AlignEdgeToPiece(fn, fk, kFacing, nFacing);
                const auto gone = k->first;
                k = candidates.erase(k);
                shallowFillets.erase(gone);
                removedK = true;
                break;
            }
        }
        // After a removal k already stands on the following candidate, and stepping again would
        // skip it.
        if (!removedK)
            ++k;
    }
}

void CFilletContext::MakeSequences()
{
    const auto add = [this](CFillet& fillet, bool across) {
        CFilletSequence& sequence = sequences.emplace_back();
        sequence.across = across;
        sequence.rising = across && fillet.sections.size() >= 2 &&
                          fillet.sections[1].Centre().z > fillet.sections[0].Centre().z;
        const std::optional<FilletPoint> end = fillet.GetSpinePoint(1);
        const std::optional<FilletPoint> start = fillet.GetSpinePoint(0);
        // Closed here means the spine's two ends coincide exactly; ends that are merely near are
        // left to Merge.
        sequence.closed = end && start && *end == *start;
        sequence.pieces.push_back(&fillet);
    };
    for (CFillet& fillet : steepFillets)
        add(fillet, true);
    for (CFillet& fillet : shallowFillets)
        add(fillet, false);
}

// Pairs the end of one open shallow sequence with the start of another, or of itself, best aligned
// first. In fillet mode a pair becomes one fillet; otherwise a bridge piece is put between them.
// angleLimit is a cosine and squaredGap a squared distance. With join off and makeCaps on, no
// pairs form and each open end that is a fillet gets a cap.
void CFilletContext::Merge(bool join, bool threeD, bool filletMode, bool makeCaps,
                           double angleLimit, double squaredGap)
{
    EntryList entries;
    for (CFilletSequence& sequence : sequences) {
        if (sequence.across || sequence.closed)
            continue;
        if (sequence.rising && plan != nullptr)
            CLogFilePtr(kLogRestWarning, plan->log)
                .AppendText("Rest Finishing : Merging does not expect reversed shallow sections");
        if (join || makeCaps) {
            entries.push_back({&sequence, true});
            entries.push_back({&sequence, false});
        }
    }
    TList<MergeCandidate> candidates;
    if (join) {
        for (auto a = entries.begin(); a != entries.end(); ++a)
            for (auto b = std::next(a); b != entries.end(); ++b) {
                // Only an end can run on into a start. The two entries of one sequence may pair
                // up, which is how a loop gets closed.
                if (a->start == b->start)
                    continue;
                const CFilletSection* ea = SequenceEndSection(*a->sequence, a->start);
                const CFilletSection* eb = SequenceEndSection(*b->sequence, b->start);
                if (ea == nullptr || eb == nullptr)
                    continue;
                if (LengthSquared(ea->Centre() - eb->Centre()) > squaredGap)
                    continue;
                double alignment = 0;
                if (threeD) {
                    alignment = Dot(Unit(ea->w), Unit(eb->w));
                } else {
                    // Flattened to the XY plane, a vertical w becomes zero and the alignment 0,
                    // which still passes a negative limit such as the cosine of 150 degrees, about
                    // -0.87.
                    alignment = Dot(Unit(FilletPoint{ea->w.x, ea->w.y, 0}),
                                    Unit(FilletPoint{eb->w.x, eb->w.y, 0}));
                }
                if (!(alignment >= angleLimit))
                    continue;
                const double sa = ea->arc.SweepAngle(), sb = eb->arc.SweepAngle();
                // Sweeps of 90 and 60 degrees pass, since 90 is not more than 1.5 times 60; 90 and
                // 50 do not.
                if (std::max(sa, sb) > kSweepRatio * std::min(sa, sb))
                    continue;
                // The negated alignment makes the ascending sort put the best first: 0.99 is
                // stored as -0.99, ahead of -0.97. The pair is always stored as end, then start.
                candidates.emplace_back(-alignment, a->start ? std::pair{b, a} : std::pair{a, b});
            }
        candidates.sort(
            [](const MergeCandidate& x, const MergeCandidate& y) { return x.first < y.first; });
    }
    for (auto c = candidates.begin(); c != candidates.end(); ++c) {
        const EntryIt e = c->second.first, s = c->second.second;
        CFilletSequence* m = e->sequence;
        CFilletSequence* o = s->sequence;
        CFillet* last = AsFillet(EndPiece(*m, false));
        CFillet* first = AsFillet(EndPiece(*o, true));
        if (last == nullptr || first == nullptr)
            continue;
        if (!filletMode) {
            CFilletJoin& bridge = joins.emplace_back(*last, *first);
            m->pieces.push_back(&bridge);
            if (m == o)
                m->closed = true;
            else
                m->pieces.insert(m->pieces.end(), o->pieces.begin(), o->pieces.end());
        }
        bool rivals = false;
        // Later candidates that use either end must go before the two entries are erased, or they
        // would hold dead iterators. In fillet mode their existence also blocks this merge, so a
        // contested junction is not fused at all.
        for (auto later = std::next(c); later != candidates.end();) {
            const auto [le, ls] = later->second;
            if (le == e || le == s || ls == e || ls == s) {
                later = candidates.erase(later);
                rivals = true;
            } else {
                ++later;
            }
        }
        bool merged = false;
        if (filletMode && !rivals) {
            if (m == o) {
                last->Close();
                const CFilletSection& end = last->sections.back();
                const std::optional<FilletPoint> p0 = last->GetSpinePoint(0);
                const std::optional<FilletPoint> p1 = last->GetSpinePoint(1);
                m->closed = p0 && p1 && Dot(end.w, *p0 - *p1) > 0;
            } else {
                // The fused fillet is a new element of shallowFillets, and it takes the place of
                // m's last piece.
                CFillet& fused = shallowFillets.emplace_back(*last, *first);
                m->pieces.pop_back();
                m->pieces.push_back(&fused);
            }
            merged = true;
        }
        entries.erase(e);
        entries.erase(s);
        // A contested pair leaves both sequences as they were: their other
        // ends keep naming their own sequence.
        if (!filletMode || merged)
            for (SEndEntry& entry : entries)
                if (entry.sequence == o)
                    entry.sequence = m;
        // The entries that named o were pointed at m above, so remaining candidates and the caps
        // below no longer reach the sequence removed here.
        if (!m->closed && m != o && (!filletMode || merged))
            sequences.remove_if([o](const CFilletSequence& q) { return &q == o; });
    }
    if (!makeCaps)
        return;
    // The entries left are the ends no pair used up. A start cap goes in front and an end cap
    // behind, so capping one end of a single fillet leaves it as the end piece for the other.
    for (const SEndEntry& entry : entries) {
        CFilletSequence& sequence = *entry.sequence;
        CFillet* fillet = AsFillet(EndPiece(sequence, entry.start));
        if (sequence.closed || fillet == nullptr)
            continue;
        CFilletEndCap& cap = endCaps.emplace_back(*fillet, entry.start);
        if (entry.start)
            sequence.pieces.push_front(&cap);
        else
            sequence.pieces.push_back(&cap);
    }
}

void CFilletContext::RemoveSequenceFolds()
{
    for (CFilletSequence& sequence : sequences)
        for (CFilletBase* piece : sequence.pieces)
            if (CFillet* fillet = AsFillet(piece)) {
                if (sequence.across)
                    RemoveSectionFolds(*fillet);
                else
                    RemoveSectionFoldsExtended(*fillet);
            }
}

void CFilletContext::RemoveEmptySequences()
{
    // Only fillets count towards the length, so a sequence made of bridges or caps alone would be
    // dropped too.
    sequences.remove_if(
        [](const CFilletSequence& sequence) { return FilletLength(sequence) == 0; });
}

void CFilletContext::OrderSteepSequences(double limit)
{
    const auto centres =
        [](const CFilletSequence& q) -> std::optional<std::pair<FilletPoint, FilletPoint>> {
        // The front piece stands for the whole sequence, as Merge never adds pieces to an across
        // one.
        const CFillet* fillet = q.pieces.empty() ? nullptr : AsFillet(q.pieces.front());
        if (fillet == nullptr || fillet->sections.empty())
            return std::nullopt;
        return std::pair{fillet->sections.front().Centre(), fillet->sections.back().Centre()};
    };
    for (auto q = sequences.begin(); q != sequences.end(); ++q) {
        if (!q->across)
            continue;
        const auto qc = centres(*q);
        if (!qc)
            continue;
        for (auto p = std::next(q); p != sequences.end(); ++p) {
            if (!p->across)
                continue;
            const auto pc = centres(*p);
            if (!pc)
                continue;
            const bool touching = Length(qc->first - pc->second) < limit / 2 ||
                                  Length(qc->second - pc->first) < limit / 2;
            // Where two steep sequences touch within half the limit, last centre to first, the
            // later one moves ahead if its first centre is higher than the earlier one's last. The
            // swap exchanges contents, so the list iterators stay usable.
            if (touching && qc->second.z < pc->first.z)
                std::swap(*q, *p);
        }
    }
}

void CFilletContext::BuildFilletSequences(PencilChainLists& chains, const SFilletBuild& build)
{
    if (plan == nullptr || plan->reference == nullptr)
        return;
    BuildFillets(chains, *plan->reference, build);
    MakeSequences();
    // This pass fuses fillets whose directions differ by at most 5 degrees in 3D, a cosine of
    // about 0.996, and makes no caps.
    Merge(true, true, true, false, std::cos(5 * std::acos(-1.0) / 180), settings.squaredGap);
    if (sequences.empty())
        return;
    // Folds are cleaned and zero lengths dropped before the second merge, so bridges and caps are
    // built on the cleaned fillets.
    RemoveSequenceFolds();
    RemoveEmptySequences();
    const double tolerance = plan->machTolerance;
    // The default corner limit of 150 degrees lets even sharp turns be bridged, but only across
    // gaps up to the machining tolerance. The gap is squared to match Merge's comparison.
    Merge(plan->cornerConnections != 0, plan->cornerConnections == 2, false,
          plan->spiralConnections != 0, std::cos(plan->cornerAngleLimit * std::acos(-1.0) / 180),
          tolerance * tolerance);
    OrderSteepSequences(plan->reference->cornerRadius);
    if (!sequences.empty())
        PrepareSequences(settings.stepdown, settings.stepover);
}
