/*
 * Turns the input frags into the ordered list that linking starts from, placing reversed copies
 * where a frag must run the other way. ReadInputPasses drives it: it prepares outputs, opens the
 * adjacency, lets MakeFragListFromInput choose a strategy by passes kind, then loads the adjacency
 * with the toolpaths of the finished list. Strategies that go by levels load the same adjacency
 * for their own walk and clear it before they return, so it must be open before they run. Those
 * walks go breadth-first through WalkLevels and place frags through CFragListBuilder, with
 * direction flags that can flip between levels.
 */
#include "Machining/Linker/LinkerInput.h"

#include <algorithm>
#include <memory>
#include <set>

#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Core/Quaternion.h"
#include "Core/ThreadDatabase.h"
#include "Machining/Linker/LinkerParameterIds.h"
#include "Machining/Linker/LinkerSettings.h"
#include "Machining/Toolpath/FragIterator.h"
#include "Machining/Toolpath/FragQueries.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessToolpathCollections.h"
#include "Tessellation/TessToolpathKinds.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/ParameterFactory.h"
#include "plans/Framework/PlanBase.h"

namespace {
constexpr Quaternion kIdentity{0, 0, 0, 1};
// Passes of these kinds take their direction from Link2ndReverseDirection in the zigzag list, so
// the alternation from level to level does not touch them.
constexpr std::int32_t kSecondDirectionPassKinds[] = {30, 31};

// Decides only whether the inaccessible passes output is set up. Which kinds get the level list is
// settled separately, by the cases in MakeFragListFromInput.
bool IsLevelKind(std::int32_t kind)
{
    return kind == PassesKind::Waterline || IsClearingPassesKind(kind);
}

// Walks the levels of toolpaths from the first one, the next level made from
// each one by next, handing each to visit. A level holds each toolpath once,
// and levels over follow pairs without a cycle number at most the toolpaths
// loaded, so a walk past that went round a cycle.
std::vector<std::int64_t> NumbersOf(CEntityDatabase& database, const std::vector<CEntityKey>& keys)
{
    // The numbers feed the cycle error, in the order of the keys and with repeats kept: a toolpath
    // behind three unreached frags is named three times.
    std::vector<std::int64_t> numbers;
    for (const CEntityKey key : keys) {
        CEntityHolderR<CTessToolpath> toolpath(&database, key);
        numbers.push_back(toolpath->toolpathNumber);
    }
    return numbers;
}

template <class Next, class Visit>
void WalkLevels(CEntityDatabase& database, EntityList level, std::size_t toolpaths,
                const char* walk, Next next, Visit visit)
{
    for (std::size_t levels = 0; !level.IsEmpty(); ++levels) {
        // With 3 toolpaths the longest chain fills 3 levels; the throw comes when levels is 4, at
        // the fifth level that is not empty. The levels before it have already been visited by
        // then.
        if (levels > toolpaths)
            ThrowAdjacencyCycle(walk, NumbersOf(database, level.Elements()));
        visit(level);
        // Repeats are dropped within one level only. With A before B and C, and B before C,
        // toolpath C stands on level 1 and again on level 2, so visit must cope with a toolpath it
        // has seen; CFragListBuilder does so by keeping the first placement.
        EntityList following(false);
        std::set<CEntityKey> seen;
        for (const CEntityKey toolpath : level.Elements()) {
            EntityList step(false);
            next(toolpath, step);
            for (const CEntityKey key : step.Elements())
                if (seen.insert(key).second)
                    following.Add(key);
        }
        level = std::move(following);
    }
}

// Each call creates another frag entity, so a caller that may meet a frag twice has to check
// before calling, as CFragListBuilder::Add does.
CEntityKey ReversedCopyOf(CEntityDatabase& database, CEntityKey frag)
{
    CEntityKey copy = kNoEntity;
    CreateToolpathFrag(copy, database, frag);
    return copy;
}

// Only logs, so the run goes on; callers have appended the frags by then. Rings that must stop the
// run go to ThrowAdjacencyCycle instead.
void WarnUnreached(const char* text, std::size_t count)
{
    CLogFilePtr(kLogWarning | kLogKernelCategory, GetThreadLogContext())
        .AppendText(text)
        .AppendText(" (")
        .AppendUnsigned(count)
        .AppendText(" appended in input order)");
}
}  // namespace

