#pragma once
#include "Platform/CString.h"
#include "plans/Linking/GridLinkingPlan.h"

// The linking plans of passes that other plans hand over whole: passes along
// curves, passes read from a file, and rest finishing passes. Each is a
// parameter set over the general linker's groups.

// Links the along-curve passes with the cutter compensation they were made
// for; adjacent ordering only.
class CMachineAlongCurveLinkingPlan : public CGeneralLinkerPlan
{
public:
    CMachineAlongCurveLinkingPlan();

    void Save(EntityArchive& archive) override { SaveOverBase(archive); }
    void Load(EntityArchive& archive) override { LoadOverBase(archive); }
    // The outputs of the core roughing linking kind.
    bool CreateOutputs(EvaPlan& evaluator) override;
    void DeclareLeadTrimmingParameters() override;
    void DeclareRampParameters() override;
    void DeclareLinkParameters() override;

    void DeclareOrderingParameters();
};

// Nearly every default follows whether the imported passes lie on constant
// Z levels: such passes are linked like pocket roughing.
class CImportedPassesLinkingPlan : public CGeneralLinkerPlan
{
public:
    CImportedPassesLinkingPlan();

    void Save(EntityArchive& archive) override { SaveOverBase(archive); }
    void Load(EntityArchive& archive) override { LoadOverBase(archive); }
    // The outputs of the area clearance linking kind.
    bool CreateOutputs(EvaPlan& evaluator) override;
    void DeclareLeadTrimmingParameters() override;
    void DeclareRampParameters() override;
    void DeclareLinkParameters() override;
    void DeclareWanderParameters() override;

    void DeclarePassDirectionParameters();
    void DeclareOrderingParameters();
    void DeclareProfileRampParameters();

    // The macro text of the constant-level test, spliced into the
    // declarations; rebuilt by the constructor, never saved.
    const CString& ConstantLevelTest() const { return m_constantLevels; }

private:
    CString m_constantLevels;
};

// Separate linking directions for the shallow and the steep rest areas, read
// against the rest finishing plan's areas and spiral connections.
class CRestFinishingPassesLinkingPlan : public CGridLinkingPlan
{
public:
    CRestFinishingPassesLinkingPlan();

    void Save(EntityArchive& archive) override { SaveGridKind(archive); }
    void Load(EntityArchive& archive) override;
    void DeclareRampParameters() override;
    void DeclareOrderingParameters() override;

    void DeclarePassDirectionParameters();
};
