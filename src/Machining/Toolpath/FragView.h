#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Core/Cxyz.h"
#include "Core/EntityKey.h"
#include "Geometry/GridC.h"
#include "Geometry/MsArray.h"
#include "Machining/Toolpath/FragIterator.h"
#include "Machining/Toolpath/FragPosition.h"
#include "Machining/Toolpath/FragQueries.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessLinear.h"

class CEntityDatabase;

// One frag while an algorithm works on it: a database frag (through its
// evaluator's queries, its toolpath held by a read reference) or a
// frag-shaped stretch of one pass grid among several of the caller's
// arrays. It knows its two ends in walking order and its length, and walks,
// measures and orders positions between them. The arrays and grids are
// views: an in-memory view must not outlive the caller's data. One thread.
class CFragView
{
public:
    // A database frag; a key that is not a frag raises "Entity wrong type in
    // evaluator.".
    CFragView(CEntityDatabase& database, CEntityKey fragKey);
    // Grid gridIndex of the caller's grids, from its first segment end to
    // its last position (round to the first again when closed). A grid index
    // outside the grids, or a grid without positions, raises "Bad input
    // data.".
    CFragView(const FMsArray& points, const FMsArray& vectors, const FGridC* grids,
              std::size_t gridCount, std::size_t gridIndex);
    CFragView(const FMsArray& points, const FMsArray& vectors, const std::vector<TGridC>& grids,
              std::size_t gridIndex);
    // The same between given positions.
    CFragView(const FMsArray& points, const FMsArray& vectors, const std::vector<TGridC>& grids,
              const FragPosition& start, const FragPosition& end, std::size_t gridIndex);

    // A walk between two positions: in the frag's own direction over a
    // database frag (backwards is not read), as asked over in-memory data.
    // The first segment is loaded.
    CFragIterator MakeIterator(const FragPosition& from, const FragPosition& to,
                               bool backwards) const;
    double MeasureLength(const FragPosition& from, const FragPosition& to) const;
    // The first place at |radius| from the centre, walking from the position
    // towards the end (towards the start for a negative radius); reachedEnd
    // is set when the walk ends first. Radius 0 answers the position.
    FragPosition PositionAtRadius(const FragPosition& from, const Cxyz<double>& centre,
                                  double radius, bool& reachedEnd) const;

    bool IsClosed() const;
    // Only a database frag walks against its grid.
    bool IsReversed() const;
    const FragPosition& Start() const { return m_start; }
    const FragPosition& End() const { return m_end; }
    double Length() const { return m_length; }
    std::size_t GridIndex() const { return m_gridIndex; }
    const FMsArray& Points() const { return m_points; }
    const FGridC& Grid() const { return m_grids[m_gridIndex]; }
    // Null for an in-memory view.
    const CFragQueries* Frag() const { return m_frag.Get(); }

private:
    void InitInMemory(std::size_t gridIndex, const FragPosition* start, const FragPosition* end);

    CFragQueriesHolder m_frag;
    CEntityHolderR<CTessLinearBase> m_toolpath;
    FMsArray m_points;
    FMsArray m_vectors;
    std::vector<FGridC> m_grids;
    std::size_t m_gridIndex = 0;
    FragPosition m_start;
    FragPosition m_end;
    double m_length = 0;
};

// Whether a comes before b along the view's walking direction. A position
// is before itself on a forward view and not on a reversed one, except on a
// closed view away from its start, where the grid order stands.
bool FragPositionLess(const CFragView& view, const FragPosition& a, const FragPosition& b);
