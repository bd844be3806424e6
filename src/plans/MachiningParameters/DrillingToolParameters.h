#pragma once

class CPlanBase;

// The tool of a drilling cycle plan, derived from the plan's own
// DrillingCycleType and the largest hole diameter (HighestDiameter): a drill
// with a 118 degree point, a boring bar with a flat end, a bore mill with a
// corner radius of 2, with the body a cylinder above the flute. The texts
// also read the plan's DrillingPlansIn and DrillingGougeProtection.
void DeclareDrillingCycleToolParameters(CPlanBase& plan);
