#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Core/Cxyz.h"
class CCutter;
class CFragQueries;
class EvaBoxSet;
struct SDropContact;
class CEntityDatabase;
class SampleSpacingTest;

// What the link moves' tests of the machining cutter in the model have shown
// at one XY of the sets: the cutter there rests above `above` and no higher
// than `clear`. Where the sets' drops are monotone in the tip height asked,
// these are the highest tip found in the model and the lowest found clear;
// else the last of each, answering only the same height again.
struct SLinkModelBounds
{
    const EvaBoxSet* surfaces = nullptr;
    const EvaBoxSet* guarded = nullptr;
    double x = 0, y = 0;
    double above = 0, clear = 0;
    bool hasAbove = false, hasClear = false;

    // The tip is clear here, and so is every higher one.
    void NoteClear(double tip);
    // A drop rose to its highest contact at height: every tip below it
    // stands in the model, and the rest are clear.
    void NoteHighestContact(double height);
};

// SLinkModelBounds kept by a hash of the XY, a newer XY taking the place of
// an older one. Answers hold only while the sets and the cutters they were
// measured with stay as they are.
class CLinkModelBounds
{
public:
    explicit CLinkModelBounds(std::size_t slots) : m_slotCount(slots) {}

    SLinkModelBounds& At(double x, double y);
    // Forgets every answer, keeping the storage.
    void Clear();

private:
    std::size_t m_slotCount;
    std::vector<SLinkModelBounds> m_slots;  // made on first use
};

// What a link move reads of the linker that builds it: the two cutters, the
// surfaces and protected surfaces, the passes family, the horizontal-area
// region flag, the vertical lead and curl radii, the level step and heights,
// the rise after a lead, the link drop, the spacing limits and the clearance
// plane. The general linker's evaluator answers it; every answer stays the
// same for one linking run. Read on the linker's thread.
class ILinkMoveLinker
{
public:
    virtual ~ILinkMoveLinker() = default;

    virtual const CCutter& MachiningCutter() const = 0;
    // The machining cutter grown by the link clearance.
    virtual const CCutter& ClearanceCutter() const = 0;
    virtual EvaBoxSet& SurfacesBoxSet() = 0;
    // Null when there is none, it is empty, or it is the surfaces' own.
    virtual EvaBoxSet* ProtectedBoxSet() = 0;
    virtual std::int32_t PassesFamily() const = 0;  // the passes kind code
    virtual bool HorizontalAreaRegions() const = 0;
    virtual double LeadInRadius() const = 0;   // mm
    virtual double LeadOutRadius() const = 0;  // mm
    // Positive for level passes: the step down between levels (mm).
    virtual double LevelStep() const = 0;
    // The height of the level above the frag's own level (mm).
    virtual double LevelHeightAbove(const CFragQueries& frag) = 0;
    // LinkRampHeightOffset: the rise on top of a lead (mm).
    virtual double RampHeightOffset() const = 0;
    // LinkCurlOverradius and LinkCurlDownRadius (mm).
    virtual double CurlOverRadius() const = 0;
    virtual double CurlDownRadius() const = 0;
    // The link cutter dropped at the point's XY from the start height onto
    // the surfaces; never below the start height.
    virtual SDropContact DropLinkCutter(const Cxyz<double>& point, double startHeight) = 0;
    virtual const SampleSpacingTest& SpacingTest() const = 0;
    // The height a full retract rises to in the tool frame: the clearance
    // plane, above the surfaces by the link clearance (mm).
    virtual double ClearancePlaneHeight() const = 0;
    virtual CEntityDatabase& Database() = 0;
    // The length factor of a surface ramp's tangents (mm).
    virtual double SurfaceRampTangentFactor() = 0;
    // The bottom of the linking's Z range, below which no link goes (mm);
    // -infinity without one.
    virtual double LowestLinkHeight() = 0;
    // The model tests' answers shared by the moves of one linking run, over
    // its sets and cutters; null where each move keeps its own. Probes of
    // one link, and the links after them, test the same points again.
    virtual CLinkModelBounds* SharedModelBounds() { return nullptr; }
};

// The link cutter's drop shared by the linker's evaluators: the machining
// cutter when the link clearance is zero, else the clearance cutter.
SDropContact DropLinkCutter(EvaBoxSet& surfaces, const CCutter& machining, const CCutter& clearance,
                            bool clearanceIsZero, const Cxyz<double>& point, double startHeight);
