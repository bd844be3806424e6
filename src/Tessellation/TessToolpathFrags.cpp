/*
 * Turns pairs of grid positions into toolpath frags, one frag for each pair. The pairs come
 * grouped by pass; each group that holds any gets its own walk over that pass, and the keys of the
 * new frags gather in one set shared by the groups.
 */
#include "Core/ValueList.h"
#include "Database/EntityDatabase.h"
#include "Machining/Toolpath/FragIterator.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Tessellation/TessLinear.h"

void CreateFragsFromPositionPairs(const CTessLinearBase& toolpath, MSet<CEntityKey>& keys,
                                  CFragIterator& walk, const std::vector<FragPositionPair>& pairs,
                                  bool reversed)
{
    const bool closedPass = walk.GetGrid().closed;
    // Only one stretch of a closed pass can run over its seam: the last one
    // that ends before it starts.
    std::ptrdiff_t seamPair = -1;
    // With three pairs of which only the last ends before it starts, seamPair becomes 2. On an
    // open pass it stays -1, which matches no index, so no frag wraps.
    if (closedPass) {
        const FragGridPositionOrder before(walk);
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            if (before(pairs[i].second, pairs[i].first))
                seamPair = static_cast<std::ptrdiff_t>(i);
        }
    }
    CEntityDatabase& database = *toolpath.GetDatabase();
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        FragPosition start = pairs[i].first;
        FragPosition end = pairs[i].second;
        bool closed = false;
        bool wrapped = false;
        // The walk's own ends: the pair is the whole pass.
        if (AreSeamEquivalent(start, walk.walkStart) && AreSeamEquivalent(end, walk.walkEnd)) {
            closed = closedPass;
            wrapped = closedPass;
        } else {
            // A pair that covers part of the pass gets plain start and end codes in place of those
            // it arrived with; the caller's pairs keep theirs.
            start.code = FragPosition::kStart;
            end.code = FragPosition::kEnd;
            wrapped = closedPass && static_cast<std::ptrdiff_t>(i) == seamPair;
        }
        CEntityKey key = kNoEntity;
        CreateFragOnToolpath(key, database, toolpath, walk.passIndex, false, start, false, end,
                             closed, reversed, wrapped);
        keys.Add(key);
    }
}

void CTessLinearBase::BuildFragLists(MSet<CEntityKey>& keys,
                                     const std::vector<std::vector<FragPositionPair>>& groups,
                                     bool reversed)
{
    for (std::size_t pass = 0; pass < groups.size(); ++pass) {
        // The group's index is the pass index, so a pass without pairs must keep its empty slot.
        if (groups[pass].empty())
            continue;
        CFragIterator walk(*GetDatabase(), GetKey(), pass);
        CreateFragsFromPositionPairs(*this, keys, walk, groups[pass], reversed);
    }
}
