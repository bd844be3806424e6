#pragma once

class FGridC;
class FMsArray;

// The greatest distance between two points of a closed curve of points and
// arcs in the XY plane, measured by rotating calipers over its convex hull;
// -1, with a kernel warning line, when it cannot be found. A grid of three
// positions (two points and the repeat) is measured in 3-D. The grid's cursor
// moves.
double MeasureCurveDiameter(const FMsArray& points, FGridC& grid);
