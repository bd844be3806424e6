#pragma once
#include <cstdint>
#include <vector>

#include "Core/ValueList.h"
#include "Platform/CString.h"

class IToolParameterSink;
class IToolParameterSource;

// Tool type codes; 0 marks a definition that was read incompletely.
inline constexpr std::int32_t kToolTypeNone = 0;
inline constexpr std::int32_t kToolTypeEndMill = 1;
inline constexpr std::int32_t kToolTypeToroidal = 2;
inline constexpr std::int32_t kToolTypeBallNose = 3;
inline constexpr std::int32_t kToolTypeTaperedEndMill = 4;
inline constexpr std::int32_t kToolTypeTaperedToroidal = 5;
inline constexpr std::int32_t kToolTypeTaperedBallNose = 6;
inline constexpr std::int32_t kToolTypeDrill = 7;
inline constexpr std::int32_t kToolTypeReamer = 8;
inline constexpr std::int32_t kToolTypeTap = 9;
inline constexpr std::int32_t kToolTypeBore = 10;
inline constexpr std::int32_t kToolTypeBoreMill = 11;

// The display name of a tool type; empty for any other code.
CString CutterTypeName(std::int32_t type);
// 1 mills, 2 drills, 3 reamers, 4 taps, 5 bores, 6 bore mills; the fallback
// for any other code.
std::int32_t GetCutterCategory(std::int32_t type, std::int32_t fallback = 0);
// Categories 1 and 6 cut with their flanks; 2 to 5 make holes.
bool IsMillingCategory(std::int32_t category);
bool IsHoleCategory(std::int32_t category);

// A length in millimetres as the tool texts show it: in the current unit,
// with the current decimal count, trailing zeros trimmed.
CString ToolLengthText(double millimetres);

// One cutter row of a text catalogue: heights and the overall length are
// measured from the tip. Millimetres.
struct SImportedCutterRow
{
    CString name;
    CString firstText;
    CString secondText;  // the material
    double diameter = 0;
    double firstDiameter = 0;
    double secondDiameter = 0;
    double cornerRadius = 0;
    double heights[3] = {0, 0, 0};
    double overallLength = 0;
    double fluteLength = 0;
    std::int32_t teeth = 0;
};

// One cutter as catalogues, plans and post-processors exchange it. Lengths
// in millimetres, the taper angle in degrees (for the hole categories half
// the tip angle). The body definition holds (diameter, height) pairs, bottom
// first, heights from the top of the cutting part; an odd trailing value is
// ignored by every measure. A plain value; copy freely.
class CCutterDefinition
{
public:
    // The conversion of the text-catalogue import.
    static CCutterDefinition FromImportRow(const SImportedCutterRow& row);

    // The definition as parameter texts, in the order the dialog expects them.
    void WriteToDialog(IToolParameterSink& dialog, bool resetNames) const;
    // Real values compare exactly; feeds and steps by their texts.
    bool IsEqual(const CCutterDefinition& other, bool compareMaterials, bool geometryOnly) const;
    // 0 to 6 from the corner radius, diameter and taper angle.
    std::int32_t ClassifyToolType() const;

    double GetEffectiveRadius() const;
    double GetFlatRadius() const;
    double GetTopDiameter() const;
    double GetTipLength() const;
    double GetShankDiameter() const;
    // The base (tip length of a drill, else the flute length) plus the
    // height of the last complete body pair; the base alone without a pair.
    double GetBodyLength() const;
    // The diameter of the last complete body pair; 0 without one.
    double GetLastBodyDiameter() const;

    CString GetDescription() const;
    CString GetDiameterText() const;
    CString GetCornerRadiusText() const;
    CString GetTaperAngleText() const;
    CString GetFluteLengthText() const;
    CString GetLastBodyDiameterText() const;
    CString GetBodyLengthText() const;
    CString GetThicknessXYText() const;
    CString GetThicknessZText() const;
    CString GetTypeName() const;
    CString GetFeedText() const;
    CString GetStepOverText() const;
    CString GetStepDownText() const;
    CString GetRampDownText() const;
    CString GetIncludedAngleText() const;

    CString ToolLibraryCatalogue;
    CString CutterName;
    std::int32_t ToolLibraryToolTipID = -1;
    double ToolCutterDiameter = 0;
    double ToolCornerRadius = 0;
    double ToolTaperAngle = 0;  // degrees
    double ToolFluteLength = 0;
    double ToolThicknessXY = 0;
    double ToolThicknessZ = 0;
    RealList ToolBodyDefinition;
    std::int32_t ToolNumberOfTeeth = 0;
    std::int32_t ToolSpindleSpeed = 0;  // revolutions per minute
    std::int32_t ToolCoolant = 0;
    std::int32_t ToolToolType = kToolTypeNone;
    double ToolCuttingFeedrate = 0;  // per tooth
    double ToolStepOver = 0;
    double ToolStepDown = 0;
    bool ToolBottomCutting = true;
    double ToolRampDown = 0;  // mm per minute
    CString Material;
    CString ProjectMaterial;
    bool HasCuttingData = false;
};

