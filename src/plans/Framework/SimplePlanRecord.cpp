/*
 * Saves and loads a plan as a class version followed by its common record; the overrides of
 * CSimplePlan only forward to the two free functions.
 */
#include "plans/Framework/SimplePlanRecord.h"

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Database/EntityArchive.h"
#include "plans/Framework/PlanArchive.h"

void WriteSimplePlan(EntityArchive& archive, CPlanBase& plan)
{
    archive.WriteUInt32(kSimplePlanClassVersion);
    WritePlanToArchive(archive, plan);
}

void ReadSimplePlan(EntityArchive& archive, CPlanBase& plan)
{
    std::uint32_t version = 0;
    archive.ReadUInt32(version);
    // Tested before ReadPlanFromArchive runs, so a refused record has not changed the plan.
    if (version != kSimplePlanClassVersion)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
    ReadPlanFromArchive(archive, plan);
}

void CSimplePlan::Save(EntityArchive& archive)
{
    WriteSimplePlan(archive, *this);
}

void CSimplePlan::Load(EntityArchive& archive)
{
    ReadSimplePlan(archive, *this);
}
