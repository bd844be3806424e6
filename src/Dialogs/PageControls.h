#pragma once
#include <cstdint>

#include "Dialogs/PlanPages.h"

// The controls page templates are written with.
namespace PageControls {
constexpr SPageControl Group(const char* label = "")
{
    return {EPageControl::Group, label, 0, false};
}
constexpr SPageControl Label(const char* label)
{
    return {EPageControl::Label, label, 0, false};
}
constexpr SPageControl Edit(std::int32_t id)
{
    return {EPageControl::Edit, "", id, false};
}
constexpr SPageControl Check(std::int32_t id, const char* label)
{
    return {EPageControl::CheckBox, label, id, false};
}
}  // namespace PageControls
