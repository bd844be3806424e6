#include "Core/PolynomialSolvers.h"

#include <algorithm>
#include <cmath>

#include "Core/MathConstants.h"

namespace {
// The quadratic term counts when |a| exceeds this fraction of |b| and |c|.
// The single-precision value of 1e-5, as the kernels have always used.
constexpr double kSignificantQuadratic = static_cast<double>(1e-5f);
// Below this |q| a depressed quartic is first tried as biquadratic (t^2 as
// the unknown). The single-precision value of 0.05.
constexpr double kNearlyBiquadratic = static_cast<double>(0.05f);
// A resolvent difference z this small against p and y is recomputed from the
// factorisation condition, where cancellation has eaten its digits.
constexpr double kResolventCancellation = 1e-9;
// Leading-coefficient ratios above which the quartic, then the cubic, term is
// dropped.
constexpr double kMostQuarticRatio = 10000;
constexpr double kMostCubicRatio = 100000;

double Residual(double a, double b, double c, double t)
{
    return std::abs((t * a + 2 * b) * t + c);
}

double QuarticValue(double t, double p, double q, double r)
{
    const double t2 = t * t;
    return std::abs(t2 * t2 + p * t2 + q * t + r);
}
}  // namespace

SQuadraticRoots SolveQuadratic(double a, double b, double c, double limit)
{
    if (a == 0) {
        if (b == 0)
            return c == 0 ? SQuadraticRoots{1, 0, 0} : SQuadraticRoots{0, 0, 0};
        const double root = -c / (2 * b);
        return {1, root, root};
    }
    const double disc = b * b - a * c;
    if (!(disc >= 0))
        return {0, 0, 0};
    const double root = std::sqrt(disc);
    if (root == 0) {
        const double t = -b / a;
        return {1, t, t};
    }
    const double inverse = 1 / a;
    const double r1 = (-b - root) * inverse;
    const double r2 = (root - b) * inverse;

    // One root inside the limit and the other outside it: the outside one is
    // the far root of a nearly linear equation.
    const bool in1 = std::abs(r1) < limit;
    const bool in2 = std::abs(r2) < limit;
    const bool out1 = std::abs(r1) > limit;
    const bool out2 = std::abs(r2) > limit;
    const bool oneInside = b != 0 && ((in1 && out2) || (in2 && out1));
    const bool significant =
        std::abs(a) > std::max(std::abs(b), std::abs(c)) * kSignificantQuadratic;
    if (significant && !oneInside)
        return {2, r1, r2};
    double candidate;
    if (oneInside)
        candidate = in1 ? r1 : r2;
    else
        candidate = std::abs(r1) >= std::abs(r2) ? r2 : r1;

    if (b == 0)
        return {2, r1, r2};
    const double linear = -c / (2 * b);
    if (Residual(a, b, c, linear) < Residual(a, b, c, candidate))
        return {1, linear, linear};
    return {2, r1, r2};
}

double CubicRoot(double a, double b)
{
    if (b == 0)
        return 0;
    const double delta = a * a * a + b * b;
    if (delta >= 0) {
        // Cardano: the two terms of w add in magnitude, so nothing cancels.
        const double w = -b - (b > 0 ? 1.0 : -1.0) * std::sqrt(delta);
        const double u = std::copysign(std::pow(std::abs(w), 1.0 / 3), w);
        return u - a / u;
    }
    // Three real roots: the trigonometric form, largest root.
    double theta = std::atan(-std::sqrt(-delta) / b);
    if (b > 0)
        theta += Pi;
    return 2 * std::sqrt(-a) * std::cos(theta / 3);
}

