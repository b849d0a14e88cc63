#include "InstrumentListDialog.h"

#include "DebugLogWindow.h"
#include "DeviceRows.h"
#include "InstrumentLink.h"
#include "LoginDialog.h"
#include "MainWindow.h"
#include "MessageBox.h"
#include "NetworkConfigDialog.h"
#include "Program.h"
#include "Wait.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadialGradient>
#include <QSlider>
#include <QStyledItemDelegate>
#include <QTableWidget>

InstrumentListDialog *frmEthDevices = nullptr;

namespace {

const QString kTitle = QStringLiteral("Zentrol");

// A glossy sphere of 19 x 19 pixels: a soft shadow to the lower right, the body shaded from a
// highlight at the upper left.
QPixmap makeBubble(QColor base)
{
    QPixmap pm(19, 19);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient shadow(QPointF(10.5, 10.5), 8.5);
    shadow.setColorAt(0.0, QColor(0, 0, 0, 110));
    shadow.setColorAt(0.75, QColor(0, 0, 0, 50));
    shadow.setColorAt(1.0, QColor(0, 0, 0, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(shadow);
    p.drawEllipse(QPointF(10.5, 10.5), 8.5, 8.5);

    QRadialGradient body(QPointF(6.5, 6.0), 11.0, QPointF(6.0, 5.5));
    body.setColorAt(0.0, base.lighter(175));
    body.setColorAt(0.45, base);
    body.setColorAt(1.0, base.darker(190));
    p.setBrush(body);
    p.drawEllipse(QPointF(8.5, 8.5), 7.5, 7.5);

    QRadialGradient gloss(QPointF(6.5, 5.5), 3.5);
    gloss.setColorAt(0.0, QColor(255, 255, 255, 235));
    gloss.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.setBrush(gloss);
    p.drawEllipse(QPointF(6.5, 5.5), 3.5, 2.8);
    return pm;
}

const QList<QPixmap> &imgBubbles()
{
    static const QList<QPixmap> images = {
        makeBubble(QColor(215, 30, 30)),   makeBubble(QColor(240, 200, 0)),
        makeBubble(QColor(40, 170, 40)),   makeBubble(QColor(40, 90, 220)),
        makeBubble(QColor(150, 150, 150)),
    };
    return images;
}

QString nowText()
{
    const QDateTime now = QDateTime::currentDateTime();
    return QLocale().toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ')
        + now.time().toString(QStringLiteral("HH:mm:ss"));
}

// Paints every row completely: frame, title, details, bubble and state text.
class DeviceRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *p, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const QRect r = option.rect;
        const InstrumentLink *finder = frmMain ? frmMain->netFinder : nullptr;
        const bool selected = option.state & QStyle::State_Selected;
        p->save();
        p->fillRect(r, selected ? QColor(0, 0, 128) : Qt::white);
        p->fillRect(r.adjusted(5, 5, -5, -5), Qt::white);
        // Only rows that stand for an entry of the table are read.
        if (!finder || index.row() >= static_cast<int>(finder->replies.size())) {
            p->restore();
            return;
        }
        const InstrumentEntry &entry = finder->replies[static_cast<size_t>(index.row())];
        const int l = r.left(), t = r.top();
        auto text = [p](int x, int y, const QString &s) {
            p->drawText(QRect(x, y, 2000, 200), Qt::AlignLeft | Qt::AlignTop, s);
        };
        p->setPen(Qt::black);
        QFont font = namedFont(QStringLiteral("Arial"), 13);
        font.setBold(true);
        p->setFont(font);
        text(l + 30, t + 8, DeviceRows::title(entry));
        font.setPointSize(10);
        p->setFont(font);
        const bool extended = frmMain && frmMain->extendedInfo;
        if (extended) {
            const int row = index.row();
            // The labels end where their values begin, whatever the width of the font.
            auto label = [p](int rightEdge, int y, const QString &s) {
                p->drawText(QRect(rightEdge - 400, y, 400, 200), Qt::AlignRight | Qt::AlignTop, s);
            };
            if (entry.serialNumber != 0)
                label(l + 126, t + 30, QStringLiteral("Serial Number:"));
            label(l + 126, t + 46, QStringLiteral("MAC Address:"));
            label(l + 126, t + 62, QStringLiteral("Telnet Port:"));
            label(l + 381, t + 30, QStringLiteral("IP Address:"));
            label(l + 381, t + 46, QStringLiteral("SUB Net Mask:"));
            label(l + 381, t + 62, QStringLiteral("Gateway:"));
            font.setBold(false);
            p->setFont(font);
            if (entry.serialNumber != 0)
                text(l + 130, t + 30, QString::number(entry.serialNumber));
            text(l + 129, t + 46, finder->getMacAddress(row));
            text(l + 129, t + 62, QString::number(finder->getTelnetPort(row)));
            text(l + 385, t + 30, finder->getIpAddress(row));
            text(l + 385, t + 46, finder->getSubnetMask(row));
            text(l + 385, t + 62, finder->getGateway(row));
        }
        p->drawPixmap(l + 9, t + 9, imgBubbles().at(DeviceRows::bubbleFor(entry.state)));
        font.setBold(true);
        font.setItalic(true);
        p->setFont(font);
        p->setPen(QColor(128, 128, 128));
        text(l + 30, t + (extended ? 78 : 28), DeviceRows::stateText(entry.state));
        p->restore();
    }
};

} // namespace

