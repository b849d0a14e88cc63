#include "Program.h"

#include "AboutDialog.h"
#include "DebugLogWindow.h"
#include "MainWindow.h"
#include "InstrumentLink.h"
#include "InstrumentListDialog.h"
#include "NetworkConfigDialog.h"
#include "LoginDialog.h"
#include "OptionsDialog.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPushButton>

void CreateProgram()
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
    InstrumentLink *finder = frmMain->NetFinder;
    QObject::connect(finder, &InstrumentLink::LogLine, frmDebug,
                     [](const QByteArray &line) { frmDebug->AddLogLine(line); });
    QObject::connect(finder, &InstrumentLink::SessionEnded, frmMain, [] {
        // However the line ended, the windows go back to the disconnected program.
        frmEthDevices->ConnectionChanged(false);
        frmMain->ShowControls(false);
    });
    finder->SetSelectedRowSource([] { return frmEthDevices ? frmEthDevices->CurrentRow() : -1; });
    QObject::connect(finder, &InstrumentLink::TableChanged, frmEthDevices, &InstrumentListDialog::SyncRows);
}

void DestroyProgram()
{
    // The secondary windows are children of the main window and go with it.
    delete frmMain;
    frmMain = nullptr;
    frmEthPass = nullptr;
    frmEthDevices = nullptr;
    frmEthConfig = nullptr;
    frmOptions = nullptr;
    frmAbout = nullptr;
    frmDebug = nullptr;
}

QFont NamedFont(const QString &family, int pointSize, bool fixedPitch)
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

QFont FormFont(int pointSize)
{
    return NamedFont(QStringLiteral("MS Sans Serif"), pointSize);
}

void FitText(QPushButton *button)
{
    QFont f = button->font();
    const int room = button->width() - 8;
    for (int stretch : {QFont::SemiCondensed, QFont::Condensed, QFont::ExtraCondensed}) {
        if (QFontMetrics(f).horizontalAdvance(button->text()) <= room)
            break;
        f.setStretch(stretch);
    }
    while (QFontMetrics(f).horizontalAdvance(button->text()) > room && f.pointSizeF() > 6)
        f.setPointSizeF(f.pointSizeF() - 0.5);
    button->setFont(f);
}
