/*
 * Fills fibres with the spans that a tool box set covers along them. The entry points differ only
 * in the radial measure they pass down; one shared loop lays out each fibre as a segment, measures
 * it and appends the result. A weave is filled one fibre family after the other, and its borders
 * are closed last.
 */
#include <cmath>
#include <vector>

#include "Machining/Fibre/FibreInterval.h"
#include "Machining/Fibre/Weave.h"
#include "Machining/ToolBoxSet/RadialMeasures.h"
#include "Machining/ToolBoxSet/ToolBoxSet.h"

namespace {
// The weave's callers give the offset's sign; the measure wants the region
// it stands for: grown by the offset, the boundaries' inside, or the inside
// shrunk by it.
int RadialMode(std::int32_t mode)
{
    // Only the sign counts: 3 gives 1, -3 gives 2 and 0 stays 0.
    return mode > 0 ? 1 : mode < 0 ? 2 : 0;
}

// Measures every fibre from crossLo to crossHi with measure (filling the
// parameter pairs along it) and appends the spans it gives.
template <class Measure>
void MeasureFibres(CFibreSet& fibres, const ToolBoxSet& set, float c, bool complement,
                   const Measure& measure)
{
    const std::pair<float, float> setRange = fibres.runsAlongX
                                                 ? std::pair{set.region.xmin, set.region.xmax}
                                                 : std::pair{set.region.ymin, set.region.ymax};
    IntervalList pairs;
    for (std::int32_t i = 0; i < fibres.count; ++i) {
        // The fixed coordinate is the fibre's position: a fibre along X at 5, with a cross range
        // of 0 to 100, is measured from (0, 5) to (100, 5).
        const double at = fibres.Position(i);
        const Cxy<double> start =
            fibres.runsAlongX ? Cxy<double>{fibres.crossLo, at} : Cxy<double>{at, fibres.crossLo};
        const Cxy<double> end =
            fibres.runsAlongX ? Cxy<double>{fibres.crossHi, at} : Cxy<double>{at, fibres.crossHi};
        // The list is reused from fibre to fibre, so without this the spans of earlier fibres
        // would be appended to this one too.
        pairs.clear();
        measure(pairs, start, end);
        fibres.AppendMeasuredSpans(i, pairs, setRange, c, complement);
    }
}
}  // namespace

void CFibreSet::ComputeFromToolBoxSet(ToolBoxSet& set, double offset, std::int32_t mode,
                                      bool complement)
{
    const double r = std::abs(offset);
    const int radialMode = RadialMode(mode);
    // The sign of the offset is dropped above, as the mode alone picks the region; the radius is
    // passed on to the spans only for the grown region.
    MeasureFibres(*this, set, radialMode == 1 ? static_cast<float>(r) : 0.0f, complement,
                  [&](IntervalList& out, const Cxy<double>& start, const Cxy<double>& end) {
                      MeasureRadialSegments2D(out, start, end, r, radialMode, set);
                  });
}

void CFibreSet::ComputeFromToolBoxSetRadii(ToolBoxSet& set, std::span<const SRadialLevel> bands)
{
    // The first band's radius stands for all bands here; the test keeps front() from being called
    // on an empty span.
    const float c = bands.empty() ? 0.0f : static_cast<float>(bands.front().radius);
    MeasureFibres(*this, set, c, false,
                  [&](IntervalList& out, const Cxy<double>& start, const Cxy<double>& end) {
                      MeasureRadialSegmentsMany(out, start, end, set, bands.data(),
                                                static_cast<std::int32_t>(bands.size()));
                  });
}

void CWeave::FillFromToolBoxSet(ToolBoxSet& set, float offset, std::int32_t mode, bool complement)
{
    xFibres.ComputeFromToolBoxSet(set, offset, mode, complement);
    yFibres.ComputeFromToolBoxSet(set, offset, mode, complement);
    CloseBorders();
}
