#include "Core/ValueList.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "Core/Exceptions.h"
#include "Core/HeapContainers.h"
#include "Core/Messages.h"
#include "Core/NumberText.h"
#include "Core/ThreadHeap.h"

namespace {
// The order of list elements. Equality is derived from it: neither is less.
template <class T> struct SElementOrder
{
    static bool Less(const T& a, const T& b) { return a < b; }
};

template <> struct SElementOrder<bool>
{
    static bool Less(bool a, bool b) { return !a && b; }
};

// NaN after every number, so a sorted list stays a strict order with NaN in
// it. Quiet comparisons: a NaN must not raise the invalid-operation trap.
template <> struct SElementOrder<double>
{
    static bool Less(double a, double b)
    {
        return std::isless(a, b) || (!std::isnan(a) && std::isnan(b));
    }
};

template <> struct SElementOrder<Cxyz<double>>
{
    static bool Less(const Cxyz<double>& a, const Cxyz<double>& b)
    {
        using Real = SElementOrder<double>;
        if (Real::Less(a.x, b.x) || Real::Less(b.x, a.x))
            return Real::Less(a.x, b.x);
        if (Real::Less(a.y, b.y) || Real::Less(b.y, a.y))
            return Real::Less(a.y, b.y);
        return Real::Less(a.z, b.z);
    }
};

template <class T> bool Less(const T& a, const T& b)
{
    return SElementOrder<T>::Less(a, b);
}

template <class T> bool Equal(const T& a, const T& b)
{
    return !Less(a, b) && !Less(b, a);
}

// Integer and key lists combine by the cheaper methods: a merge, a linear
// walk of two sorted lists, a hash set of the other list's values.
template <class T>
constexpr bool kIntegerAlgebra = std::is_same_v<T, int> || std::is_same_v<T, CEntityKey>;

// The other list's values, for Subtract and Intersect to probe in constant
// time; lives for one operation, on the calling thread's private heap.
template <class T> class CProbeSet
{
public:
    explicit CProbeSet(const std::vector<T>& values)
    {
        m_values.reserve(values.size());
        m_values.insert(values.begin(), values.end());
    }
    bool Holds(const T& value) const { return m_values.count(value) != 0; }

private:
    HashTable<T> m_values{GetThreadHeap()};
};

// The first position among the first end elements that is not less than value.
template <class T>
std::size_t LowerBound(const std::vector<T>& elements, const T& value, std::size_t end)
{
    const auto first = elements.begin();
    return static_cast<std::size_t>(
        std::lower_bound(first, first + static_cast<std::ptrdiff_t>(end), value, Less<T>) - first);
}

template <class T> bool HoldsSorted(const std::vector<T>& elements, const T& value)
{
    const std::size_t at = LowerBound(elements, value, elements.size());
    return at < elements.size() && Equal<T>(elements[at], value);
}

template <class T> void SortAndRemoveRepeats(std::vector<T>& elements)
{
    std::sort(elements.begin(), elements.end(), Less<T>);
    elements.erase(std::unique(elements.begin(), elements.end(), Equal<T>), elements.end());
}

// Erases the elements that keeps rejects; the others keep their order.
template <class T, class Predicate> void KeepWhere(std::vector<T>& elements, Predicate keeps)
{
    std::erase_if(elements, [&](const T& value) { return !keeps(value); });
}

// Unites into a sorted list. Only the missing values are appended, found
// among the elements there were before; the appended run, sorted and unique,
// then merges in once.
template <class T>
void UniteSortedIntegers(std::vector<T>& mine, const std::vector<T>& theirs, bool theirsSorted)
{
    const std::size_t before = mine.size();
    for (const T& value : theirs) {
        const std::size_t at = LowerBound(mine, value, before);
        if (at == before || !Equal<T>(mine[at], value))
            mine.push_back(value);
    }
    const auto tail = mine.begin() + static_cast<std::ptrdiff_t>(before);
    if (tail == mine.end())
        return;
    if (!theirsSorted) {
        std::sort(tail, mine.end(), Less<T>);
        mine.erase(std::unique(tail, mine.end(), Equal<T>), mine.end());
    }
    if (before > 0)
        std::inplace_merge(mine.begin(), tail, mine.end(), Less<T>);
}

// Subtract (keep false) or Intersect (keep true) of integer lists. Two sorted
// lists: one walk into a new array. An unsorted target smaller than twice a
// sorted other list: searches in it. Otherwise a hash set of its values.
template <class T>
void FilterIntegers(std::vector<T>& mine, bool mineSorted, const std::vector<T>& theirs,
                    bool theirsSorted, bool keep)
{
    if (mineSorted && theirsSorted) {
        std::vector<T> kept;
        kept.reserve(keep ? std::min(mine.size(), theirs.size()) : mine.size());
        std::size_t i = 0;
        std::size_t j = 0;
        while (i < mine.size() && j < theirs.size()) {
            if (Less<T>(mine[i], theirs[j])) {
                if (!keep)
                    kept.push_back(mine[i]);
                ++i;
            } else if (Less<T>(theirs[j], mine[i])) {
                ++j;
            } else {
                if (keep)
                    kept.push_back(mine[i]);
                ++i;
                ++j;
            }
        }
        if (!keep)
            kept.insert(kept.end(), mine.begin() + static_cast<std::ptrdiff_t>(i), mine.end());
        mine.swap(kept);
    } else if (!mineSorted && theirsSorted && mine.size() < 2 * theirs.size()) {
        KeepWhere(mine, [&](const T& value) { return HoldsSorted(theirs, value) == keep; });
    } else {
        const CProbeSet<T> probe(theirs);
        KeepWhere(mine, [&](const T& value) { return probe.Holds(value) == keep; });
    }
}

template <class T> constexpr char kLetter = '?';
template <> constexpr char kLetter<bool> = 'b';
template <> constexpr char kLetter<int> = 'i';
template <> constexpr char kLetter<double> = 'r';
template <> constexpr char kLetter<CEntityKey> = 'e';
template <> constexpr char kLetter<CString> = 's';
template <> constexpr char kLetter<Cxyz<double>> = 'p';

CString RealText(double value)
{
    return FormatFixed(value, 15, false, ".", true, false);
}

CString ElementText(bool value)
{
    return BoolToText(value);
}

CString ElementText(int value)
{
    return FormatInt(value);
}

CString ElementText(double value)
{
    return RealText(value);
}

// The whole key: its low 32 bits alone would name another entity.
CString ElementText(CEntityKey key)
{
    return std::to_string(key);
}

CString ElementText(const CString& value)
{
    return value;
}

CString ElementText(const Cxyz<double>& point)
{
    return RealText(point.x) + ", " + RealText(point.y) + ", " + RealText(point.z);
}
}  // namespace

