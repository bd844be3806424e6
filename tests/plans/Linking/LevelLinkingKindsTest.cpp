/*
 * Checks the values, enabled states, validity and outputs that linking plans derive from the
 * passes they link, and the archive layout of those plans. Most tests build a pair of passes and
 * linking plan through SOverPasses, push parameter texts in with Set, then read results back from
 * the fixture's database by the linking plan's key. Parameters are mostly addressed by number, and
 * the same number can follow different rules in different linking kinds, so an expectation from
 * one test does not carry over to another. The last test works on entities straight from the
 * factory and compares their saved bytes.
 */
#include "plans/Linking/ZLevelLinkingPlans.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Core/EntityTypeNumbers.h"
#include "LinkingPlanFixture.h"
#include "Database/MemoryArchive.h"
#include "Support/ArchiveTexts.h"
#include "Support/FailureText.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/Linking/LinkingKinds.h"

using namespace MachParam;

namespace {

}  // namespace

TEST(CAreaClearanceLinkingPlan, FollowsTheOffsetAndTheCutterOfItsPasses)
{
    // The two rows show that 6780 and 7293 do not grow in proportion to the offset: going from 1
    // to 4 only doubles them, from 0.5 to 1 and from 1.5 to 3. The overlaps 6928 and 6931 do
    // scale, at 2.2 times the offset, giving 2.2 and 8.8.
    struct Case
    {
        const char* minOffset;
        double radius;
        double advance;
    };
    for (const Case c : {Case{"1", 0.5, 1.5}, Case{"4", 1, 3}}) {
        SCOPED_TRACE(c.minOffset);
        // Built anew for each row, because the tool edits further down would otherwise still be in
        // force when the next row reads its first values.
        SOverPasses over(kTypeAreaClearanceLinkingPlan, kTypeAreaClearancePassesPlan,
                         Reals({{MinOffset, c.minOffset}}));
        over.Set({{ToolShaftRadius, "5"}, {ToolCornerRadius, "5"}});
        SLinkingDatabase& plans = over.plans;
        EXPECT_DOUBLE_EQ(plans.Real(over.plan, 6928), 2.2 * std::atof(c.minOffset));
        EXPECT_DOUBLE_EQ(plans.Real(over.plan, 6931), 2.2 * std::atof(c.minOffset));
        EXPECT_DOUBLE_EQ(plans.Real(over.plan, 6780), c.radius);
        EXPECT_DOUBLE_EQ(plans.Real(over.plan, 7293), c.advance);
        EXPECT_DOUBLE_EQ(plans.Real(over.plan, 6729), 10);
        EXPECT_EQ(plans.Int(over.plan, 7630), 2);
        // Compared exactly rather than with a tolerance in units of last place, since the expected
        // value is a plain zero and not the result of arithmetic.
        EXPECT_EQ(plans.Real(over.plan, 6919), 0.0);
        EXPECT_FALSE(plans.Bool(over.plan, 6918));
        EXPECT_DOUBLE_EQ(plans.Real(over.plan, 6943), 200);
        // A second edit on the same plan shows that 6729 is worked out again when the cutter
        // changes: it was 10 with a corner radius of 5 and drops to 9.5 with a corner radius of 1
        // and a flat radius of 5.
        over.Set({{ToolCornerRadius, "1"}, {ToolFlatRadius, "5"}});
        EXPECT_DOUBLE_EQ(plans.Real(over.plan, 6729), 9.5);
        EXPECT_DOUBLE_EQ(plans.Real(over.plan, 6731), 9.5);  // MinProfileRampDiameter
    }
}

