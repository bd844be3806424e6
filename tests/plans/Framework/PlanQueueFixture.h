#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Support/LogCapture.h"
#include "Support/TestPlanKinds.h"
#include "plans/Framework/PlanScheduler.h"

// A database whose log lines are kept, with the queue paused while a test
// builds its plans, so that nothing runs before the test resumes it.
class CPlanQueueFixture : public ::testing::Test
{
protected:
    CPlanQueueFixture() { Queue().SetPaused(true); }

    CEntityDatabase& Database() { return m_captured.database; }
    CPlanScheduler& Queue() { return Database().GetPlanScheduler(); }

    CEntityKey Plan(const SSteppingPlanSpec& spec) { return MakeSteppingPlan(Database(), spec); }

    std::int32_t StateOf(CEntityKey key)
    {
        for (const SPlanEntryState& entry : Queue().GetEntryStates())
            if (entry.planKey == key)
                return entry.state;
        return 0;
    }
    std::int32_t PercentOf(CEntityKey key)
    {
        for (const SPlanEntryState& entry : Queue().GetEntryStates())
            if (entry.planKey == key)
                return entry.percent;
        return -1;
    }
    bool WaitAllFinished()
    {
        return EventuallyTrue([&] { return Queue().IsAllFinished(); });
    }
    // Resumes the queue and waits until every submitted plan has ended.
    void RunAll()
    {
        Queue().SetPaused(false);
        ASSERT_TRUE(WaitAllFinished());
    }

    // The lines of one level, without their prefixes' level word.
    std::vector<std::string> Lines(std::int32_t level)
    {
        std::vector<std::string> texts;
        for (const CCollectingLogWindow::SLine& line : m_captured.window.Lines())
            if ((line.level & 0xFF) == level)
                texts.push_back(line.text);
        return texts;
    }
    std::vector<std::string> QueueLines()
    {
        std::vector<std::string> texts;
        for (const std::string& line : Lines(kLogInformation))
            if (line.find("TotalBytesAllocated") == std::string::npos &&
                line.find("GetPlanToProcess") == std::string::npos &&
                line.find("information: ") == 0)
                texts.push_back(line);
        return texts;
    }

private:
    SCapturedLogDatabase m_captured;
};
