#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string_view>

#include "Core/EntityTypeNumbers.h"
#include "Core/Cxyz.h"
#include "Display/InspectionResultsPlanView.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/SimplePlanRecord.h"

inline constexpr std::int32_t kParamInspectionResultsFile = 7500;
inline constexpr std::int32_t kParamInspectionResultsFileName = 7501;
inline constexpr std::int32_t kParamInspectionResults = 7502;
inline constexpr std::int32_t kParamInspectionUnderSizeTolerance = 7504;
inline constexpr std::int32_t kParamInspectionOverSizeTolerance = 7505;
inline constexpr std::int32_t kParamInspectionZoomFactor = 7506;
inline constexpr std::int32_t kParamInspectionConePlusSize = 7507;
inline constexpr std::int32_t kParamInspectionConeMinusSize = 7508;
inline constexpr std::int32_t kParamInspectionLabelTextSize = 7514;
inline constexpr std::int32_t kParamInspectionLabelBorderSpace = 7515;
inline constexpr std::int32_t kParamInspectionLabelBorderSize = 7516;
inline constexpr std::int32_t kParamInspectionSphereSize = 7517;
inline constexpr std::int32_t kParamInspectionCalibrationX = 7549;
inline constexpr std::int32_t kParamInspectionCalibrationY = 7550;
inline constexpr std::int32_t kParamInspectionCalibrationZ = 7551;
inline constexpr std::int32_t kParamInspectionDisplayType = 7560;
inline constexpr std::int32_t kParamInspectionDiskSize = 7561;
// Red, green and blue of over-size in and out of tolerance, then under-size
// in and out: 7563 to 7574.
inline constexpr std::int32_t kParamInspectionFirstColour = 7563;
inline constexpr std::int32_t kParamInspectionOffset = 7607;

// The plan that turns a probing results table into inspection results, with
// the display and colour settings of their deviation map. Locked like any
// entity.
class CInspectionResultsPlan : public CSimplePlan
{
public:
    CInspectionResultsPlan();

    // The results collection (type 5091); true.
    bool CreateOutputs(EvaPlan& evaluator) override;
};

// The number of results of one task.
std::size_t CountCircleTaskResults(const CircleTasks& tasks, const CString& task);

// The circle through points, as the mean of the circles through triples of
// them spread over the list (n points give (n + 2) / 3 triples, each of
// points t, t + c and t + 2c wrapped, c = (n + 1) / 3); triples that make no
// circle are left out, and with none the centre and radius are 0.
struct SAveragedCircle
{
    Cxyz<double> centre{0, 0, 0};
    double radius = 0;
};
SAveragedCircle AverageThreePointCircles(const std::vector<Cxyz<double>>& points);

// The longest field a results record may hold; a longer one rejects its
// record.
inline constexpr std::size_t kMaxResultsFieldLength = 1024;

// Evaluates an inspection results plan: reads the results table into
// results, and serves the deviation map's reading of its parameters and its
// circle tasks. One thread at a time.
class EvaInspectionResultsPlan : public EvaPlan, public IInspectionResultsPlanView
{
public:
    // A plan of another kind raises 5726.
    EvaInspectionResultsPlan(CEntityDatabase& database, CEntityKey planKey);
    ~EvaInspectionResultsPlan() override;

    // Appends a result per accepted record of the results file; a file that
    // cannot be opened fails the plan with message 933.
    bool Evaluate(LiveWorkUnit* workUnit) override;
    void ReadResultsFile();
    // One line that starts with a digit: the record number (above 0), the
    // point name, thirteen numbers and an optional task word. A record with
    // too few fields, a field over the limit or a number that does not read
    // or is not finite is passed over; one whose start and surface points
    // coincide is passed over with a warning naming its record number.
    void ReadResultRecord(std::string_view line);

    SInspectionDisplaySettings ReadDisplaySettings() override;
    // Builds the tasks once per evaluator: every result of the output
    // collection with a task text, by its position, keeping only the texts
    // of three results or more. An evaluator made before the results exist
    // keeps no tasks.
    void BuildCircleTasks();
    CircleTasks GetCircleTasks() override;
    // The circles through the calibrated nominal points and through the
    // measured points of the task's results, in position order. A task of
    // fewer than three results logs message 937 as a warning.
    void EvaluateCircleTask(const CString& task, SCircleTaskMeasure& measure) override;

private:
    CircleTasks m_circleTasks;
    bool m_circleTasksBuilt = false;
};

// The opener and producer lookup of the deviation map, installed at load.
SInspectionResultsPlans InspectionResultsPlanAccess();
