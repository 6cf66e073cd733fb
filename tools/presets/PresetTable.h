// Reads the readable preset table (data/presets.tsv) into parameter records and checks every
// rule a Presets.fil must keep. The generator and the tests use it; the program never does:
// it only reads the generated database.
#pragma once

#include "model/ParamRecord.h"

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace vantrel {

// The shipped table names every tag up to here; smaller tables serve tests only.
inline constexpr int PresetTableLastNamedTag = 433;

// The one header line the table must start with (after comments and blank lines).
inline constexpr const char* PresetTableHeader = "tag\tname\ttype\tdecimals\tflags\tmin\tmax\tpreset\tnote";

struct PresetTableError {
    int Line = 0;    // 1-based line of the table text
    QString Reason;
};

struct PresetTableResult {
    std::vector<ParamRecord> Records;        // index = tag, Value = Preset; empty on error
    std::optional<PresetTableError> Error;

    bool ok() const { return !Error.has_value(); }
};

// Parses UTF-8 table text. A table whose last tag is below minimumLastTag is refused, so the
// shipped table cannot lose its last rows unnoticed; small test tables pass 0.
PresetTableResult readPresetTable(QByteArrayView utf8, int minimumLastTag = PresetTableLastNamedTag);

// "file:line: reason", the form compilers use, so a failing build points at the row.
QString presetTableMessage(const QString& fileName, const PresetTableError& error);

}  // namespace vantrel
