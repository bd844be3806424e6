#include "Machining/Linker/EvaFragAdjacency.h"

#include <algorithm>

#include "Database/EntityDatabase.h"
#include "Machining/Linker/FragAdjacency.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessLinear.h"

namespace {
const EntityList kNoNeighbours{false};

// Unites in into out: appended when out keeps no order, inserted otherwise.
void AddAll(const EntityList& in, EntityList& out)
{
    out.Unite(in);
}
}  // namespace

EvaFragAdjacency::EvaFragAdjacency(CEntityDatabase& database, const CEntityKey& key, std::int32_t)
    : EvaBase(database, key), m_adjacency(dynamic_cast<const CFragAdjacency&>(*Get()))
{
}

void EvaFragAdjacency::SetToolpaths(const MSet<CEntityKey>& toolpaths)
{
    for (const CEntityKey key : toolpaths.Elements()) {
        CEntityHolderR<CTessToolpath> toolpath(&GetDatabase(), key);
        m_numbers.emplace_back(toolpath->toolpathNumber, key);
    }
    std::sort(m_numbers.begin(), m_numbers.end());
    // Each number names one toolpath: without this, a repeated or negative
    // number would keep the gap filling below from ever settling.
    std::erase_if(m_numbers, [](const auto& entry) { return entry.first < 0; });
    m_numbers.erase(std::unique(m_numbers.begin(), m_numbers.end(),
                                [](const auto& a, const auto& b) { return a.first == b.first; }),
                    m_numbers.end());
    for (std::size_t i = 0; i < m_numbers.size(); ++i)
        if (m_numbers[i].first != static_cast<std::int32_t>(i))
            m_numbers.insert(m_numbers.begin() + static_cast<std::ptrdiff_t>(i),
                             {static_cast<std::int32_t>(i), kNoEntity});
    ToolpathCount = static_cast<std::int32_t>(m_numbers.size());
    const auto firstLoaded = std::find_if(m_numbers.begin(), m_numbers.end(),
                                          [](const auto& e) { return e.second != kNoEntity; });
    IsContiguous = std::none_of(firstLoaded, m_numbers.end(),
                                [](const auto& e) { return e.second == kNoEntity; });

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
}

void EvaFragAdjacency::Clear()
{
    m_numbers.clear();
    m_neighbours.clear();
    ToolpathCount = -1;
    IsContiguous = false;
}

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

void EvaFragAdjacency::GetPrevious(CEntityKey toolpath, EntityList& out) const
{
    const EntityList& direct = PreviousSet(toolpath);
    if (!direct.IsEmpty()) {
        AddAll(direct, out);
        return;
    }
    WalkThroughGaps(toolpath, true, out);
}

void EvaFragAdjacency::GetNext(CEntityKey toolpath, EntityList& out) const
{
    const EntityList& direct = NextSet(toolpath);
    if (!direct.IsEmpty()) {
        AddAll(direct, out);
        return;
    }
    WalkThroughGaps(toolpath, false, out);
}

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
    std::set<CEntityKey> path;
    return AverageStepDown(toolpath, path);
}

CEntityKey EvaFragAdjacency::KeyOfNumber(std::int32_t number) const
{
    if (number < 0 || number >= ToolpathCount)
        return kNoEntity;
    return m_numbers[static_cast<std::size_t>(number)].second;
}

std::int32_t EvaFragAdjacency::NumberOf(CEntityKey toolpath) const
{
    CEntityHolderR<CTessToolpath> held(&GetDatabase(), toolpath);
    return held->toolpathNumber;
}

// The numbers are walked breadth first; a number once reached is not walked
// again, so follow pairs that form a cycle through unloaded toolpaths end.
void EvaFragAdjacency::WalkThroughGaps(CEntityKey toolpath, bool toEarlier, EntityList& out) const
{
    std::vector<std::int32_t> frontier{NumberOf(toolpath)};
    std::set<std::int32_t> reached(frontier.begin(), frontier.end());
    while (!frontier.empty()) {
        std::vector<std::int32_t> next;
        for (const auto& [later, earlier] : m_adjacency.followPairs) {
            const std::int32_t from = toEarlier ? later : earlier;
            const std::int32_t to = toEarlier ? earlier : later;
            if (to < 0)
                continue;
            for (const std::int32_t x : frontier)
                if (x == from && reached.insert(to).second)
                    next.push_back(to);
        }
        std::erase_if(next, [&](std::int32_t number) {
            const CEntityKey key = KeyOfNumber(number);
            if (key == kNoEntity)
                return false;
            out.Add(key);
            return true;
        });
        frontier = std::move(next);
    }
}

double EvaFragAdjacency::HeightOf(CEntityKey toolpath) const
{
    CEntityHolderR<CTessToolpath> held(&GetDatabase(), toolpath);
    return static_cast<float>(held->points.offset);
}

// m takes the first positive value, then every further one is averaged
// with it: the weight of the earlier values halves at each step.
double EvaFragAdjacency::AverageStepDown(CEntityKey toolpath, std::set<CEntityKey>& path) const
{
    if (!path.insert(toolpath).second)
        return 0;
    const double height = HeightOf(toolpath);
    EntityList after(false);
    GetNext(toolpath, after);
    double m = -1;
    auto fold = [&m](double value) {
        if (value > 0)
            m = m > 0 ? (value + m) * 0.5 : value;
    };
    for (const CEntityKey next : after.Elements()) {
        fold(height - HeightOf(next));
        fold(AverageStepDown(next, path));
    }
    path.erase(toolpath);
    return m > 0 ? m : 0;
}
