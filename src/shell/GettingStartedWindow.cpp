#include "shell/GettingStartedWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace vantrel {

const QString& GettingStartedWindow::tipText()
{
    static const QString text = QStringLiteral("Select the Basic Setup Wizard under the Tutorels menu ")
                                + QStringLiteral("to have the Vantrel Tutorel assist you in setting up a drive ")
                                + QStringLiteral("in a basic configuration. Advanced users can use the Block menu ")
                                + QStringLiteral("to open individual parameter blocks for modification.");
    return text;
}

GettingStartedWindow::GettingStartedWindow(QAction* showTips, QWidget* parent) : QWidget(parent), showTips_(showTips)
{
    setWindowTitle(QStringLiteral("Getting Started"));
    setAttribute(Qt::WA_DeleteOnClose);

    chkLoadOnStartup_ = new QCheckBox(QStringLiteral("&Load on Startup"));
    chkLoadOnStartup_->setObjectName(QStringLiteral("chkLoadOnStartup"));

    auto* picture = new QFrame;
    picture->setObjectName(QStringLiteral("Picture1"));
    picture->setFrameShape(QFrame::StyledPanel);
    picture->setAutoFillBackground(true);
    picture->setBackgroundRole(QPalette::Base);
    auto* icon = new QLabel;
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(size, size));
    icon->setAlignment(Qt::AlignTop);
    auto* heading = new QLabel(QStringLiteral("Getting Started..."));
    heading->setObjectName(QStringLiteral("Label1"));
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    heading->setFont(headingFont);
    auto* tip = new QLabel(tipText());
    tip->setObjectName(QStringLiteral("LabelTip"));
    tip->setWordWrap(true);
    auto* text = new QVBoxLayout;
    text->addWidget(heading);
    text->addWidget(tip);
    text->addStretch();
    auto* inside = new QHBoxLayout(picture);
    inside->addWidget(icon);
    inside->addLayout(text, 1);

    auto* cmdOK = new QPushButton(QStringLiteral("OK"));
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(chkLoadOnStartup_);
    bottom->addStretch();
    bottom->addWidget(cmdOK);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(picture);
    layout->addLayout(bottom);
    resize(440, 200);

    connect(chkLoadOnStartup_, &QCheckBox::clicked, this, &GettingStartedWindow::chkLoadOnStartup_Click);
    connect(cmdOK, &QPushButton::clicked, this, &GettingStartedWindow::cmdOK_Click);

    // Checked at load through the click handler, so the menu item is checked too.
    chkLoadOnStartup_->setChecked(true);
    chkLoadOnStartup_Click();
}

void GettingStartedWindow::chkLoadOnStartup_Click()
{
    if (showTips_)
        showTips_->setChecked(chkLoadOnStartup_->isChecked());
}

void GettingStartedWindow::cmdOK_Click()
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

QMdiSubWindow* GettingStartedWindow::open(QMdiArea* area, QAction* showTips)
{
    auto* window = new GettingStartedWindow(showTips);
    QMdiSubWindow* sub = area->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->adjustSize();
    // A child's position is relative to the area's viewport.
    const QSize room = area->viewport()->size();
    sub->move(std::max(0, (room.width() - sub->width()) / 2), std::max(0, (room.height() - sub->height()) / 2));
    sub->show();
    return sub;
}

}  // namespace vantrel
