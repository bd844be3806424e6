/*
 * Checks the linking plans from declaration to output: which rows and inputs a constructor
 * declares, how defaults, enabling and validation react to other parameters and to the passes
 * plan, how records are saved and loaded, and which passes kind a plan type maps to. Most tests
 * build a passes plan in an SLinkingDatabase, make a linking plan over it, change texts with
 * SetText and ask for the evaluated result. The order matters there, because expressions in the
 * linking plan read the passes plan. The archive tests work on plans from the factory or on the
 * stack and need no database.
 */
#include "plans/Linking/GeneralLinkerPlan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "LinkingPlanFixture.h"
#include "LinkingKindRows.h"
#include "Database/EntityAttributes.h"
#include "Database/MemoryArchive.h"
#include "Support/ArchiveTexts.h"
#include "Support/FailureText.h"
#include "plans/Framework/ParameterFactory.h"
#include "plans/Linking/LinkingKinds.h"

using namespace MachParam;

namespace {
// Keeps four texts for each parameter id, always in the order default, validation, enabled, help.
// Types and units are left out, so a difference in those alone does not show up in Differences.
std::map<std::int32_t, std::vector<CString>> Texts(const CPlanBase& plan)
{
    std::map<std::int32_t, std::vector<CString>> texts;
    for (const auto& [id, d] : plan.Definitions())
        texts[id] = {d.defaultText, d.validationText, d.enabledText, d.helpText};
    return texts;
}

// The ids whose texts differ, or that only one of the plans declares.
std::vector<std::int32_t> Differences(const CPlanBase& a, const CPlanBase& b)
{
    // The first loop reports ids that differ or are missing on the right, the second only ids
    // missing on the left, so no id is reported twice and the order of the arguments affects just
    // the order of the answer.
    const auto left = Texts(a);
    const auto right = Texts(b);
    std::vector<std::int32_t> ids;
    for (const auto& [id, texts] : left)
        if (!right.contains(id) || right.at(id) != texts)
            ids.push_back(id);
    for (const auto& [id, texts] : right)
        if (!left.contains(id))
            ids.push_back(id);
    return ids;
}

// A stream that says it was written by software 4.0.
class CVersionFourArchive : public CMemoryEntityArchive
{
public:
    // Only this answer is changed; storage and reading stay those of the memory archive. A test
    // can thus hand today's bytes to the loader and still have it treat them as a 4.0 record.
    bool GetVersion(int& major, int& minor, int& build) override
    {
        major = 4;
        minor = 0;
        build = 0;
        return true;
    }
};

// Leaves out the first skip bytes. The size is unsigned, so skip must not be larger than the
// source.
void CopyBytes(const CMemoryEntityArchive& from, std::size_t skip, CMemoryEntityArchive& to)
{
    to.Write(from.Bytes().data() + skip, from.Bytes().size() - skip);
}
}  // namespace

TEST(CRasterLinkingPlan, DeclaresTheGoldenRowsInOrder)
{
    // The trace has to exist before the plan, because the rows are declared while the plan is
    // being constructed.
    CLinkingDeclarationTrace trace;
    CRasterLinkingPlan plan;
    ExpectDeclaredRows(plan, trace.Ids(), kRasterLinkingRows);
    // Asserted before the loop, which indexes three records. A new plan has its inputs declared
    // but not connected, hence the empty keys.
    ASSERT_EQ(plan.Inputs().size(), 3u);
    const std::int32_t inputs[] = {6832, 7354, 7363};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(plan.Inputs()[i].parameterId, static_cast<std::uint32_t>(inputs[i]));
        EXPECT_EQ(plan.Inputs()[i].kind, 0);
        EXPECT_EQ(plan.Inputs()[i].key, kNoEntity);
        EXPECT_TRUE(plan.Inputs()[i].flag);
    }
}

