/*
 * Turns one walk over an entity's fields into three jobs: writing its record, reading it back and
 * gathering the keys it holds. Save, Load and GetReferencedKeys each make a visitor on the stack
 * and pass it to the virtual Describe, which calls it field by field in record order. Writer and
 * reader must mirror each other, since the order of the calls alone decides which field a value
 * belongs to. The rest derives a unit frame from a 3D placement and lists boundary keys.
 */
#include "DETKGeometry/DETKBase.h"

#include <cmath>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Core/ValueList.h"
#include "Database/EntityArchive.h"
#include "DETKGeometry/DETKEntities.h"

namespace {
class CArchiveWriter final : public CDETKFieldVisitor
{
public:
    explicit CArchiveWriter(EntityArchive& archive) : m_archive(archive) {}

    void Level() override { m_archive.WriteUInt32(CDETKBase::kClassVersion); }
    void GeometryBase(CGeometryBase& entity) override { m_archive.WriteGeometryBase(entity); }
    void Int(std::int32_t& value) override { m_archive.WriteValue(value); }
    void Flag(bool& value) override { m_archive.WriteValue(std::int32_t{value ? 1 : 0}); }
    void Real(double& value) override { m_archive.WriteValue(value); }
    void Key(CEntityKey& key) override { m_archive.WriteKey(key); }
    void Reals(std::vector<double>& values) override { WriteList(values); }
    void Ints(std::vector<std::int32_t>& values) override { WriteList(values); }
    void Keys(std::vector<CEntityKey>& keys) override { m_archive.WriteKeys(keys); }
    void RealRows(std::vector<std::vector<double>>& rows) override
    {
        // Counts are nested: the rows {1, 2} and {3} are written as 2, then 2, 1, 2, then 1, 3, so
        // rows may differ in length.
        m_archive.WriteCount(rows.size());
        for (std::vector<double>& row : rows)
            WriteList(row);
    }
    void KeyRows(std::vector<std::vector<CEntityKey>>& rows) override
    {
        m_archive.WriteKeyLists(rows);
    }
    void Text(CString& text) override { m_archive.WriteString(text); }

private:
    template <class T> void WriteList(const std::vector<T>& values)
    {
        m_archive.WriteCount(values.size());
        for (const T& value : values)
            m_archive.WriteValue(value);
    }

    EntityArchive& m_archive;
};

class CArchiveReader final : public CDETKFieldVisitor
{
public:
    explicit CArchiveReader(EntityArchive& archive) : m_archive(archive) {}

    void Level() override
    {
        std::uint32_t version = 0;
        m_archive.ReadUInt32(version);
        // A level passes its version before it walks its base, so every version word is checked
        // before the first field is read: a mismatch throws with the fields still unchanged.
        if (version != CDETKBase::kClassVersion)
            ThrowEntityArchiveException(kMsgArchiveNewerVersion);
    }
    void GeometryBase(CGeometryBase& entity) override { m_archive.ReadGeometryBase(entity); }
    void Int(std::int32_t& value) override { m_archive.ReadValue(value); }
    void Flag(bool& value) override
    {
        // Read through a 32-bit local because that is the width the writer uses; a stored 7 loads
        // as true and is saved again as 1.
        std::int32_t stored = 0;
        m_archive.ReadValue(stored);
        value = stored != 0;
    }
    void Real(double& value) override { m_archive.ReadValue(value); }
    void Key(CEntityKey& key) override { m_archive.ReadKey(key); }
    void Reals(std::vector<double>& values) override { ReadList(values); }
    void Ints(std::vector<std::int32_t>& values) override { ReadList(values); }
    void Keys(std::vector<CEntityKey>& keys) override { m_archive.ReadKeys(keys); }
    void RealRows(std::vector<std::vector<double>>& rows) override
    {
        // Every row takes at least its own count.
        rows.resize(m_archive.ReadBoundedCount(m_archive.UsesLongCounts() ? 8 : 4));
        for (std::vector<double>& row : rows)
            ReadList(row);
    }
    void KeyRows(std::vector<std::vector<CEntityKey>>& rows) override
    {
        m_archive.ReadKeyLists(rows);
    }
    void Text(CString& text) override { m_archive.ReadString(text); }

private:
    template <class T> void ReadList(std::vector<T>& values)
    {
        values.resize(m_archive.ReadBoundedCount(sizeof(T)));
        for (T& value : values)
            m_archive.ReadValue(value);
    }

    EntityArchive& m_archive;
};

// Every key the record holds: a partial archive or a copy that follows
// them misses no entity. Empty keys name none and are left out.
class CKeyCollector final : public CDETKFieldVisitor
{
public:
    explicit CKeyCollector(MSet<CEntityKey>& keys) : m_keys(keys) {}

