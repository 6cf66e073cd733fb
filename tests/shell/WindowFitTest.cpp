// Every window of the catalogue on the offscreen platform, in the fonts it uses there: no
// caption of a label, push button, option button or check box is wider or taller than the room
// its control gives it, no such control lies over a sibling or outside its parent, a control in a
// frame keeps clear of the frame's border and title, and push buttons side by side or stacked
// leave a gap between them.
// With VANTREL_WINDOW_GRABS set to a folder, each window is also saved there as a PNG.
#include "shell/WindowCatalogue.h"

#include "link/ui/FormSelectCommMode.h"
#include "support/LargerDesktopFont.h"
#include "widgets/DialogLayout.h"
#include "widgets/FixedFrame.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <optional>
#include <utility>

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
    // The style draws an option's circle or a check box's square at its own size: a lower button
    // cuts it off.
    int indicator = 0;
    if (qobject_cast<const QRadioButton*>(button))
        indicator = button->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight, nullptr, button);
    else if (qobject_cast<const QCheckBox*>(button))
        indicator = button->style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, button);
    if (indicator > button->height())
        faults << describe(button, text) + QStringLiteral(": its mark needs %1 px of height, the button has %2")
                                               .arg(indicator)
                                               .arg(button->height());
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

QString shownText(const QWidget* w)
{
    if (const auto* label = qobject_cast<const QLabel*>(w))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        return button->text();
    if (const auto* combo = qobject_cast<const QComboBox*>(w))
        return combo->currentText();
    return {};
}

// Where the style draws a frame's title (and its check box, when it has one).
QRect frameTitleRect(const QGroupBox* frame)
{
    QStyleOptionGroupBox option;
    option.initFrom(frame);
    option.text = frame->title();
    option.textAlignment = frame->alignment();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame;
    if (!frame->title().isEmpty())
        option.subControls |= QStyle::SC_GroupBoxLabel;
    if (frame->isCheckable())
        option.subControls |= QStyle::SC_GroupBoxCheckBox;
    if (frame->isFlat())
        option.features |= QStyleOptionFrame::Flat;
    QRect title = frame->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, frame);
    if (frame->isCheckable())
        title |= frame->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxCheckBox, frame);
    return title;
}

// What a frame draws itself (its border, its title and anything else it paints), without what
// it holds.
QImage framePicture(const QGroupBox* frame)
{
    QImage picture(frame->size(), QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    const_cast<QGroupBox*>(frame)->render(&picture, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return picture;
}

// The colour a frame fills its contents with: the commonest one there.
QRgb contentsFill(const QImage& picture, const QRect& contents)
{
    QHash<QRgb, int> counts;
    for (int y = contents.top(); y <= contents.bottom(); ++y) {
        for (int x = contents.left(); x <= contents.right(); ++x)
            ++counts[picture.pixel(x, y)];
    }
    QRgb fill = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            fill = it.key();
        }
    }
    return fill;
}

// The first pixel in an area where the frame draws something other than its fill.
std::optional<QPoint> drawnIn(const QImage& picture, const QRect& area, QRgb fill)
{
    const QRect inside = area & picture.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (picture.pixel(x, y) != fill)
                return QPoint(x, y);
        }
    }
    return std::nullopt;
}

// A frame's border and title are not siblings of what it holds: each control in it must lie in
// the contents the style gives the frame and cover nothing the frame draws there. The style's
// contents rect alone is not enough: Fusion, for one, draws its top line on the first row of the
// contents when the title's font is smaller than its option circle.
void checkFrame(const QGroupBox* frame, const QWidget& window, QStringList& faults)
{
    const QRect contents = frame->contentsRect();
    const QImage picture = framePicture(frame);
    const QRgb fill = contentsFill(picture, contents);
    for (const QWidget* w : frame->findChildren<const QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w->isWindow() || !w->isVisibleTo(&window))
            continue;
        const QRect place = w->geometry();
        const std::optional<QPoint> drawn = drawnIn(picture, place, fill);
        if (!contents.contains(place) || drawn)
            faults << describe(w, shownText(w)) +
                          QStringLiteral(" at (%1,%2 %3x%4) lies on the border or title of ")
                              .arg(place.x())
                              .arg(place.y())
                              .arg(place.width())
                              .arg(place.height()) +
                          describe(frame, frame->title()) +
                          (drawn ? QStringLiteral(", which draws at (%1,%2)").arg(drawn->x()).arg(drawn->y())
                                 : QStringLiteral(", whose contents are (%1,%2 %3x%4)")
                                       .arg(contents.x())
                                       .arg(contents.y())
                                       .arg(contents.width())
                                       .arg(contents.height()));
    }
}

