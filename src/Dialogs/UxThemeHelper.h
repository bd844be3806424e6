#pragma once
#include <cstdint>

#include "Core/Singleton.h"

// The helper over the desktop's visual themes used by the dialogs. The
// library has no window system, so no theme is ever active and the controls
// draw classic; what remains is the arithmetic of the toolbar images.
class CUxThemeHelper : public CSingleton<CUxThemeHelper>
{
public:
    bool IsThemeActive() const { return false; }
};

// One pixel of a 32-bit toolbar bitmap, in its byte order.
struct SImagePixel
{
    std::uint8_t blue = 0;
    std::uint8_t green = 0;
    std::uint8_t red = 0;
    std::uint8_t alpha = 0;
};

// The three images a toolbar takes from one bitmap, by the toolbar message
// that hands each over.
enum class EToolbarImageKind : std::uint32_t
{
    Normal = 1072,
    Hot = 1076,
    Disabled = 1078
};

// A pixel of the 32-bit image of the kind: normal copied, hot darkened by a
// 1.2 power curve, disabled a greyed form of the button face (black becomes
// grey 100); alpha is kept.
SImagePixel ConvertAlphaPixel(SImagePixel source, EToolbarImageKind kind, SImagePixel face);
// The same pixel for a 24-bit image with a colour key: a transparent pixel
// becomes magenta, any other is blended over the button face by its alpha.
SImagePixel ColourKeyedPixel(SImagePixel source, EToolbarImageKind kind, SImagePixel face);
