#pragma once
#include <cstddef>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Core/Cxyz.h"
#include "Support/CanonMoves.h"

// Checks of an NC program, as rs274 plays it back, against the part it is
// meant to cut, given as triangles: that no cutter position comes nearer the
// part than its operation allows, and that the finishing passes leave no
// more than the ideal scallop. Every check is exact against each triangle
// that a uniform XY grid finds within the cutter's reach; only the tool path
// is sampled. Any thread may call the functions; each call is independent.

using SCheckPoint = Cxyz<double>;

struct SPartTriangle
{
    SCheckPoint a, b, c;
};

// Reads a binary or an ASCII STL file. Raises std::runtime_error naming the
// file and what is wrong with it.
std::vector<SPartTriangle> ReadPartTriangles(const std::filesystem::path& path);
// Writes binary STL.
void WritePartTriangles(const std::filesystem::path& path,
                        const std::vector<SPartTriangle>& triangles);

// The axis-aligned box of the triangles' corners.
struct SPartBox
{
    SCheckPoint low{1e30, 1e30, 1e30};
    SCheckPoint high{-1e30, -1e30, -1e30};
    double Diagonal() const { return Length(high - low); }
};
SPartBox PartBoxOf(const std::vector<SPartTriangle>& triangles);

enum class ECheckCutterShape
{
    kFlatEnd,   // a solid cylinder from the tip upwards
    kBallNose,  // a hemisphere at the tip under a cylinder of its radius
    kBullNose,  // a flat end whose bottom rim is rounded by the corner radius
};

// A tapered cutter's section as the tool definition draws it, heights from
// the tip: the flat bottom out to radius - corner, the corner's arc about
// (radius - corner, corner) up to where its tangent leans out at the taper
// angle, the flank at that angle up to the flute length, and above it a
// cylinder of the flank's top radius. Of a ball nose the corner is its
// radius, of a flat end none. Untapered, the same shapes stand under a
// cylinder of their radius.

// The cutter of one tool number, and how near the part its moves may come:
// clearance is the least signed distance from the part to the cutter, in mm.
// A finishing operation that may cut 0.014 into the part has -0.014; a
// roughing one that keeps 0.5 stock within 0.014 has +0.486.
struct SCheckCutter
{
    ECheckCutterShape shape = ECheckCutterShape::kBallNose;
    double radius = 0;  // mm
    double clearance = 0;
    double corner = 0;  // mm, the bull nose's corner radius, in (0, radius)
    double stock = 0;   // mm the plan leaves on the part, which rapids keep clear of too
    double taper = 0;   // degrees from the axis, in [0, 90)
    // mm above the tip, where a tapered flank ends (at least the corner);
    // infinite, it never does.
    double fluteLength = std::numeric_limits<double>::infinity();
};

// The radius of the cutter at height above its tip: the widest it is at or
// below that height, since its section only widens upwards.
double CutterRadiusAt(const SCheckCutter& cutter, double height);
// The height above the tip of the cutter's underside at distance from its
// axis: where its section first reaches that far out, the flutes' top
// past the flank.
double CutterRiseAt(const SCheckCutter& cutter, double distance);

// How near the part, grown by the stock the plan leaves, a rapid may come.
inline constexpr double kRapidClearance = 0.01;  // mm
// An approach stops at least this far above the cut that the feed after it
// comes to, so that the tool feeds the rest: the lowest point of the feed's
// first kApproachFeedLength, or further down where the feed still goes down
// past it this far clear of the part grown by the stock.
inline constexpr double kApproachFeedIn = 0.2;      // mm
inline constexpr double kApproachFeedLength = 2.0;  // mm along the feed

// The least distance from the part that a rapid of the cutter keeps: never
// less than its feeds keep, and clear of the stock left by kRapidClearance.
double RapidClearance(const SCheckCutter& cutter);

using CheckToolTable = std::map<int, SCheckCutter>;

// Signed distance of the triangle from the cutter whose tip is at tip: the
// gap when they are apart, minus the depth of the triangle's deepest point
// inside the cutter when they meet. The depth is the distance to the
// cutter's surface, never the drop height: a ball that grazes a wall by a
// micron is a micron deep, whatever the wall's height.
double CutterTriangleDistance(const SCheckCutter& cutter, const SCheckPoint& tip,
                              const SPartTriangle& triangle);

