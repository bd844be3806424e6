/*
 * Turns quaternions into angle triples, or into turns about two axes, and back. Sines and cosines
 * read from a matrix fit several angles, so one function lists the candidates, a filter rebuilds a
 * quaternion from each and keeps those nearest the given one, and ChooseLeast picks by a key and
 * then a sum. The rebuilding function must follow the axis convention the candidates were listed
 * in. No state lasts between calls.
 */
#include "Core/RotationAngles.h"

#include <algorithm>
#include <cmath>

#include "Core/MathConstants.h"

namespace {
// |sin B| from this on is gimbal lock: B within about 0.1 degree of +-90, where
// A and C turn about the same axis and only their sum (or difference) counts.
constexpr double kGimbalLock = 0.999998;
// Two quaternions nearer than this (largest component) are the same rotation.
constexpr double kSameRotation = 1e-5;
// Both arguments of atan2 within this of 0: the direction is undefined.
constexpr double kAtan2Guard = 0.001;

const Cxyz<double> kX{1, 0, 0};
const Cxyz<double> kY{0, 1, 0};
const Cxyz<double> kZ{0, 0, 1};

// Rounding can leave a sine or cosine just past 1, where asin and acos give NaN.
double Clamped(double v)
{
    return std::clamp(v, -1.0, 1.0);
}

// Into (-pi, pi] for values up to 2 pi.
double Wrapped(double angle)
{
    // The largest argument is pi minus an asin, at most 3/2 pi: 210 degrees becomes -150.
    return angle > Pi ? angle - TwoPi : angle;
}

double Largest(const SAngleTriple& t)
{
    return std::max({std::abs(t.a), std::abs(t.b), std::abs(t.c)});
}

double Sum(const SAngleTriple& t)
{
    return std::abs(t.a) + std::abs(t.b) + std::abs(t.c);
}

// The magnitude to keep small. A model outside 0 to 6 makes each key 0, so the sum alone decides
// in ChooseLeast.
double ModelKey(const SAngleTriple& t, RotationModel model)
{
    switch (model) {
    case kRotationAny:
        return Largest(t);
    case kRotationAB:
    case kRotationBA:
        return std::abs(t.c);
    case kRotationAC:
    case kRotationCA:
        return std::abs(t.b);
    case kRotationBC:
    case kRotationCB:
        return std::abs(t.a);
    default:
        return 0;
    }
}

// Index of the least key, then the least sum, then the earliest; -1 when empty.
template <class List, class Key, class Total>
int ChooseLeast(const List& list, Key key, Total total)
{
    int best = -1;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (best >= 0) {
            const double k = key(list[i]);
            const double bestKey = key(list[best]);
            // For keys 0, 0 and 0.5 with sums 3, 2 and 1 the second entry wins: the sum counts
            // only where keys are exactly equal.
            if (k > bestKey || (k == bestKey && total(list[i]) >= total(list[best])))
                continue;
        }
        best = static_cast<int>(i);
    }
    return best;
}

// Keeps the candidates whose quaternion (built by build) is q within the
// tolerance; when none is, the nearest ones, within the tolerance of the least
// distance seen so far.
template <class List, class Build>
void FilterReproducing(const Quaternion& q, const List& candidates, List& out, Build build)
{
    const std::size_t first = out.size();
    for (const auto& candidate : candidates) {
        if (QuaternionDistance(build(candidate), q) < kSameRotation)
            out.push_back(candidate);
    }
    if (out.size() > first)
        return;
    double least = 0;
    bool any = false;
    for (const auto& candidate : candidates) {
        const double distance = QuaternionDistance(build(candidate), q);
        if (!any || distance < least) {
            // A strictly nearer candidate drops those kept in this call: distances 0.2, 0.1 and
            // 0.100005 leave the last two. The first candidate is taken unconditionally, so a list
            // that is not empty yields a result.
            out.erase(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
            least = distance;
            any = true;
            out.push_back(candidate);
        } else if (distance < least + kSameRotation) {
            out.push_back(candidate);
        }
    }
}

// build must match the convention movingAxes names, or q is compared with the wrong rotations.
// When no candidate is within the tolerance the nearest one is still returned; the zero triple is
// for an empty list.
template <class Build>
SAngleTriple ToAngles(const Quaternion& q, RotationModel model, bool movingAxes, Build build)
{
    AngleTripleVector candidates;
    EulerAngleCandidates(movingAxes, QuaternionMatrix(q), candidates, model);
    AngleTripleVector kept;
    FilterReproducing(q, candidates, kept, build);
    const int chosen = ChooseAngleTriple(kept, model);
    return chosen < 0 ? SAngleTriple{0, 0, 0} : kept[chosen];
}

// Largest Euclidean distance between the rows of two matrices.
double RowDeviation(const SRotationMatrix& m, const Cxyz<double> (&rows)[3])
{
    double most = 0;
    for (int i = 0; i < 3; ++i)
        most = std::max(most, Length(m.row[i] - rows[i]));
    return most;
}

Cxyz<double> UnitOrZero(const Cxyz<double>& v)
{
    const double length = Length(v);
    return v / (length == 0 ? 1.0 : length);
}
}  // namespace