template <class T> const MSet<T>& MSet<T>::SameType(const MList& other)
{
    const auto* list = dynamic_cast<const MSet*>(&other);
    if (!list)
        ThrowSourceLocationException(kMsgRecordNotOfTheExpectedType);
    return *list;
}

template <class T> void MSet<T>::Unite(const MList& other)
{
    // A list of this one's own class needs no walk of the class tree; the
    // macro interpreter assigns and unites lists of one class all the time.
    const MSet& source =
        typeid(other) == typeid(*this) ? static_cast<const MSet&>(other) : SameType(other);
    if (&source == this) {
        // Appending a list to itself would read what it is writing.
        const MSet copy(source);
        Unite(copy);
        return;
    }
    if (source.IsEmpty())
        return;
    if (!m_sorted) {
        m_elements.insert(m_elements.end(), source.m_elements.begin(), source.m_elements.end());
        return;
    }
    if constexpr (kIntegerAlgebra<T>) {
        if (source.m_elements.size() == 1)
            InsertSorted(source.m_elements.front());
        else
            UniteSortedIntegers(m_elements, source.m_elements, source.m_sorted);
    } else {
        for (const T& value : source.m_elements)
            InsertSorted(value);
    }
}

template <class T> void MSet<T>::Assign(const MList& other)
{
    if (&other == this)
        return;
    const MSet& source =
        typeid(other) == typeid(*this) ? static_cast<const MSet&>(other) : SameType(other);
    // Where the source's order is the one this list keeps, its elements are
    // copied over the ones held: a string keeps its storage for the text that
    // replaces it, where clearing first would free it and allocate it again.
    if (!m_sorted || source.m_sorted) {
        m_elements = source.m_elements;
        return;
    }
    Clear();
    Unite(source);
}

template <class T> void MSet<T>::Take(MList& other)
{
    if (&other == this)
        return;
    MSet& source = typeid(other) == typeid(*this) ? static_cast<MSet&>(other)
                                                  : const_cast<MSet&>(SameType(other));
    m_elements.swap(source.m_elements);
    if (m_sorted && !source.m_sorted)
        SortAndRemoveRepeats(m_elements);
    if (source.m_sorted && !m_sorted)
        source.m_elements.clear();
}

template <class T> void MSet<T>::Subtract(const MList& other)
{
    const MSet& source = SameType(other);
    if (&source == this) {
        const MSet copy(source);
        Subtract(copy);
        return;
    }
    if (source.IsEmpty())
        return;
    if constexpr (kIntegerAlgebra<T>) {
        if (source.m_elements.size() == 1) {
            if (m_sorted)
                RemoveSorted(source.m_elements.front());
            else
                RemoveUnsorted(source.m_elements.front());
            return;
        }
        FilterIntegers(m_elements, m_sorted, source.m_elements, source.m_sorted, false);
    } else if (m_sorted) {
        for (const T& value : source.m_elements)
            RemoveSorted(value);
    } else {
        KeepWhere(m_elements, [&](const T& value) { return !source.Contains(value); });
    }
}

