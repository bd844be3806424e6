#pragma once
#include <png.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <vector>

// A PNG file decoded with libpng as 8-bit RGB rows, top row first, with the
// format the file itself holds (PNG_FORMAT_RGB for an 8-bit RGB picture).
// Targets that use it link libpng.
struct SPNGPicture
{
    std::uint32_t width = 0, height = 0;
    std::uint32_t fileFormat = 0;
    std::vector<unsigned char> rgb;  // empty when the file could not be read

    std::array<int, 3> At(int column, int row) const
    {
        const std::size_t i = 3 * (static_cast<std::size_t>(row) * width + column);
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

inline SPNGPicture ReadPNGPicture(const std::filesystem::path& path)
{
    SPNGPicture picture;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return picture;
    picture.fileFormat = image.format;
    image.format = PNG_FORMAT_RGB;
    picture.width = image.width;
    picture.height = image.height;
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr))
        picture.rgb.clear();
    return picture;
}