// The tool positions along a feed move or an arc, at most step apart and
// evenly spread, both ends included. A traverse gives its two ends.
std::vector<SCheckPoint> SampleMove(const SCanonMove& move, double step);

// The length along one move: an arc's full turns and its rise counted.
double MoveLength(const SCanonMove& move);

inline constexpr double kCheckSampleStep = 0.05;  // mm along the path
// The step the feeds and rapids of a cutter are tested at: kCheckSampleStep,
// or less for a cutter so small that its rim would sag more than
// kCheckSampleSag off an edge or a peak of the part between two positions,
// step^2 / (8 radius): a fin or a peak narrower than the gap would pass
// between them unseen.
inline constexpr double kCheckSampleSag = 0.001;  // mm
double CheckSampleStep(const SCheckCutter& cutter);
// The same step for any round thing of this radius swept along a path: a
// tool's body or holder, a stock check's cutter, an arc's own curve.
double RimSampleStep(double radius);

struct SGougeReport
{
    std::size_t samples = 0;  // cutter positions tested
    std::size_t gouges = 0;   // positions nearer the part than their clearance
    // Moves that could not be checked: a feed with a tool the table lacks.
    std::vector<std::string> errors;

    // The position that came nearest to breaking its clearance, if any
    // triangle was within reach of any position.
    bool found = false;
    double margin = std::numeric_limits<double>::infinity();  // distance - clearance
    double distance = std::numeric_limits<double>::infinity();
    double clearance = 0;
    std::size_t move = 0;  // index in the moves
    int line = 0;          // rs274's sequence number of that move
    int fileLine = 0;      // the program's line of that move, 0 where not known
    int tool = -1;
    SCheckPoint tip;
    std::size_t triangle = 0;

    // Rapids that end less than kApproachFeedIn above the cut of the feed
    // after them (CheckRapids only), and the first of them.
    std::size_t shortApproaches = 0;
    int shortApproachLine = 0;  // rs274's sequence number
    int shortApproachFileLine = 0;
    double shortApproachHeight = 0;  // mm above that cut

    bool Passed() const { return gouges == 0 && shortApproaches == 0 && errors.empty(); }
    // How deep the model came into the cutter at the position nearest to
    // breaking its clearance, 0 when it did not: the deepest intrusion of
    // the program when all its tools have one clearance.
    double DeepestIntrusion() const { return found && distance < 0 ? -distance : 0; }
    std::string Describe() const;
};

// Tests every feed move and arc, sampled every CheckSampleStep of its
// cutter, against the part. Traverses are not cutting moves and are left out. threads 0: one,
// since checks run side by side in the suite and more threads of each only
// cost CPU; the report does not depend on it. The tools stand along toolAxis
// (see TurnedIntoToolFrame): the check runs where they stand upright, and
// the report gives the tip in the part's frame, where the program writes it,
// and the move by its index in moves.
SGougeReport CheckGouges(const std::vector<SCanonMove>& moves,
                         const std::vector<SPartTriangle>& triangles, const CheckToolTable& tools,
                         unsigned threads = 0, const SCheckPoint& toolAxis = {0, 0, 1});

// The scallop check of a ball-nose finishing over the top of the part.
struct SScallopOptions
{
    int tool = -1;             // the finishing tool, an untapered ball nose of the tool table
    double stepover = 0.5;     // mm, as programmed
    double tolerance = 0.014;  // mm allowed above the ideal scallop
    double gridStep = 1;       // mm between the points tested
    // Grid points on a surface lower than this are not part of the top that
    // the finishing machines.
    double lowestSurface = -std::numeric_limits<double>::infinity();
};

struct SScallopReport
{
    std::size_t points = 0;     // grid points tested
    std::size_t uncovered = 0;  // of them, points that no finishing position reaches
    std::size_t over = 0;       // of them, points whose remaining material is over the bound
    double passAngle = 0;       // degrees from X of the passes, as found in the moves
    double highest = 0;         // the most material left at a tested point, mm

    // The point whose material is most over (or least under) its bound.
    bool found = false;
    double excess = -std::numeric_limits<double>::infinity();  // height - bound
    double height = 0;
    double bound = 0;
    double slope = 0;  // degrees across the passes there
    SCheckPoint point;

