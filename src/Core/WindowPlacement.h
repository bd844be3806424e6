#pragma once
#include <optional>
#include <string_view>

#include "Platform/CString.h"
#include "Platform/Window.h"

// Window placements kept in the settings as text of ten numbers:
// flags, show command, minimised x and y, maximised x and y, and the normal
// rectangle's left, top, right and bottom ("%u,%u,%d,%d,%d,%d,%d,%d,%d,%d").

// The placement the text holds, or none unless it is exactly ten numbers.
std::optional<SWindowPlacement> ParseWindowPlacement(std::string_view text);
CString FormatWindowPlacement(const SWindowPlacement& placement);

// Applies the stored placement to the window when it is well formed and its
// normal rectangle overlaps the work area, with its show command ORed with
// 12, and answers the stored show command; answers 1 otherwise.
std::uint32_t RestoreWindowPlacement(std::string_view subkey, std::string_view valueName,
                                     IPlacedWindow& window);
// Stores the window's placement in the user hive; nothing when the window
// cannot tell it.
void SaveWindowPlacement(std::string_view subkey, std::string_view valueName,
                         const IPlacedWindow& window);