// Builds an output list in which each input frag appears once: a frag that a
// walk reaches again (two chains meeting in one toolpath, a pass reached on
// two levels) is cut where it was first placed.
class CFragListBuilder
{
public:
    explicit CFragListBuilder(CEntityDatabase& database) : m_database(database) {}

    // The input key is remembered, not the key of the copy, so a frag placed reversed still counts
    // as placed when asked for by its input key. The first call fixes both position and direction;
    // a later one with the other direction changes nothing and makes no copy.
    void Add(CEntityKey frag, bool reversed)
    {
        if (m_placed.insert(frag).second)
            m_out.Add(reversed ? ReversedCopyOf(m_database, frag) : frag);
    }
    bool Placed(CEntityKey frag) const { return m_placed.contains(frag); }
    // Appends, as they stand and in input order, the frags no walk reached;
    // answers how many there were.
    std::size_t AddUnplaced(const EntityList& frags)
    {
        // Adding marks the frag as placed at once, so a key that occurs twice in frags is appended
        // and counted once.
        std::size_t count = 0;
        for (const CEntityKey frag : frags.Elements())
            if (!Placed(frag)) {
                Add(frag, false);
                ++count;
            }
        return count;
    }
    // Moves the list out while the placed keys stay behind, so this has to be the last call on a
    // builder.
    EntityList Take() { return std::move(m_out); }

private:
    CEntityDatabase& m_database;
    EntityList m_out{false};
    std::set<CEntityKey> m_placed;
};

void CollectFragsByToolpath(CEntityDatabase& database, std::map<CEntityKey, EntityList>& byToolpath,
                            EntityList& toolpaths, const EntityList& frags)
{
    for (const CEntityKey key : frags.Elements()) {
        CEntityHolderR<CToolpathFrag> frag(&database, key);
        // try_emplace makes an empty list for a new toolpath and otherwise returns the one there,
        // so the frags of a toolpath keep their input order.
        byToolpath.try_emplace(frag->toolpathKey, false).first->second.Add(key);
        toolpaths.Add(frag->toolpathKey);
    }
    // Sorting and rebuilding here gives the promised order whichever kind of list the caller
    // passes: toolpaths 7, 3, 7 end as 3, 7. Keys already in the list on entry are merged in, not
    // dropped.
    std::vector<CEntityKey> sorted = toolpaths.Elements();
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    toolpaths.Clear();
    for (const CEntityKey key : sorted)
        toolpaths.Add(key);
}

// Settings and plan are held by reference and must outlive this object. The adjacency stays
// unopened here, so Adjacency() may not be used until OpenAdjacency has run.
CLinkerInput::CLinkerInput(const SLinkerSettings& settings, EvaPlan& linking)
    : m_database(linking.Database()), m_settings(settings), m_linking(linking)
{
}

