#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "Core/EntityKey.h"
#include "Core/ValueList.h"
#include "MarlstoneGeometry/MarlstoneFileProperties.h"
#include "MarlstoneGeometry/MarlstoneKernel.h"
#include "Platform/CString.h"

class CEntityDatabase;
class LiveWorkUnit;

// The three texts of a part file's banner line.
struct CMarlstoneVersionInformation
{
    CMarlstoneVersionInformation() = default;
    // Parses the banner (one trailing line feed dropped); a banner of no
    // known form keeps "Unknown" and warns on the thread's log.
    explicit CMarlstoneVersionInformation(const CString& bannerLine);

    CString banner;
    CString release = "Unknown";
    CString build = "Unknown";
};

// One kernel layer: its display status and the item ids on it (-1 for a
// layer with geometry of its own).
struct SLayerInfo
{
    std::int32_t status = 0;  // 0 shown, 1 isolated, 2 blanked
    std::set<std::int32_t> members;
};
using LayerMap = std::map<std::int32_t, SLayerInfo>;

// A parameter box: u low, u high, v low, v high.
struct SParameterBox
{
    double uLow, uHigh, vLow, vHigh;
};

// A kernel text of the thread's 8-bit code page (Latin-1 here) as UTF-8.
CString KernelText(const std::string& bytes);
// The packed colour of a kernel colour: each component times 255
// truncated, red in the low byte, alpha 255.
std::uint32_t PackKernelColor(const SKernelColor& color);
// An isolated layer is the only one shown: the lowest isolated id gets
// status 0, every other layer 2; without one nothing changes.
void ApplyIsolatedLayer(LayerMap& layers);
// The key of the entry whose box holds the query and lies inside every
// other holding box (closed comparisons; NaN never holds), else 0.
CEntityKey FindInnermostBox(const std::map<CEntityKey, SParameterBox>& boxes,
                            const SParameterBox& query);
// Whether a surface's points fill its knot grid.
bool SurfacePointsFit(const SKernelBSplineSurface& surface);
// The product A B of two kernel matrices (A applied first).
SKernelMatrix MultiplyKernelMatrices(const SKernelMatrix& a, const SKernelMatrix& b);

// The state of one load through the kernel and the conversions of what
// the kernel holds into database entities. Every entity is committed as it
// is made, so a load that stops leaves what it made.
class CMarlstoneParser
{
public:
    static constexpr std::int32_t kMaxNesting = 100;

    explicit CMarlstoneParser(CString path);
    virtual ~CMarlstoneParser();
    CMarlstoneParser(const CMarlstoneParser&) = delete;
    CMarlstoneParser& operator=(const CMarlstoneParser&) = delete;

    // Records the output key set and makes the default colour (0.96 grey).
    void CreateDefaultColor(CEntityDatabase& database, EntityList& keys);
    CEntityKey GetColorDefinition(CEntityDatabase& database, std::uint32_t packed);
    void RegisterEntity(CEntityDatabase& database, CEntityKey key, CEntityKey colorKey,
                        const CString& name, std::int32_t layer);

    // The walk: true when anything was converted.
    bool LoadModel(CEntityDatabase& database, CEntityKey placementKey,
                   const KHandle<IKernelContainer>& container, LiveWorkUnit& workUnit);
    bool LoadAssembly(CEntityDatabase& database, const KHandle<IKernelAssembly>& assembly,
                      LiveWorkUnit& workUnit);
    bool WalkModel(CEntityDatabase& database, const KHandle<IKernelModel>& model,
                   CEntityKey placementKey, LiveWorkUnit& workUnit);
    bool WalkFaceList(CEntityDatabase& database, const KHandle<IKernelFaceOwner>& owner,
                      const KHandle<IKernelModel>& model, const LayerMap& layers, bool visible,
                      std::int32_t layer, CEntityKey colorKey, CEntityKey placementKey,
                      LiveWorkUnit& workUnit);
    bool WalkLayeredItems(CEntityDatabase& database,
                          const std::vector<KHandle<IKernelLayeredItem>>& items,
                          const KHandle<IKernelModel>& model, const LayerMap& layers,
                          CEntityKey colorKey, CEntityKey placementKey, LiveWorkUnit& workUnit);
    bool ConvertFacets(CEntityDatabase& database,
                       const std::vector<KHandle<const SKernelFacetSet>>& sets,
                       double lengthConversion, CEntityKey colorKey, CEntityKey placementKey,
                       LiveWorkUnit& workUnit);

