/*
 * Tests the plan that edits the project settings: what it declares and how it is stored. The first
 * test takes the plan from the entity factory and compares its parameters with a table, and the
 * second saves a plan to a memory archive and loads it into another.
 */
#include <gtest/gtest.h>

#include "Database/DatabaseFactory.h"
#include "Support/ArchiveTexts.h"
#include "Support/FailureText.h"
#include "Support/TestEntities.h"
#include "plans/Framework/ProjectSettingsPlan.h"

TEST(CProjectSettingsPlan, DeclaresTheSettingsWithTheCurrentSettingsAsDefaults)
{
    const auto made = CDatabaseFactory::Instance().Create(kTypeProjectSettingsPlan);
    // A view into the object that "made" owns, null if the factory built another class.
    auto* plan = dynamic_cast<CProjectSettingsPlan*>(made.get());
    ASSERT_NE(plan, nullptr);
    struct Case
    {
        std::int32_t id;
        const char* text;
        const char* validation;
        std::int32_t unit;
    };
    // The directories form a chain: the toolsheet directory defaults to the tape directory, and
    // that one to the project directory. A new project directory therefore moves all three until
    // one of them is given its own text.
    const Case cases[] = {
        {kParamProjectDirectory, "GetProjectDirectory()", "true", kUnitFileText},
        {kParamProjectPrefix, "GetProjectPrefix()", "DDV_TextNotEmpty(ProjectPrefix())",
         kUnitPlain},
        {kParamProjectTapeDirectory, "ProjectDirectory()", "true", kUnitFileText},
        {kParamProjectToolsheetDirectory, "ProjectTapeDirectory()", "true", kUnitFileText},
        {kParamProjectNextTapeNumber, "GetProjectNextTapeNumber()",
         "DDV_MinInt(ProjectNextTapeNumber(), 1)", kUnitPlain},
        {kParamSparkGapValue, "SparkGap()", "true", kUnitDistance},
        {kParamProjectMaterialCuttingSpeed, "GetProjectMaterialCuttingSpeed()", "true",
         kUnitDistance},
        {kParamProjectUserVariablesComment, "UserVariablesComment()", "true", kUnitPlain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const CParameterDefinition* definition = plan->FindParameter(c.id);
        ASSERT_NE(definition, nullptr);
        EXPECT_EQ(definition->defaultText, c.text);
        EXPECT_EQ(definition->validationText, c.validation);
        EXPECT_EQ(definition->unitKind, c.unit);
    }
    // Tests one bit of the flags; the others may have any value.
    EXPECT_EQ(plan->FindParameter(kParamProjectUserVariablesName)->typeFlags & MACRO_FLAG_SINGLET,
              0u);
    EXPECT_EQ(plan->FindParameter(kParamStrategy)->defaultText, "\"Project Settings\"");
    EXPECT_TRUE(plan->Outputs().empty());
}

TEST(CProjectSettingsPlan, RecordIsVersionOneAndOtherVersionsAreRefused)
{
    CProjectSettingsPlan plan;
    plan.FindParameter(kParamProjectPrefix)->defaultText = "\"Job\"";
    CMemoryArchive written;
    plan.Save(written);
    ASSERT_GE(written.Bytes().size(), 4u);
    // The record starts with its version as four bytes, lowest first.
    EXPECT_EQ(std::vector<std::uint8_t>(written.Bytes().begin(), written.Bytes().begin() + 4),
              (std::vector<std::uint8_t>{1, 0, 0, 0}));
    CProjectSettingsPlan loaded;
    loaded.Load(written);
    EXPECT_EQ(loaded.FindParameter(kParamProjectPrefix)->defaultText, "\"Job\"");
    // Bytes left over would mean that Load and Save disagree about the fields.
    EXPECT_EQ(written.BytesLeft(), 0u);

    // Holds a version and nothing else, so the refusal must come before any field is read.
    CMemoryArchive newer;
    newer.WriteUInt32(2);
    EXPECT_EQ(FailureText([&] { CProjectSettingsPlan().Load(newer); }), kArchiveNewerVersionText);
}