SDepressedQuarticRoots SolveDepressedQuartic(double p, double q, double r)
{
    bool biquadratic = false;
    SDepressedQuarticRoots attempt{0, -1, -1};
    double attemptResidual = 0;
    if (std::abs(q) < kNearlyBiquadratic) {
        const double half = p / 2;
        const double disc = half * half - r;
        if (disc >= 0) {
            const double d = std::sqrt(disc) - half;
            const double c = -half - std::sqrt(disc);
            if (d >= 0 || c >= 0) {
                attempt = {0, d, c};
                if (q == 0)
                    return attempt;
                biquadratic = true;
                attemptResidual = QuarticResidual(0, d, c, p, q, r);
            }
        }
    }

    // Ferrari: y makes (t^2 + y/2)^2 - (z t^2 - q t + y^2/4 - r) a difference
    // of squares, z = y - p.
    const double f = p / 3;
    const double g = 4 * r;
    const double y = CubicRoot(-f * f - g / 3, (g - f * f) * f - q * q / 2) + f;
    double z = y - p;
    const double denominator = p * p - 4 * r;
    if (std::abs(z) < std::min(std::abs(p), std::abs(y)) * kResolventCancellation &&
        denominator != 0)
        z = q * q / denominator;
    if (z < 0)
        return {0, -1, -1};

    const double w = std::sqrt(z);
    const double h = w / 2;
    const double m = -(y + p) / 4;
    SDepressedQuarticRoots roots;
    if (w != 0) {
        roots = {h, m - q / (2 * w), m + q / (2 * w)};
    } else {
        // z = 0: q vanishes with it and the square's other term is
        // y^2/4 - r; the two pairs then share the centre 0.
        const double k = y * y / 4 - r;
        if (k < 0)
            return {0, -1, -1};
        roots = {0, m - std::sqrt(k), m + std::sqrt(k)};
    }
    if (biquadratic && (roots.s1 >= 0 || roots.s2 >= 0) &&
        attemptResidual < QuarticResidual(roots.h, roots.s1, roots.s2, p, q, r))
        return attempt;
    return roots;
}

SQuarticRoots SolveQuartic(double a, double b, double c, double d, double e)
{
    if (a != 0 && std::abs(b / a) <= kMostQuarticRatio) {
        // t = x - k removes the cubic term.
        const double u = 1 / a;
        const double k = b * u / 4;
        const double p = c * u - 6 * k * k;
        const double q = 8 * k * k * k - 2 * c * u * k + d * u;
        const double r = -3 * k * k * k * k + c * u * k * k - d * u * k + e * u;
        const SDepressedQuarticRoots roots = SolveDepressedQuartic(p, q, r);
        return {{roots.h - k, roots.s1}, {-roots.h - k, roots.s2}};
    }
    if (b != 0 && std::abs(c / b) <= kMostCubicRatio) {
        // t^3 + K t^2 + D t + E with t = x - K/3 depressed to x^3 + 3A x + 2B.
        const double v = 1 / b;
        const double k = c * v;
        const double third = k / 3;
        const double y = CubicRoot(d * v / 3 - third * third,
                                   (e * v - d * v * k / 3) / 2 + third * third * third) -
                         third;
        // The remaining quadratic t^2 + (K + y) t + (K + y) y + D.
        const double centre = -(k + y) / 2;
        return {{y, 0}, {centre, centre * centre - ((k + y) * y + d * v)}};
    }
    if (c != 0) {
        const double centre = -d / (2 * c);
        return {{centre, (d / (2 * c)) * (d / (2 * c)) - e / c}, {0, -1}};
    }
    if (d != 0)
        return {{-e / d, 0}, {0, -1}};
    // A constant: every t is a root of 0, none of anything else.
    return {{0, e == 0 ? 0.0 : -1.0}, {0, -1}};
}

double QuarticResidual(double h, double s1, double s2, double p, double q, double r)
{
    double most = 0;
    if (s1 >= 0) {
        most = std::max(most, QuarticValue(h + std::sqrt(s1), p, q, r));
        most = std::max(most, QuarticValue(h - std::sqrt(s1), p, q, r));
    }
    if (s2 >= 0) {
        most = std::max(most, QuarticValue(-h + std::sqrt(s2), p, q, r));
        most = std::max(most, QuarticValue(-h - std::sqrt(s2), p, q, r));
    }
    return most;
}

double DegreesToRadians(double degrees)
{
    static const double kFactor = TwoPi * (1.0 / 360);
    return degrees * kFactor;
}

double RadiansToDegrees(double radians)
{
    static const double kFactor = 360 / TwoPi;
    return radians * kFactor;
}
