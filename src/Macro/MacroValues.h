#pragma once
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "Core/Exceptions.h"
#include "Core/ValueList.h"

// The list as class TList, or null when it is none. Operands are lists of
// exactly their class, so comparing the class answers at once; only a list
// of a class derived from TList takes the cast that walks the class tree.
template <class TList> const TList* DerivedList(const MList* list);

// Inlined everywhere: the interpreter asks it of every operand it reads.
template <class TList> [[gnu::always_inline]] inline const TList* ExactList(const MList* list)
{
    if (!list)
        return nullptr;
    // Within the library the class has one type_info object, so comparing
    // addresses answers without reading the names.
    const std::type_info& type = typeid(*list);
    if (&type == &typeid(TList))
        return static_cast<const TList*>(list);
    return DerivedList<TList>(list);
}

// Whether the class object is the library's own of a value list class other
// than TList. Those classes are final: a list of one is of no other, and
// that answers without reading the names or walking the class tree.
template <class TList>
[[gnu::always_inline]] inline bool IsOtherValueClass(const std::type_info* type)
{
    static_assert(std::is_final_v<StringList> && std::is_final_v<PointList> &&
                  std::is_final_v<RealList> && std::is_final_v<IntList> &&
                  std::is_final_v<EntityList> && std::is_final_v<BoolList>);
    const auto other = [type](const std::type_info& candidate) {
        return type == &candidate && &candidate != &typeid(TList);
    };
    return other(typeid(StringList)) || other(typeid(PointList)) || other(typeid(RealList)) ||
           other(typeid(IntList)) || other(typeid(EntityList)) || other(typeid(BoolList));
}

// The slow road of ExactList, kept out of line so that the hot one inlines.
// Copying a point into a variable asks first whether it is a string: the
// value classes answer that at once.
template <class TList> [[gnu::noinline]] const TList* DerivedList(const MList* list)
{
    const std::type_info* type = &typeid(*list);
    if (IsOtherValueClass<TList>(type))
        return nullptr;
    if (*type == typeid(TList))
        return static_cast<const TList*>(list);
    // No class derives from a final one: the names already told.
    if constexpr (std::is_final_v<TList>)
        return nullptr;
    else
        return dynamic_cast<const TList*>(list);
}

template <class TList> [[gnu::always_inline]] inline TList* ExactList(MList* list)
{
    return const_cast<TList*>(ExactList<TList>(static_cast<const MList*>(list)));
}

// The list when it holds exactly one value, else null: what makes a list of
// class TList a single value. Where a list that is none is an error,
// SingleReference raises it; readers with another way take the null.
template <class TList> [[gnu::always_inline]] inline const TList* SingleList(const TList* typed)
{
    return typed && typed->TList::Size() == 1 ? typed : nullptr;
}

// The one value of a list of class TList, left in the list. A list of another
// class, or one that does not hold exactly one value, is the run-time error
// without location: that is the rule every single-valued operand and argument
// obeys. Inlined everywhere, as ExactList is: the interpreter asks it of every
// operand it reads. The value is as the list's elements give it (a bool is
// read, not referred to).
template <class TList>
[[gnu::always_inline]] inline decltype(auto) SingleReference(const MList* list)
{
    const TList* typed = SingleList(ExactList<TList>(list));
    if (!typed)
        ThrowMacroRuntimeException(nullptr, 0);
    return typed->Elements().front();
}

// SingleReference's value, copied out of the list.
template <class TList> auto SingleValue(const MList* list)
{
    return SingleReference<TList>(list);
}

// Replaces a list's content by one value; a list of another class than TList
// is the run-time error without location. A value made for the call (a text
// built by a built-in) is moved in, not copied.
template <class TList, class T> void SetSingleValue(MList* list, T&& value)
{
    TList* typed = ExactList<TList>(list);
    if (!typed)
        ThrowMacroRuntimeException(nullptr, 0);
    typed->SetSingle(std::forward<T>(value));
}
