#include "Machining/ToolBoxSet/ContactPoint.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Geometry/PointFunctions.h"
#include "Geometry/PolygonCheck.h"
#include "Machining/Tools/Cutter.h"

namespace {
constinit const SRecentContactNormal kNoRecentContactNormals[kRecentContactNormals] = {};

// Frees the thread's table when the thread ends; once it has, the thread
// keeps no more normals (a destructor that runs later may still decode).
struct SRecentContactNormalsOwner
{
    SRecentContactNormal* table = nullptr;
    bool gone = false;
    ~SRecentContactNormalsOwner();
};
thread_local SRecentContactNormalsOwner RecentContactNormalsOwner;
}  // namespace

constinit thread_local const SRecentContactNormal* RecentContactNormals
    [[gnu::tls_model("initial-exec")]] = kNoRecentContactNormals;

namespace {
SRecentContactNormalsOwner::~SRecentContactNormalsOwner()
{
    RecentContactNormals = kNoRecentContactNormals;
    gone = true;
    delete[] std::exchange(table, nullptr);
}

// The thread's own table, made at its first keep; null once the thread is
// ending.
SRecentContactNormal* OwnRecentContactNormals()
{
    SRecentContactNormalsOwner& owner = RecentContactNormalsOwner;
    if (!owner.table && !owner.gone) {
        owner.table = new SRecentContactNormal[kRecentContactNormals]();
        RecentContactNormals = owner.table;
    }
    return owner.table;
}
// The unit direction round the axis that a stored pseudo-angle stands for.
Cxy<double> UnitDirection(float pseudoAngle)
{
    const Cxy<double> d = DirectionFromPseudoAngle(pseudoAngle);
    const double length = std::hypot(d.x, d.y);
    if (length == 0)
        return {1, 0};
    return {d.x / length, d.y / length};
}

// The (radius, height) normal of the code in the plane of the axis and the
// contact direction.
Cxy<double> SectionNormal(std::uint32_t code, const CCutter* cutter)
{
    const std::int32_t s = ContactSegment(code);
    const bool flag = ContactFlag(code);
    const double p = ContactFraction(code);
    if (flag)
        return {-p, 1 - p};
    if (s == 0) {
        if (cutter && cutter->HasFlatBulge()) {
            const double radial = p * cutter->radius;
            const double rho = cutter->bulgeRadius;
            return {-radial * cutter->bulgeFactor,
                    std::sqrt(std::max(rho * rho - radial * radial, 0.0))};
        }
        return {0, 1};
    }
    if (!cutter || s >= static_cast<std::int32_t>(cutter->profile.size()))
        return {-1, 0};
    const CCutterProfileRow& a = cutter->profile[s - 1];
    const CCutterProfileRow& b = cutter->profile[s];
    return {-(b.height - a.height), b.radius - a.radius};
}

Cxyz<float> NormalAlong(const Cxy<double>& d, const Cxy<double>& section)
{
    const double length = std::hypot(section.x, section.y);
    if (length == 0)
        return {0, 0, 1};
    const double nr = section.x / length;
    return {static_cast<float>(d.x * nr), static_cast<float>(d.y * nr),
            static_cast<float>(section.y / length)};
}
}  // namespace

void RequireContactCodeCutter(const CCutter& cutter)
{
    if (cutter.profile.size() > kMaxContactProfilePoints)
        ThrowSourceLocationException(kMsgBadInputData);
}

void EncodeContactPoint(SCutterContact& out, const Cxyz<double>& offset, const Cxyz<double>& normal,
                        std::int32_t segment, bool flag, const CCutter& cutter)
{
    float angle = 0;
    if (offset.x != 0 || offset.y != 0) {
        angle = static_cast<float>(PseudoAngleOf(offset.x, offset.y));
        if (angle >= 4.0f)
            angle = 0;
    }
    // The fraction of a contact with the flag comes from its normal alone;
    // most contacts of a ball nose carry the flag.
    double p = 0;
    if (flag) {
        const double horizontal = std::hypot(normal.x, normal.y);
        const double sum = horizontal + normal.z;
        p = sum != 0 ? horizontal / sum : 0;
    } else if (segment <= 0) {
        const double radial = std::hypot(offset.x, offset.y);
        p = cutter.radius != 0 ? radial / cutter.radius : 0;
    } else if (segment < static_cast<std::int32_t>(cutter.profile.size())) {
        const double radial = std::hypot(offset.x, offset.y);
        const CCutterProfileRow& a = cutter.profile[segment - 1];
        const CCutterProfileRow& b = cutter.profile[segment];
        const double dr = b.radius - a.radius;
        const double dh = b.height - a.height;
        const double length2 = dr * dr + dh * dh;
        p = length2 != 0 ? ((radial - a.radius) * dr + (offset.z - a.height) * dh) / length2 : 0.5;
    }
    out.direction = angle;
    // Past index 63 the code keeps the flag as given: turning a contact on a
    // segment into one at a table point would move it along the profile.
    // Kernels refuse such cutters before this; this is the last guard.
    const std::int32_t stored = std::clamp(segment, 0, 63);
    // A NaN fraction (a contact of a non-finite facet) stores as 0.
    out.code = MakeContactCode(stored, flag, std::isnan(p) ? 0 : p);
}