namespace {
// Serves both as the plan type handed to CPlanBase and as the number the class is registered and
// created under, which is what makes these passes count as the plan's own.
constexpr std::int32_t kTypeOwnPasses = 9954;

// Passes made by the plan itself: its plan type is its entity type.
class COwnPasses : public CPlanBase
{
public:
    // Declares just the offset and the two trim switches. Both switches start as "false", so a
    // plan that is created and left alone is the case without simultaneous trimming.
    COwnPasses() : CPlanBase(kTypeOwnPasses)
    {
        DeclareDistanceParameter(MinOffset, 1, "true", "true", "Minimum offset.");
        for (const std::int32_t id : {6990, 7399})
            DeclareParameter(id, MachType::Bool, kUnitPlain, "false", "true", "true", "Trim.", 0);
    }
};

// Creates and commits a COwnPasses in the given database and returns its key, which has meaning
// only together with that database. When trimming is asked for, both switches are turned on, never
// just one of them.
CEntityKey MakeOwnPasses(SLinkingDatabase& plans, bool trimsSimultaneously)
{
    // The factory is a single shared instance while this helper is called once per matching row,
    // so the static initialiser makes the registration happen on the first call only. It has to
    // come before CreateEntity, which looks the type up by its number.
    static const bool registered = [] {
        return CDatabaseFactory::Instance().Register(
            kTypeOwnPasses,
            {[]() -> std::unique_ptr<CEntityBase> { return std::make_unique<COwnPasses>(); }, 0, 0,
             9});
    }();
    (void)registered;
    CEntityKey key = kNoEntity;
    plans.database.CreateEntity(static_cast<std::uint32_t>(kTypeOwnPasses), key);
    plans.database.GetEntityStore().CommitEntity(key);
    if (trimsSimultaneously)
        for (const std::int32_t id : {6990, 7399})
            plans.SetText(key, id, "true");
    return key;
}
}  // namespace

TEST(CAreaClearanceLinkingPlan, FirstLevelAndClusterOrderingAreEachOthersNegation)
{
    struct Case
    {
        bool ownPasses;
        bool trimsSimultaneously;
        bool excludeFirstLevel;
    };
    for (const Case c :
         {Case{true, false, true}, Case{true, true, false}, Case{false, false, false}}) {
        SCOPED_TRACE(std::to_string(c.ownPasses) + std::to_string(c.trimsSimultaneously));
        SLinkingDatabase plans;
        // The driver's fixture reports the plan type of the kind it stands in
        // for, as a converting plan does.
        const CEntityKey passes =
            c.ownPasses ? MakeOwnPasses(plans, c.trimsSimultaneously)
                        : plans.MakePasses(kTypeAreaClearancePassesPlan, Reals({{MinOffset, "1"}}));
        // The linking plan is made from the key of the passes, so those must already exist in this
        // same database.
        const CEntityKey plan = plans.MakeLinking(kTypeAreaClearanceLinkingPlan, passes);
        EXPECT_EQ(plans.Bool(plan, 6798), c.excludeFirstLevel);
        EXPECT_EQ(plans.Bool(plan, 7398), !c.excludeFirstLevel);
    }
}

TEST(CAreaClearanceLinkingPlan, OutputsTheToolpathThenTheInaccessiblePasses)
{
    SOverPasses over(kTypeAreaClearanceLinkingPlan, kTypeAreaClearancePassesPlan,
                     Reals({{MinOffset, "1"}}));
    // The whole vector is compared, so an extra output, a missing one or a changed order fails the
    // test, not just a wrong pair.
    EXPECT_EQ(over.Outputs(),
              (std::vector<std::pair<std::uint32_t, std::int32_t>>{{6960, 5104}, {7296, 5108}}));
}

TEST(CAreaClearanceLinkingPlan, RunCheckRefusesWhatThePocketLinkerCannotTake)
{
    // Each row is one edit that is enough on its own to stop the run. The name must match the one
    // written to the log, because it becomes part of the expected text, as in "Validation of
    // parameter LinkOrderingType (7630) failed".
    struct Case
    {
        std::int32_t id;
        const char* value;
        const char* name;
    };
    for (const Case c :
         {Case{7630, "1", "LinkOrderingType"}, Case{6909, "0.5", "HorizontalLeadInRadius"},
          Case{7401, "false", "ProfileLinkAllowOvershoot"},
          Case{7865, "false", "EnableZProfileRamp"}, Case{7402, "true", "LinkRampDownToPasses"},
          Case{6815, "true", "LinkForceRetractRampMotion"}}) {
        SCOPED_TRACE(c.name);
        SOverPasses over(kTypeAreaClearanceLinkingPlan, kTypeAreaClearancePassesPlan,
                         Reals({{MinOffset, "1"}}));
        // Proves that the plan could run before the edit, so the refusal below can only come from
        // the one parameter in this row. That is also why the plan is rebuilt per row: an earlier
        // refused value would keep blocking the later ones.
        EXPECT_TRUE(over.Runs());
        over.Set({{c.id, c.value}});
        EXPECT_FALSE(over.Runs());
        EXPECT_TRUE(Logged(over.plans, std::string("Validation of parameter ") + c.name + " (" +
                                           std::to_string(c.id) + ") failed"));
    }
}

