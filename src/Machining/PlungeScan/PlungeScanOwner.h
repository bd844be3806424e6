#pragma once
#include <utility>

#include "Machining/BoxSet/EvaBoxSet.h"

class CCutter;

// What a plunge scan reaches of the machining evaluator that owns it: the
// drop of its cutter on the model, the judgement of a dropped position in
// area mode, the cutter that decodes contact normals and the lowest height
// of the model. The evaluator outlives every scan it owns; all calls come
// from its worker thread.
class IPlungeScanOwner
{
public:
    // The cutter dropped along the vertical at (x, y) from above the model.
    virtual SDropContact PlungeDrop(double x, double y) = 0;
    // Negative rejects the position; the check surfaces are seen first.
    virtual double PlungeJudge(const SDropContact& point) = 0;
    virtual const CCutter& PlungeCutter() const = 0;
    virtual double PlungeLowestHeight() const = 0;

    // The judgement with the evaluator's tolerance on its limits, as the
    // passes of a traced profile are judged a second time.
    virtual double PlungeJudgeWithTolerance(const SDropContact& point)
    {
        return PlungeJudge(point);
    }
    // The current pair of height limits, low then high, and the height
    // offset the passes are raised by (mm).
    virtual std::pair<double, double> PlungeHeightLimits() const { return {-1e30, 1e30}; }
    virtual double PlungeHeightOffset() const { return 0; }
    // A split the subdivision limit refused; constant stepover counts them.
    virtual void PlungeSplitRefused() {}

protected:
    ~IPlungeScanOwner() = default;
};
