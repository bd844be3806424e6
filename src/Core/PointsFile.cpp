/*
 * Reads a text file line by line, letting sscanf decide which lines hold a point.
 */
#include "Core/PointsFile.h"

#include <cstdio>
#include <fstream>
#include <string>

void ReadPointsFile(std::string_view path, TArray<Cxyz<double>>& points)
{
    std::ifstream in{std::string(path)};
    std::string line;
    while (std::getline(in, line)) {
        Cxyz<double> point;
        // Text after the third number does not matter.
        if (std::sscanf(line.c_str(), "%lf %lf %lf", &point.x, &point.y, &point.z) == 3)
            points.push_back(point);
    }
}
