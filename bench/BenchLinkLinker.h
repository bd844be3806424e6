#pragma once
#include "Machining/BoxSet/EvaBoxSet.h"
#include "Machining/FragOrder/LinkMoveLinker.h"
#include "Machining/ToolBoxSet/SampleSpacing.h"

// The linker of the link benchmarks over one box set: one ball for the
// machining and the clearance, no protected surfaces, pattern passes, no
// level step or rise, the lead and curl radii given.
class CBenchLinker : public ILinkMoveLinker
{
public:
    CBenchLinker(EvaBoxSet& surfaces, const CCutter& cutter, const SampleSpacingTest& spacing,
                 CEntityDatabase& database, double leadRadius = 2, double curlRadius = 0)
        : m_surfaces(surfaces), m_cutter(cutter), m_spacing(spacing), m_database(database),
          m_leadRadius(leadRadius), m_curlRadius(curlRadius)
    {
    }
    const CCutter& MachiningCutter() const override { return m_cutter; }
    const CCutter& ClearanceCutter() const override { return m_cutter; }
    EvaBoxSet& SurfacesBoxSet() override { return m_surfaces; }
    EvaBoxSet* ProtectedBoxSet() override { return nullptr; }
    std::int32_t PassesFamily() const override { return 1; }
    bool HorizontalAreaRegions() const override { return false; }
    double LeadInRadius() const override { return m_leadRadius; }
    double LeadOutRadius() const override { return m_leadRadius; }
    double LevelStep() const override { return 0; }
    double LevelHeightAbove(const CFragQueries&) override { return 0; }
    double RampHeightOffset() const override { return 0; }
    double CurlOverRadius() const override { return m_curlRadius; }
    double CurlDownRadius() const override { return m_curlRadius; }
    SDropContact DropLinkCutter(const Cxyz<double>& point, double startHeight) override
    {
        return ::DropLinkCutter(m_surfaces, m_cutter, m_cutter, true, point, startHeight);
    }
    const SampleSpacingTest& SpacingTest() const override { return m_spacing; }
    CEntityDatabase& Database() override { return m_database; }
    double SurfaceRampTangentFactor() override { return 5; }

private:
    EvaBoxSet& m_surfaces;
    const CCutter& m_cutter;
    const SampleSpacingTest& m_spacing;
    CEntityDatabase& m_database;
    double m_leadRadius;
    double m_curlRadius;
};
