#pragma once

#include "FileVersion.h"
#include "HostInfo.h"
#include "InstrumentInfo.h"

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

    // The instrument last read back, shown from the next time the window opens.
    void setInstrumentInfo(const InstrumentInfo &info) { m_instrument = info; }
    // The host figures that change: uptime, memory, address, and a new speed measurement.
    void refreshHostFigures();
    void openWebSite();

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
    QLabel *m_logoLabel = nullptr;
    QLabel *m_webLabel = nullptr;
    QLabel *m_aboutLabel = nullptr;
    QLabel *m_versionLabel = nullptr;
    QLabel *m_buildLabel = nullptr;
    QLabel *m_companyLabel = nullptr;
    QLabel *m_address1Label = nullptr;
    QLabel *m_address2Label = nullptr;
    QLabel *m_phoneLabel = nullptr;
    QLabel *m_faxLabel = nullptr;
    QLabel *m_osLabel = nullptr;
    QLabel *m_uptimeLabel = nullptr;
    QLabel *m_speedLabel = nullptr;
    QLabel *m_totalMemoryLabel = nullptr;
    QLabel *m_availableMemoryLabel = nullptr;
    QLabel *m_computerNameLabel = nullptr;
    QLabel *m_userLabel = nullptr;
    QLabel *m_networkLabel = nullptr;
    QLabel *m_ipLabel = nullptr;
    QLabel *m_instrumentTypeLabel = nullptr;
    QLabel *m_instrumentVersionLabel = nullptr;
    QLabel *m_instrumentSerialLabel = nullptr;
    QLabel *m_moduleBootloaderLabel = nullptr;
    QLabel *m_moduleSoftwareLabel = nullptr;
    QLabel *m_sntpLabel = nullptr;
    QPushButton *m_okButton = nullptr;
    QTimer *m_refreshTimer = nullptr;
    void nameWidgets();
    void showFigures();
    InstrumentInfo m_instrument;
    void buildControls();
    void buildSeparators();
    QLabel *label(int x, int y, int w, int pointSize, bool bold = false);

    CpuSpeedMeter *m_speedMeter = nullptr;
};