void CLinkerInput::ReadInputPasses(LiveWorkUnit* unit, const ExtensionBoundaryBuilder& extensions)
{
    const CPlanBase& plan = m_linking.GetPlan();
    if (IsLevelKind(m_settings.PassesKind)) {
        CEntityHolderR<CTessBoundaryCollection> toolpath(&m_database,
                                                         plan.FindOutputKey(LinkerParam::Toolpath));
        CEntityHolderW<CMachiningPassesCollection> inaccessible;
        inaccessible.Attach(&m_database, plan.FindOutputKey(LinkerParam::InaccessiblePasses));
        inaccessible->CopySettingsFrom(*toolpath);
    }
    if (m_settings.PassesKind == PassesKind::CoreRoughing && extensions) {
        const CEntityKey target = plan.FindOutputKey(LinkerParam::CoreRoughingExtensionBoundaries);
        const auto offset = static_cast<float>(
            m_linking.GetRealParameter(LinkerParam::CoreRoughingExtensionOffset));
        extensions(
            offset,
            CParameterFactory::Instance()->GetName(LinkerParam::CoreRoughingExtensionBoundaries),
            target);
    }
    // Has to precede the frag list, because the level, zigzag and rest finishing strategies may
    // walk the adjacency.
    OpenAdjacency();
    m_fragKeys = MakeFragListFromInput();
    if (m_settings.PassesKind == PassesKind::Waterline && m_settings.DirectionStyleIs1)
        Adjacency().Clear();
    EntityList toolpaths(false);
    // The toolpaths come from the finished list, reversed copies included, and not from the input.
    // This load is the one left for the later stages, since the strategies clear theirs.
    Adjacency().FragsToToolpaths(m_fragKeys, toolpaths, true);
    Adjacency().SetToolpaths(toolpaths);
    if (unit)
        unit->SetProgress(1.0f);
}

void CLinkerInput::OpenAdjacency()
{
    m_adjacency =
        EvaluatorHolder<EvaFragAdjacency>(m_database, m_settings.AdjacencyKey, kIdentity, 0);
}

EntityList CLinkerInput::MakeFragListFromInput()
{
    // A kind without a case falls to the default list, which looks at runs of neighbouring frags
    // and ignores adjacency. A new kind that has to follow levels needs its own case.
    switch (m_settings.PassesKind) {
    case PassesKind::Waterline:
    case PassesKind::AreaClearance:
    case PassesKind::CoreRoughing:
    case PassesKind::ConstantZImported:
        return MakeLevelFragListFromInput();
    case PassesKind::HorizontalArea:
        return MakeHorizontalAreaFragListFromInput();
    case PassesKind::ZigZagRoughing:
        return MakeZigZagFragListFromInput();
    case PassesKind::RestFinishing:
        return MakeRestFinishingFragListFromInput();
    default:
        return MakeDefaultFragListFromInput();
    }
}

EntityList CLinkerInput::InputFrags() const
{
    // The members are returned by value, so the list stays usable after the holder closes on
    // return.
    CEntityHolderR<CMachiningPassesCollection> input(&m_database, m_settings.InputCollectionKey);
    return input->GetMembers();
}

// Unlike CFragListBuilder this does not check for repeats: a frag listed twice in the input is
// appended twice.
void CLinkerInput::Append(EntityList& out, CEntityKey frag, bool reversed)
{
    out.Add(reversed ? ReversedCopyOf(m_database, frag) : frag);
}

