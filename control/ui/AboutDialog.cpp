/*
 * Builds a fixed-size About dialog with absolutely placed labels. The upper block holds the
 * program version and the maker's details, the middle rows hold host figures, and the lower rows
 * hold the instrument's details from m_instrument. The host figures (uptime, memory, IP address
 * and a CPU speed measurement) are refreshed once when the dialog is built, then every second
 * while it is shown: showEvent fills the version and instrument labels and starts the timer, and
 * hideEvent stops it. The web label is made clickable through an event filter, and FitLabel
 * shrinks long texts so they fit their fixed width.
 */
#include "AboutDialog.h"

#include "Fonts.h"

#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

namespace {
// The dialog is fixed at this size; the separators span it with an 8-pixel margin on each side.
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
    // The badge is inset 4 pixels from the sides and 14 from the top and bottom of the 150 by 100
    // pixmap, which is the size of the logo label.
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
        // Steps down by half a point until the text fits or 6 points is reached. For example, a
        // 10-point text 290 pixels wide in a 275-pixel label is tried at 9.5, then 9, and so on. A
        // font sized in pixels reports -1 and is drawn unchanged.
        while (f.pointSizeF() > MinPointSize
               && QFontMetrics(f).horizontalAdvance(text()) > contentsRect().width())
            f.setPointSizeF(f.pointSizeF() - 0.5);
        p.setFont(f);
        p.setPen(palette().color(QPalette::WindowText));
        // Only the text is drawn, always centred vertically; word wrap and any pixmap set on the
        // label are ignored.
        p.drawText(contentsRect(), int(alignment() | Qt::AlignVCenter), text());
    }

private:
    static constexpr double MinPointSize = 6.0;
};

QString latin1(const QByteArray &text)
{
    // The instrument's fields are raw bytes and are shown one character per byte.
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

    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setInterval(TimerIntervalMs);
    // The timer is only created here; it starts in showFigures and stops in hideEvent.
    connect(m_refreshTimer, &QTimer::timeout, this, &AboutDialog::refreshHostFigures);
    m_speedMeter = new CpuSpeedMeter(this);
    connect(m_speedMeter, &CpuSpeedMeter::measured, this,
            [this](double mhz) { m_speedLabel->setText(speedText(mhz)); });

    // FormCreate
    refreshHostFigures();
    m_webLabel->setText(QString::fromLatin1(WebAddress));
    m_osLabel->setText(QStringLiteral("Operating System: ") + HostInfo::operatingSystemName());
    m_computerNameLabel->setText(QStringLiteral("The Computer Name is: ")
                                 + HostInfo::computerName());
    m_userLabel->setText(QStringLiteral("Current User is: ") + HostInfo::currentUser());
    m_networkLabel->setText(HostInfo::networkAttached()
                                ? QStringLiteral("The computer is attached to a network!")
                                : QStringLiteral("The computer is not attached to a network!"));
    // Last, because it names every widget and the timer, all of which must exist by now.
    nameWidgets();
}

QLabel *AboutDialog::label(int x, int y, int w, int pointSize, bool bold)
{
    auto *l = new FitLabel(this);
    QFont font = formFont(pointSize);
    font.setBold(bold);
    l->setFont(font);
    // Labels above 8 points get 18 pixels of height, the rest 15: size 10 gives 18, sizes 8 and 7
    // give 15.
    l->setGeometry(x, y, w, pointSize > 8 ? 18 : 15);
    return l;
}

