/*
 * Computes toolbar image pixels for the normal, hot and disabled states. Both public functions
 * pass the source pixel through Converted, which applies the colour change of the state;
 * ConvertAlphaPixel keeps the alpha, while ColourKeyedPixel uses it up by blending over the button
 * face.
 */
#include "Dialogs/UxThemeHelper.h"

#include <cmath>

namespace {
constexpr double kHotGamma = 1.2;
constexpr double kDisabledGamma = 0.6;
constexpr std::uint8_t kDisabledGrey = 100;
constexpr SImagePixel kMaskColour{255, 0, 255, 0};

// An exponent above 1 darkens and one below 1 lightens, while 0 and 255 stay put. Channel 128
// gives 111 with 1.2 and 168 with 0.6; fractions are cut off.
std::uint8_t Curve(double channel, double gamma)
{
    return static_cast<std::uint8_t>(255.0 * std::pow(channel / 255.0, gamma));
}

// The disabled form's channel: the face's channel scaled by the pixel's
// lightness, kept to 8 bits, then lightened.
std::uint8_t DisabledChannel(std::uint8_t faceChannel, double lightness)
{
    const auto k = static_cast<std::uint8_t>(static_cast<int>(faceChannel * lightness) & 0xFF);
    return Curve(k, kDisabledGamma);
}

SImagePixel Converted(SImagePixel source, EToolbarImageKind kind, SImagePixel face)
{
    switch (kind) {
    case EToolbarImageKind::Hot:
        return {Curve(source.blue, kHotGamma), Curve(source.green, kHotGamma),
                Curve(source.red, kHotGamma), source.alpha};
    case EToolbarImageKind::Disabled: {
        // 765 is 3 * 255, so lightness runs from 0 to 1. Source 128, 128, 128 gives about 0.502; a
        // face channel of 192 then scales to 96 and is lightened to 141.
        const double lightness = (source.red + source.green + source.blue) / 765.0;
        return {DisabledChannel(face.blue, lightness), DisabledChannel(face.green, lightness),
                DisabledChannel(face.red, lightness), source.alpha};
    }
    case EToolbarImageKind::Normal:
        break;
    }
    return source;
}

// The two parts are cut to integers separately, so the sum can fall one short: 201 and 101 at a =
// 0.5 give 100 + 50 = 150.
std::uint8_t Blend(std::uint8_t faceChannel, std::uint8_t channel, double a)
{
    return static_cast<std::uint8_t>(static_cast<int>(faceChannel * (1 - a)) +
                                     static_cast<int>(channel * a));
}
}  // namespace

SImagePixel ConvertAlphaPixel(SImagePixel source, EToolbarImageKind kind, SImagePixel face)
{
    SImagePixel pixel = Converted(source, kind, face);
    if (kind == EToolbarImageKind::Disabled && pixel.red == 0)
        pixel = {kDisabledGrey, kDisabledGrey, kDisabledGrey, source.alpha};
    return pixel;
}

SImagePixel ColourKeyedPixel(SImagePixel source, EToolbarImageKind kind, SImagePixel face)
{
    if (source.alpha == 0)
        return kMaskColour;
    const SImagePixel c = Converted(source, kind, face);
    const double a = source.alpha / 255.0;
    return {Blend(face.blue, c.blue, a), Blend(face.green, c.green, a), Blend(face.red, c.red, a),
            0};
}