Cxyz<double> DecodeContactPoint(const SCutterContact& contact, const CCutter& cutter)
{
    const Cxy<double> d = UnitDirection(contact.direction);
    const std::int32_t s = ContactSegment(contact.code);
    const bool flag = ContactFlag(contact.code);
    const double p = ContactFraction(contact.code);
    const auto rows = static_cast<std::int32_t>(cutter.profile.size());
    double radial = 0;
    double height = 0;
    const auto row = [&](std::int32_t k) {
        if (rows == 0)
            return;
        const CCutterProfileRow& q = cutter.profile[std::clamp(k, 0, rows - 1)];
        radial = q.radius;
        height = q.height;
    };
    if (s == 0 && !flag) {
        radial = p * cutter.radius;
    } else if (s == 0) {
        if (cutter.kind == kCutterFlat) {
            row(0);
        } else {
            const double m = 1 / std::sqrt((p - 1) * (p - 1) + p * p);
            radial = cutter.flatRadius + cutter.cornerRadius * p * m;
            height = cutter.cornerRadius * (1 + m * (p - 1));
        }
    } else if (flag || s >= rows) {
        row(flag ? s : rows - 1);
    } else {
        const CCutterProfileRow& a = cutter.profile[s - 1];
        const CCutterProfileRow& b = cutter.profile[s];
        radial = a.radius == b.radius ? a.radius : a.radius + p * (b.radius - a.radius);
        height = a.height == b.height ? a.height : a.height + p * (b.height - a.height);
    }
    return {d.x * radial, d.y * radial, height};
}

Cxyz<float> DecodeAndKeepContactNormal(const SCutterContact& contact, const CCutter& cutter)
{
    // A contact on the flat of the tip (no bulge) has the section normal
    // (0, 1): NormalAlong scales the unit direction by a zero and keeps
    // only its signs, which the direction's own components carry (they
    // are always finite, and both zero only where the direction falls
    // back to (1, 0)). The samplers decode such contacts millions of times
    // and the table never keeps them: the two roots are spared, to the bit.
    if (!ContactFlag(contact.code) && ContactSegment(contact.code) == 0 && !cutter.HasFlatBulge()) {
        const Cxy<double> d = DirectionFromPseudoAngle(contact.direction);
        if (d.x == 0 && d.y == 0)
            return {0.0f, 0.0f, 1.0f};
        return {std::copysign(0.0f, static_cast<float>(d.x)),
                std::copysign(0.0f, static_cast<float>(d.y)), 1.0f};
    }
    const Cxyz<float> n =
        NormalAlong(UnitDirection(contact.direction), SectionNormal(contact.code, &cutter));
    if (ContactFlag(contact.code)) {
        // The table named by the pointer is the thread's own once it has kept one.
        SRecentContactNormal* table = RecentContactNormals != kNoRecentContactNormals
                                          ? const_cast<SRecentContactNormal*>(RecentContactNormals)
                                          : OwnRecentContactNormals();
        if (!table)
            return n;
        std::uint32_t direction;
        std::memcpy(&direction, &contact.direction, sizeof direction);
        table[RecentContactNormalSlot(direction, contact.code)] = {
            direction, contact.code, {n.x, n.y, n.z}};
    }
    return n;
}

Cxyz<float> ApproximateContactNormal(const SCutterContact& contact)
{
    return NormalAlong(UnitDirection(contact.direction), SectionNormal(contact.code, nullptr));
}
