#pragma once
#include <memory>
#include <vector>

#include "Machining/ToolBoxSet/ToolBoxSetFragMeasures.h"
#include "Machining/ToolBoxSet/ToolBoxSetKinds.h"
#include "Machining/Toolpath/FragSetMeasures.h"
#include "Machining/Toolpath/ToolpathFixture.h"

// Installs the tool box set's frag measures for one test and puts back what
// was installed before.
struct SInstalledFragSetMeasures
{
    SInstalledFragSetMeasures() : previous(InstalledFragSetMeasures())
    {
        InstallFragSetMeasures(&MakeToolBoxSetFragMeasures, &MakeToolBoxSetOverFrags);
    }
    ~SInstalledFragSetMeasures()
    {
        InstallFragSetMeasures(previous.ofEvaluator, previous.overFrags);
    }
    SFragSetMeasuresMakers previous;
};

// A toolpath database with the square boundary [0, 10] x [0, 10] held as a
// built tool box set of its one frag.
struct SSquareBoundaryFixture
{
    SSquareBoundaryFixture()
    {
        const CEntityKey square = toolpaths.AddWholePassFrag(toolpaths.AddToolpath(
            {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, {{0, 1, 2, 3, 0}}));
        EntityList keys(false);
        keys.Add(square);
        boundaries = std::make_unique<EvaToolBoxFrags>(toolpaths.Database(), keys,
                                                       Quaternion{0, 0, 0, 1}, 0);
        boundaries->BuildToolBoxSetRoundEverything(true, -1, 1);
    }

    // A frag of one open pass through the points.
    CEntityKey Frag(const std::vector<Cxyz<float>>& points)
    {
        std::vector<std::uint64_t> codes;
        for (std::uint64_t i = 0; i < points.size(); ++i)
            codes.push_back(i);
        return toolpaths.AddWholePassFrag(toolpaths.AddToolpath(points, {codes}));
    }

    CEntityDatabase& Database() { return toolpaths.Database(); }

    SInstalledFragSetMeasures installed;
    SToolpathFixture toolpaths;
    std::unique_ptr<EvaToolBoxFrags> boundaries;
};
