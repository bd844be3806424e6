#pragma once
#include <memory>

#include "Machining/Toolpath/GougeChecker.h"

// The toolpath checker's gouge test: a gouge probe over a triangle box set
// of the surfaces, the maker installed at load.
std::unique_ptr<IGougeTest> MakeBoxSetGougeTest(CEntityDatabase& database, CEntityKey tessellations,
                                                const Quaternion& rotation, const CCutter& tool,
                                                double boxWidth, const FloatBox& extents,
                                                double axialThickness);