TEST(CRasterLinkingPlan, DeclaringAGroupAgainKeepsTheFirstDeclarations)
{
    CRasterLinkingPlan plan;
    // A text that differs from the default shows whether a second declaration overwrites the
    // first; with the default left in place, both outcomes would look alike.
    plan.FindParameter(6919)->defaultText = "7";
    // Made after the constructor has run, so it sees only the two repeated groups; an empty list
    // means neither of them added a row.
    CLinkingDeclarationTrace trace;
    plan.DeclareShortPassFilter();
    plan.DeclareOrderingParameters();
    EXPECT_TRUE(trace.Ids().empty());
    EXPECT_EQ(plan.FindParameter(6919)->defaultText, "7");
    // The constructor's own rows win over a later group of the same ids.
    CBoundaryLinkingPlan boundary;
    EXPECT_EQ(boundary.FindParameter(6805)->defaultText, "true");
}

TEST(CRasterLinkingPlan, FollowsTheStackingOfItsPasses)
{
    // Stacked passes turn the trimming and retract defaults to 0 and 2 and close both parameters
    // together with 6767. The overlaps and the short pass switch have the same value either way.
    for (const bool stacked : {false, true}) {
        SCOPED_TRACE(stacked);
        SLinkingDatabase plans;
        const CEntityKey passes = plans.MakePasses(kTypeRasterPassesPlan, RasterPassRows(stacked));
        const CEntityKey plan = plans.MakeLinking(kTypeRasterLinkingPlan, passes);
        EXPECT_DOUBLE_EQ(plans.Real(plan, 6928), 4.5);  // LinkORSameLevelOverlap
        EXPECT_DOUBLE_EQ(plans.Real(plan, 6931), 4.5);
        EXPECT_TRUE(plans.Bool(plan, 6918));                // LinkRFDiscardShortPass
        EXPECT_EQ(plans.Int(plan, 6940), stacked ? 0 : 1);  // LinkTrimmingStyle
        EXPECT_EQ(plans.Int(plan, 6939), stacked ? 2 : 1);  // LinkRetractStyle
        for (const std::int32_t id : {6940, 6939, 6767})
            EXPECT_EQ(plans.Enabled(plan, id), !stacked) << id;
        plans.SetText(plan, 6755, "12.3");  // LinkSafeZ
        // The expected value lies 50 above the safe Z and is rounded up to a whole number: 12.3 +
        // 50 = 62.3 gives 63.
        EXPECT_DOUBLE_EQ(plans.Real(plan, 7393), std::ceil(62.3));
    }
}

TEST(CRasterLinkingPlan, ReverseDirectionOnlyForOneWay)
{
    SLinkingDatabase plans;
    const CEntityKey plan = plans.MakeLinking(
        kTypeRasterLinkingPlan, plans.MakePasses(kTypeRasterPassesPlan, RasterPassRows(false)));
    EXPECT_EQ(plans.Int(plan, 6768), 1);
    // Style 0 is the only one that opens 6763. The plan starts at style 1, so the parameter is
    // closed until the user changes the style.
    for (const int style : {0, 1, 2, 3}) {
        plans.SetText(plan, 6768, std::to_string(style).c_str());
        EXPECT_EQ(plans.Enabled(plan, 6763), style == 0) << style;
    }
}

