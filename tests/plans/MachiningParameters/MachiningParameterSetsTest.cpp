/*
 * Builds a plan of each machining kind in the table, then reads the parameter texts it declares
 * and reduces them to short group words that must match the row for that kind. The remaining tests
 * check exact texts, evaluated enable conditions, the names behind id constants, and the effect of
 * the settings files. Plans are made through SRecipeDatabase::Make and read through an entity
 * holder, and the classifier keeps only a reference to the plan, so the holder has to stay alive
 * while it is used. Settings matter when a plan is made, so the settings test writes its files
 * before it makes the plan they should affect.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <set>
#include <string>

#include "GroupPlanFixture.h"
#include "Core/NumberText.h"
#include "Support/ScratchFolder.h"
#include "plans/Framework/ParameterFactory.h"

using namespace MachParam;

namespace {
// One kind of the set's table and the groups its steps give it.
struct SKindRow
{
    std::int32_t kind;
    // The words in this and the following text columns are compared with the strings that
    // SDeclared returns, so a new word needs the same spelling in the row and in the matching
    // method.
    const char* trim;      // own, link, none
    const char* steps;     // own, area, inh
    // Stepover() can also return "unknown", which no row uses, so a plan whose stepover texts fit
    // no pattern fails its row.
    const char* stepover;  // raster, pattern, zlevel, const, inhover, inhdown, zero, restfinish,
                           // inhboth, constlink, imported, importedlink, none
    const char* rest;      // own, inhall, inhswitch, off
    // "theory" means that PencilCellResolution is declared without
    // PencilBiTangentMaxNormalChangeThreshold; the presence of the threshold makes it "own".
    const char* pencil;    // own, theory, none
    // s smoothing, p shaft profile, w weave resolution, f fibre offsets,
    // a area detection, b flat bulge, z Z-level profile, v anti-vibration
    const char* groups;
};

// Transcribed from the steps of the parameter set, kind by kind.
const SKindRow kKindRows[] = {
    {5124, "own", "own", "raster", "own", "none", "sp"},
    {5130, "none", "area", "none", "off", "none", "wfa"},
    {5132, "own", "own", "const", "own", "none", "pwf"},
    {5133, "own", "inh", "const", "inhall", "none", "pwf"},
    {5134, "own", "inh", "none", "off", "none", "p"},
    {5135, "own", "own", "none", "own", "own", "p"},
    {5136, "none", "area", "none", "off", "none", "wfa"},
    {5138, "own", "own", "none", "own", "none", "sp"},
    {5142, "own", "inh", "none", "off", "none", "p"},
    {5143, "own", "own", "pattern", "own", "none", "sp"},
    {5144, "own", "own", "pattern", "own", "none", "sp"},
    {5151, "own", "inh", "none", "off", "none", "pw"},
    {5170, "none", "area", "none", "off", "theory", "wfab"},
    {5171, "own", "own", "pattern", "own", "none", "sp"},
    {5172, "none", "area", "none", "off", "none", "wfab"},
    {5173, "own", "own", "zlevel", "off", "none", "pwzv"},
    {5174, "own", "own", "zlevel", "own", "none", "pwz"},
    {5177, "none", "own", "none", "off", "own", "b"},
    {5178, "own", "own", "zlevel", "off", "none", "pwzv"},
    {5179, "own", "inh", "none", "off", "none", "p"},
    {5189, "own", "own", "const", "off", "none", "pwf"},
    {5207, "own", "inh", "none", "off", "none", "p"},
    {5209, "own", "inh", "none", "off", "none", "pw"},
    {5216, "own", "own", "zlevel", "off", "none", "pwzv"},
    {5222, "own", "own", "none", "off", "none", "pw"},
    {5231, "own", "own", "none", "off", "none", "p"},
    {5233, "own", "own", "none", "off", "none", "p"},
    {5235, "own", "own", "none", "off", "none", "p"},
    {5236, "own", "own", "imported", "off", "none", "p"},
    {5240, "own", "own", "zlevel", "off", "none", "pwzv"},
    {5242, "own", "inh", "none", "off", "none", "p"},
    {5245, "own", "own", "none", "off", "none", "p"},
    {5248, "own", "own", "restfinish", "off", "own", "p"},
    {5251, "own", "own", "none", "off", "none", "p"},
    {5148, "link", "inh", "inhdown", "inhswitch", "none", "p"},
    {5149, "link", "inh", "inhdown", "off", "none", "p"},
    {5152, "link", "inh", "constlink", "inhswitch", "none", "p"},
    {5163, "link", "inh", "inhover", "inhswitch", "none", "p"},
    {5164, "link", "inh", "inhover", "inhswitch", "none", "p"},
    {5165, "link", "inh", "inhover", "inhswitch", "none", "p"},
    {5166, "link", "inh", "zero", "inhswitch", "none", "p"},
    {5167, "link", "inh", "inhover", "inhswitch", "none", "p"},
    {5186, "link", "inh", "zero", "inhswitch", "none", "p"},
    {5196, "link", "inh", "zero", "off", "none", "p"},
    {5215, "link", "inh", "zero", "off", "none", "p"},
    {5217, "link", "inh", "inhdown", "off", "none", "p"},
    {5223, "link", "inh", "zero", "off", "none", "p"},
    {5232, "link", "inh", "zero", "off", "none", "p"},
    {5237, "link", "inh", "importedlink", "off", "none", "p"},
    {5241, "link", "inh", "inhboth", "off", "none", "p"},
    {5252, "link", "inh", "inhboth", "off", "none", "p"},
};

// The texts of one plan's definitions, read where they are declared.
struct SDeclared
{
    // Held by reference: the entity holder that supplies the plan must outlive this object.
    const CPlanBase& plan;

    bool Has(std::int32_t id) const { return plan.FindParameter(id) != nullptr; }
    std::string Default(std::int32_t id) const
    {
        const CParameterDefinition* d = plan.FindParameter(id);
        return d ? std::string(d->defaultText) : std::string("<none>");
    }
    // Same convention as Default(), but for the text that decides whether the parameter is
    // enabled.
    std::string Enabled(std::int32_t id) const
    {
        const CParameterDefinition* d = plan.FindParameter(id);
        return d ? std::string(d->enabledText) : std::string("<none>");
    }

    std::string Trim() const
    {
        // Tested first, so a plan that declares both trim parameters counts as "own"; "link" means
        // the Z range switch exists without the boundary thickness.
        if (Has(TrimBoundaryThickness))
            return "own";
        return Has(EnableTrimToZRange) ? "link" : "none";
    }
    std::string Steps() const
    {
        // Inherited steps are recognised by a substring, so EvaluateR and similar calls match too,
        // whatever their arguments.
        if (Default(StepMachTolerance).find("Evaluate") != std::string::npos)
            return "inh";
        // Only the exact text "30" means "area". Everything else falls through to "own", including
        // a plan that declares neither parameter.
        return Default(StepMaxNormalChange) == "30" ? "area" : "own";
    }
    // Tests run from the most telling evidence to the least: first parameters whose mere presence
    // marks a group, then the stepover and stepdown texts. Moving a text test above a presence
    // test could change the word for a plan that satisfies both.
    std::string Stepover() const
    {
        const std::string over = Default(MachStepover), down = Default(Stepdown);
        if (Has(StackedPasses))
            return "raster";
        // The two negated tests keep plans with MinOffset or MachConstStepover2D out of "pattern",
        // even if their stepover also calls GetDroppedPassesStepOver; such plans go on to the
        // tests below.
        if (Has(CuspHeightTarget) && !Has(MinOffset) && !Has(MachConstStepover2D) &&
            over.find("GetDroppedPassesStepOver") != std::string::npos)
            return "pattern";
        if (Has(AdaptiveStepdown))
            return "zlevel";
        if (Has(MachConstStepover2D))
            return "const";
        // These two texts are compared whole, so a change of spacing or of the id in the declared
        // default stops the match.
        const std::string fromPassesOver = "EvaluateR(MachiningPasses(), 6873)";
        const std::string fromPassesDown = "EvaluateR(MachiningPasses(), 6874)";
        // This test, the next two and "inhboth" each look at a pair of texts. The pairs exclude
        // one another: an inherited stepover with stepdown "0" is "inhover", while the same
        // stepover with an inherited stepdown is "inhboth".
        if (over == fromPassesOver && down == "0")
            return "inhover";
        if (over == "0" && down == fromPassesDown)
            return "inhdown";
        if (over == "0" && down == "0")
            return "zero";
        if (over == "ToolCutterDiameter() * 0.1")
            return "restfinish";
        if (over == fromPassesOver && down == fromPassesDown)
            return "inhboth";
        if (over == "MachConstStepoverHorizontal()")
            return "constlink";
        if (down == "-1")
            return "imported";
        if (down.find("ApproximateStepDown(") != std::string::npos)
            return "importedlink";
        // The condition groups as (Has || Has) ? ... : .... "none" is thus kept for plans that
        // declare neither parameter, and one declared with an unexpected text shows up as
        // "unknown".
        return Has(MachStepover) || Has(Stepdown) ? "unknown" : "none";
    }
    std::string Rest() const
    {
        const std::string allowed = Default(RestPassesAllowed);
        // Searching backwards from position 0 is a starts-with test. The call must open the text;
        // "!EvaluateB(...)" would not count as inherited. The corner radius then separates a fully
        // inherited rest group from an inherited switch alone.
        if (allowed.rfind("EvaluateB(", 0) == 0)
            return Has(RestReferenceToolCornerRadius) ? "inhall" : "inhswitch";
        if (allowed == "true" && Has(RestReferenceToolCornerRadius))
            return "own";
        // "off" requires the whole group to be shut: both defaults false, the enable condition
        // false as well, and no reference tool radius. If one of these differs, the result is
        // "unknown" and the row fails.
        if (allowed == "false" && Default(RestPassesEnable) == "false" &&
            Enabled(RestPassesEnable) == "false" && !Has(RestReferenceToolCornerRadius))
            return "off";
        return "unknown";
    }
    std::string Pencil() const
    {
        if (Has(PencilBiTangentMaxNormalChangeThreshold))
            return "own";
        return Has(PencilCellResolution) ? "theory" : "none";
    }
    // Builds one letter for each marker parameter present. A letter vouches for its marker only,
    // not for the other parameters of that group.
    std::string Groups() const
    {
        std::string groups;
        // The order of this list fixes the order of the letters in the table. A plan with
        // ShaftProfileEnable, MachWeaveResolution, WeaveFlatTip and AntiVibration gives "pwzv", so
        // a row spelled "pwvz" would fail.
        const struct
        {
            char letter;
            std::int32_t id;
        } markers[] = {{'s', PosSmoothTol},
                       {'p', ShaftProfileEnable},
                       {'w', MachWeaveResolution},
                       {'f', MachFibreOffsetEndpointTolerance},
                       {'a', MachFibreEndpointTolerance},
                       {'b', FlatBulgeFac},
                       {'z', WeaveFlatTip},
                       {'v', AntiVibration}};
        for (const auto& m : markers)
            if (Has(m.id))
                groups += m.letter;
        return groups;
    }
};

// The names of the parameters that a text calls without arguments.
std::set<std::string> CalledNames(const std::string& text)
{
    // A set, so a name called several times in one text is reported once. For
    // "EvaluateB(MachiningPasses(), 7729)" the result is just MachiningPasses, because EvaluateB
    // is followed by an argument and not by "()".
    std::set<std::string> names;
    for (std::size_t i = 0; i < text.size();) {
        // The cast is needed because std::isalpha has undefined behaviour for negative char
        // values. A name starts at a letter; digits and underscores count only after that.
        if (!std::isalpha(static_cast<unsigned char>(text[i]))) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() &&
               (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_'))
            ++end;
        // When the name ends the text, end equals the size; compare accepts that position and sees
        // an empty piece, so nothing is inserted. A space before the parentheses also prevents a
        // match.
        if (text.compare(end, 2, "()") == 0)
            names.insert(text.substr(i, end - i));
        // Resumes after the whole name, so its tail is not scanned as another name. As text[i] was
        // a letter, end is at least i + 1 and the loop moves forward.
        i = end;
    }
    return names;
}
}  // namespace

TEST(MachiningParameterSets, EachKindGetsTheGroupsOfItsSteps)
{
    SRecipeDatabase plans;
    for (const SKindRow& row : kKindRows) {
        // Adds the kind to the failure messages of this pass, since the assertions below show only
        // the differing words.
        SCOPED_TRACE(row.kind);
        // MachNullParameter here means that the kind has no source plan, which turns the
        // expectations on inherited defaults around.
        const std::int32_t source = SourceOfKind(row.kind);
        const CEntityKey key = plans.Make(Driven(row.kind));
        CEntityHolderR<CPlanBase> plan(&plans.database, key);
        const SDeclared d{*plan};
        EXPECT_EQ(d.Trim(), row.trim);
        EXPECT_EQ(d.Steps(), row.steps);
        EXPECT_EQ(d.Stepover(), row.stepover);
        EXPECT_EQ(d.Rest(), row.rest);
        EXPECT_EQ(d.Pencil(), row.pencil);
        EXPECT_EQ(d.Groups(), row.groups);
        // The cutter, the thinning and the Z range follow the source plan.
        const std::string from = source == MachNullParameter
                                     ? std::string("<no source>")
                                     : std::string(MakeParameterCall(source)) + ", ";
        // Compares two booleans, so one line serves both cases: a kind with a source must have the
        // source call followed by a further argument in its default, and a kind without one must
        // not contain the search text.
        EXPECT_EQ(d.Default(ToolCutterDiameter).find(from) != std::string::npos,
                  source != MachNullParameter);
        EXPECT_EQ(d.Default(ThinCurveTolerance).find(from) != std::string::npos,
                  source != MachNullParameter);
        EXPECT_EQ(d.Default(ThinArcEnable), IsZLevelKind(row.kind) ? "true" : "false");
        EXPECT_TRUE(d.Has(ToolpathAnalyse));
        EXPECT_TRUE(d.Has(CutterMagnitude));
        // These four kinds are exactly the rows whose pencil word is "own" or "theory", so the
        // parameter comes with either pencil group.
        EXPECT_EQ(d.Has(PencilBiTangentMaxNormalChange),
                  KindIn(row.kind, {5135, 5170, 5177, 5248}));
    }
}

TEST(MachiningParameterSets, RasterAndRasterLinkingInDetail)
{
    SRecipeDatabase plans;
    const CEntityKey raster = plans.Make(Driven(kTypeRasterPassesPlan));
    {
        // The inner block ends the holder's lifetime early and lets the names plan and d be used
        // again for the linking plan below.
        CEntityHolderR<CPlanBase> plan(&plans.database, raster);
        const SDeclared d{*plan};
        EXPECT_EQ(d.Default(PosSmoothEnabled), "PosSmoothTol() > 0.0");
        // The raster plan's cutter diameter is not evaluated from another plan, in contrast to the
        // linking plan checked further down.
        EXPECT_EQ(d.Default(ToolCutterDiameter).find("Evaluate"), std::string::npos);
        EXPECT_NE(d.Default(ToolARotation).find("ConstraintBoundaries()"), std::string::npos);
        // Rest passes can be enabled only while StackedPasses is false.
        EXPECT_EQ(d.Enabled(RestPassesEnable), "!StackedPasses()");
        EXPECT_EQ(d.Default(MachBoundaryArcTolerance), "-1");
        EXPECT_EQ(d.Default(Extents), "GetExtentsEx(GetPlanOutputByIndex(Surfaces(), 0), "
                                      "ToolARotation(), ToolBRotation(), ToolCRotation())");
        // Markers of groups that raster must not receive; the id is printed because the loop would
        // otherwise hide which one was declared.
        for (const std::int32_t id :
             {MachWeaveResolution, PencilCellResolution, WeaveFlatTip, AntiVibration, MinOffset})
            EXPECT_FALSE(d.Has(id)) << id;
    }
    const CEntityKey contact = plans.Make(Driven(kTypeDetectContactAreasPlan));
    {
        CEntityHolderR<CPlanBase> plan(&plans.database, contact);
        // Compared with raster, the extents here take a list that adds the protected surfaces to
        // the machined ones. The temporary SDeclared lasts until the end of the statement, and
        // Default() returns its own string.
        EXPECT_EQ(SDeclared{*plan}.Default(Extents),
                  "GetExtentsEx([e: GetPlanOutputByIndex(Surfaces(), 0), "
                  "GetPlanOutputByIndex(ProtectedSurfaces(), 0)], ToolARotation(), "
                  "ToolBRotation(), ToolCRotation())");
    }
    const CEntityKey linking = plans.Make(Driven(kTypeRasterLinkingPlan));
    CEntityHolderR<CPlanBase> plan(&plans.database, linking);
    const SDeclared d{*plan};
    // Each of these defaults must pass MachiningPasses() as an argument with another one after it,
    // which is how a linking plan takes values from the passes it links.
    for (const std::int32_t id : {ToolCutterDiameter, ToolARotation, ToolCRotation, PosZLo,
                                  StepMachTolerance, ThinCurveTolerance, MachStepover})
        EXPECT_NE(d.Default(id).find("MachiningPasses(), "), std::string::npos) << id;
    EXPECT_EQ(d.Default(RestPassesAllowed), "EvaluateB(MachiningPasses(), 7729)");
    EXPECT_EQ(d.Enabled(RestPassesEnable), "RestPassesAllowed()");
    // The trim switches are declared on the linking plan itself and start switched off, not
    // inherited from the passes.
    for (const std::int32_t id : {EnableTrimToZRange, EnableTrimToSurfaces,
                                  TrimToSurfaceSimultanious, EnableTrimToBoundaries})
        EXPECT_EQ(d.Default(id), "false") << id;
    EXPECT_TRUE(d.Has(ShaftProfileEnable));
    EXPECT_TRUE(d.Has(ToolLibraryToolHolderID));
}

TEST(MachiningParameterSets, WaterlinePlusPencilTakesTheTheoreticalRestSet)
{
    SRecipeDatabase plans;
    const CEntityKey both = plans.Make(Driven(kTypeWaterlinePlusParallelPencilPassesPlan));
    const CEntityKey theoretical = plans.Make(Driven(kTypeDetectTheoreticalRestAreasPlan));
    CEntityHolderR<CPlanBase> a(&plans.database, both);
    CEntityHolderR<CPlanBase> b(&plans.database, theoretical);
    // The loop below walks only the ids of b, so this size check is what catches a parameter that
    // a has in addition.
    ASSERT_EQ(a->Definitions().size(), b->Definitions().size());
    for (const auto& [id, definition] : b->Definitions()) {
        const CParameterDefinition* other = a->FindParameter(id);
        // Must be an ASSERT, because the pointer is dereferenced on the following lines.
        ASSERT_NE(other, nullptr) << id;
        EXPECT_EQ(other->defaultText, definition.defaultText) << id;
        EXPECT_EQ(other->validationText, definition.validationText) << id;
    }
    // Reading one of the plans is enough here, since the loop has already required equal default
    // texts in both.
    const SDeclared d{*a};
    EXPECT_EQ(d.Default(FlatBulgeFac), "0.01");
    EXPECT_EQ(d.Default(PencilBiTangentMaxNormalChange), "15");
    EXPECT_EQ(d.Default(PencilBiTangentMinHorizontalChange), "0.02");
    // The stepforward is a third of the cutter magnitude, capped at 0.5: a magnitude of 0.9 gives
    // 0.3, while 1.5 and above give 0.5.
    EXPECT_EQ(d.Default(PencilBiTangentMaxVerticalStepforward), "min(CutterMagnitude() / 3, 0.5)");
}

TEST(MachiningParameterSets, ConstructorDeclarationsComeFirst)
{
    SRecipeDatabase plans;
    const CEntityKey raster = plans.Make([](CPlanBase& plan) {
        // Tolerance is declared before the steps of the kind run on the same plan. The check after
        // it requires that 0.005 survives them, so the first declaration of an id wins.
        plan.DeclareDistanceParameter(Tolerance, 0.005, "true", "true", "Own tolerance.");
        Driven(kTypeRasterPassesPlan)(plan);
    });
    EXPECT_EQ(plans.Real(raster, Tolerance), 0.005);

    // Rest finishing machines by stepover or by stepdown, never both.
    for (const int areas : {1, 2}) {
        // A new plan for each value, so the text set in one pass cannot affect the next.
        const CEntityKey rest = plans.Make(Driven(kTypeRestFinishingPassesPlan));
        plans.SetText(rest, RestAreasToMachine, FormatInt(areas));
        EvaPlan evaluator(plans.database, rest, EvaPlan::SInteractive{});
        for (const std::int32_t id : {MachStepover, Stepdown}) {
            bool enabled = false;
            // Evaluation has to succeed before the value is judged: enabled starts as false, so a
            // failed evaluation would look like a correct result wherever false is expected.
            ASSERT_TRUE(evaluator.EvaluateBoolFunction(
                evaluator.FindDefinition(id).GetEnabledName(), enabled));
            // With 2 the stepover is enabled and the stepdown is not; with 1 it is the reverse.
            // For areas 1 and Stepdown both comparisons are false, so the expected value is true.
            EXPECT_EQ(enabled, (id == MachStepover) == (areas == 2)) << areas << " " << id;
        }
    }
}

// A mistyped id is dropped without a trace, so every id constant must carry
// its own name, and every parameter a text calls must be declared.
TEST(MachiningParameterSets, NoIdIsDroppedAndEveryCalledParameterIsDeclared)
{
    const auto& factory = *CParameterFactory::Instance();
    const struct
    {
        std::int32_t id;
        // Filled by #name from the same token as the id, so constant and expected name cannot
        // drift apart. Odd spellings such as FullwidthCutResolutionRactor are therefore required
        // from the factory letter for letter.
        const char* name;
    } spellings[] = {
#define KAVREL_ID(name) {name, #name}
        KAVREL_ID(TrimToSurfaceSimultanious),
        KAVREL_ID(FullwidthCutResolutionRactor),
        KAVREL_ID(PencilBiTangentMaxVerticalStepforward),
        KAVREL_ID(CutterMagnitude),
        KAVREL_ID(ThickenedShaftRadius),
        KAVREL_ID(PosSmoothEnabled),
        KAVREL_ID(SurfaceBoxWidth),
        KAVREL_ID(MachBoundaryArcTolerance),
        KAVREL_ID(HaveBoundarySelected),
        KAVREL_ID(MachTrimZTolerance),
        KAVREL_ID(MachWeaveResolution),
        KAVREL_ID(RestPassesAllowed),
        KAVREL_ID(RestPassesEnable),
        KAVREL_ID(FlatBulgeFac),
        KAVREL_ID(PencilCellResolution),
        KAVREL_ID(PencilBigCellResolution),
        KAVREL_ID(PencilBiTangentMaxNormalChange),
        KAVREL_ID(PencilBiTangentMaxContactPointChordChange),
        KAVREL_ID(PencilBiTangentMaxNormalChangeThreshold),
        KAVREL_ID(PencilBiTangentMaxContactPointChordChangeThreshold),
        KAVREL_ID(PencilBiTangentMinHorizontalChange),
        KAVREL_ID(ToolpathAnalyse),
        KAVREL_ID(RestAreasToMachine),
        KAVREL_ID(FlatSensitivityAngle),
        KAVREL_ID(MinContactPointSlotLimit),
        KAVREL_ID(FilletEpsilonInterior),
        KAVREL_ID(ConstraintSurfaceThicknessRaiseFactor),
        KAVREL_ID(BoundaryOffsetContactEnable),
        KAVREL_ID(PencilOverthickness),
        KAVREL_ID(MinFragLength),
        KAVREL_ID(ProfileSmoothing),
        KAVREL_ID(ProfileUndercutTOLxyzSafetyFactor),
        KAVREL_ID(ProfileSmoothingMinRadius),
        KAVREL_ID(CoreRoughAdaptPassesToBoundary),
        KAVREL_ID(CoreRoughingTrimOffset),
        KAVREL_ID(HorizontalZEpsilonTolerance),
        KAVREL_ID(MachHorzAreaPassOutToIn),
        KAVREL_ID(ToolpathInterpolationArcTolerance),
        KAVREL_ID(StockModelMaxNormalChange),
        KAVREL_ID(StockModelMinZStep),
        KAVREL_ID(StockModelMaxZStep),
        KAVREL_ID(BoundaryExtents),
        KAVREL_ID(RadialFocalPointX),
        KAVREL_ID(RadialFocalPointY),
        KAVREL_ID(RadialCloseRad),
        KAVREL_ID(RadialFarRad),
        KAVREL_ID(MorphSurfaces1),
        KAVREL_ID(MorphSurfaces2),
        KAVREL_ID(MorphSurfaces3),
        KAVREL_ID(MachConstLimitOffsets),
        KAVREL_ID(MachCellSubdivisionLimit),
        KAVREL_ID(RestReferenceToolOverThickness),
        KAVREL_ID(AntiVibrationStepin),
        KAVREL_ID(AntiVibrationStepup),
        KAVREL_ID(ProfileSmoothingCornerOffsetTolerance),
        KAVREL_ID(VorProfileFlatRad),
#undef KAVREL_ID
    };
    for (const auto& s : spellings)
        EXPECT_EQ(std::string(factory.GetName(s.id)), s.name) << s.id;

    // Separates parameters from other functions: a called name that is not in this set is not
    // required to be declared.
    std::set<std::string> parameterNames;
    for (const SParameterName& row : ParameterNameRows())
        parameterNames.insert(row.name);
    SRecipeDatabase plans;
    for (const SKindRow& row : kKindRows) {
        SCOPED_TRACE(row.kind);
        const CEntityKey key = plans.Make(Driven(row.kind));
        CEntityHolderR<CPlanBase> plan(&plans.database, key);
        for (const auto& [id, definition] : plan->Definitions()) {
            // Names are gathered from all three texts of a definition, so a parameter used only in
            // a validation or an enable condition must be declared as well.
            std::set<std::string> called = CalledNames(definition.defaultText);
            called.merge(CalledNames(definition.validationText));
            called.merge(CalledNames(definition.enabledText));
            for (const std::string& name : called)
                if (parameterNames.count(name)) {
                    // The lookup is made on the same plan, not on the factory: a name the factory
                    // knows still fails if this kind does not declare it.
                    EXPECT_TRUE(plan->FindParameterIdByName(name.c_str()).has_value())
                        << name << " called by " << factory.GetName(id);
                }
        }
    }
}

// Writes settings files into a sandbox folder. GoogleTest creates a new fixture object for each
// test, so each one starts with its own sandbox object.
class MachiningParameterSettings : public ::testing::Test
{
protected:
    // The hive is the name of a subfolder, "user" or "machine", and values are complete lines
    // placed under one fixed section. With an empty string only the section header is written, so
    // the hive sets no value.
    void Write(const char* hive, const std::string& values)
    {
        const std::string folder = m_sandbox.Folder() / hive;
        // Does nothing if the folder already exists, which allows the same hive to be written
        // repeatedly in one test.
        std::filesystem::create_directories(folder);
        WriteWholeFile(folder + "/settings",
                       "[SOFTWARE\\VLD\\Kavrel\\kernel\\9\\Settings]\n" + values);
    }

    static std::string Dword(const char* name, int value)
    {
        // Seven zeros plus the value make the eight digits of a dword, so the value must be a
        // single digit from 0 to 9. A value of 1 gives dword:00000001.
        return std::string("\"") + name + "\"=dword:0000000" + std::to_string(value) + "\n";
    }

    CSettingsSandbox m_sandbox;
};

TEST_F(MachiningParameterSettings, RestrainAndRememberFromTheSettingsFiles)
{
    SRecipeDatabase plans;
    // Validity is asked for after a negative thickness is entered, so the result tells whether the
    // plan restrains negative values.
    const auto thicknessValid = [&](CEntityKey plan) {
        plans.SetText(plan, ToolThickness, "-5");
        return plans.Valid(plan, ToolThickness);
    };
    // Made before any settings file is written, so it shows the built-in behaviour: negative
    // thickness is refused and both Z limits carry flag 1.
    const CEntityKey unset = plans.Make(Driven(kTypeRasterPassesPlan));
    EXPECT_FALSE(thicknessValid(unset));
    {
        CEntityHolderR<CPlanBase> plan(&plans.database, unset);
        EXPECT_EQ(plan->FindParameter(PosZLo)->flag, 1);
        EXPECT_EQ(plan->FindParameter(PosZHi)->flag, 1);
    }

    Write("user", Dword("RestrainNegativeThickness", 0) + Dword("RememberZMinMax", 1));
    // A new plan is needed, because the written values do not reach plans that already exist.
    const CEntityKey free = plans.Make(Driven(kTypeRasterPassesPlan));
    EXPECT_TRUE(thicknessValid(free));
    {
        CEntityHolderR<CPlanBase> plan(&plans.database, free);
        // RememberZMinMax works inversely on the flag: 1 in the settings gives flag 0, and without
        // the setting the flag is 1.
        EXPECT_EQ(plan->FindParameter(PosZLo)->flag, 0);
    }
    // A plan made before the change keeps its check.
    EXPECT_FALSE(thicknessValid(unset));

    // The user's value overrides the machine's.
    Write("machine", Dword("RestrainNegativeThickness", 0));
    // The two hives now disagree, 0 for the machine and 1 for the user, so the refusal that
    // follows can come only from the user's value or the default.
    Write("user", Dword("RestrainNegativeThickness", 1));
    EXPECT_FALSE(thicknessValid(plans.Make(Driven(kTypeRasterPassesPlan))));
    // With the user's value gone, the machine's 0 must apply. Negative thickness being accepted
    // rules out the default, which refuses it.
    Write("user", "");
    EXPECT_TRUE(thicknessValid(plans.Make(Driven(kTypeRasterPassesPlan))));
}
