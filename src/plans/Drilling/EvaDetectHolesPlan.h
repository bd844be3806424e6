#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "Core/Cxyz.h"
#include "Core/Quaternion.h"
#include "Core/RotationAngles.h"
#include "Core/ValueList.h"
#include "Machining/Drilling/HoleShapeRecords.h"
#include "plans/Framework/EvaPlan.h"

class EvaBoxSet;
class EvaToolBoxBoundaries;
class CCutter;

// One drilling data made for a single wall, with its direction rounded to
// thousandths, waiting to be grouped by direction.
struct SDirectedHole
{
    Cxyz<double> direction;
    CEntityKey key = kNoEntity;
};

// Runs a detect holes plan: walks the plans behind its "Surfaces" input back
// to the surfaces, recognises the cylinder and cone walls among them, chains
// coaxial walls into composite holes, probes each blind or through in the
// part's tessellation, makes one drilling data per drilling position and
// writes one hole data collection of blind and one of through holes per
// direction into "HoleData". One thread, the queue's worker for a run.
// Each probe frames a box set of the whole tessellation for each of its two
// directions, so a model of many holes pays that build per hole.
class EvaDetectHolesPlan : public EvaPlan
{
public:
    EvaDetectHolesPlan(CEntityDatabase& database, CEntityKey planKey);
    ~EvaDetectHolesPlan() override;

    bool Evaluate(LiveWorkUnit* workUnit) override;

    // The settings read from the plan; public for the tests of the filters.
    struct SSettings
    {
        SHoleTolerances tolerances;
        double pointSquared = 0;
        int axisMode = 0;
        Cxyz<double> detectDirection{0, 0, 1};
        Quaternion detectRotation{0, 0, 0, 1};
        bool axisRangeOn = false;
        double rangeLow = 0, rangeHigh = 0;
        Cxyz<double> referencePoint;
        bool diameterOn = true;
        double diameterLow = 0, diameterHigh = 0;
        bool depthOn = false;
        double depthSquaredLow = 0, depthSquaredHigh = 0;
        int colourMode = 0;
        double colour[3] = {1, 0, 0};
        double partialConeTolerance = 0;
        bool boundaryTestOff = true;
        CEntityKey boundariesKey = kNoEntity;
    };
    const SSettings& Settings() const { return m_settings; }
    // Reads the boundaries and the detect direction; Evaluate calls it first.
    void PrepareDetection();

    // The shape, depth and axis filters of a wall with unit direction u.
    bool PassesShapeFilters(const Cxyz<double>& u, double depthSquared, double d1, double d2) const;
    bool PassesAxisRange(const Cxyz<double>& p0, const Cxyz<double>& p1) const;
    bool InsideBoundaries(const Cxyz<double>& p0) const;
    bool PassesColourFilter(CEntityKey key);

    // A recognised wall as the hole query answered it: kind 1 to 4, the axis
    // ends with their diameters. Files it after the axis range and boundary
    // test (and the shape filters when check is set).
    struct SWallAnswer
    {
        std::int32_t kind = 0;
        Cxyz<double> p0, p1;
        double d1 = -1, d2 = -1;
        std::uint8_t queryFlag = 1;
        bool extentKnown = false;
        SWallExtents extents;
    };
    struct SRecordSets
    {
        std::vector<SHoleShapeRecord> partialCylinders;
        std::vector<SHoleShapeRecord> partialCones;
    };
    void FileWall(int checkHoleTypes, CEntityKey surface, const SWallAnswer& answer,
                  CEntityKey measuredArea, std::vector<SHoleShapeRecord>& fullShapes,
                  SRecordSets& sets);
    // Merges the partial pieces of the sets into whole walls.
    void MergePartials(SRecordSets& sets, std::vector<SHoleShapeRecord>& fullShapes);

    // Composite assembly of the walls; fills the drilling data keys and the
    // walls left single. The box set is made from the Tessellations output.
    void AssembleCompositeHoles(const std::vector<SHoleShapeRecord>& walls,
                                std::set<CEntityKey>& drillingData,
                                std::vector<SHoleShapeRecord>& singles);
    void ClassifySingleHoles(const std::vector<SHoleShapeRecord>& walls,
                             std::vector<SDirectedHole>& directed, LiveWorkUnit* workUnit);
    void WriteHoleCollections(std::vector<SDirectedHole> directed,
                              const std::set<CEntityKey>& drillingData);

private:
    void ReadSettings();
    void DetectInSurfacesInput(std::vector<SHoleShapeRecord>& fullShapes, LiveWorkUnit* unit);
    void WalkSourcePlan(const std::vector<double>& transform, CEntityKey planKey,
                        CEntityKey collectionKey, std::vector<SHoleShapeRecord>& fullShapes,
                        LiveWorkUnit* unit, std::set<CEntityKey>& walking, int depth);
    void DetectInSurfaces(CEntityKey workPlane, const std::vector<CEntityKey>& surfaces,
                          CEntityKey collectionKey, std::vector<SHoleShapeRecord>& fullShapes,
                          LiveWorkUnit* unit);
    void DetectInTessAreas(CEntityKey collectionKey, std::vector<SHoleShapeRecord>& fullShapes,
                           LiveWorkUnit* unit);
    // Asks the surface's hole query; false when its type is no hole wall or
    // has no evaluator here.
    bool QuerySurface(CEntityKey surface, CEntityKey workPlane, bool check, SWallAnswer& answer);
    CEntityKey WorkPlaneFor(const std::vector<double>& steps);
    SWallExtents MeasureExtents(CEntityKey area, const Cxyz<double>& u) const;
    CEntityKey FindArea(CEntityKey collectionKey, CEntityKey surface) const;

    std::unique_ptr<EvaBoxSet> MakeProbeSet(const Quaternion& rotation);
    int ProbeThrough(const Cxyz<double>& from, const Cxyz<double>& n, double rmin, double rmax,
                     Cxyz<double>& contact2, Cxyz<double>& contact1);
    CEntityKey CreateDrillingData(const Cxyz<double>& position, const Cxyz<double>& direction,
                                  bool through, const std::vector<double>& lengths,
                                  const std::vector<double>& starts,
                                  const std::vector<double>& ends);
    CString OrientationText(const Cxyz<double>& direction, bool global, int model,
                            int restrictedAxis, int axisRange) const;

    SSettings m_settings;
    std::unique_ptr<EvaToolBoxBoundaries> m_boundaries;
    std::map<std::vector<double>, CEntityKey> m_workPlanes;  // one per distinct frame a run
    std::int64_t m_unevaluableSurfaces = 0;
    // The areas of the surfaces input, and the surfaces behind them whose
    // type can be a hole wall: none behind the facets of a mesh.
    std::int64_t m_areas = 0;
    std::int64_t m_wallSurfaces = 0;
};

// The angles of a direction, turned half a turn about Z first when the
// model's tested angle (its first axis, or its second with a restricted axis)
// lies on the side that axisRange excludes (0 negative, 1 positive).
SAngleTriple NormaliseHoleOrientation(int model, int restrictedAxis, int axisRange,
                                      const SAngleTriple& angles);
// The orientation text of a drilling direction in a collection's name.
// model is the rotation model's number (0 for none); with global the angles
// are written C, B, A of the model's chosen global triple.
CString FormatHoleOrientation(bool global, int model, int restrictedAxis, int axisRange,
                              const Cxyz<double>& direction);
