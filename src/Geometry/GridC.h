#pragma once
#include <cstddef>
#include <cstdint>

#include "Core/HeapContainers.h"
#include "Geometry/ArrayFlavours.h"
#include "Geometry/FloatBox.h"
#include "Geometry/GridVal.h"

class EntityArchive;
class FMsArray;
class TGridC;
class TMsArray;

// The vertex list of one pass over a float point array: position p gives a
// point code. In run form position p names point start + p and values holds
// only the explicit entries, the codes that carry more than an index, with
// their position in place of the index, in increasing position order; in
// plain form values holds one code per position. A closed grid's last
// position reads position 0's point. Storage is one of the flavours of
// ArrayFlavours.h. Not shared between threads while it changes.
template <class Storage> class Templ_GridC
{
public:
    virtual ~Templ_GridC() = default;

    // Through a temporary view; a walk over many positions should keep one
    // FGridC instead.
    CGridVal GetGridVal(std::uint64_t position) const;

    std::int32_t passKind = 0;  // label of the pass, 0 when unset; only copied here
    std::uint64_t start = 0;    // point index of position 0
    std::uint64_t count = 0;    // positions
    bool closed = false;
    bool run = true;
    Storage values;

protected:
    Templ_GridC() = default;
    Templ_GridC(const Templ_GridC&) = default;
    Templ_GridC& operator=(const Templ_GridC&) = default;
    // Declared, since the copies are: a grid handed on, or one of a list
    // that grows, takes its codes along instead of copying them.
    Templ_GridC(Templ_GridC&&) = default;
    Templ_GridC& operator=(Templ_GridC&&) = default;
};

// A view of another grid with a read cursor, so that reading forward costs
// constant time a position. It owns nothing, must not outlive its source or
// survive a change of it, and serves one reader at a time.
class FGridC final : public Templ_GridC<FArray<const CGridVal>>
{
public:
    FGridC() = default;  // of no positions
    template <class Storage> explicit FGridC(const Templ_GridC<Storage>& source)
    {
        passKind = source.passKind;
        start = source.start;
        count = source.count;
        closed = source.closed;
        run = source.run;
        values = FArray<const CGridVal>(source.values.data(), source.values.size());
    }
    FGridC(const FGridC&) = default;
    FGridC& operator=(const FGridC&) = default;

    // Appends this pass to output with every arc replaced by chords within
    // the tolerance (chord height, mm) of its kind, every vertex a plain code
    // over new points appended to outputPoints (Geometry/FlattenArcs.cpp).
    void FlattenArcs(const FMsArray& points, double planarTolerance, double verticalTolerance,
                     TGridC& output, TMsArray& outputPoints);

    std::uint64_t cursorPosition = 0;  // the last position read
    std::uint64_t cursorSlot = 0;      // first explicit entry not below cursorPosition
};

// The code at a position below count; moves the view's cursor.
CGridVal GetGridPoint(FGridC& view, std::uint64_t position);

// The working grid of a plan run, on the private heap of the thread that
// made it (a copy on its source's heap); used on that thread only.
class TGridC final : public Templ_GridC<TArray<CGridVal>>
{
public:
    TGridC() = default;
    // The most compact grid for the codes: run form when their indices are
    // consecutive (the closing repeat of a closed list aside) and the run
    // stays within the point indices a code can name, else plain form. The
    // pass kind is left to the caller.
    TGridC(const CGridVal* codes, std::size_t n);
    TGridC(const TGridC&) = default;
    TGridC& operator=(const TGridC&) = default;

    // Run form. Only the first value's index is used: later positions name
    // start + position. A position whose point index would pass
    // CGridVal::kMaxPointIndex raises "Generic algorithm failure." rather
    // than let its entry collide with an earlier one.
    void Append(const CGridVal& value);
    // Plain form.
    void AppendExplicit(const CGridVal& value);
};

// The grid that entities keep and archive, on the standard allocator. Its
// records, and those of CGrid, are read and written beside the archive
// stream, in Database/GeometryRecords.cpp.
class GridC final : public Templ_GridC<VArray<CGridVal>>
{
public:
    GridC() = default;
    GridC(const GridC&) = default;
    GridC& operator=(const GridC&) = default;
    GridC(GridC&&) = default;
    GridC& operator=(GridC&&) = default;

    virtual void Write(EntityArchive& archive) const;
    // Versions 2 and 1 (the older layout of one code a position); any other
    // raises archive error 5712, a record that ends early 5709, and one whose
    // counts and entries do not agree 5710. A failed read leaves the grid as
    // it was.
    virtual void Read(EntityArchive& archive);
};

// A persistent list of point codes, one a vertex, with a bounding box, as the
// curve and surface evaluators keep them.
class CGrid
{
public:
    virtual ~CGrid() = default;
    virtual void Write(EntityArchive& archive) const;
    // Version 1 codes of the old marker kind become plain codes that keep
    // their vertex class.
    virtual void Read(EntityArchive& archive);

    VArray<CGridVal> codes;
    std::int32_t userValue = 0;  // copied and archived, not interpreted here
    FloatBox box;
};

// What GetGridPoint relies on: plain form has a code a position; run form
// stays within the point indices and its entries lie inside it, in strictly
// increasing position order. A grid read from an archive must be so.
bool IsConsistentGrid(const GridC& grid);

template <class Storage> CGridVal Templ_GridC<Storage>::GetGridVal(std::uint64_t position) const
{
    FGridC view(*this);
    return GetGridPoint(view, position);
}
