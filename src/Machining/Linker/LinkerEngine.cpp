/*
 * Joins an ordered list of toolpath frags into continuous motion by choosing, for each consecutive
 * pair, a link that follows its ordering record. Prepare must run first: it resets the running
 * state, groups frags by toolpath and, for level passes, builds the level table and the height
 * regions that link moves consult. LinkFrag is then called frag by frag; it holds one frag back in
 * m_pending, and the link to the next frag decides when that one is written. LinkNextFrag sends a
 * record to a pair link, a surface or ramp link, or LinkDirect, which falls back to a pair link
 * when no move along the surface is usable. Skipped frags leave m_pending alone, so the next link
 * starts from the last frag that was accepted.
 */
#include "Machining/Linker/LinkerEngine.h"

#include <algorithm>
#include <cmath>

#include "Core/LiveWorkUnit.h"
#include "Core/Quaternion.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Machining/BoxSet/EvaBoxSet.h"
#include "Machining/FragOrder/LinkMoveLinker.h"
#include "Machining/FragOrder/LinkMovementConnect.h"
#include "Machining/Linker/EvaFragAdjacency.h"
#include "Machining/Linker/LinkMovementWriter.h"
#include "Machining/ToolBoxSet/SampleSpacing.h"
#include "Machining/ToolBoxSet/ToolBoxSetKinds.h"
#include "Machining/Toolpath/FragQueries.h"
#include "Machining/Toolpath/PipeThinToolpath.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessGeometryBase.h"
#include "Tessellation/TessLinear.h"
#include "Tessellation/TessToolpathKinds.h"

namespace {
constexpr Quaternion kIdentity{0, 0, 0, 1};

// Every field but the kind keeps its default, so turning a record into another kind this way also
// drops its heights and lead frags.
OrderedFragEntry RecordOfKind(std::int32_t kind)
{
    OrderedFragEntry record;
    record.kind = kind;
    return record;
}

}  // namespace

// Pairs each toolpath's own level with the level it is cut down from. With levels 30, 20 and 10,
// each following the one above, the previous heights are 30, 30 and 20; the topmost has no
// predecessor and takes the top height itself. A null adjacency gives every level the top height.
SLevelTable BuildLevelTable(CEntityDatabase& database, const EntityList& toolpaths,
                            const EvaFragAdjacency* adjacency)
{
    SLevelTable table;
    const auto levelOf = [&](CEntityKey key) {
        CEntityHolderR<CTessToolpathHorizontalArea> toolpath(&database, key);
        return static_cast<float>(toolpath->points.offset);
    };
    // The flag lets the first level set the top whatever its sign: levels -5 and -10 give -5, with
    // no reliance on the table's initial value.
    bool first = true;
    for (const CEntityKey key : toolpaths.Elements()) {
        const float h = levelOf(key);
        if (first || table.topHeight < h)
            table.topHeight = h;
        first = false;
    }
    // A second pass is needed because the fallback for a level without a predecessor is the top
    // height, known only once all levels have been read.
    for (const CEntityKey key : toolpaths.Elements()) {
        SLevelEntry entry;
        entry.levelHeight = levelOf(key);
        EntityList previous(false);
        if (adjacency)
            adjacency->GetPrevious(key, previous);
        // Where several toolpaths precede this one, the first listed supplies the height.
        entry.previousHeight =
            previous.IsEmpty() ? table.topHeight : levelOf(previous.Elements().front());
        CEntityKey evaluated = key;
        Quaternion identity = kIdentity;
        entry.boxSet.Assign(CreateEvaluator(database, evaluated, identity, 0));
        entry.toolpath = key;
        table.levels.push_back(std::move(entry));
    }
    // Lowest previous height first: in the 30, 20, 10 example level 10 leads with 20, and the two
    // levels at 30 follow in unspecified order, as std::sort does not keep ties in place.
    std::sort(table.levels.begin(), table.levels.end(),
              [](const SLevelEntry& a, const SLevelEntry& b) {
                  return a.previousHeight < b.previousHeight;
              });
    // Filled after the sort so that a key's index here is also its index in levels;
    // LevelHeightAbove depends on that match.
    for (const SLevelEntry& entry : table.levels)
        table.orderedKeys.Add(entry.toolpath);
    return table;
}

