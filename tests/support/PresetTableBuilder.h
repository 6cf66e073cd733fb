// Small in-memory preset tables for tests: rows by tag, attributes from named bits, and every
// tag the test does not name as an all-zero row.
#pragma once

#include "model/ParamRecord.h"
#include "model/StringTables.h"

#include <map>
#include <vector>

namespace vantrel::test {

// Attribute word from named parts: Attr().type(DisplayTypePercent).decimals(2).readOnly()
class Attr {
public:
    constexpr Attr& decimals(int d) { bits_ = (bits_ & ~AttrDecimals) | (static_cast<std::uint32_t>(d) & AttrDecimals); return *this; }
    constexpr Attr& type(int t) { bits_ = (bits_ & ~AttrDisplayType) | ((static_cast<std::uint32_t>(t) & 31u) << 5); return *this; }
    constexpr Attr& readOnly() { bits_ |= AttrReadOnly; return *this; }
    constexpr Attr& icr() { bits_ |= AttrIcr; return *this; }
    constexpr Attr& link() { bits_ |= AttrLink; return *this; }
    constexpr Attr& unsignedWire() { bits_ |= AttrUnsigned; return *this; }
    constexpr Attr& relink() { bits_ |= AttrRelink; return *this; }
    constexpr Attr& raw(std::uint32_t bits) { bits_ |= bits; return *this; }
    constexpr operator std::uint32_t() const { return bits_; }

private:
    std::uint32_t bits_ = 0;
};

class PresetTableBuilder {
public:
    // A row with limits and preset in raw units; Value equals Preset.
    PresetTableBuilder& row(int tag, const QString& name, std::uint32_t attributes, std::int32_t min,
                            std::int32_t max, std::int32_t preset);
    // A writable plain number, -32768 to 32767, preset 0.
    PresetTableBuilder& number(int tag, const QString& name);
    // Makes sure the table reaches at least this tag.
    PresetTableBuilder& upTo(int lastTag);

    std::vector<ParamRecord> build() const;

private:
    std::map<int, ParamRecord> rows_;
    int lastTag_ = -1;
};

}  // namespace vantrel::test