// Only waterline passes with DirectionStyleIs1 are walked level by level. Other cases give back
// the input list as it is or, with LinkReverseDirection, the whole list run backwards.
EntityList CLinkerInput::MakeLevelFragListFromInput()
{
    const EntityList frags = InputFrags();
    EntityList out(false);
    if (m_settings.PassesKind != PassesKind::Waterline || !m_settings.DirectionStyleIs1) {
        if (!m_settings.LinkReverseDirection)
            return frags;
        const auto& keys = frags.Elements();
        // Both the order and each frag are turned, so the motion as a whole runs backwards: A, B,
        // C becomes C, B, A with each one a reversed copy.
        for (auto frag = keys.rbegin(); frag != keys.rend(); ++frag)
            Append(out, *frag, true);
        return out;
    }

    EvaFragAdjacency& adjacency = Adjacency();
    EntityList toolpaths(true);
    adjacency.FragsToToolpaths(frags, toolpaths, true);
    adjacency.SetToolpaths(toolpaths);
    std::vector<CEntityKey> effective;
    // Runs parallel to frags, so index i names the same frag in both. Reading the keys once here
    // spares the walk from opening every frag again on each level.
    for (const CEntityKey key : frags.Elements()) {
        CEntityHolderR<CToolpathFrag> frag(&m_database, key);
        effective.push_back(GetEffectiveToolpathKey(m_database, *frag));
    }
    EntityList start(false);
    // A ring has no toolpath without a predecessor, so it adds nothing to start; the check after
    // the walk is what catches it.
    for (const CEntityKey toolpath : toolpaths.Elements())
        if (adjacency.PreviousSet(toolpath).IsEmpty())
            start.Add(toolpath);
    CFragListBuilder list(m_database);
    bool reverse = m_settings.LinkReverseDirection;
    WalkLevels(
        m_database, std::move(start), toolpaths.Elements().size(), "MakeLevelFragListFromInput",
        [&](CEntityKey toolpath, EntityList& next) { next.Unite(adjacency.NextSet(toolpath)); },
        [&](const EntityList& level) {
            // The frags of a level keep their input order and share one direction; the flip comes
            // after the whole level. Starting from false, levels 0, 1, 2 run forward, reversed,
            // forward.
            for (std::size_t i = 0; i < frags.Elements().size(); ++i)
                if (level.Contains(effective[i]))
                    list.Add(frags.Elements()[i], reverse);
            reverse = !reverse;
        });
    // Every toolpath follows a first one unless the pairs close a ring that
    // no first toolpath leads into.
    std::vector<CEntityKey> unreached;
    for (std::size_t i = 0; i < frags.Elements().size(); ++i)
        if (!list.Placed(frags.Elements()[i]))
            unreached.push_back(effective[i]);
    if (!unreached.empty())
        ThrowAdjacencyCycle("MakeLevelFragListFromInput", NumbersOf(m_database, unreached));
    // The load served this walk only; ReadInputPasses loads the adjacency again from the finished
    // list.
    adjacency.Clear();
    return list.Take();
}

EntityList CLinkerInput::MakeHorizontalAreaFragListFromInput()
{
    std::vector<CEntityKey> working = InputFrags().Elements();
    // Clockwise frags are swapped for reversed copies in the working vector, so the input
    // collection is left alone. If LinkReverseDirection is set too, such a frag is turned a second
    // time below, as a copy of the copy, and ends clockwise again.
    if (m_settings.PassesKind == PassesKind::HorizontalArea && m_settings.MachHorzAreaPassOutToIn)
        for (CEntityKey& frag : working) {
            const CFragQueriesHolder queries(m_database, frag, kIdentity, 0);
            CFragIterator walk(*queries.Get(), false);
            if (walk.IsClockwise())
                frag = ReversedCopyOf(m_database, frag);
        }
    EntityList out(false);
    if (m_settings.LinkReverseDirection) {
        for (auto frag = working.rbegin(); frag != working.rend(); ++frag)
            Append(out, *frag, true);
    } else {
        for (const CEntityKey frag : working)
            out.Add(frag);
    }
    return out;
}

EntityList CLinkerInput::MakeDefaultFragListFromInput()
{
    const EntityList frags = InputFrags();
    std::vector<std::vector<CEntityKey>> runs;
    CEntityKey runToolpath = kNoEntity;
    for (const CEntityKey key : frags.Elements()) {
        CEntityHolderR<CToolpathFrag> frag(&m_database, key);
        // A run is a stretch of neighbours naming one toolpath, so toolpaths A, A, B, A give three
        // runs, not two. Testing for empty first lets the first frag open a run even if its
        // toolpath key equals the initial kNoEntity.
        if (runs.empty() || frag->toolpathKey != runToolpath)
            runs.emplace_back();
        runToolpath = frag->toolpathKey;
        runs.back().push_back(key);
    }
    EntityList out(false);
    for (std::size_t j = 0; j < runs.size(); ++j) {
        // Runs keep their place; only the frags inside a reversed run change order. With
        // DirectionStyleIs1, runs a1 a2 and b1 b2 give a1, a2, then copies of b2, b1;
        // LinkReverseDirection swaps which of the two is turned.
        bool reverse = m_settings.LinkReverseDirection;
        if (m_settings.DirectionStyleIs1 && j % 2 == 1)
            reverse = !reverse;
        if (!reverse)
            for (const CEntityKey frag : runs[j])
                out.Add(frag);
        else
            for (auto frag = runs[j].rbegin(); frag != runs[j].rend(); ++frag)
                Append(out, *frag, true);
    }
    return out;
}

