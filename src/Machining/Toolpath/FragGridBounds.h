#pragma once

struct FloatBox;
class FGridC;
class FMsArray;

// Grows the box by everything the grid draws over the points: the vertices
// of its straight moves and the extremes of its horizontal arcs, helices and
// vertical arcs. Without includeAll a vertex reached by a move flagged not to
// be drawn (move flags exactly the no-draw flag) is left out with the segment
// ending in it. Every segment-data entry must be followed by its end vertex.
void ExtendBoxByFragGrid(FloatBox& box, const FMsArray& points, FGridC& grid, bool includeAll);
