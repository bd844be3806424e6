#pragma once
#include <cstdint>

class EvaPlan;

// The colour value of the selection colour components (real parameters in
// 0 to 1): 1 in the top byte, then blue, green and red, each the low 8 bits
// of the truncated component x 255.
std::uint32_t SelectionColourValue(double red, double green, double blue);
// The same, of the plan's "SelColorRed", "SelColorGreen" and "SelColorBlue".
std::uint32_t SelectionColourValue(EvaPlan& evaluator);

// A button that shows a swatch of the low 24 bits of its colour value unless
// its hide flag is set. Without windows the swatch is its state: a repaint
// is asked for only once the button's window exists, which it does from the
// first time its page is shown.
class CKLVColorButton
{
public:
    static constexpr std::uint32_t kInitialColour = 0xFF000000u;

    // Stores and repaints only when the value changed or the swatch was
    // hidden; answers whether it did.
    bool ShowColour(std::uint32_t value);
    void Hide() { m_hidden = true; }
    void CreateWindow() { m_window = true; }

    std::uint32_t GetColour() const { return m_colour; }
    // What the swatch draws: the low 24 bits.
    std::uint32_t SwatchColour() const { return m_colour & 0xFFFFFFu; }
    bool IsHidden() const { return m_hidden; }
    bool HasWindow() const { return m_window; }
    // How often the button was marked for repainting.
    int Repaints() const { return m_repaints; }

private:
    std::uint32_t m_colour = kInitialColour;
    bool m_hidden = false;
    bool m_window = false;
    int m_repaints = 0;
};
