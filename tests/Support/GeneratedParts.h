#pragma once
#include <utility>
#include <vector>

#include "Support/PartGougeCheck.h"

// Triangulated parts made in code for the tests that machine them: profiles
// swept or turned into meshes, and the shapes with islands and overhangs
// that a Z-level plan and its links must keep clear of. Every closed shape
// has its triangles turning anticlockwise seen from outside; the sheet faces
// up. Pure functions; any thread may call them.

// Points of a profile: (across, z) for a sweep, (radius, z) for a turn.
using SPartProfile = std::vector<std::pair<double, double>>;

// The quad a-b-c-d as two triangles, appended.
void AddPartQuad(std::vector<SPartTriangle>& out, const SCheckPoint& a, const SCheckPoint& b,
                 const SCheckPoint& c, const SCheckPoint& d);

// The profile in XZ swept along Y from -halfLength to halfLength.
std::vector<SPartTriangle> ExtrudedPart(const SPartProfile& profile, double halfLength, int pieces);

// The profile in (radius, z) turned about Z in so many pieces; a point of
// radius 0 closes the surface on the axis.
std::vector<SPartTriangle> TurnedPart(const SPartProfile& profile, int pieces);

// The arc about (cr, cz) from angle a0 to a1 (degrees) in so many pieces,
// appended to the profile.
void AddProfileArc(SPartProfile& profile, double cr, double cz, double radius, double a0, double a1,
                   int pieces);

// The triangles moved by (dx, dy, dz).
std::vector<SPartTriangle> MovedPart(std::vector<SPartTriangle> triangles, double dx, double dy,
                                     double dz);

// The closed box between two opposite corners.
std::vector<SPartTriangle> BoxPart(const SCheckPoint& low, const SCheckPoint& high);

// A plate 60 x 40 x 5 (z -5..0) with two posts of radius 6 and height 10 at
// (+-12, 0): two islands at every level between the plate and the posts' tops.
std::vector<SPartTriangle> TwoPostsOnPlate();

// The plate of TwoPostsOnPlate with three steps 12 x 20 on it, 0.6, 1.2
// and 1.8 high, sharp-edged and 4 apart.
std::vector<SPartTriangle> LowSteps();

// A plate 40 x 30 x 3 (z 10..13) on a post of radius 6 from z 0: the plate
// overhangs the post on every side.
std::vector<SPartTriangle> PlateOnPost();

// A floor 60 x 40 x 5 (z -5..0) and, 8 above it, a sheet 30 x 20 with no
// thickness and nothing under it.
std::vector<SPartTriangle> SheetOverFloor();

// The shapes that once gouged: a boss of radius 10 with a round of 1 on its
// top edge; a rim with flanks of 85 and 45 degrees and a 60 degree step; a
// knife edge of 10 degrees; a slot 0.6 wide and 3 deep; a sphere of radius 8
// on a plate.
std::vector<SPartTriangle> RoundedBoss();
std::vector<SPartTriangle> WheelRim();
std::vector<SPartTriangle> KnifeEdge();
std::vector<SPartTriangle> NarrowSlot();
std::vector<SPartTriangle> SphereOnPlate();

// A rim with flanks of 45, 70 and 85 degrees standing on a floor inside four
// walls 15 high, its foot nearly meeting them.
std::vector<SPartTriangle> EnclosedRim();

// A level top with a cavity 6 x 1.4 and 6 deep: one wall vertical, the
// other leaning in at 80 degrees to a floor narrower than a ball of the
// model's diagonal / 80.
std::vector<SPartTriangle> NarrowCavity();

// A ring 8 high, 22 in radius, with a bore of radius 6 through it: the
// passes round the bore run along a concave wall.
std::vector<SPartTriangle> BoredRing();
