#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "plans/Linking/GeneralLinkerPlan.h"

// The linking plans of passes made level by level: area clearance, core
// roughing, waterline, horizontal area and zig-zag roughing. They are not
// pattern kinds; each saves its own version word over the base's record and
// loads the two. The area clearance kind holds the groups the others take,
// whole or with a few rows changed.

// Outputs besides the linked toolpath.
inline constexpr std::int32_t kParamInaccessiblePasses = 7296;
inline constexpr std::int32_t kParamCoreRoughingExtensionBoundaries = 7527;

// The area clearance groups of a plan, with the rows of the same ids
// replaced.
std::vector<SParameterRow> AreaClearanceOrderingRows(std::initializer_list<SParameterRow> changed);
std::vector<SParameterRow> AreaClearanceRampRows(std::initializer_list<SParameterRow> changed);
std::vector<SParameterRow>
AreaClearanceLeadTrimmingRows(const CGeneralLinkerPlan& plan,
                              std::initializer_list<SParameterRow> changed);
std::vector<SParameterRow> AreaClearanceLinkRows(const CGeneralLinkerPlan& plan,
                                                 std::initializer_list<SParameterRow> changed);

class CAreaClearanceLinkingPlan : public CGeneralLinkerPlan
{
public:
    CAreaClearanceLinkingPlan();

    void Save(EntityArchive& archive) override { SaveOverBase(archive); }
    void Load(EntityArchive& archive) override { LoadOverBase(archive); }
    bool CreateOutputs(EvaPlan& evaluator) override;
    void DeclareLeadTrimmingParameters() override;
    void DeclareRampParameters() override;
    void DeclareLinkParameters() override;

    // The linked toolpath, then the passes the linker could not reach; the
    // second only when the first was made.
    static bool CreateAreaClearanceOutputs(CPlanBase& plan);
};

class CCoreRoughingLinkingPlan : public CGeneralLinkerPlan
{
public:
    CCoreRoughingLinkingPlan();

    void Save(EntityArchive& archive) override { SaveOverBase(archive); }
    void Load(EntityArchive& archive) override { LoadOverBase(archive); }
    // The area clearance outputs and the extension boundaries, each only
    // when the one before was made.
    bool CreateOutputs(EvaPlan& evaluator) override;
    void DeclareLeadTrimmingParameters() override;
    void DeclareRampParameters() override;
    void DeclareLinkParameters() override;

    static bool CreateCoreRoughingOutputs(CPlanBase& plan);
};

class CWaterlineLinkingPlan : public CGeneralLinkerPlan
{
public:
    CWaterlineLinkingPlan();

    void Save(EntityArchive& archive) override { SaveOverBase(archive); }
    void Load(EntityArchive& archive) override { LoadOverBase(archive); }
    bool CreateOutputs(EvaPlan& evaluator) override;
    void DeclareLeadTrimmingParameters() override;
    void DeclareRampParameters() override;
    // Wandered links are allowed by default.
    void DeclareWanderParameters() override;

    void DeclareDirectionStyle();
    void DeclareOrderingParameters();
    // Entry ramps are declared but refused: entries are vertical leads.
    void DeclareProfileRampParameters();
};

class CHorizontalAreaLinkingPlan : public CGeneralLinkerPlan
{
public:
    CHorizontalAreaLinkingPlan();

    void Save(EntityArchive& archive) override { SaveOverBase(archive); }
    void Load(EntityArchive& archive) override { LoadOverBase(archive); }
    bool CreateOutputs(EvaPlan& evaluator) override;
    void DeclareLeadTrimmingParameters() override;
    void DeclareRampParameters() override;
    void DeclareLinkParameters() override;

    void DeclareOrderingParameters();
    void DeclareProfileRampParameters();
};

class CZigZagRoughingLinkingPlan : public CGeneralLinkerPlan
{
public:
    CZigZagRoughingLinkingPlan();

    void Save(EntityArchive& archive) override { SaveOverBase(archive); }
    void Load(EntityArchive& archive) override { LoadOverBase(archive); }
    bool CreateOutputs(EvaPlan& evaluator) override;
    void DeclareLeadTrimmingParameters() override;
    void DeclareRampParameters() override;
    void DeclareLinkParameters() override;

    // The profile passes and the raster passes each get a direction.
    void DeclareDirectionStyle();
    void DeclareOrderingParameters();
};

// The drilling cycles of a plan, joined by vertical retracts, with the depth
// of the holes carried over.
class CDrillingCycleLinkingPlan : public CGeneralLinkerPlan
{
public:
    CDrillingCycleLinkingPlan();

    void Save(EntityArchive& archive) override { SaveOverBase(archive); }
    void Load(EntityArchive& archive) override { LoadOverBase(archive); }
    bool CreateOutputs(EvaPlan& evaluator) override;
    void DeclareLeadTrimmingParameters() override;
    void DeclareRampParameters() override;
    void DeclareLinkParameters() override;

    void DeclareDrillingDepth();
    void DeclareOrderingParameters();
};
