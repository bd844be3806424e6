#pragma once
#include <cstdint>

#include "Core/HeapContainers.h"
#include "Display/TessDisplay.h"

// The OpenGL drawing target with the colour scheme by packed colours
// (0xAABBGGRR): element i takes entry min(i, count - 1) of the table, and
// the colour factor has no effect. The tool pictures draw through it with
// the default colours of toolpath collections. Same thread rules as
// CTessDisplay.
class CTessDisplayRGB : public CTessDisplay
{
public:
    CTessDisplayRGB(const Quaternion& viewRotation, const Cxyz<float>& viewOffset, float scale,
                    CRenderingState* view);

    // Appends the default colours of toolpath collections (type 5104) of the
    // program settings, or their first list when they hold none for it.
    void LoadDefaultColors();
    void AddColor(std::uint32_t packed) { m_colorTable.push_back(packed); }

    // Always the entry's colour, also when it is the one last applied.
    void GetElementColor(std::int32_t element, float& red, float& green, float& blue,
                         float& alpha) override;
    void SetColorFactor(double) override {}
    std::int32_t GetColorCount() const override
    {
        return static_cast<std::int32_t>(m_colorTable.size());
    }

    // On the private heap of the thread that made the target.
    TArray<std::uint32_t> m_colorTable;
    // Starts at a value no packed colour can be compared equal to, so that
    // the first selection always applies, opaque black included.
    std::uint64_t m_currentColor = kNoColor;

    static constexpr std::uint64_t kNoColor = 0x100000000ull;

protected:
    bool SelectSchemeColor(std::int32_t element) override;

private:
    // The entry element i takes; false for an empty table.
    bool EntryOf(std::int32_t element, std::uint32_t& packed) const;
};
