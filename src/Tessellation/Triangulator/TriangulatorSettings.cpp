#include "Tessellation/Triangulator/TriangulatorSettings.h"

#include <algorithm>
#include <cmath>

#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Tessellation/Triangulator/TriangulatorMessages.h"

namespace {
constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;
constexpr std::int64_t kLeastGridLines = 2;
}  // namespace

bool TriangulatorSettings::Check(const CString& surfaceName, const ILogContext* log) const
{
    auto refuse = [&](const char* setting, const CString& value) {
        CLogFilePtr(kLogError, log)
            .AppendString(MessageText(kMsgTriangulatorBadSetting, surfaceName.c_str(), setting,
                                      value.c_str()));
        return false;
    };
    if (!(Tolerance > 0) || !std::isfinite(Tolerance))
        return refuse("Tolerance", std::to_string(Tolerance));
    if (MaxNumberGridLines < kLeastGridLines)
        return refuse("MaxNumberGridLines", std::to_string(MaxNumberGridLines));
    return true;
}

std::int64_t PlanDefaultMaxNumberGridLines(bool usePSInfo)
{
    return usePSInfo ? 500 : 1000;
}

double PlanDefaultMaxCellSize(double tolerance)
{
    return std::max(10.0, std::min(100.0, 5000.0 * tolerance));
}

TriangulatorSettings PlanDefaultTriangulatorSettings(double tolerance, double curveTolerance,
                                                     double smallAngle, bool usePSInfo)
{
    TriangulatorSettings settings;
    settings.Tolerance = tolerance;
    settings.CurveTolerance = curveTolerance;
    settings.BoundaryCurveTolerance = curveTolerance;
    settings.GridCellAdjustment.NewTessellationMaxCellSize = PlanDefaultMaxCellSize(tolerance);
    settings.GridCellAdjustment.NewTessellationMaxCellAspectRatio =
        1.0 / std::sin(smallAngle * kRadiansPerDegree);
    settings.MaxNumberGridLines = PlanDefaultMaxNumberGridLines(usePSInfo);
    return settings;
}

bool UsesPSInfo(bool trimmedCategory, std::int32_t newTessellationValue)
{
    return trimmedCategory && newTessellationValue != 1;
}
