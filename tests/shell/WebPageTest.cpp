// The maker's web page entry: the browser is asked first; without one the message names the
// address on a line of its own, and the real message box, on the small offscreen screen, keeps
// it on one line.
#include "shell/WebPage.h"

#include "shell/QtMessagePrompt.h"
#include "support/FakeSeam.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QTextLayout>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

namespace vantrel {
namespace {

const QString kAddress = QStringLiteral("https://www.example.com/");

TEST(WebPage, TheBrowserGetsTheAddressAndNoMessageShows)
{
    test::FakeMessages messages;
    QUrl asked;
    showWebPage(kAddress, messages, [&](const QUrl& url) {
        asked = url;
        return true;
    });
    EXPECT_EQ(asked, QUrl(kAddress));
    EXPECT_TRUE(messages.shown().empty());
}

// The lines a word-wrapping label breaks its text into at the given width.
QStringList laidOutLines(QString text, const QFont& font, int width)
{
    text.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines << text.mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator).trimmed();
    }
    layout.endLayout();
    return lines;
}

// The message box sizes its label by the screen and the font, so the text is laid out at every
// width from the address's own up to the whole text's: the address must never be split.
TEST(WebPage, WithoutABrowserTheMessageKeepsTheAddressOnOneLine)
{
    QString title;
    QString text;
    QFont font;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        text = label->text();
        font = label->font();
        box->accept();
    });
    QtMessagePrompt messages;
    showWebPage(kAddress, messages, [](const QUrl&) { return false; });
    EXPECT_EQ(title, QStringLiteral("Vantrel"));
    ASSERT_TRUE(text.contains(kAddress));

    const QFontMetrics metrics(font);
    // A few pixels of room beyond the address's advance, for the layout's rounding.
    const int narrowest = metrics.horizontalAdvance(kAddress) + 4;
    const int widest = metrics.horizontalAdvance(QString(text).replace(u'\n', u' ')) + 1;
    for (int width = narrowest; width <= widest; ++width) {
        const QStringList lines = laidOutLines(text, font, width);
        // The address is a line, or ends one after a blank.
        const bool whole = std::any_of(lines.begin(), lines.end(), [](const QString& line) {
            return line == kAddress || line.endsWith(u' ' + kAddress);
        });
        ASSERT_TRUE(whole) << "at " << width << " px: " << lines.join(u'|').toStdString();
    }
}

}  // namespace
}  // namespace vantrel
