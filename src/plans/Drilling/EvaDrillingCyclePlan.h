#pragma once
#include <cstdint>

#include "Core/Cxyz.h"
#include "Core/HeapContainers.h"
#include "Core/Quaternion.h"
#include "Core/ValueList.h"
#include "Machining/Tools/Cutter.h"
#include "plans/Framework/Machining/EvaMachiningBasePlan.h"

using DrillingCyclePoints = TArray<Cxyz<double>>;  // on the worker's private heap

// Runs a drilling cycle plan: for every hole of its drilling data plans the
// start and end heights along the tool axis, a drop of the collision shape
// (the holder, or the tool and its holder) onto the surfaces to find gouges,
// and one drilling toolpath (a plunge and its retract) per kept hole. The
// holes it leaves out are listed in "DrillingRemovedData" once the run has
// succeeded. The cycle itself is expanded by the post. One run, the queue's
// worker thread.
class EvaDrillingCyclePlan : public EvaMachiningBasePlan
{
public:
    EvaDrillingCyclePlan(CEntityDatabase& database, CEntityKey planKey);

    bool Evaluate(LiveWorkUnit* workUnit) override;

    // The shape dropped for the gouge check by the protection (0 none,
    // 1 holder only, 2 holder and tool); checkOff is set when no check can be
    // made (protection 0, or no holder with protection 1).
    void BuildCollisionCutter(std::int32_t protection, bool& checkOff, CCutter& shape);
    // Where drilling starts below the hole's top, and how deep it goes from
    // there, by the composite hole shape of the member plan.
    double GetCycleStartOffset(CEntityKey memberPlan, std::int32_t partsAbove);
    double GetCycleDepth(CEntityKey memberPlan);
    // One drilling toolpath per start and end point pair; always true.
    bool WriteCycleToolpaths(const DrillingCyclePoints& starts, const DrillingCyclePoints& ends,
                             LiveWorkUnit& unit);

private:
    struct SMemberSettings;
    // What a collision while drilling does to the hole.
    enum class EOutcome
    {
        kKeep,
        kOmit,
        kCancel,
    };

    SMemberSettings ReadMember(CEntityKey memberPlan);
    void PrepareCollisionCells(LiveWorkUnit& unit);
    EOutcome CheckHole(CEntityKey hole, const Cxyz<double>& top, double startHeight,
                       double& endHeight, bool depthGiven, double givenDiameter);
    // Says what to change where the holder check leaves a hole out: the
    // holder touched the part at at, the hole's bottom at endHeight.
    void AdviseOnHolderContact(const Cxyz<double>& top, const Cxyz<double>& at, double endHeight);
    // Says what to change where the tool check leaves a hole out: the drill
    // touched the part at at, its tip at tipHeight.
    void AdviseOnToolContact(CEntityKey hole, const Cxyz<double>& top, const Cxyz<double>& at,
                             double tipHeight, double givenDiameter);
    // The hole's narrowest section, else the diameter its member gives the
    // holes; 0 for none.
    double HoleDiameter(CEntityKey hole, double givenDiameter);
    void LogHole(std::int32_t level, int message, const Cxyz<double>& top, double startHeight);
    // Where no gouge check holds the tool back, warns of a kept hole that
    // the drill is wider than, or that it drills deeper than its body.
    void WarnOfUncheckedHole(CEntityKey hole, const Cxyz<double>& top, double endHeight,
                             double givenDiameter);
    // The narrowest top diameter of the sections the drill goes down
    // through; 0 for no shape, or none with a diameter.
    double NarrowestSection(CEntityKey shapeKey);
    // The diameter the member plan's holes are given: its hole shape's,
    // else the cycle's HighestDiameter; 0 for none.
    double GivenHoleDiameter(CEntityKey memberPlan);
    void RecordOmitted(const EntityList& omitted);

    bool m_fromPlane = false;
    bool m_measureFromPlane = false;
    bool m_toDepth = false;
    double m_startOffset = 0;
    std::int32_t m_firstPart = 0;
    std::int32_t m_lastPart = 0;

    std::int32_t m_protection = 0;
    std::int32_t m_cycleType = 0;
    double m_peckDepth = 0;
    double m_holderThickness = 0;
    double m_overshoot = 0;
    CCutter m_collisionShape;
    bool m_checkOff = true;
    // The tool's lengths, read once a run: its body, the holder's base above
    // the tip, and the drill's point less its flutes.
    double m_bodyLength = 0;
    double m_holderBase = 0;
    double m_pointBelowFlutes = 0;
    // Its widest cutting diameter and its length from the point's tip.
    double m_drillDiameter = 0;
    double m_drillLength = 0;
};
