/*
 * Turns a window placement into one line of settings text and back, so that a window can reopen
 * where it was closed. Saving formats what the window reports and writes it under a subkey and
 * value name; restoring reads the same text, parses it and checks it against the work area before
 * the window is touched.
 */
#include "Core/WindowPlacement.h"

#include <cstdio>
#include <new>

#include "Core/RegistrySettings.h"

namespace {
constexpr std::uint32_t kShowNormal = 1;
constexpr std::uint32_t kRestoreToMaximised = 2;
// Added to a restored show command, as the stored placement is re-applied.
constexpr std::uint32_t kShowCommandFlags = 12;

// Strict comparisons: rectangles that merely share an edge, one's right at 0 and the other's left
// at 0, do not overlap.
bool Overlaps(const SWindowRect& a, const SWindowRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
}  // namespace

std::optional<SWindowPlacement> ParseWindowPlacement(std::string_view text)
{
    const CString terminated(text);
    SWindowPlacement p;
    // Stays -1 unless the scan gets past the tenth number. %n is not counted in the result, so
    // comparing it with the length is what rejects trailing text.
    int end = -1;
    const int read =
        std::sscanf(terminated.c_str(), "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d%n", &p.flags, &p.showCommand,
                    &p.minPosition.x, &p.minPosition.y, &p.maxPosition.x, &p.maxPosition.y,
                    &p.normalPosition.left, &p.normalPosition.top, &p.normalPosition.right,
                    &p.normalPosition.bottom, &end);
    if (read != 10 || end != static_cast<int>(terminated.size()))
        return std::nullopt;
    return p;
}

CString FormatWindowPlacement(const SWindowPlacement& p)
{
    // Ten 32-bit numbers need at most 108 characters, plus nine commas and the terminator: 118.
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", p.flags, p.showCommand,
                  p.minPosition.x, p.minPosition.y, p.maxPosition.x, p.maxPosition.y,
                  p.normalPosition.left, p.normalPosition.top, p.normalPosition.right,
                  p.normalPosition.bottom);
    return buffer;
}

std::uint32_t RestoreWindowPlacement(std::string_view subkey, std::string_view valueName,
                                     IPlacedWindow& window)
{
    const CString text = CRegistrySettings::Instance().ReadString(subkey, valueName);
    if (text.empty())
        return kShowNormal;
    std::optional<SWindowPlacement> placement = ParseWindowPlacement(text);
    if (!placement || !Overlaps(placement->normalPosition, window.WorkArea()))
        return kShowNormal;
    // Taken before the flags go in: a stored 3 reaches the window as 15, yet 3 is answered.
    const std::uint32_t stored = placement->showCommand;
    placement->showCommand |= kShowCommandFlags;
    window.SetPlacement(*placement);
    return stored;
}

void SaveWindowPlacement(std::string_view subkey, std::string_view valueName,
                         const IPlacedWindow& window)
{
    SWindowPlacement placement;
    if (!window.GetPlacement(placement))
        return;
    // Replaces whatever flags the window reported.
    placement.flags = window.IsMaximised() ? kRestoreToMaximised : 0;
    try {
        CRegistrySettings::Instance().WriteString(subkey, valueName,
                                                  FormatWindowPlacement(placement));
    } catch (const std::bad_alloc&) {
    }
}
