#pragma once
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "Core/Cxyz.h"
#include "Core/EntityKey.h"
#include "Core/HeapContainers.h"
#include "Core/ValueList.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Geometry/GridC.h"
#include "Geometry/MsArray.h"
#include "Machining/Toolpath/FragPosition.h"

class CEntityDatabase;
class CFragQueries;

// The signed distance of a point to a set of closed boundaries in XY,
// positive inside them: what decides whether a lead fits beside a cut.
class ILeadBoundaries
{
public:
    virtual ~ILeadBoundaries() = default;
    virtual double InteriorDistance(double x, double y) const = 0;  // mm
};

// The closed passes of a toolpath as boundaries, each walked through its
// vertices (an arc by its ends: the chords lie inside a convex loop, so a
// lead measured against them is never given more room than it has). A
// point inside an odd number of loops is inside. Reads the toolpath once.
class CPassBoundaries : public ILeadBoundaries
{
public:
    CPassBoundaries(CEntityDatabase& database, CEntityKey toolpath);
    double InteriorDistance(double x, double y) const override;

private:
    std::vector<std::vector<Cxyz<double>>> m_loops;
};

// The side a horizontal lead leaves a cut by: the point offset to the left
// (side 0) or right (side 1) of the direction, and whether it stands clear
// of the boundaries by the clearance. When neither side is clear, the side
// with more room (the right on a tie) and false.
struct SLeadSide
{
    Cxyz<float> point;
    std::int32_t side = 0;
    bool clear = false;
};
SLeadSide ChooseLeadSide(const ILeadBoundaries& boundaries, double clearance,
                         const Cxyz<double>& point, const Cxyz<double>& direction, double offset);

// Positions naming one place: equal vertex indices or 0 and 1 (both the
// first segment's end), equal points and equal end codes.
bool SameFragPosition(const FragPosition& a, const FragPosition& b);

// The point at the fraction from a to b; a itself when they are equal.
Cxyz<double> InterpolatePoints(float fraction, const Cxyz<double>& a, const Cxyz<double>& b);

// A place a profile ramp passes, with the steps still to go there: whole
// steps where every step before it went its full length, a step that ended
// short at an end of an open frag counting the share of a step it went.
struct SRampPosition
{
    FragPosition position;
    double remaining = 0;
};

// The places of a profile ramp of up to steps steps of the length along the
// frag, last place first. An open frag is walked from its entry forwards,
// turning back at each end it reaches; a closed one, or any with
// startAtExit, from its exit backwards, a closed one carrying on round the
// loop. A place equal to the one recorded before it is not recorded again.
// Fewer than one step count as one. A step cut short at an end of an open
// frag drops only its share of a step: the walk goes on until it has gone
// the length of all its steps, so that the ramp's heights, shared out by
// the steps still to go, come down no steeper on a pass shorter than a
// step than on a long one.
// On an open frag the walk turns, as at an end, where it has gone span
// from where it began, so that each place it comes back to it reaches no
// more than twice the span's drop lower.
// True for a closed frag or a walk from the exit.
bool ProfileRampPositions(const CFragQueries& frag, std::int32_t steps, double stepLength,
                          std::vector<SRampPosition>& out, bool startAtExit,
                          double span = std::numeric_limits<double>::infinity());

// One entry of a lead's chain: a point (direction 0), or the centre of an
// arc to the next entry (-1 clockwise, 1 anticlockwise).
struct SLeadChainEntry
{
    double x = 0, y = 0, z = 0;
    std::int32_t direction = 0;
};

// Where a walk along a curve for a length ends, and the unit direction of
// the path there (for an arc, its tangent in its turning direction).
struct SCurveWalkEnd
{
    Cxyz<double> point;
    Cxyz<double> direction;
    bool reached = false;  // false when the curve ended first
};