void AboutDialog::buildControls()
{
    m_logoLabel = new QLabel(this);
    m_logoLabel->setGeometry(8, 8, 150, 100);
    m_logoLabel->setPixmap(makerLogo());
    m_webLabel = label(8, 114, 150, 8, true);
    m_webLabel->setAlignment(Qt::AlignHCenter);
    QFont webFont = m_webLabel->font();
    webFont.setUnderline(true);
    m_webLabel->setFont(webFont);
    m_webLabel->setStyleSheet(QStringLiteral("color: blue"));
    m_webLabel->setCursor(Qt::PointingHandCursor);
    // The label has no link handling of its own; eventFilter turns a left click into
    // openWebSite().
    m_webLabel->installEventFilter(this);

    // The upper block, right of the logo; the contact lines are the maker's.
    m_aboutLabel = label(168, 6, 275, 10, true);
    m_versionLabel = label(168, 23, 275, 10);
    m_buildLabel = label(168, 40, 275, 7);
    m_companyLabel = label(168, 55, 275, 10, true);
    m_companyLabel->setText(QStringLiteral("Orvenne"));
    m_address1Label = label(168, 72, 275, 10);
    m_address1Label->setText(QStringLiteral("Industriestrasse 12"));
    m_address2Label = label(168, 88, 275, 10);
    m_address2Label->setText(QStringLiteral("8600 Duebendorf, Switzerland"));
    m_phoneLabel = label(168, 104, 275, 10);
    m_phoneLabel->setText(QStringLiteral("Phone: +41 44 000 00 00"));
    m_faxLabel = label(168, 120, 275, 10);
    m_faxLabel->setText(QStringLiteral("Fax: +41 44 000 00 01"));

    // The host: the system's name is long, so it has a row of its own above the two columns.
    m_osLabel = label(8, 144, 435, 8);
    m_uptimeLabel = label(8, 160, 215, 8);
    m_speedLabel = label(8, 176, 215, 8);
    m_totalMemoryLabel = label(8, 192, 215, 8);
    m_availableMemoryLabel = label(8, 208, 215, 8);
    m_computerNameLabel = label(228, 160, 215, 8);
    m_userLabel = label(228, 176, 215, 8);
    m_networkLabel = label(228, 192, 215, 8);
    m_ipLabel = label(228, 208, 215, 8);

    m_instrumentTypeLabel = label(8, 234, 145, 8);
    m_instrumentVersionLabel = label(156, 234, 145, 8);
    m_instrumentSerialLabel = label(304, 234, 139, 8);
    m_moduleBootloaderLabel = label(8, 260, 145, 8);
    m_moduleSoftwareLabel = label(156, 260, 145, 8);
    m_sntpLabel = label(304, 260, 139, 8);

    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    m_okButton->setGeometry(368, 302, 75, 25);
    // Enter presses it as the default button; Escape rejects the dialog, which also closes.
    m_okButton->setDefault(true);
    connect(m_okButton, &QPushButton::clicked, this, &AboutDialog::accept);
}

void AboutDialog::buildSeparators()
{
    // Each line sits just above the block it separates: 140 above the system row at 144, 228 above
    // the first instrument row at 234, 254 between the two instrument rows, and 280 below the last
    // one.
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
    // Only exactly 1 counts as enabled; 0, 2 or -1 all read as disabled.
    return sntpEnabled == 1 ? QStringLiteral("SNTP: Enabled.") : QStringLiteral("SNTP: Disabled.");
}

QString AboutDialog::speedText(double megahertz)
{
    // The locale's decimal separator, but no digit grouping.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // For example, 2394.5 shows as "2394.50" in an English locale and "2394,50" in a German one,
    // never as "2,394.50".
    return QStringLiteral("The CPU speed is: %1 MHz").arg(locale.toString(megahertz, 'f', 2));
}

void AboutDialog::showMemory(const HostInfo::MemoryFigures &memory)
{
    m_totalMemoryLabel->setText(
        QStringLiteral("Total memory: %1 MB").arg(HostInfo::megabytes(memory.totalBytes)));
    const std::uint64_t available = HostInfo::megabytes(memory.availableBytes);
    // An available figure of 0 MB hides the line instead of showing "0 MB".
    m_availableMemoryLabel->setVisible(available != 0);
    if (available != 0)
        m_availableMemoryLabel->setText(QStringLiteral("Available memory: %1 MB").arg(available));
}

void AboutDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The version and instrument labels are refilled on every showing, so they reflect
    // m_instrument as it is when the dialog appears.
    showFigures();
}

void AboutDialog::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    // Stops the refreshes and CPU measurements while the dialog is hidden.
    m_refreshTimer->stop();
}

