/*
 * Reads a colour given as three percentages and a name, saves and loads it, and passes it on to
 * the colour entity listed in its attributes. ReadParameters brings the percentages into range
 * before it divides them by 100 for that entity. Load only restores the fields and does not touch
 * the colour entity.
 */
#include "IGES/IGESColorDefinition.h"

#include <cmath>

#include "Core/LogFile.h"
#include "Database/EntityArchive.h"
#include "Database/EntityAttributes.h"
#include "IGES/IGESMessages.h"
#include "IGES/IGESRecordPtr.h"
#include "Templates/TypedDtbObjectPtr.h"
#include "Tessellation/ColorDefinition.h"

void IGESColorDefinition::Save(EntityArchive& archive)
{
    archive.WriteValue(kClassVersion);
    WriteIGESBase(archive);
    archive.WriteValue(redPercent).WriteValue(greenPercent).WriteValue(bluePercent);
    archive.WriteString(colorName);
}

void IGESColorDefinition::Load(EntityArchive& archive)
{
    ReadIGESClassVersion(archive);
    ReadIGESBase(archive);
    // The reads must follow the order in which Save writes the values.
    archive.ReadValue(redPercent).ReadValue(greenPercent).ReadValue(bluePercent);
    archive.ReadString(colorName);
}

bool IGESColorDefinition::CheckDirectoryEntry(CIGESFile& file)
{
    ClearNonGeometricDirectoryData(false);
    return CheckStatus(file, "**0002**");
}

bool IGESColorDefinition::ReadParameters(CIGESRecordPtr& record, MSet<CEntityKey>&)
{
    redPercent = record.ReadReal();
    greenPercent = record.ReadReal();
    bluePercent = record.ReadReal();
    colorName = record.ReadString();
    EndParameters(record);
    CheckForm(0, 0, 0);
    const auto invalid = [](double percent) {
        return std::isnan(percent) || percent < 0 || percent > 100;
    };
    if (invalid(redPercent) || invalid(greenPercent) || invalid(bluePercent)) {
        LogMessage(kLogWarning, kMsgIGESColorCoefficients, sequenceNumber);
        // The NaN test has to come first, since fmax of a NaN and 0 gives 0 and the value would
        // end at 0 instead of 100. Otherwise 120 becomes 100, -5 becomes 0 and 40 stays.
        for (double* percent : {&redPercent, &greenPercent, &bluePercent})
            *percent = std::isnan(*percent) ? 100 : std::fmin(std::fmax(*percent, 0.0), 100.0);
    }
    CEntityAttributesHolderR attributes;
    attributes.OpenForEntity(*this);
    // Just the first of the entity's colours is set; with an empty list the percentages are kept
    // here and nothing is coloured.
    const CEntityKey colourKey =
        attributes->colours.IsEmpty() ? kNoEntity : attributes->colours.Elements().front();
    if (colourKey != kNoEntity) {
        CTypedDtbObjectPtrW<CColorDefinition> colour;
        colour.Attach(GetDatabase(), colourKey);
        // SetColor gets fractions of 1, so 50 percent goes in as 0.5.
        colour->SetColor(static_cast<float>(redPercent / 100),
                         static_cast<float>(greenPercent / 100),
                         static_cast<float>(bluePercent / 100), 1.0f);
    }
    return true;
}
