/*
 * Two lookup tables for ordering frags, independent of each other. One groups frags into levels by
 * height and finds the level after a given frag's, keeping the last one found for repeated
 * questions. The other remembers which pairs were found near or far at one distance, and decides
 * from the query's settings whether a stored answer applies or a new one may be stored.
 */
#include "Machining/FragOrder/FragOrderTables.h"

#include <algorithm>
#include <utility>

#include "Machining/Toolpath/FragQueries.h"
#include "Machining/Toolpath/ToolpathFrag.h"

void LevelTable::Build(const std::vector<CFragQueriesHolder>& evaluators)
{
    std::vector<std::pair<double, CEntityKey>> pairs;
    pairs.reserve(evaluators.size());
    for (const CFragQueriesHolder& evaluator : evaluators)
        pairs.emplace_back(evaluator->GetPlanarHeight(), evaluator->GetFrag().GetKey());
    // Sorting by height, then key, brings equal heights together for the grouping below: heights
    // -5, -5, -2 make two levels.
    std::sort(pairs.begin(), pairs.end());
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (i == 0 || pairs[i].first != pairs[i - 1].first)
            m_levels.emplace_back(true);
        m_levels.back().InsertSorted(pairs[i].second);
    }
    m_nextIndex = -1;
}

bool LevelTable::AddNextLevel(CEntityKey frag, EntityList& out)
{
    // The kept list follows level m_nextIndex - 1, so another frag of that level is answered
    // without a search.
    if (m_nextIndex >= 1 && m_levels[static_cast<std::size_t>(m_nextIndex) - 1].Contains(frag)) {
        out.Unite(m_nextLevel);
        return true;
    }
    const auto found = std::find_if(m_levels.begin(), m_levels.end(),
                                    [&](const EntityList& level) { return level.Contains(frag); });
    if (found == m_levels.end() || found + 1 == m_levels.end())
        return false;
    m_nextIndex = static_cast<std::int32_t>(found - m_levels.begin()) + 1;
    m_nextLevel.Clear();
    m_nextLevel.Unite(*(found + 1));
    out.Unite(m_nextLevel);
    return true;
}

bool LevelTable::AddLaterLevels(CEntityKey frag, EntityList& out)
{
    if (!AddNextLevel(frag, out))
        return false;
    // AddNextLevel has set m_nextIndex whenever it returns true. For a frag in level 1 of 0 to 4
    // it added level 2, and this adds 3 and 4.
    for (std::size_t i = static_cast<std::size_t>(m_nextIndex) + 1; i < m_levels.size(); ++i)
        out.Unite(m_levels[i]);
    return true;
}

NearnessCache::NearnessCache(bool recordFar, double distance, bool measureInUV, bool accurate)
    : m_recordFar(recordFar), m_distance(distance), m_measureInUV(measureInUV), m_accurate(accurate)
{
}

bool NearnessCache::Answers(double d, bool measureInUV, bool accurate) const
{
    // An accurate cache also answers rough queries, but a rough one never answers accurate
    // queries.
    return measureInUV == m_measureInUV && !(accurate && !m_accurate) && d == m_distance;
}

bool NearnessCache::Records(bool measureInUV, bool accurate) const
{
    // The reverse of the rule in Answers: a rough result must not enter an accurate cache, while
    // an accurate one may enter a rough cache.
    return measureInUV == m_measureInUV && !(!accurate && m_accurate);
}

bool NearnessCache::Holds(const std::map<CEntityKey, EntityList>& map, CEntityKey a, CEntityKey b)
{
    const auto found = map.find(a);
    return found != map.end() && found->second.Contains(b);
}

void NearnessCache::Add(std::map<CEntityKey, EntityList>& map, CEntityKey a, CEntityKey b)
{
    // Stored under both keys, so Holds needs to look up only one.
    map.try_emplace(a, true).first->second.InsertSorted(b);
    map.try_emplace(b, true).first->second.InsertSorted(a);
}

bool NearnessCache::IsKnownNear(CEntityKey a, CEntityKey b, double d, bool measureInUV,
                                bool accurate) const
{
    return Answers(d, measureInUV, accurate) && Holds(m_near, a, b);
}

bool NearnessCache::IsKnownFar(CEntityKey a, CEntityKey b, double d, bool measureInUV,
                               bool accurate) const
{
    return m_recordFar && Answers(d, measureInUV, accurate) && Holds(m_far, a, b);
}

void NearnessCache::RecordNear(CEntityKey a, CEntityKey b, double d, bool measureInUV,
                               bool accurate)
{
    // Near within 8 is also near within 10, but near within 12 proves nothing for 10.
    if (Records(measureInUV, accurate) && d <= m_distance)
        Add(m_near, a, b);
}

void NearnessCache::RecordFar(CEntityKey a, CEntityKey b, double d, bool measureInUV, bool accurate)
{
    // The opposite bound holds here: far at 12 is also far at 10, while far at 8 leaves 10 open.
    if (m_recordFar && Records(measureInUV, accurate) && d >= m_distance)
        Add(m_far, a, b);
}
