#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "Support/ScratchFolder.h"
#include "Tessellation/EntityCollection.h"
#include "Templates/EntityHolder.h"
#include "plans/DataExchange/DatabaseLoaderPlan.h"
#include "plans/DataExchange/FileKinds.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/PlanBase.h"
#include "plans/Framework/PlanQueueFixture.h"

// One entity of a hand-written IGES file: its type, the eight status digits,
// its level, form and parameters (pointers are directory sequence numbers).
struct SIGESRecord
{
    std::int32_t type;
    const char* status;
    std::int32_t level;
    std::int32_t form;
    std::string parameters;  // without the type and the terminator
};

// Writes the records as an IGES file: each takes two directory lines, so the
// n-th record (from 0) has the sequence number 2n + 1.
inline void WriteIGESFile(const std::filesystem::path& path,
                          const std::vector<SIGESRecord>& records)
{
    const auto field = [](const std::string& text) {
        return std::string(8 - std::min<std::size_t>(8, text.size()), ' ') + text;
    };
    const auto line = [](std::string text, char section, int number) {
        text.resize(72, ' ');
        const std::string n = std::to_string(number);
        return text + section + std::string(7 - n.size(), ' ') + n + "\n";
    };
    std::string start = line("Detect-top fixture written by the tests.", 'S', 1);
    std::string global;
    const char* globals[] = {
        "1H,,1H;,7Hfixture,11Hfixture.igs,12HKavrel tests,3H1.0,32,38,6,308,15,",
        "7Hfixture,1.0,2,2HMM,1,0.1,15H20261217.010000,0.001,100.0,5Htests,",
        "6HKavrel,11,0,15H20261217.010000;"};
    int g = 0;
    for (const char* text : globals)
        global += line(text, 'G', ++g);
    std::string directory;
    std::string parameters;
    int p = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const SIGESRecord& r = records[i];
        const int de = static_cast<int>(2 * i + 1);
        std::string body =
            std::to_string(r.type) + (r.parameters.empty() ? "" : ",") + r.parameters + ";";
        const int first = p + 1;
        int count = 0;
        while (!body.empty()) {
            const std::size_t take = std::min<std::size_t>(64, body.size());
            std::string chunk = body.substr(0, take);
            body.erase(0, take);
            chunk.resize(64, ' ');
            parameters += line(chunk + field(std::to_string(de)), 'P', ++p);
            ++count;
        }
        const std::string type = field(std::to_string(r.type));
        directory += line(type + field(std::to_string(first)) + field("0") + field("0") +
                              field(std::to_string(r.level)) + field("0") + field("0") +
                              field("0") + r.status,
                          'D', de);
        directory +=
            line(type + field("0") + field("0") + field(std::to_string(count)) +
                     field(std::to_string(r.form)) + field("") + field("") + field("") + field("0"),
                 'D', de + 1);
    }
    const std::string terminate = "S" + std::string(6, ' ') + "1G" +
                                  field(std::to_string(g)).substr(1) + "D" +
                                  field(std::to_string(2 * records.size())).substr(1) + "P" +
                                  field(std::to_string(p)).substr(1);
    std::ofstream(path, std::ios::binary)
        << start << global << directory << parameters << line(terminate, 'T', 1);
}

// Runs plans of the classification kinds over a loader plan.
class CTopEntityFixture : public CPlanQueueFixture
{
protected:
    // A plan of the kind with its outputs, its first input bound to input.
    CEntityKey MakePlan(std::int32_t type, CEntityKey input = kNoEntity)
    {
        CEntityKey key = kNoEntity;
        EXPECT_TRUE(Database().CreateEntity(static_cast<std::uint32_t>(type), key));
        CEntityKey scratch = kNoEntity;
        EXPECT_TRUE(Database().CreateEntity(static_cast<std::uint32_t>(type), scratch));
        const std::unique_ptr<EvaPlan> evaluator = EvaPlan::EvaPlanInteractive(Database(), scratch);
        CEntityHolderW<CPlanBase> plan;
        plan.Attach(&Database(), key);
        EXPECT_TRUE(plan->CreateOutputs(*evaluator));
        if (input != kNoEntity && !plan->Inputs().empty())
            plan->Inputs().front().key = input;
        return key;
    }
    void SetParameter(CEntityKey key, std::int32_t id, const std::string& text)
    {
        CEntityHolderW<CPlanBase> plan;
        plan.Attach(&Database(), key);
        plan->FindParameter(id)->defaultText = text;
    }
    CEntityKey Loader(const std::filesystem::path& path)
    {
        const CEntityKey key = MakePlan(kTypeDatabaseLoaderPlan);
        SetParameter(key, kParamFileName, "\"" + path.string() + "\"");
        SetParameter(key, 7440, "true");  // SuppressDialogs
        return key;
    }
    // Submits the plans in order and runs them; answers the last one's state.
    std::int32_t Run(std::initializer_list<CEntityKey> plans)
    {
        for (const CEntityKey key : plans)
            Queue().SubmitPlan(key);
        RunAll();
        return StateOf(*(plans.end() - 1));
    }
    std::vector<CEntityKey> Output(CEntityKey planKey, std::int32_t id)
    {
        CEntityHolderR<CPlanBase> plan;
        plan.Attach(&Database(), planKey);
        CEntityHolderR<CEntityCollection> collection;
        collection.Attach(&Database(), plan->FindOutputKey(id));
        return collection->GetMembers().Elements();
    }
    // The types of an output's members, in order.
    std::vector<std::int32_t> Types(CEntityKey planKey, std::int32_t id)
    {
        std::vector<std::int32_t> types;
        for (const CEntityKey key : Output(planKey, id))
            types.push_back(Database().GetEntityStore().GetEntityType(key));
        return types;
    }

    CScratchFolder folder;
};