TEST(CRasterLinkingPlan, RampHeightOffsetGroupsItsConditionsToTheLeft)
{
    struct Case
    {
        bool stacked;
        bool staggered;
        bool offset;
        double expected;
    };
    // With a stepdown of 2, stacked and staggered passes give two stepdowns, 4; stacking alone or
    // the offset switch alone gives one, 2. Staggering alone gives 0, so it doubles an offset but
    // does not create one.
    for (const Case c : {Case{true, true, false, 4}, Case{true, false, false, 2},
                         Case{false, false, true, 2}, Case{false, true, false, 0}}) {
        SCOPED_TRACE(c.expected);
        SLinkingDatabase plans;
        const CEntityKey passes = plans.MakePasses(kTypeRasterPassesPlan, [c](CPlanBase& plan) {
            RasterPassRows(c.stacked)(plan);
            plan.FindParameter(Stepdown)->defaultText = "2";
            plan.DeclareParameter(kStaggerPassesBetweenLevels, MachType::Bool, kUnitPlain,
                                  c.staggered ? "true" : "false", "true", "true", "Stagger.", 0);
            // Set once more after the declaration, so that the case's value holds even if the
            // passes kind had already declared the parameter and kept its first text.
            plan.FindParameter(kStaggerPassesBetweenLevels)->defaultText =
                c.staggered ? "true" : "false";
        });
        const CEntityKey plan = plans.MakeLinking(kTypeRasterLinkingPlan, passes);
        plans.SetText(plan, 7403, c.offset ? "true" : "false");
        EXPECT_DOUBLE_EQ(plans.Real(plan, 6956), c.expected);
        EXPECT_TRUE(plans.Valid(plan, 6956));
    }
}

TEST(CRasterLinkingPlan, RunCheckRefusesValuesTheLinkerCannotTake)
{
    struct Case
    {
        std::int32_t id;
        const char* value;
        const char* name;
    };
    for (const Case c :
         {Case{7630, "2", "LinkOrderingType"}, Case{7865, "true", "EnableZProfileRamp"},
          Case{6792, "0", "SurfaceRampSteps"}, Case{6783, "100", "SurfaceRampAngleDiff"}}) {
        SCOPED_TRACE(c.name);
        SLinkingDatabase plans;
        const CEntityKey plan = plans.MakeLinking(
            kTypeRasterLinkingPlan, plans.MakePasses(kTypeRasterPassesPlan, RasterPassRows(false)));
        {
            // The untouched plan must pass first; otherwise the refusal below could come from some
            // other parameter. The scope ends this evaluator before the plan is edited.
            EvaPlan evaluator(plans.database, plan);
            EXPECT_TRUE(evaluator.ValidateParameters());
        }
        plans.SetText(plan, c.id, c.value);
        // A new evaluator is made for the changed text, and the log line with name and id proves
        // that the changed parameter is the one refused.
        EvaPlan evaluator(plans.database, plan);
        EXPECT_FALSE(evaluator.ValidateParameters());
        EXPECT_TRUE(Logged(plans, std::string("Validation of parameter ") + c.name + " (" +
                                      std::to_string(c.id) + ") failed"));
    }
}

TEST(CGridLinkingPlan, RampAngleDeltaStaysBelowAHundredPercent)
{
    SLinkingDatabase plans;
    const CEntityKey plan = plans.MakeLinking(
        kTypeRasterLinkingPlan, plans.MakePasses(kTypeRasterPassesPlan, RasterPassRows(false)));
    // The answers are gathered into one vector so that a failure shows the whole pattern. Both
    // ends of the range are excluded: 0 and 100 fail, while 0.5 and 99.9 pass.
    const std::vector<bool> valid = [&] {
        std::vector<bool> v;
        for (const char* value : {"0", "0.5", "99.9", "100", "150"}) {
            plans.SetText(plan, 6783, value);
            v.push_back(plans.Valid(plan, 6783));
        }
        return v;
    }();
    EXPECT_EQ(valid, (std::vector<bool>{false, true, true, false, false}));
}

