/*
 * Checks the OpenGL state that a colour definition leaves behind after ApplyMaterial. Each test
 * makes an off-screen context first, since the state calls need a current one, then sets known
 * values with MarkState, applies the colour and reads the state back through the small query
 * helpers. Whatever still has its marked value was left alone by the style.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>

#include "Support/OffscreenContext.h"
#include "Tessellation/ColorDefinition.h"

namespace {
// Reads the front face only. The query must be one that yields four floats, so the single
// shininess value is read separately.
std::array<GLfloat, 4> Material(GLenum name)
{
    std::array<GLfloat, 4> value{};
    glGetMaterialfv(GL_FRONT, name, value.data());
    return value;
}

std::array<GLfloat, 4> CurrentColour()
{
    std::array<GLfloat, 4> value{};
    glGetFloatv(GL_CURRENT_COLOR, value.data());
    return value;
}

GLint Integer(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// A context whose state is nothing ApplyMaterial sets: a blend of its own,
// lighting on, a white colour and black material.
void MarkState()
{
    glBlendFunc(GL_DST_COLOR, GL_ZERO);
    glEnable(GL_LIGHTING);
    glColor4f(1, 1, 1, 1);
    const GLfloat black[4] = {0, 0, 0, 1};
    for (const GLenum name : {GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR, GL_EMISSION})
        glMaterialfv(GL_FRONT_AND_BACK, name, black);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 0);
}
}  // namespace

TEST(CColorDefinition, ApplyMaterialFollowsTheDisplayStyle)
{
    COffscreenContext gl;
    CColorDefinition colour;
    colour.SetColor(0.5f, 0.25f, 1.0f, 1.0f);
    using Colour = std::array<GLfloat, 4>;
    const Colour white{1, 1, 1, 1};
    const Colour diffuse{0.5f, 0.25f, 1.0f, 1.0f};
    const Colour black{0, 0, 0, 1};
    struct Case
    {
        const char* name;
        std::int32_t style;
        bool lighting;
        Colour current, materialDiffuse, materialAmbient;
    };
    // White as current colour and black as material are the marked values, so the first two cases
    // expect no change there. Style 5 changes the current colour and turns lighting off but leaves
    // the material.
    const Case cases[] = {
        {"style 1 only blends", 1, true, white, black, black},
        {"style 21 only blends", 21, true, white, black, black},
        {"style 13 is lit with every term", 13, true, diffuse, diffuse, {0.2f, 0.2f, 0.2f, 1}},
        {"style 5 is unlit in the colour", 5, false, diffuse, black, black},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // OpenGL state carries over from case to case. Without a fresh start, the material set by
        // style 13 would still be there when style 5 expects black.
        MarkState();
        colour.ApplyMaterial(c.style);
        EXPECT_EQ(Integer(GL_BLEND_SRC), GL_ONE);
        EXPECT_EQ(Integer(GL_BLEND_DST), GL_ZERO);
        EXPECT_EQ(glIsEnabled(GL_LIGHTING) == GL_TRUE, c.lighting);
        EXPECT_EQ(CurrentColour(), c.current);
        EXPECT_EQ(Material(GL_DIFFUSE), c.materialDiffuse);
        EXPECT_EQ(Material(GL_AMBIENT), c.materialAmbient);
        if (c.style == 13) {
            EXPECT_EQ(Material(GL_SPECULAR), (Colour{1, 1, 1, 1}));
            EXPECT_EQ(Material(GL_EMISSION), (Colour{0.05f, 0.05f, 0.05f, 1}));
            GLfloat shininess = 0;
            glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
            EXPECT_EQ(shininess, 65);
        }
    }
}

TEST(CColorDefinition, TranslucentColourBlendsBySourceAlpha)
{
    COffscreenContext gl;
    CColorDefinition colour;
    // With an alpha of 0.5 the blend gives half the new colour plus half of what is already there.
    // An alpha of 1 gives the factors one and zero, as the test above expects.
    colour.SetColor(0.5f, 0.25f, 1.0f, 0.5f);
    MarkState();
    colour.ApplyMaterial(1);
    EXPECT_EQ(Integer(GL_BLEND_SRC), GL_SRC_ALPHA);
    EXPECT_EQ(Integer(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
}
