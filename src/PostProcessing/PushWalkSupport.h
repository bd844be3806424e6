#pragma once
#include <cmath>
#include <utility>

#include "Core/Cxyz.h"
#include "Core/EntityKey.h"
#include "Core/MathConstants.h"
#include "Core/RotationAngles.h"
#include "Core/ValueList.h"
#include "plans/Framework/PlanChain.h"

class CEntityDatabase;
class EvaPlan;

// Pieces the push walk, its drilling walk and the pull output share.

template <class TList, class TValue> void SetSingle(TList& list, const TValue& value)
{
    list.SetSingle(value);
}

// A rotated axis keeps residues of about 1e-16 where the rotation cleared a
// component; below this it counts as 0 when the arc family is chosen.
inline constexpr double kAxisComponentZero = 1e-9;
inline bool IsAxisComponentZero(double component)
{
    return std::abs(component) < kAxisComponentZero;
}

// The six lists every arc event starts with; the seventh (clockwise or
// upper) is the caller's. Set overwrites them all, so one set serves every
// arc of a walk without an allocation per arc.
struct SArcEventLists
{
    void Set(const Cxyz<double>& s, const Cxyz<double>& c, const Cxyz<double>& e, double r,
             double sweepRadians, bool flagValue)
    {
        start.SetSingle(s);
        centre.SetSingle(c);
        end.SetSingle(e);
        radius.SetSingle(r);
        sweep.SetSingle(sweepRadians * (360.0 / TwoPi));
        flag.SetSingle(flagValue);
    }

    PointList start, centre, end;
    RealList radius, sweep;
    BoolList flag;
};

// The first and last positions of the frag in travel order, as it records
// them. A key without a frag raises 5718 or 5726.
std::pair<Cxyz<double>, Cxyz<double>> FragTravelEnds(CEntityDatabase& database, CEntityKey frag);
// The plan kind of the plan under the key (a wrapper answers its source's);
// a key without a plan raises 5718 or 5726.
std::int32_t PlanTypeOf(CEntityDatabase& database, CEntityKey plan);
// ToolARotation, ToolBRotation and ToolCRotation of the toolpath plan, in
// radians; 0 for an angle it does not declare.
SAngleTriple ToolRotationAngles(EvaPlan& toolpathPlan);
