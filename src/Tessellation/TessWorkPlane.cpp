/*
 * Builds work plane frames from rotate, translate, scale and mirror steps, and maps points,
 * vectors and tool axes through them. AddStep records a step and applies it to the frame at once,
 * so that the two agree, and the other builders go through it. CTessWorkPlane joins such a frame
 * with its determinant, whose sign tells a mirroring frame and whose zero tells a flat one;
 * TransformAxisVector relies on both. SetTransform renews the determinant, while a direct change
 * to the transform needs UpdateDeterminant afterwards.
 */
#include "Tessellation/TessWorkPlane.h"

#include <algorithm>
#include <cmath>

#include "Core/DecimalSettings.h"
#include "Core/MathConstants.h"
#include "Core/MessageTable.h"
#include "Core/NumberText.h"
#include "Core/Quaternion.h"
#include "Database/EntityArchive.h"
#include "Tessellation/TessellationMessages.h"

namespace {
// Within this angle of a coordinate axis a mapped direction is that axis, so
// that tool axes of whole-degree frames come out exact.
constexpr double kAxisSnapAngle = 0.0001;  // rad

// The zero vector comes back unchanged, which makes a rotation or mirror step without a direction
// harmless.
Cxyz<double> Unit(const Cxyz<double>& v)
{
    const double length = Length(v);
    return length > 0 ? v / length : v;
}

// The triple product X . (Y x Z): 1 for the identity, 24 for a scale by 2, 3 and 4, and negative
// after an odd number of mirrors. The origin plays no part, so translations do not change it.
double AxesDeterminant(const CWorkPlaneTransform& frame)
{
    const Cxyz<double>& x = frame.xAxis;
    const Cxyz<double>& y = frame.yAxis;
    const Cxyz<double>& z = frame.zAxis;
    return x.x * (y.y * z.z - y.z * z.y) - x.y * (y.x * z.z - y.z * z.x) +
           x.z * (y.x * z.y - y.y * z.x);
}

// Applies f to the three axes and the origin: every step acts on the output
// of the frame so far, so the origin moves with it.
template <class F> void ComposeFrame(CWorkPlaneTransform& frame, F f)
{
    frame.xAxis = f(frame.xAxis);
    frame.yAxis = f(frame.yAxis);
    frame.zAxis = f(frame.zAxis);
    frame.origin = f(frame.origin);
}

void ApplyStep(CWorkPlaneTransform& frame, const WorkPlaneStep& step)
{
    switch (step.kind) {
    case WorkPlaneStep::kRotate: {
        // A zero axis gives the identity quaternion's vector part: no turn.
        const Quaternion q = QuaternionFromAxisAngle(Unit(step.vector), step.value * TwoPi / 360);
        ComposeFrame(frame, [&](const Cxyz<double>& r) { return QuaternionRotateBack(q, r); });
        break;
    }
    case WorkPlaneStep::kTranslate:
        frame.origin = frame.origin + step.vector;
        break;
    // The factors act along the output axes, so a scale with unequal factors after a rotation can
    // leave the frame's axes no longer square to each other.
    case WorkPlaneStep::kScale:
        ComposeFrame(frame, [&](const Cxyz<double>& r) {
            return Cxyz<double>{r.x * step.vector.x, r.y * step.vector.y, r.z * step.vector.z};
        });
        break;
    case WorkPlaneStep::kMirror: {
        // Takes away twice the part along the unit normal: with n = (1, 0, 0) the vector (3, 4, 5)
        // becomes (-3, 4, 5). The mirror plane passes through the output origin.
        const Cxyz<double> n = Unit(step.vector);
        ComposeFrame(frame, [&](const Cxyz<double>& r) { return r - n * (2 * Dot(r, n)); });
        break;
    }
    default:
        break;
    }
}

void WriteTriple(EntityArchive& archive, const Cxyz<double>& v)
{
    archive.WriteValue(v.x).WriteValue(v.y).WriteValue(v.z);
}

void ReadTriple(EntityArchive& archive, Cxyz<double>& v)
{
    archive.ReadValue(v.x).ReadValue(v.y).ReadValue(v.z);
}
}  // namespace

