#pragma once

// Result records shared by the segment and arc primitives.

// A parameter on a span and the squared distance of the span's point there.
struct SParameterDistance
{
    double t;
    double distanceSquared;
};

// Where a circle (or sphere) meets a line: the projection parameter of its
// centre and the squared half-chord in parameter units; the crossings lie at
// t - sqrt(halfChordSquared) and t + sqrt(halfChordSquared) when it is >= 0.
struct SChordParameters
{
    double t;
    double halfChordSquared;
};

// Parameters of the closest points of two lines: t on the first, s on the second.
struct SLineParameters
{
    double t;
    double s;
};

// A closed range of parameters, low <= high.
struct SInterval
{
    double low, high;
};
