// A help seam that records each topic asked for and the window that asked.
#pragma once

#include "help/HelpSeam.h"

#include <QString>

#include <utility>
#include <vector>

namespace vantrel::test {

class RecordingHelp : public HelpSeam {
public:
    void showTopic(QWidget* caller, const QString& topic) override { shown.push_back({caller, topic}); }
    std::vector<std::pair<QWidget*, QString>> shown;
};

}  // namespace vantrel::test