    // Attributes, layers and datums.
    bool ReadAttributes(const IKernelItem& item, std::uint32_t& packed, CString& name) const;
    void BuildLayerMap(const IKernelModel* model, LayerMap& layers) const;
    bool FindItemLayer(std::int32_t id, const LayerMap& layers, bool& visible,
                       std::int32_t& layer) const;
    bool FindGeometryLayer(const LayerMap& layers, const IKernelModel* model,
                           const IKernelFaceOwner& owner, bool& visible, std::int32_t& layer) const;
    void ConvertDatums(CEntityDatabase& database,
                       const std::vector<KHandle<IKernelCsysItem>>& items);
    CEntityKey ConvertDatum(CEntityDatabase& database, const KHandle<IKernelCsysItem>& item);

    // Assemblies and placements.
    struct SPart
    {
        KHandle<IKernelComponent> component;
        std::optional<SKernelMatrix> placement;
    };
    bool CollectAssemblyParts(const KHandle<IKernelAssembly>& assembly, std::vector<SPart>& parts);
    CEntityKey CreatePlacement(CEntityDatabase& database,
                               const std::optional<SKernelMatrix>& matrix) const;

    // Curves and surfaces.
    CEntityKey ConvertBSplineCurve(CEntityDatabase& database, const SKernelBSplineCurve* curve,
                                   bool visible, std::int32_t layer);
    CEntityKey CreateBSplineCurve(CEntityDatabase& database, std::int32_t degree,
                                  const std::vector<Cxyz<double>>& points,
                                  const std::vector<double>& knots,
                                  const std::vector<double>& weights, bool visible);
    bool ConvertCurveItem(CEntityDatabase& database, const KHandle<IKernelCurveItem>& item,
                          const LayerMap& layers);
    void CollectCurveSegments(CEntityDatabase& database, const KHandle<IKernelCurve>& curve,
                              bool visible, std::int32_t layer, std::vector<CEntityKey>& keys,
                              std::int32_t depth, std::set<const IKernelCurve*>& open);
    void CloseBoundaryGaps(CEntityDatabase& database, std::vector<CEntityKey>& keys);
    CEntityKey ConvertBSplineSurface(CEntityDatabase& database,
                                     const SKernelBSplineSurface* surface);

    // Faces.
    void ConvertFace(CEntityDatabase& database, const KHandle<IKernelFace>& face,
                     const LayerMap& layers, bool visible, std::int32_t layer, CEntityKey colorKey,
                     CEntityKey placementKey);
    bool ConvertFaceSurface(CEntityDatabase& database, IKernelFace& face, CEntityKey& surfaceKey);
    std::vector<std::vector<CEntityKey>>
    ExtractBoundaries(CEntityDatabase& database, IKernelFace& face,
                      const std::vector<KHandle<IKernelLoop>>& loops, CEntityKey surfaceKey,
                      bool modelSpace);
    CEntityKey CreateBoundary(CEntityDatabase& database, IKernelFace& face,
                              const KHandle<IKernelLoop>& loop, CEntityKey surfaceKey,
                              bool modelSpace, bool& outer);

    const CString& Path() const { return m_path; }
    CMarlstoneVersionInformation& Version() { return m_version; }
    CEntityKey SourceKey() const { return m_sourceKey; }
    CEntityKey DefaultColorKey() const { return m_defaultColor; }
    CMarlstoneFileProperties* Properties() const { return m_properties.get(); }
    std::unique_ptr<CMarlstoneFileProperties> TakeProperties() { return std::move(m_properties); }

private:
    void Warn(CEntityDatabase& database, const CString& text, bool kernelCategory = false) const;
    bool CollectComponentParts(const KHandle<IKernelComponent>& component,
                               std::vector<SPart>& parts, const SKernelMatrix& parent,
                               std::int32_t depth, std::set<const IKernelAssembly*>& open);

    CString m_path;
    CMarlstoneVersionInformation m_version;
    CEntityKey m_sourceKey = kNoEntity;
    EntityList* m_keys = nullptr;
    std::map<std::uint32_t, CEntityKey> m_colors;
    CEntityKey m_defaultColor = kNoEntity;
    std::unique_ptr<CMarlstoneFileProperties> m_properties;
    // The assemblies being loaded: one holding itself is met again here.
    std::set<const IKernelAssembly*> m_openAssemblies;
};
