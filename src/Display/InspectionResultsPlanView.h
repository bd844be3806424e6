#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

#include "Core/Cxyz.h"
#include "Core/EntityKey.h"
#include "Platform/CString.h"

class CEntityDatabase;

// What the deviation map reads of the plan that made an inspection results
// collection: its display and colour parameters, its circle tasks and their
// measurement. The plan kinds lie above the display, so the plan side
// implements this and installs its opener at load.
struct SInspectionDisplaySettings
{
    enum EColour
    {
        kOverSizeIn,
        kOverSizeOut,
        kUnderSizeIn,
        kUnderSizeOut
    };

    std::int32_t displayType = 0;  // 1 disks, any other value cones
    double diskSize = 1;
    double sphereSize = 1;
    double zoomFactor = 1000;
    double conePlusSize = 30;
    double coneMinusSize = 10;
    double labelTextSize = 5;
    double labelBorderSpace = 1;
    double labelBorderSize = 0.5;
    // Red, green and blue in 0 to 1, by EColour.
    std::array<std::array<float, 3>, 4> colours{};
};

// One circle task measured: the circles fitted through the nominal and the
// measured points of its results.
struct SCircleTaskMeasure
{
    Cxyz<double> nominalCentre{0, 0, 0};
    Cxyz<double> measuredCentre{0, 0, 0};
    double centreDeviation = 0;
    double radiusDeviation = 0;
    double measuredRadius = 0;
    double nominalRadius = 0;
};

// Task text to the position of a result in the collection, ordered by the
// text: only texts shared by three results or more.
using CircleTasks = std::multimap<CString, std::size_t>;

// The plan, open for one drawing on the drawing thread.
class IInspectionResultsPlanView
{
public:
    virtual ~IInspectionResultsPlanView() = default;
    virtual SInspectionDisplaySettings ReadDisplaySettings() = 0;
    virtual CircleTasks GetCircleTasks() = 0;
    // A task of fewer than three results leaves the measure as it was.
    virtual void EvaluateCircleTask(const CString& task, SCircleTaskMeasure& measure) = 0;
};

struct SInspectionResultsPlans
{
    // The plan behind the key: a key naming nothing raises 5718, another
    // kind of entity 5726.
    std::unique_ptr<IInspectionResultsPlanView> (*open)(CEntityDatabase& database,
                                                        CEntityKey planKey) = nullptr;
    // The plan whose output the collection is; none when no plan made it.
    CEntityKey (*findProducer)(CEntityDatabase& database, CEntityKey collectionKey) = nullptr;
};

// Installed at load; until then no plan can be opened and none is found.
void InstallInspectionResultsPlans(const SInspectionResultsPlans& plans);
const SInspectionResultsPlans& InspectionResultsPlans();