TEST(CLinkingPlanArchive, RecordsStartWithTheirClassVersions)
{
    struct Case
    {
        std::int32_t kind;
        // The 32-bit words expected at the start of the record, one for each class that writes a
        // version. The common parameters plan has one word fewer than the raster and boundary
        // plans.
        std::vector<std::int32_t> words;
    };
    for (const Case& c :
         {Case{kTypeRasterLinkingPlan, {1, 1, 1, 5}}, Case{kTypeBoundaryLinkingPlan, {1, 1, 1, 5}},
          Case{kTypeCommonParametersLinkingPlan, {1, 1, 5}}}) {
        SCOPED_TRACE(c.kind);
        const std::unique_ptr<CEntityBase> plan = CDatabaseFactory::Instance().Create(c.kind);
        ASSERT_NE(dynamic_cast<CGeneralLinkerPlan*>(plan.get()), nullptr);
        CMemoryEntityArchive archive;
        plan->Save(archive);
        EXPECT_EQ(Words(archive, c.words.size()), c.words);
        // Every version word but the machining plan's is refused at 2.
        for (std::size_t word = 0; word + 1 < c.words.size(); ++word) {
            CMemoryEntityArchive changed;
            changed.Write(archive.Bytes().data(), archive.Bytes().size());
            const std::int32_t two = 2;
            std::vector<std::uint8_t> bytes = changed.Bytes();
            std::memcpy(bytes.data() + 4 * word, &two, 4);
            CMemoryEntityArchive wrong;
            wrong.Write(bytes.data(), bytes.size());
            const std::unique_ptr<CEntityBase> loaded = CDatabaseFactory::Instance().Create(c.kind);
            EXPECT_EQ(FailureText([&] { loaded->Load(wrong); }), kArchiveNewerVersionText) << word;
        }
    }
}

TEST(CLinkingPlanArchive, RoundTripKeepsEveryText)
{
    for (const std::int32_t kind :
         {kTypeRasterLinkingPlan, kTypeBoundaryLinkingPlan, kTypeRadialLinkingPlan,
          kTypeSpiralLinkingPlan, kTypeConstantStepoverLinkingPlan,
          kTypeCommonParametersLinkingPlan}) {
        SCOPED_TRACE(kind);
        const std::unique_ptr<CEntityBase> entity = CDatabaseFactory::Instance().Create(kind);
        auto& plan = dynamic_cast<CGeneralLinkerPlan&>(*entity);
        // Two texts are moved off their defaults; without that, a loader that restored nothing
        // would still compare equal, because the new plan starts with the same defaults.
        plan.FindParameter(6945)->defaultText = "2.5";
        plan.FindParameter(6952)->defaultText = "3.5";
        CMemoryEntityArchive archive;
        plan.Save(archive);
        const std::unique_ptr<CEntityBase> loaded = CDatabaseFactory::Instance().Create(kind);
        loaded->Load(archive);
        // No bytes may remain: leftovers would mean that saving writes something loading does not
        // read, even if the texts agree.
        EXPECT_EQ(archive.BytesLeft(), 0u);
        EXPECT_EQ(Differences(dynamic_cast<CPlanBase&>(*loaded), plan),
                  std::vector<std::int32_t>{});
    }
}

TEST(CLinkingPlanArchive, RasterRecordOfVersionFourHasNoRasterWord)
{
    CRasterLinkingPlan saved;
    saved.FindParameter(6919)->defaultText = "0.5";
    CMemoryEntityArchive archive;
    saved.Save(archive);
    CVersionFourArchive old;
    // Drops the first 4 bytes, the raster class's own version word. If the loader still expected
    // that word in a 4.0 record, it would take the next one for it and read everything after it 4
    // bytes off.
    CopyBytes(archive, 4, old);
    CRasterLinkingPlan loaded;
    loaded.Load(old);
    EXPECT_EQ(old.BytesLeft(), 0u);
    EXPECT_EQ(Differences(loaded, saved), std::vector<std::int32_t>{});
}

