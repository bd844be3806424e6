#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "Core/Cxyz.h"
#include "Core/Quaternion.h"
#include "Machining/BoxSet/BoxGrid.h"

class CFragQueries;

// One cell of the shaft grid: the lowest point of the passes seen in it.
struct SShaftProfileCell
{
    std::uint8_t covered = 0;
    float x = 0, y = 0, z = 0;
};

// Rasterises pass segments into the cells of the shaft grid, each cell
// keeping the lowest point offered to it. Bound to the grid and its cells
// for its life; one thread.
class BoxLineCover
{
public:
    BoxLineCover(const CBoxGrid& grid, std::vector<SShaftProfileCell>& cells,
                 const double& chordTolerance)
        : m_grid(grid), m_cells(cells), m_chordTolerance(chordTolerance)
    {
    }

    // Offers every cell the line crosses the point where the line enters it
    // from its lower end.
    void CoverLine(Cxyz<float> p, Cxyz<float> q);
    double ChordTolerance() const { return m_chordTolerance; }

private:
    const CBoxGrid& m_grid;
    std::vector<SShaftProfileCell>& m_cells;
    const double& m_chordTolerance;  // set when the grid is built, after binding
};

template <class Cover> class BoxTranslate : public Cover
{
public:
    using Cover::Cover;
    virtual ~BoxTranslate() = default;
};

// Every segment of the frag, arcs as chords within the coverer's chord
// tolerance, turned by the rotation unless it is the identity.
void CoverFragOnShaftGrid(const CFragQueries& frag, BoxTranslate<BoxLineCover>& cover,
                          const Quaternion& rotation);

// Allocates one zeroed record per grid cell after checking the memory budget
// of the tool box sets: a budget below 13 bytes a cell raises
// CPlanAbortException 46.
void AllocateShaftGridCells(const CBoxGrid& grid, std::vector<SShaftProfileCell>& cells);

// The covered cells in profiling order: deepest below their highest
// neighbour (the 3 x 3 block about them) first, ties by cell index.
std::vector<std::int32_t> ShaftProfileCandidates(const CBoxGrid& grid,
                                                 const std::vector<SShaftProfileCell>& cells);
