/*
 * Sets up drilling cycle plans over holes placed by hand and reads back what the cycle removed. A
 * test makes drilling data plans with DataPlan, passes their keys and a surface collection to
 * CyclePlan, evaluates the result with Run and compares Removed with the keys kept in holes.
 * CScriptedGougeChoice stands in for the question about gouges, giving a fixed answer and
 * recording what was asked. Outputs have to be created before they are looked up and filled, and
 * an entity is committed before another one refers to it.
 */
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <array>

#include "plans/Drilling/CompositeHoleShapePlan.h"
#include "Machining/Tools/ToolParameters.h"
#include "plans/Drilling/DrillingDataPlan.h"
#include "Tessellation/CompositeHoleShape.h"
#include "Tessellation/DrillingData.h"
#include "Tessellation/DrillingDataCollections.h"
#include "Tessellation/EntityCollection.h"
#include "plans/Drilling/DrillingCyclePlan.h"
#include "plans/Drilling/DrillingGougeChoice.h"
#include "plans/Drilling/EvaDrillingCyclePlan.h"
#include "plans/Pattern/PatternFixture.h"
#include "plans/Utility/PlanOfPlans.h"

// A choice that answers as told and keeps the texts it was shown.
class CScriptedGougeChoice : public IDrillingGougeChoice
{
public:
    // Installs itself as the current choice, so it must live as long as the runs that may ask it.
    explicit CScriptedGougeChoice(EDrillingGougeAnswer answer) : m_answer(answer)
    {
        SetDrillingGougeChoice(this);
    }
    // Sets the choice to null and not back to an earlier one. Two of these alive at once would
    // therefore leave none installed as soon as either ends.
    ~CScriptedGougeChoice() override { SetDrillingGougeChoice(nullptr); }

    // Both texts are stored on each call, so captions[i] belongs to texts[i], and the size of
    // either is the number of questions asked.
    EDrillingGougeAnswer Choose(const CEntityDatabase*, const CString& caption,
                                const CString& text) override
    {
        captions.push_back(caption);
        texts.push_back(text);
        return m_answer;
    }

    std::vector<std::string> captions;
    std::vector<std::string> texts;

private:
    EDrillingGougeAnswer m_answer;
};

// Drilling data plans over hand-made holes, the cycle plan over them with a
// flat Ø6 drill on a holder of Ø32, and what the cycle wrote.
struct SDrillingCycleDatabase : SPatternDatabase
{
    // A plan of the kind with its outputs made as a dialog makes them.
    void CreateOutputs(CEntityKey key)
    {
        // CreateOutputs needs an evaluator, and an evaluator needs a plan. This extra plan exists
        // for that purpose and stays in the database afterwards, which a test that counts entities
        // has to allow for.
        CEntityKey scratch = kNoEntity;
        database.CreateEntity(kTypeDrillingDataTopFolderPlan, scratch);
        const std::unique_ptr<EvaPlan> evaluator = EvaPlan::EvaPlanInteractive(database, scratch);
        Edit(key, [&](CPlanBase& plan) { plan.CreateOutputs(*evaluator); });
    }

    // A composite holes plan of one shape.
    CEntityKey HolesPlan(const std::vector<double>& lengths, const std::vector<double>& top,
                         const std::vector<double>& bottom)
    {
        CEntityKey key = kNoEntity;
        database.CreateEntity(kTypeCompositeHoleShapePlan, key);
        // Must come before FindOutputKey below, which looks up the collection made here.
        CreateOutputs(key);
        const CEntityKey shape =
            database.FindCompositeHoleShape(HoleShapeKey(lengths, top, bottom));
        // Reading is enough for the plan, since what changes is the collection its output names.
        CEntityHolderR<CPlanBase> plan(&database, key);
        CTypedDtbObjectPtrW<CEntityCollection> shapes;
        shapes.Attach(&database, plan->FindOutputKey(kParamCompositeHoleShape));
        shapes->AddKey(shape);
        return key;
    }

    // A drilling data plan whose output holds holes at the tops, along +Z.
    CEntityKey DataPlan(const std::vector<Cxyz<double>>& tops, CEntityKey holesPlan = kNoEntity,
                        const std::vector<std::pair<std::int32_t, CString>>& texts = {})
    {
        CEntityKey key = kNoEntity;
        database.CreateEntity(kTypeDrillingDataPlan, key);
        // The parameters are set before the outputs are created, so the plan already has the
        // caller's texts at that point.
        Edit(key, [&](CPlanBase& plan) {
            for (const auto& [id, text] : texts)
                plan.FindParameter(id)->defaultText = text;
        });
        CreateOutputs(key);
        // Bound even when no holes plan was given; the input is then kNoEntity.
        BindInput(key, kParamDrillingHoleShape, holesPlan);
        CEntityHolderR<CPlanBase> plan(&database, key);
        CTypedDtbObjectPtrW<CDrillingDataCollection> output;
        output.Attach(&database, plan->FindOutputKey(kParamDrillingData));
        for (const Cxyz<double>& top : tops) {
            // Reset for each hole, so that the holder makes a new entity and not a second version
            // of the last. Its block ends before the commit, and the key is shared out after that.
            CEntityKey hole = kNoEntity;
            {
                CEntityHolderW<CDrillingData> data(&database, kTypeDrillingData, hole);
                data->SetPosition(top, {0, 0, 1}, true);
            }
            database.GetEntityStore().CommitEntity(hole);
            // Runs on over several calls: after a plan with 2 tops, the next plan's first hole is
            // holes[2].
            holes.push_back(hole);
            output->AddKey(hole);
        }
        // No evaluator fills this output, so the mark that it is complete is set by hand.
        output->completed = true;
        return key;
    }

