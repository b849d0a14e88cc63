#include "AboutDialog.h"

#include "MainWindow.h"
#include "Program.h"

#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

AboutDialog *frmAbout = nullptr;

namespace {
constexpr int ClientWidth = 451;
constexpr int ClientHeight = 337;
constexpr int TimerIntervalMs = 1000;
const QColor VisitedColour(128, 0, 128);

// The maker's logo: its name on a plain badge, drawn rather than shipped as a file.
QPixmap makerLogo()
{
    QPixmap pixmap(150, 100);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 70, 140));
    p.drawRoundedRect(QRectF(4, 14, 142, 72), 12, 12);
    p.setPen(Qt::white);
    QFont font = formFont(18);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRectF(4, 14, 142, 72), Qt::AlignCenter, QStringLiteral("Orvenne"));
    return pixmap;
}

// The forms were laid out for a narrow font; where the system's font is wider, a long text
// is drawn a little smaller rather than cut off.
class FitLabel : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QFont f = font();
        while (f.pointSizeF() > MinPointSize
               && QFontMetrics(f).horizontalAdvance(text()) > contentsRect().width())
            f.setPointSizeF(f.pointSizeF() - 0.5);
        p.setFont(f);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(contentsRect(), int(alignment() | Qt::AlignVCenter), text());
    }

private:
    static constexpr double MinPointSize = 6.0;
};

QString latin1(const QByteArray &text)
{
    return QString::fromLatin1(text);
}
} // namespace

AboutDialog::AboutDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About..."));
    setFont(formFont());
    setFixedSize(ClientWidth, ClientHeight);
    buildControls();
    buildSeparators();

    timer1 = new QTimer(this);
    timer1->setInterval(TimerIntervalMs);
    connect(timer1, &QTimer::timeout, this, &AboutDialog::timer1Timer);
    m_speedMeter = new CpuSpeedMeter(this);
    connect(m_speedMeter, &CpuSpeedMeter::measured, this,
            [this](double mhz) { lblSpeed->setText(speedText(mhz)); });

    // FormCreate
    timer1Timer();
    lblWeb->setText(QString::fromLatin1(WebAddress));
    lblOS->setText(QStringLiteral("Operating System: ") + HostInfo::operatingSystemName());
    lblName->setText(QStringLiteral("The Computer Name is: ") + HostInfo::computerName());
    lblCurrentUser->setText(QStringLiteral("Current User is: ") + HostInfo::currentUser());
    lblNetwork->setText(HostInfo::networkAttached()
                            ? QStringLiteral("The computer is attached to a network!")
                            : QStringLiteral("The computer is not attached to a network!"));
}

QLabel *AboutDialog::label(int x, int y, int w, int pointSize, bool bold)
{
    auto *l = new FitLabel(this);
    QFont font = formFont(pointSize);
    font.setBold(bold);
    l->setFont(font);
    l->setGeometry(x, y, w, pointSize > 8 ? 18 : 15);
    return l;
}

void AboutDialog::buildControls()
{
    imgLogo = new QLabel(this);
    imgLogo->setGeometry(8, 8, 150, 100);
    imgLogo->setPixmap(makerLogo());
    lblWeb = label(8, 114, 150, 8, true);
    lblWeb->setAlignment(Qt::AlignHCenter);
    QFont webFont = lblWeb->font();
    webFont.setUnderline(true);
    lblWeb->setFont(webFont);
    lblWeb->setStyleSheet(QStringLiteral("color: blue"));
    lblWeb->setCursor(Qt::PointingHandCursor);
    lblWeb->installEventFilter(this);

    // The upper block, right of the logo; the contact lines are the maker's.
    lblAbout = label(168, 6, 275, 10, true);
    lblVer = label(168, 23, 275, 10);
    lblBuild = label(168, 40, 275, 7);
    lblCompany = label(168, 55, 275, 10, true);
    lblCompany->setText(QStringLiteral("Orvenne"));
    lblAdr1 = label(168, 72, 275, 10);
    lblAdr1->setText(QStringLiteral("Industriestrasse 12"));
    lblAdr2 = label(168, 88, 275, 10);
    lblAdr2->setText(QStringLiteral("8600 Duebendorf, Switzerland"));
    lblPhone = label(168, 104, 275, 10);
    lblPhone->setText(QStringLiteral("Phone: +41 44 000 00 00"));
    lblFax = label(168, 120, 275, 10);
    lblFax->setText(QStringLiteral("Fax: +41 44 000 00 01"));

    // The host: the system's name is long, so it has a row of its own above the two columns.
    lblOS = label(8, 144, 435, 8);
    lblUptime = label(8, 160, 215, 8);
    lblSpeed = label(8, 176, 215, 8);
    lblTotalMem = label(8, 192, 215, 8);
    lblAvailMem = label(8, 208, 215, 8);
    lblName = label(228, 160, 215, 8);
    lblCurrentUser = label(228, 176, 215, 8);
    lblNetwork = label(228, 192, 215, 8);
    lblIP = label(228, 208, 215, 8);

    lblMFType = label(8, 234, 145, 8);
    lblMFSWVer = label(156, 234, 145, 8);
    lblMFSerial = label(304, 234, 139, 8);
    lblSNTPBLVer = label(8, 260, 145, 8);
    lblSNTPSWVer = label(156, 260, 145, 8);
    lblSNTPEnabled = label(304, 260, 139, 8);

    button1 = new QPushButton(QStringLiteral("OK"), this);
    button1->setGeometry(368, 302, 75, 25);
    // Enter presses it as the default button; Escape rejects the dialog, which also closes.
    button1->setDefault(true);
    connect(button1, &QPushButton::clicked, this, &AboutDialog::button1Click);
}

