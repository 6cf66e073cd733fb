/*
 * Formats the drive's fault history and issues the clear-fault command. Each history entry is
 * eight consecutive tags: the fault mask at offset 0, then second, minute, hour, weekday, day,
 * month and year at offsets 1 to 7, which GetFaultData passes to the drive clock's text functions.
 */
#include "blocks/FaultLog.h"

#include "model/ParamRecord.h"
#include "model/ParameterModel.h"
#include "model/StringTables.h"

namespace vantrel::blocks {

QString GetFault(std::int32_t faultCode)
{
    static const char* const kNames[] = {
        "Field Loss, ", "VFB Loss, ",          "OverVoltage, ",      "OverSpeed, ",      "OverCurrent, ",
        "OverTemp, ",   "PhaseLoss, ",         "CT ID Board Error, ", "Phase Lock Error, ", "Thermistor Open, ",
    };
    QString text;
    // Bits above 9 are ignored; code 5 (bits 0 and 2) gives "Field Loss, OverVoltage, ".
    for (int bit = 0; bit < 10; ++bit)
        if (faultCode & (1 << bit))
            text += QLatin1String(kNames[bit]);
    return text.isEmpty() ? QStringLiteral("None, ") : text;
}

QString GetFaultData(const ParameterModel& model, int fault, const DateTimeText& texts)
{
    // Offsets count from the entry's first tag; values are widened to 64 bits for the clock range
    // checks.
    auto value = [&model, fault](int offset) -> std::int64_t { return model.record(fault + offset).Value; };
    return GetFault(model.record(fault).Value) + DayName(model.record(fault + 4).Value) + QStringLiteral(", ") +
           DriveDateText(value(7), value(6), value(5), texts) + QStringLiteral(", ") +
           DriveTimeText(value(3), value(2), value(1), texts);
}

QString FaultHistoryText(const ParameterModel& model, const DateTimeText& texts)
{
    QString text;
    // Entries are taken in the array's order, most recent first.
    for (int fault : kFaultHistoryEntries)
        text += GetFaultData(model, fault, texts) + QStringLiteral("\r\n");
    return text;
}

// The command is offered only while the latched fault tag is nonzero.
bool ClearFaultEnabled(const ParameterModel& model) { return model.record(TagLatchedFault).Value != 0; }

void ClearFault(ParameterModel& model)
{
    WriteActionScope action(model.state(), QStringLiteral("Fault Log: Clear Fault"));
    // The same call with the same flags that SetDriveClockToSystem uses online.
    model.SetParameterValue(TagClearFault, 1, false, false);
}

}  // namespace vantrel::blocks
