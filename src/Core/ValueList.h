#pragma once
#include <any>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "Core/Cxyz.h"
#include "Core/EntityKey.h"
#include "Core/MacroTypeNumber.h"
#include "Platform/CString.h"

// Typed value lists: the values that macros, plan parameters and built-ins
// exchange. A list has a kind (its element type number, 2 to 7), its elements
// in order and a sorted flag. While sorted, the elements stand strictly
// ascending, so none repeats; otherwise they stand in the order of arrival.
// Lists have no locks: one thread at a time may use a list, and an operation
// reads the other list while it changes its own.
//
// Element order: integers and entity keys by value (keys unsigned); reals by
// value, two reals equal when neither is less, and NaN after every number and
// equal to NaN, so a sorted list holding one stays ordered; strings by their
// bytes, case-sensitively; false before true; points by x, then y, then z,
// each as reals.
//
// ToText gives the list literal of macro source, [i: 1, 2], for display and
// logs only: strings are written unquoted and unescaped, so ", " or "]" inside
// one cannot be told apart. Nothing that writes macro source may use it for
// string values.
class MList
{
public:
    virtual ~MList() = default;

    // The other list must have the same element type.
    virtual void Unite(const MList& other) = 0;
    // Clear, then Unite: kind and sorted flag stay as they were.
    virtual void Assign(const MList& other) = 0;
    // Assign from a list made for one use (a call's value, a built-in's
    // working list): its elements are handed over rather than copied, and it
    // keeps this list's former elements in exchange, for its owner to write
    // over or clear; a temporary's storage so serves its next value. A sorted
    // list handed over to an unsorted one is left empty, so that neither
    // list's order breaks.
    virtual void Take(MList& other) = 0;
    virtual void Subtract(const MList& other) = 0;
    virtual void Intersect(const MList& other) = 0;
    virtual std::uint64_t Size() const = 0;
    virtual bool IsEmpty() const = 0;
    // Keeps the element storage, kind and sorted flag.
    virtual void Clear() = 0;
    virtual CString ToText() const = 0;

    std::uint32_t Kind() const { return m_kind; }

protected:
    explicit MList(std::uint32_t kind) : m_kind(kind) {}
    MList(const MList&) = default;
    MList(MList&&) noexcept = default;
    // The kind never changes, not even by assignment.
    MList& operator=(const MList&) { return *this; }
    MList& operator=(MList&&) noexcept { return *this; }

private:
    std::uint32_t m_kind;
};