// Host, settings and context are kept as pointers, not copied, so all three must outlive the
// engine.
CLinkerEngine::CLinkerEngine(ILinkerEngineHost& host, const SLinkerSettings& settings,
                             const SLinkerContext& context)
    : m_host(&host), m_settings(&settings), m_context(&context), m_passesBox(EmptyFloatRange())
{
}

CLinkerEngine::~CLinkerEngine() = default;

bool CLinkerEngine::IsRoughingKind(std::int32_t passesKind)
{
    return IsRoughingPassesKind(passesKind);
}

// --- set-up ---

void CLinkerEngine::Prepare(const EntityList& frags, EvaFragAdjacency* adjacency)
{
    // Everything carried from one frag to the next is reset here, so a second Prepare starts a new
    // job with nothing left of the last one.
    m_frags = frags;
    m_frags.SetSorted(false);
    m_adjacency = adjacency;
    m_pending = kNoEntity;
    m_previousLink = OrderedFragEntry{0};
    m_carried = kNoEntity;
    m_previousLinked = false;
    m_linkedLength = 0;
    m_pendingCount = 0;
    m_batch.Clear();
    m_retired.Clear();
    m_rampGroup.Clear();
    m_toolpathFrags.clear();
    m_toolpathFragsLeft.clear();
    m_levels = SLevelTable{};
    m_regions = LevelRegionList{};
    m_linkedCuts.clear();
    m_levelCuts.clear();
    m_baseHeight = m_host->MoveLinker().SurfacesBoxSet().baseZ;

    // These keys are the effective toolpath keys, while MergeToolpathExtents reads the key stored
    // in the frag itself; the two need not be equal.
    m_toolpathKeys = CollectToolpathKeys(m_frags);
    m_passesBox = EmptyFloatRange();
    MergeToolpathExtents();
    // For other kinds the level table, regions and frag groups stay empty. LevelHeightAbove then
    // answers with the frag's own height, and RegionsForMoves and LevelCuts answer null.
    if (!IsLevelPassesKind(m_settings->PassesKind))
        return;
    GroupFragsByToolpath();
    m_levels = BuildLevelTable(Database(), m_toolpathKeys, adjacency);
    m_regions.defaultHeight = m_levels.topHeight;
    // The trim block can raise the default height but not lower it: a top level of 20 with a block
    // top of 25 gives 25, with a block top of 15 it stays 20.
    if (m_settings->TrimBoundariesKey != kNoEntity)
        m_regions.defaultHeight = static_cast<float>(
            std::max(static_cast<double>(m_regions.defaultHeight), m_settings->TrimBlockTop));
    // Core roughing trims its passes to the boundaries grown by the trim
    // offset, and its pockets' outlines with them: the passes left inside
    // stop short of the outline, and the block stands on under the cutter
    // there. The other kinds cut along their pockets' outlines.
    const bool sweeps = m_settings->PassesKind == PassesKind::CoreRoughing;
    m_regions.footprint = sweeps ? m_host->MoveLinker().MachiningCutter().radius : 0;
    // Regions borrow raw pointers to the box sets owned by the level entries. The level vector
    // must therefore not be cleared or have its entries replaced while m_regions is in use. Each
    // region spans from its own level up to the previous one.
    for (SLevelEntry& entry : m_levels.levels) {
        LevelRegion region;
        region.boundary = entry.boxSet.Get();
        region.xmin = region.boundary->region.xmin;
        region.xmax = region.boundary->region.xmax;
        region.ymin = region.boundary->region.ymin;
        region.ymax = region.boundary->region.ymax;
        region.low = entry.levelHeight;
        region.high = entry.previousHeight;
        const auto frags = m_toolpathFrags.find(entry.toolpath);
        // A toolpath without grouped frags gets no swept area, and its region keeps the default
        // for that field.
        if (sweeps && frags != m_toolpathFrags.end() && !frags->second.IsEmpty()) {
            entry.swept.Assign(FlatPassesOf(frags->second));
            region.swept = entry.swept.Get();
        }
        m_regions.regions.push_back(region);
    }
    // One empty slot per level, in the order of the sorted table; LevelCuts fills them on demand.
    m_levelCuts.resize(m_levels.levels.size());
}

