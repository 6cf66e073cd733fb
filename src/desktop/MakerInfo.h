// The maker's contact data, shown by the About box and used by the web page entry. The owner has
// not supplied the real data yet: empty values are left out of the contact block, and the web
// address is the reserved example address until the real one is known.
#pragma once

#include <QString>
#include <QStringList>

namespace vantrel::maker {

inline constexpr char kMakerName[] = "Velmarox";
inline constexpr char kMakerWebUrl[] = "https://www.example.com/";
inline constexpr char kStreet[] = "";
inline constexpr char kTownLine[] = "";
inline constexpr char kPhone[] = "";
inline constexpr char kFax[] = "";
inline constexpr char kEmail[] = "";

inline constexpr char kCreditLine[] = "Written by the Vantrel developers.";

// The contact block: an invitation, an empty line, the maker's name, then street, town line,
// phone, fax, web and e-mail, each line only when its value is known. Lines end in CR LF.
inline QString contactBlock()
{
    QStringList lines{QStringLiteral("Please send your questions or comments about Vantrel or the Zolte Qel drives to %1.")
                          .arg(QLatin1String(kMakerName)),
                      QString(), QLatin1String(kMakerName)};
    const auto add = [&lines](const char* prefix, const char* value) {
        if (*value != '\0')
            lines += QLatin1String(prefix) + QLatin1String(value);
    };
    add("", kStreet);
    add("", kTownLine);
    add("Phone: ", kPhone);
    add("Fax: ", kFax);
    add("Web: ", kMakerWebUrl);
    add("Email: ", kEmail);
    return lines.join(QStringLiteral("\r\n"));
}

}  // namespace vantrel::maker
