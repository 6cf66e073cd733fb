// The parameter record and the meaning of its attribute bits. Everything else about a
// parameter (its text, its access, its links) is derived from these fields.
#pragma once

#include <QString>

#include <cstdint>

namespace vantrel {

struct ParamRecord {
    std::int32_t Min = 0;
    std::int32_t Max = 0;
    std::uint32_t Attributes = 0;
    std::int32_t Preset = 0;
    std::int32_t Value = 0;
    QString Name;
    std::uint8_t ReadFlag = 0;   // poll count: the tag is read from the drive while above 0
    std::uint8_t WriteFlag = 0;  // WriteFlagNone, WriteFlagBeingSet or WriteFlagQueued
};

inline constexpr std::uint8_t WriteFlagNone = 0;
inline constexpr std::uint8_t WriteFlagBeingSet = 1;
inline constexpr std::uint8_t WriteFlagQueued = 2;

inline constexpr std::uint32_t AttrDecimals = 0x3;
inline constexpr std::uint32_t AttrReadOnly = 0x8;
inline constexpr std::uint32_t AttrIcr = 0x10;
inline constexpr std::uint32_t AttrDisplayType = 0x3E0;
inline constexpr std::uint32_t AttrLink = 0x400;
inline constexpr std::uint32_t AttrUnsigned = 0x800;
inline constexpr std::uint32_t AttrRelink = 0x1000;

// What a link's dependents copy from their source: everything but read-only, ICR and link.
inline constexpr std::uint32_t AttrDependentMask = 0xFFFFFBE7u;

constexpr int decimalsOf(std::uint32_t attributes) { return static_cast<int>(attributes & AttrDecimals); }
constexpr int displayTypeOf(std::uint32_t attributes) { return static_cast<int>((attributes >> 5) & 31u); }

// One channel of the virtual operator panel.
struct VirtualSetting {
    std::int16_t Destination = 0;
    std::int32_t BiasOpen = 0;
    std::int32_t GainClosed = 0;
    std::int32_t Status = 0;

    friend bool operator==(const VirtualSetting&, const VirtualSetting&) = default;
};

inline constexpr int VirtualSettingCount = 12;

// Tags with a fixed role in the program.
inline constexpr std::int16_t TagDriveModel = 411;
inline constexpr std::int16_t TagDriveState = 422;
inline constexpr std::int16_t TagSaveParameters = 406;
inline constexpr std::int16_t TagLoadParameters = 407;
inline constexpr std::int16_t TagDriveCommand = 408;
inline constexpr std::int16_t TagRatedCurrent = 122;
inline constexpr std::int16_t TagMotorCurrent = 123;
inline constexpr std::int16_t TagClearFault = 420;
inline constexpr std::int16_t TagClockFirst = 256;  // the drive clock: 256 to 262
inline constexpr std::int16_t TagClockLast = 262;

// Tags that command the drive (save to EE, load from EE, re-initialise or reset, clear fault)
// rather than hold a setting. Offline there is no drive to command, so a change is only stored;
// a queued one would reach some drive later, unasked, inside a write-all.
inline constexpr bool IsDriveCommandTag(int tag)
{
    return tag == TagSaveParameters || tag == TagLoadParameters || tag == TagDriveCommand || tag == TagClearFault;
}

}  // namespace vantrel
