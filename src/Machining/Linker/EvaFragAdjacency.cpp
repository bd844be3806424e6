/*
 * Answers which toolpaths come before and after a given one, from stored pairs of toolpath numbers
 * and groups. SetToolpaths comes first: it builds a table from number to key, then the neighbour
 * and group maps from that table. GetPrevious and GetNext look up direct neighbours and, where
 * there are none, walk the pairs across toolpaths that are not loaded and keep the result. Walks
 * along the pairs throw when they go round a cycle. Queries with an out list add to it without
 * emptying it.
 */
#include "Machining/Linker/EvaFragAdjacency.h"

#include <algorithm>
#include <set>

#include "Core/Exceptions.h"
#include "Core/LogFile.h"
#include "Core/Messages.h"
#include "Core/ThreadDatabase.h"
#include "Database/EntityDatabase.h"
#include "Machining/Linker/FragAdjacency.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessLinear.h"

namespace {
const EntityList kNoNeighbours{false};

std::vector<std::int32_t> SortedUnique(std::vector<std::int32_t> numbers)
{
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

std::vector<std::int64_t> Widened(const std::vector<std::int32_t>& numbers)
{
    return {numbers.begin(), numbers.end()};
}
}  // namespace

// Logs the walk's name and the numbers before throwing, as the exception is given only the message
// id. Callers count on it not returning; their walks would otherwise go on round the cycle.
void ThrowAdjacencyCycle(const char* walk, const std::vector<std::int64_t>& numbers)
{
    CLogFilePtr log(kLogWarning | kLogKernelCategory, GetThreadLogContext());
    log.AppendText(walk).AppendText(": the toolpath order holds a cycle or a repeated number at");
    for (const std::int64_t number : numbers)
        log.AppendText(" ").AppendInt(static_cast<std::int32_t>(number));
    ThrowSourceLocationException(kMsgBadInputData);
}

EvaFragAdjacency::EvaFragAdjacency(CEntityDatabase& database, const CEntityKey& key, std::int32_t)
    : EvaBase(database, key), m_adjacency(dynamic_cast<const CFragAdjacency&>(*Get()))
{
    // Counts the distinct numbers in the pairs, which bounds a walk along them: without a cycle it
    // takes fewer steps than there are numbers. The pairs (5,3) and (3,2) give 3.
    std::set<std::int32_t> numbers;
    for (const auto& [later, earlier] : m_adjacency.followPairs) {
        numbers.insert(later);
        numbers.insert(earlier);
    }
    m_pairNumberCount = numbers.size();
}

void EvaFragAdjacency::SetToolpaths(const MSet<CEntityKey>& toolpaths)
{
    // A stored gap walk holds only for the toolpaths loaded when it was made.
    m_gapWalks.clear();
    if (ToolpathCount != 0 || !m_numbers.empty() || !m_neighbours.empty() ||
        !m_groupMembers.empty() || !m_previousGroup.empty())
        Clear();
    std::vector<std::pair<std::int32_t, CEntityKey>> loaded;
    loaded.reserve(toolpaths.Elements().size());
    for (const CEntityKey key : toolpaths.Elements()) {
        CEntityHolderR<CTessToolpath> toolpath(&GetDatabase(), key);
        loaded.emplace_back(toolpath->toolpathNumber, key);
    }
    std::sort(loaded.begin(), loaded.end());
    loaded.erase(std::unique(loaded.begin(), loaded.end()), loaded.end());  // a key given twice
    // Two toolpaths of one number, or one before the first, would leave the
    // number table without a meaning.
    for (std::size_t i = 0; i < loaded.size(); ++i)
        if (loaded[i].first < 0 || (i > 0 && loaded[i].first == loaded[i - 1].first))
            ThrowAdjacencyCycle("EvaFragAdjacency::SetToolpaths", {loaded[i].first});

    if (!loaded.empty())
        m_numbers.resize(static_cast<std::size_t>(loaded.back().first) + 1);
    for (std::size_t i = 0; i < m_numbers.size(); ++i)
        m_numbers[i] = {static_cast<std::int32_t>(i), kNoEntity};
    for (const auto& [number, key] : loaded)
        m_numbers[static_cast<std::size_t>(number)].second = key;
    // ToolpathCount is the number of table slots, gaps included: toolpaths numbered 2, 3 and 5
    // give 6 slots, with 0, 1 and 4 at kNoEntity, and a loaded count of 3. KeyOfNumber checks
    // against ToolpathCount, so it must be set before the pairs are read below.
    ToolpathCount = static_cast<std::int32_t>(m_numbers.size());
    m_loadedCount = loaded.size();
    // Only gaps after the first loaded number count: 2, 3 is contiguous though 0 and 1 are free,
    // while 2, 3, 5 is not. With nothing loaded the range is empty and the answer is true.
    const auto firstLoaded = std::find_if(m_numbers.begin(), m_numbers.end(),
                                          [](const auto& e) { return e.second != kNoEntity; });
    IsContiguous = std::none_of(firstLoaded, m_numbers.end(),
                                [](const auto& e) { return e.second == kNoEntity; });

    // An entry with an empty list answers like no entry at all, so a pair with one side not loaded
    // adds no neighbour and leaves the gap to WalkThroughGaps.
    for (const auto& [later, earlier] : m_adjacency.followPairs) {
        const CEntityKey a = KeyOfNumber(later);
        const CEntityKey b = KeyOfNumber(earlier);
        if (a != kNoEntity) {
            SNeighbours& entry = m_neighbours[a];
            if (b != kNoEntity)
                entry.previous.Add(b);
        }
        if (b != kNoEntity) {
            SNeighbours& entry = m_neighbours[b];
            if (a != kNoEntity)
                entry.next.Add(a);
        }
    }

    for (std::size_t i = 0; i < m_adjacency.fragGroups.size(); ++i) {
        const auto group = static_cast<std::int64_t>(i);
        EntityList members(true);
        for (const std::int32_t number : m_adjacency.fragGroups[i])
            if (const CEntityKey key = KeyOfNumber(number); key != kNoEntity)
                members.Add(key);
        // A toolpath listed in two groups is mapped to the later one, though it stays a member of
        // both.
        for (const CEntityKey key : members.Elements())
            m_groupOf[key] = group;
        m_groupMembers[group].Unite(members);
    }
    for (const auto& [group, after] : m_adjacency.groupLinks)
        m_previousGroup[after] = group;
}

void EvaFragAdjacency::Clear()
{
    m_gapWalks.clear();
    m_numbers.clear();
    m_neighbours.clear();
    m_groupMembers.clear();
    m_groupOf.clear();
    m_previousGroup.clear();
    m_loadedCount = 0;
    // -1 tells a cleared object from one loaded with no toolpaths, which has 0, and makes
    // KeyOfNumber answer kNoEntity for every number.
    ToolpathCount = -1;
    IsContiguous = false;
}

// Direct neighbours only, without the walk through gaps. The reference points into m_neighbours
// and holds until SetToolpaths or Clear empties it.
const EntityList& EvaFragAdjacency::PreviousSet(CEntityKey toolpath) const
{
    const auto entry = m_neighbours.find(toolpath);
    return entry == m_neighbours.end() ? kNoNeighbours : entry->second.previous;
}

const EntityList& EvaFragAdjacency::NextSet(CEntityKey toolpath) const
{
    const auto entry = m_neighbours.find(toolpath);
    return entry == m_neighbours.end() ? kNoNeighbours : entry->second.next;
}

// One loaded direct neighbour is enough to skip the walk: with 3 and 4 both before 5 and only 3
// not loaded, the answer is 4, and what lies beyond 3 is not looked for. GetNext does the same
// forwards.
void EvaFragAdjacency::GetPrevious(CEntityKey toolpath, EntityList& out) const
{
    const EntityList& direct = PreviousSet(toolpath);
    if (!direct.IsEmpty()) {
        out.Unite(direct);
        return;
    }
    WalkThroughGaps(toolpath, true, out);
}

void EvaFragAdjacency::GetNext(CEntityKey toolpath, EntityList& out) const
{
    const EntityList& direct = NextSet(toolpath);
    if (!direct.IsEmpty()) {
        out.Unite(direct);
        return;
    }
    WalkThroughGaps(toolpath, false, out);
}

// Gaps are walked too, so a toolpath counts as first when the pairs lead back to no loaded one,
// even if they name earlier numbers.
bool EvaFragAdjacency::IsFirst(CEntityKey toolpath) const
{
    EntityList previous(false);
    GetPrevious(toolpath, previous);
    return previous.IsEmpty();
}

void EvaFragAdjacency::KeepFirst(const EntityList& toolpaths, EntityList& out) const
{
    for (const CEntityKey toolpath : toolpaths.Elements())
        if (IsFirst(toolpath))
            out.Add(toolpath);
}

void EvaFragAdjacency::GetNextOfSet(const EntityList& toolpaths, EntityList& out) const
{
    for (const CEntityKey toolpath : toolpaths.Elements())
        GetNext(toolpath, out);
}

// Level by level; a level holds each toolpath once, so it never outgrows the
// loaded toolpaths, and a walk longer than they are went round a cycle.
void EvaFragAdjacency::GetAllNext(CEntityKey toolpath, EntityList& out) const
{
    EntityList level(true);
    level.Add(toolpath);
    // A toolpath reached over ways of different length comes up in several levels. It goes into
    // out once but stays in the level, since levels that never run out are what shows a cycle.
    std::set<CEntityKey> added;
    for (std::size_t levels = 0;; ++levels) {
        EntityList step(true);
        GetNextOfSet(level, step);
        if (step.IsEmpty())
            return;
        if (levels > LevelLimit()) {
            std::vector<std::int64_t> numbers;
            for (const CEntityKey key : step.Elements())
                numbers.push_back(NumberOf(key));
            ThrowAdjacencyCycle("EvaFragAdjacency::GetAllNext", numbers);
        }
        for (const CEntityKey key : step.Elements())
            if (added.insert(key).second)
                out.Add(key);
        level = std::move(step);
    }
}

// Works on numbers instead of keys, so it passes through toolpaths that are not loaded and drops
// them only at the end. With pairs (3,2) and (2,1) and 2 not loaded, 3 collects 2 and 1, and out
// gets the key of 1. Keys are added in ascending order of number.
void EvaFragAdjacency::GetAllPrevious(const EntityList& toolpaths, EntityList& out) const
{
    std::vector<std::int32_t> frontier;
    for (const CEntityKey key : toolpaths.Elements())
        frontier.push_back(NumberOf(key));
    frontier = SortedUnique(std::move(frontier));
    std::vector<std::int32_t> collected;
    for (std::size_t levels = 0;; ++levels) {
        std::vector<std::int32_t> next;
        for (const std::int32_t x : frontier)
            for (const auto& [later, earlier] : m_adjacency.followPairs)
                if (later == x && earlier >= 0)
                    next.push_back(earlier);
        if (next.empty())
            break;
        if (levels > m_pairNumberCount)
            ThrowAdjacencyCycle("EvaFragAdjacency::GetAllPrevious", Widened(SortedUnique(next)));
        collected.insert(collected.end(), next.begin(), next.end());
        frontier = SortedUnique(std::move(next));
    }
    for (const std::int32_t number : SortedUnique(std::move(collected)))
        if (const CEntityKey key = KeyOfNumber(number); key != kNoEntity)
            out.Add(key);
}

// Follows just the first direct neighbour back from each toolpath, and a gap ends the chain with
// true. The start is not itself tested against the set before the first step.
bool EvaFragAdjacency::FirstPreviousChainAvoids(CEntityKey toolpath, const EntityList& set) const
{
    CEntityKey current = toolpath;
    for (std::size_t steps = 0;; ++steps) {
        const EntityList& previous = PreviousSet(current);
        if (previous.IsEmpty())
            return true;
        if (steps > LevelLimit())
            ThrowAdjacencyCycle("EvaFragAdjacency::FirstPreviousChainAvoids",
                                {NumberOf(toolpath), NumberOf(current)});
        current = previous.Elements().front();
        if (set.Contains(current))
            return false;
    }
}

// Looks along all direct later neighbours, level by level, but not through gaps. The start is
// tested only if a cycle leads back to it.
bool EvaFragAdjacency::NoLaterIn(CEntityKey toolpath, const EntityList& set) const
{
    EntityList level(true);
    level.Add(toolpath);
    for (std::size_t levels = 0;; ++levels) {
        EntityList step(true);
        for (const CEntityKey key : level.Elements())
            step.Unite(NextSet(key));
        if (step.IsEmpty())
            return true;
        if (levels > LevelLimit())
            ThrowAdjacencyCycle("EvaFragAdjacency::NoLaterIn", {NumberOf(toolpath)});
        for (const CEntityKey key : step.Elements())
            if (set.Contains(key))
                return false;
        level = std::move(step);
    }
}

// Each group has one group after it, so a walk back that meets a group
// twice has come round to the start group: the walk always ends there.
void EvaFragAdjacency::GetEarlierGroupMembers(CEntityKey toolpath, EntityList& out) const
{
    const auto own = m_groupOf.find(toolpath);
    if (own == m_groupOf.end())
        return;
    const std::int64_t start = own->second;
    std::int64_t group = start;
    for (;;) {
        const auto previous = m_previousGroup.find(group);
        if (previous == m_previousGroup.end() || previous->second == start)
            return;
        group = previous->second;
        const auto members = m_groupMembers.find(group);
        if (members != m_groupMembers.end())
            out.Unite(members->second);
    }
}

std::optional<std::int64_t> EvaFragAdjacency::GroupOf(CEntityKey toolpath) const
{
    const auto own = m_groupOf.find(toolpath);
    if (own == m_groupOf.end())
        return std::nullopt;
    return own->second;
}

void EvaFragAdjacency::GetGroupMembers(CEntityKey toolpath, EntityList& out) const
{
    const auto own = m_groupOf.find(toolpath);
    if (own == m_groupOf.end())
        return;
    const auto members = m_groupMembers.find(own->second);
    if (members != m_groupMembers.end())
        out.Unite(members->second);
}

void EvaFragAdjacency::GetPreviousGroupMembers(CEntityKey toolpath, EntityList& out) const
{
    const auto own = m_groupOf.find(toolpath);
    if (own == m_groupOf.end())
        return;
    const auto previous = m_previousGroup.find(own->second);
    if (previous == m_previousGroup.end())
        return;
    const auto members = m_groupMembers.find(previous->second);
    if (members != m_groupMembers.end())
        out.Unite(members->second);
}

void EvaFragAdjacency::FragsToToolpaths(const EntityList& frags, EntityList& out,
                                        bool effective) const
{
    for (const CEntityKey key : frags.Elements()) {
        CEntityHolderR<CToolpathFrag> frag(&GetDatabase(), key);
        const CEntityKey toolpath =
            effective ? GetEffectiveToolpathKey(GetDatabase(), *frag) : frag->toolpathKey;
        if (!out.Contains(toolpath))
            out.Add(toolpath);
    }
}

double EvaFragAdjacency::AverageStepDown(CEntityKey toolpath) const
{
    std::map<CEntityKey, double> known;
    std::vector<CEntityKey> path;
    return AverageStepDown(toolpath, known, path);
}

CEntityKey EvaFragAdjacency::KeyOfNumber(std::int32_t number) const
{
    // The test for a negative number has to come before the cast, which would turn it into a huge
    // index. A gap within the table answers kNoEntity as well.
    if (number < 0 || number >= ToolpathCount)
        return kNoEntity;
    return m_numbers[static_cast<std::size_t>(number)].second;
}

// Reads the number from the database, not from the table, so it does not need the toolpath to be
// one given to SetToolpaths.
std::int32_t EvaFragAdjacency::NumberOf(CEntityKey toolpath) const
{
    CEntityHolderR<CTessToolpath> held(&GetDatabase(), toolpath);
    return held->toolpathNumber;
}

// Loaded toolpaths, not table slots: a chain of n different toolpaths has n - 1 steps, so one of
// more than n steps repeats a toolpath.
std::size_t EvaFragAdjacency::LevelLimit() const
{
    return m_loadedCount;
}

// A level of numbers holds each number once, so the frontier stays within
// the numbers of the pairs instead of growing with every path to a number;
// a walk longer than those numbers went round a cycle of unloaded toolpaths.
void EvaFragAdjacency::WalkThroughGaps(CEntityKey toolpath, bool toEarlier, EntityList& out) const
{
    // The method is const but fills m_gapWalks. The direction is part of the key because the two
    // walks from one toolpath differ.
    if (const auto known = m_gapWalks.find({toolpath, toEarlier}); known != m_gapWalks.end()) {
        for (const CEntityKey key : known->second)
            out.Add(key);
        return;
    }
    std::vector<std::int32_t> frontier{NumberOf(toolpath)};
    std::vector<CEntityKey> met;
    for (std::size_t levels = 0;; ++levels) {
        std::vector<std::int32_t> next;
        for (const auto& [later, earlier] : m_adjacency.followPairs) {
            const std::int32_t from = toEarlier ? later : earlier;
            const std::int32_t to = toEarlier ? earlier : later;
            if (to >= 0 && std::find(frontier.begin(), frontier.end(), from) != frontier.end() &&
                std::find(next.begin(), next.end(), to) == next.end())
                next.push_back(to);
        }
        // Loaded toolpaths are taken as answers and leave the level, so the walk goes on only
        // through numbers without one. With pairs (5,3) and (3,2) and 3 not loaded, the walk back
        // from 5 keeps 3, then meets 2, which is the answer and empties the level.
        std::erase_if(next, [&](std::int32_t number) {
            const CEntityKey key = KeyOfNumber(number);
            if (key == kNoEntity)
                return false;
            out.Add(key);
            met.push_back(key);
            return true;
        });
        if (next.empty()) {
            m_gapWalks.emplace(std::pair{toolpath, toEarlier}, std::move(met));
            return;
        }
        if (levels > m_pairNumberCount)
            ThrowAdjacencyCycle(toEarlier ? "EvaFragAdjacency::GetPrevious"
                                          : "EvaFragAdjacency::GetNext",
                                Widened(SortedUnique(next)));
        frontier = std::move(next);
    }
}

double EvaFragAdjacency::HeightOf(CEntityKey toolpath) const
{
    CEntityHolderR<CTessToolpath> held(&GetDatabase(), toolpath);
    // Two offsets that round to the same float give a step of 0, which AverageStepDown leaves out.
    return static_cast<float>(held->points.offset);
}

// m takes the first positive value, then every further one is averaged
// with it: the weight of the earlier values halves at each step. A
// toolpath's answer does not depend on the way it was reached, so each is
// worked out once however many chains meet in it.
double EvaFragAdjacency::AverageStepDown(CEntityKey toolpath, std::map<CEntityKey, double>& known,
                                         std::vector<CEntityKey>& path) const
{
    if (const auto done = known.find(toolpath); done != known.end())
        return done->second;
    // path holds the toolpaths still being worked out, so meeting one again means a cycle;
    // finished ones are in known and were answered above.
    if (std::find(path.begin(), path.end(), toolpath) != path.end()) {
        std::vector<std::int64_t> numbers;
        for (const CEntityKey key : path)
            numbers.push_back(NumberOf(key));
        ThrowAdjacencyCycle("EvaFragAdjacency::AverageStepDown", numbers);
    }
    path.push_back(toolpath);
    const double height = HeightOf(toolpath);
    EntityList after(false);
    GetNext(toolpath, after);
    double m = -1;
    auto fold = [&m](double value) {
        if (value > 0)
            m = m > 0 ? (value + m) * 0.5 : value;
    };
    // Each next toolpath gives two values, the drop to it and its own average. For a chain at
    // heights 10, 8, 5 the last answers 0, the middle one 3, and the first averages 2 and 3 to
    // 2.5. With several next toolpaths the order of the list affects the result.
    for (const CEntityKey next : after.Elements()) {
        fold(height - HeightOf(next));
        fold(AverageStepDown(next, known, path));
    }
    path.pop_back();
    const double answer = m > 0 ? m : 0;
    known[toolpath] = answer;
    return answer;
}
