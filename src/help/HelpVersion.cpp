/*
 * Answers version questions from two fixed tables, one per component. Each row ties a numeric code
 * to a minimum version text, an exact version text, and a release name. GetFileVersionText turns
 * four parts into text, and reachesMinimum compares the parts as numbers against a minimum.
 * verifyMinConfig runs the code lookup and the comparison for both components, then names each
 * release by the text it just produced.
 */
#include "help/HelpVersion.h"

#include <QStringList>

#include <utility>

namespace vantrel::helpversion {
namespace {

// The minimum is found by code and compared part by part as numbers. The key is matched as whole
// text, case ignored, against GetFileVersionText output, so the two can differ in padding:
// {4,72,7290,0} prints as "4.72.7290.00", which is the key, not the minimum.
struct Row {
    int code;
    const char* minimum;
    const char* key;
    const char* name;
};

// Codes 16 to 26, one per row, so minimumOf finds at most one row here.
constexpr Row kHHTable[] = {
    {16, "4.72.7290", "4.72.7290.00", "1.0"},
    {17, "4.72.7323", "4.72.7323.00", "1.1"},
    {18, "4.72.7325", "4.72.7325.00", "1.1a"},
    {19, "4.72.8164.0", "4.72.8164.00", "1.1b"},
    {20, "4.73.8252", "4.73.8252.00", "1.2"},
    {21, "4.73.8412", "4.73.8412.00", "1.21"},
    {22, "4.73.8474", "4.73.8474.00", "1.21a"},
    {23, "4.73.8561", "4.73.8561.00", "1.22"},
    {24, "4.74.8566", "4.74.8566.00", "1.3 Windows 2000 Beta"},
    {25, "4.74.8637", "4.74.8637.00", "1.3 IE 5.5 Platform Preview Beta"},
    {26, "4.74.8702", "4.74.8702.00", "1.3"},
};

// The last two rows have no code of their own: they only name releases.
constexpr Row kIETable[] = {
    {256, "4.70.1155", "4.70.1155.0000", "3.0"},
    {257, "4.70.1158", "4.70.1158.0000", "3.0 OSR2"},
    {258, "4.70.1215", "4.70.1215.0000", "3.02"},
    {259, "4.70.1300", "4.70.1300.0000", "3.02"},
    {260, "4.71.1008.3", "4.71.1008.3000", "4.0 PP2"},
    {261, "4.71.1712.5", "4.71.1712.5000", "4.0"},
    {262, "4.72.2106.7", "4.72.2106.7000", "4.01"},
    {263, "4.72.3110.03", "4.72.3110.0300", "4.0 SP1"},
    {264, "4.72.3612.1707", "4.72.3612.1707", "4.0 SP2"},
    {265, "5.00.0518.5", "5.00.0518.5000", "5.0 beta 1"},
    {266, "5.00.0910.1308", "5.00.0910.1308", "5.0 beta 2"},
    {267, "5.00.2014.213", "5.00.2014.2130", "5.0"},
    {268, "5.00.2314.1000", "5.00.2314.1000", "5.0a (Office 2000)"},
    {269, "5.00.2614.3500", "5.00.2614.3500", "5.0b (Windows 98 SE)"},
    {270, "5.0.2717.2000", "5.00.2717.2000", "5.0c (Icon Security Issue Update)"},
    {271, "5.00.2721.1400", "5.00.2721.1400", "5.0d (ImportExport Favorites Issue Update)"},
    {272, "5.00.2919.800", "5.00.2919.800", "5.x (Windows 2000 RC1, build 5.00.2072)"},
    {273, "5.00.2919.3800", "5.00.2919.3800", "5.x (Windows 2000 RC2, build 5.00.2128)"},
    {-1, "5.00.2919.6307", "5.00.2919.6307", "5.01"},
    {-1, "5.50.3825.1300", "5.50.3825.1300", "5.5 Platform Preview"},
};

// A number with at least `digits` digits; the sign stays in front of the zeros.
QString padded(int value, int digits)
{
    // Pads the magnitude first and then puts the sign in front: -5 with two digits gives "-05",
    // where justifying the signed text would give "0-5".
    const QString body = QString::number(value < 0 ? -value : value).rightJustified(digits, u'0');
    return value < 0 ? u'-' + body : body;
}

// Returns the first row whose code matches. Rows with code -1 are skipped, so an asked-for -1
// never lands on the two rows that only name releases.
template <std::size_t N>
std::optional<QString> minimumOf(const Row (&table)[N], int code)
{
    for (const Row& row : table)
        if (row.code >= 0 && row.code == code)
            return QString::fromLatin1(row.minimum);
    return std::nullopt;
}

// Falls back to kUnknown, the same text verifyMinConfig stores for an unknown version. No key in
// either table is "unknown", so an unknown version always gets the unknown name.
template <std::size_t N>
QString nameOf(const Row (&table)[N], const QString& text)
{
    for (const Row& row : table)
        if (text.compare(QLatin1String(row.key), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(row.name);
    return kUnknown;
}

}  // namespace

QString GetFileVersionText(const FileVersion& v)
{
    // Major unpadded, minor padded to two digits: {5,0,2919,6307} gives "5" + ".00." + "2919" +
    // "." + "6307".
    QString text = QString::number(v[0]) + u'.' + padded(v[1], 2) + u'.';
    // A build of 0, or one read as negative, drops the build and pads the revision to four digits:
    // {4,70,0,12} gives "4.70.0012".
    if (v[2] > 0)
        text += padded(v[2], 2) + u'.' + padded(v[3], 2);
    else
        text += padded(v[3], 4);
    return text;
}

std::optional<QString> MinHHVersion(int code) { return minimumOf(kHHTable, code); }
std::optional<QString> MinIEVersion(int code) { return minimumOf(kIETable, code); }
QString LookupHHFriendlyName(const QString& versionText) { return nameOf(kHHTable, versionText); }
QString LookupIEFriendlyName(const QString& versionText) { return nameOf(kIETable, versionText); }

bool reachesMinimum(const FileVersion& installed, const QString& minimumText)
{
    const QStringList parts = minimumText.split(u'.');
    for (std::size_t i = 0; i < installed.size(); ++i) {
        // Version parts are unsigned 16-bit words on disk.
        const int have = static_cast<std::uint16_t>(installed[i]);
        int want = 0;
        // A part the minimum lacks, or one that is not a number, counts as 0.
        if (i < static_cast<std::size_t>(parts.size())) {
            bool ok = false;
            want = parts[static_cast<qsizetype>(i)].toInt(&ok);
            if (!ok)
                want = 0;
        }
        // The first differing part decides the result. For installed {4,74,8702,0} against
        // "4.73.8412", 74 > 73 returns true at the second part. Minimum parts beyond the fourth
        // are never read.
        if (have != want)
            return have > want;
    }
    // Every part equal means the minimum is reached exactly.
    return true;
}

CheckResult verifyMinConfig(int minHHCode, int minIECode, const std::optional<FileVersion>& hhCtrl,
                            const std::optional<FileVersion>& shDocVw)
{
    CheckResult result;
    // Sets the text before judging. It is the installed version's text, then overwritten with
    // unknown when the code has no row, so an unknown code reports unknown even for a known
    // installed version.
    const auto check = [](const std::optional<QString>& minimum, const std::optional<FileVersion>& installed,
                          QString& text) {
        text = installed ? GetFileVersionText(*installed) : kUnknown;
        if (!minimum) {
            text = kUnknown;
            return false;
        }
        // A component with no known version fails even against a valid minimum.
        return installed && reachesMinimum(*installed, *minimum);
    };
    const bool hhPasses = check(MinHHVersion(minHHCode), hhCtrl, result.hhVersion);
    const bool iePasses = check(MinIEVersion(minIECode), shDocVw, result.ieVersion);
    // Names come from the texts just set, so an unknown text gives the unknown name.
    result.hhFriendlyName = LookupHHFriendlyName(result.hhVersion);
    result.ieFriendlyName = LookupIEFriendlyName(result.ieVersion);
    // Both components must pass for the check to pass.
    result.passes = hhPasses && iePasses;
    return result;
}

}  // namespace vantrel::helpversion
