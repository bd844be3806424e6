#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Core/Cxyz.h"
#include "Core/EntityKey.h"
#include "Core/Quaternion.h"
#include "Core/ValueList.h"
#include "Geometry/ArcSpan2D.h"
#include "Geometry/Cxy.h"
#include "Geometry/ParameterResults.h"

class CEntityDatabase;
class EvaBase;

// Where a subject segment runs within a distance of the set's segments: the
// merged parameter intervals in increasing order, and the parameters where
// it crosses one of them, sorted. Parameters run from 0 at the subject's
// start to 1 at its end (sweep fractions on an arc).
struct SBandMeasure
{
    std::vector<SInterval> intervals;
    std::vector<double> crossings;
};

// The nearest segment of one frag of a frag set to a subject: its distance
// (the search radius when nothing is nearer), the parameter of the nearest
// point on the subject and the segment's tag (frag index plus frag count
// times the grid position of the segment's end).
struct SNearestOnFrag
{
    double distance;
    double parameter;
    std::int64_t tag;
};

// What the frag trimming and the frag distances ask of a tool box set, which
// lies above the toolpath model: the radial band measures of a segment, the
// inside test against closed boundaries, and for a set of frags the nearest
// segment of one frag. One query at a time, on the thread that made it.
class IFragSetMeasures
{
public:
    virtual ~IFragSetMeasures() = default;

    // A straight XY segment, its search box the segment's box grown by 1.1 r.
    virtual void MeasureLineBand(const Cxy<double>& start, const Cxy<double>& end, double r,
                                 SBandMeasure& out) = 0;
    virtual void MeasureArcBand(const ArcSpan2D& arc, double r, SBandMeasure& out) = 0;
    // The arc at height cut into chords within tolerance, each chord turned
    // by the rotation before it is measured.
    virtual void MeasureRotatedArcBand(const ArcSpan2D& arc, double height, double r,
                                       const Quaternion& rotation, double tolerance,
                                       SBandMeasure& out) = 0;
    // Signed XY distance to the nearest segment within r: positive inside
    // the closed boundaries (an odd crossing count), negative outside.
    virtual double InteriorDistance2D(double x, double y, double r) = 0;

    // The set's frag list: its length, and the index of a frag in it (the
    // length when absent). A set that is not a set of frags raises "Entity
    // wrong type in evaluator.".
    virtual std::size_t FragCount() const = 0;
    virtual std::size_t FragIndex(CEntityKey key) const = 0;
    // The nearest segment of frag fragIndex to a straight subject (in XY
    // with planOnly, else in 3D) or to an XY arc, within r.
    virtual SNearestOnFrag NearestOfFragToLine(const Cxyz<double>& start, const Cxyz<double>& end,
                                               double r, bool planOnly, std::size_t fragIndex,
                                               std::size_t fragCount) = 0;
    virtual SNearestOnFrag NearestOfFragToArc(const ArcSpan2D& arc, double r, std::size_t fragIndex,
                                              std::size_t fragCount) = 0;
};

// The measures over a tool box set evaluator the caller holds, which must
// outlive them; an evaluator that is not a tool box set raises "Entity wrong
// type in evaluator.".
using FragSetMeasuresOfEvaluator = std::function<std::unique_ptr<IFragSetMeasures>(EvaBase&)>;
// A new set of frags, one element per key in order, its cells built round
// everything (cell size 10, margin 1); the measures own it.
using FragSetMeasuresOverFrags =
    std::function<std::unique_ptr<IFragSetMeasures>(CEntityDatabase&, const EntityList&)>;

// Installed once at load, before any plan runs; empty makers uninstall.
// Until they are installed, asking for measures raises "Generic algorithm
// failure.".
void InstallFragSetMeasures(FragSetMeasuresOfEvaluator ofEvaluator,
                            FragSetMeasuresOverFrags overFrags);
std::unique_ptr<IFragSetMeasures> MakeFragSetMeasures(EvaBase& toolBoxSet);
std::unique_ptr<IFragSetMeasures> MakeFragSetOverFrags(CEntityDatabase& database,
                                                       const EntityList& keys);

// What is installed now, so that a test can put it back.
struct SFragSetMeasuresMakers
{
    FragSetMeasuresOfEvaluator ofEvaluator;
    FragSetMeasuresOverFrags overFrags;
};
SFragSetMeasuresMakers InstalledFragSetMeasures();
