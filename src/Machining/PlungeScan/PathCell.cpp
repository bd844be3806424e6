/*
 * Copies, moves, fills and empties a cell's piece series while keeping the partner links between
 * pieces usable. Pieces point at each other through the partner of their start and finish records,
 * so a plain copy would still point into the source cell. Each copying path therefore ends in
 * RelinkPartners, which needs all series copied first. Moving splices the pieces instead, and
 * needs no relinking.
 */
#include "Machining/PlungeScan/PathCell.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>

PathCell::PathCell(const PathCell& other)
    : column(other.column), row(other.row), lowerHasPieces(other.lowerHasPieces),
      corner(other.corner), cornerComputed(other.cornerComputed), horizontal(other.horizontal),
      vertical(other.vertical), extras(other.extras), seriesCount(other.seriesCount)
{
    RelinkPartners(other);
}

PathCell& PathCell::operator=(const PathCell& other)
{
    if (this == &other)
        return *this;
    column = other.column;
    row = other.row;
    lowerHasPieces = other.lowerHasPieces;
    corner = other.corner;
    cornerComputed = other.cornerComputed;
    horizontal = other.horizontal;
    vertical = other.vertical;
    extras = other.extras;
    seriesCount = other.seriesCount;
    RelinkPartners(other);
    return *this;
}

// Appends to the series already held, but overwrites the scalar fields, seriesCount included. The
// source must be another cell, since the loop over its extras grows this cell's own.
void PathCell::CopyFrom(const PathCell& source, ScanPointPool& pool)
{
    column = source.column;
    row = source.row;
    lowerHasPieces = source.lowerHasPieces;
    corner = source.corner;
    cornerComputed = source.cornerComputed;
    seriesCount = source.seriesCount;
    horizontal.AppendCopies(source.horizontal, pool);
    vertical.AppendCopies(source.vertical, pool);
    for (const PathCellExtraSeries& extra : source.extras) {
        PathCellExtraSeries& copy = extras.emplace_back();
        copy.coordinate = extra.coordinate;
        copy.series.AppendCopies(extra.series, pool);
    }
    RelinkPartners(source);
}

// Column, row and corner data stay those of this cell; only the series and their count change
// hands.
void PathCell::MoveFrom(PathCell& source)
{
    horizontal.splice(horizontal.cend(), source.horizontal);
    vertical.splice(vertical.cend(), source.vertical);
    for (PathCellExtraSeries& extra : source.extras) {
        PathCellExtraSeries& moved = extras.emplace_back();
        moved.coordinate = extra.coordinate;
        moved.series.splice(moved.series.cend(), extra.series);
    }
    seriesCount = source.seriesCount;
    source.extras.clear();
    source.seriesCount = 0;
}

void PathCell::InsertExtraLine(double coordinate, BPseries& series, std::size_t position)
{
    // A position past the end appends: 5 with two lines held becomes 2. Coordinates are not
    // compared, so the order of lines is the caller's choice.
    position = std::min(position, extras.size());
    auto line = extras.emplace(extras.begin() + static_cast<std::ptrdiff_t>(position));
    line->coordinate = coordinate;
    line->series.splice(line->series.cend(), series);
}

void PathCell::Reset(ScanPointPool& pool)
{
    // Pieces go back to the pool before clear() destroys the extra lines that hold them.
    horizontal.ReleaseAll(pool);
    vertical.ReleaseAll(pool);
    for (PathCellExtraSeries& extra : extras)
        extra.series.ReleaseAll(pool);
    extras.clear();
    seriesCount = 0;
}

// Copies were appended piece for piece in the source's order: the last
// pieces of each series (and the last extra lines) are the copies. A partner
// outside the source cell is kept as it is.
void PathCell::RelinkPartners(const PathCell& source)
{
    std::unordered_map<const BetweenScanPieces*, BetweenScanPieces*> copies;
    auto pair = [&](const BPseries& from, BPseries& to) {
        // With 3 pieces held before and 2 copied, the copies start at index 3 of 5.
        auto copy = std::prev(to.end(), static_cast<std::ptrdiff_t>(from.size()));
        for (const BetweenScanPieces& piece : from)
            copies[&piece] = &*copy++;
    };
    pair(source.horizontal, horizontal);
    pair(source.vertical, vertical);
    const std::size_t first = extras.size() - source.extras.size();
    for (std::size_t k = 0; k < source.extras.size(); ++k)
        pair(source.extras[k].series, extras[first + k].series);
    // Runs only once the map is complete, as a partner may lie in a different series. A null
    // partner is not in the map and stays null.
    for (auto& [original, copy] : copies) {
        for (ScanEndRecord* record : {&copy->start, &copy->finish}) {
            const auto found = copies.find(record->partner);
            if (found != copies.end())
                record->partner = found->second;
        }
    }
}
