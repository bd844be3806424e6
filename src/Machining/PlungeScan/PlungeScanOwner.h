#pragma once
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

protected:
    ~IPlungeScanOwner() = default;
};
