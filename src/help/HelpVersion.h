// Version texts, minimum versions and release names of the help engine and browser components
// that a compiled help file once depended on. Pure logic over four version numbers: on Linux the
// help back-end is linked into the program, so nothing calls this at run time.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace vantrel::helpversion {

// The four 16-bit parts of a file version: major, minor, build, revision.
using FileVersion = std::array<std::int16_t, 4>;

inline const QString kUnknown = QStringLiteral("unknown");

// "4.74.8702.00", "5.00.2919.6307"; a build part of 0 or less gives major.minor.rrrr.
QString GetFileVersionText(const FileVersion& version);

// Minimum version texts by code: 16 to 26 for the help engine, 256 to 273 for the browser.
std::optional<QString> MinHHVersion(int code);
std::optional<QString> MinIEVersion(int code);

// Release names by exact version text (letter case ignored), or "unknown".
QString LookupHHFriendlyName(const QString& versionText);
QString LookupIEFriendlyName(const QString& versionText);

// True when the installed version reaches the minimum text. Both are compared part by part as
// numbers; missing parts of the minimum count as 0.
bool reachesMinimum(const FileVersion& installed, const QString& minimumText);

struct CheckResult {
    bool passes = false;
    QString hhVersion;  // version text, "unknown" for a code outside the table
    QString ieVersion;
    QString hhFriendlyName;
    QString ieFriendlyName;
};

// The check of two installed components against two codes; an empty optional stands for a
// component whose version is not known.
CheckResult verifyMinConfig(int minHHCode, int minIECode, const std::optional<FileVersion>& hhCtrl,
                            const std::optional<FileVersion>& shDocVw);

}  // namespace vantrel::helpversion