TEST(GetPassesKind, AnswersThePassesKindOfEachPlanType)
{
    struct Case
    {
        std::int32_t type;
        int kind;
    };
    SLinkingDatabase plans;
    // Types 5163 and 5128 have no passes kind and answer -1 instead of failing. Type 5236 answers
    // 1 here because the plan made for it does not set parameter 7863, which is varied below.
    for (const Case c :
         {Case{5174, 0}, Case{5124, 1}, Case{5132, 1}, Case{5133, 1},  Case{5135, 1},
          Case{5138, 1}, Case{5143, 1}, Case{5144, 1}, Case{5171, 1},  Case{5189, 1},
          Case{5173, 2}, Case{5178, 3}, Case{5216, 4}, Case{5222, 5},  Case{5231, 6},
          Case{5236, 1}, Case{5240, 8}, Case{5248, 9}, Case{5163, -1}, Case{5128, -1}}) {
        SCOPED_TRACE(c.type);
        const CEntityKey plan = plans.Make([](CPlanBase&) {}, c.type);
        EXPECT_EQ(GetPassesKind(&plans.database, plan), c.kind);
    }
    for (const char* constant : {"true", "false"}) {
        const CEntityKey imported = plans.Make(
            [constant](CPlanBase& plan) {
                plan.DeclareParameter(7863, MachType::Bool, kUnitPlain, constant, "true", "true",
                                      "Constant levels.", 0);
            },
            5236);
        // For type 5236 the type alone does not decide: 7863 set to true turns the answer from 1
        // to 7.
        EXPECT_EQ(GetPassesKind(&plans.database, imported), constant[0] == 't' ? 7 : 1);
    }
}

TEST(GetPassesKind, RefusesAKeyWithoutAPlan)
{
    SLinkingDatabase plans;
    CEntityKey collection = kNoEntity;
    ASSERT_TRUE(plans.database.CreateEntity(5104, collection));
    plans.database.GetEntityStore().CommitEntity(collection);
    const std::string refused = "Record is not of expected type.";
    // Three ways to miss a plan: no key at all, a number that was never handed out, and an
    // existing entity of another type. All three must end in the same message, unlike an unlisted
    // plan type, which gets -1.
    for (const CEntityKey key : {kNoEntity, CEntityKey{987654}, collection}) {
        const std::string text = FailureText([&] { GetPassesKind(&plans.database, key); });
        EXPECT_NE(text.find(refused), std::string::npos) << text;
    }
}

TEST(CGeneralLinkerPlan, CreatesOneToolpathCollection)
{
    SLinkingDatabase plans;
    const CEntityKey passes = plans.MakePasses(kTypeRasterPassesPlan, RasterPassRows(false));
    const CEntityKey plan = plans.MakeLinking(kTypeRasterLinkingPlan, passes);
    {
        // As a dialog creates the plan, from the evaluator of another.
        EvaPlan evaluator(plans.database, passes, EvaPlan::SInteractive{});
        plans.Edit(plan, [&](CPlanBase& p) { EXPECT_TRUE(p.CreateOutputs(evaluator)); });
    }
    CEntityHolderR<CPlanBase> read(&plans.database, plan);
    // Asserted because the lines below index the first output.
    ASSERT_EQ(read->Outputs().size(), 1u);
    EXPECT_EQ(read->Outputs()[0].parameterId, 6960u);
    EXPECT_TRUE(read->Outputs()[0].flag);
    const CEntityKey output = read->Outputs()[0].key;
    EXPECT_EQ(plans.database.GetEntityStore().GetEntityType(output), 5104);
    // The name is not on the collection itself but in its attributes, which are opened through the
    // collection's key.
    CEntityAttributesHolderR name;
    name.OpenByKey(&plans.database, output, true);
    EXPECT_EQ(name->name, "Toolpath");
}

namespace {
// The base's own groups over a kind number, without a kind's class.
class CBaseGroupsProbe : public CGeneralLinkerPlan
{
public:
    // The short pass filter is called here because the base constructor leaves that group to the
    // kinds; it supplies parameter 6919, which the test reads.
    explicit CBaseGroupsProbe(std::int32_t kind) : CGeneralLinkerPlan(kind)
    {
        DeclareShortPassFilter();
    }
    void DeclareRampParameters() override {}
};
}  // namespace

