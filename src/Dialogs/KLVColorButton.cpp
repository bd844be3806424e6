/*
 * Packs selection colour components into one value and lets a button keep such a value, counting a
 * repaint only for a visible change once it has a window.
 */
#include "Dialogs/KLVColorButton.h"

#include "plans/Framework/EvaPlan.h"
#include "plans/Utility/SelectPlan.h"

namespace {
std::uint32_t ColourByte(double component)
{
    // Going through a signed integer keeps negative input defined; 2.0 gives 510, which the mask
    // cuts to 254.
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(component * 255.0)) & 0xFFu;
}
}  // namespace

std::uint32_t SelectionColourValue(double red, double green, double blue)
{
    return 0x01000000u | ColourByte(blue) << 16 | ColourByte(green) << 8 | ColourByte(red);
}

std::uint32_t SelectionColourValue(EvaPlan& evaluator)
{
    const double blue = evaluator.GetRealParameter(kParamSelColorBlue);
    const double green = evaluator.GetRealParameter(kParamSelColorGreen);
    const double red = evaluator.GetRealParameter(kParamSelColorRed);
    return SelectionColourValue(red, green, blue);
}

bool CKLVColorButton::ShowColour(std::uint32_t value)
{
    if (value == m_colour && !m_hidden)
        return false;
    m_hidden = false;
    m_colour = value;
    if (m_window)
        ++m_repaints;
    return true;
}
