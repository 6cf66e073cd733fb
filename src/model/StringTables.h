// The program's fixed vocabulary: enumeration texts, drive states, model names and ratings,
// day names, access kinds and drive types. The tables are constant; a lookup outside a table's
// bounds gives the empty text (model codes give "Undefined") and never fails.
#pragma once

#include <QString>

#include <cstdint>

namespace vantrel {

enum DisplayType : int {
    DisplayTypeParameterNumber = 0,
    DisplayTypePercent = 1,
    DisplayTypePolarity = 2,
    DisplayTypeAnalogType = 3,
    DisplayTypeBoolean = 4,
    DisplayTypeFreqDigital = 5,
    DisplayTypeFeedback = 6,
    DisplayTypeOpenClosed = 7,
    DisplayTypeWireMode = 8,
    DisplayTypeSign = 9,
    DisplayTypeNumber = 10,
    DisplayTypeHertz = 11,
    DisplayTypeSeconds = 12,
    DisplayTypeAmps = 14,
    DisplayTypeRpm = 15,
    DisplayTypeVolts = 16,
    DisplayTypeHex = 17,
    DisplayTypeCelsius = 18,
    DisplayTypeAutoOn = 19,
    DisplayTypeModel = 20,
    DisplayTypeStopMode = 21,
    DisplayTypeTachType = 22,
    DisplayTypeEncoderLines = 24,
};

inline constexpr int EnumTypeCount = 25;   // display types 0 to 24 have enumeration rows
inline constexpr int EnumValueCount = 4;   // values 0 to 3
inline constexpr int ModelCodeCount = 33;  // model codes 0 to 32

// True for the display types whose value shows as an enumeration text.
bool IsEnumeratedDisplayType(int displayType);

// The enumeration text of (display type, value); empty outside the table or where it has none.
QString EnumText(int displayType, std::int32_t value);

QString DriveStateName(std::int32_t state);  // 0 "Stop" to 8 "EStop"
QString ModelName(std::int32_t code);        // "Undefined" for codes without a model
QString DayName(std::int32_t day);           // 0 "Null", 1 "Sunday" to 7 "Saturday"
QString AccessKindName(int kind);            // 0 to 5, 5 being "EMPTY"
QString DriveTypeName(int type);             // 0 "Regenerative", 1 "Non-regenerative"

}  // namespace vantrel