// Gives the passes already linked on one level, built at the first request that finds any and then
// kept for later calls. Null means the index is out of range or nothing was recorded there; that
// answer is not stored, so a later call searches again. Cuts are recorded only for level passes
// with a protected box set, see LinkFrag.
ToolBoxSet* CLinkerEngine::LevelCuts(std::size_t index)
{
    if (index >= m_levelCuts.size())
        return nullptr;
    std::unique_ptr<EvaToolBoxFrags>& cuts = m_levelCuts[index];
    if (!cuts) {
        const CEntityKey toolpath = m_levels.levels[index].toolpath;
        EntityList keys(false);
        for (const SLinkedCut& cut : m_linkedCuts)
            if (cut.toolpath == toolpath)
                keys.Add(cut.frag);
        if (keys.IsEmpty())
            return nullptr;
        cuts = FlatPassesOf(keys);
    }
    return cuts.get();
}

// Serves two uses: Prepare passes all frags of a toolpath for the swept area, LevelCuts only those
// linked so far.
std::unique_ptr<EvaToolBoxFrags> CLinkerEngine::FlatPassesOf(const EntityList& frags)
{
    auto passes = std::make_unique<EvaToolBoxFrags>(Database(), frags, kIdentity, 0);
    passes->BuildToolBoxSetRoundEverything(true, -1.0f, 1.0f);
    return passes;
}

EntityList CLinkerEngine::CollectToolpathKeys(const EntityList& frags) const
{
    EntityList keys(false);
    for (const CEntityKey key : frags.Elements()) {
        CEntityHolderR<CToolpathFrag> frag(&Database(), key);
        keys.Add(GetEffectiveToolpathKey(Database(), *frag.Get()));
    }
    keys.SetSorted(true);
    return keys;
}

void CLinkerEngine::MergeToolpathExtents()
{
    for (const CEntityKey key : m_frags.Elements()) {
        CEntityKey toolpathKey = kNoEntity;
        {
            // The inner scope closes the frag's holder before the toolpath is opened, so the two
            // are not held together.
            CEntityHolderR<CToolpathFrag> frag(&Database(), key);
            toolpathKey = frag->toolpathKey;
        }
        CEntityHolderR<CTessToolpath> toolpath(&Database(), toolpathKey);
        m_passesBox.Merge(toolpath->box);
    }
}

void CLinkerEngine::GroupFragsByToolpath()
{
    for (const CEntityKey key : m_frags.Elements()) {
        CEntityHolderR<CToolpathFrag> frag(&Database(), key);
        m_toolpathFrags[GetEffectiveToolpathKey(Database(), *frag.Get())].Add(key);
    }
    // Starts as a full copy of the groups; CollectToolpathFrags reads the first map, not this one.
    m_toolpathFragsLeft = m_toolpathFrags;
}

void CLinkerEngine::CollectToolpathFrags(CEntityKey frag, EntityList& out) const
{
    CEntityHolderR<CToolpathFrag> held(&Database(), frag);
    const auto found = m_toolpathFrags.find(GetEffectiveToolpathKey(Database(), *held));
    if (found == m_toolpathFrags.end())
        return;
    for (const CEntityKey key : found->second.Elements())
        out.Add(key);
}

