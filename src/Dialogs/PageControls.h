#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "Dialogs/PlanPages.h"

// The controls of page templates as the template tables write them.
namespace PageControls {
inline constexpr SPageControl Group(const char* label = "")
{
    return {EPageControl::Group, label, 0, false};
}
inline constexpr SPageControl Label(const char* label)
{
    return {EPageControl::Label, label, 0, false};
}
inline constexpr SPageControl Edit(std::int32_t id)
{
    return {EPageControl::Edit, "", id, false};
}
inline constexpr SPageControl Check(std::int32_t id, const char* label)
{
    return {EPageControl::CheckBox, label, id, false};
}
inline constexpr SPageControl List(std::int32_t id)
{
    return {EPageControl::DropDownList, "", id, false};
}
inline constexpr SPageControl List(std::int32_t id, std::span<const char* const> items)
{
    return {EPageControl::DropDownList, "", id, false, false, items};
}
// A group box that carries a parameter binds as a check box.
inline constexpr SPageControl CheckedGroup(std::int32_t id, const char* label)
{
    return {EPageControl::Group, label, id, false};
}
inline constexpr SPageControl Button(std::int32_t controlId)
{
    return {EPageControl::Button, "", controlId, false};
}
// The first button of a group carries the parameter; the others their own
// control ids, or none.
inline constexpr SPageControl FirstRadio(std::int32_t id, const char* label)
{
    return {EPageControl::RadioButton, label, id, true};
}
inline constexpr SPageControl Radio(const char* label, std::int32_t controlId = 0)
{
    return {EPageControl::RadioButton, label, controlId, false};
}

template <std::size_t A, std::size_t B>
constexpr std::array<SPageControl, A + B> Join(const std::array<SPageControl, A>& a,
                                               const std::array<SPageControl, B>& b)
{
    std::array<SPageControl, A + B> joined{};
    for (std::size_t i = 0; i < A; ++i)
        joined[i] = a[i];
    for (std::size_t i = 0; i < B; ++i)
        joined[A + i] = b[i];
    return joined;
}
}  // namespace PageControls
