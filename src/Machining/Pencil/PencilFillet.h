#pragma once
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "Core/Cxyz.h"
#include "Core/EntityKey.h"
#include "Core/HeapContainers.h"
#include "Core/Quaternion.h"
#include "Geometry/Cxy.h"
#include "Machining/Pencil/PencilChain.h"
#include "Machining/Tools/Cutter.h"
#include "Tessellation/SurfaceTessellation.h"

class CEntityDatabase;
class EntityList;
class SampleSpacingTest;
class ToolBoxSet;

// The float 1.9 that tells a steep section, widened.
inline constexpr double kFilletSteepStep = static_cast<double>(1.9f);

// A point of a fillet surface with the normal it was chopped to.
struct PencilSurfaceRecord
{
    Cxyz<double> position;
    Cxyz<double> normal;
};

// The cross-section of the fillet at one chain item: the corner centres of
// its two cutter positions, their contacts relative to the tip and the
// surface normals there (pointing into the part).
struct PencilFilletSection
{
    PencilFilletSection(const PencilChainItem& item, double cornerRadius, const CCutter& cutter);

    const Cxyz<double>& LowerCentre() const { return aLower ? centreA : centreB; }
    // The cutter's contact curve from contact a to contact b, resampled
    // evenly into facets + 1 XY offsets.
    void BuildEndCap(TArray<Cxy<double>>& out, const CCutter& cutter, std::int32_t facets) const;
    // Whether this section's outline runs between its own neighbours
    // towards other, record by record.
    bool LiesBetween(const PencilFilletSection& other) const;
    bool LiesBetweenTwo(const PencilFilletSection& first, const PencilFilletSection& second) const;

    const PencilChainItem* item;
    double value = 0;
    Cxyz<double> centreA{}, contactA{}, normalA{};
    Cxyz<double> centreB{}, contactB{}, normalB{};
    bool aLower = false;
    bool steep = false;
    TArray<PencilSurfaceRecord> records;
};

// The fillet along one chain: a section per item, the ranges of sections
// kept, and the outlines that close it at open ends.
struct PencilFilletPiece
{
    void Build(const PencilChain& chain, double cornerRadius, ToolBoxSet& set,
               double epsilonInterior, const SampleSpacingTest* test, const CCutter& cutter,
               std::int32_t facets);
    // The cap (the end cap when end is set, in reverse order) moved to its
    // section's lower centre and then by -origin.
    void ShiftEndCap(TArray<Cxy<double>>& out, bool end, const Cxy<double>& origin) const;

    TArray<PencilFilletSection> sections;
    const PencilChain* chain = nullptr;
    TArray<std::pair<std::int32_t, std::int32_t>> ranges;
    bool loop = false;
    bool startCap = false;
    bool endCap = false;
    TArray<Cxy<double>> startCapOutline;
    TArray<Cxy<double>> endCapOutline;
};

// A chain end that lies in a quad with three crossings.
struct FilletJunctionEnd
{
    std::int32_t id = 0;
    std::int32_t piece = 0;
    bool atEnd = false;
};

// The code grid of a fillet surface: the tessellation's grid, sized here.
struct IntGrid : TriangleGridGroup
{
    void Resize(std::int32_t width, std::int32_t height);
};

inline constexpr std::uint32_t kFilletPointFlag = 0x1000000;
inline constexpr std::uint32_t kFilletCellFlag = 0x40000000;
inline constexpr std::int32_t kTypeFilletStrip = kTypeTessUnparametrizedUntrimmedSurfQuad;
inline constexpr std::int32_t kTypeFilletJunction = kTypeTessUnparametrizedUntrimmedSurfTria;

// The strips along the kept ranges of the pieces, one 5043 surface each.
EntityList& BuildFilletStripSurfaces(EntityList& out, double tolerance, CEntityDatabase& database,
                                     TArray<PencilFilletPiece>& pieces, const CCutter& cutter,
                                     std::int32_t facets, const Quaternion& rotation,
                                     ToolBoxSet& chopSet, CEntityKey reference);

// The cutter that leaves the fillet: the drop cutter grown by the thickness
// on both radii, with the flat bulge of the factor unless it is 0.
CCutter FilletCutter(const CCutter& drop, double thickness, double flatBulgeFactor);

// A point of a fillet surface: the offset p on the cutter's lower surface
// below centre, chopped against the set.
PencilSurfaceRecord FilletSurfacePoint(const Cxyz<double>& centre, const Cxy<double>& p,
                                       const CCutter& cutter, ToolBoxSet& chopSet);
// Creates one fillet surface entity named "Fillet surface" and adds its key.
void MakeFilletSurface(EntityList& out, CEntityDatabase& database, std::int32_t type,
                       const std::vector<Cxyz<float>>& points, const IntGrid& grid,
                       CEntityKey reference);
