#pragma once
#include "plans/Linking/GridLinkingPlan.h"

// The pattern kinds that differ from the raster kind in a few groups, and
// the kind under which the dialogs keep the last linking plan as a default.

class CBoundaryLinkingPlan : public CGridLinkingPlan
{
public:
    CBoundaryLinkingPlan();

    void Save(EntityArchive& archive) override { SaveGridKind(archive); }
    void Load(EntityArchive& archive) override { LoadGridKind(archive); }
    void DeclareRampParameters() override;
    void DeclareWanderParameters() override;
    void DeclareOrderingParameters() override;
};

class CRadialLinkingPlan : public CGridLinkingPlan
{
public:
    CRadialLinkingPlan();

    void Save(EntityArchive& archive) override { SaveGridKind(archive); }
    void Load(EntityArchive& archive) override { LoadGridKind(archive); }
    void DeclareRampParameters() override;
    void DeclareOrderingParameters() override;
};

class CSpiralLinkingPlan : public CGridLinkingPlan
{
public:
    CSpiralLinkingPlan();

    void Save(EntityArchive& archive) override { SaveGridKind(archive); }
    void Load(EntityArchive& archive) override { LoadGridKind(archive); }
    void DeclareRampParameters() override;
    void DeclareOrderingParameters() override;
};

class CConstantStepoverLinkingPlan : public CGridLinkingPlan
{
public:
    CConstantStepoverLinkingPlan();

    void Save(EntityArchive& archive) override { SaveGridKind(archive); }
    void Load(EntityArchive& archive) override { LoadGridKind(archive); }
    void DeclareRampParameters() override;
    // Wandered links are allowed by default.
    void DeclareWanderParameters() override;
    void DeclareOrderingParameters() override;
};

// Offers one way, down or up milling, never bi-directional, and leaves the
// orderer's ranges open.
class CPencilLinkingPlan : public CGridLinkingPlan
{
public:
    CPencilLinkingPlan();

    void Save(EntityArchive& archive) override { SaveGridKind(archive); }
    void Load(EntityArchive& archive) override { LoadGridKind(archive); }
    void DeclareRampParameters() override;
    void DeclareOrderingParameters() override;

    void DeclareDirectionParameters();
};

class CMorphedLinkingPlan : public CGridLinkingPlan
{
public:
    CMorphedLinkingPlan();

    void Save(EntityArchive& archive) override { SaveGridKind(archive); }
    void Load(EntityArchive& archive) override { LoadGridKind(archive); }
    void DeclareRampParameters() override;
    void DeclareOrderingParameters() override;
};

// Holds the shared linking settings only: no filters, no direction, no
// ordering and no ramp group.
class CCommonParametersLinkingPlan : public CGeneralLinkerPlan
{
public:
    CCommonParametersLinkingPlan();

    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;
    void DeclareRampParameters() override {}
};
