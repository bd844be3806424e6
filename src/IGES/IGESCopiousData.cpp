/*
 * Reads a counted list of points into one array per coordinate, or builds it from a glyph's curve
 * record, and evaluates it as a polyline. The evaluator first settles how many points the arrays
 * really hold and uses that count for every index. Position and Derivative then pick a piece with
 * PieceOf and work from its two end points. A list without points can be read and stored, but
 * evaluating it throws.
 */
#include "IGES/IGESCopiousData.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Database/EntityArchive.h"
#include "Database/EntityAttributes.h"
#include "Evaluator/PolynomialFlag.h"
#include "IGES/IGESEvaluatorSupport.h"
#include "IGES/IGESFile.h"
#include "IGES/IGESMessages.h"

namespace {
constexpr const char* kEvaluatorSource = "IGESGeometry\\EvaIGESCopiousData";

bool IsListedForm(std::int32_t form)
{
    static constexpr std::int32_t kForms[] = {1, 2, 3, 11, 12, 13, 20, 21, 40, 63};
    return std::find(std::begin(kForms), std::end(kForms), form) != std::end(kForms) ||
           (form >= 31 && form <= 38);
}

// A 16.16 fixed-point value rounded to the nearest whole number, halves up.
double RoundedFixed(const std::uint8_t* bytes)
{
    // The fraction is in the first two bytes and the signed whole part in the next two; memcpy
    // reads them without needing aligned data. The whole part is the floor, so adding 1 also works
    // below zero: -1.5 is held as -2 and 0x8000 and gives -1.
    std::uint16_t fraction = 0;
    std::int16_t whole = 0;
    std::memcpy(&fraction, bytes, sizeof fraction);
    std::memcpy(&whole, bytes + 2, sizeof whole);
    return static_cast<double>(whole) + (fraction >= 0x8000 ? 1 : 0);
}
}  // namespace

bool IGESCopiousData::CheckDirectoryEntry(CIGESFile& file)
{
    return CheckUnstyledGeometryDirectory(file, "??????**");
}

bool IGESCopiousData::ReadParameters(CIGESRecordPtr& record, MSet<CEntityKey>&)
{
    IP = record.ReadInteger();
    N = record.ReadInteger();
    const SIGESGlobalRecord& global = record.IGESFile()->Global();
    const bool extra =
        IsCopiousDataExtraSystem(global.originatingSystem, global.originatingPreprocessor);
    for (std::vector<double>* list : {&X, &Y, &Z, &I, &J, &K})
        list->clear();
    // Cleared along with the lists because only IP 1 reads it; a second read with another IP would
    // otherwise keep the old height.
    ZT = 0;
    const auto readTuples = [&](std::initializer_list<std::vector<double>*> lists) {
        // Asks for all values of all tuples before memory is reserved: N = 5 triples need 15
        // reals.
        record.RequireCount(N, static_cast<std::int64_t>(lists.size()));
        for (std::vector<double>* list : lists)
            list->reserve(static_cast<std::size_t>(N));
        // The record holds the values point by point and the lists hold them by coordinate. For
        // pairs with N = 2, the reals 1, 2, 3, 4 give X = 1, 3 and Y = 2, 4.
        for (std::int32_t i = 0; i < N; ++i)
            for (std::vector<double>* list : lists)
                list->push_back(record.ReadReal());
    };
    switch (IP) {
    case 1:
        ZT = record.ReadReal();
        readTuples({&X, &Y});
        // Records of these systems carry one more tuple than N says. It is read and dropped so
        // that EndParameters starts behind it.
        if (extra)
            for (int k = 0; k < 2; ++k)
                record.ReadReal();
        break;
    case 2:
        readTuples({&X, &Y, &Z});
        if (extra)
            for (int k = 0; k < 3; ++k)
                record.ReadReal();
        break;
    case 3:
        readTuples({&X, &Y, &Z, &I, &J, &K});
        break;
    // The entity is still accepted, with N kept and the lists empty, so its evaluator finds 0
    // points and throws when asked for one.
    default:
        LogMessage(kLogWarning, kMsgIGESCopiousDataIP, sequenceNumber, IP);
        break;
    }
    EndParameters(record);
    CheckFormNumber();
    return true;
}

void IGESCopiousData::CheckFormNumber()
{
    if (!IsListedForm(formNumber))
        LogMessage(kLogWarning, kMsgIGESInvalidFormNumber, sequenceNumber, formNumber);
}

void IGESCopiousData::SetFromPolyCurve(const Cxy<double>& start,
                                       std::span<const std::uint8_t> curveRecord, bool close,
                                       const Cxy<double>& closing, const Cxy<double>& offset,
                                       double scale)
{
    constexpr std::size_t kHeaderBytes = 4;
    constexpr std::size_t kPointBytes = 8;
    std::uint16_t count = 0;
    if (curveRecord.size() >= kHeaderBytes)
        std::memcpy(&count, curveRecord.data() + 2, sizeof count);
    // A record too short for its header leaves count at 0 and still fails here, as it has under 4
    // bytes. A count of 2 needs 4 + 2 * 8 = 20 bytes.
    if (curveRecord.size() < kHeaderBytes + count * kPointBytes)
        ThrowSourceLocationException(kMsgBadInputData);
    IP = 1;
    // Counts the start point, the record's points and the closing one: 3 points with close set
    // make N = 5.
    N = count + 1 + (close ? 1 : 0);
    ZT = 0;
    for (std::vector<double>* list : {&X, &Y, &Z, &I, &J, &K})
        list->clear();
    const auto append = [&](double x, double y) {
        // The offset is added before scaling, so 10 with offset 5 and scale 2 gives 30.
        X.push_back((x + offset.x) * scale);
        Y.push_back((y + offset.y) * scale);
    };
    append(start.x, start.y);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* point = curveRecord.data() + kHeaderBytes + i * kPointBytes;
        append(RoundedFixed(point), RoundedFixed(point + 4));
    }
    if (close)
        append(closing.x, closing.y);
}

