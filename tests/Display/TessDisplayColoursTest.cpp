/*
 * Checks which colour a display hands to GL for an element, and when it skips doing so.
 * CTessDisplay looks colours up by key in the entity database, while CTessDisplayRGB takes packed
 * values from its own table. Both remember the last colour applied, so SelectElementColor answers
 * true only when it changed something. The tests therefore depend on the order of their calls.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "Core/ProgramSettings.h"
#include "Display/TessDisplay.h"
#include "Display/TessDisplayRGB.h"
#include "DisplayFixtures.h"
#include "Support/OffscreenContext.h"

namespace {
using RGBA = std::array<GLfloat, 4>;

RGBA CurrentColour()
{
    RGBA value{};
    glGetFloatv(GL_CURRENT_COLOR, value.data());
    return value;
}

void ExpectColour(const RGBA& got, const RGBA& want)
{
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(got[i], want[i], 1e-5f) << i;
}

// An unlit style, so that the colour selected is the current GL colour.
constexpr std::int32_t kUnlitStyle = 5;
}  // namespace

TEST(CTessDisplay, ColourFactorDimsTheSelectedColour)
{
    // Declared first so that it is destroyed last and the context outlives the display.
    COffscreenContext gl;
    CEntityDatabase database;
    const CEntityKey colour = Colour(database);  // (0.5, 0.25, 1, 1)
    struct Case
    {
        const char* name;
        double factor;
        float dim;
    };
    // The expected dimming is 0.7 + 0.3 * factor: 0.5 gives 0.85, and -1 is taken as 0 and gives
    // 0.7. Alpha is not dimmed.
    const Case cases[] = {
        {"half", 0.5, 0.85f},
        {"negative counts as none", -1, 0.7f},
        {"one leaves it", 1, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTessDisplay display(&database);
        display.m_displayStyle = kUnlitStyle;
        display.SetColorKey(colour);
        display.SetColorFactor(c.factor);
        // A colour none of the cases expects, so that a match can only come from the selection.
        glColor4f(0, 0, 0, 0);
        EXPECT_TRUE(display.SelectElementColor(0));
        ExpectColour(CurrentColour(), {0.5f * c.dim, 0.25f * c.dim, 1.0f * c.dim, 1.0f});
    }
}

TEST(CTessDisplay, SelectionIsCachedByKeyAndFactor)
{
    COffscreenContext gl;
    CEntityDatabase database;
    const CEntityKey first = Colour(database);
    const CEntityKey second = Colour(database, 0.5f);
    const CEntityKey surface = MakeTriangle(database);
    CTessDisplay display(&database);
    display.m_displayStyle = kUnlitStyle;
    EXPECT_FALSE(display.SelectElementColor(0));  // no keys

    display.SetColorKeys(Keys({first, second}));
    EXPECT_TRUE(display.SelectElementColor(0));
    EXPECT_FALSE(display.SelectElementColor(0));  // the same key again
    EXPECT_TRUE(display.SelectElementColor(7));   // past the end: the last key
    // Index 7 was resolved to the last of the two keys, which is index 1, so that key is already
    // applied.
    EXPECT_FALSE(display.SelectElementColor(1));
    display.SetColorFactor(0.5);
    EXPECT_TRUE(display.SelectElementColor(1));  // a new factor applies the same key anew
    EXPECT_FALSE(display.SelectElementColor(1));

    // A key that is no colour definition changes nothing.
    display.SetColorKey(surface);
    glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_FALSE(display.SelectElementColor(0));
    ExpectColour(CurrentColour(), {0.1f, 0.2f, 0.3f, 0.4f});
    // Values no colour has, which show that GetElementColor leaves its outputs alone when the key
    // yields no colour.
    float r = -1, g = -1, b = -1, a = -1;
    display.GetElementColor(0, r, g, b, a);
    EXPECT_EQ(r, -1);

    // The colour last applied is still answered.
    display.SetColorKey(second);
    EXPECT_FALSE(display.SelectElementColor(0));  // applied before the surface's key
    display.GetElementColor(0, r, g, b, a);
    // The definition's own red, not the dimmed one: with the factor still 0.5, the red applied to
    // GL was 0.5 * 0.85 = 0.425.
    EXPECT_FLOAT_EQ(r, 0.5f);
    EXPECT_FLOAT_EQ(a, 0.5f);
}

TEST(CTessDisplayRGB, TakesTheToolpathCollectionColoursAndAppliesTheFirstBlack)
{
    COffscreenContext gl;
    CTessDisplayRGB display({0, 0, 0, 1}, {0, 0, 0}, 1.0f, nullptr);
    display.LoadDefaultColors();
    const std::vector<std::uint32_t> expected =
        CProgramSettings::Instance().DefaultColourList(5104);
    ASSERT_EQ(expected.size(), 7u);
    EXPECT_EQ(std::vector<std::uint32_t>(display.m_colorTable.begin(), display.m_colorTable.end()),
              expected);
    // Alpha is in the top byte and red in the lowest, so this is opaque black.
    ASSERT_EQ(expected.front(), 0xFF000000u);

    display.m_displayStyle = kUnlitStyle;
    // White beforehand, so that the black found below must come from the selection.
    glColor4f(1, 1, 1, 1);
    EXPECT_TRUE(display.SelectElementColor(0));
    ExpectColour(CurrentColour(), {0, 0, 0, 1});
    EXPECT_FALSE(display.SelectElementColor(0));
    display.SetColorFactor(0.5);  // no effect on packed colours
    EXPECT_FALSE(display.SelectElementColor(0));
    float r = -1, g = -1, b = -1, a = -1;
    display.GetElementColor(99, r, g, b, a);
    // Index 99 is past the seven entries and is answered with the last one.
    const std::uint32_t last = expected.back();
    EXPECT_FLOAT_EQ(r, static_cast<float>(last & 0xFF) / 255.0f);
    EXPECT_FLOAT_EQ(a, static_cast<float>(last >> 24) / 255.0f);

    CTessDisplayRGB empty({0, 0, 0, 1}, {0, 0, 0}, 1.0f, nullptr);
    // Without LoadDefaultColors the table has no entry to fall back on, so nothing is selected.
    EXPECT_FALSE(empty.SelectElementColor(0));
}