TEST(CCoreRoughingLinkingPlan, ExtensionOffsetNeverBelowTheTrimOffset)
{
    // With a cutter diameter of 10 the extension is 5.5 while the trim offset is 2, but a trim
    // offset of 8 is larger and takes over, giving 8.
    struct Case
    {
        const char* trimOffset;
        double extension;
    };
    for (const Case c : {Case{"2", 5.5}, Case{"8", 8}}) {
        SCOPED_TRACE(c.trimOffset);
        SOverPasses over(kTypeCoreRoughingLinkingPlan, kTypeCoreRoughingPassesPlan,
                         Reals({{MinOffset, "1"}, {CoreRoughingTrimOffset, c.trimOffset}}));
        over.Set({{ToolCutterDiameterAdjusted, "10"}});
        EXPECT_DOUBLE_EQ(over.plans.Real(over.plan, 7526), c.extension);
        EXPECT_EQ(over.plans.Int(over.plan, 6940), 0);
        EXPECT_FALSE(over.plans.Enabled(over.plan, 6942));
        EXPECT_EQ(over.plans.Int(over.plan, 7630), 2);
        EXPECT_TRUE(over.plans.Valid(over.plan, 7526));
        // The value 7 lies between the two expected extensions, so one edit tests both sides: it
        // is accepted over a trim offset of 2 and rejected over a trim offset of 8, where it would
        // fall below the trim.
        over.Set({{7526, "7"}});
        EXPECT_EQ(over.plans.Valid(over.plan, 7526), c.extension < 7);
    }
    SOverPasses over(kTypeCoreRoughingLinkingPlan, kTypeCoreRoughingPassesPlan,
                     Reals({{MinOffset, "1"}, {CoreRoughingTrimOffset, "2"}}));
    // The same two outputs as for area clearance, followed by a third that this kind adds at the
    // end.
    EXPECT_EQ(over.Outputs(), (std::vector<std::pair<std::uint32_t, std::int32_t>>{
                                  {6960, 5104}, {7296, 5108}, {7527, 5103}}));
}

TEST(CWaterlineLinkingPlan, DirectionStyleDrivesTheLinkersDirection)
{
    // One style number sets two parameters: style 1 keeps direction 0 and turns the reverse flag
    // on, while style 2 changes the direction to 1 and leaves the flag off.
    struct Case
    {
        const char* style;
        int direction;
        bool reverse;
    };
    SOverPasses over(kTypeWaterlineLinkingPlan, kTypeWaterlinePassesPlan,
                     Reals({{Stepdown, "0.5"}}));
    for (const Case c : {Case{"0", 0, false}, Case{"1", 0, true}, Case{"2", 1, false}}) {
        SCOPED_TRACE(c.style);
        over.Set({{7356, c.style}});
        EXPECT_EQ(over.plans.Int(over.plan, 6768), c.direction);
        EXPECT_EQ(over.plans.Bool(over.plan, 6763), c.reverse);
    }
    // The ball-nosed cutter with a corner radius of 3 gives 6 for 6729, twice the radius, and 3
    // for 6909. Style 2 from the last row is still set while these values are read.
    over.Set({{ToolIsBallNosed, "true"}, {ToolCornerRadius, "3"}});
    EXPECT_DOUBLE_EQ(over.plans.Real(over.plan, 6729), 6);
    EXPECT_DOUBLE_EQ(over.plans.Real(over.plan, 6909), 3);
    EXPECT_DOUBLE_EQ(over.plans.Real(over.plan, 6962), 2);
    EXPECT_DOUBLE_EQ(over.plans.Real(over.plan, 6943), 1);
    EXPECT_DOUBLE_EQ(over.plans.Real(over.plan, 7009), 0.5);
    EXPECT_TRUE(over.plans.Bool(over.plan, 7857));
    EXPECT_DOUBLE_EQ(over.plans.Real(over.plan, 6919), 0.02);
    EXPECT_TRUE(over.Runs());
    // The reverse of area clearance, where the value "false" for this parameter is the one that
    // stops the run.
    over.Set({{7865, "true"}});
    EXPECT_FALSE(over.Runs());
}