// The list of elements of type T; bool, int, double, CEntityKey, CString and
// Cxyz<double> are the element types there are. A bare MSet serves as a
// temporary list and carries the kind of the list it was made for.
template <class T> class MSet : public MList
{
public:
    MSet(std::uint32_t kind, bool sorted) : MList(kind), m_sorted(sorted) {}
    MSet(const MSet&) = default;
    MSet& operator=(const MSet&) = default;
    // A list returned or stored by value moves its elements; the one moved
    // from is left empty.
    MSet(MSet&& other) noexcept
        : MList(std::move(other)), m_elements(std::move(other.m_elements)), m_sorted(other.m_sorted)
    {
        other.m_elements.clear();
    }
    MSet& operator=(MSet&& other) noexcept
    {
        m_elements = std::move(other.m_elements);
        other.m_elements.clear();
        m_sorted = other.m_sorted;
        return *this;
    }

    // Final, so that a call through a list's own class needs no table: the
    // interpreter asks the size of every operand it reads.
    void Unite(const MList& other) final;
    void Assign(const MList& other) final;
    void Take(MList& other) final;
    void Subtract(const MList& other) final;
    void Intersect(const MList& other) final;
    std::uint64_t Size() const final { return m_elements.size(); }
    bool IsEmpty() const final { return m_elements.empty(); }
    void Clear() final { m_elements.clear(); }
    CString ToText() const final;

    // Sorted: InsertSorted; unsorted: appended, also when present. Inline,
    // since the macro interpreter adds one value per operation it evaluates.
    void Add(const T& value)
    {
        if (m_sorted)
            InsertSorted(value);
        else
            m_elements.push_back(value);
    }
    // Clear, then Add: one value is in order whether sorted or not.
    void SetSingle(const T& value)
    {
        if (m_elements.size() == 1) {
            m_elements.front() = value;
            return;
        }
        m_elements.clear();
        m_elements.push_back(value);
    }
    void SetSingle(T&& value)
    {
        if (m_elements.size() == 1) {
            m_elements.front() = std::move(value);
            return;
        }
        m_elements.clear();
        m_elements.push_back(std::move(value));
    }
    // The list made to hold exactly one element, which is answered for
    // writing in place: a value built straight into it keeps the storage the
    // element had. Not for bool, whose elements are bits: a member template,
    // so that the list's explicit instantiations leave it out.
    template <class U = T>
    requires(!std::is_same_v<U, bool>) U& SingleElement()
    {
        if (m_elements.size() != 1) {
            m_elements.clear();
            m_elements.emplace_back();
        }
        return m_elements.front();
    }
    // For a sorted list: inserted in order unless present.
    void InsertSorted(const T& value);
    bool Contains(const T& value) const;
    // Position of an equal element, or -1.
    std::int64_t IndexOf(const T& value) const;
    // IndexOf, after adding the value when it is absent.
    std::int64_t FindOrAdd(const T& value);
    // Erases every element but those equal to value, which keep their order.
    void KeepOnly(const T& value);
    // For a sorted list: erases the element equal to value.
    void RemoveSorted(const T& value);
    // For an unsorted list: erases every element equal to value.
    void RemoveUnsorted(const T& value);
    // Turning it on sorts and removes repeats; turning it off keeps the order.
    void SetSorted(bool sorted);

    bool IsSorted() const { return m_sorted; }
    const std::vector<T>& Elements() const { return m_elements; }

private:
    // The other list as one of this element type; a list of another type is
    // an internal fault and raises.
    static const MSet& SameType(const MList& other);

    std::vector<T> m_elements;  // bool is stored as packed bits
    bool m_sorted;
};

extern template class MSet<bool>;
extern template class MSet<int>;
extern template class MSet<double>;
extern template class MSet<CEntityKey>;
extern template class MSet<CString>;
extern template class MSet<Cxyz<double>>;

class BoolList final : public MSet<bool>
{
public:
    explicit BoolList(bool sorted = false) : MSet(kBoolType, sorted) {}
    // As RealList::FromAny, for a BoolList.
    static BoolList FromAny(const std::any& value);
};

class IntList final : public MSet<int>
{
public:
    explicit IntList(bool sorted = false) : MSet(kIntType, sorted) {}
};

class RealList final : public MSet<double>
{
public:
    explicit RealList(bool sorted = false) : MSet(kRealType, sorted) {}
    // A copy of the RealList the value holds; std::bad_cast (as
    // std::bad_any_cast) when it is empty or holds anything else.
    static RealList FromAny(const std::any& value);
};

class EntityList final : public MSet<CEntityKey>
{
public:
    explicit EntityList(bool sorted = false) : MSet(kEntityType, sorted) {}
};

class StringList final : public MSet<CString>
{
public:
    explicit StringList(bool sorted = false) : MSet(kStringType, sorted) {}
    // As RealList::FromAny, for a StringList.
    static StringList FromAny(const std::any& value);
};

class PointList final : public MSet<Cxyz<double>>
{
public:
    explicit PointList(bool sorted = false) : MSet(kPointType, sorted) {}
    // As RealList::FromAny, for a PointList.
    static PointList FromAny(const std::any& value);
};

// The list as that class, or null when its run-time class is another (a bare
// MSet is none of them) or it is null.
BoolList* AsBoolList(MList* list);
IntList* AsIntList(MList* list);
RealList* AsRealList(MList* list);
EntityList* AsEntityList(MList* list);
StringList* AsStringList(MList* list);
PointList* AsPointList(MList* list);
const BoolList* AsBoolList(const MList* list);
const IntList* AsIntList(const MList* list);
const RealList* AsRealList(const MList* list);
const EntityList* AsEntityList(const MList* list);
const StringList* AsStringList(const MList* list);
const PointList* AsPointList(const MList* list);
