#pragma once
#include <cstdint>
#include <vector>

#include "Core/Cxyz.h"
#include "Geometry/Cxy.h"
#include "Geometry/FloatBox.h"
#include "Geometry/GridC.h"
#include "Geometry/MsArray.h"

class CEntityDatabase;
class CTessToolpath;
class EntityList;

// Turns a stream of moves (CL data, APT, a rewrite with new feed factors, a
// toolpath rebuilt move by move) into tessellated toolpaths and their frags.
// Each move names the toolpath kind (an entity type number) and index it
// belongs to; moves of one pair gather in the pending pass, and the first move
// of another pair writes it as one committed toolpath, creates its frags and
// starts the next pass where the written one ended. The builder owns its
// arrays and grids, on the private heap of the thread that uses it; it only
// refers to the database and the two lists, which belong to the caller. One
// thread.
class CCreateMachining
{
public:
    static constexpr std::int32_t kPassGridKind = 25;
    static constexpr std::int32_t kPlanarGridKind = 32;
    static constexpr std::uint32_t kNoDrawFlag = 0x40000000;

    // tolerance is the chord height (mm) of arcs written as chords.
    CCreateMachining(CEntityDatabase& database, double tolerance, EntityList& toolpathList,
                     EntityList& fragSet, bool planar, const Cxy<double>& planeDirection,
                     double planeOffset);
    // Writes a pending pass of two or more positions. Must not raise: a
    // failure here is logged nowhere, so callers that care flush first.
    virtual ~CCreateMachining();
    CCreateMachining(const CCreateMachining&) = delete;
    CCreateMachining& operator=(const CCreateMachining&) = delete;

    // Writes the pending pass when the pair differs from the current one;
    // true when a toolpath was written.
    bool FlushPass(std::int32_t kind, std::int32_t index);

    // Points, centres and axes are doubles stored as floats. A point, centre,
    // axis or radius that is NaN or infinite raises "Bad input data.".
    void AddMove(const Cxyz<double>& point, std::int32_t kind, bool draw, std::int32_t index,
                 double feedFactor);
    // Chords within the tolerance, which must be positive ("Bad input data."
    // otherwise).
    void AddChordedArc(const Cxyz<double>& end, const Cxyz<double>& centre, double radius,
                       const Cxyz<double>& axis, std::int32_t kind, bool draw, std::int32_t index);
    // Pieces of at most a quarter turn; an end equal to the start is a full
    // turn.
    void AddCircularMove(const Cxyz<double>& end, const Cxyz<double>& centre, double radius,
                         const Cxyz<double>& axis, std::int32_t kind, bool draw, std::int32_t index,
                         double feedFactor);
    // The piece writer itself, without a flush: the pass must hold the start.
    void AppendHelixPieces(const Cxyz<double>& end, const Cxyz<double>& centre, double radius,
                           const Cxyz<double>& axis, bool helical, bool draw, double feedFactor);
    // One vertical-arc entry when ClassifyVerticalArc allows, else chords.
    void AddVerticalArc(const Cxyz<double>& end, const Cxyz<double>& centre, double radius,
                        const Cxyz<double>& axis, std::int32_t kind, std::int32_t index);
    void AddMoveWithAxis(const Cxyz<double>& point, const Cxyz<double>& toolAxis, std::int32_t kind,
                         std::int32_t index);
    // Chords with the tool axis blended from the last one to endToolAxis.
    void AddArcWithAxis(const Cxyz<double>& end, const Cxyz<double>& centre, double radius,
                        const Cxyz<double>& arcAxis, const Cxyz<double>& endToolAxis,
                        std::int32_t kind, std::int32_t index);
    void AddHelixWithAxis(const Cxyz<double>& end, const Cxyz<double>& centre, double radius,
                          const Cxyz<double>& arcAxis, const Cxyz<double>& endToolAxis,
                          std::int32_t kind);

    void EndFrag();
    void StartFrag(std::int32_t newGridKind);
    // Writes whatever is pending first, so that no code outlives its point.
    void SetPlane(const Cxy<double>& direction, double offset);
    bool IsHelical(const Cxyz<double>& end, const Cxyz<double>& axis) const;

    // The loop finishing of horizontal-area toolpaths (HorizontalLoopFinish.cpp).
    double MeasureLargestLoopDiameter() const;
    void NormaliseLoopDirections(std::vector<std::uint64_t>& reversed);
    void ReverseFragsOfReversedLoops(const std::vector<std::uint64_t>& reversed,
                                     EntityList& fragKeys);

    // Read directly by the CL-data and APT readers.
    CEntityDatabase& database;
    EntityList& toolpathList;
    EntityList& fragSet;
    double tolerance;
    std::int32_t currentKind = 0;
    std::int32_t currentIndex = -1;
    std::int32_t gridKind;
    TGridC pendingGrid;
    std::vector<GridC> grids;
    TMsArray positions;
    TMsArray toolAxes;
    FloatBox box;
    Cxyz<float> lastPosition{0, 0, 0};
    double lastFeedFactor = 1.0;
    Cxyz<float> lastAxis{0, 0, 1};
    std::uint32_t lastMoveFlags = 0;
    std::int32_t toolpathCounter = 0;
    bool planar;
    Cxy<double> planeDirection;
    double planeOffset;

private:
    // Steps of a flush after the pair test: write when two positions are
    // pending, then reset to an empty pass of the given pair.
    bool WritePendingPass(std::int32_t kind, std::int32_t index);
    void ResetPass(std::int32_t kind, std::int32_t index);
    void AppendCode(const Cxyz<double>& point, std::int32_t nibbleBits, std::uint32_t moveFlags,
                    double feedFactor);
    // The vertex at lastPosition that continues a pass from the one written.
    void AppendContinuation(bool withAxis);
    Cxyz<double> LastPoint() const;
    void AppendChords(const Cxyz<double>& end, const Cxyz<double>& centre, double radius,
                      const Cxyz<double>& axis, bool draw);
    void AppendAxisChords(const Cxyz<double>& end, const Cxyz<double>& centre, double radius,
                          const Cxyz<double>& arcAxis, const Cxyz<double>& endToolAxis,
                          bool helical);
    void StoreInto(CTessToolpath& toolpath, std::vector<std::uint64_t>& reversed);
};

// Whether the arc from start about centre to end can be one vertical-arc
// entry, and with upper whether it is the upper form.
bool ClassifyVerticalArc(const Cxyz<double>& start, const Cxyz<double>& centre,
                         const Cxyz<double>& end, bool& upper);
