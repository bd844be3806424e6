#pragma once
#include <cstddef>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "Support/CanonMoves.h"
#include "Support/PartGougeCheck.h"

// Checks what stands above a tool's flutes, its shank or neck and its
// holder, against the part at every position of an NC program as rs274
// plays it back: feeds, arcs and traverses alike. The cutter below the
// flutes is PartGougeCheck's; this one sees a tool whose body is narrower or
// wider than its cutter, and the holder it stands in. Any thread may call it;
// each call is independent.

// The tool above its flutes as a solid of revolution about its axis: its
// section as points of (radius, height above the tip), heights never going
// down, a step where two points share a height. Between two points the
// section is a cylinder or a cone.
struct SBodyPoint
{
    double radius = 0;  // mm
    double height = 0;  // mm above the tip
};

struct SBodyTool
{
    std::vector<SBodyPoint> section;
    // The least distance from the part that the body keeps while the tool
    // feeds (the plan's tolerance and the program's rounding below 0), and
    // at rapid.
    double clearance = 0;
    double rapidClearance = kRapidClearance;
    // The radius of the cutter's top, under the body: where the body is
    // wider, its bottom is a face of its own.
    double cutterRadius = 0;
    // Where the holder's points begin in the section, and the least
    // distance it keeps from the part while the tool feeds: its own
    // clearance past what the body keeps, and no less than the body keeps
    // where the plan leaves stock. Past the section's end: no holder.
    std::size_t holderFrom = std::numeric_limits<std::size_t>::max();
    double holderClearance = 0;
};

// The section as the plan's lists give it: the body's pairs of (diameter,
// height above the flutes) from the flutes' top, then the holder's pairs of
// (diameter, height above the body's top). The holder is not joined to the
// body: where its first height is above 0, the body goes on at its top's
// radius up to there, and the holder's points begin with that point, at
// BodySectionHolderFrom(body) as ever. A body list whose last height is 0
// is left out whole, as the tool definition leaves it: the holder's points
// begin the section. Either list may be empty; an odd count raises
// std::invalid_argument.
std::vector<SBodyPoint> BodySection(double fluteLength, const std::vector<double>& body,
                                    const std::vector<double>& holder);
// Where the holder's points begin in the section of that body
// (SBodyTool::holderFrom): the body list's point count, 0 where it is
// left out.
std::size_t BodySectionHolderFrom(const std::vector<double>& body);

using BodyToolTable = std::map<int, SBodyTool>;

// A leaning piece of the section is taken as cylinders of its narrower
// radius, each this high: a cone's touch is missed by no more than its lean
// across one of them.
inline constexpr double kBodySliceHeight = 0.05;  // mm

struct SBodyReport
{
    std::size_t samples = 0;          // tool positions tested
    std::size_t feedTouches = 0;      // feeds and arcs nearer the part than clearance
    std::size_t rapidTouches = 0;     // traverses nearer than rapidClearance
    std::vector<std::string> errors;  // moves of a tool the table lacks

    // The position that came nearest to breaking its clearance.
    bool found = false;
    double margin = std::numeric_limits<double>::infinity();  // gap - clearance
    double gap = std::numeric_limits<double>::infinity();     // < 0: how deep the part is in
    double height = 0;  // mm above the tip, the bottom of the piece of the body there
    int line = 0;       // rs274's sequence number of its move
    int fileLine = 0;   // the program's line of its move, 0 where not known
    int tool = -1;
    bool rapid = false;
    SCheckPoint tip;

    bool Passed() const { return feedTouches == 0 && rapidTouches == 0 && errors.empty(); }
    std::string Describe() const;
};

// Tests every move from where the tool's place is known (PlacedMoves), sampled every
// RimSampleStep of the body's narrowest radius, against the triangles: at
// each position, the body grown by its clearance (shrunk where that is below
// 0) must miss the part: each piece of its section, a cylinder or a cone,
// wider or narrower by it, and the faces it turns up or down, where it is
// wider than the piece below or above it, moved out by it as well; the
// holder's pieces by the holder's clearance at feeds. The gap reported is
// the horizontal one from the part to that grown body, plus the clearance
// of the piece it was measured to. Tools the table lacks are errors where they feed; a traverse of
// such a tool is left out. The tools stand along toolAxis, the body and the
// holder as the cutter does (see TurnedIntoToolFrame): the check runs where
// they stand upright, and the report gives the tip in the part's frame,
// where the program writes it.
SBodyReport CheckToolBody(const std::vector<SCanonMove>& moves,
                          const std::vector<SPartTriangle>& triangles, const BodyToolTable& tools,
                          const SCheckPoint& toolAxis = {0, 0, 1});
