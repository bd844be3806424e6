#pragma once
#include <cstdint>

class CCutter;

// The step limits every pass kernel receives. The plunge scan's subdivision
// reads the same record as its spacing limits; -1 switches a limit off.
struct SStepControl
{
    double minHorizontalChange = 0;
    double machTolerance = 0;
    double maxHorizontalChange = 0;
    double contactPointChordChange = 0;
    double maxVerticalChange = 0;
    std::int32_t cutterFlag = 0;  // 1 when the machining cutter is classified
    bool spare = false;
    const CCutter* cutter = nullptr;
};
