#pragma once
#include <string_view>

#include "Core/Cxyz.h"
#include "Core/HeapContainers.h"

// Appends one point for each line of a text file that begins with three
// numbers, read as doubles; other lines are skipped. A file that cannot be
// opened leaves the array as it was. The array lives on the calling thread's
// private heap.
void ReadPointsFile(std::string_view path, TArray<Cxyz<double>>& points);
