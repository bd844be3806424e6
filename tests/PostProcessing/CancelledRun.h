#pragma once
#include <cstdint>

#include "Core/LiveWorkUnit.h"

// A plan run that was cancelled before it began: the first progress point
// of its unit leaves with the unit's exception.
struct SCancelledRun
{
    class CCancelledRecord : public IProgressRecord
    {
    public:
        void ShowPercent(std::int32_t) override {}
        void PublishPercent(std::int32_t) override {}
        bool WaitWhileSuspendedAndGoOn() override { return false; }
    };

    CCancelledRecord record;
    LiveWorkUnitTiming timing{kTimingLive};
    LiveWorkUnit unit{&record, &timing};
};
