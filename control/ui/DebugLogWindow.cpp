/*
 * Builds the debug log window, which keeps every appended line both in a text view and in a string
 * list, and stores its placement and stay-on-top choice through Settings. The constructor reads
 * the stored placement before writing the first lines, so the log always starts with the build
 * line and the maker lines. The destructor writes the placement back. Resizing re-anchors the
 * controls to the window edges. Escape and Close only hide the window, so logging goes on while it
 * is not shown.
 */
#include "DebugLogWindow.h"

#include "FileVersion.h"
#include "Fonts.h"
#include "Settings.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>

#include <algorithm>

namespace {
// These are lower bounds for a stored size in readPlacement; a stored 300 x 900 opens as 400 x
// 900.
constexpr int DebugMinWidth = 400;
constexpr int DebugMinHeight = 400;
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

    m_logView = new QPlainTextEdit(this);
    m_logView->setGeometry(10, 8, 371, 614);
    m_logView->setFont(namedFont(QStringLiteral("Courier New"), 8, true));
    m_logView->setStyleSheet(QStringLiteral("QPlainTextEdit { background: black; color: white; }"));
    m_logView->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_logView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_logView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_clearLogButton = new QPushButton(QStringLiteral("Clear Log"), this);
    m_clearLogButton->setDefault(true);
    m_closeButton = new QPushButton(QStringLiteral("Close"), this);
    m_stayOnTopCheck = new QCheckBox(QStringLiteral("Stay on top."), this);
    connect(m_clearLogButton, &QPushButton::clicked, this, &DebugLogWindow::clearLog);
    connect(m_closeButton, &QPushButton::clicked, this, &DebugLogWindow::hide);
    connect(m_stayOnTopCheck, &QCheckBox::toggled, this, &DebugLogWindow::applyStayOnTop);
    m_logView->setObjectName(QStringLiteral("logView"));
    m_clearLogButton->setObjectName(QStringLiteral("clearLogButton"));
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    m_stayOnTopCheck->setObjectName(QStringLiteral("stayOnTopCheck"));
    setTabOrder(m_logView, m_clearLogButton);
    setTabOrder(m_clearLogButton, m_closeButton);
    setTabOrder(m_closeButton, m_stayOnTopCheck);

    // FormCreate
    readPlacement();
    // Both stores are emptied together so that lines() matches the view from the first line on.
    m_logView->clear();
    m_lines.clear();
    addLogLine(QStringLiteral("Zentrol (Beta Release) Beta Build ")
               + formatVersion(appFileVersion(), true));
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
    // With the design's 392 x 662 client area this gives a memo of 371 x 614, as first placed
    // above, and puts Clear Log at (226, 629).
    m_logView->setGeometry(10, 8, w - 21, h - 48);
    m_clearLogButton->setGeometry(w - 166, h - 33, 75, 25);
    m_closeButton->setGeometry(w - 86, h - 33, 75, 25);
    m_stayOnTopCheck->setGeometry(8, h - 26, 97, 17);
}

// Each byte becomes one Latin-1 character, so no input fails to convert.
void DebugLogWindow::addLogLine(const QByteArray &text)
{
    addLogLine(QString::fromLatin1(text));
}

void DebugLogWindow::addLogLine(const QString &text)
{
    m_lines << text;
    m_logView->appendPlainText(text);
}

QStringList DebugLogWindow::lines() const
{
    return m_lines;
}

// The list is emptied too, so lines() returns nothing until the next addLogLine.
void DebugLogWindow::clearLog()
{
    m_logView->clear();
    m_lines.clear();
}

void DebugLogWindow::applyStayOnTop()
{
    // Visibility is read before the flag change, because setWindowFlag hides a shown window and a
    // later check would see it hidden.
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, m_stayOnTopCheck->isChecked());
    if (visible)
        show(); // changing the flags hides a window
}

void DebugLogWindow::keyPressEvent(QKeyEvent *event)
{
    // "Close" is the cancel button.
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

void DebugLogWindow::readPlacement()
{
    const Settings::DebugPlacement p = Settings::loadDebugPlacement();
    move(p.x, p.y);
    // Position is taken as stored, but a size below the minimum is raised to it.
    resize(std::max(p.width, DebugMinWidth), std::max(p.height, DebugMinHeight));
    // Checking the box runs its handler, so a stored choice takes effect at once.
    m_stayOnTopCheck->setChecked(p.stayOnTop);
}

void DebugLogWindow::writePlacement()
{
    // Stores the geometry at destruction, with the box's state, for readPlacement to restore next
    // time.
    Settings::saveDebugPlacement({x(), y(), width(), height(), m_stayOnTopCheck->isChecked()});
}
