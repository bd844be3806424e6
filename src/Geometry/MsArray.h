#pragma once
#include <cstddef>
#include <utility>

#include "Core/Cxyz.h"
#include "Core/HeapContainers.h"
#include "Geometry/ArrayFlavours.h"

class EntityArchive;

// A sequence of 3-D points stored as 32-bit floats: three a point, or, when
// every point lies in one plane, two a point in that plane's coordinates.
// A plane with direction (cos, sin) is the vertical plane along it at signed
// distance offset from the Z axis (measured along the left normal), its
// points stored as (u along the direction, height); the zero direction is the
// horizontal plane at height offset, its points stored as (x, y). The
// direction is taken as given, not normalised. Storage is one of the three
// flavours of ArrayFlavours.h; no locking.
template <class Storage> class Templ_MsArray
{
public:
    virtual ~Templ_MsArray() = default;

    std::size_t FloatsPerPoint() const { return planar ? 2 : 3; }
    std::size_t PointCount() const { return floats.size() / FloatsPerPoint(); }
    // Both components equal to 0, NaN counting as 0.
    bool HasZeroDirection() const
    {
        return !(directionCos < 0 || directionCos > 0) && !(directionSin < 0 || directionSin > 0);
    }

    Cxyz<float> Point(std::size_t i) const;
    // Owners only. A planar array drops what lies off its plane: the height
    // of a horizontal plane, the distance from a vertical one.
    void AppendPoint(const Cxyz<float>& p);
    void RemoveLastPoint() { floats.resize(floats.size() - FloatsPerPoint()); }

    bool planar = false;
    double directionCos = 0;
    double directionSin = 0;
    double offset = 0;
    Storage floats;

protected:
    Templ_MsArray() = default;
    explicit Templ_MsArray(Storage storage) : floats(std::move(storage)) {}
    Templ_MsArray(const Templ_MsArray&) = default;
    Templ_MsArray& operator=(const Templ_MsArray&) = default;

    void SetPlane(bool isPlanar, double cos, double sin, double planeOffset)
    {
        planar = isPlanar;
        if (isPlanar) {
            directionCos = cos;
            directionSin = sin;
            offset = planeOffset;
        }
    }
};

// A view of another array's floats, for passing arrays to routines that read
// them. It must not outlive its source or survive a change of it.
class FMsArray final : public Templ_MsArray<FArray<const float>>
{
public:
    FMsArray() = default;
    FMsArray(const FMsArray&) = default;
    FMsArray& operator=(const FMsArray&) = default;
    // Of an owner. A non-planar view carries direction (0, 0) and offset 0
    // whatever its source holds.
    template <class Storage>
    explicit FMsArray(const Templ_MsArray<Storage>& source)
        : Templ_MsArray(FArray<const float>(source.floats.data(), source.floats.size()))
    {
        SetPlane(source.planar, source.directionCos, source.directionSin, source.offset);
    }
};

// The working array of a plan run: its floats live on the private heap of
// the thread that made it (copies on the source's heap), and it is used on
// that thread only.
class TMsArray final : public Templ_MsArray<TArray<float>>
{
public:
    // A non-planar array keeps direction (0, 0) and offset 0.
    explicit TMsArray(bool planar = false, double cos = 0, double sin = 0, double offset = 0)
    {
        SetPlane(planar, cos, sin, offset);
    }
    TMsArray(const TMsArray&) = default;
    TMsArray& operator=(const TMsArray&) = default;
};

// The array that entities keep and archive, on the standard allocator.
class MsArray final : public Templ_MsArray<VArray<float>>
{
public:
    explicit MsArray(bool planar = false, double cos = 0, double sin = 0, double offset = 0)
    {
        SetPlane(planar, cos, sin, offset);
    }
    MsArray(const MsArray&) = default;
    MsArray& operator=(const MsArray&) = default;

    // The point-array record (Database/GeometryRecords.h).
    virtual void Write(EntityArchive& archive) const;
    virtual void Read(EntityArchive& archive);
};

template <class Storage>
Cxyz<float> GetArrayPoint(const Templ_MsArray<Storage>& array, std::size_t i)
{
    return array.Point(i);
}

template <class Storage> Cxyz<float> Templ_MsArray<Storage>::Point(std::size_t i) const
{
    if (!planar)
        return {floats[3 * i], floats[3 * i + 1], floats[3 * i + 2]};
    const float a = floats[2 * i];
    const float b = floats[2 * i + 1];
    if (HasZeroDirection())
        return {a, b, static_cast<float>(offset)};
    const double u = a;
    return {static_cast<float>(u * directionCos - offset * directionSin),
            static_cast<float>(u * directionSin + offset * directionCos), b};
}

template <class Storage> void Templ_MsArray<Storage>::AppendPoint(const Cxyz<float>& p)
{
    if (!planar) {
        floats.insert(floats.end(), {p.x, p.y, p.z});
        return;
    }
    if (HasZeroDirection()) {
        floats.insert(floats.end(), {p.x, p.y});
        return;
    }
    const auto c = static_cast<float>(directionCos);
    const auto s = static_cast<float>(directionSin);
    floats.insert(floats.end(), {p.x * c + p.y * s, p.z});
}
