#include "model/ui/FormNotes.h"

#include "model/ParameterModel.h"
#include "model/StoredText.h"
#include "widgets/DialogLayout.h"
#include "widgets/FixedFrame.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>

namespace vantrel {
namespace {

// Sizes are the window's design in twips at 15 twips per pixel.
constexpr QSize kClientSize{368, 150};
constexpr QRect kTextBox{8, 8, 353, 105};
constexpr QRect kCloseButton{176, 120, 89, 25};
constexpr QRect kHelpButton{272, 120, 89, 25};

// What a character of the box takes in the file: a line break is stored as CR LF, and a character
// the file cannot hold is left out when the window closes.
int storedSize(QChar c)
{
    if (c == QLatin1Char('\n'))
        return 2;
    return c.isSurrogate() || !fileHolds(c.unicode()) ? 0 : 1;
}

int storedLength(const QString& shown)
{
    int length = 0;
    for (const QChar c : shown)
        length += storedSize(c);
    return length;
}

}  // namespace

QString notesForDisplay(const QString& stored)
{
    QString shown = stored;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

QString notesForStorage(const QString& shown)
{
    QString stored = shown;
    stored.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return stored;
}

FormNotes::FormNotes(ParameterModel& model, ShowHelp help, QWidget* parent)
    : QDialog(parent), model_(model), help_(std::move(help)), text_(new QPlainTextEdit(this))
{
    useFixedFrame(*this);
    setWindowTitle(QStringLiteral("Notes"));
    setModal(true);

    text_->setObjectName(QStringLiteral("Text1"));
    text_->setGeometry(kTextBox);
    // The box scrolls so that a long note can be read to its end.
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    text_->setTabChangesFocus(true);

    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("CommandClose"));
    close->setGeometry(kCloseButton);
    close->setDefault(false);
    close->setAutoDefault(false);
    auto* helpButton = new QPushButton(QStringLiteral("Help"), this);
    helpButton->setObjectName(QStringLiteral("CommandHelp"));
    helpButton->setGeometry(kHelpButton);
    helpButton->setAutoDefault(false);
    setFixedSize(kClientSize.grownBy(QMargins(0, 0, 0, fitButtonHeights({close, helpButton}))));

    filling_ = true;
    text_->setPlainText(notesForDisplay(model_.state().Notes));
    filling_ = false;

    shown_ = text_->toPlainText();
    connect(text_, &QPlainTextEdit::textChanged, this, &FormNotes::onTextChanged);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(helpButton, &QPushButton::clicked, this, &FormNotes::showHelp);
}

void FormNotes::onTextChanged()
{
    if (filling_)
        return;
    QString now = text_->toPlainText();
    // What was just typed or pasted lies between what the text shares with its previous state at
    // both ends; a surrogate pair is never split between them.
    qsizetype prefix = 0;
    while (prefix < now.size() && prefix < shown_.size() && now[prefix] == shown_[prefix])
        ++prefix;
    if (prefix > 0 && now[prefix - 1].isHighSurrogate())
        --prefix;
    qsizetype suffix = 0;
    while (suffix < now.size() - prefix && suffix < shown_.size() - prefix &&
           now[now.size() - 1 - suffix] == shown_[shown_.size() - 1 - suffix])
        ++suffix;
    if (suffix > 0 && now[now.size() - suffix].isLowSurrogate())
        --suffix;
    const qsizetype insertedEnd = now.size() - suffix;

    int excess = storedLength(now) - NotesMaxStoredLength;
    if (excess > 0) {
        // Cut what was inserted, from its end, so the stored text fits its column.
        qsizetype cutFrom = insertedEnd;
        while (cutFrom > prefix && excess > 0) {
            --cutFrom;
            excess -= storedSize(now[cutFrom]);
        }
        QTextCursor cursor(text_->document());
        cursor.setPosition(static_cast<int>(cutFrom));
        cursor.setPosition(static_cast<int>(insertedEnd), QTextCursor::KeepAnchor);
        filling_ = true;
        cursor.removeSelectedText();
        filling_ = false;
        now = text_->toPlainText();
    }
    shown_ = now;
    model_.state().FileChanged = true;
    model_.UpdateTitle();
}

void FormNotes::done(int result)
{
    // Every way out keeps the text: there is nothing to discard an edit. What the file cannot hold
    // is left out here, not while the user types: a message then would take the keyboard, and the
    // keys typed after it would be lost.
    const QString text = text_->toPlainText();
    model_.state().Notes = notesForStorage(withoutUnstorable(text));
    if (const std::vector<char32_t> refused = charactersOutsideFile(text); !refused.empty())
        model_.seam().messages->message(
            kAppTitle,
            QStringLiteral("These characters cannot be stored in a parameter file and were left out: %1.")
                .arg(describeCharacters(refused)),
            MessageIcon::Exclamation, MessageButtons::Ok);
    QDialog::done(result);
}

void FormNotes::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        showHelp();
        return;
    }
    QDialog::keyPressEvent(event);
}

void FormNotes::showHelp()
{
    if (help_)
        help_(this, QStringLiteral("Notes.htm"));
}

}  // namespace vantrel
