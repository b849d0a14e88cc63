/*
 * Builds and tears down the program's windows as global pointers, and supplies the font helpers
 * the forms use. createProgram makes the main window first because each other window is created as
 * its child. It then connects the main window's link object to the debug log and the instrument
 * list. destroyProgram deletes only the main window and clears every global. namedFont falls back
 * to a system font when a family is missing, and fitText narrows and shrinks a button's font until
 * its caption fits.
 */
#include "Program.h"

#include "AboutDialog.h"
#include "DebugLogWindow.h"
#include "InstrumentLink.h"
#include "InstrumentListDialog.h"
#include "LoginDialog.h"
#include "MainWindow.h"
#include "NetworkConfigDialog.h"
#include "OptionsDialog.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPushButton>

void createProgram()
{
    QApplication::setApplicationName(QStringLiteral("Zentrol"));
    frmMain = new MainWindow;
    frmEthPass = new LoginDialog(frmMain);
    frmEthDevices = new InstrumentListDialog(frmMain);
    frmEthConfig = new NetworkConfigDialog(frmMain);
    frmOptions = new OptionsDialog(frmMain);
    frmAbout = new AboutDialog(frmMain);
    frmDebug = new DebugLogWindow(frmMain);

    // The link object reports to the windows that exist only now.
    InstrumentLink *finder = frmMain->netFinder;
    QObject::connect(finder, &InstrumentLink::logLine, frmDebug,
                     [](const QByteArray &line) { frmDebug->addLogLine(line); });
    QObject::connect(finder, &InstrumentLink::sessionEnded, frmMain, [] {
        // However the line ended, the windows go back to the disconnected program.
        frmEthDevices->connectionChanged(false);
        frmMain->showControls(false);
    });
    // Returns -1 whenever frmEthDevices is null, for example after destroyProgram has cleared it.
    finder->setSelectedRowSource([] { return frmEthDevices ? frmEthDevices->currentRow() : -1; });
    QObject::connect(finder, &InstrumentLink::tableChanged, frmEthDevices,
                     &InstrumentListDialog::syncRows);
}

void destroyProgram()
{
    // The secondary windows are children of the main window and go with it.
    delete frmMain;
    // The children are already gone with the main window, so every pointer is cleared to keep
    // later code from reaching a deleted window.
    frmMain = nullptr;
    frmEthPass = nullptr;
    frmEthDevices = nullptr;
    frmEthConfig = nullptr;
    frmOptions = nullptr;
    frmAbout = nullptr;
    frmDebug = nullptr;
}

QFont namedFont(const QString &family, int pointSize, bool fixedPitch)
{
    QFont f;
    if (QFontDatabase::hasFamily(family))
        f = QFont(family);
    else
        f = QFontDatabase::systemFont(fixedPitch ? QFontDatabase::FixedFont
                                                 : QFontDatabase::GeneralFont);
    f.setPointSize(pointSize);
    return f;
}

QFont formFont(int pointSize)
{
    return namedFont(QStringLiteral("MS Sans Serif"), pointSize);
}

void fitText(QPushButton *button)
{
    QFont f = button->font();
    const int room = button->width() - 8;
    // Each narrower stretch is tried in turn, stopping once the caption fits in the button's width
    // less 8 pixels; a 75-pixel button leaves 67. Only after that does the loop below shrink the
    // font by half points, never under 6, so a caption may still overflow.
    for (int stretch : {QFont::SemiCondensed, QFont::Condensed, QFont::ExtraCondensed}) {
        if (QFontMetrics(f).horizontalAdvance(button->text()) <= room)
            break;
        f.setStretch(stretch);
    }
    while (QFontMetrics(f).horizontalAdvance(button->text()) > room && f.pointSizeF() > 6)
        f.setPointSizeF(f.pointSizeF() - 0.5);
    button->setFont(f);
}
