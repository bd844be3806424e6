#pragma once
#include <cstdint>
#include <limits>
#include <vector>

#include "Core/LiveWorkUnit.h"

// A progress record that keeps every percent shown or published, counts the
// cancellation checks of a run and stops it at the given one.
struct SProgressProbe : IProgressRecord
{
    void ShowPercent(std::int32_t percent) override { published.push_back(percent); }
    void PublishPercent(std::int32_t percent) override { published.push_back(percent); }
    bool WaitWhileSuspendedAndGoOn() override { return ++checks < stopAt; }

    std::vector<std::int32_t> published;
    int checks = 0;
    int stopAt = std::numeric_limits<int>::max();
};