bool CLinkerInput::UsesSecondDirection(CEntityKey key)
{
    CEntityKey toolpathKey = kNoEntity;
    std::uint64_t pass = 0;
    {
        CEntityHolderR<CToolpathFrag> frag(&m_database, key);
        toolpathKey = frag->toolpathKey;
        pass = frag->passIndex;
    }
    CEntityHolderR<CTessLinearBase> toolpath(&m_database, toolpathKey);
    // A pass index beyond the toolpath's passes counts as the main direction, and the test guards
    // the indexing below.
    if (pass >= toolpath->passes.size())
        return false;
    const std::int32_t kind = toolpath->passes[pass].passKind;
    return std::find(std::begin(kSecondDirectionPassKinds), std::end(kSecondDirectionPassKinds),
                     kind) != std::end(kSecondDirectionPassKinds);
}

void CLinkerInput::OrderFragsByPassLevels(CEntityKey toolpathKey, const EntityList& frags,
                                          std::vector<EntityList>& levels, bool reverseOrder)
{
    std::vector<std::pair<std::int32_t, std::int32_t>> pairs;
    {
        CEntityHolderR<CTessToolpathAreaClear> toolpath(&m_database, toolpathKey);
        pairs = toolpath->passPairs;
    }
    std::vector<std::pair<CEntityKey, std::uint64_t>> passOf;
    for (const CEntityKey key : frags.Elements()) {
        CEntityHolderR<CToolpathFrag> frag(&m_database, key);
        passOf.emplace_back(key, frag->passIndex);
    }
    // Holds every number named in the pairs, -1 included, and serves only as the bound on the
    // number of steps.
    std::set<std::int32_t> passes;
    for (const auto& [a, b] : pairs) {
        passes.insert(a);
        passes.insert(b);
    }
    // Pass 0 is the first level even when there are no pairs, so the answer has at least one
    // level.
    std::vector<std::int32_t> current{0};
    std::vector<EntityList> made;
    for (std::size_t step = 0;; ++step) {
        // Without a cycle a pass level is never deeper than the passes named.
        if (step > passes.size() + 1)
            ThrowAdjacencyCycle("OrderFragsByPassLevels",
                                std::vector<std::int64_t>(current.begin(), current.end()));
        EntityList level(true);
        // The comparison is made in 64 bits so that a large pass index is not narrowed onto a
        // small pass number.
        for (const auto& [frag, pass] : passOf)
            if (std::find(current.begin(), current.end(), static_cast<std::int64_t>(pass)) !=
                current.end())
                level.Add(frag);
        // A level without frags is kept as well. That matters to the zigzag list, which flips
        // direction once per pass level, empty or not.
        made.push_back(std::move(level));
        std::vector<std::int32_t> next;
        // A second number of -1 leads nowhere. Pairs (0,1), (0,2), (1,3), (2,3) give the levels 0,
        // then 1 and 2, then 3, with 3 taken once although two pairs lead to it.
        for (const auto& [a, b] : pairs)
            if (b != -1 && std::find(current.begin(), current.end(), a) != current.end() &&
                std::find(next.begin(), next.end(), b) == next.end())
                next.push_back(b);
        if (next.empty())
            break;
        current = std::move(next);
    }
    // Levels made as 0, 1, 2 go in front of an earlier X as 2, 1, 0, X. The zigzag list passes an
    // empty vector per toolpath, so there only the levels within a toolpath are turned round.
    if (reverseOrder)
        levels.insert(levels.begin(), std::make_move_iterator(made.rbegin()),
                      std::make_move_iterator(made.rend()));
    else
        levels.insert(levels.end(), std::make_move_iterator(made.begin()),
                      std::make_move_iterator(made.end()));
}