TEST(CGeneralLinkerPlan, KindNumberChoosesPassLengthAndStartHint)
{
    struct Case
    {
        std::int32_t kind;
        const char* minPassLength;
        bool lowerCorner;
    };
    // Kinds 5149, 5196, 5217 and 5241 start with a minimum pass length of 0, the other two with
    // 0.02. Only 5223 takes its start hint from the extents of the surfaces.
    for (const Case c :
         {Case{5149, "0", false}, Case{5196, "0", false}, Case{5217, "0", false},
          Case{5241, "0", false}, Case{5148, "0.02", false}, Case{5223, "0.02", true}}) {
        SCOPED_TRACE(c.kind);
        CBaseGroupsProbe plan(c.kind);
        EXPECT_EQ(plan.FindParameter(6919)->defaultText, c.minPassLength);
        const CString lower =
            "GetXPosition(GetSinglet(GetExtentsEx(GetPlanOutputByIndex(Surfaces(), 0), 0, 0, 0), "
            "0))";
        // Comparing the two booleans checks both directions: the hint must be this expression
        // where lowerCorner is set and must be something else where it is not.
        for (const std::int32_t id : {6753, 7391})
            EXPECT_EQ(plan.FindParameter(id)->defaultText == lower, c.lowerCorner) << id;
        EXPECT_EQ(plan.FindParameter(6954), nullptr) << "the kind's groups are its own to call";
    }
}

TEST(CRasterLinkingPlan, SwitchesDisableWhatTheyLeaveUnused)
{
    struct Case
    {
        std::int32_t set;
        const char* from;
        const char* value;
        std::vector<std::int32_t> disabled;
    };
    for (const Case& c :
         {Case{6926, "false", "true", {6930, 8043, 6931}},  // whole level before next
          Case{7840, "false", "true", {6755, 7432, 7431, 7391, 7392, 7393}},  // plane only
          Case{6939, "0", "2", {6947, 6948, 6949, 6951, 6952}},  // full vertical retracts
          Case{6940, "1", "0", {6942}}}) {                       // machine all of the pass
        SCOPED_TRACE(c.set);
        SLinkingDatabase plans;
        const CEntityKey plan = plans.MakeLinking(
            kTypeRasterLinkingPlan, plans.MakePasses(kTypeRasterPassesPlan, RasterPassRows(false)));
        plans.SetText(plan, 7432, "true");  // the home point is in use
        // The switch is first put in the position that leaves its dependants open, and that is
        // checked. Otherwise a parameter closed for some other reason would pass the test without
        // the switch doing anything.
        plans.SetText(plan, c.set, c.from);
        for (const std::int32_t id : c.disabled)
            EXPECT_TRUE(plans.Enabled(plan, id)) << id;
        plans.SetText(plan, c.set, c.value);
        for (const std::int32_t id : c.disabled)
            EXPECT_FALSE(plans.Enabled(plan, id)) << id;
    }
}

TEST(CRasterLinkingPlan, OrderingDefaultsFollowDirectionAndOrder)
{
    SLinkingDatabase plans;
    const CEntityKey plan = plans.MakeLinking(
        kTypeRasterLinkingPlan, plans.MakePasses(kTypeRasterPassesPlan, RasterPassRows(false)));
    EXPECT_TRUE(plans.Bool(plan, 6805));  // LinkHeadNorthwards
    EXPECT_FALSE(plans.Bool(plan, 6934));
    // Settings add up from here on: the reversed order stays in force while the direction style
    // and then 6917 are changed, so these steps cannot be reordered.
    plans.SetText(plan, 6766, "true");  // LinkReverseOrder
    EXPECT_FALSE(plans.Bool(plan, 6805));
    plans.SetText(plan, 6768, "2");       // down milling, direction kept
    EXPECT_TRUE(plans.Bool(plan, 6934));  // LinkORLocalNorth
    EXPECT_TRUE(plans.Bool(plan, 6936));
    plans.SetText(plan, 6917, "false");
    EXPECT_FALSE(plans.Bool(plan, 6934));
}
