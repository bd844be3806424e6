#pragma once

// The cosine of 5 degrees, built at load from TwoPi and one degree in radians.
void BuildRestFinishingConstants();
double CosineOfFiveDegrees();
