// The Notes window: edits the notes kept with a parameter file. Every edit marks the file as
// changed at once; the text reaches the model when the window closes, whichever way it closes.
// Text past the column's 255 characters never enters the box. Characters outside code page 1252
// stay in the box while the user types (nothing typed is lost) and are left out, and named, when
// the window closes.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QPlainTextEdit;
class QPushButton;

namespace vantrel {

class ParameterModel;

// The notes column holds 255 characters, a line break stored as CR LF counting two.
inline constexpr int NotesMaxStoredLength = 255;

// Between the stored form (CR LF) and the text box's (LF).
QString notesForDisplay(const QString& stored);
QString notesForStorage(const QString& shown);

class FormNotes : public QDialog {
    Q_OBJECT
public:
    using ShowHelp = std::function<void(QWidget* owner, const QString& topic)>;

    FormNotes(ParameterModel& model, ShowHelp help, QWidget* parent = nullptr);

    QPlainTextEdit* textBox() const { return text_; }

    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void onTextChanged();
    void showHelp();

    ParameterModel& model_;
    ShowHelp help_;
    QPlainTextEdit* text_;
    QString shown_;  // the text after the last change, to find what a change inserted
    bool filling_ = false;
};

}  // namespace vantrel
