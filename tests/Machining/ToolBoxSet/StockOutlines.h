/*
 * Builds closed test toolpaths in a database from lists of corners, rectangles among them.
 */
#pragma once
#include <vector>

#include "Core/Cxyz.h"
#include "Database/EntityDatabase.h"
#include "Support/TestToolpaths.h"

// A closed outline through the corners, flat at height z.
inline CEntityKey Outline(CEntityDatabase& database, const std::vector<Cxyz<float>>& corners,
                          double z)
{
    RegisterTestToolpathType();
    STestPass pass{corners, {}, {}, z};
    // Repeating the first corner closes the outline: four corners give five points, with codes 0
    // to 4. An empty list has no front to repeat.
    pass.points.push_back(corners.front());
    for (std::uint64_t i = 0; i < pass.points.size(); ++i)
        pass.codes.push_back(i);
    return CreateTestFrag(database, pass, kTypeTessToolpathMill);
}

inline std::vector<Cxyz<float>> Square(float x0, float y0, float x1, float y1)
{
    return {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
}
