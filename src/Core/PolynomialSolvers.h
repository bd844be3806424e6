#pragma once

// Closed-form real roots of quadratic, cubic and quartic equations (Cardano and
// Ferrari) for the contact kernels, with guards that drop to a lower degree
// when the leading coefficient is negligible. The quartic solvers describe
// their roots as pairs {centre m, discriminant s}: roots m +- sqrt(s) when
// s >= 0 (a double root when s = 0), none when s < 0 (-1 where a pair does
// not exist); a pair's centre means nothing when its discriminant is negative.
// Pure functions; any thread.

struct SQuadraticRoots
{
    int count;  // 0, 1 or 2; with one root r1 = r2
    double r1, r2;
};

struct SRootPair
{
    double centre;
    double discriminant;
};

// Roots h +- sqrt(s1) and -h +- sqrt(s2) of a depressed quartic.
struct SDepressedQuarticRoots
{
    double h;
    double s1, s2;
};

struct SQuarticRoots
{
    SRootPair first, second;
};

// a t^2 + 2 b t + c = 0 (note the factor 2 on b). Roots of magnitude below
// limit count as inside: when only one is, or a is negligible against b and
// c, the linear root -c / (2b) replaces the pair if it fits better.
SQuadraticRoots SolveQuadratic(double a, double b, double c, double limit);

// One real root of t^3 + 3 A t + 2 B = 0: the largest when there are three.
double CubicRoot(double a, double b);

// t^4 + p t^2 + q t + r = 0.
SDepressedQuarticRoots SolveDepressedQuartic(double p, double q, double r);

// a t^4 + b t^3 + c t^2 + d t + e = 0, solved as a cubic, quadratic or linear
// equation when the higher coefficients are negligible.
SQuarticRoots SolveQuartic(double a, double b, double c, double d, double e);

// The largest |t^4 + p t^2 + q t + r| over the roots the pairs describe; 0
// when neither pair exists.
double QuarticResidual(double h, double s1, double s2, double p, double q, double r);

double DegreesToRadians(double degrees);
double RadiansToDegrees(double radians);
