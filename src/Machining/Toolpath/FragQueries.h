#pragma once
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "Core/Cxyz.h"
#include "Core/Quaternion.h"
#include "Evaluator/evaBase.h"
#include "Machining/Toolpath/FragMeasures.h"
#include "Machining/Toolpath/FragPosition.h"

class CEntityBase;
class CGeometrySink;
class CToolpathFrag;
class TGridC;
class TMsArray;

// What the rest of the system asks of one toolpath frag (its own ends,
// lengths, positions along it, whether it lies flat, its geometry), each
// question walked with a CFragIterator. The frag evaluator (EvaToolpathFrag,
// a display evaluator) carries these queries; everything below the display
// reaches a frag's evaluator through them. The evaluator keeps the frag
// read-referenced for its life; the length, the diameter and the segments
// the nearest-place searches read are cached on first use without a lock:
// one thread at a time per evaluator.
// The nearness of two frags through a tool box set is in FragDistances.h.
class CFragQueries
{
public:
    // The entity is the evaluator's, held by it for the queries' life; one
    // that is not a frag raises 5726, a frag without a toolpath 5718.
    CFragQueries(CEntityDatabase& database, const CEntityBase* entity);
    virtual ~CFragQueries();
    CFragQueries(const CFragQueries&) = delete;
    CFragQueries& operator=(const CFragQueries&) = delete;

    const CToolpathFrag& GetFrag() const { return *m_frag; }
    CEntityDatabase& GetFragDatabase() const { return *m_database; }

    // The toolpath's point array is planar; flat when its plane is the
    // horizontal one (direction (0, 0)), whose height, rounded to single
    // precision, is the planar height (0 when not flat).
    bool IsPlanar() const { return m_planar; }
    bool IsFlat() const { return m_flat; }
    double GetPlanarHeight() const { return m_planarHeight; }

    // The frag's own ends: the stored end is its start when it is reversed.
    const FragPosition& GetFragStartPosition() const;
    const FragPosition& GetFragEndPosition() const;
    Cxyz<double> GetFragStartPoint() const { return GetFragStartPosition().point; }

    double GetFragLength() const;
    double GetFragPlanLength() const;
    // From one position to another in the frag's own direction.
    double GetFragLengthBetween(const FragPosition& from, const FragPosition& to) const;
    double GetFragPlanLengthBetween(const FragPosition& from, const FragPosition& to) const;
    double GetCachedFragLength();

    // The position distance along the frag from position (against the
    // frag's direction for a negative distance); distance comes back as what
    // could not be walked, with its sign, and vector as the tool axis there.
    FragPosition OffsetFragPosition(const FragPosition& position, double& distance,
                                    Cxyz<double>& vector) const;
    // Exactly the own start at 0 and the own end at 1. The lengths of the
    // segments walked are kept, so that later calls step through those
    // numbers instead of the toolpath's grid.
    FragPosition GetFragPositionAtFraction(double t);
    FragPosition FindNearestFragPosition(const Cxyz<double>& point, bool planOnly) const;
    FragPosition FindFarthestFragPosition2D(const Cxyz<double>& point) const;
    // The first place at the radius from the centre point walking from the
    // position (against the frag's direction for a negative radius), in XY
    // when the frag is flat; reachedEnd when the walk ends first.
    FragPosition OffsetFragPositionToRadius(const FragPosition& position,
                                            const Cxyz<double>& centre, double radius,
                                            bool& reachedEnd) const;
    // To where the frag is entered: its nearest place when closed, else its
    // own start.
    double SquaredDistanceToFragEntry(const Cxyz<double>& point) const;
    // The frag's direction at a position, in its own direction; at the end
    // of an open frag that of the segment before it, at the end of a closed
    // one that at its start.
    Cxyz<double> EvaluateFragPosition(const FragPosition& position, bool stepOn) const;
    // Degrees in XY between the frag's direction at the position and the
    // direction to the point.
    double AngleToPointFromFrag(const FragPosition& position, const Cxyz<double>& point) const;
    // Three alternating projections from the point: the nearby pair on a and
    // b (points on a, then on b).
    static std::pair<Cxyz<double>, Cxyz<double>> ClosestPointPairOfFrags(const CFragQueries& a,
                                                                         const CFragQueries& b,
                                                                         const Cxyz<double>& point,
                                                                         bool planOnly);

    // The diameter of the frag's pass for area-clearance kinds, cached; -1
    // for every other kind.
    double GetDiameter();
    // The diameter a linked area toolpath was measured at: the horizontal
    // area family's stored diameter (of the linked toolpath, when linked);
    // -1 for every other kind.
    double GetFragAreaDiameter() const;
    // A new committed frag, the whole of a new committed toolpath holding
    // this frag's walk through the work plane (turned by p, then q); the
    // area-clearance family becomes plain mill. unused is not read. A
    // creation the database refuses raises 5707.
    CEntityKey CreateTransformedFrag(CEntityKey& outKey, const CEntityKey& workPlaneKey,
                                     const CEntityKey& unused, const Quaternion& p,
                                     const Quaternion& q) const;
    // The frag's points in its own direction to the sink, tagged with the
    // grid index of each segment's end (times tagStep, plus tagBase);
    // rotated unless the rotation is the identity, at height 0 with flatten.
    void WriteFragGeometry(CGeometrySink& sink, const Quaternion& rotation, bool flatten,
                           std::uint64_t tagStep = 1, std::uint64_t tagBase = 0) const;
    // Appends the frag as one pass in its own direction: its points to the
    // array and plain codes and segment data to the grid; a closed frag ends
    // on the grid's closing position.
    void AppendToGrid(TMsArray& points, TGridC& grid) const;

private:
    void ReadPlanarSettings();
    // One usable segment of the walk from the own start: where the walk
    // stood on it and what it takes off the distance.
    struct SWalkStep
    {
        double length;
        std::uint64_t index;
        std::uint64_t wraps;
    };

    CEntityDatabase* m_database;
    const CToolpathFrag* m_frag = nullptr;
    double m_diameter = -1;  // cached pass diameter, -1 until computed
    double m_length = -1;    // cached 3D length, -1 until computed
    std::vector<SWalkStep> m_walkSteps;
    bool m_walkMeasured = false;  // m_walkSteps reach the end of the walk
    // The usable segments of the walk from the own start, read once for the
    // nearest-place searches: the ordering asks them of each frag and its
    // neighbours many times over, and a fresh walk decodes every segment
    // from the toolpath's grid again.
    mutable std::vector<SNearSegment> m_nearSegments;
    mutable bool m_nearCollected = false;
    double m_planarHeight = 0;
    bool m_planar = false;
    bool m_flat = false;
};

// Shares the factory's evaluator of a frag and reaches its queries: the
// holder below the display through which frags are evaluated. An evaluator
// that is not a frag's (or none) raises 5715 and leaves the holder as it was.
class CFragQueriesHolder
{
public:
    CFragQueriesHolder() = default;
    CFragQueriesHolder(CEntityDatabase& database, CEntityKey key, Quaternion orientation,
                       std::int32_t depth);

    void Assign(std::unique_ptr<EvaBase> evaluator);
    void Reset();

    CFragQueries* Get() const { return m_queries; }
    CFragQueries* operator->() const { return m_queries; }
    explicit operator bool() const { return m_queries != nullptr; }
    // The evaluator itself, shared.
    const CEvaluatorHolder& Evaluator() const { return m_evaluator; }

private:
    CEvaluatorHolder m_evaluator;
    CFragQueries* m_queries = nullptr;
};
