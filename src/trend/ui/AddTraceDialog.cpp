/*
 * Runs the "Add Trace" dialog: a filter line above a multi-select list of parameters, with each
 * row holding its tag in Qt::UserRole. Every change to the filter text refills the list from
 * trend::tagsMatching. Up and Down typed in the filter are passed on to the list through an event
 * filter. Activating a row (Enter or double-click) accepts, like OK. Once exec returns Accepted,
 * the caller reads chosenTags, which walks the rows in list order and collects at most room_ tags.
 */
#include "trend/ui/AddTraceDialog.h"

#include "model/ParameterModel.h"
#include "widgets/DialogLayout.h"
#include "widgets/FixedFrame.h"
#include "trend/Trend.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantrel {

AddTraceDialog::AddTraceDialog(const ParameterModel& model, int room, QWidget* parent)
    : QDialog(parent), model_(model), room_(room)
{
    setObjectName(QStringLiteral("FormAddTrace"));
    setWindowTitle(QStringLiteral("Add Trace"));
    setFont(dialogFont(font()));
    auto* filterLabel = new QLabel(QStringLiteral("&Find (tag or name):"), this);
    filter_ = new QLineEdit(this);
    filter_->setObjectName(QStringLiteral("TextFilter"));
    filterLabel->setBuddy(filter_);
    // room_ is the count the trend still takes; for example, 3 gives "up to 3 more".
    auto* listLabel = new QLabel(QStringLiteral("&Parameters (up to %1 more):").arg(room_), this);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("ListParameters"));
    // ExtendedSelection lets Shift and Ctrl pick several rows at once, and chosenTags trims the
    // pick to room_.
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    listLabel->setBuddy(list_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("CommandOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CommandCancel"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(filterLabel);
    layout->addWidget(filter_);
    layout->addWidget(listLabel);
    layout->addWidget(list_, 1);
    layout->addWidget(buttons);
    resize(420, 480);
    // A dialog of fixed size, as the program's others.
    useFixedFrame(*this);

    // Every keystroke rebuilds the list, so a selection made before typing is lost on the refill.
    connect(filter_, &QLineEdit::textChanged, this, &AddTraceDialog::fill);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list_, &QListWidget::itemActivated, this, &QDialog::accept);
    // Down from the filter goes into the list, so the keyboard picks without a Tab.
    filter_->installEventFilter(this);
    // Fills the list once from the filter's initial text, before any keystroke.
    fill();
}

void AddTraceDialog::fill()
{
    list_->clear();
    for (int tag : trend::tagsMatching(model_, filter_->text())) {
        auto* item = new QListWidgetItem(model_.LinkChoiceText(tag), list_);
        // The tag goes into UserRole so chosenTags reads it back without parsing the shown text.
        item->setData(Qt::UserRole, tag);
    }
    // The first row becomes current so Enter or an arrow lands on a row at once. An empty list is
    // left with no current row.
    if (list_->count() > 0)
        list_->setCurrentRow(0);
}

std::vector<int> AddTraceDialog::chosenTags() const
{
    std::vector<int> tags;
    // Goes in row order, not the order of selection, and stops at room_. With room 2 and rows 0, 3
    // and 5 selected, only the tags of rows 0 and 3 are returned. A room of 0 returns an empty
    // list.
    for (int row = 0; row < list_->count() && static_cast<int>(tags.size()) < room_; ++row) {
        const QListWidgetItem* item = list_->item(row);
        if (item->isSelected())
            tags.push_back(item->data(Qt::UserRole).toInt());
    }
    return tags;
}

bool AddTraceDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == filter_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            // Focus moves first, then the same key event is sent to the list, so one keystroke
            // both enters the list and moves its current row. Returning true keeps the line edit
            // from handling the key.
            list_->setFocus();
            QApplication::sendEvent(list_, event);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace vantrel
