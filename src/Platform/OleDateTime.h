#pragma once

// A date and time as the automation date of the stored formats: days since
// 30 December 1899, the fraction the time of day, with a status.
struct COleDateTime
{
    enum DateTimeStatus
    {
        valid = 0,
        invalid = 1,
        null = 2
    };

    double m_dt = 0;
    DateTimeStatus m_status = valid;
};
