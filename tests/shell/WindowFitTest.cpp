// Every window of the catalogue on the offscreen platform, in the fonts it uses there: no
// caption of a label, push button, option button or check box is wider or taller than the room
// its control gives it, and no such control lies over a sibling or outside its parent.
// With VANTREL_WINDOW_GRABS set to a folder, each window is also saved there as a PNG.
#include "shell/WindowCatalogue.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace vantrel::test {
namespace {

// The text as drawn: an ampersand marks the next character as the shortcut, "&&" is one "&".
QString withoutMnemonics(const QString& text)
{
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        shown += text[i];
    }
    return shown;
}

QString describe(const QWidget* w, const QString& text)
{
    return QStringLiteral("%1 %2 \"%3\"").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), text);
}

// The room a label draws its text in: its contents less margin and indent.
QRect labelRoom(const QLabel* label)
{
    const int m = label->margin();
    QRect room = label->contentsRect().adjusted(m, m, -m, -m);
    int indent = label->indent();
    if (indent < 0 && label->frameWidth() > 0)
        indent = label->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2;
    if (indent > 0) {
        const Qt::Alignment align = label->alignment();
        if (align & Qt::AlignLeft)
            room.setLeft(room.left() + indent);
        else if (align & Qt::AlignRight)
            room.setRight(room.right() - indent);
        if (align & Qt::AlignTop)
            room.setTop(room.top() + indent);
        else if (align & Qt::AlignBottom)
            room.setBottom(room.bottom() - indent);
    }
    return room;
}

QString labelText(const QLabel* label)
{
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    QString text = label->text();
    if (rich) {
        QTextDocument document;
        document.setHtml(text);
        text = document.toPlainText();
    }
    return label->buddy() ? withoutMnemonics(text) : text;
}

void checkLabel(const QLabel* label, QStringList& faults)
{
    const QString text = labelText(label);
    if (text.isEmpty())
        return;
    const QFontMetrics fm = label->fontMetrics();
    const QRect room = labelRoom(label);
    if (label->wordWrap()) {
        static const QRegularExpression blanks(QStringLiteral("\\s+"));
        for (const QString& word : text.split(blanks, Qt::SkipEmptyParts)) {
            if (fm.horizontalAdvance(word) > room.width())
                faults << describe(label, text) + QStringLiteral(": the word \"%1\" needs %2 px, the label has %3")
                                                      .arg(word)
                                                      .arg(fm.horizontalAdvance(word))
                                                      .arg(room.width());
        }
        const int needed = label->heightForWidth(label->width());
        if (needed > label->height())
            faults << describe(label, text) + QStringLiteral(": wrapped it needs %1 px of height, the label has %2")
                                                  .arg(needed)
                                                  .arg(label->height());
        return;
    }
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (fm.horizontalAdvance(line) > room.width())
            faults << describe(label, text) + QStringLiteral(": needs %1 px, the label has %2")
                                                  .arg(fm.horizontalAdvance(line))
                                                  .arg(room.width());
    }
    const int height = fm.height() + static_cast<int>(lines.size() - 1) * fm.lineSpacing();
    if (height > room.height())
        faults << describe(label, text) + QStringLiteral(": needs %1 px of height, the label has %2")
                                              .arg(height)
                                              .arg(room.height());
}

// Where a button draws its caption: a push button inside its bevel, an option button or check
// box beside its indicator.
QRect buttonRoom(const QAbstractButton* button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    if (qobject_cast<const QRadioButton*>(button))
        return button->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, button);
    if (qobject_cast<const QCheckBox*>(button))
        return button->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, button);
    if (qobject_cast<const QPushButton*>(button))
        return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    return button->contentsRect();
}

void checkButton(const QAbstractButton* button, QStringList& faults)
{
    const QString text = withoutMnemonics(button->text());
    if (text.isEmpty())
        return;
    const QFontMetrics fm = button->fontMetrics();
    const QRect room = buttonRoom(button);
    int needed = fm.horizontalAdvance(text);
    if (!button->icon().isNull())
        needed += button->iconSize().width() + 4;
    if (needed > room.width())
        faults << describe(button, text) + QStringLiteral(": needs %1 px, the button has %2 for it")
                                               .arg(needed)
                                               .arg(room.width());
    if (fm.height() > room.height())
        faults << describe(button, text) + QStringLiteral(": needs %1 px of height, the button has %2 for it")
                                               .arg(fm.height())
                                               .arg(room.height());
}

// A list shows any of its items in its field: each must fit there.
void checkCombo(const QComboBox* combo, QStringList& faults)
{
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    const QRect room = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    const QFontMetrics fm = combo->fontMetrics();
    for (int i = 0; i < combo->count(); ++i) {
        const QString text = combo->itemText(i);
        if (fm.horizontalAdvance(text) > room.width())
            faults << describe(combo, text) + QStringLiteral(": needs %1 px, the list's field has %2")
                                                  .arg(fm.horizontalAdvance(text))
                                                  .arg(room.width());
    }
}

void checkPlace(const QWidget* w, const QWidget& window, const QString& text, QStringList& faults)
{
    const QWidget* parent = w->parentWidget();
    if (!parent)
        return;
    if (!parent->rect().contains(w->geometry()))
        faults << describe(w, text) + QStringLiteral(": reaches outside its parent");
    for (const QObject* object : parent->children()) {
        const auto* sibling = qobject_cast<const QWidget*>(object);
        if (!sibling || sibling == w || sibling->isWindow() || !sibling->isVisibleTo(&window))
            continue;
        if (w->geometry().intersects(sibling->geometry()))
            faults << describe(w, text) + QStringLiteral(" overlaps ") +
                          describe(sibling, QString());
    }
}

