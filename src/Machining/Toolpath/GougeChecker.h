#pragma once
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <utility>
#include <vector>

#include "Core/Cxyz.h"
#include "Core/EntityKey.h"
#include "Core/Quaternion.h"
#include "Geometry/FloatBox.h"
#include "Machining/Tools/Cutter.h"
#include "Machining/Toolpath/ToolpathEvaluator.h"

class CEntityDatabase;
class LiveWorkUnit;

// The gouge test against the part's triangles, which lie above the toolpath
// model: the two tools lowered at a point from its height less the axial
// thickness plus the tolerance; kind 0 without a gouge, 1 when both rise
// alike (the tip), 2 when they differ (shank or holder), with the larger
// rise as depth.
class IGougeTest
{
public:
    virtual ~IGougeTest() = default;
    virtual std::pair<std::int32_t, double> Drop(const Cxyz<double>& point, const CCutter& tool,
                                                 const CCutter& tip, double tolerance) const = 0;
};
// Over the tessellated surfaces under key, turned by the rotation, prepared
// for the tool over the toolpath's extents with the box width; installed at
// load. Until one is installed no gouge test can be made.
using GougeTestMaker = std::function<std::unique_ptr<IGougeTest>(
    CEntityDatabase& database, CEntityKey tessellations, const Quaternion& rotation,
    const CCutter& tool, double boxWidth, const FloatBox& extents, double axialThickness)>;
void InstallGougeTestMaker(GougeTestMaker maker);
GougeTestMaker InstalledGougeTestMaker();

struct NullFragRecord
{
    CEntityKey frag;
    Cxyz<double> point;
};
struct GapRecord
{
    Cxyz<double> laterStart;
    Cxyz<double> earlierEnd;
    double distance;
};
struct ArcRecord
{
    static constexpr std::int32_t kRadius = 1;
    static constexpr std::int32_t kPlane = 2;
    Cxyz<double> start, centre, end;
    std::int32_t kind;
    double value;  // radius difference, or deviation angle in radians
};
struct GougeRecord
{
    static constexpr std::int32_t kTip = 1;
    static constexpr std::int32_t kHolder = 2;
    CEntityKey frag;
    std::uint64_t vertex;
    Cxyz<double> point;
    std::int32_t kind;
};

// The checker plan's settings.
struct SCheckerSettings
{
    double errorLimit = 0;  // 0 or less: no limit
    double step = 1;
    double gougeTolerance = 0;
    double gapToleranceSquared = 0;
    double arcRadiusTolerance = 0;
    double arcPlaneTolerance = 0;  // radians
    bool gougeCheck = true;
};
// The plan's tool as the plan framework builds it: the outline cutter with
// shank and holder (the first cutter of the plan's tool cutters, built with
// the thickness less the tolerance), the holder and axial thicknesses, and
// the surface box width.
struct SCheckerTool
{
    CCutter cutter;
    double holderThickness = 0;
    double thicknessZ = 0;
    double surfaceBoxWidth = 0;
};

// How the gouge check ended.
struct SGougeCheckResult
{
    bool ran = false;  // false for an empty walk or without the triangle test
    // Toolpaths with a tool axis at every point: not checked, each named
    // once with a warning line.
    std::vector<CEntityKey> notChecked;
};

// Checks the toolpath of one plan against itself (frags of no length, gaps
// between frags, arcs whose radii or plane disagree) and against the part
// (gouges of the tip and of the shank or holder). Each check appends to the
// caller's list in the order of discovery and stops at the error limit. One
// thread.
class CToolpathChecker
{
public:
    CToolpathChecker(CEntityDatabase& database, CEntityKey planKey,
                     const SCheckerSettings& settings, const SCheckerTool& tool);
    virtual ~CToolpathChecker();
    CToolpathChecker(const CToolpathChecker&) = delete;
    CToolpathChecker& operator=(const CToolpathChecker&) = delete;

    bool HasSurfaces() const { return tessellationsKey != kNoEntity; }
    void CheckNullFrags(std::list<NullFragRecord>& out);
    void CheckGaps(std::list<GapRecord>& out);
    void CheckArcs(std::list<ArcRecord>& out);
    SGougeCheckResult CheckGouges(std::list<GougeRecord>& out, LiveWorkUnit* progress);

    std::int32_t dropCount = 0;
    CEntityDatabase* database;
    CEntityKey planKey;
    CToolpathEvaluator walker;
    CEntityKey tessellationsKey = kNoEntity;
    SCheckerSettings settings;
    double arcPlaneCos = 1;
    double arcPlaneSin = 0;
    CCutter toolCutter;
    CCutter tipCutter;
    std::unique_ptr<IGougeTest> triangleMachining;

private:
    template <class Record> bool AtLimit(const std::list<Record>& list) const
    {
        return settings.errorLimit > 0 && static_cast<double>(list.size()) >= settings.errorLimit;
    }
    // Tests one point; true when it gouges, and then records it.
    bool TestPoint(const Cxyz<double>& p, std::list<GougeRecord>& out, bool record);
};