template <class T> void MSet<T>::Intersect(const MList& other)
{
    const MSet& source = SameType(other);
    if (&source == this)
        return;  // every element is held by the list itself
    if (source.IsEmpty()) {
        Clear();
        return;
    }
    if constexpr (kIntegerAlgebra<T>) {
        if (source.m_elements.size() == 1) {
            KeepOnly(source.m_elements.front());
            return;
        }
        FilterIntegers(m_elements, m_sorted, source.m_elements, source.m_sorted, true);
    } else {
        KeepWhere(m_elements, [&](const T& value) { return source.Contains(value); });
    }
}

template <class T> CString MSet<T>::ToText() const
{
    std::vector<CString> texts;
    texts.reserve(m_elements.size());
    std::size_t length = 6;
    for (const T& value : m_elements) {
        texts.push_back(ElementText(value));
        length += texts.back().size() + 2;
    }
    CString text;
    text.reserve(length);
    text += '[';
    text += Kind() == kPointType ? 'p' : kLetter<T>;
    text += ": ";
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0)
            text += ", ";
        text += texts[i];
    }
    text += ']';
    return text;
}

template <class T> void MSet<T>::InsertSorted(const T& value)
{
    const std::size_t at = LowerBound(m_elements, value, m_elements.size());
    if (at == m_elements.size() || !Equal<T>(m_elements[at], value))
        m_elements.insert(m_elements.begin() + static_cast<std::ptrdiff_t>(at), value);
}

template <class T> bool MSet<T>::Contains(const T& value) const
{
    return IndexOf(value) >= 0;
}

template <class T> std::int64_t MSet<T>::IndexOf(const T& value) const
{
    if (m_sorted) {
        const std::size_t at = LowerBound(m_elements, value, m_elements.size());
        if (at < m_elements.size() && Equal<T>(m_elements[at], value))
            return static_cast<std::int64_t>(at);
        return -1;
    }
    for (std::size_t i = 0; i < m_elements.size(); ++i) {
        if (Equal<T>(m_elements[i], value))
            return static_cast<std::int64_t>(i);
    }
    return -1;
}

template <class T> std::int64_t MSet<T>::FindOrAdd(const T& value)
{
    const std::int64_t at = IndexOf(value);
    if (at >= 0)
        return at;
    Add(value);
    return IndexOf(value);
}

template <class T> void MSet<T>::KeepOnly(const T& value)
{
    KeepWhere(m_elements, [&](const T& element) { return Equal<T>(element, value); });
}

template <class T> void MSet<T>::RemoveSorted(const T& value)
{
    const auto range = std::equal_range(m_elements.begin(), m_elements.end(), value, Less<T>);
    m_elements.erase(range.first, range.second);
}

template <class T> void MSet<T>::RemoveUnsorted(const T& value)
{
    KeepWhere(m_elements, [&](const T& element) { return !Equal<T>(element, value); });
}

template <class T> void MSet<T>::SetSorted(bool sorted)
{
    if (sorted == m_sorted)
        return;
    m_sorted = sorted;
    if (!sorted)
        return;
    SortAndRemoveRepeats(m_elements);
}

template class MSet<bool>;
template class MSet<int>;
template class MSet<double>;
template class MSet<CEntityKey>;
template class MSet<CString>;
template class MSet<Cxyz<double>>;

RealList RealList::FromAny(const std::any& value)
{
    return std::any_cast<const RealList&>(value);
}

StringList StringList::FromAny(const std::any& value)
{
    return std::any_cast<const StringList&>(value);
}

BoolList BoolList::FromAny(const std::any& value)
{
    return std::any_cast<const BoolList&>(value);
}

PointList PointList::FromAny(const std::any& value)
{
    return std::any_cast<const PointList&>(value);
}

BoolList* AsBoolList(MList* list)
{
    return dynamic_cast<BoolList*>(list);
}

IntList* AsIntList(MList* list)
{
    return dynamic_cast<IntList*>(list);
}

RealList* AsRealList(MList* list)
{
    return dynamic_cast<RealList*>(list);
}

EntityList* AsEntityList(MList* list)
{
    return dynamic_cast<EntityList*>(list);
}

StringList* AsStringList(MList* list)
{
    return dynamic_cast<StringList*>(list);
}

PointList* AsPointList(MList* list)
{
    return dynamic_cast<PointList*>(list);
}

const BoolList* AsBoolList(const MList* list)
{
    return dynamic_cast<const BoolList*>(list);
}

const IntList* AsIntList(const MList* list)
{
    return dynamic_cast<const IntList*>(list);
}

const RealList* AsRealList(const MList* list)
{
    return dynamic_cast<const RealList*>(list);
}

const EntityList* AsEntityList(const MList* list)
{
    return dynamic_cast<const EntityList*>(list);
}

const StringList* AsStringList(const MList* list)
{
    return dynamic_cast<const StringList*>(list);
}

const PointList* AsPointList(const MList* list)
{
    return dynamic_cast<const PointList*>(list);
}