TEST(CWaterlineLinkingPlan, EachOverlapEditFollowsItsOwnCheckBox)
{
    // In the third row all three boxes are on, yet only the same-level edit is open: the
    // whole-level box closes the adjacent-level edit even though its own box is ticked.
    struct Case
    {
        const char* sameLevel;
        const char* adjacentLevel;
        const char* wholeLevel;
        bool sameEdit;
        bool adjacentEdit;
    };
    SOverPasses over(kTypeWaterlineLinkingPlan, kTypeWaterlinePassesPlan,
                     Reals({{Stepdown, "0.5"}}));
    for (const Case c :
         {Case{"true", "false", "false", true, false}, Case{"false", "true", "false", false, true},
          Case{"true", "true", "true", true, false},
          Case{"false", "false", "false", false, false}}) {
        SCOPED_TRACE(std::string(c.sameLevel) + c.adjacentLevel + c.wholeLevel);
        // All three boxes are written for every row, so sharing one plan between the rows leaves
        // nothing over from the row before.
        over.Set({{6927, c.sameLevel}, {6930, c.adjacentLevel}, {6926, c.wholeLevel}});
        EXPECT_EQ(over.plans.Enabled(over.plan, 6928), c.sameEdit);
        EXPECT_EQ(over.plans.Enabled(over.plan, 6931), c.adjacentEdit);
    }
    // Intelligent ordering off machines whole levels, which closes the
    // adjacent-level and over-level limits.
    SOverPasses plain(kTypeWaterlineLinkingPlan, kTypeWaterlinePassesPlan,
                      Reals({{Stepdown, "0.5"}}));
    plain.Set({{6972, "true"}});
    EXPECT_TRUE(plain.plans.Bool(plain.plan, 6926));
    for (const std::int32_t id : {6930, 8043, 6931})
        EXPECT_FALSE(plain.plans.Enabled(plain.plan, id)) << id;
    EXPECT_TRUE(plain.plans.Enabled(plain.plan, 6928));
}

TEST(CPencilLinkingPlan, DownMillsByDefaultAndNeverLinksBothWays)
{
    // The pencil style maps to the linker style out of step: 0 stays 0, 1 becomes 2 and 2 becomes
    // 3. The milling choice 6910 is closed only for style 0.
    struct Case
    {
        const char* pencilStyle;
        int style;
        bool millingGroup;
    };
    SOverPasses over(kTypePencilLinkingPlan, kTypePencilPassesPlan);
    EXPECT_EQ(over.plans.Int(over.plan, 7355), 1);
    EXPECT_TRUE(over.plans.Bool(over.plan, 6910));  // LinkDownMilling
    EXPECT_FALSE(over.plans.Bool(over.plan, 6763));
    for (const Case c : {Case{"1", 2, true}, Case{"0", 0, false}, Case{"2", 3, true}}) {
        SCOPED_TRACE(c.pencilStyle);
        over.Set({{7355, c.pencilStyle}});
        EXPECT_EQ(over.plans.Int(over.plan, 6768), c.style);
        EXPECT_EQ(over.plans.Enabled(over.plan, 6910), c.millingGroup);
    }
    // Turning 7326 off flips 6763 from false to true here. The overlap limits and their distance
    // are then expected to be off or zero as well.
    over.Set({{7326, "false"}});
    EXPECT_TRUE(over.plans.Bool(over.plan, 6763));
    for (const std::int32_t limit : {6927, 6930, 8043})
        EXPECT_FALSE(over.plans.Bool(over.plan, limit)) << limit;
    EXPECT_EQ(over.plans.Real(over.plan, 6931), 0.0);
    EXPECT_EQ(over.plans.Int(over.plan, 6785), 0);
    EXPECT_DOUBLE_EQ(over.plans.Real(over.plan, 7009), 1);
    // Both values go in together, and the check shows that a negative 7009 is accepted while 6943
    // is zero.
    over.Set({{6943, "0"}, {7009, "-1"}});
    EXPECT_TRUE(over.plans.Valid(over.plan, 7009));
}

TEST(CMorphedLinkingPlan, KeepsTheRasterOrderingWithUnlimitedRamps)
{
    SOverPasses over(kTypeMorphedLinkingPlan, kTypeMorphedPassesPlan, Reals({{MachStepover, "3"}}));
    EXPECT_EQ(over.plans.Int(over.plan, 6768), 0);
    EXPECT_EQ(over.plans.Int(over.plan, 7630), 1);
    // One and a half times the stepover of 3.
    EXPECT_DOUBLE_EQ(over.plans.Real(over.plan, 6928), 4.5);
    EXPECT_TRUE(over.plans.Enabled(over.plan, 6767));
    EXPECT_DOUBLE_EQ(over.plans.Real(over.plan, 7419), 1000000);
    EXPECT_FALSE(over.plans.Bool(over.plan, 7628));
}