// The height from which material over this frag's level is cut, taken from the level table. A
// toolpath that is not in the table, as for any kind without levels, yields the frag's own planar
// height.
double CLinkerEngine::LevelHeightAbove(const CFragQueries& frag) const
{
    const CEntityKey toolpath = GetEffectiveToolpathKey(Database(), frag.GetFrag());
    const std::int64_t index = m_levels.orderedKeys.IndexOf(toolpath);
    if (index < 0)
        return frag.GetPlanarHeight();
    return m_levels.levels[static_cast<std::size_t>(index)].previousHeight;
}

const LevelRegionList* CLinkerEngine::RegionsForMoves() const
{
    if (m_regions.regions.empty())
        return nullptr;
    // Horizontal area passes not made from an offset source get no regions for their moves,
    // although Prepare has built them.
    if (m_settings->PassesKind == PassesKind::HorizontalArea && !m_settings->SourceIsOffset)
        return nullptr;
    return &m_regions;
}

// --- per-frag step ---

bool CLinkerEngine::InaccessibleByArea(const CFragQueries& frag)
{
    // An undeclared limit (-1) or a frag without an area diameter (-1) says
    // nothing about reach: comparing them would mark every such frag. An
    // open pass of a core roughing is entered by its leads, from past the
    // boundary where the block ends, and is never ramped into: the room for
    // a ramp says nothing of it, and a small one left out would leave its
    // sliver of the level standing without a word.
    if (m_settings->PassesKind == PassesKind::CoreRoughing && OpenForLinking(frag))
        return false;
    // The limit itself counts as too small: with a limit of 10, a diameter of 10 is inaccessible
    // and 10.5 is not.
    const double m = m_context->MinProfileDiameter;
    const double d = frag.GetFragAreaDiameter();
    return m >= 0 && d >= 0 && d <= m;
}