// The index plus one is the model constant, so kNames must keep the order of kRotationAB to
// kRotationCB: "CA" at index 4 gives 5.
RotationModel RotationModelFromText(std::string_view text)
{
    static constexpr std::string_view kNames[] = {"AB", "AC", "BA", "BC", "CA", "CB"};
    for (int i = 0; i < 6; ++i) {
        if (text == kNames[i])
            return i + 1;
    }
    return kRotationAny;
}

// The angles go in negated, and the signs with which EulerAngleCandidates reads the matrix rely on
// it.
Quaternion QuaternionFromEulerAngles(const SAngleTriple& angles)
{
    return QuaternionMultiply(QuaternionFromAxisAngle(kZ, -angles.c),
                              QuaternionMultiply(QuaternionFromAxisAngle(kY, -angles.b),
                                                 QuaternionFromAxisAngle(kX, -angles.a)));
}

Quaternion QuaternionFromLocalEulerAngles(const SAngleTriple& angles)
{
    return QuaternionMultiply(QuaternionFromAxisAngle(kX, -angles.a),
                              QuaternionMultiply(QuaternionFromAxisAngle(kY, -angles.b),
                                                 QuaternionFromAxisAngle(kZ, -angles.c)));
}

SAngleTriple QuaternionToEulerAngles(const Quaternion& q, RotationModel model)
{
    return ToAngles(q, model, false, QuaternionFromEulerAngles);
}

SAngleTriple QuaternionToAnglesChoice(const Quaternion& q, RotationModel model)
{
    return ToAngles(q, model, true, QuaternionFromLocalEulerAngles);
}

void EulerAngleCandidates(bool movingAxes, const SRotationMatrix& matrix, AngleTripleVector& out,
                          RotationModel model)
{
    const Cxyz<double>* n = matrix.row;
    // s is -sin B; p, r and g are the entries that carry A, C and, at gimbal
    // lock, their sum.
    const double s = movingAxes ? -n[0].z : n[2].x;
    const double p = movingAxes ? n[1].z : -n[2].y;
    const double r = movingAxes ? n[0].y : -n[1].x;
    const double g = movingAxes ? n[1].x : n[0].y;

    if (std::abs(s) >= kGimbalLock) {
        const double h = s > 0 ? HalfPi : -HalfPi;
        const double e = s > 0 ? std::asin(Clamped(g)) : -std::asin(Clamped(g));
        // An angle and its supplement share a sine: with s near 1 and g = 0.5, f is 30 and then
        // 150 degrees, and the caller's filter decides between them.
        for (const double f : {Wrapped(e), Wrapped(Pi - e)}) {
            if (model == kRotationBC || model == kRotationCB) {
                // The whole turn in C, with the sign that reproduces the
                // rotation in this convention (it differs between the two).
                const bool negate = movingAxes ? !(h > 0) : h > 0;
                out.push_back({-0.0, -h, negate ? -f : f});
            } else {
                out.push_back({-f, -h, -0.0});
            }
        }
        return;
    }

    const double beta = std::asin(Clamped(s));
    // Below the gimbal limit this is at least about 0.002, so the two divisions that follow meet
    // no zero.
    const double cosine = 1 - s * s < 0 ? 0.0 : std::sqrt(1 - s * s);
    const double alpha0 = std::asin(Clamped(p / cosine));
    const double gamma0 = std::asin(Clamped(r / cosine));
    // A sine of 0.5 fits 30 and 150 degrees, whose cosines differ in sign, so the sines of A and C
    // change sign with the second b. Two choices each for b, a and c make eight triples, of which
    // the caller's filter keeps the ones that hold.
    for (int i = 0; i < 2; ++i) {
        const double b = Wrapped(i == 0 ? beta : Pi - beta);
        const double alpha = i == 0 ? alpha0 : -alpha0;
        const double gamma = i == 0 ? gamma0 : -gamma0;
        for (int j = 0; j < 2; ++j) {
            const double a = Wrapped(j == 0 ? alpha : Pi - alpha);
            for (int k = 0; k < 2; ++k) {
                const double c = Wrapped(k == 0 ? gamma : Pi - gamma);
                out.push_back({-a, -b, -c});
            }
        }
    }
}