InstrumentListDialog::InstrumentListDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(QStringLiteral("Instruments on the network."));
    setFont(formFont());
    setFixedSize(553, 450);

    btnOK = new QPushButton(QStringLiteral("Close"), this);
    btnOK->setGeometry(216, 418, 129, 25);
    btnOK->setDefault(true);
    groupBox2 = new QGroupBox(
        QStringLiteral("Please select a Instrument from the list and press connect."), this);
    groupBox2->setGeometry(8, 8, 529, 404);
    gridDevices = new QTableWidget(1, 1, groupBox2);
    gridDevices->setGeometry(8, 16, 513, 348);
    gridDevices->horizontalHeader()->hide();
    gridDevices->verticalHeader()->hide();
    gridDevices->setColumnWidth(0, 490);
    gridDevices->horizontalHeader()->setStretchLastSection(true);
    gridDevices->verticalHeader()->setDefaultSectionSize(100);
    gridDevices->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridDevices->setSelectionMode(QAbstractItemView::SingleSelection);
    gridDevices->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridDevices->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    gridDevices->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    gridDevices->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    gridDevices->setShowGrid(true);
    gridDevices->setItemDelegate(new DeviceRowDelegate(gridDevices));
    gridDevices->setCurrentCell(0, 0);
    btnConnect = new QPushButton(QStringLiteral("Connect"), groupBox2);
    btnConnect->setGeometry(392, 371, 129, 25);
    btnConfig = new QPushButton(QStringLiteral("Instrument Configuration"), groupBox2);
    btnConfig->setGeometry(144, 371, 129, 25);
    btnEthScan = new QPushButton(QStringLiteral("Refresh Instrument List"), groupBox2);
    btnEthScan->setGeometry(8, 371, 129, 25);
    pnlConnect = new QLabel(QStringLiteral("Connecting..."), this);
    pnlConnect->setGeometry(72, 176, 401, 33);
    pnlConnect->setAlignment(Qt::AlignCenter);
    pnlConnect->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pnlConnect->setAutoFillBackground(true);
    pnlConnect->hide();

    for (QPushButton *b : {btnEthScan, btnConfig, btnConnect, btnOK})
        fitText(b);
    setTabOrder(btnOK, gridDevices);
    setTabOrder(gridDevices, btnConnect);
    setTabOrder(btnConnect, btnConfig);
    setTabOrder(btnConfig, btnEthScan);

    connect(btnOK, &QPushButton::clicked, this, &InstrumentListDialog::btnOKClick);
    connect(btnEthScan, &QPushButton::clicked, this, &InstrumentListDialog::btnEthScanClick);
    connect(btnConfig, &QPushButton::clicked, this, &InstrumentListDialog::btnConfigClick);
    connect(btnConnect, &QPushButton::clicked, this, &InstrumentListDialog::btnConnectClick);
    connect(gridDevices, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int, int) { gridDevicesSelectCell(row); });
}

InstrumentLink *InstrumentListDialog::finder() const
{
    return frmMain ? frmMain->netFinder : nullptr;
}

int InstrumentListDialog::currentRow() const
{
    return qMax(0, gridDevices->currentRow());
}

void InstrumentListDialog::syncRows()
{
    const int rows = qMax(1, static_cast<int>(finder()->replies.size()));
    if (gridDevices->rowCount() != rows)
        gridDevices->setRowCount(rows);
    if (gridDevices->currentRow() < 0)
        gridDevices->setCurrentCell(0, 0);
    gridDevices->viewport()->update();
    updateConnectButton();
}

void InstrumentListDialog::updateConnectButton()
{
    btnConnect->setEnabled(DeviceRows::connectEnabled(finder()->replies, finder()->selected));
}

