#pragma once
#include <array>
#include <cstddef>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Support/CanonMoves.h"
#include "Support/PartGougeCheck.h"

// Follows an NC program, as rs274 plays it back, through the stock it cuts:
// a height map of the block, cut down by every tool position in program
// order, so that each move meets the material as a machine would at that
// moment, not the finished part. It finds rapids into material, cuts deeper
// than the flutes and holders that meet the stock or the part. Any thread
// may call it; each call is independent.

// The block the program starts from: an axis-aligned box.
struct SStockBlock
{
    double xLow = 0, yLow = 0, xHigh = 0, yHigh = 0;  // mm
    double bottom = 0, top = 0;                       // mm
    double cell = 0.25;                               // mm, side of a height map cell
    // A tilted tool's plan roughs what stands below the top of its Z range
    // along the tool: no stock stands higher along it, where the block's
    // corners reach past the part.
    double topAlongTool = std::numeric_limits<double>::infinity();  // mm
    // A tilted tool's plan that roughs what its boundary holds takes the
    // boundary along the tool: no stock it roughs stands past this box of
    // the tool's frame, (x0, y0, x1, y1) there, in mm. Unset: none.
    std::optional<std::array<double, 4>> boxAlongTool = std::nullopt;
    // A plan that roughs what its boundary holds takes no stock outside it:
    // the boundary's loops, each its corners' x and y in turn, a point
    // inside where an odd number of them hold it, in the frame the tool
    // stands upright in (a tilted tool's own, as boxAlongTool). Empty: none.
    std::vector<std::vector<double>> outline = {};
};

// One tool as the check sees it: its cutter, the length of its flutes, the
// most stock it may have above its tip while it feeds, and its holder, a
// cylinder standing on the flutes' top (from the tool's catalogue, or 2.5
// times the cutter's diameter where the catalogue gives none).
struct SStockTool
{
    ECheckCutterShape shape = ECheckCutterShape::kFlatEnd;
    double radius = 0;       // mm
    double corner = 0;       // mm, the bull nose's corner radius, in (0, radius)
    double fluteLength = 0;  // mm above the tip
    // Degrees: a tapered cutter's flank leans out from its corner's arc at
    // this angle up to the flutes' top, cutting beside the tip as it goes
    // (see ECheckCutterShape).
    double taper = 0;
    double holderRadius = 0;
    double holderHeight = 0;  // mm, of the holder's bottom above the tip
    // A feed may go through no more stock than this: the depth of stock
    // inside the cutter at a position, as the stock stood when its move
    // began (the finishing's share).
    double maxEngagement = std::numeric_limits<double>::infinity();
    // A finishing's leads and approaches come down through air or what was
    // cut, not through the block. Its passes feed at passFeed (mm/min); the
    // moves between them at another feed, or as arcs in vertical planes. Of
    // those that a rapid starts or ends, and of the arcs, every move but a
    // level one may go through no more stock than the cuts its run joins
    // stood in where they meet it, and leadEngagement more; so may every
    // move of a link that stays down between two cuts, the deeper of the
    // two setting its limit. A link that has risen clear of the stock and
    // dips into it again, farther than a cutter radius from the cut it
    // joins, before rising clear once more, may go through no more than
    // leadEngagement there, however deep its cuts lie. 0: not told.
    double passFeed = 0;
    double leadEngagement = std::numeric_limits<double>::infinity();
    // Degrees: the steepest a roughing's helix may come down (its plan's
    // MaxRampAngle). Such a helix is the way its level enters the stock it
    // has to remove, each turn cutting its drop: judged as a cut (flutes,
    // engagement), not held to the depth of the cut it joins as a lead is.
    // So is a profile ramp no steeper that follows the path of the cut it
    // enters in XY, back along a loop or to and fro along an open pass,
    // where it goes through no more stock than it has come down by since
    // it began, nor than rampDepth: it takes the stock that cut's level
    // removes. A steeper
    // ramp, one off its cut's path or through more than its drop, a plunge
    // or any other descent, still is. 0: the tool has no ramp, and its
    // helices and ramps are leads.
    double rampAngle = 0;
    // The most stock such a profile ramp may go through below what the
    // lead may, however far it has come down: the depth of one of its
    // plan's levels (mm).
    double rampDepth = std::numeric_limits<double>::infinity();
};

using StockToolTable = std::map<int, SStockTool>;

// A holder of 2.5 times the cutter's diameter on top of flutes of the
// given length: the holder of a tool whose catalogue gives none.
SStockTool DefaultHolderTool(ECheckCutterShape shape, double radius, double fluteLength);

// Rapids may brush the stock by this much: the height map's cells and
// rs274's printed coordinates round the surfaces a little.
inline constexpr double kRapidContactAllowance = 0.01;  // mm

struct SStockViolation
{
    std::size_t count = 0;
    // The worst position: the amount by which it breaks its limit.
    double worst = -std::numeric_limits<double>::infinity();
    int line = 0;      // rs274's sequence number of its move
    int fileLine = 0;  // the program's line of its move, 0 where not known
    int tool = -1;
    SCheckPoint tip;  // in the part's frame, where the program gives the tip
    // A tilted tool's tip in the frame the tool stands upright in, where
    // the depths along it were measured.
    std::optional<SCheckPoint> alongTool;
    double amount = 0;  // what was measured there, mm
};

struct SStockReport
{
    std::size_t samples = 0;
    SStockViolation rapids;  // rapids into the stock, deeper than kRapidContactAllowance
    // Feeds that went through stock standing higher above the tip than the
    // flutes; the stock as it stood when the move began.
    SStockViolation flutes;
    SStockViolation engagements;  // feeds through more stock than maxEngagement
    // Leads, approaches and stay-down links deeper than their cuts allow.
    SStockViolation leads;
    SStockViolation holders;  // holders into the stock or the part
    // The deepest stock each tool's feeds went through.
    std::map<int, double> deepestEngagement;
    // Moves that could not be followed: a tool the table lacks.
    std::vector<std::string> errors;

    bool Passed() const;
    std::string Describe() const;
};

// Follows the moves from where the tool's place is known (PlacedMoves) and
// from firstMove on (moves before it are left out too: rs274 starts the
// program at its origin, where the machine does not stand),
// every traverse, feed and arc sampled every RimSampleStep of its cutter's
// radius, or every twentieth of the block's cell where that is longer. Each
// position is tested against the stock as the moves before it left it, then cuts it.
// The part, when given, is what the holders must miss as well, and where
// the cutter meets it, within its tolerance beside a wall, it meets no stock.
// The tools stand along toolAxis in the block's frame, as the posts write a
// tilted tool's tip there: the moves, the part and the block are turned so
// that the tool stands upright, and every depth, the flutes' and the
// holder's heights are measured along the tool, the way it comes down into
// the block. Its arcs are sampled as arcs, each a move as rs274 gave it,
// level there where its plane is normal to the tool and a lead's otherwise;
// the positions reported are turned back into the part's frame, where the
// program writes them, each with its figure along the tool; a tool that passes below
// the block cuts what stands above it only.
SStockReport CheckStock(const std::vector<SCanonMove>& moves, const SStockBlock& block,
                        const StockToolTable& tools, const std::vector<SPartTriangle>& part = {},
                        std::size_t firstMove = 0, const SCheckPoint& toolAxis = {0, 0, 1});