EntityList CLinkerInput::MakeZigZagFragListFromInput()
{
    const EntityList frags = InputFrags();
    bool reverse = m_settings.LinkReverseDirection;
    CFragListBuilder list(m_database);
    // Captures reverse by reference, so each flip in the walk below takes effect on the next frag
    // added.
    auto add = [&](CEntityKey frag) {
        list.Add(frag, UsesSecondDirection(frag) ? m_settings.Link2ndReverseDirection : reverse);
    };
    if (m_settings.DirectionStyleIs1) {
        std::map<CEntityKey, EntityList> byToolpath;
        EntityList toolpaths(true);
        // Groups by the toolpath each frag names, whereas the level and rest finishing lists match
        // levels against the effective toolpath key.
        CollectFragsByToolpath(m_database, byToolpath, toolpaths, frags);
        EvaFragAdjacency& adjacency = Adjacency();
        adjacency.SetToolpaths(toolpaths);
        EntityList start(false);
        for (const CEntityKey toolpath : toolpaths.Elements())
            if (adjacency.PreviousSet(toolpath).IsEmpty())
                start.Add(toolpath);
        // Kept per toolpath because a toolpath can be reached while some of its frags stay
        // unplaced; the two cases are handled differently after the walk.
        std::set<CEntityKey> reached;
        WalkLevels(
            m_database, std::move(start), toolpaths.Elements().size(),
            "MakeZigZagFragListFromInput",
            [&](CEntityKey toolpath, EntityList& next) { next.Unite(adjacency.NextSet(toolpath)); },
            [&](const EntityList& level) {
                for (const CEntityKey toolpath : level.Elements()) {
                    reached.insert(toolpath);
                    std::vector<EntityList> passLevels;
                    OrderFragsByPassLevels(toolpath, byToolpath[toolpath], passLevels,
                                           m_settings.LinkReverseOrder);
                    for (const EntityList& passLevel : passLevels) {
                        for (const CEntityKey frag : passLevel.Elements())
                            add(frag);
                        reverse = !reverse;
                    }
                }
                // This flip comes on top of the one after the last pass level, so the next
                // toolpath level opens in the direction just used: after pass levels forward and
                // reversed, it starts reversed.
                reverse = !reverse;
            });
        adjacency.Clear();
        std::vector<CEntityKey> ring;
        // A toolpath the walk missed lies in a ring or behind one, which is bad input and stops
        // the run. Unplaced frags of a reached toolpath only cause a warning below.
        for (const CEntityKey toolpath : toolpaths.Elements())
            if (!reached.contains(toolpath))
                ring.push_back(toolpath);
        if (!ring.empty())
            ThrowAdjacencyCycle("MakeZigZagFragListFromInput", NumbersOf(m_database, ring));
        // Frags of passes that no pass pair leads to from pass 0 would be left
        // unmachined.
        if (const std::size_t unreached = list.AddUnplaced(frags))
            WarnUnreached("MakeZigZagFragListFromInput: frags of passes not reached from pass 0",
                          unreached);
        return list.Take();
    }
    // Either setting turns the order of the list, but each frag follows its own setting. With only
    // Link2ndReverseDirection set, a main frag a and a second direction frag b come out as a
    // reversed copy of b, then a itself.
    if (m_settings.LinkReverseDirection || m_settings.Link2ndReverseDirection) {
        const auto& keys = frags.Elements();
        for (auto frag = keys.rbegin(); frag != keys.rend(); ++frag)
            add(*frag);
        return list.Take();
    }
    return frags;
}

