/*
 * Adapts the triangle box set to display: it adjusts mode pairs, takes the collection's angles
 * once and passes picks on to the area walk. UpdateMembers may run many times, and m_rotationTaken
 * carries the state between calls: while it is false, each update looks again for members to take
 * the angles with. Picking reads the primary mode that SetDisplayModes last left in the base.
 */
#include "Machining/BoxSet/EvaDrawSurfaceCollection.h"

#include "Core/EntityTypeNumbers.h"
#include "Machining/BoxSet/SurfacePickVisitor.h"
#include "Tessellation/TessSurfaceCollection.h"

namespace {
constexpr std::int32_t kModeSmoothed = 12;
constexpr std::int32_t kModeWire = 14;
constexpr std::int32_t kModeHiddenWire = 15;

bool IsBorderMode(std::int32_t mode)
{
    return mode == kModeWire || mode == kModeHiddenWire;
}

// Both rows carry the same entity type, so only the name tells them apart.
constexpr SEvaluatorCreatorRow kCreators[] = {
    {kTypeTessSurfaceCollection, "EvaDrawSurfaceCollection",
     &MakeWithOptions<EvaDrawSurfaceCollection>},
    {kTypeTessSurfaceCollection, "EvaBoxSet", &MakeWithOrientation<EvaBoxSet>},
};
}  // namespace

EvaDrawSurfaceCollection::EvaDrawSurfaceCollection(CEntityDatabase& database, const CEntityKey& key,
                                                   std::int32_t primaryMode,
                                                   std::int32_t secondaryMode, std::int32_t depth)
    : EvaBoxSet(database, key, primaryMode, secondaryMode, depth)
{
    // The angles are the collection's only once it has members.
    EvaTessBaseCollection::SetRotation(0, 0, 0);
    ReleaseEntity();
}

EvaDrawSurfaceCollection::~EvaDrawSurfaceCollection() = default;

bool EvaDrawSurfaceCollection::SetDisplayModes(std::int32_t primaryMode, std::int32_t secondaryMode)
{
    if (primaryMode == kModeSmoothed && IsBorderMode(secondaryMode))
        secondaryMode = kModeSmoothed;
    const bool changed = EvaTessBaseCollection::SetDisplayModes(primaryMode, secondaryMode);
    // Runs even when the modes did not change, so members added since the last call get their
    // defaults too.
    if (primaryMode == kModeSmoothed)
        for (std::uint64_t i = 0; i < GetCount(); ++i)
            if (auto* area = dynamic_cast<EvaTessArea*>(GetMember(i)))
                area->GetSmoothingParameters().SetDisplayDefaults();
    return changed;
}

void EvaDrawSurfaceCollection::UpdateMembers(bool release)
{
    // The reference is held until the angles have been read.
    EvaTessBaseCollection::UpdateMembers(m_rotationTaken);
    // From here on the base call above has been given true, whatever release says.
    if (m_rotationTaken)
        return;
    const auto* surfaces = dynamic_cast<const CTessSurfaceCollection*>(GetEntity());
    if (surfaces && !surfaces->GetMembers().Elements().empty()) {
        SetRotation(surfaces->GetARotation(), surfaces->GetBRotation(), surfaces->GetCRotation());
        m_rotationTaken = true;
    }
    if (release)
        ReleaseEntity();
}

void EvaDrawSurfaceCollection::AddPickCandidates(CSurfacePick& pick)
{
    // The secondary mode has no say: primary 14 picks edges only, primary 12 does not.
    pick.edgesOnly = IsBorderMode(GetPrimaryMode());
    VisitAreasForPicking(*this, pick);
}

std::span<const SEvaluatorCreatorRow> BoxSetEvaluatorCreators()
{
    return kCreators;
}