// Walks a pass's codes from the start position, forwards or backwards,
// appending its vertices (and arc centres) to the chain from the start's
// point on, until the length walked, each step's length times the scale,
// reaches the target; the last vertex is pulled back to meet it exactly and
// takes the target as its third value. A closed pass is walked round at
// most three times, so a loop of no length ends.
SCurveWalkEnd WalkCurveForLength(std::vector<SLeadChainEntry>& chain, const FMsArray& points,
                                 FGridC grid, std::uint64_t start, double length, double scale,
                                 bool backwards);

class CPipeThinToolpath;

// Writes a lead's chain into the toolpath's linking pass from its first
// entry on: a centre entry makes an arc to the entry after it, a point entry
// a straight move. Answers whether the chain closed on itself.
bool WritePointArcChain(CPipeThinToolpath& toolpath, const std::vector<SLeadChainEntry>& chain);

class CFragIterator;

// Writes the iterator's section into the current pass, each vertex raised
// by a + (b - a) h, h its length along the section in plan over the ramp
// length, clamped to [0, 1]: a alone when a = b or the length is not
// positive. Heights follow the path, not the straight line from the first
// vertex, so that consecutive sections meet at the same height.
void WriteFragWithHeightRamp(CPipeThinToolpath& toolpath, CFragIterator& section,
                             double startOffset, double endOffset, double rampLength);

// A profile ramp over the places of ProfileRampPositions, from the top
// height at the first place down to the frag's height at the last (the
// ramp's start), as a new pass of kind 25. On an open frag fromExit is
// what ProfileRampPositions answered: the places were walked back from the
// frag's exit, so the ramp runs forwards to it; otherwise they were walked
// on from its entry and the ramp runs back to that. It turns at each of the
// frag's ends. Both answer whether the pass closed on itself.
bool WriteClosedProfileRamp(CPipeThinToolpath& toolpath, const CFragQueries& frag,
                            const std::vector<SRampPosition>& positions, double top);
bool WriteOpenProfileRamp(CPipeThinToolpath& toolpath, const CFragQueries& frag,
                          const std::vector<SRampPosition>& positions, double top, bool fromExit);

// The running state of a rolling lead: the last point written, the centre
// of the vertical circle it last rolled on, its plan length from where it
// meets the cut and the angle swept so far (radians).
struct SRollingLead
{
    Cxyz<double> point;
    Cxyz<double> centre;
    double remaining = 0;  // mm
    double angleSum = 0;
};

// Rolls the lead along the walk's pieces. A lead stands above the cut at
// each place by the rise of the vertical circle of the radius that touches
// the cut where the lead meets it, at the place's plan length from there
// (level at the radius farther out), and by the offset; the length grows
// along the walk (forwards) or shrinks. A level straight piece becomes the
// circle's arc, an arc of the cut keeps its plan, and a sloping piece goes
// straight between its raised ends, which clears the cut under it.
void RollLeadAlongFrag(CPipeThinToolpath& toolpath, CFragIterator& walk, SRollingLead& lead,
                       double radius, bool forwards, double heightOffset);

// A vertical lead of the radius laid along the frag from a to b into the
// current pass. A lead-in rolls down onto the cut: it starts at a with the
// whole length to go (the laps round a closed frag from a and back, the
// section and the extra length) and meets the cut the extra length beyond
// b. A lead-out rolls up off the cut it left the extra length before a,
// along the section and then its laps round from b. The lead's last point
// is always written, so a lead of no length writes that point alone. The
// lead stands on the cut, so the start point a caller may give adds
// nothing to it.
void AppendFragLeadArc(CPipeThinToolpath& toolpath, const CFragQueries& frag, const FragPosition& a,
                       const FragPosition& b, const std::optional<Cxyz<double>>& start,
                       double radius, std::int32_t laps, bool leadOut, double extraLength,
                       double startAngle, double heightOffset);

// What the general linker keeps of the evaluators it opens: a value of its
// own, the evaluators held shared, the keys they stand for and a count. Its
// containers live on the private heap of the thread that made it.
struct SLinkerEvaluatorRecord
{
    std::int64_t value = 0;
    TArray<CEvaluatorHolder> evaluators;
    EntityList keys;
    std::int64_t count = 0;
};
SLinkerEvaluatorRecord InitEvaluatorRecord(std::int64_t value);