// Push buttons in a row or a column keep at least a pixel between them; touching, their bevels
// read as one button.
void checkButtonGaps(const QWidget& window, QStringList& faults)
{
    QList<const QPushButton*> buttons;
    for (const QPushButton* b : window.findChildren<const QPushButton*>()) {
        if (!b->isWindow() && b->isVisibleTo(&window))
            buttons << b;
    }
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        for (qsizetype j = i + 1; j < buttons.size(); ++j) {
            const QPushButton* a = buttons[i];
            const QPushButton* b = buttons[j];
            if (a->parentWidget() != b->parentWidget())
                continue;
            if (a->geometry().adjusted(-1, -1, 1, 1).intersects(b->geometry()))
                faults << describe(a, a->text()) + QStringLiteral(" leaves no gap to ") + describe(b, b->text());
        }
    }
}

// A window of fixed size cannot be widened by the user: its title bar must show the caption
// whole in the window manager's font, beside the decoration's buttons.
void checkTitleBar(const QWidget& window, QStringList& faults)
{
    if (window.minimumSize() != window.maximumSize() || window.windowTitle().isEmpty())
        return;
    const int needed = captionFitWidth(window.windowTitle());
    if (window.width() < needed)
        faults << describe(&window, window.windowTitle()) +
                      QStringLiteral(": the title bar needs %1 px for the caption, the window is %2 wide")
                          .arg(needed)
                          .arg(window.width());
}

// Every caption fault of a shown window, one text each.
QStringList captionFaults(const QWidget& window)
{
    QStringList faults;
    checkTitleBar(window, faults);
    for (const QGroupBox* frame : window.findChildren<const QGroupBox*>()) {
        if (frame->isVisibleTo(&window))
            checkFrame(frame, window, faults);
    }
    checkButtonGaps(window, faults);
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
        // A window that set a text on its own timer has its new layout posted, not yet done: on a
        // busy machine the check would come in between and measure the label at its old size.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        for (const QString& fault : captionFaults(*window))
            ADD_FAILURE() << fault.toStdString();
        window.reset();
    }
}

TEST(WindowFit, EveryCaptionFitsItsControlInEveryWindow) { checkEveryWindow(QString()); }

// A desktop may use a larger font than the offscreen platform: the windows measure their texts.
TEST(WindowFit, EveryCaptionFitsWithALargerDesktopFont)
{
    const LargerDesktopFont larger{"QLabel", "QRadioButton", "QCheckBox", "QPushButton", "QGroupBox"};
    checkEveryWindow(QStringLiteral(" larger font"));
}

// Offline is chosen with the arrow keys while the dialog is open: the caption grows to "Select Comm Mode &
// Model", and the window with it; back online it still fits the shorter one.
TEST(WindowFit, ACaptionThatGrowsWhileTheWindowIsOpenStillFits)
{
    WindowContext context;
    FormSelectCommMode form(context.model, nullptr);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    for (const auto& [key, caption] :
         {std::pair{Qt::Key_Down, "Select Comm Mode & Model"}, std::pair{Qt::Key_Up, "Select Comm Mode"}}) {
        QTest::keyClick(form.windowHandle(), key);
        ASSERT_EQ(form.windowTitle(), QString::fromLatin1(caption));
        EXPECT_GE(form.width(), captionFitWidth(form.windowTitle())) << caption;
        EXPECT_TRUE(captionFaults(form).isEmpty()) << captionFaults(form).join(QLatin1Char('\n')).toStdString();
    }
}

