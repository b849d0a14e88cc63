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
    setFont(FormFont());
    setMinimumSize(400, 400);
    resize(400, 696);

    memoLog = new QPlainTextEdit(this);
    memoLog->setGeometry(10, 8, 371, 614);
    memoLog->setFont(NamedFont(QStringLiteral("Courier New"), 8, true));
    memoLog->setStyleSheet(QStringLiteral("QPlainTextEdit { background: black; color: white; }"));
    memoLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    memoLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memoLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Button1 = new QPushButton(QStringLiteral("Clear Log"), this);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Close"), this);
    chkStayOnTop = new QCheckBox(QStringLiteral("Stay on top."), this);
    connect(Button1, &QPushButton::clicked, this, &DebugLogWindow::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &DebugLogWindow::Button2Click);
    connect(chkStayOnTop, &QCheckBox::toggled, this, &DebugLogWindow::chkStayOnTopClick);
    setTabOrder(memoLog, Button1);
    setTabOrder(Button1, Button2);
    setTabOrder(Button2, chkStayOnTop);

    // FormCreate
    ReadPlacement();
    memoLog->clear();
    m_lines.clear();
    AddLogLine(QStringLiteral("Zentrol (Beta Release) Beta Build ")
               + MainWindow::GetFmtFileVersion(QStringLiteral("%d.%d.%d.%d")));
    for (const char *line : kMakerLines)
        AddLogLine(QString::fromLatin1(line));
}

DebugLogWindow::~DebugLogWindow()
{
    WritePlacement();
}

void DebugLogWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Anchors: the memo to all sides, the buttons right and bottom, the check box left and
    // bottom, at the distances of the design (a client area of 392 x 662).
    const int w = width(), h = height();
    memoLog->setGeometry(10, 8, w - 21, h - 48);
    Button1->setGeometry(w - 166, h - 33, 75, 25);
    Button2->setGeometry(w - 86, h - 33, 75, 25);
    chkStayOnTop->setGeometry(8, h - 26, 97, 17);
}

void DebugLogWindow::AddLogLine(const QByteArray &text)
{
    AddLogLine(QString::fromLatin1(text));
}

void DebugLogWindow::AddLogLine(const QString &text)
{
    m_lines << text;
    memoLog->appendPlainText(text);
}

QStringList DebugLogWindow::Lines() const
{
    return m_lines;
}

void DebugLogWindow::Button1Click()
{
    memoLog->clear();
    m_lines.clear();
}

void DebugLogWindow::Button2Click()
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
        Button2Click();
        return;
    }
    QWidget::keyPressEvent(event);
}