EntityList CLinkerInput::MakeRestFinishingFragListFromInput()
{
    bool reverse = m_settings.LinkReverseDirection;
    bool byLevel = m_settings.DirectionStyleIs1;
    if (byLevel) {
        // The rest finishing plan may lie behind meta plans and passes plans.
        CEntityKey planKey = m_settings.MachiningPassesKey;
        // Stops the search if the plans refer to each other in a circle.
        std::set<CEntityKey> visited;
        while (planKey != kNoEntity && visited.insert(planKey).second) {
            const std::unique_ptr<EvaPlan> plan = EvaPlan::EvaPlanInteractive(m_database, planKey);
            if (plan->IsParameterDeclared(LinkerParam::SpiralConnections)) {
                // A value that cannot be evaluated counts as 0.
                if (plan->GetIntParameter(LinkerParam::SpiralConnections) != 0)
                    byLevel = false;
                break;
            }
            const bool meta = plan->GetPlan().GetTypeNumber() == kTypeMetaPlan;
            CEntityKey source = kNoEntity;
            plan->TryGetEntityKeyParameter(
                meta ? LinkerParam::SourcePlan : LinkerParam::MachiningPassesIn, source);
            planKey = source;
        }
    }
    // Concerns steep frags only: 1 reverses all of them, 2 alternates them by level starting
    // forward, and other values leave them forward.
    const std::int32_t style = m_linking.GetIntParameter(LinkerParam::LinkWaterlineDirectionStyle);
    bool steepReversed = style == 1;
    const bool alternate = style == 2;

    const EntityList frags = InputFrags();
    std::vector<std::pair<CEntityKey, bool>> effective;  // and whether steep
    for (const CEntityKey key : frags.Elements()) {
        CEntityHolderR<CToolpathFrag> frag(&m_database, key);
        effective.emplace_back(GetEffectiveToolpathKey(m_database, *frag),
                               frag->toolpathType == kTypeTessToolpathSteep);
    }
    CFragListBuilder list(m_database);
    auto add = [&](std::size_t i) {
        list.Add(frags.Elements()[i], effective[i].second ? steepReversed : reverse);
    };
    // Either flag is enough to put the frags in level order. The two directions flip
    // independently: with style 2 and byLevel false, steep frags alternate while the others keep
    // the direction of LinkReverseDirection.
    if (alternate || byLevel) {
        EvaFragAdjacency& adjacency = Adjacency();
        EntityList toolpaths(true);
        adjacency.FragsToToolpaths(frags, toolpaths, true);
        adjacency.SetToolpaths(toolpaths);
        EntityList start(false);
        for (const CEntityKey toolpath : toolpaths.Elements())
            if (adjacency.IsFirst(toolpath))
                start.Add(toolpath);
        WalkLevels(
            m_database, std::move(start), toolpaths.Elements().size(),
            "MakeRestFinishingFragListFromInput",
            [&](CEntityKey toolpath, EntityList& next) { adjacency.GetNext(toolpath, next); },
            [&](const EntityList& level) {
                for (std::size_t i = 0; i < effective.size(); ++i)
                    if (level.Contains(effective[i].first))
                        add(i);
                if (byLevel)
                    reverse = !reverse;
                if (alternate)
                    steepReversed = !steepReversed;
            });
        adjacency.Clear();
    } else if (style == 1 || reverse) {
        // Input order is kept here even under LinkReverseDirection; only the frags themselves are
        // turned, unlike the default and level lists.
        for (std::size_t i = 0; i < effective.size(); ++i)
            add(i);
    } else {
        return frags;
    }
    // Toolpaths in a ring that no first toolpath leads into are never
    // reached: their frags go last rather than uncut.
    if (const std::size_t unreached = list.AddUnplaced(frags))
        WarnUnreached("MakeRestFinishingFragListFromInput: Missing frags means algorithm error",
                      unreached);
    return list.Take();
}
