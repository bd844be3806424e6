#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>

class ILogContext;

// The metrics of one glyph in em units: its black box, the origin of the box
// (x from the pen, y up from the base line) and the pen's advance.
struct SGlyphMetrics
{
    float blackBoxX = 0, blackBoxY = 0;
    float originX = 0, originY = 0;
    float cellIncX = 0, cellIncY = 0;
};

inline constexpr std::int32_t kGlyphCount = 256;

// Makes the display lists listBase ... listBase + 255 in the current GL
// context, list i holding the filled outline of code point i (of the font
// file, one em high) and then the pen's advance as a translation, and fills
// their metrics. A font file that cannot be read, or no tessellator, leaves
// the lists without outlines and writes one log line naming the file; a
// glyph the tessellator refuses keeps what it drew.
void BuildGlyphLists(const std::string& fontFile, std::uint32_t listBase,
                     std::array<SGlyphMetrics, kGlyphCount>& metrics, const ILogContext* log);

// The same for the given code points, code i into list listIds[i] with
// metrics[i]; a list is made for each code of the shortest of the three.
void BuildCharacterLists(const std::string& fontFile, std::span<const std::uint32_t> codes,
                         std::span<const std::uint32_t> listIds, std::span<SGlyphMetrics> metrics,
                         const ILogContext* log);

// The label font of the settings ("LabelFontFile" under Options\Graphics),
// DejaVu Sans without one.
std::string LabelFontFile();
