/*
 * Saves boundary plans to memory archives, alters the version words at the front of the bytes and
 * checks how the load reacts, then checks default texts, validation and inherited rotation. Plans
 * are made by kind through the database factory, so a fixture, which brings the registrations,
 * must exist before NewPlan is called. Save and Load work on bare byte vectors, which lets a test
 * edit an archive between the two. Plans made by NewPlan are not in the database, while those of
 * the validation and rotation tests are.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Database/EntityAttributes.h"
#include "Database/MemoryArchive.h"
#include "Support/FailureText.h"
#include "Support/Software40Archive.h"
#include "plans/Boundary/BoundaryPlanFixture.h"
#include "plans/Boundary/CombinedBoundariesPlan.h"
#include "plans/Boundary/CompactMemoryPlan.h"
#include "plans/Boundary/ConvertToBoundaryPlan.h"
#include "plans/Boundary/ConvexHullBoundaryPlan.h"
#include "plans/Boundary/EditableBoundariesPlan.h"

namespace {
constexpr const char* kNewer = "This archive was created with a newer version of the software or "
                               "is corrupt. Some or all of the archive has not been read.";

// Copies the words in the byte order of the machine. The caller must pass at least n * 4 bytes, as
// the length is not checked.
std::vector<std::uint32_t> LeadingWords(const std::vector<std::uint8_t>& bytes, std::size_t n)
{
    std::vector<std::uint32_t> words(n);
    std::memcpy(words.data(), bytes.data(), n * 4);
    return words;
}

// The static cast does not check the class, so the kind has to be that of a plan. Ownership passes
// from the entity pointer to the returned one.
std::unique_ptr<CPlanBase> NewPlan(std::int32_t kind)
{
    std::unique_ptr<CEntityBase> entity = CDatabaseFactory::Instance().Create(kind);
    return std::unique_ptr<CPlanBase>(static_cast<CPlanBase*>(entity.release()));
}

std::vector<std::uint8_t> Save(CPlanBase& plan)
{
    CMemoryEntityArchive archive;
    plan.Save(archive);
    return archive.Bytes();
}

// Loads the bytes into a new plan of the kind; the failure text, or empty.
std::string Load(std::int32_t kind, const std::vector<std::uint8_t>& bytes,
                 CEntityDatabase* database = nullptr, bool software40 = false)
{
    std::unique_ptr<CMemoryEntityArchive> archive =
        software40 ? std::make_unique<CSoftware40Archive>(database)
                   : std::make_unique<CMemoryEntityArchive>(database);
    // The saved bytes go in unchanged as the archive's content, so the plan's Load reads exactly
    // what the caller passed, edits included.
    archive->Write(bytes.data(), bytes.size());
    std::unique_ptr<CPlanBase> plan = NewPlan(kind);
    const std::string failure = FailureText([&] { plan->Load(*archive); });
    // FailureText answers a fixed text when nothing was thrown. It becomes the empty string here,
    // so callers can compare with "".
    return failure == "<no exception>" ? std::string() : failure;
}
}  // namespace

TEST(BoundaryPlanArchives, EveryKindRoundTripsItsVersionChain)
{
    SPlanFixture f;  // the registrations
    struct Case
    {
        std::int32_t kind;
        std::vector<std::uint32_t> versions;
    };
    // Versions are listed in stored order, the outermost class first. Kind 5160, for example,
    // begins with the words 2 and 1, and its refused archive below begins with 3 and 1.
    const Case cases[] = {
        {5157, {1, 1}},    {5159, {1}},       {5160, {2, 1}},    {5168, {1, 1}},
        {5169, {1, 1}},    {5181, {1, 1, 1}}, {5182, {1, 1, 1}}, {5183, {1, 1, 1}},
        {5184, {1, 1, 1}}, {5188, {1, 1, 1}}, {5195, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        std::unique_ptr<CPlanBase> plan = NewPlan(c.kind);
        const std::vector<std::uint8_t> bytes = Save(*plan);
        EXPECT_EQ(LeadingWords(bytes, c.versions.size()), c.versions);
        EXPECT_EQ(Load(c.kind, bytes), "");
        // A newer version of the outermost class is refused.
        std::vector<std::uint8_t> newer = bytes;
        const std::uint32_t next = c.versions.front() + 1;
        std::memcpy(newer.data(), &next, 4);
        // Finding the text at position 0 means the message begins with it, so further text after
        // it is accepted.
        EXPECT_EQ(Load(c.kind, newer).rfind(kNewer, 0), 0u);
    }
}

TEST(BoundaryPlanArchives, CombinedPlansOfSoftware40CarryTwoVersionWords)
{
    SPlanFixture f;
    for (const std::int32_t kind : {5181, 5182, 5183, 5184, 5188}) {
        SCOPED_TRACE(kind);
        std::unique_ptr<CPlanBase> plan = NewPlan(kind);
        std::vector<std::uint8_t> bytes = Save(*plan);
        // Skipping 4 bytes removes one version word. All three words are 1 for these kinds, so the
        // remainder begins with 1, 1 and then the unchanged body, whichever word is thought of as
        // missing.
        const std::vector<std::uint8_t> two(bytes.begin() + 4, bytes.end());
        EXPECT_EQ(Load(kind, two, nullptr, true), "");
        EXPECT_NE(Load(kind, two), "");  // three words expected elsewhere
    }
}

TEST(BoundaryPlanArchives, Version1EditablePlanMovesItsOutputIntoAnEditableCollection)
{
    SBoundaryPlanFixture f;
    const CEntityKey member = f.Loop(Rectangle(0, 0, 1, 1));
    const CEntityKey old = f.Collection({member});
    {
        // The rotation and the name are set so that the conversion has something to carry over.
        // The block ends the write holders before the store is asked about the collection.
        CEntityHolderW<CTessBoundaryCollection> collection;
        collection.Attach(&f.database, old);
        collection->SetRotation(0.5, 0, 0);
        CEntityAttributesHolderW attributes(*collection);
        attributes->SetName("Outline");
    }
    // Noted before the load, to be compared with the attributes key of the converted collection.
    const CEntityKey oldAttributes = f.database.GetEntityStore().GetAttributesKey(old);
    std::unique_ptr<CPlanBase> plan = NewPlan(kTypeEditableBoundariesPlan);
    plan->BindOutput(kParamBoundaries, old, true, "");
    std::vector<std::uint8_t> bytes = Save(*plan);
    const std::uint32_t one = 1;
    // Only the leading version word is changed, so the load treats a body saved in the current
    // layout as version 1.
    std::memcpy(bytes.data(), &one, 4);

    // This archive is given the database, because the conversion makes a new collection there and
    // reads the old one.
    CMemoryEntityArchive archive(&f.database);
    archive.Write(bytes.data(), bytes.size());
    std::unique_ptr<CPlanBase> loaded = NewPlan(kTypeEditableBoundariesPlan);
    loaded->Load(archive);
    const CEntityKey converted = loaded->FindOutputKey(kParamBoundaries);
    ASSERT_NE(converted, old);
    EXPECT_EQ(f.database.GetEntityStore().GetEntityType(converted),
              kTypeEditableBoundaryCollection);
    EXPECT_TRUE(f.database.GetEntityStore().IsCommitted(converted));
    // The attributes key itself is the same, so the new collection refers to the same attributes
    // entity, and with it the name, and not to a copy.
    EXPECT_EQ(f.database.GetEntityStore().GetAttributesKey(converted), oldAttributes);
    {
        CEntityHolderR<CEditableBoundaryCollection> collection(&f.database, converted);
        EXPECT_EQ(collection->GetMembers().Elements(), std::vector<CEntityKey>{member});
        EXPECT_EQ(collection->aRotation, 0.5);
    }
    EXPECT_EQ(f.Members(old), std::vector<CEntityKey>{member});  // the old one stays

    // A version 2 plan keeps its output.
    std::unique_ptr<CPlanBase> current = NewPlan(kTypeEditableBoundariesPlan);
    current->BindOutput(kParamBoundaries, old, true, "");
    CMemoryEntityArchive again(&f.database);
    const std::vector<std::uint8_t> saved = Save(*current);
    again.Write(saved.data(), saved.size());
    std::unique_ptr<CPlanBase> reloaded = NewPlan(kTypeEditableBoundariesPlan);
    reloaded->Load(again);
    EXPECT_EQ(reloaded->FindOutputKey(kParamBoundaries), old);
}

TEST(BoundaryPlanDefaults, KindsDifferOnlyInTheirOperationSwitches)
{
    SBoundaryPlanFixture f;
    // Answers the default texts by parameter id, leaving out the strategy and the entity label, so
    // the comparison below says nothing about those two.
    auto defaults = [&](std::int32_t kind) {
        std::unique_ptr<CPlanBase> plan = NewPlan(kind);
        std::map<std::int32_t, std::string> texts;
        for (const auto& [id, definition] : plan->Definitions())
            if (id != kParamStrategy && id != kParamDefaultEntityLabel)
                texts[id] = definition.defaultText;
        return texts;
    };
    std::map<std::int32_t, std::string> subtract = defaults(kTypeSubtractBoundariesPlan);
    std::map<std::int32_t, std::string> unite = defaults(kTypeUnionBoundariesPlan);
    EXPECT_EQ(subtract[kParamEnableOffset], "true");
    EXPECT_EQ(unite[kParamEnableOffset], "false");
    // With the one expected difference taken out of both maps, their equality proves that the
    // kinds declare the same ids with the same texts.
    subtract.erase(kParamEnableOffset);
    unite.erase(kParamEnableOffset);
    EXPECT_EQ(subtract, unite);
    EXPECT_EQ(unite[kParamMachWeaveResolution], "0.5");
    EXPECT_EQ(defaults(kTypeRollBoundariesPlan)[kParamMachWeaveResolution], "0.02");
    EXPECT_EQ(defaults(kTypeOffsetBoundariesPlan)[kParamOffsetDistance], "1");
}

TEST(BoundaryPlanDefaults, ValidationOfDirectionAndSegmentLengths)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<std::int32_t, const char*>> settings;
        bool valid;
    };
    // A maximum of -1 passes although it lies below the minimum, so it counts as no limit. The
    // value 0.0001 is taken as a real maximum and is refused for being below the minimum.
    const Case cases[] = {
        {"defaults", {}, true},
        {"direction 3", {{kParamOffsetDirection, "3"}}, false},
        {"no maximum segment length", {{kParamThinSegmentLengthMax, "-1"}}, true},
        {"maximum below the minimum", {{kParamThinSegmentLengthMax, "0.0001"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SBoundaryPlanFixture f;
        // An empty collection is enough as input, since validation with the default settings
        // passes without any members.
        const CEntityKey source = f.Holding(f.Collection({}));
        const CEntityKey plan =
            f.Make(kTypeUnionBoundariesPlan, kParamBoundariesIn, source, [&](CPlanBase& p) {
                for (const auto& [id, text] : c.settings)
                    p.FindParameter(id)->defaultText = text;
            });
        EXPECT_EQ(f.Validates(plan), c.valid);
    }
}

TEST(BoundaryPlanDefaults, CombinedRotationFollowsTheInputPlan)
{
    SBoundaryPlanFixture f;
    const CEntityKey source = f.Holding(f.Collection({}));
    // Both values are changed on the input plan, not on the plan under test.
    f.Edit(source, [](CPlanBase& p) {
        p.FindParameter(7614)->defaultText = "30";  // DisplayARotation
        p.FindParameter(6845)->defaultText = "2";   // ToolCornerRadius
    });
    const CEntityKey plan = f.Make(kTypeUnionBoundariesPlan, kParamBoundariesIn, source);
    EvaPlan evaluator(f.database, plan, EvaPlan::SInteractive{});
    // The tool's A rotation takes the 30 of the input plan's display rotation. The corner radius
    // does not follow its input in this way and stays 0 despite the 2 set there.
    EXPECT_NEAR(evaluator.GetRealParameter(kParamToolARotation), 30, 1e-9);
    EXPECT_EQ(evaluator.GetRealParameter(6845), 0.0);
}
