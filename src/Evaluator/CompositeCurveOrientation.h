#pragma once
#include <cstdint>

#include "Core/HeapContainers.h"
#include "Evaluator/EvaCurve.h"

// Works out, for the segments of a composite curve, whether each runs
// forwards or backwards and, where asked, in which order they join: exchange
// files do not always store segments head to tail. Filled and run once while
// its composite evaluator is built, read by that evaluator afterwards.
class CCompositeCurveOrientation
{
public:
    static constexpr std::int32_t kForward = 1;
    static constexpr std::int32_t kReversed = 2;

    virtual ~CCompositeCurveOrientation();

    // Appends count forward flags.
    void InitForward(std::size_t count);
    // Appends reversed for a negative value, forward otherwise; the list's size.
    std::size_t InitFromSigns(const TArray<double>& values);
    // The flags must hold one value a segment. reorder may put the segments
    // (and the flags with them) in joining order; redetermine decides every
    // flag from the segments' ends. Then the gap flag tells whether two
    // consecutive segments fail to meet.
    void DetermineOrientation(bool reorder, bool redetermine,
                              TArray<EvaluatorHolder<EvaCurve>>& segments);

    const TArray<std::int32_t>& Flags() const { return m_flags; }
    bool HasGap() const { return m_gap; }

private:
    TArray<std::int32_t> m_flags;
    bool m_gap = false;  // consecutive segments, as oriented, 0.001 or more apart
};
