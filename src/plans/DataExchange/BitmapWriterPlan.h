#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Core/ValueList.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Geometry/FloatBox.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/SimplePlanRecord.h"

class CMemoryBitmap;
class CRenderingState;
class EvaTessBaseCollection;
struct SRenderingRequest;

namespace BitmapWriterParam {
inline constexpr std::int32_t Entities = 6829;
inline constexpr std::int32_t FileName = 6807;
inline constexpr std::int32_t BitmapWidth = 7002;
inline constexpr std::int32_t BitmapHeight = 7004;
inline constexpr std::int32_t BackgroundRed = 7006;
inline constexpr std::int32_t BackgroundGreen = 7012;
inline constexpr std::int32_t BackgroundBlue = 7023;
inline constexpr std::int32_t NearPlane = 7095;
inline constexpr std::int32_t FarPlane = 7276;
inline constexpr std::int32_t DrawAxes = 7388;
inline constexpr std::int32_t ViewToolAxis = 7021;
inline constexpr std::int32_t DrawType = 7349;
}  // namespace BitmapWriterParam

// The display mode of tessellation plans for a draw type: 0 to 5 give 2,
// 11, 13, 17, 14, 15; any other 0.
std::int32_t BitmapDrawTypeMode(std::int32_t drawType);

// The default view text: the angles of the standard view "Front Left" in
// degrees, "[r: A, B, C]" with up to 15 decimals.
CString DefaultBitmapViewText();

// Draws the models, stock models and toolpaths of the plans of a plan of
// plans from a view and writes the picture as a PNG file. Creates no output.
// Its defaults, the background colour among them, are fixed when it is
// made. Locked like any entity.
class CBitmapWriterPlan : public CSimplePlan
{
public:
    CBitmapWriterPlan();
};

// The view extents: a count, then x, y and z ranges in view coordinates.
struct SViewExtents
{
    std::int32_t count = 0;
    float range[6] = {99999.99f, -8.88888e28f, 99999.99f, -8.88888e28f, 99999.99f, -8.88888e28f};
};

// A light of the picture: ambient, diffuse, specular and position, given
// under an identity model view when fixed to the eye.
struct SPictureLight
{
    float ambient[4], diffuse[4], specular[4], position[4];
    bool fixedToEye, enabled;
};

// A plan of plans without plans writes no file and succeeds. The target
// must lie in a folder output may be written to, else the plan fails naming
// it. The picture replaces the target only when it is whole: a failed
// rendering or encoding fails the plan and leaves the target as it was.
// The run adds nothing to the database and leaves its modified flag as it
// found it. One run, one thread: the GL context is made and used on the
// thread that runs it.
class EvaBitmapWriterPlan : public EvaPlan
{
public:
    EvaBitmapWriterPlan(CEntityDatabase& database, CEntityKey planKey);
    ~EvaBitmapWriterPlan() override;

    bool Evaluate(LiveWorkUnit* workUnit) override;

    virtual char GetXAxisLetter() const { return 'X'; }
    virtual char GetYAxisLetter() const { return 'Y'; }
    virtual char GetZAxisLetter() const { return 'Z'; }

    bool CollectDisplayEvaluators(const EntityList& plans,
                                  std::vector<EvaluatorHolder<EvaTessBaseCollection>>& evaluators,
                                  SViewExtents& extents, const Quaternion& q, LiveWorkUnit& unit);
    bool RenderPicture(CRenderingState& state, const SRenderingRequest& request,
                       const Quaternion& q, const EntityList& plans, LiveWorkUnit& unit);
    void SetUpLights();

    // The scale and view translation of the last picture.
    float LastScale() const { return m_scale; }
    const Cxyz<float>& LastOffset() const { return m_offset; }

protected:
    // Writes the picture into the temporary file; false when it could not.
    virtual bool EncodePicture(const CMemoryBitmap& picture, const std::filesystem::path& path);

private:
    std::map<std::int32_t, std::int32_t> m_drawTypeModes;
    std::vector<SPictureLight> m_lights;
    float m_scale = 1;
    Cxyz<float> m_offset{0, 0, 0};
};

// The collection display evaluator of the entity in the two modes; one of
// another class raises 5715.
EvaluatorHolder<EvaTessBaseCollection> MakeCollectionEvaluatorHolder(CEntityDatabase& database,
                                                                     CEntityKey key,
                                                                     std::int32_t firstMode,
                                                                     std::int32_t secondMode);