// Takes the next frag in order and the record describing the link that leads to it. The frag is
// either skipped with a record of why, linked to the pending frag, or entered as the first one. On
// success it updates the pending frag and the carried lead for the following call.
void CLinkerEngine::LinkFrag(CEntityKey p, const OrderedFragEntry& link, LiveWorkUnit& unit)
{
    // A record without a frag only becomes the previous link; the pending frag and the carried
    // lead stay as they are.
    if (p == kNoEntity) {
        m_previousLink = link;
        return;
    }
    CFragQueriesHolder frag(Database(), p, kIdentity, 0);
    // The size test keeps a job with a single toolpath from losing its only level. The groups are
    // filled by Prepare for level passes alone, so other kinds do not get past it.
    if (IsRoughingKind() && m_settings->ExcludeFirstLevel && m_toolpathFrags.size() > 1 &&
        m_adjacency) {
        const CEntityKey t = GetEffectiveToolpathKey(Database(), frag->GetFrag());
        if (m_adjacency->FirstPreviousChainAvoids(t, m_toolpathKeys) &&
            !m_adjacency->NoLaterIn(t, m_toolpathKeys)) {
            SkipFrag(*frag.Get(), link);
            return;
        }
    }
    const double m = m_context->MinProfileDiameter;
    // Callers must return straight after this. Since m_pending is not touched, the following frag
    // is linked from the same place as this one would have been.
    const auto inaccessible = [&](double span) {
        m_host->RecordInaccessibleFrag(p, span);
        SkipFrag(*frag.Get(), link);
    };
    if (link.kind == kKindRamp && InaccessibleByArea(*frag.Get())) {
        inaccessible(frag->GetFragAreaDiameter());
        return;
    }
    // Waterline passes are judged by the frag's overall diameter rather than its area diameter,
    // and whatever the link kind.
    if (m_settings->PassesKind == PassesKind::Waterline && m >= 0) {
        const double d = frag->GetDiameter();
        if (d >= 0 && d <= m) {
            inaccessible(d);
            return;
        }
    }

    CEntityKey answer = kNoEntity;
    if (m_pending != kNoEntity) {
        OrderedFragEntry entry = link;
        // The frag before this one in the order was skipped, so the record describes a link from a
        // cut that is not made. The lead-out saved by SkipFrag stands in for its own, and kinds
        // that depend on the neighbouring cut are replaced.
        if (!m_previousLinked) {
            entry.leadOutFrag = m_carried;
            if (link.kind == kKindSurfaceRamp)
                entry = RecordOfKind(kKindFragPair);
            // A surface link becomes a ramp, and the area test has to be made here because the
            // earlier one looked only at records that were ramps from the start. Both tests read
            // link.kind, so a surface ramp just turned into a pair link is not changed again.
            if (link.kind == kKindSurface) {
                entry = RecordOfKind(kKindRamp);
                if (InaccessibleByArea(*frag.Get())) {
                    inaccessible(frag->GetFragAreaDiameter());
                    return;
                }
            }
        }
        answer = LinkNextFrag(m_pending, p, entry, unit);
    } else {
        // Ramps were tested above; here the other kinds are, since a roughing frag that comes
        // first may still be entered by a ramp below.
        if (IsRoughingKind() && link.kind != kKindRamp && InaccessibleByArea(*frag.Get())) {
            inaccessible(frag->GetFragAreaDiameter());
            return;
        }
        m_pending = p;
        const std::int32_t type = frag->GetFrag().toolpathType;
        // A first frag is ramped into when its record asks for it. Otherwise it is entered without
        // a ramp if profile ramps are off, or if it is a horizontal area or imported Z pass and
        // the ramp height offset is not positive. A waterline frag with profile ramps on is thus
        // ramped into even at offset 0.
        if (link.kind == kKindRamp) {
            answer = RampIntoFirstFrag(p, link, unit);
        } else if (((type == kTypeTessToolpathHorizontalArea ||
                     type == kTypeTessToolpathZImported) &&
                    m_settings->RampHeightOffset <= 0) ||
                   !m_settings->EnableZProfileRamp) {
            answer = LinkFirstFrag(p, link, unit);
        } else {
            // Only the height passes to the new record; its lead frags stay at their defaults.
            OrderedFragEntry ramp = RecordOfKind(kKindRamp);
            ramp.height = link.height;
            answer = RampIntoFirstFrag(p, ramp, unit);
        }
    }
    m_pending = answer;
    if (m_host->MoveLinker().ProtectedBoxSet() && IsLevelPassesKind(m_settings->PassesKind))
        m_linkedCuts.push_back({frag->GetFrag().GetKey(),
                                GetEffectiveToolpathKey(Database(), frag->GetFrag()),
                                frag->GetFrag().box, nullptr});
    RetireFrag(*frag.Get());
    m_previousLinked = true;
    m_previousLink = link;
    // The lead-in of the link just made is carried; if the next frag is skipped, SkipFrag may put
    // that record's lead-out in its place.
    m_carried = link.leadInFrag;
}

// Keeps the lead-out that belongs to the last linked cut across a run of skipped frags. If A is
// linked and B and C are skipped, B's record supplies the lead-out; C's is ignored because
// m_previousLinked is already false, and D then receives B's.
void CLinkerEngine::SkipFrag(const CFragQueries& frag, const OrderedFragEntry& link)
{
    RetireFrag(frag);
    if (m_previousLinked && link.leadOutFrag != m_carried)
        m_carried = link.leadOutFrag;
    m_previousLinked = false;
    m_previousLink = link;
}

// --- dispatch and direct links ---

CEntityKey CLinkerEngine::LinkNextFrag(CEntityKey pending, CEntityKey next,
                                       const OrderedFragEntry& link, LiveWorkUnit& unit)
{
    LiveWorkUnit child(unit, 1.0f);
    m_lastNextLink = link;
    switch (link.kind) {
    case kKindFragPair:
        return LinkFragPair(pending, next, link, true, child);
    case kKindSurface:
    case kKindRamp:
        return LinkBySurfaceOrRamp(pending, next, link, child);
    default:
        return LinkDirect(pending, next, link, child);
    }
}

