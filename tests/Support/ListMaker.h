#pragma once
#include <initializer_list>
#include <type_traits>
#include <utility>

template <class List>
using ListElement =
    typename std::remove_cvref_t<decltype(std::declval<List>().Elements())>::value_type;

// A list of the given class holding values, added one by one in order.
template <class List> List MakeList(bool sorted, std::initializer_list<ListElement<List>> values)
{
    List list(sorted);
    for (const auto& value : values)
        list.Add(value);
    return list;
}
