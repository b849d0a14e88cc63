#include "DebugLogWindow.h"

#include "MainWindow.h"
#include "Program.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>

DebugLogWindow *frmDebug = nullptr;

namespace {
const char *const kMakerLines[] = {
    "Orvenne",
    "Industriestrasse 12",
    "8600 Duebendorf, Switzerland",
    "Phone: +41 44 000 00 00",
    "Fax: +41 44 000 00 01",
    "www.orvenne.example",
};
} // namespace

DebugLogWindow::DebugLogWindow(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(QStringLiteral("Debug..."));
    setFont(formFont());
    setMinimumSize(400, 400);
    resize(400, 696);

    memoLog = new QPlainTextEdit(this);
    memoLog->setGeometry(10, 8, 371, 614);
    memoLog->setFont(namedFont(QStringLiteral("Courier New"), 8, true));
    memoLog->setStyleSheet(QStringLiteral("QPlainTextEdit { background: black; color: white; }"));
    memoLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    memoLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memoLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    button1 = new QPushButton(QStringLiteral("Clear Log"), this);
    button1->setDefault(true);
    button2 = new QPushButton(QStringLiteral("Close"), this);
    chkStayOnTop = new QCheckBox(QStringLiteral("Stay on top."), this);
    connect(button1, &QPushButton::clicked, this, &DebugLogWindow::button1Click);
    connect(button2, &QPushButton::clicked, this, &DebugLogWindow::button2Click);
    connect(chkStayOnTop, &QCheckBox::toggled, this, &DebugLogWindow::chkStayOnTopClick);
    setTabOrder(memoLog, button1);
    setTabOrder(button1, button2);
    setTabOrder(button2, chkStayOnTop);

    // FormCreate
    readPlacement();
    memoLog->clear();
    m_lines.clear();
    addLogLine(QStringLiteral("Zentrol (Beta Release) Beta Build ")
               + MainWindow::getFmtFileVersion(QStringLiteral("%d.%d.%d.%d")));
    for (const char *line : kMakerLines)
        addLogLine(QString::fromLatin1(line));
}

DebugLogWindow::~DebugLogWindow()
{
    writePlacement();
}

void DebugLogWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Anchors: the memo to all sides, the buttons right and bottom, the check box left and
    // bottom, at the distances of the design (a client area of 392 x 662).
    const int w = width(), h = height();
    memoLog->setGeometry(10, 8, w - 21, h - 48);
    button1->setGeometry(w - 166, h - 33, 75, 25);
    button2->setGeometry(w - 86, h - 33, 75, 25);
    chkStayOnTop->setGeometry(8, h - 26, 97, 17);
}

void DebugLogWindow::addLogLine(const QByteArray &text)
{
    addLogLine(QString::fromLatin1(text));
}

void DebugLogWindow::addLogLine(const QString &text)
{
    m_lines << text;
    memoLog->appendPlainText(text);
}

QStringList DebugLogWindow::lines() const
{
    return m_lines;
}

void DebugLogWindow::button1Click()
{
    memoLog->clear();
    m_lines.clear();
}

void DebugLogWindow::button2Click()
{
    hide();
}

void DebugLogWindow::chkStayOnTopClick()
{
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, chkStayOnTop->isChecked());
    if (visible)
        show(); // changing the flags hides a window
}

void DebugLogWindow::keyPressEvent(QKeyEvent *event)
{
    // "Close" is the cancel button.
    if (event->key() == Qt::Key_Escape) {
        button2Click();
        return;
    }
    QWidget::keyPressEvent(event);
}