void FilterEulerCandidates(const Quaternion& q, const AngleTripleVector& candidates,
                           AngleTripleVector& out)
{
    FilterReproducing(q, candidates, out, QuaternionFromEulerAngles);
}

void FilterLocalEulerCandidates(const Quaternion& q, const AngleTripleVector& candidates,
                                AngleTripleVector& out)
{
    FilterReproducing(q, candidates, out, QuaternionFromLocalEulerAngles);
}

int ChooseAngleTriple(const AngleTripleVector& triples, RotationModel model)
{
    return ChooseLeast(
        triples, [model](const SAngleTriple& t) { return ModelKey(t, model); }, Sum);
}

// Near a pole both arguments are rounding noise, from which atan2 could make any angle.
double GuardedAtan2(double y, double x)
{
    if (std::abs(y) < kAtan2Guard && std::abs(x) < kAtan2Guard)
        return 0;
    return std::atan2(y, x);
}

SAngleTriple ToolAxisToAngles(const Cxyz<double>& axis, RotationModel model)
{
    // The axis (1, 0, 0) gives A = -90 and C = -90 degrees for AC, B = 90 and C = 0 for BC, and A
    // = 0 and B = 90 for the default.
    switch (model) {
    case kRotationAC:
    case kRotationCA:
        return {-std::acos(Clamped(axis.z)), 0, -GuardedAtan2(axis.x, axis.y)};
    case kRotationBC:
    case kRotationCB:
        return {0, std::acos(Clamped(axis.z)), GuardedAtan2(axis.y, axis.x)};
    default:
        return {-std::asin(Clamped(axis.y)), GuardedAtan2(axis.x, axis.z), 0};
    }
}

// Z keeps its direction and Y gives way: y = (0, 1, 0.5) with z = (0, 0, 2) yields the rows (1, 0,
// 0), (0, 1, 0) and (0, 0, 1).
Quaternion QuaternionFromAxes(const SFrameAxes& frame)
{
    const Cxyz<double> z = UnitOrZero(frame.z);
    const Cxyz<double> w = UnitOrZero(Cross(frame.y, z));
    const Cxyz<double> t = UnitOrZero(Cross(z, w));
    const Cxyz<double> rows[3] = {w, t, z};

    AngleTripleVector candidates;
    EulerAngleCandidates(true, SRotationMatrix{{w, t, z}}, candidates, kRotationAny);
    Quaternion best{0, 0, 0, 1};
    double bestDeviation = 0;
    bool any = false;
    // There is no quaternion to filter against yet, so each candidate is judged by how far its
    // matrix rows lie from the frame.
    for (const SAngleTriple& candidate : candidates) {
        const Quaternion q = QuaternionFromLocalEulerAngles(candidate);
        const double deviation = RowDeviation(QuaternionMatrix(q), rows);
        if (!any || deviation < bestDeviation) {
            best = q;
            bestDeviation = deviation;
            any = true;
        }
    }
    return best;
}

// Adds a turn c about the tool's own Z, which leaves the tool axis in place. With x and y from
// row[2] of m, the turn makes row[2].x, which is -sin B for fixed axes, x cos c + y sin c; c =
// -atan2(x, y) brings that to 0.
SAngleTriple CompleteAngleTriple(double a, double b)
{
    const Quaternion p =
        QuaternionMultiply(QuaternionFromAxisAngle(kX, a), QuaternionFromAxisAngle(kY, b));
    const SRotationMatrix m = QuaternionMatrix(p);
    const double c = -std::atan2(m.row[2].x, m.row[2].y);
    return QuaternionToEulerAngles(QuaternionFromLocalEulerAngles({-a, -b, c}), kRotationAny);
}

bool SameZAxis(const SAngleTriple& first, const SAngleTriple& second, const double& tolerance)
{
    const Cxyz<double> z1 = QuaternionRotate(QuaternionFromEulerAngles(first), kZ);
    const Cxyz<double> z2 = QuaternionRotate(QuaternionFromEulerAngles(second), kZ);
    // The cosine of the angle between the axes: a tolerance of 0.0001 accepts about 0.8 degrees.
    // Both tests are strict, so a tolerance of 0 accepts nothing.
    const double d = Dot(z1, z2);
    return 1 - tolerance < d && d < 1 + tolerance;
}

