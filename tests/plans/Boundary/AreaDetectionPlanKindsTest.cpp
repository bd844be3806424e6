/*
 * Checks how the five area detection plans are declared and stored, without evaluating them. The
 * tests take their plans from the database factory through MakeKind, and two of them walk the
 * kKinds table to compare input lists and to save and reload a record. The remaining test looks up
 * the parameters that set the rest and contact plans apart.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Database/DatabaseFactory.h"
#include "Database/MemoryArchive.h"
#include "Support/ArchiveTexts.h"
#include "Support/FailureText.h"
#include "plans/Boundary/AreaDetectionPlans.h"
#include "plans/Boundary/SilhouetteBoundaryPlan.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"

using namespace MachParam;

namespace {
struct SKind
{
    std::int32_t kind;
    std::vector<std::int32_t> inputs;
};
// The order of the inputs is part of what is checked. The rest and theoretical rest plans take the
// same three inputs but place MachiningPassesIn and Surfaces the other way round.
const SKind kKinds[] = {
    {kTypeDetectRestAreasPlan, {ConstraintBoundaries, MachiningPassesIn, Surfaces}},
    {kTypeDetectShallowAreasPlan, {ConstraintBoundaries, Surfaces}},
    {kTypeDetectContactAreasPlan, {ConstraintBoundaries, Surfaces, ProtectedSurfaces}},
    {kTypeSilhouetteBoundaryPlan, {ConstraintBoundaries, Surfaces}},
    {kTypeDetectTheoreticalRestAreasPlan, {ConstraintBoundaries, Surfaces, MachiningPassesIn}},
};

std::unique_ptr<CPlanBase> MakeKind(std::int32_t kind)
{
    // The factory hands out a base entity. Ownership moves to the plan pointer once the cast has
    // succeeded; until then entity keeps it, so an object of another type is still deleted on the
    // early return.
    std::unique_ptr<CEntityBase> entity = CDatabaseFactory::Instance().Create(kind);
    auto* plan = dynamic_cast<CPlanBase*>(entity.get());
    if (!plan)
        return nullptr;
    entity.release();
    return std::unique_ptr<CPlanBase>(plan);
}
}  // namespace

TEST(CDetectRestAreasPlan, EachKindDeclaresItsInputsInOrder)
{
    for (const SKind& k : kKinds) {
        SCOPED_TRACE(k.kind);
        const std::unique_ptr<CPlanBase> plan = MakeKind(k.kind);
        ASSERT_NE(plan, nullptr);
        std::vector<std::int32_t> inputs;
        for (const CPlanIORecord& record : plan->Inputs())
            inputs.push_back(static_cast<std::int32_t>(record.parameterId));
        EXPECT_EQ(inputs, k.inputs);
        EXPECT_EQ(plan->GetPlanType(), k.kind);
    }
}

TEST(CDetectRestAreasPlan, RestRedeclaresTheInterpolationToleranceAndContactAddsItsGroup)
{
    const std::unique_ptr<CPlanBase> rest = MakeKind(kTypeDetectRestAreasPlan);
    ASSERT_NE(rest->FindParameter(ToolpathInterpolationArcTolerance), nullptr);
    EXPECT_EQ(rest->FindParameter(ToolpathInterpolationArcTolerance)->defaultText, "0.05");
    const std::unique_ptr<CPlanBase> contact = MakeKind(kTypeDetectContactAreasPlan);
    for (const std::int32_t id : {ConstraintSurfaceThickness, BoundaryOffsetContactEnable})
        EXPECT_NE(contact->FindParameter(id), nullptr) << id;
    // The shallow plan lacks the thickness parameter, which shows that the contact plan adds it
    // and does not get it from something the two share.
    const std::unique_ptr<CPlanBase> shallow = MakeKind(kTypeDetectShallowAreasPlan);
    EXPECT_EQ(shallow->FindParameter(ConstraintSurfaceThickness), nullptr);
}

TEST(CDetectRestAreasPlan, RecordIsVersionOneThenTheMachiningRecordAndRefusesOthers)
{
    for (const SKind& k : kKinds) {
        SCOPED_TRACE(k.kind);
        const std::unique_ptr<CPlanBase> plan = MakeKind(k.kind);
        // Set before the save, so that the reload below has a chosen text to bring back.
        plan->FindParameter(MinDiameter)->defaultText = "2.5";
        CMemoryEntityArchive archive;
        plan->Save(archive);
        // The record opens with two 32-bit words: the area plan's own version, 1, and then the
        // first word of the machining record nested after it, 5.
        std::int32_t words[2] = {};
        std::memcpy(words, archive.Bytes().data(), sizeof words);
        EXPECT_EQ(words[0], 1);
        EXPECT_EQ(words[1], 5);

        const std::unique_ptr<CPlanBase> loaded = MakeKind(k.kind);
        CMemoryEntityArchive copy;
        copy.Write(archive.Bytes().data(), archive.Bytes().size());
        loaded->Load(copy);
        // Nothing may be left over: Load has to consume exactly what Save wrote, or whatever
        // follows the record in a larger archive would be read from the wrong place.
        EXPECT_EQ(copy.BytesLeft(), 0u);
        EXPECT_EQ(loaded->FindParameter(MinDiameter)->defaultText, "2.5");

        std::vector<std::uint8_t> bytes = archive.Bytes();
        const std::int32_t two = 2;
        // Overwrites the leading version word and leaves the remaining bytes as saved, so the
        // refusal can come from that word alone. A fresh plan is used because the load is expected
        // to throw.
        std::memcpy(bytes.data(), &two, 4);
        CMemoryEntityArchive wrong;
        wrong.Write(bytes.data(), bytes.size());
        const std::unique_ptr<CPlanBase> refused = MakeKind(k.kind);
        EXPECT_EQ(FailureText([&] { refused->Load(wrong); }), kArchiveNewerVersionText);
    }
}
