#pragma once
#include "Core/HeapContainers.h"

// The margin kept from each edge of a band of rest material width wide:
// the depth-of-cut width b held between a quarter and half the stepover,
// and at most a third of the width.
double EdgeMargin(double b, double stepover, double width);

// The cross positions of passes along a band sampled at ts with the running
// lengths across it: from the margin to the length less the margin in equal
// steps of at most the stepover, each position interpolated between the
// samples around its length. False when the count was capped.
bool CrossPositionsAlong(const TArray<double>& ts, const TArray<double>& lengths, double margin,
                         double stepover, TArray<double>& positions);