TEST(CHorizontalAreaLinkingPlan, AxiallyOffsetPassesNeitherOvershootNorForceRetracts)
{
    // Both kinds of passes go under the same linking plan type, so a difference in the results
    // comes from the kind of passes alone. Only 7401 and 6815 differ; the remaining expectations
    // hold for both.
    for (const std::int32_t kind : {kTypeHorizontalAreaPassesPlan, kTypeAxiallyOffsetPassesPlan}) {
        SCOPED_TRACE(kind);
        SOverPasses over(kTypeHorizontalAreaLinkingPlan, kind, Reals({{MinOffset, "1"}}));
        const bool offset = kind == kTypeAxiallyOffsetPassesPlan;
        EXPECT_EQ(over.plans.Bool(over.plan, 7401), !offset);
        EXPECT_EQ(over.plans.Bool(over.plan, 6815), !offset);
        EXPECT_TRUE(over.plans.Bool(over.plan, 6798));
        EXPECT_FALSE(over.plans.Bool(over.plan, 7398));
        EXPECT_DOUBLE_EQ(over.plans.Real(over.plan, 6962), 2);
        EXPECT_EQ(over.plans.Real(over.plan, 6909), 0.0);
        // With 6940 at 0 the edit 6942 is open here, whereas core roughing reads 0 for 6940 and
        // has 6942 closed.
        over.Set({{6940, "0"}});
        EXPECT_TRUE(over.plans.Enabled(over.plan, 6942));
        // The kind of passes only chooses the starting value of 6815. Either setting stays valid
        // afterwards, unlike in area clearance, where "true" is refused.
        for (const char* force : {"true", "false"}) {
            over.Set({{6815, force}});
            EXPECT_TRUE(over.plans.Valid(over.plan, 6815)) << force;
        }
    }
}

TEST(CZigZagRoughingLinkingPlan, SameLevelRangeTakesTheWiderOfOffsetAndStepover)
{
    // The candidates are 1.5 times the stepover and 2.2 times the offset, which is 4.4 here. A
    // stepover of 6 gives 9 and wins, while a stepover of 2 gives only 3, so 4.4 is used.
    struct Case
    {
        const char* stepover;
        double overlap;
    };
    for (const Case c : {Case{"6", 9}, Case{"2", 4.4}}) {
        SCOPED_TRACE(c.stepover);
        SOverPasses over(kTypeZigZagRoughingLinkingPlan, kTypeZigZagRoughingPassesPlan,
                         Reals({{MinOffset, "2"}, {MachStepover, c.stepover}}));
        EXPECT_DOUBLE_EQ(over.plans.Real(over.plan, 6928), c.overlap);
        EXPECT_EQ(over.plans.Int(over.plan, 6768), 1);
        EXPECT_FALSE(over.plans.Enabled(over.plan, 6763));
        // 6763 is closed while 6768 has its starting value of 1 and opens once that is 0. With
        // 7326 off, the reversal shows up in 8035 and 6763 stays false, which differs from the
        // pencil plan.
        over.Set({{6768, "0"}, {7326, "false"}});
        EXPECT_TRUE(over.plans.Enabled(over.plan, 6763));
        EXPECT_TRUE(over.plans.Bool(over.plan, 8035));  // Link2ndReverseDirection
        EXPECT_FALSE(over.plans.Bool(over.plan, 6763));
    }
}