// The checks themselves: a window made to fail each of them.
TEST(WindowFit, TheCheckFindsClippedCaptionsAndOverlaps)
{
    QWidget window;
    window.resize(300, 200);
    window.setWindowTitle(QStringLiteral("Select Comm Mode & Model"));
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
    auto* flat = new QCheckBox(QStringLiteral("Flat"), &window);
    flat->setObjectName(QStringLiteral("flat"));
    flat->setGeometry(200, 60, 90, flat->style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, flat) - 1);
    auto* fits = new QLabel(QStringLiteral("Fits"), &window);
    fits->setObjectName(QStringLiteral("fits"));
    fits->setGeometry(200, 10, 90, 30);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const QStringList faults = captionFaults(window);
    for (const char* name : {"clipped", "low", "narrow", "option", "flat", "over", "under", "outside"})
        EXPECT_TRUE(faults.join(QLatin1Char('\n')).contains(QLatin1String(name))) << name;
    EXPECT_FALSE(faults.join(QLatin1Char('\n')).contains(QStringLiteral("fits")));
    EXPECT_EQ(faults.filter(QStringLiteral("overlaps")).size(), 2) << faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(faults.filter(QStringLiteral("title bar")).isEmpty()) << "a window the user can widen";

    // Of fixed size, the window must be wide enough for its caption in the title bar's font.
    window.setFixedSize(captionFitWidth(window.windowTitle()) - 1, 200);
    EXPECT_EQ(captionFaults(window).filter(QStringLiteral("title bar")).size(), 1);
    window.setFixedSize(captionFitWidth(window.windowTitle()), 200);
    EXPECT_TRUE(captionFaults(window).filter(QStringLiteral("title bar")).isEmpty());
}

// The frame rule, in the wizards' dialog face and in a larger font: a control on the frame's top
// line, on its left border or over its bottom border is found, one in the clear contents is not.
TEST(WindowFit, TheCheckFindsControlsOnAFramesLines)
{
    const QFont dialog = dialogFont(QApplication::font());
    QFont larger = dialog;
    larger.setPointSizeF(dialog.pointSizeF() * 1.6);
    for (const QFont& font : {dialog, larger}) {
        SCOPED_TRACE(font.toString().toStdString());
        QWidget window;
        window.setFont(font);
        window.resize(360, 260);
        auto* frame = new QGroupBox(QStringLiteral("Freq/Digital Mode"), &window);
        frame->setObjectName(QStringLiteral("frame"));
        frame->setGeometry(10, 10, 340, 240);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

        // Where the style draws the top line (the first row below the title that is not the
        // window's background), and the first row below it that is all fill.
        const QImage picture = framePicture(frame);
        const QRect contents = frame->contentsRect();
        const QRgb fill = contentsFill(picture, contents);
        const QRgb background = frame->palette().color(QPalette::Window).rgba();
        const auto row = [&](int y) { return QRect(contents.left(), y, contents.width(), 1); };
        int line = frameTitleRect(frame).bottom() + 1;
        while (line < contents.bottom() && picture.pixel(contents.center().x(), line) == background)
            ++line;
        int clear = line;
        while (clear < contents.bottom() && drawnIn(picture, row(clear), fill))
            ++clear;
        ASSERT_LT(clear, contents.center().y()) << "no top line drawn between the title and the contents";

        const auto place = [frame](QWidget* w, const char* name, const QRect& geometry) {
            w->setParent(frame);
            w->setObjectName(QString::fromLatin1(name));
            w->setGeometry(geometry);
            w->show();
        };
        const int h = QFontMetrics(font).height() + 6;
        place(new QRadioButton(QStringLiteral("Frequency")), "onTopLine", QRect(contents.left() + 10, line, 150, h));
        place(new QRadioButton(QStringLiteral("Digital")), "inside", QRect(contents.left() + 170, clear, 150, h));
        place(new QLabel(QStringLiteral("Edge")), "onLeftBorder", QRect(0, clear + 2 * h, 100, h));
        place(new QLineEdit, "overBottomBorder", QRect(contents.left() + 120, contents.bottom() - h / 2, 60, h));
        place(new QLabel(QStringLiteral("Corner")), "insideLow",
              QRect(contents.right() - 100, contents.bottom() - 2 * h, 100, h));

        const QString faults = captionFaults(window).join(QLatin1Char('\n'));
        for (const char* name : {"onTopLine", "onLeftBorder", "overBottomBorder"})
            EXPECT_TRUE(faults.contains(QLatin1String(name))) << name << "\n" << faults.toStdString();
        for (const char* name : {"inside", "insideLow"})
            EXPECT_FALSE(faults.contains(QLatin1String(name))) << name << "\n" << faults.toStdString();
    }
}

