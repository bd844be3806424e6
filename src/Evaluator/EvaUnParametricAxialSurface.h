#pragma once
#include <cstdint>

#include "Evaluator/EvaCurve.h"
#include "Evaluator/EvaSurface.h"
#include "Geometry/Cxy.h"

// The base of the analytic surfaces that files give without a usable
// parameterisation (plane, cylinder, cone, sphere, torus): they map points
// back to (u, v) and take their ranges from the trimming curves on them.
class EvaUnParametricAxialSurface : public EvaSurface
{
public:
    using EvaSurface::EvaSurface;

    // previous is the point before p on the same curve and turns a count the
    // caller keeps across one curve's points, so that angles can continue
    // past a full turn.
    virtual double UOfPoint(const Cxyz<double>& previous, std::int32_t& turns,
                            const Cxyz<double>& p) = 0;
    virtual double VOfPoint(const Cxyz<double>& previous, std::int32_t& turns,
                            const Cxyz<double>& p) = 0;

    // Scans the model-space curves of the IGES curves on surfaces that lie on
    // this surface: without a centroid it sets the U and V ranges to the
    // curves' extent with a margin (angular directions in degrees, at most a
    // turn); with one it adds the mean of the curves' points to it. Whether a
    // curve was found.
    bool ScanTrimmingCurves(bool periodicU, bool periodicV, Cxyz<double>* centroid);
};

// The warning of a surface that found no trims to size itself from, on the
// log of the calling thread's database.
void LogNoTrimmingCurves();

// Adds [lo, hi] to the list; a periodic interval is first moved by a turn of
// 360 when that brings it nearer to what the list holds (nearer to 180 for
// the first).
void MergeParameterInterval(IntervalList& list, const SInterval& interval, bool periodic);

// v over its length; a zero vector stays zero.
Cxyz<double> UnitOrZero(const Cxyz<double>& v);

// The reference direction of an axis or normal given without one: X when
// the unit vector lies steeply along Z, else Z, so that the two are never
// parallel.
Cxyz<double> DefaultAxialReference(const Cxyz<double>& unitAxis);

// The polar angle of p in degrees, continued from previous across the seam:
// turns counts the whole turns of one curve so far and is updated, and the
// answer is 360 turns plus the angle of p in [0, 360). A step is taken as the
// shorter way round, favouring the side p lies on as seen from previous.
double UnwrapAngle(const Cxy<double>& previous, std::int32_t& turns, const Cxy<double>& p);

// cos a x + sin a y, and its derivative per radian -sin a x + cos a y, for
// an angle a in degrees.
Cxyz<double> AngleDirection(const Cxyz<double>& x, const Cxyz<double>& y, double degrees);
Cxyz<double> AngleTangent(const Cxyz<double>& x, const Cxyz<double>& y, double degrees);

// The coordinates of p along x and y from origin.
Cxy<double> FrameCoordinates(const Cxyz<double>& p, const Cxyz<double>& origin,
                             const Cxyz<double>& x, const Cxyz<double>& y);

// A plane through the origin O spanned by the unit directions U and V.
class EvaPlaneCommon : public EvaUnParametricAxialSurface
{
public:
    using EvaUnParametricAxialSurface::EvaUnParametricAxialSurface;

    std::int32_t GetBreakpointsU(TArray<double>& list) override;
    std::int32_t GetBreakpointsV(TArray<double>& list) override;
    Cxyz<double> DerivativeU(double u, double v) override;
    Cxyz<double> DerivativeV(double u, double v) override;
    Cxyz<double> Position(double u, double v) override;
    // The coordinates along U and V; the transformation chain is not undone.
    double UOfPoint(const Cxyz<double>& previous, std::int32_t& turns,
                    const Cxyz<double>& p) override;
    double VOfPoint(const Cxyz<double>& previous, std::int32_t& turns,
                    const Cxyz<double>& p) override;

    // Filled by the concrete plane evaluators.
    Cxyz<double> origin;
    Cxyz<double> normal;     // unit
    Cxyz<double> reference;  // X when |normal.z| > 0.95, else Z
    Cxyz<double> uDirection;
    Cxyz<double> vDirection;
};

// A single point seen as a curve of one breakpoint, 0.
class EvaPoint : public EvaCurve
{
public:
    EvaPoint(CEntityDatabase& database, const CEntityKey& key, const CEntityKey& workPlaneKey,
             std::int32_t depth, const CEntityKey& placementKey);

    std::int64_t GetBreakpoints(TArray<double>& list) override;
    Cxyz<double> Position(double t) override;
    Cxyz<double> Derivative(double t, std::int32_t side) override;
    bool GetArcData(double t, Cxyz<double>& centre, bool& clockwise, std::int32_t& count) override;

    Cxyz<double> point;  // model coordinates, set by the concrete evaluators
};
