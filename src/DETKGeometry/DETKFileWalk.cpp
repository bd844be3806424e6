/*
 * Reads entities from the CATIA library one by one, adjusts them and hands them to the converters.
 * A sewn entity is either a group, whose members are read by index, or a solid, whose faces are
 * read body by body; wires are walked curve by curve. Each record obtained from a ReadEntity call
 * goes into a CReleased, which gives it back after conversion. Status, layer, colour and placement
 * are therefore applied between reading and converting.
 */
#include <utility>
#include <vector>

#include "Core/LiveWorkUnit.h"
#include "DETKGeometry/DETKFile.h"
#include "DETKGeometry/DETKFileSteps.h"
#include "DETKGeometry/DetkLibrary.h"

namespace {

// Type codes of a sewn entity that is a group of members rather than a solid.
bool IsSewnGroup(std::int32_t typeCode)
{
    return typeCode == 13 || typeCode == 7;
}

// Records read here, released in the order read however the walk leaves.
class CReleased
{
public:
    explicit CReleased(IDetkLibrary& library) : m_library(library) {}
    ~CReleased()
    {
        for (const auto& [kind, record] : m_records)
            m_library.FreeEntity(kind, record);
    }
    // A copy would hold the same records and free each of them a second time.
    CReleased(const CReleased&) = delete;
    CReleased& operator=(const CReleased&) = delete;
    // Null is skipped, so callers can add whatever a read gave before they look at its answer.
    void Add(std::int32_t kind, const SDetkRecord* record)
    {
        if (record)
            m_records.emplace_back(kind, record);
    }

private:
    // Held by reference: the library must outlive this object, whose destructor calls it.
    IDetkLibrary& m_library;
    std::vector<std::pair<std::int32_t, const SDetkRecord*>> m_records;
};

}  // namespace

// Groups are told apart by type code. Anything else is tried as a solid first, and the record
// itself is converted only when ReadSolid finds none; a solid with no faces still counts as found.
void CCATIAFile::ReadSewn(std::int32_t index, std::int32_t typeCode, std::int32_t kind,
                          const SDetkRecord* record)
{
    if (IsSewnGroup(typeCode)) {
        ReadSewnGroup(index, record);
        return;
    }
    if (!ReadSolidFaces(index))
        ConvertModelEntity(kind, record);  // a sewn record itself makes nothing
}

void CCATIAFile::ReadSewnGroup(std::int32_t index, const SDetkRecord* record)
{
    const auto* group = RecordOf<SDetkSewnGroup>(detk::kSewnGroup, record);
    // The count comes from the file: checked against the list it counts
    // before anything is read by it.
    CheckCount(detk::kSewnGroup, group->count, group->indices.size());
    // Read once ahead of the loop, since every member takes the same status and layer.
    SDetkInfo groupInfo;
    m_library.GetEntityInfos(index, groupInfo);
    // Declared outside the loop, so all members stay held until the whole group is done.
    CReleased members(m_library);
    for (std::int32_t i = 0; i < group->count; ++i) {
        std::int32_t kind = 0, typeCode = 0;
        const SDetkRecord* member = nullptr;
        const std::int32_t answer = m_library.ReadEntity(
            group->indices[static_cast<std::size_t>(i)], kind, typeCode, member);
        // Added before the answer is tested, so a record that comes with a failing answer is
        // released too.
        members.Add(kind, member);
        if (answer != 0 || !member)
            continue;
        // Members are shown and layered as their group is.
        SDetkInfo info = member->info;
        // Only these two fields change in the copy; the member keeps its own colour, name and
        // entity number.
        info.blankedStatus = groupInfo.blankedStatus;
        info.layer = groupInfo.layer;
        // The changed copy must be handed back before the conversion, which is given the record
        // and not the copy.
        m_library.SetEntityInfos(member, info);
        ConvertModelEntity(kind, member);
    }
}

bool CCATIAFile::ReadSolidFaces(std::int32_t index)
{
    SDetkInfo solid;
    // Zero or a negative answer means no solid. The guard below does not exist yet at that point,
    // so FreeSolid is not called.
    if (m_library.ReadSolid(index, solid) <= 0)
        return false;
    // Frees the solid on every way out after a successful read, an exception included. Each face's
    // holder lives inside the loop and so releases its face before this runs.
    struct SFreeSolid
    {
        IDetkLibrary& library;
        ~SFreeSolid() { library.FreeSolid(); }
    } const freeSolid{m_library};
    const std::int32_t bodies = m_library.GetNbBodies();
    for (std::int32_t b = 0; b < bodies; ++b) {
        const std::int32_t faces = m_library.GetNbFacesOfBody(b);
        for (std::int32_t f = 0; f < faces; ++f) {
            std::int32_t kind = 0, typeCode = 0;
            const SDetkRecord* face = nullptr;
            const std::int32_t answer =
                m_library.ReadEntity(m_library.GetFaceIdFromSolid(b, f), kind, typeCode, face);
            CReleased release(m_library);
            release.Add(kind, face);
            if (answer != 0 || !face)
                continue;
            // The solid's face colour wins over the face's own; the face is
            // shown, on the solid's layer.
            if (const std::int32_t colour = m_library.GetFaceColorFromSolid(b, f); colour != 0)
                m_library.CopyFaceColor(colour, face);
            // Copied after the colour step, so that a colour placed in the face's info would be
            // kept when the copy is written back.
            SDetkInfo info = face->info;
            info.blankedStatus = 0;
            info.layer = solid.layer;
            m_library.SetEntityInfos(face, info);
            ConvertModelEntity(kind, face);
        }
    }
    return true;
}

// ---- V5 -------------------------------------------------------------------

void CCATIAv5File::ReadWires(const SDetkTransform& placement, LiveWorkUnit& parent)
{
    LiveWorkUnit unit(parent, 1.0f);
    const std::int32_t n = m_library.GetNbWires();
    for (std::int32_t i = 0; i < n; ++i) {
        // Wires and curves are stepped through by calls that take no index, so each wire must be
        // fetched before its curves are counted, and each curve fetched exactly once.
        m_library.GetNextWire();
        const std::int32_t c = m_library.GetNbCurves();
        for (std::int32_t j = 0; j < c; ++j) {
            if (const std::int32_t id = m_library.GetNextCurve(); id != 0) {
                std::int32_t kind = 0;
                const SDetkRecord* record = nullptr;
                const std::int32_t answer = m_library.ReadEntityV5(id, kind, record);
                CReleased release(m_library);
                release.Add(kind, record);
                if (answer == 0 && record) {
                    // The placement is applied to the record before conversion, so the curve is
                    // converted where the placement puts it.
                    m_library.TransformEntity(placement, kind, record);
                    const SDetkSelect select{kind, record};
                    ConvertCurve(&select);
                }
            }
            // Runs for skipped curves too. With n = 2 and c = 4, the second curve of the second
            // wire gives (1 + 2/4) / 2 = 0.75. Neither divisor can be zero inside the loops.
            unit.SetProgress(
                (static_cast<float>(i) + static_cast<float>(j + 1) / static_cast<float>(c)) /
                static_cast<float>(n));
        }
        unit.SetProgress(static_cast<std::uint64_t>(i), static_cast<std::uint64_t>(n));
    }
}
