#pragma once
#include <cfenv>

// Unmasks the three traps that guarded plan runs unmask, for one scope: a
// computation that raises one of them inside ends the test with SIGFPE.
class CFloatingPointTraps
{
public:
    CFloatingPointTraps()
    {
        std::feclearexcept(FE_ALL_EXCEPT);
        feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
    }
    ~CFloatingPointTraps() { fedisableexcept(FE_ALL_EXCEPT); }
    CFloatingPointTraps(const CFloatingPointTraps&) = delete;
    CFloatingPointTraps& operator=(const CFloatingPointTraps&) = delete;
};