    bool Passed() const { return points > 0 && uncovered == 0 && over == 0; }
    std::string Describe() const;
};

// Tests the material left by the moves of the finishing tool on a grid over
// the top-facing triangles of the part, away from steep ones (2 R), against
// R - sqrt(R^2 - (s / (2 cos a))^2) + tolerance, with a the slope across the
// passes. The material left at a point is its distance along the surface
// normal to the nearest cutter position.
SScallopReport CheckScallops(const std::vector<SCanonMove>& moves,
                             const std::vector<SPartTriangle>& triangles,
                             const CheckToolTable& tools, const SScallopOptions& options);

// Tests every traverse against the part from where the tool's place is
// known (PlacedMoves): each keeps RapidClearance of its tool, a vertical
// retract from the surface a cut ended on too, since a cut must leave the
// part at feed. What rs274's origin makes up is left out: no machine
// stands there. Every traverse that a feed follows must also end
// kApproachFeedIn above the cut that feed comes to (see kApproachFeedIn),
// from where the tool's place is known as well.
// A tilted tool's as CheckGouges does it, "above" being along the tool.
SGougeReport CheckRapids(const std::vector<SCanonMove>& moves,
                         const std::vector<SPartTriangle>& triangles, const CheckToolTable& tools,
                         unsigned threads = 0, const SCheckPoint& toolAxis = {0, 0, 1});

// CheckGouges and CheckRapids of several programs over one part, each
// report as those give it: a move that a later program shares with the
// first (the same move of the same tool) is tested once, where the first's
// nearest position lies in a move both share.
std::vector<SGougeReport>
CheckGougesOfPrograms(const std::vector<std::vector<SCanonMove>>& programs,
                      const std::vector<SPartTriangle>& triangles, const CheckToolTable& tools,
                      unsigned threads = 0, const SCheckPoint& toolAxis = {0, 0, 1});
std::vector<SGougeReport>
CheckRapidsOfPrograms(const std::vector<std::vector<SCanonMove>>& programs,
                      const std::vector<SPartTriangle>& triangles, const CheckToolTable& tools,
                      unsigned threads = 0, const SCheckPoint& toolAxis = {0, 0, 1});

// A program of a tilted tool, as the posts write it: the tip's positions in
// the part's frame, the tool standing along toolAxis there (the tool's
// rotation applied to +Z). Turned about the origin so that the tool axis
// stands along +Z, the moves and the part are checked as for an upright
// tool, and "above" is along the tool, the way its approaches and retracts
// go. Which turn does it leaves the checks' distances as they are: a cutter
// is round about its axis. An arc leaves the planes rs274 knows when turned:
// it becomes feeds between positions kTurnedArcStep apart, whose chords lie
// within step^2 / (8 r) of the arc, 1.25e-5 mm for a radius of 1.
inline constexpr double kTurnedArcStep = 0.01;  // mm
std::vector<SCanonMove> TurnedIntoToolFrame(const std::vector<SCanonMove>& moves,
                                            const SCheckPoint& toolAxis);
std::vector<SPartTriangle> TurnedIntoToolFrame(const std::vector<SPartTriangle>& triangles,
                                               const SCheckPoint& toolAxis);
// One point so turned.
SCheckPoint TurnedIntoToolFrame(const SCheckPoint& point, const SCheckPoint& toolAxis);
// A point of the tool's frame turned back into the part's, where the
// program gives it.
SCheckPoint TurnedOutOfToolFrame(const SCheckPoint& point, const SCheckPoint& toolAxis);

struct SPartCheckReport
{
    std::string interpreterErrors;  // what rs274 reported, empty when it read to the end
    SGougeReport gouges;
    SGougeReport rapids;
    std::optional<SScallopReport> scallops;

    bool Passed() const;
    std::string Describe() const;
};

// The whole check of an NC file against an STL part: rs274 plays the file
// back with a tool table of these tools, then the gouge check and, given its
// options, the scallop check. Raises std::runtime_error when rs274 is missing
// or a file cannot be read.
SPartCheckReport CheckPartProgram(const std::filesystem::path& program,
                                  const std::filesystem::path& part, const CheckToolTable& tools,
                                  const std::optional<SScallopOptions>& scallops = std::nullopt);