    void Level() override {}
    void GeometryBase(CGeometryBase&) override {}
    void Int(std::int32_t&) override {}
    void Flag(bool&) override {}
    void Real(double&) override {}
    void Key(CEntityKey& key) override
    {
        if (key != kNoEntity)
            m_keys.Add(key);
    }
    void Reals(std::vector<double>&) override {}
    void Ints(std::vector<std::int32_t>&) override {}
    void Keys(std::vector<CEntityKey>& keys) override
    {
        // Goes through Key so that the test for empty keys stands in one place; KeyRows comes here
        // in turn.
        for (CEntityKey& key : keys)
            Key(key);
    }
    void RealRows(std::vector<std::vector<double>>&) override {}
    void KeyRows(std::vector<std::vector<CEntityKey>>& rows) override
    {
        for (std::vector<CEntityKey>& row : rows)
            Keys(row);
    }
    void Text(CString&) override {}

private:
    MSet<CEntityKey>& m_keys;
};

// Needs a vector of non-zero length, since it divides by that length; callers test first.
Cxyz<double> Unit(const Cxyz<double>& v)
{
    return v / Length(v);
}

// A unit vector perpendicular to a (any unit vector when a is zero): a
// crossed with the global axis it is least aligned with.
Cxyz<double> AnyPerpendicular(const Cxyz<double>& a)
{
    // The smallest component picks the axis, which keeps the cross product well away from zero.
    // For a = (3, 1, 2) that is Y, and the cross product is (-2, 0, 3) before scaling. On a tie X
    // is preferred to Y, and Y to Z.
    const double ax = std::abs(a.x), ay = std::abs(a.y), az = std::abs(a.z);
    if (!(Length(a) > 0))
        return {1, 0, 0};
    const Cxyz<double> axis = ax <= ay && ax <= az ? Cxyz<double>{1, 0, 0}
                              : ay <= az           ? Cxyz<double>{0, 1, 0}
                                                   : Cxyz<double>{0, 0, 1};
    return Unit(Cross(a, axis));
}

// Adds the keys as they stand, without the test for empty keys that CKeyCollector makes.
void AddKeys(MSet<CEntityKey>& set, const std::vector<CEntityKey>& keys)
{
    for (const CEntityKey key : keys)
        set.Add(key);
}
}  // namespace

void CDETKBase::Describe(CDETKFieldVisitor& fields)
{
    fields.Level();
    fields.GeometryBase(*this);
    fields.Int(blankedStatus);
    fields.Int(subordinateFlag);
}

void CDETKBase::Save(EntityArchive& archive)
{
    CArchiveWriter writer(archive);
    Describe(writer);
}

void CDETKBase::Load(EntityArchive& archive)
{
    CArchiveReader reader(archive);
    Describe(reader);
}

// Adds to what the set already holds, so one set can gather the keys of several entities.
void CDETKBase::GetReferencedKeys(MSet<CEntityKey>& keys)
{
    CKeyCollector collector(keys);
    Describe(collector);
}

SDETKFrame CDETKAxisPlacement3D::GetFrame() const
{
    SDETKFrame frame;
    frame.origin = location;
    // Takes away the part of the reference that lies along a unit axis. With axis (0, 0, 1) and
    // reference (1, 0, 1) the dot product is 1, which leaves x = (1, 0, 0) and y = (0, 1, 0).
    Cxyz<double> x = refDirection - axis * Dot(refDirection, axis);
    Cxyz<double> y = Cross(axis, x);
    // A reference along the axis leaves no X of its own.
    if (!(Length(x) > 0) || !(Length(y) > 0)) {
        // Also reached with a zero axis, where x may be usable but y is zero; the result is then
        // the global X and Y. For axis (0, 0, 1) and reference (0, 0, 5), x becomes (0, 1, 0) and
        // y (-1, 0, 0).
        x = AnyPerpendicular(axis);
        y = Length(axis) > 0 ? Cross(Unit(axis), x) : Cxyz<double>{0, 1, 0};
    }
    frame.x = Unit(x);
    frame.y = Unit(y);
    return frame;
}

// Each pointer may be null when the caller has no use for that part.
void CDETKAxisPlacement3D::GetFrame(Cxyz<double>* origin, Cxyz<double>* x, Cxyz<double>* y) const
{
    const SDETKFrame frame = GetFrame();
    if (origin)
        *origin = frame.origin;
    if (x)
        *x = frame.x;
    if (y)
        *y = frame.y;
}

void CDETKCurveBoundedSurface::CollectBoundaryKeys(MSet<CEntityKey>& keys)
{
    AddKeys(keys, boundaries);
}

void CDETKGenericFace::CollectBoundaryKeys(MSet<CEntityKey>& keys)
{
    AddKeys(keys, bounds);
}