    // Wraps the members in the one plan that the cycle's input takes. The order given is the order
    // in which they are added.
    CEntityKey PlanOfPlans(const std::vector<CEntityKey>& members)
    {
        CEntityKey collection = kNoEntity;
        {
            CEntityHolderW<CEntityCollection> plans(&database, kTypePlanCollection, collection);
            for (const CEntityKey member : members)
                plans->AddKey(member);
        }
        database.GetEntityStore().CommitEntity(collection);
        CEntityKey key = kNoEntity;
        database.CreateEntity(kTypePlanOfPlans, key);
        BindInput(key, kParamCollectionOfPlansIn, collection);
        return key;
    }

    // The cycle over the members, the surfaces given, a flat Ø6 drill 40
    // long on a Ø32 holder, depth 20 and the texts after those.
    CEntityKey CyclePlan(const std::vector<CEntityKey>& members, CEntityKey surfaces,
                         std::vector<std::pair<std::int32_t, CString>> texts = {})
    {
        // The defaults go in front of the caller's texts, so a caller's value for the same
        // parameter stands later in the list than the default. A tip angle of 180 degrees is what
        // makes the drill flat.
        texts.insert(texts.begin(), {{ToolParam::FluteDiameter, "6"},
                                     {ToolParam::DrillingToolTipAngle, "180"},
                                     {ToolParam::ToolBodyLength, "40"},
                                     {ToolParam::ToolHolderDefinition, "[r: 0, 0, 32, 0, 32, 50]"},
                                     {ToolParam::ToolHolderThickness, "0"},
                                     {kParamCycleDrillingDepth, "20"},
                                     {MachParam::EnableTrimToBoundaries, "false"}});
        // The boundary box reaches 60 either side of the origin in X and Y, but trimming to it is
        // switched off among the defaults above.
        const CEntityKey plan = MakeKindPlan(kTypeDrillingCyclePlan, texts,
                                             MakeBoundaries({Box(-60, 60, -60, 60)}), surfaces);
        // The cycle needs a collection for the holes it removes. It starts empty, and Removed
        // finds it again through the plan's output.
        const CEntityKey removed =
            MakeCollection<CDrillingDataCollection>(kTypeDrillingDataCollection);
        Edit(plan,
             [&](CPlanBase& p) { p.BindOutput(kParamDrillingRemovedData, removed, true, ""); });
        BindInput(plan, kParamCycleDrillingPlansIn, PlanOfPlans(members));
        return plan;
    }

    // A surface collection of horizontal squares (x0, x1, y0, y1, z).
    CEntityKey Squares(const std::vector<std::array<float, 5>>& squares)
    {
        // Each square becomes a surface of its own, cut along a diagonal into the triangles 0 1 2
        // and 0 2 3. With x0 < x1 and y0 < y1 the corners run anticlockwise seen from above, so
        // the faces look up: {0, 10, 0, 10, 5} is a 10 by 10 square at z = 5.
        CEntityKey key = kNoEntity;
        {
            CEntityHolderW<CTessSurfaceCollection> collection(&database, kTypeTessSurfaceCollection,
                                                              key);
            for (const auto& [x0, x1, y0, y1, z] : squares)
                collection->AddKey(MakeTriangulatedSurface(
                    database, {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}},
                    {{FacetRunStart(kRunTriangleList, 0), 1, 2, 0, 2, 3}}));
        }
        database.GetEntityStore().CommitEntity(key);
        return key;
    }

    // Evaluates a plan made earlier and makes none itself, so a test can edit the plan between
    // CyclePlan and Run.
    bool Run(CEntityKey plan)
    {
        EvaDrillingCyclePlan evaluator(database, plan);
        LiveWorkUnit unit;
        return evaluator.Evaluate(&unit);
    }

    // Returns the keys by value, so the list stays valid after both read holders here have gone.
    std::vector<CEntityKey> Removed(CEntityKey plan)
    {
        CEntityHolderR<CPlanBase> read(&database, plan);
        CEntityHolderR<CDrillingDataCollection> removed(
            &database, read->FindOutputKey(kParamDrillingRemovedData));
        return removed->GetMembers().Elements();
    }

    std::vector<CEntityKey> holes;  // every hole made, in order
};