void IGESCopiousData::Save(EntityArchive& archive)
{
    archive.WriteValue(kClassVersion);
    WriteIGESBase(archive);
    archive.WriteValue(IP).WriteValue(N).WriteValue(ZT);
    WriteRealLists(archive, {&X, &Y, &Z, &I, &J, &K});
}

void IGESCopiousData::Load(EntityArchive& archive)
{
    ReadIGESClassVersion(archive);
    ReadIGESBase(archive);
    archive.ReadValue(IP).ReadValue(N).ReadValue(ZT);
    ReadRealLists(archive, {&X, &Y, &Z, &I, &J, &K});
}

EvaIGESCopiousData::EvaIGESCopiousData(CEntityDatabase& database, const CEntityKey& key,
                                       const CEntityKey& workPlaneKey, std::int32_t depth,
                                       const CEntityKey& placementKey)
    : EvaCurve(database, key, workPlaneKey, depth, placementKey),
      m_data(EvaluatedEntityAs<IGESCopiousData>(*this, kEvaluatorSource, 26))
{
    // Only as many points as every list holds, whatever N a damaged archive says.
    m_count = std::max<std::int64_t>(m_data.N, 0);
    m_count = std::min<std::int64_t>(m_count, static_cast<std::int64_t>(m_data.X.size()));
    m_count = std::min<std::int64_t>(m_count, static_cast<std::int64_t>(m_data.Y.size()));
    // Z is empty for IP 1 and would bring the count down to 0, so it is compared only for the
    // other kinds.
    if (m_data.IP != 1)
        m_count = std::min<std::int64_t>(m_count, static_cast<std::int64_t>(m_data.Z.size()));
    SetRange(0, static_cast<double>(m_data.N - 1));
}

void EvaIGESCopiousData::RequirePoints() const
{
    if (m_count <= 0)
        ThrowSourceLocationException(kEvaluatorSource, 124, kMsgUnspecifiedException);
}

std::int64_t EvaIGESCopiousData::GetBreakpoints(TArray<double>& list)
{
    RequirePoints();
    list.clear();
    for (std::int64_t i = 0; i < m_count; ++i)
        list.push_back(static_cast<double>(i));
    return m_count;
}

// The index must be below m_count, as the lists are read without a check.
Cxyz<double> EvaIGESCopiousData::PointAt(std::int64_t i) const
{
    const auto k = static_cast<std::size_t>(i);
    return {m_data.X[k], m_data.Y[k], m_data.IP == 1 ? m_data.ZT : m_data.Z[k]};
}

// Needs at least two points; the callers deal with a single one first. With 4 points the pieces
// are 0 to 2: t = 1 gives piece 1, or 0 with side -1, and both t = 3 and t = 7 give 2.
std::int64_t EvaIGESCopiousData::PieceOf(double t, std::int32_t side) const
{
    const double last = static_cast<double>(m_count - 2);
    // Outside the range the end pieces go on; NaN takes the first.
    if (!(t >= 0))
        return 0;
    if (t >= last + 1)
        return m_count - 2;
    // NaN and parameters beyond the ends have returned by now, so the conversion to an integer is
    // defined and rounds down.
    auto i = static_cast<std::int64_t>(t);
    if (t == static_cast<double>(i) && side == -1 && i > 0)
        --i;
    return std::min<std::int64_t>(i, m_count - 2);
}

Cxyz<double> EvaIGESCopiousData::Position(double t)
{
    RequirePoints();
    if (m_count == 1)
        return TransformPoint(PointAt(0));
    const std::int64_t i = PieceOf(t, 0);
    // Lies in 0 to 1 inside a piece, such as 0.25 for t = 1.25. Outside the range it goes beyond
    // that, which extends the end piece in a straight line.
    const double u = t - static_cast<double>(i);
    return TransformPoint(PointAt(i) * (1 - u) + PointAt(i + 1) * u);
}

Cxyz<double> EvaIGESCopiousData::Derivative(double t, std::int32_t side)
{
    RequirePoints();
    if (m_count == 1)
        return TransformVector({0, 0, 0});
    const std::int64_t i = PieceOf(t, side);
    // Each piece spans a parameter length of 1, so the difference of its ends is already the
    // derivative.
    return TransformVector(PointAt(i + 1) - PointAt(i));
}

bool EvaIGESCopiousData::GetArcData(double, Cxyz<double>& centre, bool& clockwise,
                                    std::int32_t& count)
{
    return NoArcData(centre, clockwise, count);
}
