/*
 * Holds every fixed text in constexpr arrays of string views and reaches them only through one
 * bounds-checked lookup. That lookup turns a text into a QString from Latin-1 and answers an index
 * outside its table with the empty text. Enumeration texts form a two-level table, indexed first
 * by display type and then by value. Model names swap the empty result for "Undefined".
 */
#include "model/StringTables.h"

#include <array>
#include <string_view>

namespace vantrel {
namespace {

using Row = std::array<std::string_view, EnumValueCount>;

// Short rows are padded with empty views, so a type without texts, or a value past its row's
// texts, gives the empty string; for example, type 6 with value 3 gives "".
constexpr std::array<Row, EnumTypeCount> kEnumText{{
    /* 0 */ {},
    /* 1 */ {"%"},
    /* 2 */ {"Unipolar", "Bipolar"},
    /* 3 */ {"Current", "Voltage"},
    /* 4 */ {"False", "True"},
    /* 5 */ {"Freq", "Digital"},
    /* 6 */ {"AFB", "TFB", "EFB"},
    /* 7 */ {"Open", "Closed"},
    /* 8 */ {"3 Wire", "2 Wire"},
    /* 9 */ {"Positive", "Negative"},
    /* 10 */ {},
    /* 11 */ {"Hertz"},
    /* 12 */ {"Seconds"},
    /* 13 */ {},
    /* 14 */ {"Amps"},
    /* 15 */ {"RPM"},
    /* 16 */ {"Volts"},
    /* 17 */ {},
    /* 18 */ {"C"},
    /* 19 */ {"Auto", "On"},
    /* 20 */ {},
    /* 21 */ {"Ramp", "Quick", "Coast"},
    /* 22 */ {"DC", "AC"},
    /* 23 */ {},
    /* 24 */ {"256", "512", "1024", "2048"},
}};

constexpr std::array<std::string_view, 9> kDriveStateNames{
    "Stop", "Run", "RampStop", "Jog", "Jog Stop", "Jog Delay", "Quick Stop", "Coast Stop", "EStop"};

constexpr std::string_view kUndefinedModel = "Undefined";

// Indexed directly by model code, so an entry's position is its code; the 33 entries fill the
// whole table, and slots without a model hold the shared "Undefined" text.
constexpr std::array<std::string_view, ModelCodeCount> kModelNames{
    kUndefinedModel,
    "QZR020-000", "QZR040-000", "QZR060-000", "QZR075-000", "QZR100-000",
    "QZR125-000", "QZR150-000", "QZR200-000", "QZR250-000", "QZR300-000",
    kUndefinedModel, kUndefinedModel, kUndefinedModel, kUndefinedModel, kUndefinedModel,
    kUndefinedModel,
    "QZN020-000", "QZN040-000", "QZN060-000", "QZN075-000", "QZN100-000",
    "QZN125-000", "QZN150-000", "QZN200-000", "QZN250-000", "QZN300-000",
    "QZN150-000",
    kUndefinedModel, kUndefinedModel, kUndefinedModel, kUndefinedModel, kUndefinedModel,
};

constexpr std::array<std::string_view, 8> kDayNames{
    "Null", "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

constexpr std::array<std::string_view, 6> kAccessKindNames{
    "Read/Write", "ICR-Read/Write", "ICR-Read Only", "Read Only", "Destination-Read Only", "EMPTY"};

constexpr std::array<std::string_view, 2> kDriveTypeNames{"Regenerative", "Non-regenerative"};

// The 64-bit index lets any int32 value, negative ones included, be compared with N without
// narrowing.
template <std::size_t N>
QString lookup(const std::array<std::string_view, N>& table, std::int64_t index)
{
    if (index < 0 || index >= static_cast<std::int64_t>(N))
        return {};
    const std::string_view text = table[static_cast<std::size_t>(index)];
    // Passes the view's own length because a string_view need not end in a null; every text here
    // is plain ASCII, so Latin-1 reads it unchanged.
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// Types whose row holds only a unit text (percent, hertz, amps, and so on) are left out, so a
// non-empty EnumText alone does not make a type enumerated.
bool IsEnumeratedDisplayType(int displayType)
{
    switch (displayType) {
    case DisplayTypePolarity:
    case DisplayTypeAnalogType:
    case DisplayTypeBoolean:
    case DisplayTypeFreqDigital:
    case DisplayTypeFeedback:
    case DisplayTypeOpenClosed:
    case DisplayTypeWireMode:
    case DisplayTypeSign:
    case DisplayTypeAutoOn:
    case DisplayTypeStopMode:
    case DisplayTypeTachType:
    case DisplayTypeEncoderLines:
        return true;
    default:
        return false;
    }
}

QString EnumText(int displayType, std::int32_t value)
{
    // Checked here because lookup only checks the value against the row width, not the type
    // against the number of rows.
    if (displayType < 0 || displayType >= EnumTypeCount)
        return {};
    return lookup(kEnumText[static_cast<std::size_t>(displayType)], value);
}

QString DriveStateName(std::int32_t state) { return lookup(kDriveStateNames, state); }

QString ModelName(std::int32_t code)
{
    const QString name = lookup(kModelNames, code);
    // Every table slot is non-empty, so "Undefined" is substituted here only for codes outside 0
    // to 32.
    return name.isEmpty() ? QString::fromLatin1(kUndefinedModel.data(), kUndefinedModel.size()) : name;
}

QString DayName(std::int32_t day) { return lookup(kDayNames, day); }
// Index 5 is one past the last AccessKind and gives "EMPTY".
QString AccessKindName(int kind) { return lookup(kAccessKindNames, kind); }
QString DriveTypeName(int type) { return lookup(kDriveTypeNames, type); }

}  // namespace vantrel
