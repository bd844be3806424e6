#pragma once
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Core/Cxyz.h"
#include "Core/NumberText.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Support/FailureText.h"
#include "Support/ScratchFolder.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/InspectionCollections.h"
#include "Tessellation/InspectionEntities.h"
#include "plans/DataExchange/InspectionCNCFilePlan.h"
#include "plans/DataExchange/InspectionProbeTable.h"
#include "plans/DataExchange/InspectionResultsPlan.h"
#include "plans/DataExchange/InspectionVectorsPlan.h"
#include "plans/Framework/PlanTestSupport.h"

// The table read from a probe file of these bytes, in the place of the
// process's for the scope.
class CScopedProbeTable
{
public:
    explicit CScopedProbeTable(const std::string& bytes)
    {
        CScratchFolder folder;
        const std::string path = folder / "InspectionTool.ini";
        WriteWholeFile(path, bytes);
        m_table.ReadFile(path);
        m_previous = ReplaceInspectionProbes(&m_table);
    }
    ~CScopedProbeTable() { ReplaceInspectionProbes(m_previous); }
    CScopedProbeTable(const CScopedProbeTable&) = delete;
    CScopedProbeTable& operator=(const CScopedProbeTable&) = delete;

    const CInspectionProbeTable& Table() const { return m_table; }

private:
    CInspectionProbeTable m_table;
    const CInspectionProbeTable* m_previous = nullptr;
};

inline constexpr const char* kProbeP1 = "[Parameter]\n"
                                        "[Tastertypen/Probetypes]\n"
                                        "T1=P1\n"
                                        "T2=#\n"
                                        "[P1]\n"
                                        "D=6\n"
                                        "L=50\n"
                                        "P1=10,0,0\n"
                                        "P2=12,0,30\n"
                                        "P3=#\n";

// One inspection vector as the tests lay it out: surface point S, direction
// point D, task text and whether it is excluded.
struct STestVector
{
    Cxyz<float> surface;
    Cxyz<float> direction;
    CString task;
    bool excluded = false;
};

inline std::string WholeFileText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

inline std::string QuotedText(const std::string& text)
{
    return "\"" + text + "\"";
}

// The length unit for the scope.
class CScopedLengthUnit
{
public:
    explicit CScopedLengthUnit(std::int32_t unit) : m_previous(LengthUnitIndex.exchange(unit)) {}
    ~CScopedLengthUnit() { LengthUnitIndex = m_previous; }
    CScopedLengthUnit(const CScopedLengthUnit&) = delete;
    CScopedLengthUnit& operator=(const CScopedLengthUnit&) = delete;

private:
    std::int32_t m_previous;
};

// The three inspection plans over one database, made as a dialog makes them:
// their outputs created and committed.
struct SInspectionFixture : SPlanFixture
{
    CEntityKey Plan(std::int32_t kind, CEntityKey input = kNoEntity)
    {
        const CEntityKey key = Create(kind);
        CEntityKey output = kNoEntity;
        const CEntityKey scratch = Create(kTypeBareTestPlan);
        {
            EvaPlan evaluator(database, scratch, EvaPlan::SInteractive{});
            Edit(key, [&](CPlanBase& plan) {
                if (input != kNoEntity)
                    plan.Inputs().front().key = input;
                EXPECT_TRUE(plan.CreateOutputs(evaluator));
                output = plan.GetOutputKey(0);
            });
        }
        database.GetEntityStore().CommitEntity(key);
        if (output != kNoEntity)
            database.GetEntityStore().CommitEntity(output);
        return key;
    }

    CEntityKey VectorsPlan(const std::vector<STestVector>& vectors)
    {
        const CEntityKey key = Plan(kTypeInspectionVectorsPlan);
        for (const STestVector& v : vectors)
            AddVector(key, v);
        return key;
    }

    void AddVector(CEntityKey vectorsPlan, const STestVector& v)
    {
        CEntityKey vectorKey = kNoEntity;
        {
            CEntityHolderW<CInspectionVector> vector(&database, kTypeInspectionVector, vectorKey);
            vector->end = v.surface;
            vector->start = v.direction;
            vector->name = v.task;
            vector->excluded = v.excluded;
        }
        database.GetEntityStore().CommitEntity(vectorKey);
        AddMember(vectorsPlan, InspectionVectorsParam::InspectionVectors, vectorKey);
    }

    void AddMember(CEntityKey plan, std::int32_t outputId, CEntityKey member)
    {
        CEntityKey collection = kNoEntity;
        {
            CEntityHolderR<CPlanBase> reader(&database, plan);
            collection = reader->FindOutputKey(outputId);
        }
        CEntityHolderW<CEntityCollection> members;
        members.Attach(&database, collection);
        members->AddKey(member);
    }

    // A probing program plan over the vectors plan writing to the path.
    CEntityKey CNCFilePlan(CEntityKey vectorsPlan, const std::string& path)
    {
        const CEntityKey key = Plan(kTypeInspectionCNCFilePlan, vectorsPlan);
        SetText(key, InspectionCNCParam::FileName, QuotedText(path));
        return key;
    }

    CEntityKey ResultsPlan(CEntityKey cncFilePlan, const std::string& path = {})
    {
        const CEntityKey key = Plan(kTypeInspectionResultsPlan, cncFilePlan);
        if (!path.empty())
            SetText(key, kParamInspectionResultsFileName, QuotedText(path));
        return key;
    }

    void SetText(CEntityKey plan, std::int32_t id, const std::string& text)
    {
        Edit(plan, [&](CPlanBase& p) { p.FindParameter(id)->defaultText = text; });
    }

    // Validates and evaluates as a run does: the failure text, or
    // "<no exception>" with ok what Evaluate answered.
    template <class TEvaluator> std::string Run(CEntityKey plan, bool& ok)
    {
        ok = false;
        return FailureText([&] {
            TEvaluator evaluator(database, plan);
            if (evaluator.ValidateParameters())
                ok = evaluator.Evaluate(nullptr);
        });
    }

    std::vector<CEntityKey> Members(CEntityKey plan, std::int32_t outputId)
    {
        CEntityHolderR<CPlanBase> reader(&database, plan);
        CEntityHolderR<CEntityCollection> collection(&database, reader->FindOutputKey(outputId));
        return collection->GetMembers().Elements();
    }

    CScratchFolder folder;
};