// Writes the pending frag, then a link from its end to the start of the next, and returns next as
// the new pending frag without writing it.
CEntityKey CLinkerEngine::LinkDirect(CEntityKey pending, CEntityKey next,
                                     const OrderedFragEntry& link, LiveWorkUnit& unit)
{
    CFragQueriesHolder from(Database(), pending, kIdentity, 0);
    CFragQueriesHolder to(Database(), next, kIdentity, 0);
    // The pending cut must go out before any link piece, or the motion would be out of order. It
    // is also written when the ends meet and no link is needed.
    EmitFrag(pending, unit);
    const Cxyz<double> x = from->GetFragEndPosition().point;
    const Cxyz<double> y = to->GetFragStartPosition().point;
    if (x == y)
        return next;
    OrderedFragEntry style = link;
    if (style.kind == kKindSurfaceRamp) {
        // A surface ramp follows the two cuts it joins; a record that does
        // not name them joins these two.
        if (style.previous == kNoEntity)
            style.previous = pending;
        if (style.next == kNoEntity)
            style.next = next;
    }
    // Only a surface ramp may leave the direct path by a tolerance; other styles get 0.
    const double deviation =
        style.kind == kKindSurfaceRamp ? m_settings->SurfaceRampMaxDeviation : 0;
    std::unique_ptr<CLinkMovementConnect> m1 =
        MakeMovement(style, deviation, m_settings->LinkAllowWandering);
    m1->BuildLink(x, y, true);
    CPipeThinToolpath toolpath = MakeToolpath(
        style.kind == kKindSurfaceRamp ? SurfaceRampThinning() : m_context->secondThinning);
    const OrderedFragEntry plain = RecordOfKind(kKindPlainLink);
    // A link that climbs too far is compared with a plain one, which replaces it only when both
    // lower and shorter. A rise of 12 over 80 loses to 5 over 60, but stays against 5 over 90.
    if (style.kind != kKindPlainLink &&
        m1->LargestRaise() > m_context->SurfaceRampMaxVerticalChange) {
        std::unique_ptr<CLinkMovementConnect> m2 =
            MakeMovement(plain, 0, m_settings->LinkAllowWandering);
        m2->BuildLink(x, y, true);
        if (m1->LargestRaise() > m2->LargestRaise() && m1->LinkLength() > m2->LinkLength()) {
            // Clearing makes the later check on m1 fail, so the two moves cannot both be appended.
            // If the plain one is then unusable, the toolpath stays empty and the pair link takes
            // over.
            m1->clear();
            if (m2->LinkLength() > 0 && !m2->LinkGoesThroughStock())
                AppendWholeMovement(toolpath, *m2);
        }
    }
    // A link that stays down is lifted over the model alone: where it would
    // go through the stock an earlier plan left, the pair's link is taken
    // instead, as where no link along the surface is made.
    if (!m1->empty() && m1->LinkLength() > 0 && !m1->LinkGoesThroughStock())
        AppendWholeMovement(toolpath, *m1);
    if (toolpath.passes.empty()) {
        CEntityKey current = pending;
        // The pending frag has already been written here, and the call passes false where
        // LinkNextFrag passes true.
        return LinkFragPair(current, next, RecordOfKind(kKindFragPair), false, unit);
    }
    EmitLinkPieces(toolpath, kTypeTessToolpathRampDown, unit);
    return next;
}

// The greatest height a plain link between the two points reaches, found by building a probe
// movement that is measured and discarded. Equal points need no move and return their own height.
double CLinkerEngine::ClearingHeight(const Cxyz<double>& p, const Cxyz<double>& q)
{
    if (p == q)
        return p.z;
    const OrderedFragEntry style = RecordOfKind(kKindPlainLink);
    std::unique_ptr<CLinkMovementConnect> probe = MakeProbe(style);
    probe->BuildLink(p, q, true);
    return probe->TopHeight();
}

void CLinkerEngine::AddOutputFrags(const EntityList& keys, LiveWorkUnit& unit)
{
    for (const CEntityKey key : keys.Elements()) {
        if (key != kNoEntity)
            EmitFrag(key, unit);
        unit.SetProgress(1.0f);
    }
}

