#pragma once
#include <cstdint>
#include <utility>

#include "Core/Cxyz.h"
#include "Core/Quaternion.h"
#include "Evaluator/evaBase.h"
#include "Machining/Toolpath/FragPosition.h"

class CToolpathFrag;
class TGridC;
class TMsArray;

// The evaluator of one toolpath frag: what the rest of the system asks of a
// frag (its own ends, lengths, whether it lies flat) goes through it, each
// question walked with a CFragIterator. It keeps the frag read-referenced for
// its life and caches the length on first use without a lock: one thread at
// a time per evaluator.
// Placeholder: the display base it draws through is missing, so drawing,
// geometry sinks, transformed copies, the area diameter of linked area
// toolpaths and the distance tests between frags over tool box sets are too.
class EvaToolpathFrag : public EvaBase
{
public:
    // The options creator's form (drawing options) and the general creator's
    // (orientation); an entity that is not a frag raises 5726, a frag without
    // a toolpath 5718.
    EvaToolpathFrag(CEntityDatabase& database, const CEntityKey& key, std::int32_t firstOption,
                    std::int32_t secondOption, std::int32_t depth);
    EvaToolpathFrag(CEntityDatabase& database, const CEntityKey& key, const Quaternion& orientation,
                    std::int32_t depth);
    ~EvaToolpathFrag() override;

    const CToolpathFrag& GetFrag() const { return *m_frag; }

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
    // Exactly the own start at 0 and the own end at 1.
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
    static std::pair<Cxyz<double>, Cxyz<double>> ClosestPointPairOfFrags(const EvaToolpathFrag& a,
                                                                         const EvaToolpathFrag& b,
                                                                         const Cxyz<double>& point,
                                                                         bool planOnly);

    // The diameter of the frag's pass for area-clearance kinds, cached; -1
    // for every other kind.
    double GetDiameter();
    // Appends the frag as one pass in its own direction: its points to the
    // array and plain codes and segment data to the grid; a closed frag ends
    // on the grid's closing position.
    void AppendToGrid(TMsArray& points, TGridC& grid) const;

private:
    void ReadPlanarSettings();

    const CToolpathFrag* m_frag = nullptr;
    double m_diameter = -1;  // cached pass diameter, -1 until computed
    double m_length = -1;    // cached 3D length, -1 until computed
    double m_planarHeight = 0;
    bool m_planar = false;
    bool m_flat = false;
};
