#pragma once

class CFragIterator;

// The length of the walk from the iterator's current segment to its end, in
// XY only with the flag; arcs by their swept angle, arcs of no known form
// count nothing. Advances the iterator to the end of its walk.
double MeasureFragLength(CFragIterator& walk, bool planOnly);