// --- link moves and intermediate toolpaths ---

std::unique_ptr<CLinkMovementConnect> CLinkerEngine::MakeMovement(const OrderedFragEntry& style,
                                                                  double deviation, bool wander)
{
    const SLinkerSettings& s = *m_settings;
    CLinkMovementConnect::SSettings settings;
    settings.clearSurfaceWithin = s.LinkClearSurfaceWithin;
    settings.minArcAngle = s.LinkMinArcAngle;
    settings.smoothBlend = s.LinkSurfaceRampSmooth;
    settings.directPathTolerance = deviation;
    settings.trimMinOverlapDiff = s.LinkTrimMinOverlapDiff;
    settings.smoothingRadius = s.LinkSmoothingRadius;
    settings.minSmoothingAngle = s.LinkMinSmoothingAngle;
    settings.minThinningTolerance = s.LinkMinThinningTolerance;
    settings.wanderMidpoints = wander;
    settings.wanderInitialOffset = s.LinkWanderInitialOffset;
    settings.wanderRatios = {s.LinkWanderDistanceRatioLo, s.LinkWanderDistanceRatioHi};
    // Wandering moves may drop to the bottom of the merged toolpath boxes; with no box merged, the
    // base height of the surfaces is used.
    settings.wanderDropHeight = m_passesBox.count > 0 ? m_passesBox.zmin : m_baseHeight;
    ILinkMoveLinker& linker = m_host->MoveLinker();
    // The movement receives the address of style, so callers keep the record in a local declared
    // before the movement, which outlives it.
    return std::make_unique<CLinkMovementConnect>(linker, RegionsForMoves(), &linker.SpacingTest(),
                                                  m_context->firstHeight, m_context->secondHeight,
                                                  &style, settings);
}

// Unlike MakeMovement, this uses the clearance choice in place of the context's first height, and
// none of the smoothing or wander settings.
std::unique_ptr<CLinkMovementConnect> CLinkerEngine::MakeProbe(const OrderedFragEntry& style)
{
    ILinkMoveLinker& linker = m_host->MoveLinker();
    return std::make_unique<CLinkMovementConnect>(linker, RegionsForMoves(), &linker.SpacingTest(),
                                                  kChoiceClearance, m_context->secondHeight, &style,
                                                  m_baseHeight, -1.0, true);
}

SThinningBlock CLinkerEngine::SurfaceRampThinning() const
{
    // The ramp feeds along the model with pieces already as deep as the
    // links' chord tolerance: its thinning may take only what the machining
    // tolerance leaves, or the chords it makes cut in by both.
    SThinningBlock block = m_context->secondThinning;
    const double chord = m_host->MoveLinker().SpacingTest().chordTolerance;
    const double tolerance = m_context->StepMachTolerance;
    // With a machining tolerance of 0.03 and a chord tolerance of 0.01, at most 0.02 is left for
    // thinning; a chord as large as the tolerance leaves 0. The block's own value stands if it is
    // smaller, or if either tolerance is not positive.
    if (chord > 0 && tolerance > 0)
        block.values[0] = std::min(block.values[0], std::max(0.0, tolerance - chord));
    return block;
}

// Unpacks the thinning block by position, so the order of its values matters: tolerance, minimum
// cosine, a third value, maximum length. SurfaceRampThinning relies on the tolerance being the
// first.
CPipeThinToolpath CLinkerEngine::MakeToolpath(const SThinningBlock& block) const
{
    CPipeThinSettings settings;
    settings.mode = block.mode;
    settings.tolerance = block.values[0];
    settings.minCosine = block.values[1];
    settings.value3 = block.values[2];
    settings.maxLength = block.values[3];
    settings.snapToPieceEnds = block.flag;
    settings.cornerCosine = block.scale;
    settings.turnLimit = block.last;
    return CPipeThinToolpath(settings, settings);
}