// The cutter parameters of a plan. Never fails: what cannot be read stays at
// its default, and an incomplete read leaves the type 0.
CCutterDefinition ReadCutterDefinition(IToolParameterSource& plan);

// One holder piece of a catalogue. Heights from the segment's own bottom.
struct CHolderSegment
{
    // Name, outline text and both connections; not where it is stored.
    bool IsEqual(const CHolderSegment& other) const;

    CString Catalogue;
    CString Name;
    std::int32_t CatalogueID = -1;
    RealList Definition;
    CString TopConnection;     // spindle side
    CString BottomConnection;  // cutter side
};

// A tool holder: its outline and, when it is assembled from catalogue
// segments, those segments bottom first with the parallel lists that name
// them. A plain value; copy freely.
class CHolderDefinition
{
public:
    // The segments looked up in the loaded catalogues and joined; segments
    // that cannot be joined are dropped.
    static CHolderDefinition FromCatalogueItems(const StringList& names, const IntList& numbers);

    // Rebuilds the segments and the name from the loaded catalogues.
    void LookUpSegments(const StringList& names, const IntList& numbers);
    // The segments' outlines stacked bottom first; the output stays as it was
    // without segments. False, the output untouched and a warning line
    // written, when an outline cannot be stacked (an odd count).
    bool JoinSegments(RealList& output) const;

    // A plain outline: no segments, no name and no catalogue lists.
    void DropSegments();
    void GetCatalogueItems(StringList& names, IntList& numbers) const;
    bool IsEqual(const CHolderDefinition& other) const;
    void WriteToDialog(IToolParameterSink& dialog, bool resetNames) const;

    CString GetDescription() const;
    double GetBottomDiameter() const;
    double GetLastHeight() const;  // 0 for an empty outline
    CString GetOutlineText() const;
    CString GetOutlineLengthTexts() const;  // ", " between the values
    CString GetBottomDiameterText() const;
    CString GetLastHeightText() const;
    CString GetTopConnection() const;   // of the last segment
    CString GetFirstCatalogue() const;  // of the first segment

    CString ToolHolderName;
    RealList ToolHolderDefinition;
    StringList DatabasesForHolder;
    IntList DatabaseIDsForHolder;
    std::vector<CHolderSegment> Segments;
};

// The holder parameters of a plan, its segments looked up; a holder whose
// outline no longer equals its stacked segments becomes a plain outline.
CHolderDefinition ReadHolderDefinition(IToolParameterSource& plan);

// A whole tool: the catalogue item it comes from, its name and number, the
// holder clearance, its cutter and its holder. A plain value; copy freely.
class CToolDefinition
{
public:
    void WriteToDialog(IToolParameterSink& dialog, bool resetNames) const;
    bool IsSameGeometry(const CToolDefinition& other, bool compareThicknesses) const;
    CString GetDescription() const;
    bool HasHolderAtAxis() const;
    // The cutter's and the holder's own texts and values.
    CString GetDiameterText() const { return Cutter.GetDiameterText(); }
    CString GetCornerRadiusText() const { return Cutter.GetCornerRadiusText(); }
    CString GetTaperAngleText() const { return Cutter.GetTaperAngleText(); }
    CString GetFluteLengthText() const { return Cutter.GetFluteLengthText(); }
    CString GetLastBodyDiameterText() const { return Cutter.GetLastBodyDiameterText(); }
    CString GetBodyLengthText() const { return Cutter.GetBodyLengthText(); }
    double GetLastBodyDiameter() const { return Cutter.GetLastBodyDiameter(); }
    CString GetHolderOutlineText() const { return Holder.GetOutlineText(); }
    CString GetHolderOutlineLengthTexts() const { return Holder.GetOutlineLengthTexts(); }
    CString GetHolderCatalogue() const { return Holder.GetFirstCatalogue(); }
    CString GetHolderTopConnection() const { return Holder.GetTopConnection(); }
    void RenameCatalogue(const CString& oldName, const CString& newName);
    // True when the cutter or the holder was replaced from the catalogues.
    bool UpdateFromCatalogues();

    CString DatabaseForTool;
    std::int32_t DatabaseIDForTool = -1;
    CString ToolName;
    std::int32_t ToolToolNumber = 1;
    double ToolHolderThickness = 0;
    CCutterDefinition Cutter;
    CHolderDefinition Holder;
};

// Cutter, holder, then the tool's own parameters; never fails.
CToolDefinition ReadToolDefinition(IToolParameterSource& plan);

// What look-ups that miss answer.
const CToolDefinition& EmptyToolDefinition();
const CCutterDefinition& EmptyCutterDefinition();
const CHolderSegment& EmptyHolderSegment();
