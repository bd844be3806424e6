#pragma once
#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

#include "Tessellation/MeasureVectorRange.h"

// A range measurer that also keeps what it is fed, tag and all, and fails on
// the point numbered throwAt (never when it is negative).
class CRecordingRange : public CMeasureVectorRange
{
public:
    using CMeasureVectorRange::CMeasureVectorRange;
    void AddPoint(const Cxyz<float>& point, std::int32_t tag) override
    {
        if (throwAt >= 0 && static_cast<std::int32_t>(fed.size()) == throwAt)
            throw std::runtime_error("visitor failed");
        fed.emplace_back(point, tag);
        CMeasureVectorRange::AddPoint(point, tag);
    }

    std::vector<std::pair<Cxyz<float>, std::int32_t>> fed;
    std::int32_t throwAt = -1;
};