Quaternion TwoAxisAnglesToQuaternion(const TwoAxisAngles& angles)
{
    const double outer = angles.global ? angles.theta1 : angles.theta3;
    const double inner = angles.global ? angles.theta3 : angles.theta1;
    return QuaternionMultiply(
        QuaternionFromAxisAngle(angles.first, -outer),
        QuaternionMultiply(QuaternionFromAxisAngle(angles.second, -angles.theta2),
                           QuaternionFromAxisAngle(angles.first, -inner)));
}

void TwoAxisAngleCandidates(const TwoAxisAngles& axes, double x, double c, double a, double b,
                            TwoAxisAnglesVector& out)
{
    TwoAxisAngles candidate = axes;
    if (std::abs(x) >= kGimbalLock) {
        // The second turn is none or a half turn: the first and third act
        // about one axis and only their total counts.
        candidate.theta2 = x > 0 ? 0.0 : -Pi;
        candidate.theta3 = 0;
        // c is the cosine of the total turn about the first axis, negated by a half turn about the
        // second. A cosine hides the direction, so both signs are offered.
        const double phi = std::acos(Clamped(x > 0 ? c : -c));
        for (const double theta1 : {phi, -phi}) {
            candidate.theta1 = theta1;
            out.PushBack(candidate);
        }
        return;
    }
    const double s = 1 - x * x < 0 ? 0.0 : std::sqrt(1 - x * x);
    const double phi2 = std::acos(Clamped(x));
    // x is the cosine of the second turn; a and b are the cosines of the first and third, scaled
    // by its sine s. The limit above keeps s at about 0.002 or more.
    const double phi1 = std::acos(Clamped(a / s));
    const double phi3 = std::acos(Clamped(b / s));
    for (int i = 0; i < 2; ++i) {
        candidate.theta2 = i == 0 ? -phi2 : phi2;
        // Reversing the second turn flips the sign of its sine and so of both other cosines: 60
        // degrees becomes 120.
        const double t1 = i == 0 ? phi1 : Pi - phi1;
        const double t3 = i == 0 ? phi3 : Pi - phi3;
        for (const double theta1 : {t1, -t1}) {
            for (const double theta3 : {t3, -t3}) {
                candidate.theta1 = theta1;
                candidate.theta3 = theta3;
                out.PushBack(candidate);
            }
        }
    }
}

void FilterTwoAxisCandidates(const Quaternion& q, const TwoAxisAnglesVector& candidates,
                             TwoAxisAnglesVector& out)
{
    FilterReproducing(q, candidates, out, TwoAxisAnglesToQuaternion);
}

void QuaternionToTwoAxisAngles(TwoAxisAngles& out, bool global, const Cxyz<double>& first,
                               const Cxyz<double>& second, const Quaternion& q)
{
    // TwoAxisAngleCandidates copies out as its template, so the flag and axes must be set before
    // it is called.
    out.global = global;
    out.first = first;
    out.second = second;
    const Cxyz<double> n = Cross(first, second);
    const Cxyz<double> rp = QuaternionRotateBack(q, first);
    const Cxyz<double> rn = QuaternionRotateBack(q, n);
    const double x = Dot(first, rp);
    const double c = Dot(n, rn);
    // The two cross terms change places with the flag, as the first and third turns do in
    // TwoAxisAnglesToQuaternion.
    const double a = global ? Dot(rn, first) : -Dot(n, rp);
    const double b = global ? -Dot(n, rp) : Dot(rn, first);

    TwoAxisAnglesVector candidates;
    TwoAxisAngleCandidates(out, x, c, a, b, candidates);
    TwoAxisAnglesVector kept;
    FilterTwoAxisCandidates(q, candidates, kept);

    const auto third = [](const TwoAxisAngles& t) { return std::abs(t.theta3); };
    const auto sum = [](const TwoAxisAngles& t) {
        return std::abs(t.theta1) + std::abs(t.theta2) + std::abs(t.theta3);
    };
    int chosen = ChooseLeast(kept, third, sum);
    if (chosen >= 0 && std::abs(kept[chosen].theta3) > kSameRotation) {
        // No decomposition without a third turn: the smallest largest turn.
        const auto largest = [](const TwoAxisAngles& t) {
            return std::max({std::abs(t.theta1), std::abs(t.theta2), std::abs(t.theta3)});
        };
        chosen = ChooseLeast(kept, largest, sum);
    }
    if (chosen < 0) {
        out.theta1 = out.theta2 = out.theta3 = 0;
        return;
    }
    out.theta1 = kept[chosen].theta1;
    out.theta2 = kept[chosen].theta2;
    // A third turn within the tolerance is reported as exactly 0; after the second choice it is
    // larger than that.
    out.theta3 = std::abs(kept[chosen].theta3) <= kSameRotation ? 0.0 : kept[chosen].theta3;
}
