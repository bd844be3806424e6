/*
 * Gives the tests a database with a captured log and the steps to build and run plans in it. Load
 * turns IGES entries into keys, GeometryPlan puts keys behind a loader's Geometry output, and
 * NewPlan makes a plan with its outputs bound to such a source. RunPlan then evaluates it, and
 * Output and Read fetch the results. The holders lock entities for reading or writing, so the
 * helpers keep each one in a small scope and let it go before the next step.
 */
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Database/EntityAttributes.h"
#include "IGES/IGESTestFiles.h"
#include "Support/LogCapture.h"
#include "Tessellation/EntityCollection.h"
#include "Tessellation/TessGeometryBase.h"
#include "Tessellation/TessWorkPlane.h"
#include "plans/DataExchange/DatabaseLoaderPlan.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/PlanBase.h"
#include "plans/Tessellation/EvaCurveTessellationPlan.h"
#include "plans/Tessellation/EvaSurfaceTessellationPlan.h"
#include "plans/Tessellation/TessellationPlan.h"

using ParameterTexts = std::vector<std::pair<std::int32_t, CString>>;

// A database with a captured log that the calling thread works for, with
// helpers to load IGES text and to make and run tessellation plans.
struct STessellationDatabase
{
    STessellationDatabase() : context(&log.database) {}

    // The keys the IGES text loads, in key order.
    EntityList Load(const std::vector<SIGESTestEntry>& entries)
    {
        // In millimetres, so that sizes read as written.
        WriteTestFile(path, BuildIGES(entries, "\r\n",
                                      IGESGlobal("Kavrel test writer",
                                                 ",2,2HMM,1,0.1,15H20261215.120000,0.001,100.0,"
                                                 "4Hnone,4Hnone,11,0,15H20261215.120000;")));
        EntityList loaded(true);
        SIGESLoadRequest request;
        request.fileName = path;
        request.suppressDialogs = true;
        // Thrown because a gtest ASSERT can only leave a function that returns void.
        if (LoadIGESFile(database, request, nullptr, loaded) != kIGESLoaded)
            throw std::runtime_error("the IGES text did not load");
        return loaded;
    }

    // A loader plan, not run, whose "Geometry" holds the keys.
    CEntityKey GeometryPlan(const EntityList& keys)
    {
        // NewPlan has already made and committed the output collection, so it can be filled by
        // hand without a file or a run.
        const CEntityKey plan = NewPlan(kTypeDatabaseLoaderPlan, {});
        CEntityKey output = kNoEntity;
        {
            CEntityHolderR<CPlanBase> read(&database, plan);
            output = read->FindOutputKey(TessellationParam::Geometry);
        }
        {
            // Attach opens an entity that exists; the constructor that takes a type makes a new
            // one.
            CEntityHolderW<CEntityCollection> collection;
            collection.Attach(&database, output);
            for (const CEntityKey key : keys.Elements())
                collection->AddKey(key);
        }
        return plan;
    }

    // A plan of the kind with its outputs made, the texts in place of the
    // defaults and its first input bound to geometry.
    CEntityKey NewPlan(std::int32_t kind, const ParameterTexts& texts,
                       CEntityKey geometry = kNoEntity)
    {
        CEntityKey plan = kNoEntity;
        if (!database.CreateEntity(static_cast<std::uint32_t>(kind), plan))
            throw std::runtime_error("no plan of kind " + std::to_string(kind));
        Edit(plan, [&](CPlanBase& p) {
            // Each id must be a parameter that this kind declares, since the result of
            // FindParameter is used directly.
            for (const auto& [id, text] : texts)
                p.FindParameter(id)->defaultText = text;
            if (geometry != kNoEntity)
                p.Inputs().front().key = geometry;
        });
        // As a dialog does: an evaluator over a plan of its own, since the
        // evaluator holds its plan for reading.
        CEntityKey scratch = kNoEntity;
        database.CreateEntity(static_cast<std::uint32_t>(kind), scratch);
        // The scratch plan gets the same texts because the set of outputs can depend on them: a
        // surface plan with offsetting set to "true" has four outputs instead of three.
        Edit(scratch, [&](CPlanBase& p) {
            for (const auto& [id, text] : texts)
                p.FindParameter(id)->defaultText = text;
        });
        {
            const std::unique_ptr<EvaPlan> evaluator =
                EvaPlan::EvaPlanInteractive(database, scratch);
            Edit(plan, [&](CPlanBase& p) { p.CreateOutputs(*evaluator); });
        }
        // The outputs are entities of their own and are committed one by one after the plan.
        database.GetEntityStore().CommitEntity(plan);
        for (const CEntityKey output : OutputKeys(plan))
            database.GetEntityStore().CommitEntity(output);
        return plan;
    }