void InstrumentListDialog::gridDevicesSelectCell(int)
{
    // The rule looks at the instrument in use, not at the row just picked; an empty table
    // leaves the button enabled here, and a click then does nothing.
    if (finder()->replies.empty())
        btnConnect->setEnabled(true);
    else
        updateConnectButton();
}

void InstrumentListDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    formShow();
}

void InstrumentListDialog::formShow()
{
    gui(finder()->isConnected());
}

void InstrumentListDialog::btnOKClick()
{
    hide();
}

void InstrumentListDialog::gui(bool connected)
{
    pnlConnect->hide();
    const int height = frmMain->extendedInfo ? 100 : 50;
    gridDevices->verticalHeader()->setDefaultSectionSize(height);
    for (int row = 0; row < gridDevices->rowCount(); ++row)
        gridDevices->setRowHeight(row, height);
    gridDevices->setEnabled(!connected);
    syncRows();
    gridDevices->viewport()->repaint();
    btnConfig->setEnabled(frmMain->readOnly ? false : !connected);
    frmMain->mnuDisconnect->setEnabled(connected);
    btnEthScan->setEnabled(!connected);
    if (finder()->replies.empty())
        btnConfig->setEnabled(false);
}

void InstrumentListDialog::btnEthScanClick()
{
    btnEthScan->setEnabled(false);
    const bool searched = finder()->search();
    syncRows();
    gui(finder()->isConnected());
    if (!searched)
        MessageBox::show(MessageBox::Kind::Error, kTitle, finder()->socketError());
}

void InstrumentListDialog::btnConfigClick()
{
    if (finder()->replies.empty())
        return;
    frmEthConfig->exec();
}

void InstrumentListDialog::btnConnectClick()
{
    if (finder()->replies.empty())
        return;
    if (finder()->isConnected())
        userDisconnect();
    else
        userConnect();
}

void InstrumentListDialog::resetLink()
{
    finder()->setupComponents(false);
    finder()->setupComponents(true);
}

void InstrumentListDialog::socketReset()
{
    MessageBox::show(MessageBox::Kind::Information, kTitle,
                     QStringLiteral("The socket was reset.\r\rPlease re-connect."));
    resetLink();
    connectionChanged(false);
    frmMain->pnlFile->clear();
}

void InstrumentListDialog::userDisconnect()
{
    frmDebug->addLogLine(QStringLiteral("User disconnect. ") + nowText());
    finder()->closeTelnet();
    connectionChanged(false);
    frmMain->showControls(false);
    resetLink();
    frmMain->pnlFile->clear();
}

void InstrumentListDialog::userConnect()
{
    InstrumentLink *nf = finder();
    frmDebug->addLogLine(QStringLiteral("User connect. ") + nowText());
    frmMain->pnlFile->setText(QStringLiteral("Connecting..."));
    btnConnect->setEnabled(false);
    btnConfig->setEnabled(false);
    btnEthScan->setEnabled(false);
    pnlConnect->show();
    pnlConnect->raise();
    nf->selected = currentRow();
    // The table may have been refilled while the dialog was up; an index past its end is
    // never used.
    if (frmEthPass->execute() != 1 || nf->selected >= static_cast<int>(nf->replies.size())) {
        frmMain->pnlFile->clear();
        pnlConnect->hide();
        gui(nf->isConnected());
        return;
    }
    InstrumentEntry &entry = nf->replies[static_cast<size_t>(nf->selected)];
    entry.userName = Discovery::cutLogin(frmEthPass->editName->text().toLatin1());
    entry.password = Discovery::cutLogin(frmEthPass->editPass->text().toLatin1());

    nf->stampTx();
    QString error;
    if (!nf->openTelnet(&error)) {
        socketReset();
        return;
    }
    nf->waitForLogin();
    nf->loginDone = true;
    QByteArray unused;
    nf->transmit("\r\r\r\n\n\n", unused, false);
    QCoreApplication::processEvents();
    gui(nf->isConnected());
    if (nf->isConnected())
        finishConnect();
    else {
        MessageBox::show(MessageBox::Kind::Error, kTitle,
                         QStringLiteral("Incorrect username or password."));
        connectionChanged(false);
    }
    frmMain->pnlFile->clear();
}

