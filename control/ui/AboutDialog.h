#pragma once

#include "FileVersion.h"
#include "HostInfo.h"

#include <QDialog>

#include <cstdint>

class QLabel;
class QPushButton;
class QTimer;

// The About window: the program, the maker, the host computer and the instrument last read
// back. Host figures that change are refreshed every second while the window is shown.
class AboutDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AboutDialog(QWidget *parent = nullptr);

    QLabel *imgLogo = nullptr;
    QLabel *lblWeb = nullptr;
    QLabel *lblAbout = nullptr;
    QLabel *lblVer = nullptr;
    QLabel *lblBuild = nullptr;
    QLabel *lblCompany = nullptr;
    QLabel *lblAdr1 = nullptr;
    QLabel *lblAdr2 = nullptr;
    QLabel *lblPhone = nullptr;
    QLabel *lblFax = nullptr;
    QLabel *lblOS = nullptr;
    QLabel *lblUptime = nullptr;
    QLabel *lblSpeed = nullptr;
    QLabel *lblTotalMem = nullptr;
    QLabel *lblAvailMem = nullptr;
    QLabel *lblName = nullptr;
    QLabel *lblCurrentUser = nullptr;
    QLabel *lblNetwork = nullptr;
    QLabel *lblIP = nullptr;
    QLabel *lblMFType = nullptr;
    QLabel *lblMFSWVer = nullptr;
    QLabel *lblMFSerial = nullptr;
    QLabel *lblSNTPBLVer = nullptr;
    QLabel *lblSNTPSWVer = nullptr;
    QLabel *lblSNTPEnabled = nullptr;
    QPushButton *button1 = nullptr;
    QTimer *timer1 = nullptr;

    void formShow();
    void formHide();
    void timer1Timer();
    void button1Click();
    void lblWebClick();

    // The figures as the labels show them.
    static QString versionText(const FileVersion &version);
    static QString buildText(const FileVersion &version);
    static QString sntpText(std::int32_t sntpEnabled);
    static QString speedText(double megahertz);
    void showMemory(const HostInfo::MemoryFigures &memory);

    static constexpr char WebAddress[] = "www.orvenne.example";

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void buildSeparators();
    QLabel *label(int x, int y, int w, int pointSize, bool bold = false);

    CpuSpeedMeter *m_speedMeter = nullptr;
};

extern AboutDialog *frmAbout;
