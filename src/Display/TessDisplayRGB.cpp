/*
 * Supplies element colours from a table of packed colours. Both the colour query and the scheme
 * selection resolve an element through EntryOf, so they agree on its entry, and they split it with
 * Channel. Selection also remembers the last applied colour and skips the material change when it
 * repeats.
 */
#include "Display/TessDisplayRGB.h"

#include <algorithm>

#include "Core/EntityTypeNumbers.h"
#include "Core/ProgramSettings.h"
#include "Database/EntityBase.h"
#include "Tessellation/ColorDefinition.h"

namespace {
// Byte 0 is red and byte 3 alpha: for 0x80FF0000, byte 2 gives 255 / 255 = 1.0 and byte 3 gives
// 128 / 255, about 0.5.
float Channel(std::uint32_t packed, int byte)
{
    return static_cast<float>((packed >> (8 * byte)) & 0xFFu) / 255.0f;
}
}  // namespace

CTessDisplayRGB::CTessDisplayRGB(const Quaternion& viewRotation, const Cxyz<float>& viewOffset,
                                 float scale, CRenderingState* view)
    : CTessDisplay(viewRotation, viewOffset, scale, nullptr, view, nullptr)
{
}

void CTessDisplayRGB::LoadDefaultColors()
{
    for (const std::uint32_t colour :
         CProgramSettings::Instance().DefaultColourList(kTypeTessToolpathCollection))
        m_colorTable.push_back(colour);
}

bool CTessDisplayRGB::EntryOf(std::int32_t element, std::uint32_t& packed) const
{
    if (m_colorTable.empty())
        return false;
    // With three entries, element 7 takes slot 2 and element -1 slot 0. The empty table has to be
    // ruled out first, because size() - 1 would wrap around.
    const std::size_t slot =
        element < 0 ? 0 : std::min(static_cast<std::size_t>(element), m_colorTable.size() - 1);
    packed = m_colorTable[slot];
    return true;
}

void CTessDisplayRGB::GetElementColor(std::int32_t element, float& red, float& green, float& blue,
                                      float& alpha)
{
    std::uint32_t packed = 0;
    // With an empty table the four outputs keep whatever the caller put in them.
    if (!EntryOf(element, packed))
        return;
    red = Channel(packed, 0);
    green = Channel(packed, 1);
    blue = Channel(packed, 2);
    alpha = Channel(packed, 3);
}

bool CTessDisplayRGB::SelectSchemeColor(std::int32_t element)
{
    std::uint32_t packed = 0;
    if (!EntryOf(element, packed) || packed == m_currentColor)
        return false;
    // The open primitive is ended before the material changes, and only when it really changes, so
    // runs of one colour are not broken up.
    CTessDisplay::EndPrimitive();
    CColorDefinition::ApplyMaterial(
        CColorDefinition::LitMaterial(Channel(packed, 0), Channel(packed, 1), Channel(packed, 2),
                                      Channel(packed, 3)),
        m_displayStyle);
    m_currentColor = packed;
    return true;
}
