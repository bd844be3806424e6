#pragma once
#include <cstdint>
#include <vector>

#include "Core/Exceptions.h"
#include "Core/HeapContainers.h"
#include "Core/Messages.h"
#include "DETKGeometry/DETKEntities.h"
#include "Evaluator/EvaCurve.h"

class CEntityDatabase;

// The evaluated entity as the CATIA class T; another class raises 5715 from
// the evaluator's own source line.
template <class T> T& DETKEntityAs(const EvaBase& evaluator, const char* source, int line)
{
    auto* entity = dynamic_cast<T*>(evaluator.Get());
    if (!entity)
        ThrowSourceLocationException(source, line, kMsgEntityWrongTypeInEvaluator);
    return *entity;
}

// The same for the evaluators whose check no message text fixes: 5715 is
// raised from the place of the call.
template <class T> T& DETKEntityAs(const EvaBase& evaluator, SCallPlace place = SCallPlace())
{
    auto* entity = dynamic_cast<T*>(evaluator.Get());
    if (!entity)
        ThrowSourceLocationException(kMsgEntityWrongTypeInEvaluator, place.file, place.line);
    return *entity;
}

// The frame of a placement by key: a 3D placement's GetFrame, a 2D one's
// reference direction and its quarter turn about Z. A zero key gives the
// zero frame when allowed (else 5718); a key without an entity 5718, an
// entity of another class 5726.
SDETKFrame ReadDETKFrame(CEntityDatabase& database, CEntityKey key, bool zeroKeyAllowed);

// The curve's parameter of the point nearest p: the best of 20 samples a
// span, refined by halving the bracket around it.
double ClosestParameter(EvaCurve& curve, const Cxyz<double>& p);

// Logs that the entity's surface is missing and it leaves the tessellation.
void LogNoGeometry(CEntityDatabase& database, CEntityKey key);

// Whether multiplicities expand to exactly count knots, none negative.
bool KnotsExpandTo(const std::vector<std::int32_t>& multiplicities, std::size_t values,
                   std::int64_t count);
// Each knot repeated by its multiplicity.
TArray<double> ExpandKnots(const std::vector<double>& values,
                           const std::vector<std::int32_t>& multiplicities);

// The segments of a composite curve put end to end: segment i over
// [offset(i), offset(i + 1)] of the chain, run as stored over [start, end]
// of its own range or backwards over [-end, -start]. The bracket of the
// last lookup is kept for the next one.
class CDETKSegmentChain
{
public:
    struct SLocal
    {
        std::size_t index;
        double parameter;  // the segment's own parameter
        bool backwards;
    };

    // Sets the intervals and offsets from the segments' ranges.
    void Build(TArray<EvaluatorHolder<EvaCurve>> segments, std::vector<bool> backwards);

    double End() const { return m_offsets.back(); }
    std::size_t Count() const { return m_segments.size(); }
    EvaCurve& Segment(std::size_t i) const { return *m_segments[i].Get(); }
    const std::vector<double>& Offsets() const { return m_offsets; }

    // side -1 at a junction takes the segment that ends there.
    SLocal Find(double x, std::int32_t side);
    Cxyz<double> Position(double x);
    Cxyz<double> Derivative(double x, std::int32_t side);
    bool GetArcData(double x, Cxyz<double>& centre, bool& clockwise, std::int32_t& count);
    // Each segment's breakpoints on the chain, the junctions once.
    std::int64_t GetBreakpoints(TArray<double>& list);

private:
    TArray<EvaluatorHolder<EvaCurve>> m_segments;
    std::vector<bool> m_backwards;
    std::vector<double> m_starts, m_ends;  // the intervals as run
    std::vector<double> m_offsets;
    std::size_t m_lower = 0, m_upper = 0;
};
