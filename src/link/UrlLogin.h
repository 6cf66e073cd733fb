// A password never goes into a message: texts that may hold a login (SCHEME://USER:PASSWORD@HOST,
// a broker's URL or a network port typed with one) are shown with the password masked.
#pragma once

#include <QString>
#include <QStringView>

namespace vantrel {

// The text with the password of a login after its "://" replaced by "***": everything from the
// colon after the user name to the last "@", so that a password holding "@", ":" or "/" is
// masked whole. A text that parses as a URL without a login, or has no "://", is returned as it
// is; so is a login of a user name alone.
QString withPasswordMasked(QStringView text);

}  // namespace vantrel
