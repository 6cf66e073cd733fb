// "Add Trace": the parameter table with a filter box (a tag, or any part of a name); the
// chosen parameters become traces.
#pragma once

#include <QDialog>

#include <vector>

class QLineEdit;
class QListWidget;

namespace vantrel {

class ParameterModel;

class AddTraceDialog : public QDialog {
    Q_OBJECT
public:
    // room: how many traces the trend still takes.
    AddTraceDialog(const ParameterModel& model, int room, QWidget* parent = nullptr);

    std::vector<int> chosenTags() const;

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void fill();

    const ParameterModel& model_;
    int room_;
    QLineEdit* filter_ = nullptr;
    QListWidget* list_ = nullptr;
};

}  // namespace vantrel
