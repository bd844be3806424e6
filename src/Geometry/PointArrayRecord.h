#pragma once
#include <vector>

class EntityArchive;
class MsArray;

// Archive records of persistent point arrays: version, planar flag, three
// reserved doubles, the plane when planar, then the float list.
void WritePointArray(EntityArchive& archive, const MsArray& array);
// A version other than 1 raises archive error 5712 before anything else is
// read; a record that ends early raises 5709 and the array keeps what was
// read. A non-planar array keeps the direction and offset it had.
void ReadPointArray(EntityArchive& archive, MsArray& array);

// A count (8 bytes, read from 4 in archives without long counts), then the
// floats. The count is bounded by what the archive still holds (error 5709)
// before the list is sized.
void WriteFloatList(EntityArchive& archive, const std::vector<float>& floats);
void ReadFloatList(EntityArchive& archive, std::vector<float>& floats);

// Three consecutive doubles, as points of three doubles are stored.
void ReadThreeDoubles(EntityArchive& archive, double* three);
