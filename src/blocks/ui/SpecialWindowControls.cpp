/*
 * Adds hand-placed labels, a history box and buttons to a block window at positions given in
 * twips, and hooks each to the window's refreshed signal, so they update as the frame refreshes.
 * The fault log's read-only history is rewritten only when its text changes, and the selection and
 * scroll position survive the rewrite. Each date/time text is re-centred on its design area. Both
 * buttons act on the model directly: Clear Fault through ClearFault, and Set to System through
 * SetDriveClockToSystem with the time from the supplied clock.
 */
#include "blocks/ui/SpecialWindowControls.h"

#include "blocks/FaultLog.h"
#include "blocks/ui/BlockWindow.h"
#include "model/ParameterModel.h"
#include "model/StringTables.h"
#include "widgets/DialogLayout.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <memory>

namespace vantrel::blocks {
namespace {

QLabel* addLabel(BlockWindow& window, const char* name, const QString& text, const QRect& area, Qt::Alignment align)
{
    auto* label = new QLabel(text, &window);
    label->setObjectName(QString::fromLatin1(name));
    // Vertical centring is always added to the horizontal alignment the caller passes.
    label->setAlignment(align | Qt::AlignVCenter);
    label->setGeometry(area);
    return label;
}

QPushButton* addButton(BlockWindow& window, const char* name, const QString& caption, const QRect& area)
{
    auto* button = new QPushButton(caption, &window);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(area);
    // Without auto-default, focusing the button does not make it the button that Enter presses.
    button->setAutoDefault(false);
    return button;
}

// A centred text that may outgrow its design width: widened about the design centre, within
// the window.
void setCentredText(QLabel* label, const QRect& design, const QString& text)
{
    // An unchanged text returns early and skips the measuring and moving.
    if (label->text() == text)
        return;
    label->setText(text);
    const QWidget* window = label->parentWidget();
    // Width is at least the design width and at most the window's width. Example: design left 100,
    // width 80, text 120 wide gives width 122; center().x() is 139, so left = 139 + 1 - 61 = 79,
    // clamped to lie between 0 and the window width minus 122.
    const int width = std::min(std::max(design.width(), label->fontMetrics().horizontalAdvance(text) + 2), window->width());
    const int left = std::clamp(design.center().x() + 1 - width / 2, 0, window->width() - width);
    label->setGeometry(left, design.top(), width, design.height());
}

// Puts a new text into a read-only box, keeping what the user has selected and where the box is
// scrolled: the box is for reading and copying while the drive's values come in.
void replaceKeepingPlace(QPlainTextEdit* box, const QString& text)
{
    // Positions, not the cursor: a cursor follows the document's own edits.
    const int anchor = box->textCursor().anchor();
    const int position = box->textCursor().position();
    const int across = box->horizontalScrollBar()->value();
    const int down = box->verticalScrollBar()->value();
    box->setPlainText(text);
    // characterCount counts the final paragraph separator, so the last valid position is one less;
    // old positions past a shorter new text are clamped to it.
    const int end = box->document()->characterCount() - 1;
    QTextCursor after(box->document());
    // The anchor is set first and the position is then set with KeepAnchor, so the selection is
    // restored in the direction the user made it.
    after.setPosition(std::min(anchor, end));
    after.setPosition(std::min(position, end), QTextCursor::KeepAnchor);
    box->setTextCursor(after);
    // Scroll values are restored after setTextCursor, so they win over any scrolling done to show
    // the cursor.
    box->horizontalScrollBar()->setValue(across);
    box->verticalScrollBar()->setValue(down);
}

}  // namespace

void addFaultLogControls(BlockWindow& window, const DateTimeText& texts)
{
    addLabel(window, "LabelLatest", QStringLiteral("Most Recent"), twips(120, 120, 1095, 255), Qt::AlignRight);
    addLabel(window, "Label2", QStringLiteral("Oldest"), twips(360, 1200, 855, 255), Qt::AlignRight);

    auto* history = new QPlainTextEdit(&window);
    history->setObjectName(QStringLiteral("TextFaultLog"));
    // The box runs from 1320 twips to 300 twips short of the window's width.
    history->setGeometry(twips(1320, 120, kFaultLogWidth - 1320 - 300, 1455));
    history->setReadOnly(true);
    // A caret shows that the history has the keyboard, and the arrows move through it.
    history->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    history->setLineWrapMode(QPlainTextEdit::NoWrap);
    history->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    QPushButton* clear = addButton(window, "CommandClearFault", QStringLiteral("&Clear Fault"),
                                   twips(kFaultButtonLeft, kFaultPanelTop + 600, 1335, 375));
    clear->setEnabled(false);  // until the first refresh has seen the latched fault
    // Tab goes from Close to Clear Fault, when the window has a Close button.
    if (QPushButton* close = window.button(ButtonKind::Close))
        QWidget::setTabOrder(close, clear);

    ParameterModel& model = window.model().model();
    QObject::connect(clear, &QPushButton::clicked, &window, [&model] { ClearFault(model); });
    // Holds the last text put into the box; a shared_ptr gives the copied lambda state it can
    // change from one refresh to the next.
    auto shown = std::make_shared<QString>();
    QObject::connect(&window, &BlockWindow::refreshed, history, [history, clear, &model, texts, shown] {
        // Only a change of the history touches the box: rewriting it would undo the user's
        // scrolling and selection at every tick.
        if (QString text = FaultHistoryText(model, texts); text != *shown) {
            replaceKeepingPlace(history, text);
            *shown = std::move(text);
        }
        // The button's state is set on every refresh, whether or not the history text changed.
        clear->setEnabled(ClearFaultEnabled(model));
    });
}

void addDateTimeControls(BlockWindow& window, const DateTimeText& texts, SystemClock clock)
{
    QLabel* drive = addLabel(window, "LabelDrive", QStringLiteral("Drive"), twips(2520, 120, 1455, 255), Qt::AlignHCenter);
    QLabel* system =
        addLabel(window, "LabelSystem", QStringLiteral("System"), twips(2520, 1080, 1455, 255), Qt::AlignHCenter);
    for (QLabel* heading : {drive, system}) {
        QFont f = heading->font();
        f.setUnderline(true);
        heading->setFont(f);
    }
    const QRect driveDateArea = twips(2640, 360, 1275, 255);
    const QRect driveTimeArea = twips(2640, 600, 1305, 255);
    const QRect systemDateArea = twips(2640, 1320, 1275, 255);
    const QRect systemTimeArea = twips(2640, 1560, 1305, 255);
    // These starting texts stay until the first refresh replaces them.
    QLabel* driveDate = addLabel(window, "LabelDriveDate", QStringLiteral("Sunday, 1/1/00"), driveDateArea, Qt::AlignHCenter);
    QLabel* driveTime = addLabel(window, "LabelDriveTime", QStringLiteral("12:00:00 AM"), driveTimeArea, Qt::AlignHCenter);
    QLabel* systemDate =
        addLabel(window, "LabelSystemDate", QStringLiteral("Sunday, 1/1/00"), systemDateArea, Qt::AlignHCenter);
    QLabel* systemTime = addLabel(window, "LabelSystemTime", QStringLiteral("12:00:00 AM"), systemTimeArea, Qt::AlignHCenter);

    QPushButton* set = addButton(window, "CommandSet", QStringLiteral("&Set to System"), twips(2640, 2400, 1335, 375));
    set->setToolTip(QStringLiteral("Sets drive date/time to System date/time"));
    // Tab order becomes Close, then Set, then Help, only where those buttons exist.
    if (QPushButton* close = window.button(ButtonKind::Close)) {
        QWidget::setTabOrder(close, set);
        if (QPushButton* help = window.button(ButtonKind::Help))
            QWidget::setTabOrder(set, help);
    }

    ParameterModel& model = window.model().model();
    QObject::connect(set, &QPushButton::clicked, &window, [&model, clock] { SetDriveClockToSystem(model, clock()); });
    // Labels, areas, texts and clock are copied into the lambda; the model is held by reference.
    QObject::connect(&window, &BlockWindow::refreshed, &window, [=, &model] {
        auto value = [&model](int tag) -> std::int64_t { return model.record(tag).Value; };
        // The drive's date is built from tag 259 for the day name and tags 262, 261 and 260 in the
        // order DriveDateText takes them.
        setCentredText(driveDate, driveDateArea,
                       DayName(model.record(259).Value) + QStringLiteral(", ") +
                           DriveDateText(value(262), value(261), value(260), texts));
        setCentredText(driveTime, driveTimeArea, DriveTimeText(value(258), value(257), value(256), texts));
        // The clock is read once, so the system date and time come from the same moment.
        const QDateTime now = clock();
        setCentredText(systemDate, systemDateArea, texts.weekdayDate(now.date()));
        setCentredText(systemTime, systemTimeArea, texts.twelveHourTime(now.time()));
    });
}

}  // namespace vantrel::blocks