// Push buttons that touch side by side or stacked are found; those a pixel apart are not.
TEST(WindowFit, TheCheckFindsPushButtonsThatTouch)
{
    QWidget window;
    window.resize(300, 200);
    const auto button = [&window](const char* name, const QRect& geometry) {
        auto* b = new QPushButton(QString::fromLatin1(name), &window);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(geometry);
    };
    button("sideLeft", QRect(10, 10, 80, 25));
    button("sideRight", QRect(90, 10, 80, 25));
    button("stackedUpper", QRect(10, 50, 80, 25));
    button("stackedLower", QRect(10, 75, 80, 25));
    button("apartLeft", QRect(10, 120, 80, 25));
    button("apartRight", QRect(91, 120, 80, 25));
    button("apartLower", QRect(10, 146, 80, 25));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const QString faults = captionFaults(window).join(QLatin1Char('\n'));
    for (const char* name : {"sideLeft", "stackedUpper"})
        EXPECT_TRUE(faults.contains(QLatin1String(name))) << name << "\n" << faults.toStdString();
    for (const char* name : {"apartLeft", "apartRight", "apartLower"})
        EXPECT_FALSE(faults.contains(QLatin1String(name))) << name << "\n" << faults.toStdString();
}

// Push buttons placed for the dialog face, in a row and in a column: fitted in the face they were
// placed for, nothing moves; in a font three times as tall, each caption fits its bevel, the
// column's buttons keep their gaps, and each group reports how much lower its bottom came.
TEST(WindowFit, ButtonsGrowToTheirFontAndMoveThoseBelow)
{
    const QFont dialog = dialogFont(QApplication::font());
    QFont tall = dialog;
    tall.setPointSizeF(dialog.pointSizeF() * 3);
    for (const QFont& font : {dialog, tall}) {
        SCOPED_TRACE(font.toString().toStdString());
        QWidget window;
        window.setFont(font);
        window.resize(400, 300);
        const auto button = [&window](const char* caption, const QRect& place) {
            auto* b = new QPushButton(QString::fromLatin1(caption), &window);
            b->setObjectName(QString::fromLatin1(caption));
            b->setGeometry(place);
            return b;
        };
        QPushButton* row[] = {button("OK", twips(120, 120, 1335, 375)), button("Yes", twips(1560, 120, 1335, 375)),
                              button("No", twips(3000, 120, 1335, 375))};
        QPushButton* column[] = {button("Add", twips(4500, 120, 1335, 375)),
                                 button("Up", twips(4500, 600, 1335, 375)),
                                 button("End", twips(4500, 1080, 1335, 375))};
        const int rowGrowth = fitButtonHeights({row[0], row[1], row[2]});
        const int columnGrowth = fitButtonHeights({column[0], column[1], column[2]});
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

        if (font == dialog) {
            EXPECT_EQ(rowGrowth, 0);
            EXPECT_EQ(columnGrowth, 0);
            EXPECT_EQ(row[1]->geometry(), twips(1560, 120, 1335, 375));
            EXPECT_EQ(column[2]->geometry(), twips(4500, 1080, 1335, 375));
            continue;
        }
        ASSERT_GT(rowGrowth, 0) << "the tall font fits the design: the case shows nothing";
        EXPECT_EQ(captionFaults(window).join(QLatin1Char('\n')).toStdString(), "");
        for (QPushButton* b : row)
            EXPECT_EQ(b->geometry().bottom(), twips(120, 120, 1335, 375).bottom() + rowGrowth) << b->text().toStdString();
        EXPECT_EQ(column[2]->geometry().bottom(), twips(4500, 1080, 1335, 375).bottom() + columnGrowth);
        EXPECT_EQ(column[1]->y() - column[0]->geometry().bottom(), column[2]->y() - column[1]->geometry().bottom());
    }
}

}  // namespace
}  // namespace vantrel::test
