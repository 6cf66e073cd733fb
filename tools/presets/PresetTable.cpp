// Parsing and checking of the preset table. The first pass reads each row's fields; the second
// runs the checks that need the whole table (UB, encodable limits, preset within limits).
#include "PresetTable.h"

#include "model/StringTables.h"
#include "model/ValueText.h"

#include <QHash>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <array>
#include <limits>
#include <utility>
#include <variant>

namespace vantrel {

namespace {

// Reads a tab-separated, UTF-8, LF-only preset table into ParamRecords, or stops at the first
// fault and returns its line and reason. readPresetTable cuts the bytes into lines, skips blank
// and # lines, requires the header, and hands each later line to readRow. readRow checks the tag
// order, name, type, decimals and flags, packs the attributes, and parses min, max and preset,
// which must be written exactly as they are shown. Names must be unique across the rows. The last
// tag is known only once every row has been read, so a max of UB is resolved then, and checkLimits
// tests the 16-bit ranges and min <= preset <= max row by row.
struct TypeName {
    const char* name;
    int code;
};

// Words accepted in the type column, with their display type codes. typeCode also accepts a bare
// code from 0 to 31.
constexpr std::array<TypeName, 23> kTypeNames{{
    {"ParameterNumber", DisplayTypeParameterNumber},
    {"Percent", DisplayTypePercent},
    {"Polarity", DisplayTypePolarity},
    {"AnalogType", DisplayTypeAnalogType},
    {"Boolean", DisplayTypeBoolean},
    {"FreqDigital", DisplayTypeFreqDigital},
    {"Feedback", DisplayTypeFeedback},
    {"OpenClosed", DisplayTypeOpenClosed},
    {"WireMode", DisplayTypeWireMode},
    {"Sign", DisplayTypeSign},
    {"Number", DisplayTypeNumber},
    {"Hertz", DisplayTypeHertz},
    {"Seconds", DisplayTypeSeconds},
    {"Amps", DisplayTypeAmps},
    {"Rpm", DisplayTypeRpm},
    {"Volts", DisplayTypeVolts},
    {"Hex", DisplayTypeHex},
    {"Celsius", DisplayTypeCelsius},
    {"AutoOn", DisplayTypeAutoOn},
    {"Model", DisplayTypeModel},
    {"StopMode", DisplayTypeStopMode},
    {"TachType", DisplayTypeTachType},
    {"EncoderLines", DisplayTypeEncoderLines},
}};

struct FlagName {
    const char* name;
    std::uint32_t bit;
};

// Words accepted in the flags column's comma list; readRow ORs each one's bit into the attributes.
constexpr std::array<FlagName, 5> kFlagNames{{
    {"ro", AttrReadOnly},
    {"icr", AttrIcr},
    {"link", AttrLink},
    {"unsigned", AttrUnsigned},
    {"relink", AttrRelink},
}};

constexpr int kMaxNameLength = 40;      // the Name column is Text(40)
constexpr int kMaxTag = 32767;          // tags travel as signed 16-bit words
constexpr std::uint32_t kAttributesLimit = 65536;  // attributes travel as an unsigned 16-bit word

// Carries only a reason; failed adds the line number.
struct Failure {
    QString reason;
};

// A row as read, before the checks that need the whole table.
struct Row {
    int line = 0;
    ParamRecord record;
    // Set when the max column reads UB. Max keeps its default until readPresetTable knows the last
    // tag.
    bool maxIsUB = false;
};

QString quoted(QStringView text) { return QLatin1Char('"') + text.toString() + QLatin1Char('"'); }

bool isDecimalDigits(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// A small decimal number of digits only; none when empty, signed or too long to matter.
std::optional<int> smallDecimal(QStringView text)
{
    // More than six digits are refused before the sum is taken, so the value stays at most 999999
    // and cannot overflow int.
    if (!isDecimalDigits(text) || text.size() > 6)
        return std::nullopt;
    int value = 0;
    for (QChar c : text)
        value = value * 10 + (c.unicode() - '0');
    return value;
}

std::optional<Failure> checkName(QStringView name)
{
    if (name.isEmpty())
        return Failure{QStringLiteral("name is empty")};
    if (name.size() > kMaxNameLength)
        return Failure{QStringLiteral("name %1 has %2 characters; at most %3 fit the file's Name column")
                           .arg(quoted(name)).arg(name.size()).arg(kMaxNameLength)};
    // Only U+0020 to U+007E pass. The code of the first other character is printed as four hex
    // digits, so a tab gives U+0009.
    for (QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return Failure{QStringLiteral("name %1 holds a character outside printable ASCII (U+%2)")
                               .arg(quoted(name))
                               .arg(c.unicode(), 4, 16, QLatin1Char('0'))};
    // This test comes after the empty check, so front() and back() always have a character to
    // read.
    if (name.front() == QLatin1Char(' ') || name.back() == QLatin1Char(' '))
        return Failure{QStringLiteral("name %1 starts or ends with a blank").arg(quoted(name))};
    return std::nullopt;
}

std::optional<int> typeCode(QStringView text)
{
    for (const TypeName& t : kTypeNames)
        if (text == QLatin1StringView(t.name))
            return t.code;
    // Names are matched first. Otherwise the text must be digits up to 31, and a signed or empty
    // text yields none.
    if (const auto code = smallDecimal(text); code && *code <= 31)
        return code;
    return std::nullopt;
}

// The number as the table shows it, with exactly the row's decimals; the raw value it stands for.
std::variant<std::int32_t, Failure> shownNumber(const char* column, QStringView text, int decimals)
{
    // Only the decimals serve as attributes here, so the parse and the format depend on the row's
    // scale alone and not on its flags.
    const auto attributes = static_cast<std::uint32_t>(decimals);
    if (!IsNumericText(text))
        return Failure{QStringLiteral("%1 %2 is not a number").arg(QLatin1StringView(column), quoted(text))};
    const auto raw = EntryTextToRaw(text, attributes);
    if (!raw)
        return Failure{QStringLiteral("%1 %2 does not fit in 32 bits").arg(QLatin1StringView(column), quoted(text))};
    const QString shown = FormatScaledValue(*raw, attributes);
    // The parsed value is formatted back and must equal the input exactly. Any other spelling of
    // the same number is refused, and the message quotes the formatted form to write instead.
    if (shown != text)
        return Failure{QStringLiteral("%1 %2 must be written as the value is shown, with exactly %3 "
                                      "digits after the point: %4")
                           .arg(QLatin1StringView(column), quoted(text))
                           .arg(decimals)
                           .arg(quoted(shown))};
    return *raw;
}

std::variant<Row, Failure> readRow(const QString& line, int lineNo, int expectedTag)
{
    const QStringList fields = line.split(QLatin1Char('\t'));
    // With eight fields there is no note column; the note field is never read either way.
    if (fields.size() < 8 || fields.size() > 9)
        return Failure{QStringLiteral("%1 fields where 9 are expected (tag, name, type, decimals, flags, "
                                      "min, max, preset, note), separated by one tab each")
                           .arg(fields.size())};

    Row row;
    row.line = lineNo;

    const QString& tagText = fields[0];
    const auto tag = smallDecimal(tagText);
    if (!tag)
        return Failure{QStringLiteral("tag %1 is not a decimal tag number").arg(quoted(tagText))};
    // expectedTag is the number of rows read so far, so the first row must carry tag 0 and each
    // later row one more than the last.
    if (*tag != expectedTag)
        return Failure{QStringLiteral("tag %1 where tag %2 is expected: rows run from tag 0 upwards "
                                      "in order, without gaps")
                           .arg(*tag)
                           .arg(expectedTag)};
    // Since a valid tag equals the row index, this fires only after 32768 rows have passed.
    if (*tag > kMaxTag)
        return Failure{QStringLiteral("tag %1 is above %2, the highest 16-bit tag").arg(*tag).arg(kMaxTag)};

    if (auto failure = checkName(fields[1]))
        return *failure;
    row.record.Name = fields[1];

    const auto type = typeCode(fields[2]);
    if (!type)
        return Failure{QStringLiteral("unknown type %1: a display type name such as Percent or a code "
                                      "0 to 31")
                           .arg(quoted(fields[2]))};

    const auto decimals = smallDecimal(fields[3]);
    if (!decimals || *decimals > 3)
        return Failure{QStringLiteral("decimals %1 must be 0, 1, 2 or 3").arg(quoted(fields[3]))};

    std::uint32_t flags = 0;
    if (fields[4] != QLatin1String("-")) {
        for (const QString& word : fields[4].split(QLatin1Char(','))) {
            std::uint32_t bit = 0;
            for (const FlagName& f : kFlagNames)
                if (word == QLatin1StringView(f.name))
                    bit = f.bit;
            // A word that matches no flag, including an empty word left by a doubled or trailing
            // comma, leaves bit at 0 and is refused.
            if (bit == 0)
                return Failure{QStringLiteral("unknown flag %1 in %2: flags are -, or a comma list of ro, "
                                              "icr, link, unsigned, relink")
                                   .arg(quoted(word), quoted(fields[4]))};
            if (flags & bit)
                return Failure{QStringLiteral("flag %1 is given twice").arg(quoted(word))};
            flags |= bit;
        }
    }
    if ((flags & AttrReadOnly) && (flags & AttrIcr))
        return Failure{QStringLiteral("flags ro and icr exclude each other: a read-only parameter is never "
                                      "written, stopped or not")};

    // The attributes add the decimals, the flag bits and the type shifted left by 5. For example,
    // decimals 2 with no flags and type code 3 give 2 + (3 << 5) = 98. The sum is taken in 64
    // bits, so the limit test sees it before it is narrowed.
    const std::uint64_t attributes = static_cast<std::uint64_t>(*decimals) + flags +
                                     (static_cast<std::uint64_t>(*type) << 5);
    if (attributes >= kAttributesLimit)
        return Failure{QStringLiteral("attributes %1 do not fit the unsigned 16-bit word of the serial line")
                           .arg(attributes)};
    row.record.Attributes = static_cast<std::uint32_t>(attributes);

    // Wraps shownNumber so that each failure names its own column, and a success is stored into
    // the given record field.
    auto number = [&](const char* column, const QString& text, std::int32_t& out) -> std::optional<Failure> {
        auto parsed = shownNumber(column, text, *decimals);
        if (auto* failure = std::get_if<Failure>(&parsed))
            return *failure;
        out = std::get<std::int32_t>(parsed);
        return std::nullopt;
    };
    if (auto failure = number("min", fields[5], row.record.Min))
        return *failure;
    // UB skips parsing; readPresetTable fills in Max later.
    if (fields[6] == QLatin1String("UB"))
        row.maxIsUB = true;
    else if (auto failure = number("max", fields[6], row.record.Max))
        return *failure;
    if (auto failure = number("preset", fields[7], row.record.Preset))
        return *failure;
    // Value starts equal to the preset.
    row.record.Value = row.record.Preset;
    return row;
}

// Checks that need the table's last tag: every limit and preset travels as a 16-bit word, and
// the preset lies within the limits.
std::optional<Failure> checkLimits(const Row& row)
{
    const ParamRecord& r = row.record;
    const bool isUnsigned = (r.Attributes & AttrUnsigned) != 0;
    // The unsigned flag picks the range: 0 to 65535, or else -32768 to 32767.
    const std::int32_t low = isUnsigned ? 0 : std::numeric_limits<std::int16_t>::min();
    const std::int32_t high = isUnsigned ? std::numeric_limits<std::uint16_t>::max()
                                         : std::numeric_limits<std::int16_t>::max();
    const std::array<std::pair<const char*, std::int32_t>, 3> values{
        {{"min", r.Min}, {"max", r.Max}, {"preset", r.Preset}}};
    for (const auto& [column, raw] : values) {
        if (raw < low || raw > high)
            return Failure{QStringLiteral("%1 %2 (raw %3) does not fit the serial line's %4 16-bit word "
                                          "(raw %5 to %6)")
                               .arg(QLatin1StringView(column), FormatScaledValue(raw, r.Attributes))
                               .arg(raw)
                               .arg(isUnsigned ? QStringLiteral("unsigned") : QStringLiteral("signed"))
                               .arg(low)
                               .arg(high)};
    }
    // The order is checked only after every value has passed the range test.
    if (r.Min > r.Max)
        return Failure{QStringLiteral("min %1 is above max %2")
                           .arg(FormatScaledValue(r.Min, r.Attributes), FormatScaledValue(r.Max, r.Attributes))};
    if (r.Preset < r.Min || r.Preset > r.Max)
        return Failure{QStringLiteral("preset %1 lies outside min %2 to max %3")
                           .arg(FormatScaledValue(r.Preset, r.Attributes), FormatScaledValue(r.Min, r.Attributes),
                                FormatScaledValue(r.Max, r.Attributes))};
    return std::nullopt;
}

// Returns a result with Error set and no records added.
PresetTableResult failed(int line, QString reason)
{
    PresetTableResult result;
    result.Error = PresetTableError{line, std::move(reason)};
    return result;
}

}  // namespace

// minimumLastTag is the lowest tag that the last row may carry; a longer table passes.
PresetTableResult readPresetTable(QByteArrayView utf8, int minimumLastTag)
{
    std::vector<Row> rows;
    QHash<QString, int> lineOfName;
    bool haveHeader = false;
    int lineNo = 0;

    qsizetype start = 0;
    while (start < utf8.size()) {
        // The last line may end without a newline. A trailing newline adds no empty line, because
        // start then equals the size and the loop ends.
        qsizetype end = utf8.indexOf('\n', start);
        if (end < 0)
            end = utf8.size();
        const QByteArrayView bytes = utf8.sliced(start, end - start);
        start = end + 1;
        ++lineNo;

        // A carriage return anywhere in the line stops the read, not only one at the end.
        if (bytes.contains('\r'))
            return failed(lineNo, QStringLiteral("carriage return in the line: the table uses LF line ends only"));
        // Each line gets a fresh stateless decoder, so an error is tied to this line and cannot
        // carry over from the one before.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString line = decoder.decode(bytes);
        if (decoder.hasError())
            return failed(lineNo, QStringLiteral("the line is not valid UTF-8"));
        // Blank and # lines still count toward line numbers, and they are skipped both before and
        // after the header.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;

        if (!haveHeader) {
            if (line != QLatin1StringView(PresetTableHeader))
                return failed(lineNo, QStringLiteral("the first line that is not a comment must be the header "
                                                     "\"tag name type decimals flags min max preset note\", "
                                                     "separated by tabs"));
            haveHeader = true;
            continue;
        }

        // The row count so far is the tag that this row must carry.
        auto parsed = readRow(line, lineNo, static_cast<int>(rows.size()));
        if (auto* failure = std::get_if<Failure>(&parsed))
            return failed(lineNo, failure->reason);
        Row& row = std::get<Row>(parsed);
        // A repeated name fails, and the message points back to the line that first used it.
        if (const auto earlier = lineOfName.constFind(row.record.Name); earlier != lineOfName.constEnd())
            return failed(lineNo, QStringLiteral("name %1 is already used on line %2")
                                      .arg(quoted(row.record.Name))
                                      .arg(earlier.value()));
        lineOfName.insert(row.record.Name, lineNo);
        rows.push_back(std::move(row));
    }

    const int lastLine = std::max(lineNo, 1);
    if (!haveHeader)
        return failed(lastLine, QStringLiteral("no header line: the table is empty"));
    if (rows.empty())
        return failed(lastLine, QStringLiteral("no rows after the header: the table starts with tag 0"));
    // The last tag is the row count less one; for example, 120 rows end at tag 119.
    const int ub = static_cast<int>(rows.size()) - 1;
    if (ub < minimumLastTag)
        return failed(rows.back().line, QStringLiteral("the table ends at tag %1; it must reach tag %2, the "
                                                       "highest tag the program names")
                                            .arg(ub)
                                            .arg(minimumLastTag));

    PresetTableResult result;
    result.Records.reserve(rows.size());
    for (Row& row : rows) {
        // A UB row takes the last tag as its Max before the checks, so that value must also fit
        // the 16-bit word and lie at or above min and preset.
        if (row.maxIsUB)
            row.record.Max = ub;
        if (auto failure = checkLimits(row))
            return failed(row.line, failure->reason);
        result.Records.push_back(std::move(row.record));
    }
    return result;
}

QString presetTableMessage(const QString& fileName, const PresetTableError& error)
{
    // Formats the error as file:line: reason.
    return QStringLiteral("%1:%2: %3").arg(fileName).arg(error.Line).arg(error.Reason);
}

}  // namespace vantrel