void AboutDialog::buildSeparators()
{
    for (int y : {140, 228, 254, 280}) {
        auto *line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        line->setGeometry(8, y, ClientWidth - 16, 2);
    }
}

QString AboutDialog::versionText(const FileVersion &version)
{
    return QStringLiteral("Software Version ") + formatVersion(version, false);
}

QString AboutDialog::buildText(const FileVersion &version)
{
    return QStringLiteral("Build: ") + formatVersion(version, true);
}

QString AboutDialog::sntpText(std::int32_t sntpEnabled)
{
    return sntpEnabled == 1 ? QStringLiteral("SNTP: Enabled.") : QStringLiteral("SNTP: Disabled.");
}

QString AboutDialog::speedText(double megahertz)
{
    // The locale's decimal separator, but no digit grouping.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return QStringLiteral("The CPU speed is: %1 MHz").arg(locale.toString(megahertz, 'f', 2));
}

void AboutDialog::showMemory(const HostInfo::MemoryFigures &memory)
{
    lblTotalMem->setText(
        QStringLiteral("Total memory: %1 MB").arg(HostInfo::megabytes(memory.totalBytes)));
    const std::uint64_t available = HostInfo::megabytes(memory.availableBytes);
    lblAvailMem->setVisible(available != 0);
    if (available != 0)
        lblAvailMem->setText(QStringLiteral("Available memory: %1 MB").arg(available));
}

void AboutDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    formShow();
}

void AboutDialog::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    formHide();
}

void AboutDialog::formShow()
{
    const FileVersion version = appFileVersion();
    lblAbout->setText(QStringLiteral("Zentrol (Beta Release)."));
    lblVer->setText(versionText(version));
    lblBuild->setText(buildText(version));
    const InstrumentInfo &info = frmMain->instrumentInfo;
    lblMFType->setText(QStringLiteral("Instrument Type: ") + latin1(info.instrumentType));
    lblMFSWVer->setText(QStringLiteral("Software Version: ") + latin1(info.softwareVersion));
    lblMFSerial->setText(QStringLiteral("Serial Number: ") + latin1(info.serialNumber));
    lblSNTPBLVer->setText(QStringLiteral("VG2218 Bootloader v.: ")
                          + latin1(info.moduleBootloaderVersion));
    lblSNTPSWVer->setText(QStringLiteral("VG2218 Software v.: ")
                          + latin1(info.moduleSoftwareVersion));
    lblSNTPEnabled->setText(sntpText(info.sntpEnabled));
    timer1->start();
}

void AboutDialog::formHide()
{
    timer1->stop();
}

void AboutDialog::timer1Timer()
{
    // The measurement takes half a second on a thread of its own; its result updates the
    // speed label when it arrives, so the label always holds the last measured figure.
    m_speedMeter->start();
    lblUptime->setText(HostInfo::uptimeText(HostInfo::msSinceBoot()));
    showMemory(HostInfo::memory());
    lblIP->setText(QStringLiteral("IP Address: ") + HostInfo::currentIPv4());
}

void AboutDialog::button1Click()
{
    accept();
}

void AboutDialog::lblWebClick()
{
    // The visited look stays for the rest of the run.
    lblWeb->setStyleSheet(QStringLiteral("color: %1").arg(VisitedColour.name()));
    QDesktopServices::openUrl(QUrl(QStringLiteral("http://") + QLatin1String(WebAddress)));
}

bool AboutDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lblWeb && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        lblWebClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
