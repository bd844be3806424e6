#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "Core/RecentFileList.h"
#include "Core/RegistrySettings.h"
#include "Platform/CString.h"

// A colour word: red in the low byte, then green, blue, and alpha on top.
using ColourWord = std::uint32_t;

// The stored colours of one entity type, indexed from 0.
struct SEntityColours
{
    bool useDefault = true;
    std::vector<ColourWord> colours;

    // Grows the colours with zeros up to index.
    void SetColour(std::size_t index, ColourWord colour);
};

// The settings the library reads in many places, each with its default, over
// the kernel key. Built once, on first use by any thread (the construction is
// serialised), and destroyed at unload, when it saves the entity colours
// (only when they were loaded) and the recent macro files. The getters read
// the settings anew on every call; the search path, the recent list and the
// colour table are held. After construction only
// the stand-alone start-up changes anything (LoadEntityColours), so any
// thread may read.
class CProgramSettings : public CGLBaseAppSettings
{
public:
    static constexpr ColourWord kDefaultEntityColour = 0xFFE68034;
    static constexpr ColourWord kDefaultGraphicsBackground = 0xFFBE9673;
    static constexpr ColourWord kDefaultFrontFace = 0xFFFF0000;
    static constexpr ColourWord kDefaultBackFace = 0xFF0000FF;
    // The system's window-text and highlight colours, with alpha 0xFF: a
    // desktop without the system's colour scheme takes its usual ones.
    static constexpr ColourWord kSystemWindowText = 0xFF000000;
    static constexpr ColourWord kSystemHighlight = 0xFFD77800;

    CProgramSettings();
    ~CProgramSettings() override;

    static CProgramSettings& Instance();

    void LoadEntityColours();
    // The colour list of an entity type: the loaded one, else the built-in
    // one (the colours are not loaded in the library edition); when neither
    // holds the type, the first list held.
    std::vector<ColourWord> DefaultColourList(std::int32_t typeNumber) const;
    ColourWord GetEntityColour(std::int32_t typeNumber, std::size_t index) const;

    ColourWord GetOverlayColour() const;
    ColourWord GetSelectColour() const;
    ColourWord GetGraphicsBackgroundColour() const;
    ColourWord GetFrontFaceColour() const;
    ColourWord GetBackFaceColour() const;
    ColourWord GetEntityDefaultColour() const;

    bool GetDynamicallyUpdateGraphics() const;
    bool GetMRUUseAdvanced() const;

    // The setting "TemporaryFilesFolder" when it names a folder that can be
    // read and written, else $TMPDIR when it does, else /tmp; "./" when there
    // is none. Always ends with a separator.
    CString GetTemporaryFilesFolder() const;
    bool SetTemporaryFilesFolder(std::string_view folder) const;  // the user's; false unwritten
    // Machine-wide only: a user's own value is not looked at.
    CString GetMaterialDatabase() const;
    CString GetPostProcessorFolder() const;
    void SetPostProcessorFolder(std::string_view folder) const;
    // The stored name, else the first KPOST post-processor's (then stored).
    CString GetDefaultKPOST() const;
    // Where GetDefaultKPOST finds the first KPOST post-processor's name
    // (nothing when none is listed): installed by the post-processing side at
    // load; without it none is listed.
    using FirstPostProcessorName = std::optional<CString> (*)();
    static void SetFirstPostProcessorSource(FirstPostProcessorName source);
    void SetDefaultKPOST(std::string_view name) const;

    // Folders separated by ";", formed once at construction.
    const CString& MacroSearchPath() const { return m_macroSearchPath; }
    CRecentFileList& RecentMacroFiles() { return m_recentMacroFiles; }
    const std::map<std::int32_t, SEntityColours>& EntityColours() const { return m_entityColours; }
    const std::map<std::int32_t, SEntityColours>& BuiltInColours() const
    {
        return m_builtInColours;
    }
    // For the options pages: a change is saved at destruction.
    std::map<std::int32_t, SEntityColours>& EditEntityColours() { return m_entityColours; }

private:
    ColourWord ReadColour(std::string_view name, ColourWord defaultValue) const;
    std::map<std::int32_t, SEntityColours> BuiltInLists() const;
    void FillBuiltInColours();
    void ApplyStoredColours(const CRegKey& hive);
    void SaveEntityColours() const;

    std::map<std::int32_t, SEntityColours> m_entityColours;
    std::map<std::int32_t, SEntityColours> m_builtInColours;
    CString m_macroSearchPath;
    CRecentFileList m_recentMacroFiles;
    bool m_coloursLoaded = false;
};
