#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "Core/Cxyz.h"

// The unset range: minimum above maximum marks a frag without geometry.
inline constexpr float kUnsetRangeMin = 99999.99f;
inline constexpr float kUnsetRangeMax = -8.88888e28f;

struct SPocketRange
{
    float min = kUnsetRangeMin;
    float max = kUnsetRangeMax;
    bool IsEmpty() const { return min > max; }
};

// One crossing of a scanline with a loop segment: its parameter along the
// line and the crossed element's number (frag number modulo the frag count).
struct SScanCrossing
{
    double t = 0;
    std::uint64_t element = 0;
};

using ScanInterval = std::pair<double, double>;  // parameters along the scanline

// What pocket finding asks of the tool box set over the loops: the loops
// are numbered 0 .. FragCount() - 1 in the set's own order. The set answers
// from its cell grid; tests may answer from polygons.
class IPocketMeasures
{
public:
    virtual ~IPocketMeasures() = default;
    virtual std::size_t FragCount() const = 0;
    // The XY ranges of the frag's geometry, unset when it has none.
    virtual void FragExtent(std::size_t frag, SPocketRange& x, SPocketRange& y) const = 0;
    // The crossings of the segment a-b with the loops and the merged
    // parameter intervals of it (within [0, 1]) lying within radius of them.
    virtual void MeasureRadSegs2D(const Cxyz<double>& a, const Cxyz<double>& b, double radius,
                                  std::vector<SScanCrossing>& crossings,
                                  std::vector<ScanInterval>& intervals) const = 0;
    // Inside one loop: odd crossings and a positive distance within radius.
    virtual bool IsInsideFrag(std::size_t frag, double x, double y, double radius) const = 0;
    // Inside the region all loops bound.
    virtual bool IsInsideLoops(double x, double y, double radius) const = 0;
    // Whether the loops' vertices can be had for nesting by interiorness.
    virtual bool HasLoopVertices() const = 0;
    // The frag's vertices, segment data entries left out.
    virtual std::vector<Cxyz<double>> LoopVertices(std::size_t frag) const = 0;
    // The XY distance from the point to the nearest loop other than frag,
    // radius when none lies nearer.
    virtual double DistanceToOtherLoops(std::size_t frag, double x, double y,
                                        double radius) const = 0;
};

using PocketList = std::vector<std::vector<std::uint64_t>>;  // outer loop first

// Groups closed loops into pockets: an outer loop with the loops directly
// inside it. Scanlines first, nesting by interiorness when they fail, one
// pocket of everything when that fails too. The pockets are appended to the
// output, which the fallbacks clear first. One thread; the measures and the
// output must outlive the object.
class CFindPockets
{
public:
    CFindPockets(const IPocketMeasures& boxSet, PocketList& pockets)
        : m_boxSet(&boxSet), m_pockets(&pockets)
    {
    }
    virtual ~CFindPockets() = default;
    CFindPockets(const CFindPockets&) = delete;
    CFindPockets& operator=(const CFindPockets&) = delete;

    void FindPockets();
    // The x and y ranges of every frag.
    void CollectExtents(std::vector<SPocketRange>& x, std::vector<SPocketRange>& y) const;

private:
    const IPocketMeasures* m_boxSet;
    PocketList* m_pockets;
};

class ToolBoxSet;
class ToolBoxSetRaw;
class EvaToolBoxFrags;

// The set queries of pocket finding over any tool box set: the crossings,
// inside tests and distances read the set's cells (or its elements, unbuilt),
// each segment naming its element. The set is the caller's and must be built
// or queried unbuilt by this thread only; built, its cells must keep the
// segments' identifiers (storeColors), without which every crossing would
// name frag 0: such a set raises "Generic algorithm failure.". What the
// elements are (their number, boxes and vertices) is the kind's.
class CToolBoxSetPocketMeasures : public IPocketMeasures
{
public:
    explicit CToolBoxSetPocketMeasures(ToolBoxSet& set);
    virtual ~CToolBoxSetPocketMeasures() = default;

    void MeasureRadSegs2D(const Cxyz<double>& a, const Cxyz<double>& b, double radius,
                          std::vector<SScanCrossing>& crossings,
                          std::vector<ScanInterval>& intervals) const override;
    bool IsInsideFrag(std::size_t frag, double x, double y, double radius) const override;
    bool IsInsideLoops(double x, double y, double radius) const override;
    double DistanceToOtherLoops(std::size_t frag, double x, double y, double radius) const override;

private:
    ToolBoxSet& m_toolBoxSet;
};

// A raw tool box set over closed loops, kept with their identifiers (so that
// a segment names its row): frag numbers are row numbers.
class CRawSetPocketMeasures final : public CToolBoxSetPocketMeasures
{
public:
    explicit CRawSetPocketMeasures(ToolBoxSetRaw& set);
    virtual ~CRawSetPocketMeasures() = default;

    std::size_t FragCount() const override;
    void FragExtent(std::size_t frag, SPocketRange& x, SPocketRange& y) const override;
    bool HasLoopVertices() const override { return true; }
    std::vector<Cxyz<double>> LoopVertices(std::size_t frag) const override;

private:
    ToolBoxSetRaw& m_set;
};

// A set of frags: frag numbers are the order of its frag list. Only the
// frags of a boundary set are loops whose vertices nesting by interiorness
// may read; a set of plain toolpath frags has no such fallback.
class CFragSetPocketMeasures final : public CToolBoxSetPocketMeasures
{
public:
    explicit CFragSetPocketMeasures(EvaToolBoxFrags& set);
    virtual ~CFragSetPocketMeasures() = default;

    std::size_t FragCount() const override;
    // The frag evaluator's box when it holds one, else the frag walked whole.
    void FragExtent(std::size_t frag, SPocketRange& x, SPocketRange& y) const override;
    bool HasLoopVertices() const override { return m_boundaries; }
    // The vertices of the frag's pass as the intermediate toolpath writes it:
    // arc centres left out.
    std::vector<Cxyz<double>> LoopVertices(std::size_t frag) const override;

private:
    EvaToolBoxFrags& m_set;
    bool m_boundaries = false;
};

// Frag numbers in the order the scanlines take them: by height, then number.
struct SPocketOrder
{
    float key = 0;
    std::uint64_t frag = 0;
};

struct SPocketRegion
{
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
};

bool FindPocketsByScanlines(const IPocketMeasures& boxSet, const std::vector<SPocketOrder>& order,
                            const std::vector<SPocketRange>& x, const std::vector<SPocketRange>& y,
                            const SPocketRegion& region, PocketList& output, double tolerance);
// Every number below fragCount exactly once.
bool PocketsCoverAllFrags(const PocketList& output, std::size_t fragCount);
void OrganiseByInteriorness(const IPocketMeasures& boxSet, PocketList& output);
// Whether the sorted crossings of the scanline a-b bound inside stretches
// consistently, frag f among them.
bool ScanlineIntersectionsValid(const IPocketMeasures& boxSet,
                                const std::vector<SScanCrossing>& crossings,
                                const std::vector<ScanInterval>& intervals, std::uint64_t f,
                                const Cxyz<double>& a, const Cxyz<double>& b);
