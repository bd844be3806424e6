/*
 * Appends one chosen frag at a time to the output, together with an entry saying how the tool gets
 * into it. OnFragChosen drives the work: it moves the start of a closed frag near the current
 * position, picks the entry kind, sets a height for kinds 4 and 5, lets a surface ramp or helix
 * search move the start again, and then has the lead pieces written. The previous frag reaches
 * these steps through m_positionFrag, m_lastChosenOutput and m_pendingLeadFrag, so they must still
 * hold its values until the new entry is complete. A lead piece left pending by one frag goes out
 * as the lead-out of a later entry.
 */
#include "Machining/FragOrder/FragOrderer.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "Core/FloatCompare.h"
#include "Database/EntityDatabase.h"
#include "Machining/FragOrder/LeadRampWriters.h"
#include "Machining/Linker/EvaFragAdjacency.h"
#include "Machining/Linker/LinkerSettings.h"
#include "Machining/Toolpath/FragDistances.h"
#include "Machining/Toolpath/FragIterator.h"
#include "Machining/Toolpath/FragMeasures.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessToolpathKinds.h"

namespace {
// Only under these kinds does OnFragChosen shift the start of a closed frag by
// ProfileLinkAdvanceRound.
bool IsAreaPassesKind(std::int32_t passesKind)
{
    return passesKind == 2 || passesKind == 3 || passesKind == 4 || passesKind == 7 ||
           passesKind == 8;
}

bool IsAreaClearOrCore(std::int32_t type)
{
    return type == kTypeTessToolpathAreaClear || type == kTypeTessToolpathCoreRoughing;
}

// Left squared to spare the root, so callers must compare it with a squared limit. Z plays no
// part.
double SquaredXY(const Cxyz<double>& a, const Cxyz<double>& b)
{
    return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

// Where the lead pieces of an open frag end on the rest of its closed pass:
// k past the frag's end, n before its start, with the order tests between
// them. None when either walk runs out of pass first.
struct SPassLeadEnds
{
    FragPosition k, n;
    bool endBeforeK = false, nBeforeStart = false, startBeforeEnd = false, kBeforeN = false;
};

// Both walks stay on the part of the pass that the frag does not cover: forward from its end for
// the lead-in length, backwards from its start for the lead-out length.
std::optional<SPassLeadEnds> FindPassLeadEnds(CEntityDatabase& database, const CToolpathFrag& frag,
                                              double leadIn, double leadOut)
{
    CEntityHolderR<CTessLinearBase> toolpath(&database, frag.toolpathKey);
    // A pass index beyond the toolpath's passes gives no leads instead of reading out of range.
    if (frag.passIndex >= toolpath->passes.size())
        return std::nullopt;
    const FMsArray points(toolpath->points);
    // Only a CTessToolpath brings tool axes; for other toolpaths the cast gives null and the walk
    // runs with an empty axis array.
    const auto* milling = dynamic_cast<const CTessToolpath*>(toolpath.Get());
    const MsArray noAxes;
    const FMsArray vectors(milling ? milling->toolAxes : noAxes);
    FGridC grid(toolpath->passes[frag.passIndex]);
    const auto walk = [&](const FragPosition& from, const FragPosition& to, bool backwards,
                          double length) -> std::optional<FragPosition> {
        // Tested before the closed check, so a lead of zero length succeeds even on an open pass
        // and ends where it began.
        if (!(length > 0))
            return from;
        // An open pass has no rest to walk round to: a lead on it does not fit.
        if (!grid.closed)
            return std::nullopt;
        CFragIterator iterator(points, vectors, grid, frag.passIndex, from, to, backwards);
        double left = length;
        Cxyz<double> axis;
        const FragPosition reached = FindFragPositionAtDistance(iterator, left, axis);
        // The walk takes what it covers off left. With 3 of free pass and a lead of 5, 2 remain
        // and the lead does not fit.
        if (left > 0)
            return std::nullopt;
        return reached;
    };
    const std::optional<FragPosition> k = walk(frag.end, frag.start, false, leadIn);
    const std::optional<FragPosition> n = walk(frag.start, frag.end, true, leadOut);
    if (!k || !n)
        return std::nullopt;
    SPassLeadEnds ends{*k, *n};
    ends.endBeforeK = IsPositionBefore(points, grid, frag.end, *k);
    ends.nBeforeStart = IsPositionBefore(points, grid, *n, frag.start);
    ends.startBeforeEnd = IsPositionBefore(points, grid, frag.start, frag.end);
    ends.kBeforeN = IsPositionBefore(points, grid, *k, *n);
    return ends;
}

double Distance3D(const Cxyz<double>& a, const Cxyz<double>& b)
{
    return std::sqrt(SquaredXY(a, b) + (a.z - b.z) * (a.z - b.z));
}

// The frag as a piece: the given key when it is the whole, none when the
// move stayed at the entry, else a new frag of the piece.
CEntityKey PieceOf(CEntityDatabase& database, CEntityKey key, const CFragQueries& frag,
                   double along, bool fromEntry)
{
    if (along <= 0)
        return kNoEntity;
    // The whole frag is returned under its own key, so no second entity is made for the same
    // range.
    if (along >= frag.GetFragLength())
        return key;
    Cxyz<double> axis;
    // A negative distance walks back from the exit: for a frag of length 10 and along 3, the piece
    // is its last 3.
    double distance = fromEntry ? along : -along;
    const FragPosition origin = fromEntry ? frag.GetFragStartPosition() : frag.GetFragEndPosition();
    const FragPosition reached = frag.OffsetFragPosition(origin, distance, axis);
    const CToolpathFrag& f = frag.GetFrag();
    // Given in walking order: a reversed piece stores them the other way.
    const FragPosition a = fromEntry ? origin : reached;
    const FragPosition b = fromEntry ? reached : origin;
    CEntityKey out = kNoEntity;
    return CreateToolpathFragRange(out, database, key, a, b, f.reversed, false);
}
}  // namespace

// Decides between kinds 4 and 5 for a frag on the same toolpath type. g is the frag the tool
// stands on, w the one to be written, and chosen the key w had before its start was moved.
bool FragOrderer::IsContinuous(const CToolpathFrag& g, const CToolpathFrag& w,
                               CEntityKey chosen) const
{
    const SLinkerSettings& s = *m_linker;
    if (g.toolpathKey != w.toolpathKey)
        return false;
    if (s.TrimToSurfaces) {
        if (g.passIndex == w.passIndex)
            return true;
        const CFragQueriesHolder a = GetEvaluator(chosen);
        // m_lastChosenOutput still names the previous choice here, because OnFragChosen replaces
        // it only after this test. Both sides are thus the frags as chosen, not their restarted
        // copies.
        const CFragQueriesHolder b = GetEvaluator(m_lastChosenOutput);
        // For ordering type 2 the quick measure needs both frags closed; for other types the
        // accuracy setting alone decides.
        const bool quick = s.LinkOrderingType == 2 ? a->GetFrag().closed && b->GetFrag().closed
                                                   : !s.LinkORAccurateClosestPair;
        // The distance test takes a squared limit: an overlap of 0.5 is passed as 0.25. An overlap
        // of 0 makes different passes never continuous.
        const double squared = s.LinkORSameLevelOverlap * s.LinkORSameLevelOverlap;
        return squared > 0 && FragsWithinDistance(*m_database, *a.Get(), *b.Get(), squared,
                                                  s.LinkORMeasureInUV, quick);
    }
    if (s.PassesKind != 4)
        return true;
    if (!w.closed)
        return false;
    if (g.closed)
        return true;
    // Reached only with w closed and g open. The order of the pair follows the direction: with g
    // on pass 2, w on pass 5 and g.reversed equal to LinkReverseDirection, the pair asked for is
    // (5, 2), otherwise (2, 5).
    CEntityHolderR<CTessToolpathHorizontalArea> toolpath(m_database, g.toolpathKey);
    const auto wp = static_cast<std::int32_t>(w.passIndex);
    const auto gp = static_cast<std::int32_t>(g.passIndex);
    return g.reversed == s.LinkReverseDirection ? toolpath->HasPassPair(wp, gp)
                                                : toolpath->HasPassPair(gp, wp);
}

// Returns an absolute Z, not a height above the frag. It is either the level of a neighbour or a
// frag's own level plus the offsets: level -5, offset 1 and step 2 give -2.
double FragOrderer::RampHeight(CEntityKey chosen, CEntityKey written) const
{
    const SLinkerSettings& s = *m_linker;
    const auto levelOf = [&](CEntityKey key) { return GetEvaluator(key)->GetPlanarHeight(); };
    if (s.PassesKind == 3 && !s.SourceIsOffset)
        return levelOf(written) + s.RampHeightOffset;
    const auto prerequisiteSide = [&](CEntityKey frag) -> const EntityList& {
        const CEntityKey toolpath =
            GetEffectiveToolpathKey(*m_database, GetEvaluator(frag)->GetFrag());
        return m_headNorthwards ? m_adjacency->PreviousSet(toolpath)
                                : m_adjacency->NextSet(toolpath);
    };
    // Frags from an offset source get no extra step above their level.
    const double step = s.SourceIsOffset ? 0 : s.RampStep;
    EntityList adjacent(false);
    GetAdjacentFragsOfKey(!m_headNorthwards, chosen, adjacent);
    if (adjacent.IsEmpty()) {
        const EntityList empty(false);
        // Without adjacency data the empty list stands in, which leads to the chosen frag's own
        // level below.
        const EntityList& t = m_adjacency ? prerequisiteSide(chosen) : empty;
        if (t.IsEmpty())
            return levelOf(chosen) + s.RampHeightOffset + step;
        CEntityHolderR<CTessLinearBase> toolpath(m_database, t.Elements().front());
        // A neighbour with no passes, or with an empty first pass, has no point to read a level
        // from, so the frag's own level serves.
        if (toolpath->passes.empty() || toolpath->passes.front().count == 0)
            return levelOf(chosen) + s.RampHeightOffset + step;
        FGridC grid(toolpath->passes.front());
        // The first point of the first pass stands for the level of the whole neighbouring
        // toolpath.
        return FMsArray(toolpath->points).Point(GetGridPoint(grid, 0).PointIndex()).z;
    }
    const CEntityKey first = adjacent.Elements().front();
    // When the adjacent frag has no toolpath on its own far side, the height is built from the
    // written frag's level and the offsets. Otherwise the adjacent frag's level is used as it is,
    // with nothing added.
    if (prerequisiteSide(first).IsEmpty())
        return levelOf(written) + s.RampHeightOffset + step;
    return levelOf(first);
}

// p stays the key as chosen, while w becomes the frag really written. Comparisons with earlier
// choices need p; positions, leads and output need w.
void FragOrderer::OnFragChosen(CEntityKey p)
{
    const SLinkerSettings& s = *m_linker;
    const CFragQueriesHolder e = GetEvaluator(p);
    const CToolpathFrag& chosen = e->GetFrag();
    bool ramp = s.EnableZProfileRamp;
    if (chosen.toolpathType == kTypeTessToolpathHorizontalArea ||
        chosen.toolpathType == kTypeTessToolpathZImported) {
        // The first frag is measured by RampHeightOffset and later ones by LinkRampHeightOffset.
        // An offset that is not positive leaves no height to ramp from.
        const double offset = m_positionFrag ? s.LinkRampHeightOffset : s.RampHeightOffset;
        if (!(offset > 0))
            ramp = false;
    }
    const Cxyz<double> x = CurrentPosition();
    const CEntityKey eq =
        m_positionFrag
            ? GetEffectiveToolpathKey(*m_database, GetEvaluator(m_positionFrag)->GetFrag())
            : kNoEntity;
    CEntityKey w = p;
    // A closed frag can be entered anywhere, so it is restarted at the point nearest to the
    // current position. An open frag keeps its ends.
    if (chosen.closed) {
        double advance = IsAreaPassesKind(s.PassesKind) ? s.ProfileLinkAdvanceRound : 0;
        const FloatBox& box = chosen.box;
        // A frag whose box has no XY extent offers no way to advance along. The advance is also
        // dropped for the first frag and on a change of toolpath.
        const bool point = EqualFloats(box.xmin, box.xmax) && EqualFloats(box.ymin, box.ymax);
        if (point || m_positionFrag == kNoEntity ||
            GetEffectiveToolpathKey(*m_database, chosen) != eq)
            advance = 0;
        FragPosition pos = e->FindNearestFragPosition(x, false);
        if (advance != 0) {
            Cxyz<double> axis{0, 0, 1};
            pos = e->OffsetFragPosition(pos, advance, axis);
        }
        CEntityKey restarted = kNoEntity;
        CreateFragAtPosition(restarted, *m_database, p, pos);
        // If no restarted frag was made, the chosen one is written with its original start.
        if (restarted != kNoEntity)
            w = restarted;
    }
    OrderedFragEntry entry;
    // This is the default kind. The tests below may replace the entry, and the later test wins.
    entry.kind = ramp ? 5 : 2;
    if (m_positionFrag != kNoEntity) {
        const CFragQueriesHolder we = GetEvaluator(w);
        const CToolpathFrag& wf = we->GetFrag();
        const CToolpathFrag& gf = GetEvaluator(m_positionFrag)->GetFrag();
        const double stay = s.LinkMaxStayOnSurface;
        // Both sides are squared: a gap of 3 with a limit of 4 compares 9 with 16. The comparison
        // is strict, so a limit of 0 never keeps the tool on the surface.
        if (SquaredXY(x, FragEntryPoint(wf)) < stay * stay) {
            const CEntityKey ew = GetEffectiveToolpathKey(*m_database, wf);
            bool onSurface = true;
            // For kind 0 nearness is not enough: the new toolpath must be in the next set of the
            // previous one. For kind 9 it must be the same toolpath or in its group; other kinds
            // need only the distance.
            if (s.PassesKind == 0) {
                onSurface = m_adjacency && m_adjacency->NextSet(eq).Contains(ew);
            } else if (s.PassesKind == 9) {
                EntityList group(false);
                if (m_adjacency)
                    m_adjacency->GetGroupMembers(eq, group);
                onSurface = ew == eq || group.Contains(ew);
            }
            if (onSurface)
                entry = OrderedFragEntry{1};
        }
        const bool f = IsContinuous(gf, wf, p);
        // Comes after the stay-on-surface test, so a kind found here also replaces kind 1.
        if (gf.toolpathType == wf.toolpathType) {
            std::int32_t kind = 0;
            switch (wf.toolpathType) {
            case kTypeTessToolpathAreaClear:
            case kTypeTessToolpathCoreRoughing:
                kind = f ? 4 : 5;
                break;
            case kTypeTessToolpathZImported:
                // Without a ramp kind stays 0 and the entry set above stands; with one, the rule
                // for horizontal areas applies.
                if (!ramp)
                    break;
                [[fallthrough]];
            case kTypeTessToolpathHorizontalArea:
                kind = f ? 4 : (!(s.LinkRampHeightOffset > 0) && !s.SourceIsOffset ? 2 : 5);
                break;
            case kTypeTessToolpathMachineAlongCurve:
                kind = 2;
                break;
            default:
                break;
            }
            if (kind != 0)
                entry = OrderedFragEntry{kind};
        }
    }
    // Filled in only now, since each replacement of the entry above would have reset the height.
    if (entry.kind == 4 || entry.kind == 5)
        entry.height = RampHeight(p, w);
    // Kind 1 arises only with a previous frag, so m_positionFrag is valid here. The call either
    // turns the entry into kind 3 or leaves it, and may hand back a restarted frag.
    if (entry.kind == 1)
        w = AddSurfaceRamp(w, m_positionFrag, entry);
    else if (entry.kind == 5 && !s.ProfileRampStyleIs0)
        FindHelixStart(w);
    // Needs the final w, and must run before the push: it fills the entry that is then copied, and
    // an empty m_sequence tells it that this is the first frag.
    WriteLeadPieces(w, entry);
    m_outputFrags.Add(w);
    m_sequence.push_back(entry);
    // The two keys differ when the frag was restarted: p serves the next distance test in
    // IsContinuous, w the next exit point and toolpath comparison.
    m_lastChosenOutput = p;
    m_positionFrag = w;
    m_positionPoint = FragExitPoint(GetEvaluator(w)->GetFrag());
}

// The lead-in belongs to this entry, but the lead-out of this frag is known before the entry that
// carries it exists. It waits in m_pendingLeadFrag until a later call stores it.
void FragOrderer::WriteLeadPieces(CEntityKey w, OrderedFragEntry& entry)
{
    const SLinkerSettings& s = *m_linker;
    const CFragQueriesHolder we = GetEvaluator(w);
    const CToolpathFrag& wf = we->GetFrag();
    bool closedPass = false;
    {
        // The block ends the holder on the toolpath before new frags of that toolpath are created.
        CEntityHolderR<CTessLinearBase> toolpath(m_database, wf.toolpathKey);
        closedPass =
            wf.passIndex < toolpath->passes.size() && toolpath->passes[wf.passIndex].closed;
    }
    // Only open frags get leads taken from the rest of their pass. Under PassesKind 8 the pass
    // itself must be closed, whatever the toolpath type.
    const bool leads =
        !wf.closed && (s.PassesKind == 8 ? closedPass : IsAreaClearOrCore(wf.toolpathType));
    if (leads) {
        const std::optional<SPassLeadEnds> ends = FindPassLeadEnds(
            *m_database, wf, s.LinkVerticalLeadInRadius, s.LinkVerticalLeadOutRadius);
        if (!m_sequence.empty())
            entry.leadOutFrag = m_pendingLeadFrag;
        // The earlier frag's lead-out has already been handed over above. Clearing the pending key
        // keeps it from being given out a second time.
        if (!ends) {
            entry.leadInFrag = kNoEntity;
            m_pendingLeadFrag = kNoEntity;
            return;
        }
        const SPassLeadEnds& pe = *ends;
        const bool a = pe.endBeforeK;
        const bool b = pe.nBeforeStart;
        const bool c = pe.startBeforeEnd;
        // Example on a closed pass of length 100 with a frag from 20 to 60: leads of 10 and 30 put
        // k at 70 and n at 90, so a and c hold, b does not, and k lies before n. Then v equals c
        // and one piece from n to k is made. With a lead-in of 35, k is at 95, past n: the leads
        // overlap and two separate pieces are made.
        const bool v = a && b ? !c : (a != b ? pe.kBeforeN : !pe.kBeforeN);
        CEntityKey piece = kNoEntity;
        if (v == c) {
            CreateFragOfToolpath(piece, *m_database, wf.toolpathKey, wf.passIndex, false, pe.n,
                                 false, pe.k, false, wf.reversed, a || b || c);
            entry.leadInFrag = piece;
            // One piece serves twice, as this entry's lead-in and as the pending lead-out.
            m_pendingLeadFrag = piece;
        } else {
            // Start and end are stored in pass order, so a reversed frag is entered at its end and
            // left at its start.
            const FragPosition entryPos = wf.reversed ? wf.end : wf.start;
            const FragPosition exitPos = wf.reversed ? wf.start : wf.end;
            // Start and end of the piece are the same position: the entry here, and the exit for
            // the pending piece below.
            CreateFragOfToolpath(piece, *m_database, wf.toolpathKey, wf.passIndex, false, entryPos,
                                 false, entryPos, true, wf.reversed, true);
            entry.leadInFrag = piece;
            CEntityKey pending = kNoEntity;
            CreateFragOfToolpath(pending, *m_database, wf.toolpathKey, wf.passIndex, false, exitPos,
                                 false, exitPos, true, wf.reversed, true);
            m_pendingLeadFrag = pending;
        }
        return;
    }
    if (s.PassesKind == 8) {
        entry.leadOutFrag = m_pendingLeadFrag;
        // A closed frag serves as its own lead-in. Nothing is left pending after it, so the next
        // entry gets no lead-out from here.
        entry.leadInFrag = wf.closed ? w : kNoEntity;
        m_pendingLeadFrag = kNoEntity;
    } else if (IsAreaClearOrCore(wf.toolpathType) && wf.closed) {
        entry.leadOutFrag = m_pendingLeadFrag;
        entry.leadInFrag = w;
        m_pendingLeadFrag = kNoEntity;
    }
}

// Returns the frag to write. When the settings rule a ramp out, w comes back and the entry keeps
// its kind.
CEntityKey FragOrderer::AddSurfaceRamp(CEntityKey w, CEntityKey q, OrderedFragEntry& entry)
{
    const SLinkerSettings& s = *m_linker;
    const CFragQueriesHolder e = GetEvaluator(w);
    const CFragQueriesHolder qe = GetEvaluator(q);
    const CToolpathFrag& wf = e->GetFrag();
    const CToolpathFrag& qf = qe->GetFrag();
    // A ramp angle difference of 100 % or more leaves no slope to ramp down.
    if ((qf.toolpathKey == wf.toolpathKey && s.SurfaceRampExludeSameLevel) ||
        !s.SurfaceRampStyleIs1 || !(s.SurfaceRampTanAngle > 0))
        return w;
    // The ramp length, used for both trimmed pieces. It stays 0 for an open w, and PieceOf then
    // gives none for either.
    double h = 0;
    CEntityKey restarted = w;
    if (wf.closed) {
        FragPosition best = e->GetFragStartPosition();
        const Cxyz<double> from = FragExitPoint(qf);
        if (s.PassesKind != 0) {
            double u = s.SurfaceRampLength;
            if (!(u > 0)) {
                const FragPosition nearest = e->FindNearestFragPosition(from, false);
                // Without a set length the search reaches as far as a ramp of the given slope
                // needs: a distance of 2 at a tangent of 0.1 gives 20. The early return above has
                // ruled out a tangent of 0.
                u = Distance3D(from, nearest.point) / s.SurfaceRampTanAngle;
            }
            const std::int32_t steps = std::max(s.SurfaceRampSteps, 1);
            const double step = u / steps;
            // Lies below any cosine, so the first sample is taken even when it scores -1 for want
            // of a direction.
            double bestCosine = -2;
            double walked = 0;
            FragPosition t = e->GetFragStartPosition();
            // Looks for the start where the cut runs on most nearly in line with the move from the
            // previous exit. The first sample that reaches SurfaceRampCosAngle ends the search;
            // otherwise the best one seen is kept.
            for (std::int32_t i = 0; i <= steps; ++i) {
                const Cxyz<double> dir = e->EvaluateFragPosition(t, true);
                const Cxyz<double> to{t.point.x - from.x, t.point.y - from.y, t.point.z - from.z};
                const double dl = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
                const double tl = std::sqrt(to.x * to.x + to.y * to.y + to.z * to.z);
                const double cosine = dl > 0 && tl > 0
                                          ? (dir.x * to.x + dir.y * to.y + dir.z * to.z) / (dl * tl)
                                          : -1;
                if (cosine > bestCosine) {
                    bestCosine = cosine;
                    best = t;
                    h = walked;
                }
                if (cosine >= s.SurfaceRampCosAngle || walked > u)
                    break;
                double left = step;
                Cxyz<double> axis;
                const FragPosition next = e->OffsetFragPosition(t, left, axis);
                if (left == step)
                    break;  // the step moved nothing
                // Counts only what was really moved: a step of 2 that leaves 0.5 adds 1.5.
                walked += step - left;
                t = next;
            }
        } else {
            // With reversed waterline order the next level lies above: the
            // ramp length is that of the height difference either way.
            const double c = s.SurfaceRampCosAngle;
            const double dz = std::abs(qe->GetPlanarHeight() - e->GetPlanarHeight());
            // The root is the tangent of the angle whose cosine is c: for c = 0.8 it is 0.75, so a
            // height difference of 3 gives a length of 4. Outside 0 to 1 there is no usable slope,
            // and h = 0 also avoids dividing by zero.
            h = c > 0 && c < 1 ? dz / std::sqrt((1 - c * c) / (c * c)) : 0;
            double left = h;
            Cxyz<double> axis;
            best = e->OffsetFragPosition(e->GetFragStartPosition(), left, axis);
        }
        CEntityKey out = kNoEntity;
        CreateFragAtPosition(out, *m_database, w, best);
        if (out != kNoEntity)
            restarted = out;
    }
    entry = OrderedFragEntry{3};
    // The previous closed frag gives its first h and the new one its last h, counted in walking
    // order. An open frag gives no piece.
    entry.trimmedPrevious = qf.closed ? PieceOf(*m_database, q, *qe.Get(), h, true) : kNoEntity;
    entry.previous = q;
    // The restarted frag may be a new entity, so it needs its own evaluator rather than e.
    const CFragQueriesHolder re = GetEvaluator(restarted);
    entry.trimmedNext =
        re->GetFrag().closed ? PieceOf(*m_database, restarted, *re.Get(), h, false) : kNoEntity;
    entry.next = restarted;
    return restarted;
}

// Walks a closed frag in even steps until a circle of the helix radius fits beside it, and
// restarts the frag there. If no sample is clear, key is left as it was.
void FragOrderer::FindHelixStart(CEntityKey& key) const
{
    const SLinkerSettings& s = *m_linker;
    const CFragQueriesHolder e = GetEvaluator(key);
    if (!(s.HelixDiameter > 0) || !e->GetFrag().closed)
        return;
    const CEntityKey toolpath = GetEffectiveToolpathKey(*m_database, e->GetFrag());
    const double r = s.HelixDiameter / 2;
    const double length = e->GetFragLength();
    const double step = length / std::max(s.FragSampleCount, 1);
    // A frag without length has nothing to sample.
    if (!(step > 0))
        return;
    const CPassBoundaries boundaries(*m_database, toolpath);
    FragPosition position = e->GetFragStartPosition();
    double walked = 0;
    for (;;) {
        const Cxyz<double> direction = e->EvaluateFragPosition(position, true);
        const SLeadSide side =
            ChooseLeadSide(boundaries, s.SideTolerance, position.point, direction, r);
        if (side.clear) {
            // At the first sample the frag already starts in the right place, so no copy is made.
            if (walked > 0) {
                CEntityKey out = kNoEntity;
                CreateFragAtPosition(out, *m_database, key, position);
                if (out != kNoEntity)
                    key = out;
            }
            return;
        }
        double left = step;
        Cxyz<double> axis;
        const FragPosition next = e->OffsetFragPosition(position, left, axis);
        walked += step - left;
        // Ends after a full round or when a step falls short. A length of 100 with 10 samples
        // tests 0, 10 and so on up to 90, and stops at 100, which is the start again.
        if (left != 0 || walked >= length)
            return;
        position = next;
    }
}