CWorkPlaneTransform CWorkPlaneTransform::FromRealList(const std::vector<double>& reals)
{
    CWorkPlaneTransform transform;
    // An incomplete group at the end is ignored, so 12 reals give two steps. The group 1, 10, 0,
    // 0, 0 is a translation by 10 along X.
    for (std::size_t i = 0; i + 5 <= reals.size(); i += 5) {
        WorkPlaneStep step;
        step.kind = static_cast<std::int32_t>(std::trunc(reals[i]));
        step.vector = {reals[i + 1], reals[i + 2], reals[i + 3]};
        step.value = reals[i + 4];
        transform.AddStep(step);
    }
    return transform;
}

void CWorkPlaneTransform::Reset()
{
    *this = CWorkPlaneTransform();
}

void CWorkPlaneTransform::AddStep(const WorkPlaneStep& step)
{
    steps.push_back(step);
    ApplyStep(*this, step);
}

// Replays the steps of other on top of the present frame. Were other this same transform, a loop
// over its own steps would run while AddStep grows that vector, which invalidates the loop's
// iterators.
void CWorkPlaneTransform::AppendSteps(const CWorkPlaneTransform& other)
{
    // A copy: other may be this transform.
    const std::vector<WorkPlaneStep> added = other.steps;
    for (const WorkPlaneStep& step : added)
        AddStep(step);
}

void CWorkPlaneTransform::AddRotation(const Cxyz<double>& axis, double degrees)
{
    AddStep({WorkPlaneStep::kRotate, axis, degrees});
}

void CWorkPlaneTransform::AddTranslation(const Cxyz<double>& offset)
{
    AddStep({WorkPlaneStep::kTranslate, offset, 0});
}

// The counterpart of FromRealList: feeding it the appended reals gives the same steps again. What
// reals already holds is kept.
void CWorkPlaneTransform::ToRealList(std::vector<double>& reals) const
{
    reals.reserve(reals.size() + 5 * steps.size());
    for (const WorkPlaneStep& step : steps)
        reals.insert(reals.end(), {static_cast<double>(step.kind), step.vector.x, step.vector.y,
                                   step.vector.z, step.value});
}

void CWorkPlaneTransform::GetMatrix4x4(std::vector<float>& matrix) const
{
    matrix.clear();
    for (const Cxyz<double>* column : {&xAxis, &yAxis, &zAxis, &origin}) {
        matrix.push_back(static_cast<float>(column->x));
        matrix.push_back(static_cast<float>(column->y));
        matrix.push_back(static_cast<float>(column->z));
        // Compares addresses and not values, so an axis that happens to equal the origin still
        // gets 0.
        matrix.push_back(column == &origin ? 1.0f : 0.0f);
    }
}

// Load reads the same fields in the same order, so the two must change together. Steps are written
// in the present step version, also when they were loaded from version 1.
void CTessWorkPlane::Save(EntityArchive& archive)
{
    archive.WriteValue(kClassVersion);
    WriteTessBasePart(archive);
    archive.WriteValue(CWorkPlaneTransform::kClassVersion);
    WriteTriple(archive, transform.xAxis);
    WriteTriple(archive, transform.yAxis);
    WriteTriple(archive, transform.zAxis);
    WriteTriple(archive, transform.origin);
    archive.WriteCount(transform.steps.size());
    for (const WorkPlaneStep& step : transform.steps) {
        archive.WriteValue(WorkPlaneStep::kClassVersion).WriteValue(step.kind);
        WriteTriple(archive, step.vector);
        archive.WriteValue(step.value);
    }
    archive.WriteValue(determinant).WriteValue(static_cast<std::int32_t>(hasDeterminant ? 1 : 0));
}

