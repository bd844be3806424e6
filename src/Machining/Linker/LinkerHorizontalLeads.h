#pragma once
#include "Core/Cxyz.h"
#include "Core/EntityKey.h"
#include "Geometry/Cxy.h"

// One side of a link's horizontal leads: the frag left (lead-out) or
// entered (lead-in), none when the side is absent; where the lead touches
// the frag, with its height; the lead circle; the ramp angle of the lead;
// whether its trim search may run; and the length it trims off the frag
// (negative at a lead-out, cut off the end; positive at a lead-in).
struct SHorizontalLeadSide
{
    CEntityKey frag = kNoEntity;
    Cxyz<double> point;
    Cxy<double> centre;
    double radius = -1;
    bool sense = false;
    double rampAngle = 0;
    bool search = false;
    // Whether the frag may be cut back for the lead: one already written
    // out may not, or the lead would start back along a cut that goes on.
    bool trims = true;
    double trimmed = 0;
};

// Past this many rounds of the lead search the leads are left blocked: the
// rounds repeat while a trim keeps changing, which nothing else bounds.
inline constexpr int kMaxHorizontalLeadRounds = 24;
