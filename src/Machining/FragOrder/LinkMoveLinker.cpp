/*
 * Remembers by XY which tip heights stood in the model or clear, letting CutterInModel skip
 * repeated tests, and picks the cutter for link drops.
 */
#include "Machining/FragOrder/LinkMoveLinker.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "Machining/BoxSet/EvaBoxSet.h"

void SLinkModelBounds::NoteClear(double tip)
{
    clear = hasClear ? std::min(clear, tip) : tip;
    hasClear = true;
}

void SLinkModelBounds::NoteHighestContact(double height)
{
    NoteClear(height);
    // CutterInModel takes a tip equal to above as in the model, so the bound sits one double
    // lower: a contact at 8 leaves 8 itself clear.
    const double below = std::nextafter(height, -std::numeric_limits<double>::infinity());
    above = hasAbove ? std::max(above, below) : below;
    hasAbove = true;
}

SLinkModelBounds& CLinkModelBounds::At(double x, double y)
{
    if (m_slots.empty())
        m_slots.resize(std::max<std::size_t>(m_slotCount, 1));
    const std::uint64_t h = std::bit_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ull ^
                            std::bit_cast<std::uint64_t>(y) * 0xC2B2AE3D27D4EB4Full;
    // Different XYs can share a slot, so the caller must compare the stored sets and XY first.
    return m_slots[static_cast<std::size_t>((h ^ (h >> 29)) % m_slots.size())];
}

void CLinkModelBounds::Clear()
{
    // The null surfaces pointer makes CutterInModel treat the slot as unknown.
    std::fill(m_slots.begin(), m_slots.end(), SLinkModelBounds{});
}

SDropContact DropLinkCutter(EvaBoxSet& surfaces, const CCutter& machining, const CCutter& clearance,
                            bool clearanceIsZero, const Cxyz<double>& point, double startHeight)
{
    return surfaces.DropCutter(point.x, point.y, startHeight,
                               clearanceIsZero ? machining : clearance);
}