// The 40 given as the size of a step is 4 + 4 bytes for version and kind and 4 x 8 for the
// doubles.
void CTessWorkPlane::Load(EntityArchive& archive)
{
    ReadClassVersion(archive, {kClassVersion});
    ReadTessBasePart(archive);
    ReadClassVersion(archive, {CWorkPlaneTransform::kClassVersion});
    ReadTriple(archive, transform.xAxis);
    ReadTriple(archive, transform.yAxis);
    ReadTriple(archive, transform.zAxis);
    ReadTriple(archive, transform.origin);
    // Each step takes a version, a kind and four doubles.
    transform.steps.resize(archive.ReadBoundedCount(40));
    for (WorkPlaneStep& step : transform.steps) {
        const std::int32_t version = ReadClassVersion(archive, {1, WorkPlaneStep::kClassVersion});
        archive.ReadValue(step.kind);
        ReadTriple(archive, step.vector);
        archive.ReadValue(step.value);
        // A version 1 scale with value 2 becomes the vector (2, 2, 2) with value 0. The stored
        // frame already contains the scale, so only the step is rewritten.
        if (version == 1 && step.kind == WorkPlaneStep::kScale) {
            // The first steps held one uniform factor.
            step.vector = {step.value, step.value, step.value};
            step.value = 0;
        }
    }
    std::int32_t kept = 0;
    archive.ReadValue(determinant).ReadValue(kept);
    hasDeterminant = kept != 0;
}

void CTessWorkPlane::SetTransform(const CWorkPlaneTransform& newTransform, std::int32_t count)
{
    // A copy, because newTransform may be this plane's own transform, which Reset empties.
    const CWorkPlaneTransform repeated = newTransform;
    transform.Reset();
    for (std::int32_t i = 0; i < count; ++i)
        transform.AppendSteps(repeated);
    // Without this the kept determinant would still describe the former frame. A translation by 10
    // along X with count 3 gives three steps and an origin at x = 30.
    UpdateDeterminant();
}

Cxyz<double> CTessWorkPlane::TransformPoint(const Cxyz<double>& p) const
{
    return TransformVector(p) + transform.origin;
}

// Leaves the origin out, so a translation does not affect directions. Lengths do follow the scale
// of the frame.
Cxyz<double> CTessWorkPlane::TransformVector(const Cxyz<double>& v) const
{
    return transform.xAxis * v.x + transform.yAxis * v.y + transform.zAxis * v.z;
}

Cxyz<double> CTessWorkPlane::TransformDirection(const Cxyz<double>& direction) const
{
    const Cxyz<double> d = TransformVector(direction);
    for (const Cxyz<double>& axis :
         {Cxyz<double>{0, 0, 1}, Cxyz<double>{1, 0, 0}, Cxyz<double>{0, 1, 0}}) {
        // The clamp keeps a rounding overshoot such as 1.0000000002 within the domain of acos,
        // which would otherwise give NaN. The direction (0.00005, 0, 1) lies within the limit of
        // +Z and comes back as exactly (0, 0, 1).
        const double a = std::acos(std::clamp(Dot(d, axis), -1.0, 1.0));
        if (std::abs(a) <= kAxisSnapAngle)
            return axis;
        if (std::abs(a - Pi) <= kAxisSnapAngle)
            return -axis;
    }
    return d;
}

void CTessWorkPlane::UpdateDeterminant()
{
    determinant = AxesDeterminant(transform);
    hasDeterminant = true;
}

// A determinant computed here is not kept, so reading changes nothing. A kept one is returned even
// if transform was edited since; UpdateDeterminant must follow such an edit.
double CTessWorkPlane::Determinant() const
{
    return hasDeterminant ? determinant : AxesDeterminant(transform);
}

// Judges each step by itself and compares exactly. A rotation about (0, 0, -1), or two tilts that
// cancel each other, therefore give false although the whole frame keeps planes horizontal.
bool KeepsHorizontalPlane(const CWorkPlaneTransform& transform)
{
    for (const WorkPlaneStep& step : transform.steps) {
        const Cxyz<double>& v = step.vector;
        switch (step.kind) {
        case WorkPlaneStep::kRotate:
            if (!(v == Cxyz<double>{0, 0, 1}))
                return false;
            break;
        case WorkPlaneStep::kScale:
            if (v.x != v.y || v.y != v.z)
                return false;
            break;
        case WorkPlaneStep::kMirror:
            // A normal without a Z part means a vertical mirror plane.
            if (v.z != 0)
                return false;
            break;
        default:
            break;
        }
    }
    return true;
}

