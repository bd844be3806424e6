/*
 * Checks how a system colour resolves its kind and index into red, green, blue and alpha, and what
 * survives saving and loading. The tests write packed colours into the registry settings with
 * PutColour, call UpdateColor or Load, and compare the four floats with an expected packed value
 * through Diffuse and Unpacked. A setting has to be written before the call that resolves it,
 * because the colour is taken at that moment.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "Core/ProgramSettings.h"
#include "Core/RegistryKeys.h"
#include "Support/FailureText.h"
#include "Support/LoadedEntities.h"
#include "Support/ScratchFolder.h"
#include "Tessellation/ColorDefinition.h"

namespace {
std::array<float, 4> Diffuse(const CColorDefinition& color)
{
    return {color.red, color.green, color.blue, color.alpha};
}

// Red is the lowest byte and alpha the highest, so 0xFF0000FF is opaque red and 0xFF00FF00 opaque
// green.
std::array<float, 4> Unpacked(std::uint32_t packed)
{
    return {static_cast<float>(packed & 0xFF) / 255.0f,
            static_cast<float>((packed >> 8) & 0xFF) / 255.0f,
            static_cast<float>((packed >> 16) & 0xFF) / 255.0f,
            static_cast<float>(packed >> 24) / 255.0f};
}

void PutColour(const char* name, std::uint32_t colour)
{
    // The cast keeps the bit pattern: 0x80102030 is stored as a negative number. A failed
    // assertion leaves only this helper, and the calling test runs on.
    ASSERT_TRUE(CRegistrySettings::Instance().WriteInt(RegistryKeys().colourOptions, name,
                                                       static_cast<std::int32_t>(colour)));
}
}  // namespace

TEST(CSystemColorDefinition, ConstructedKindKeepsItsColourToEightBits)
{
    CSystemColorDefinition color;
    EXPECT_EQ(color.kind, 0);
    EXPECT_EQ(color.index, -1);
    color.SetColor(0.5f, 0.25f, 1.0f, 0.999f);
    color.UpdateColor();
    // 127.5, 63.75, 255 and 254.7 truncate to whole bytes.
    EXPECT_EQ(Diffuse(color), Unpacked(0xFEFF3F7F));
    EXPECT_EQ(color.shininess, 65.0f);
}

TEST(CSystemColorDefinition, KindsTakeTheirSources)
{
    CSettingsSandbox sandbox;
    PutColour("Graphics Background", 0x80102030);
    struct Case
    {
        std::int32_t kind, index;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {2, -1, CProgramSettings::kSystemWindowText},
        {4, -1, 0x80102030},
        {5, -1, CProgramSettings::kDefaultFrontFace},
        {6, -1, CProgramSettings::kDefaultBackFace},
        // System colours carry no alpha.
        {7, 13, CProgramSettings::kSystemHighlight & 0x00FFFFFF},
        {7, 5, 0x00FFFFFF},
    };
    for (const Case& c : cases) {
        // Kind and index share one number in the trace: 7 with 13 shows as 713, and 2 with -1 as
        // 199.
        SCOPED_TRACE(c.kind * 100 + c.index);
        CSystemColorDefinition color;
        color.kind = c.kind;
        color.index = c.index;
        color.UpdateColor();
        EXPECT_EQ(Diffuse(color), Unpacked(c.expected));
    }
    // A number past the system's table keeps the colour it had.
    CSystemColorDefinition unknown;
    unknown.kind = CSystemColorDefinition::kSystemColor;
    unknown.index = 400;
    unknown.SetColor(0, 1, 0, 1);
    unknown.UpdateColor();
    EXPECT_EQ(Diffuse(unknown), Unpacked(0xFF00FF00));
}

TEST(CSystemColorDefinition, LoadTakesTheCurrentSettings)
{
    CSettingsSandbox sandbox;
    PutColour("Select", 0xFF0000FF);
    CSystemColorDefinition written;
    written.kind = CSystemColorDefinition::kSelection;
    // Red is resolved before saving, so the green expected after loading can only come from the
    // changed setting.
    written.UpdateColor();
    ASSERT_EQ(Diffuse(written), Unpacked(0xFF0000FF));
    CMemoryArchive archive;
    written.Save(archive);

    PutColour("Select", 0xFF00FF00);
    CEntityDatabase database;
    const CEntityKey key =
        LoadInto<CSystemColorDefinition>(database, kTypeSystemColorDefinition, archive);
    EXPECT_EQ(archive.BytesLeft(), 0u);
    CEntityHolderR<CSystemColorDefinition> read(&database, key);
    EXPECT_EQ(read->kind, CSystemColorDefinition::kSelection);
    EXPECT_EQ(read->index, -1);
    EXPECT_EQ(Diffuse(*read), Unpacked(0xFF00FF00));
    EXPECT_EQ(read->specular, (CColorDefinition::SColor{0, 0, 0, 1}));
    EXPECT_EQ(read->emission, (CColorDefinition::SColor{0, 0, 0, 1}));
    // Load leaves shininess at 0, unlike the 65 of a constructed colour after UpdateColor.
    EXPECT_EQ(read->shininess, 0.0f);

    CMemoryArchive newer;
    newer.WriteValue(std::int32_t{2});
    CSystemColorDefinition color;
    EXPECT_EQ(FailureText([&] { color.Load(newer); }),
              "This archive was created with a newer version of the software or is corrupt. "
              "Some or all of the archive has not been read.");
}
