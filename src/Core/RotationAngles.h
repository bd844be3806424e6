#pragma once
#include <string_view>

#include "Core/Cxyz.h"
#include "Core/HeapContainers.h"
#include "Core/Quaternion.h"

// Rotations written as three angles A, B, C about X, Y and Z (radians), and
// rotations decomposed about two given axes, for tool orientations, work
// planes, views and the rotary-axis conversions of post programs. A rotation
// has several triples; a machine's rotation model says which to prefer. Pure
// functions; the candidate lists live on the calling thread's private heap.
//
// Fixed axes (the ordinary meaning): M = Rz(C) Ry(B) Rx(A), A about the world
// X first. Moving axes: M = Rx(A) Ry(B) Rz(C), B about the once-turned Y. The
// tool axis of a fixed-axes triple is M Z.

struct SAngleTriple
{
    double a, b, c;
};

using AngleTripleVector = TArray<SAngleTriple>;

// The two rotary axes of a machine; the chooser minimises the angle the
// third axis would need. Values above 6 prefer no angle.
using RotationModel = int;
inline constexpr RotationModel kRotationAny = 0;  // the largest of |A|, |B|, |C|
inline constexpr RotationModel kRotationAB = 1;   // |C|
inline constexpr RotationModel kRotationAC = 2;   // |B|
inline constexpr RotationModel kRotationBA = 3;   // |C|
inline constexpr RotationModel kRotationBC = 4;   // |A|
inline constexpr RotationModel kRotationCA = 5;   // |B|
inline constexpr RotationModel kRotationCB = 6;   // |A|

// "AB", "AC", "BA", "BC", "CA", "CB" exactly (case matters); 0 otherwise.
RotationModel RotationModelFromText(std::string_view text);

Quaternion QuaternionFromEulerAngles(const SAngleTriple& angles);       // fixed axes
Quaternion QuaternionFromLocalEulerAngles(const SAngleTriple& angles);  // moving axes
// A triple of q, fixed axes and moving axes, chosen by the model; (0, 0, 0)
// when no candidate reproduces q.
SAngleTriple QuaternionToEulerAngles(const Quaternion& q, RotationModel model);
SAngleTriple QuaternionToAnglesChoice(const Quaternion& q, RotationModel model);

// Appends the triples (two at gimbal lock, else eight) that the rows of a
// rotation matrix may stand for, in the moving-axes convention when
// movingAxes is set.
void EulerAngleCandidates(bool movingAxes, const SRotationMatrix& matrix, AngleTripleVector& out,
                          RotationModel model);
// Appends to out the candidates that reproduce q within 1e-5, or when none
// does, the nearest ones.
void FilterEulerCandidates(const Quaternion& q, const AngleTripleVector& candidates,
                           AngleTripleVector& out);
void FilterLocalEulerCandidates(const Quaternion& q, const AngleTripleVector& candidates,
                                AngleTripleVector& out);
// Index of the preferred triple: the least angle the model names, then the
// least sum of magnitudes, then the earliest; -1 for an empty list.
int ChooseAngleTriple(const AngleTripleVector& triples, RotationModel model);

// atan2(y, x), or 0 when both are within 0.001 of 0.
double GuardedAtan2(double y, double x);
// The fixed-axes triple, one angle 0, whose tool axis is the unit axis.
SAngleTriple ToolAxisToAngles(const Cxyz<double>& axis, RotationModel model);

struct SFrameAxes
{
    Cxyz<double> x, y, z;
};
// The quaternion whose matrix rows are the orthonormalised frame (from its Y
// and Z; X is not read).
Quaternion QuaternionFromAxes(const SFrameAxes& frame);

// The A/B pair (radians) rewritten as a fixed-axes triple with B = 0.
SAngleTriple CompleteAngleTriple(double a, double b);
// Whether the tool axes of two fixed-axes triples agree: their dot product
// within tolerance of 1.
bool SameZAxis(const SAngleTriple& first, const SAngleTriple& second, const double& tolerance);

// A rotation about two axes: with the global flag M = R_P(t1) R_Q(t2) R_P(t3),
// else M = R_P(t3) R_Q(t2) R_P(t1), R_u the right-handed rotation about u.
struct TwoAxisAngles
{
    bool global;
    Cxyz<double> first;   // P
    Cxyz<double> second;  // Q
    double theta1, theta2, theta3;
};

class TwoAxisAnglesVector : public TArray<TwoAxisAngles>
{
public:
    using TArray<TwoAxisAngles>::TArray;
    void PushBack(const TwoAxisAngles& angles) { push_back(angles); }
};

// Decomposes q about the unit, perpendicular axes first and second (two of
// the world axes): the reproducing angles with the least third angle.
void QuaternionToTwoAxisAngles(TwoAxisAngles& out, bool global, const Cxyz<double>& first,
                               const Cxyz<double>& second, const Quaternion& q);
// Appends the candidates for the axes and flag of axes, from x = P.(R P),
// c = N.(R N) and the two cross terms a and b (N = P x Q, R = M(q)^T).
void TwoAxisAngleCandidates(const TwoAxisAngles& axes, double x, double c, double a, double b,
                            TwoAxisAnglesVector& out);
void FilterTwoAxisCandidates(const Quaternion& q, const TwoAxisAnglesVector& candidates,
                             TwoAxisAnglesVector& out);
Quaternion TwoAxisAnglesToQuaternion(const TwoAxisAngles& angles);
