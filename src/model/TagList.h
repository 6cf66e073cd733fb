// A list of tags as a user types it, on the command line and in the windows' filters.
#pragma once

#include <QString>

#include <vector>

namespace vantrel {

// The highest tag a parameter file (and so a drive) can have.
inline constexpr int kHighestTag = 32767;

struct TagListParse {
    std::vector<int> tags;  // in the order given, each tag once
    QString error;          // empty when the list is good

    bool ok() const { return error.isEmpty(); }
};

// "101,230-233,305": tags and inclusive ranges, separated by commas; blanks around items are
// allowed. Every tag lies within 0 to kHighestTag and a range runs upwards.
TagListParse parseTagList(const QString& text);

}  // namespace vantrel
