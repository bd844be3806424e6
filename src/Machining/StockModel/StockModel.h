#pragma once
#include <cstdint>

#include "Tessellation/TessGeometryBase.h"

// The material a set of toolpaths leaves in a stock block, computed in a
// frame turned by the plan's tool-axis rotation.
// Placeholder: the grid, its samples and blocks, the area base and the
// archive record are missing; only the frame's rotation is here, for the
// collections that take it over.
class CStockModel : public CTessGeometryBase
{
public:
    explicit CStockModel(std::int32_t typeNumber = kTypeStockModel) : CTessGeometryBase(typeNumber)
    {
    }

    bool GetToolRotation(double& a, double& b, double& c) const override
    {
        a = ToolARotation;
        b = ToolBRotation;
        c = ToolCRotation;
        return true;
    }

    double ToolARotation = 0;  // radians
    double ToolBRotation = 0;
    double ToolCRotation = 0;
};