CString FormatWorkPlaneStep(const WorkPlaneStep& step)
{
    // Read once, so that all numbers of one text have the same decimal count even if the setting
    // changes meanwhile.
    const int decimals = DecimalPlaces.load();
    const auto real = [decimals](double value) {
        return FormatReal(value, decimals, false, DecimalSymbol, true, false);
    };
    const auto length = [decimals](double value) {
        return FormatLength(value, decimals, DecimalSymbol);
    };
    const Cxyz<double>& v = step.vector;
    switch (step.kind) {
    case WorkPlaneStep::kRotate:
        // The angle comes first, as in the message text. The temporary strings live until the call
        // has returned, so their c_str pointers hold throughout it.
        return MessageText(kMsgWorkPlaneRotateStep, real(step.value).c_str(), real(v.x).c_str(),
                           real(v.y).c_str(), real(v.z).c_str());
    case WorkPlaneStep::kTranslate:
        return MessageText(kMsgWorkPlaneTranslateStep, length(v.x).c_str(), length(v.y).c_str(),
                           length(v.z).c_str());
    case WorkPlaneStep::kScale:
        return MessageText(kMsgWorkPlaneScaleStep, real(v.x).c_str(), real(v.y).c_str(),
                           real(v.z).c_str());
    case WorkPlaneStep::kMirror:
        return MessageText(kMsgWorkPlaneMirrorStep, real(v.x).c_str(), real(v.y).c_str(),
                           real(v.z).c_str());
    default:
        return {};
    }
}

// Looks at single steps, not at their product: factors (2, 1, 1) followed by (1, 2, 2) give true
// although together they scale evenly. No steps give false.
bool HasNonUniformScale(const CWorkPlaneTransform& transform)
{
    return std::any_of(transform.steps.begin(), transform.steps.end(),
                       [](const WorkPlaneStep& step) {
                           const Cxyz<double>& v = step.vector;
                           return step.kind == WorkPlaneStep::kScale && (v.x != v.y || v.y != v.z);
                       });
}

// The order matters, since rotations and the frame do not commute in general. Skipping an identity
// rotation also spares the point needless rounding.
Cxyz<double> MapThroughWorkPlane(const CTessWorkPlane& plane, const Quaternion& preRotation,
                                 const Quaternion& postRotation, const Cxyz<double>& p)
{
    Cxyz<double> q = IsIdentityQuaternion(preRotation) ? p : QuaternionRotate(preRotation, p);
    q = plane.TransformPoint(q);
    return IsIdentityQuaternion(postRotation) ? q : QuaternionRotate(postRotation, q);
}

// Mapping the direction itself would be wrong under unequal scaling. For (1, 0, 1) and factors (2,
// 1, 1), u = (0, 1, 0) and w = (-1, 0, 1) map to (0, 1, 0) and (-2, 0, 1), whose product (1, 0, 2)
// is square to the mapped plane; the mapped direction would be (2, 0, 1).
Cxyz<double> TransformAxisVector(const Cxyz<double>& direction, const CTessWorkPlane& plane)
{
    const double a[3] = {direction.x, direction.y, direction.z};
    // Picks the largest component as divisor, so the quotient below never exceeds 1 in size. If
    // even that one is 0, the whole direction is zero.
    int k = 0;
    if (std::abs(a[1]) > std::abs(a[0]))
        k = 1;
    if (std::abs(a[2]) > std::max(std::abs(a[0]), std::abs(a[1])))
        k = 2;
    if (a[k] == 0)
        return {0, 0, 1};
    // u square to a, w square to both: their images span the mapped plane
    // square to the axis, even where the frame does not keep right angles.
    double u[3];
    u[k] = -a[(k + 1) % 3] / a[k];
    u[(k + 1) % 3] = 1;
    u[(k + 2) % 3] = 0;
    const Cxyz<double> uv{u[0], u[1], u[2]};
    const Cxyz<double> wv = Cross(direction, uv);
    const Cxyz<double> n = Cross(plane.TransformVector(uv), plane.TransformVector(wv));
    const double length = Length(n);
    const double determinant = plane.Determinant();
    // Mirroring reverses the cross product, and the sign undoes that: a mirror in X leaves the
    // axis (0, 0, 1) as it is, while a mirror in Z turns it to (0, 0, -1).
    const double sign = determinant > 0 ? 1.0 : determinant < 0 ? -1.0 : 0.0;
    return n * (sign / (length > 0 ? length : 1.0));
}