TEST(CDrillingCycleLinkingPlan, CarriesTheDepthAndRefusesEntryRamps)
{
    SOverPasses over(kTypeDrillingCycleLinkingPlan, kTypeDrillingCyclePlan,
                     Reals({{7542, "12.5"}}));
    EXPECT_DOUBLE_EQ(over.plans.Real(over.plan, 7542), 12.5);
    EXPECT_EQ(over.plans.Int(over.plan, 6939), 1);
    EXPECT_EQ(over.plans.Real(over.plan, 7009), 0.0);
    EXPECT_TRUE(over.plans.Valid(over.plan, 7009));
    for (const std::int32_t id : {6947, 6948, 6949, 6951})
        EXPECT_FALSE(over.plans.Enabled(over.plan, id)) << id;
    EXPECT_TRUE(over.plans.Enabled(over.plan, 6952));
    over.Set({{6939, "2"}});
    EXPECT_FALSE(over.plans.Enabled(over.plan, 6952));
    {
        // These parameters do not exist at all in a drilling plan, which is different from being
        // disabled, so FindParameter returns null and callers must check for it. The block ends
        // the holder's life before the plan is edited again below.
        CEntityHolderR<CPlanBase> read(&over.plans.database, over.plan);
        for (const std::int32_t absent : {6801, 7326, 6927, 6930, 8043, 7398})
            EXPECT_EQ(read->FindParameter(absent), nullptr) << absent;
    }
    // The plan starts out valid and is spoiled by the edit. The first refused value stays in place
    // during the second pass, which does no harm because validity is asked for one parameter at a
    // time.
    for (const std::int32_t refused : {7865, 7402}) {
        EXPECT_TRUE(over.plans.Valid(over.plan, refused));
        over.Set({{refused, "true"}});
        EXPECT_FALSE(over.plans.Valid(over.plan, refused)) << refused;
    }
}

TEST(CLinkingKindsArchive, RecordsStartWithTheirClassVersionsAndRoundTrip)
{
    // The word count is the number of version numbers at the head of the record. Three words are
    // expected to read 1, 1, 5 and four words 1, 1, 1, 5, so a kind whose class adds a version of
    // its own needs a larger count here.
    struct Case
    {
        std::int32_t kind;
        std::size_t words;
    };
    for (const Case c :
         {Case{kTypeAreaClearanceLinkingPlan, 3}, Case{kTypeCoreRoughingLinkingPlan, 3},
          Case{kTypeWaterlineLinkingPlan, 3}, Case{kTypeHorizontalAreaLinkingPlan, 3},
          Case{kTypeZigZagRoughingLinkingPlan, 3}, Case{kTypeDrillingCycleLinkingPlan, 3},
          Case{kTypePencilLinkingPlan, 4}, Case{kTypeMorphedLinkingPlan, 4},
          Case{kTypeMachineAlongCurveLinkingPlan, 3}, Case{kTypeImportedPassesLinkingPlan, 3},
          Case{kTypeRestFinishingPassesLinkingPlan, 4}}) {
        SCOPED_TRACE(c.kind);
        const std::unique_ptr<CEntityBase> entity = CDatabaseFactory::Instance().Create(c.kind);
        // The cast to a reference throws if a kind in the table is not a general linker plan, so
        // the table also pins down that base class.
        auto& plan = dynamic_cast<CGeneralLinkerPlan&>(*entity);
        // A recognisable text is planted before saving, so that finding it after the load proves
        // it came from the archive and not from the constructor.
        plan.FindParameter(6952)->defaultText = "3.5";
        CMemoryEntityArchive archive;
        plan.Save(archive);
        std::vector<std::int32_t> expected(c.words, 1);
        expected.back() = 5;  // the machining plan's own version
        EXPECT_EQ(Words(archive, c.words), expected);
        const std::unique_ptr<CEntityBase> loaded = CDatabaseFactory::Instance().Create(c.kind);
        CMemoryEntityArchive copy;
        copy.Write(archive.Bytes().data(), archive.Bytes().size());
        loaded->Load(copy);
        // Nothing may be left over: a load that reads fewer fields than the save wrote would
        // otherwise go unnoticed.
        EXPECT_EQ(copy.BytesLeft(), 0u);
        EXPECT_EQ(dynamic_cast<CPlanBase&>(*loaded).FindParameter(6952)->defaultText, "3.5");
        // Raises one version at a time from 1 to 2 and expects the load to refuse it. The loop
        // stops before the last word, because that one holds 5 and a 2 there would not be newer.
        for (std::size_t word = 0; word + 1 < c.words; ++word) {
            // A new copy per pass keeps the other versions correct, so the failure belongs to the
            // word being tested. Words are four bytes wide, so word 1 starts at byte 4.
            std::vector<std::uint8_t> bytes = archive.Bytes();
            const std::int32_t two = 2;
            std::memcpy(bytes.data() + 4 * word, &two, 4);
            CMemoryEntityArchive wrong;
            wrong.Write(bytes.data(), bytes.size());
            const std::unique_ptr<CEntityBase> refused =
                CDatabaseFactory::Instance().Create(c.kind);
            EXPECT_EQ(FailureText([&] { refused->Load(wrong); }), kArchiveNewerVersionText) << word;
        }
    }
}
