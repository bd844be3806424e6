#pragma once
#include <cstdint>

struct SWindowRect
{
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct SWindowPoint
{
    std::int32_t x = 0, y = 0;
};

// A window's placement, as the system records it.
struct SWindowPlacement
{
    std::uint32_t flags = 0;        // 2: restore to maximised
    std::uint32_t showCommand = 1;  // 1 shows normally
    SWindowPoint minPosition;
    SWindowPoint maxPosition;
    SWindowRect normalPosition;
};

// A top-level window whose placement can be read and applied. The library
// has no windows of its own; a host or a test supplies them. Called on the
// window's own thread.
class IPlacedWindow
{
public:
    virtual ~IPlacedWindow() = default;
    virtual bool GetPlacement(SWindowPlacement& placement) const = 0;
    virtual void SetPlacement(const SWindowPlacement& placement) = 0;
    virtual bool IsMaximised() const = 0;
    // The desktop without its task bars.
    virtual SWindowRect WorkArea() const = 0;
};
