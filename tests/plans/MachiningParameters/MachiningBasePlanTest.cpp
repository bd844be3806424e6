/*
 * Checks how a machining plan is saved and loaded, including records of version 4, whose texts are
 * converted on reading. A test sets CurrentRecipe before it constructs a CRecipePlan, since the
 * plan takes its declarations from there, then writes a record and loads it into a fresh plan of
 * the same recipe. Parameter texts are compared rather than values, except where a plan in a
 * database is evaluated to show that the converted texts work together.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Database/MemoryArchive.h"
#include "MachiningPlanFixture.h"
#include "Support/ArchiveTexts.h"
#include "Support/FailureText.h"
#include "plans/Framework/PlanArchive.h"
#include "plans/MachiningParameters/CutterParameters.h"
#include "plans/MachiningParameters/ToolDataParameters.h"
#include "plans/MachiningParameters/ToolRotationParameters.h"

namespace {
using namespace MachParam;

// A plan with protected surfaces, trimming to them and the shaft profile
// limits of the current sets, whose radii are half the diameters.
PlanRecipe ShaftProfilePlan()
{
    return [](CPlanBase& plan) {
        plan.DeclareInput(ProtectedSurfaces, kInputDependent, kNoEntity, false, "Protected.");
        plan.DeclareParameter(EnableTrimToSurfaces, MachType::Bool, kUnitPlain, "false", "true",
                              "true", "Trim.", 0);
        plan.DeclareParameter(ShaftProfileEnable, MachType::Bool, kUnitPlain, "false", "true",
                              "true", "Shaft profile.", 0);
        plan.DeclareDistanceParameter(ShaftProfileMinShaftDiameter, 10, "true", "true", "Min.");
        plan.DeclareDistanceParameter(ShaftProfileMaxShaftDiameter, 100, "true", "true", "Max.");
        plan.DeclareParameter(ShaftProfileMinShaftRadius, MachType::Real, kUnitDistance,
                              "ShaftProfileMinShaftDiameter() / 2.0", "true", "true", "Min r.", 0);
        plan.DeclareParameter(ShaftProfileMaxShaftRadius, MachType::Real, kUnitDistance,
                              "ShaftProfileMaxShaftDiameter() / 2.0", "true", "true", "Max r.", 0);
    };
}

PlanRecipe ToolPlan()
{
    return [](CPlanBase& plan) {
        plan.DeclareInput(Surfaces, kInputDependent, kNoEntity, false, "Surfaces.");
        DeclareDefaultCutterParameters(plan, 5124, true);
        DeclareBoundaryToolRotationParameters(plan);
        DeclareDefaultToolDataParameters(plan, 5124);
    };
}

// Includes the id of each definition, so two plans compare equal when they declare the same
// parameters with the same texts.
std::map<std::int32_t, std::string> Texts(const CPlanBase& plan)
{
    std::map<std::int32_t, std::string> texts;
    for (const auto& [id, definition] : plan.Definitions())
        texts[id] = definition.defaultText;
    return texts;
}

// The record of an older machining plan: its version word, then the shared
// plan part of a plan of the recipe whose texts the edit changed.
template <class TEdit> void Record(CMemoryEntityArchive& archive, std::int32_t version, TEdit edit)
{
    // Takes its declarations from CurrentRecipe, which the caller must have set. The edit comes
    // before the writing, or the record would hold the plain defaults.
    CRecipePlan plan;
    edit(plan);
    // The version goes first and by hand, so a record of another version than the one Save writes
    // can be made.
    archive.WriteValue(version);
    WritePlanToArchive(archive, plan);
}

void SetText(CPlanBase& plan, std::int32_t id, const char* text)
{
    plan.FindParameter(id)->defaultText = text;
}
}  // namespace

TEST(CMachiningBasePlan, RoundTripKeepsEveryStoredText)
{
    SRecipeDatabase plans;
    CurrentRecipe() = ToolPlan();
    CRecipePlan plan;
    SetText(plan, ToolCutterDiameter, "12.5");
    SetText(plan, ToolARotation, "EvaluateA(ConstraintBoundaries(), 6833) + 15");
    SetText(plan, ToolHolderName, "\"H63\"");
    // The number need not name an entity: the test stores and reloads the key but does not follow
    // it.
    plan.Inputs()[0].key = 77;
    CMemoryEntityArchive archive;
    plan.Save(archive);
    ASSERT_GE(archive.Bytes().size(), 4u);
    // The record opens with version 5 as a 32-bit word, lowest byte first.
    EXPECT_EQ(std::vector<std::uint8_t>(archive.Bytes().begin(), archive.Bytes().begin() + 4),
              (std::vector<std::uint8_t>{0x05, 0x00, 0x00, 0x00}));

    // Starts with the recipe's defaults, so the edited texts can match only if they came out of
    // the archive.
    CRecipePlan loaded;
    loaded.Load(archive);
    EXPECT_EQ(Texts(loaded), Texts(plan));
    EXPECT_EQ(loaded.Inputs()[0].key, 77u);
    // A remainder would mean that Load reads less than Save wrote.
    EXPECT_EQ(archive.BytesLeft(), 0u);
}

TEST(CMachiningBasePlan, VersionFourTurnsStoredRadiiIntoDiameters)
{
    SRecipeDatabase plans;
    CurrentRecipe() = ShaftProfilePlan();
    CMemoryEntityArchive archive;
    Record(archive, 4, [](CPlanBase& plan) {
        SetText(plan, ShaftProfileMinShaftRadius, "3");
        SetText(plan, EnableTrimToSurfaces, "true");
    });
    // Loaded into a plan in the database, because the converted texts are evaluated further down.
    const CEntityKey key = plans.Make(ShaftProfilePlan());
    plans.Edit(key, [&](CPlanBase& plan) { plan.Load(archive); });

    plans.Edit(key, [&](CPlanBase& plan) {
        // The stored radius text is put in brackets and doubled, so a text such as "a + b" would
        // be doubled as a whole. The radius then goes back to half the diameter, which leaves one
        // of the two to hold the number.
        EXPECT_EQ(plan.FindParameter(ShaftProfileMinShaftDiameter)->defaultText, "2.0 * (3)");
        EXPECT_EQ(plan.FindParameter(ShaftProfileMinShaftRadius)->defaultText,
                  "ShaftProfileMinShaftDiameter() / 2.0");
        // The maximum was never stored: it keeps its defaults, which do not
        // refer to each other.
        EXPECT_EQ(plan.FindParameter(ShaftProfileMaxShaftDiameter)->defaultText, "100");
        EXPECT_EQ(plan.FindParameter(ShaftProfileMaxShaftRadius)->defaultText,
                  "ShaftProfileMaxShaftDiameter() / 2.0");
        // The record says "true", but for a plan with a protected surfaces input the stored text
        // gives way to this question about the input.
        EXPECT_EQ(plan.FindParameter(EnableTrimToSurfaces)->defaultText,
                  "!IsNullKey(ProtectedSurfaces())")
            << "whatever was stored";
    });
    // Traced through both texts: 2.0 * (3) is 6, and half of it gives back the stored 3. The
    // maximum stays at 100, hence 50.
    EXPECT_EQ(plans.Real(key, ShaftProfileMinShaftDiameter), 6);
    EXPECT_EQ(plans.Real(key, ShaftProfileMinShaftRadius), 3);
    EXPECT_EQ(plans.Real(key, ShaftProfileMaxShaftRadius), 50);
    EXPECT_FALSE(plans.Bool(key, EnableTrimToSurfaces)) << "no protected surfaces";
}

TEST(CMachiningBasePlan, VersionFourLeavesRadiiTheFileCouldNotGive)
{
    SRecipeDatabase plans;
    CurrentRecipe() = ShaftProfilePlan();
    // A text of more than one expression is dropped on reading: the radius
    // keeps its default and no diameter is made of it.
    CMemoryEntityArchive archive;
    Record(archive, 4, [](CPlanBase& plan) {
        // Put between brackets unchecked, this would become 2.0 * (1) + (2), which is a
        // well-formed expression with the value 4.
        SetText(plan, ShaftProfileMinShaftRadius, "1) + (2");
        SetText(plan, ShaftProfileMaxShaftRadius, "40");
    });
    CRecipePlan plan;
    plan.Load(archive);
    EXPECT_EQ(plan.FindParameter(ShaftProfileMinShaftDiameter)->defaultText, "10");
    EXPECT_EQ(plan.FindParameter(ShaftProfileMinShaftRadius)->defaultText,
              "ShaftProfileMinShaftDiameter() / 2.0");
    // The minimum's dropped text does not hold up the maximum, which is converted on its own.
    EXPECT_EQ(plan.FindParameter(ShaftProfileMaxShaftDiameter)->defaultText, "2.0 * (40)");
    EXPECT_EQ(plan.FindParameter(ShaftProfileMaxShaftRadius)->defaultText,
              "ShaftProfileMaxShaftDiameter() / 2.0");
}

TEST(CMachiningBasePlan, VersionFourOfOtherKindsReadsAsVersionFive)
{
    SRecipeDatabase plans;
    // Trimming without a protected surfaces input keeps its stored text.
    const PlanRecipe recipe = [](CPlanBase& plan) {
        // Adds the trim flag to a plan that has neither a protected surfaces input nor shaft
        // profile radii, so nothing in it meets the conditions for conversion.
        ToolPlan()(plan);
        plan.DeclareParameter(EnableTrimToSurfaces, MachType::Bool, kUnitPlain, "false", "true",
                              "true", "Trim.", 0);
    };
    CurrentRecipe() = recipe;
    CRecipePlan saved;
    SetText(saved, ToolCutterDiameter, "8");
    SetText(saved, EnableTrimToSurfaces, "true");
    CMemoryEntityArchive archive;
    // The edits have to match those made to the saved plan above, which stands for the expected
    // result.
    Record(archive, 4, [&](CPlanBase& plan) {
        SetText(plan, ToolCutterDiameter, "8");
        SetText(plan, EnableTrimToSurfaces, "true");
    });
    CRecipePlan loaded;
    loaded.Load(archive);
    EXPECT_EQ(Texts(loaded), Texts(saved));
}

TEST(CMachiningBasePlan, OtherVersionsFailBeforeThePlanPart)
{
    SRecipeDatabase plans;
    CurrentRecipe() = ToolPlan();
    // 3 and 6 are the nearest neighbours of the two versions that load. Older and newer numbers
    // fail with the same text.
    for (const std::int32_t version : {3, 6, 0, -1}) {
        SCOPED_TRACE(version);
        CMemoryEntityArchive archive;
        Record(archive, version, [](CPlanBase& plan) { SetText(plan, ToolCutterDiameter, "8"); });
        // The version word takes 4 bytes, and the rest is the plan part. Finding it unread shows
        // that Load stopped right after the version.
        const std::uint64_t planPart = archive.Bytes().size() - 4;
        CRecipePlan plan;
        // Taken before the failed load, to show that the plan's texts are left as declared.
        const auto declared = Texts(plan);
        EXPECT_EQ(FailureText([&] { plan.Load(archive); }), kArchiveNewerVersionText);
        EXPECT_EQ(archive.BytesLeft(), planPart) << "nothing of the plan part is read";
        EXPECT_EQ(Texts(plan), declared);
    }
}

TEST(CMachiningBasePlan, IsTheClassOfItsTypeNumber)
{
    const std::unique_ptr<CEntityBase> entity = CDatabaseFactory::Instance().Create(5128);
    // A cast from a null pointer is null too, so this also catches a factory that makes nothing.
    // The static cast at the end relies on it.
    ASSERT_NE(dynamic_cast<CMachiningBasePlan*>(entity.get()), nullptr);
    CMemoryEntityArchive archive;
    entity->Save(archive);
    CMachiningBasePlan loaded;
    loaded.Load(archive);
    EXPECT_EQ(Texts(loaded), Texts(static_cast<CMachiningBasePlan&>(*entity)));
}
