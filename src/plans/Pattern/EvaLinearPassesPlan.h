#pragma once
#include <cstdint>
#include <vector>

#include "plans/Pattern/EvaGridPassesPlan.h"

class EvaToolBoxFrags;

// The least and largest coordinate along a direction; empty (lo > hi) when
// nothing was measured.
struct SExtent
{
    double lo;
    double hi;
    bool IsEmpty() const { return !(lo <= hi); }
};

// The extent of every segment of the set's frags along the unit direction,
// arcs by their farthest point, in double from an empty extent.
SExtent MeasureBoundaryExtent(EvaToolBoxFrags& set, const Cxy<double>& direction);

// The straight lines of a linear pattern: two points (z 0) and one record a
// line, each line a grid of its two point indices.
struct SLinePattern
{
    TMsArray points{false};
    std::vector<TGridC> grids;
    TArray<PassLine> lines;

    void AddLine(const Cxy<double>& from, const Cxy<double>& to, const PassLine& line);
};

// Raster lines at the angle (radians) over the boundary extents along the
// pass direction u = (-cos, -sin) and the stepping direction w = (-sin,
// cos), one stepover apart with the leftover split equally; the staggered
// set lies halfway between them and reaches one line further each side.
// A stepover that is not positive, or a value that is not finite, raises.
struct SRasterSpec
{
    double angle = 0;      // radians
    double stepover = 0;   // mm
    double extension = 0;  // mm, PassesExtension
    bool staggered = false;
    SExtent along{0, -1};   // along u
    SExtent across{0, -1};  // along w
};
void MakeRasterLines(const SRasterSpec& spec, SLinePattern& out);

// Radial lines about the focal point from the start to the end angle
// (radians), their step the angle whose chord at the outer radius is the
// stepover; true when the sweep is a full circle, which draws no repeated
// end line.
struct SRadialSpec
{
    Cxy<double> focal{0, 0};
    double closeRadius = 0;  // mm
    double farRadius = 0;    // mm
    double startAngle = 0;   // radians
    double endAngle = 0;     // radians
    double stepover = 0;     // mm
    double extension = 0;    // mm
};
bool MakeRadialLines(const SRadialSpec& spec, SLinePattern& out);

// The pattern passes evaluators whose passes are straight two-point lines:
// they generate the lines, clip them and lengthen the kept pieces along
// their lines by PassesExtension. Threads as the base.
class EvaLinearPassesPlan : public EvaGridPassesPlan
{
public:
    using EvaGridPassesPlan::EvaGridPassesPlan;

    void BuildPattern() override;
    void ExtendPasses(PatternPieces& pieces, const FMsArray& points,
                      std::span<const FGridC> grids) override;
    virtual void GeneratePassLines(SLinePattern& pattern) = 0;
};

// Raster passes (5124): parallel lines at RasterAngle, each pass following
// the one before it across every depth level.
class EvaRasterPassesPlan : public EvaLinearPassesPlan
{
public:
    EvaRasterPassesPlan(CEntityDatabase& database, CEntityKey planKey);

    void LinkPass(std::size_t index) override;
    void GeneratePassLines(SLinePattern& pattern) override;
};

// Radial passes (5143): a fan about the focal point, each line following the
// one before it.
class EvaRadialPassesPlan : public EvaLinearPassesPlan
{
public:
    using EvaLinearPassesPlan::EvaLinearPassesPlan;

    void LinkPass(std::size_t index) override;
    void GeneratePassLines(SLinePattern& pattern) override;
};