// Every caption fault of a shown window, one text each.
QStringList captionFaults(const QWidget& window)
{
    QStringList faults;
    for (const QWidget* w : window.findChildren<const QWidget*>()) {
        if (!w->isVisibleTo(&window) || w->isWindow())
            continue;
        if (const auto* label = qobject_cast<const QLabel*>(w)) {
            if (label->text().isEmpty())
                continue;
            checkLabel(label, faults);
            checkPlace(label, window, label->text(), faults);
        } else if (const auto* combo = qobject_cast<const QComboBox*>(w)) {
            checkCombo(combo, faults);
            checkPlace(combo, window, combo->currentText(), faults);
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
            if (button->text().isEmpty())
                continue;
            checkButton(button, faults);
            checkPlace(button, window, button->text(), faults);
        }
    }
    return faults;
}

void saveGrabIfAsked(QWidget& window, const QString& name)
{
    const QString folder = qEnvironmentVariable("VANTREL_WINDOW_GRABS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QString file = name;
    file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
    window.grab().save(folder + QLatin1Char('/') + file + QStringLiteral(".png"));
}

void checkEveryWindow(const QString& grabSuffix)
{
    ASSERT_FALSE(windowCatalogue().empty());
    for (const CatalogueWindow& entry : windowCatalogue()) {
        SCOPED_TRACE(entry.name.toStdString());
        WindowContext context;
        std::unique_ptr<QWidget> window = entry.open(context);
        ASSERT_TRUE(window);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        saveGrabIfAsked(*window, entry.name + grabSuffix);
        for (const QString& fault : captionFaults(*window))
            ADD_FAILURE() << fault.toStdString();
        window.reset();
    }
}

TEST(WindowFit, EveryCaptionFitsItsControlInEveryWindow) { checkEveryWindow(QString()); }

// A desktop may use a larger font than the offscreen platform: the windows measure their texts.
TEST(WindowFit, EveryCaptionFitsWithALargerDesktopFont)
{
    static constexpr const char* kControls[] = {"QLabel", "QRadioButton", "QCheckBox", "QPushButton"};
    struct FontsBack {
        QFont original = QApplication::font();
        ~FontsBack()
        {
            QApplication::setFont(original);
            for (const char* type : kControls)
                QApplication::setFont(original, type);
        }
    } back;
    QFont larger = back.original;
    larger.setPointSizeF(back.original.pointSizeF() * 1.35);
    QApplication::setFont(larger);
    // Some desktops give controls fonts of their own, which a window's own font does not cover.
    QFont controls = larger;
    controls.setPointSizeF(back.original.pointSizeF() * 1.6);
    for (const char* type : kControls)
        QApplication::setFont(controls, type);
    checkEveryWindow(QStringLiteral(" larger font"));
}

// The checks themselves: a window made to fail each of them.
TEST(WindowFit, TheCheckFindsClippedCaptionsAndOverlaps)
{
    QWidget window;
    window.resize(300, 200);
    auto* clipped = new QLabel(QStringLiteral("ICR-Read Only Parameters"), &window);
    clipped->setObjectName(QStringLiteral("clipped"));
    clipped->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    clipped->setGeometry(10, 10, clipped->fontMetrics().horizontalAdvance(clipped->text()) - 5, 30);
    auto* low = new QLabel(QStringLiteral("Short"), &window);
    low->setObjectName(QStringLiteral("low"));
    low->setGeometry(10, 50, 200, 4);
    auto* button = new QPushButton(QStringLiteral("&Set Colors to Default"), &window);
    button->setObjectName(QStringLiteral("narrow"));
    button->setGeometry(10, 60, 40, 30);
    auto* option = new QRadioButton(QStringLiteral("Unipolar"), &window);
    option->setObjectName(QStringLiteral("option"));
    option->setGeometry(10, 100, 30, 30);
    auto* over = new QLabel(QStringLiteral("Over"), &window);
    over->setObjectName(QStringLiteral("over"));
    over->setGeometry(20, 140, 100, 30);
    auto* under = new QLabel(QStringLiteral("Under"), &window);
    under->setObjectName(QStringLiteral("under"));
    under->setGeometry(60, 140, 100, 30);
    auto* outside = new QLabel(QStringLiteral("Out"), &window);
    outside->setObjectName(QStringLiteral("outside"));
    outside->setGeometry(280, 180, 60, 30);
    auto* fits = new QLabel(QStringLiteral("Fits"), &window);
    fits->setObjectName(QStringLiteral("fits"));
    fits->setGeometry(200, 10, 90, 30);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const QStringList faults = captionFaults(window);
    for (const char* name : {"clipped", "low", "narrow", "option", "over", "under", "outside"})
        EXPECT_TRUE(faults.join(QLatin1Char('\n')).contains(QLatin1String(name))) << name;
    EXPECT_FALSE(faults.join(QLatin1Char('\n')).contains(QStringLiteral("fits")));
    EXPECT_EQ(faults.filter(QStringLiteral("overlaps")).size(), 2) << faults.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace vantrel::test