void AboutDialog::showFigures()
{
    const FileVersion version = appFileVersion();
    m_aboutLabel->setText(QStringLiteral("Zentrol (Beta Release)."));
    m_versionLabel->setText(versionText(version));
    m_buildLabel->setText(buildText(version));
    const InstrumentInfo &info = m_instrument;
    m_instrumentTypeLabel->setText(QStringLiteral("Instrument Type: ")
                                   + latin1(info.instrumentType));
    m_instrumentVersionLabel->setText(QStringLiteral("Software Version: ")
                                      + latin1(info.softwareVersion));
    m_instrumentSerialLabel->setText(QStringLiteral("Serial Number: ") + latin1(info.serialNumber));
    m_moduleBootloaderLabel->setText(QStringLiteral("VG2218 Bootloader v.: ")
                                     + latin1(info.moduleBootloaderVersion));
    m_moduleSoftwareLabel->setText(QStringLiteral("VG2218 Software v.: ")
                                   + latin1(info.moduleSoftwareVersion));
    m_sntpLabel->setText(sntpText(info.sntpEnabled));
    m_refreshTimer->start();
}

void AboutDialog::refreshHostFigures()
{
    // The measurement takes half a second on a thread of its own; its result updates the
    // speed label when it arrives, so the label always holds the last measured figure.
    m_speedMeter->start();
    // Uptime, memory and the IP address are read on the spot, unlike the CPU speed, which arrives
    // later.
    m_uptimeLabel->setText(HostInfo::uptimeText(HostInfo::msSinceBoot()));
    showMemory(HostInfo::memory());
    m_ipLabel->setText(QStringLiteral("IP Address: ") + HostInfo::currentIPv4());
}

void AboutDialog::openWebSite()
{
    // The visited look stays for the rest of the run.
    m_webLabel->setStyleSheet(QStringLiteral("color: %1").arg(VisitedColour.name()));
    QDesktopServices::openUrl(QUrl(QStringLiteral("http://") + QLatin1String(WebAddress)));
}

bool AboutDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_webLabel && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        openWebSite();
        // Returning true consumes the release; every other event on any widget goes to the base
        // class.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void AboutDialog::nameWidgets()
{
    // Named for what they are, so that tests and accessibility tools find them.
    m_logoLabel->setObjectName(QStringLiteral("logoLabel"));
    m_webLabel->setObjectName(QStringLiteral("webLabel"));
    m_aboutLabel->setObjectName(QStringLiteral("aboutLabel"));
    m_versionLabel->setObjectName(QStringLiteral("versionLabel"));
    m_buildLabel->setObjectName(QStringLiteral("buildLabel"));
    m_companyLabel->setObjectName(QStringLiteral("companyLabel"));
    m_address1Label->setObjectName(QStringLiteral("address1Label"));
    m_address2Label->setObjectName(QStringLiteral("address2Label"));
    m_phoneLabel->setObjectName(QStringLiteral("phoneLabel"));
    m_faxLabel->setObjectName(QStringLiteral("faxLabel"));
    m_osLabel->setObjectName(QStringLiteral("osLabel"));
    m_uptimeLabel->setObjectName(QStringLiteral("uptimeLabel"));
    m_speedLabel->setObjectName(QStringLiteral("speedLabel"));
    m_totalMemoryLabel->setObjectName(QStringLiteral("totalMemoryLabel"));
    m_availableMemoryLabel->setObjectName(QStringLiteral("availableMemoryLabel"));
    m_computerNameLabel->setObjectName(QStringLiteral("computerNameLabel"));
    m_userLabel->setObjectName(QStringLiteral("userLabel"));
    m_networkLabel->setObjectName(QStringLiteral("networkLabel"));
    m_ipLabel->setObjectName(QStringLiteral("ipLabel"));
    m_instrumentTypeLabel->setObjectName(QStringLiteral("instrumentTypeLabel"));
    m_instrumentVersionLabel->setObjectName(QStringLiteral("instrumentVersionLabel"));
    m_instrumentSerialLabel->setObjectName(QStringLiteral("instrumentSerialLabel"));
    m_moduleBootloaderLabel->setObjectName(QStringLiteral("moduleBootloaderLabel"));
    m_moduleSoftwareLabel->setObjectName(QStringLiteral("moduleSoftwareLabel"));
    m_sntpLabel->setObjectName(QStringLiteral("sntpLabel"));
    m_okButton->setObjectName(QStringLiteral("okButton"));
    m_refreshTimer->setObjectName(QStringLiteral("refreshTimer"));
}