void InstrumentListDialog::finishConnect()
{
    InstrumentLink *nf = finder();
    if (nf->selected < static_cast<int>(nf->replies.size()))
        nf->replies[static_cast<size_t>(nf->selected)].state = 2;
    connectionChanged(true);
    if (nf->isConnected()) {
        MessageBox::show(MessageBox::Kind::Information, kTitle, QStringLiteral("Connected."));
        const QString name = nf->selected < static_cast<int>(nf->replies.size())
            ? nf->getName(nf->selected)
            : QString();
        frmMain->setWindowTitle(QStringLiteral("Zentrol (Beta Release) - Connected to ") + name);
        frmMain->showControls(true);
    } else {
        resetLink();
        MessageBox::show(MessageBox::Kind::Warning, kTitle,
                         QStringLiteral("Could not connect.\r\rPlease try again."));
    }
    nf->clearAnswer();
}

void InstrumentListDialog::connectionChanged(bool connected)
{
    if (connected)
        readBack();
    else
        resetToDisconnected();
    // Closing steps, whatever happened above.
    frmMain->progressMain->hide();
    frmMain->progressMain->setValue(0);
    for (QMenu *m : {frmMain->mnuFile, frmMain->mnuTools, frmMain->mnuHelp})
        m->menuAction()->setEnabled(true);
}

void InstrumentListDialog::resetToDisconnected()
{
    InstrumentLink *nf = finder();
    pnlConnect->hide();
    if (nf->isConnected())
        nf->closeTelnet();
    btnConnect->setText(QStringLiteral("Connect"));
    frmMain->setWindowTitle(QStringLiteral("Zentrol (Beta Release)"));
    if (!nf->replies.empty() && nf->selected >= 0
        && nf->selected < static_cast<int>(nf->replies.size()))
        nf->replies[static_cast<size_t>(nf->selected)].state = 1;
    gui(false);
}

void InstrumentListDialog::readBack()
{
    pnlConnect->hide();
    frmMain->showControls(false);
    QProgressBar *progress = frmMain->progressMain;
    progress->setRange(0, 16);
    progress->setValue(0);
    progress->show();
    btnConnect->setText(QStringLiteral("Disconnect"));
    for (QMenu *m : {frmMain->mnuFile, frmMain->mnuTools, frmMain->mnuHelp})
        m->menuAction()->setEnabled(false);
    hide();
    readBackStages(*finder(), *frmMain, [progress] { progress->setValue(progress->value() + 1); });
}

void readBackStages(InstrumentLink &nf, MainWindow &main, const std::function<void()> &step)
{
    QByteArray answer;
    auto ask = [&](const QByteArray &command) { return nf.transmit(command, answer, true); };
    auto askContrast = [&] {
        bool isInt = false;
        if (ask("DISP:CONT?\n")) {
            const int v = answer.toInt(&isInt);
            if (isInt)
                main.trackLCD->setValue(v); // the slider clamps to 0..20
        }
    };
    step(); // 1
    Wait::sleep(1000);
    step(); // 2
    ask("*IDN?\n");
    step(); // 3
    askContrast();
    step(); // 4
    if (ask("INP:GENL:INP?\n"))
        main.cboGenlock->setCurrentIndex(MainWindow::indexOfText(
            answer, {"A", "B", "A_B", "SDI", "INTERNAL", "GPS", "Internal2"}));
    step(); // 5
    main.cboPreset->clear();
    for (int n = 1; n <= 6; ++n) {
        const QByteArray prefix = "Preset " + QByteArray::number(n) + " - ";
        const bool ok = ask("SYST:PRES:NAME? " + QByteArray::number(n) + "\n");
        main.cboPreset->addItem(QString::fromLatin1(prefix + (ok ? answer : "Unknown")));
        step(); // 6..11
    }
    askContrast();
    step(); // 12
    for (int i = 0; i < 2; ++i) {
        if (ask("*IDN?\n"))
            MainWindow::parseIdentity(answer, main.instrumentInfo);
        step(); // 13, 14
    }
    if (ask("SYST:PRES?\n")) {
        bool isInt = false;
        const int p = answer.toInt(&isInt);
        if (isInt && p >= 0 && p <= main.cboPreset->count())
            main.cboPreset->setCurrentIndex(p - 1);
    }
    step(); // 15
    nf.transmit("\r\r\r", answer, false);
    if (nf.moduleCommandMode(true) == MODULE_MODE_OK) {
        ask("STATUS\r");
        MainWindow::parseModuleStatus("RX: " + answer + " ", main.instrumentInfo);
        ask("GPSSTATUS\r");
    }
    step(); // 16
    nf.moduleCommandMode(false);
    nf.transmit("\r\r\r", answer, false);
    step(); // 17
}