    CEntityKey SurfacePlan(CEntityKey geometry, const ParameterTexts& texts = {})
    {
        return NewPlan(kTypeSurfaceTessellationPlan, texts, geometry);
    }

    // Binds each input record with this id; if the plan has none, nothing changes.
    void Bind(CEntityKey plan, std::int32_t id, CEntityKey key)
    {
        Edit(plan, [&](CPlanBase& p) {
            for (CPlanIORecord& record : p.Inputs())
                if (record.parameterId == static_cast<std::uint32_t>(id))
                    record.key = key;
        });
    }

    // The plan is held for writing only while change runs, so change should not open the same plan
    // again.
    template <class F> void Edit(CEntityKey key, F change)
    {
        CEntityHolderW<CPlanBase> plan;
        plan.Attach(&database, key);
        change(*plan);
    }

    std::vector<CEntityKey> OutputKeys(CEntityKey plan)
    {
        std::vector<CEntityKey> keys;
        CEntityHolderR<CPlanBase> read(&database, plan);
        for (const CPlanIORecord& record : read->Outputs())
            keys.push_back(record.key);
        return keys;
    }

    // Runs the plan's evaluator as the run driver does; its answer.
    template <class E = EvaSurfaceTessellationPlan> bool RunPlan(CEntityKey plan)
    {
        // The evaluator ends with this call, which frees the plan for the edits and reads that
        // follow.
        E evaluator(database, plan);
        return evaluator.EvaluateAndCommit(nullptr);
    }

    std::vector<CEntityKey> Output(CEntityKey plan, std::int32_t id)
    {
        // The plan is released before its collection is opened. The keys are returned by value and
        // so outlive the holder.
        CEntityKey key = kNoEntity;
        {
            CEntityHolderR<CPlanBase> read(&database, plan);
            key = read->FindOutputKey(id);
        }
        CEntityHolderR<CEntityCollection> collection(&database, key);
        return collection->GetMembers().Elements();
    }

    std::int32_t TypeOf(CEntityKey key) { return database.GetEntityStore().GetEntityType(key); }

    std::size_t CountOfType(std::int32_t type)
    {
        return database.GetEntityStore().GetKeysOfType(type).Size();
    }

    // In Read(key)->field the holder lasts only to the end of that expression: copy the value out,
    // as FrameOf does, or keep the holder in a variable.
    template <class T = CTessGeometryBase> CEntityHolderR<T> Read(CEntityKey key)
    {
        return CEntityHolderR<T>(&database, key);
    }

    CWorkPlaneTransform FrameOf(CEntityKey tessellation)
    {
        CEntityKey plane = Read(tessellation)->workPlaneKey;
        return Read<CTessWorkPlane>(plane)->transform;
    }

    // The log lines that contain part.
    std::vector<std::string> LinesWith(const std::string& part)
    {
        // The search is case sensitive and covers the log since the fixture was made.
        std::vector<std::string> found;
        for (const std::string& line : log.window.Texts())
            if (line.find(part) != std::string::npos)
                found.push_back(line);
        return found;
    }

    // The order of these members matters: database and context refer into log, and path is built
    // from folder. They are destroyed in reverse, so the context ends before the database it
    // points to.
    SCapturedLogDatabase log;
    CEntityDatabase& database = log.database;
    CScopedThreadDatabase context;
    CScratchFolder folder;
    std::string path = folder / "part.igs";
};
