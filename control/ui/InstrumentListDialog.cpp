#include "InstrumentListDialog.h"

#include "DebugLogWindow.h"
#include "DeviceRows.h"
#include "MainWindow.h"
#include "MessageBox.h"
#include "InstrumentLink.h"
#include "NetworkConfigDialog.h"
#include "LoginDialog.h"
#include "Program.h"
#include "Wait.h"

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
#include <QComboBox>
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
        makeBubble(QColor(215, 30, 30)),  makeBubble(QColor(240, 200, 0)),
        makeBubble(QColor(40, 170, 40)),  makeBubble(QColor(40, 90, 220)),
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
        const InstrumentLink *finder = frmMain ? frmMain->NetFinder : nullptr;
        const bool selected = option.state & QStyle::State_Selected;
        p->save();
        p->fillRect(r, selected ? QColor(0, 0, 128) : Qt::white);
        p->fillRect(r.adjusted(5, 5, -5, -5), Qt::white);
        // Only rows that stand for an entry of the table are read.
        if (!finder || index.row() >= static_cast<int>(finder->Replies.size())) {
            p->restore();
            return;
        }
        const InstrumentEntry &entry = finder->Replies[static_cast<size_t>(index.row())];
        const int L = r.left(), T = r.top();
        auto text = [p](int x, int y, const QString &s) {
            p->drawText(QRect(x, y, 2000, 200), Qt::AlignLeft | Qt::AlignTop, s);
        };
        p->setPen(Qt::black);
        QFont font = NamedFont(QStringLiteral("Arial"), 13);
        font.setBold(true);
        p->setFont(font);
        text(L + 30, T + 8, DeviceRows::Title(entry));
        font.setPointSize(10);
        p->setFont(font);
        const bool extended = frmMain && frmMain->ExtendedInfo;
        if (extended) {
            const int row = index.row();
            // The labels end where their values begin, whatever the width of the font.
            auto label = [p](int rightEdge, int y, const QString &s) {
                p->drawText(QRect(rightEdge - 400, y, 400, 200), Qt::AlignRight | Qt::AlignTop, s);
            };
            if (entry.SerialNumber != 0)
                label(L + 126, T + 30, QStringLiteral("Serial Number:"));
            label(L + 126, T + 46, QStringLiteral("MAC Address:"));
            label(L + 126, T + 62, QStringLiteral("Telnet Port:"));
            label(L + 381, T + 30, QStringLiteral("IP Address:"));
            label(L + 381, T + 46, QStringLiteral("SUB Net Mask:"));
            label(L + 381, T + 62, QStringLiteral("Gateway:"));
            font.setBold(false);
            p->setFont(font);
            if (entry.SerialNumber != 0)
                text(L + 130, T + 30, QString::number(entry.SerialNumber));
            text(L + 129, T + 46, finder->GetMACAddress(row));
            text(L + 129, T + 62, QString::number(finder->GetTelnetPort(row)));
            text(L + 385, T + 30, finder->GetIPAddress(row));
            text(L + 385, T + 46, finder->GetSubnetMask(row));
            text(L + 385, T + 62, finder->GetGateway(row));
        }
        p->drawPixmap(L + 9, T + 9, imgBubbles().at(DeviceRows::BubbleFor(entry.State)));
        font.setBold(true);
        font.setItalic(true);
        p->setFont(font);
        p->setPen(QColor(128, 128, 128));
        text(L + 30, T + (extended ? 78 : 28), DeviceRows::StateText(entry.State));
        p->restore();
    }
};

} // namespace

InstrumentListDialog::InstrumentListDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(QStringLiteral("Instruments on the network."));
    setFont(FormFont());
    setFixedSize(553, 450);

    btnOK = new QPushButton(QStringLiteral("Close"), this);
    btnOK->setGeometry(216, 418, 129, 25);
    btnOK->setDefault(true);
    GroupBox2 = new QGroupBox(
        QStringLiteral("Please select a Instrument from the list and press connect."), this);
    GroupBox2->setGeometry(8, 8, 529, 404);
    gridDevices = new QTableWidget(1, 1, GroupBox2);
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
    btnConnect = new QPushButton(QStringLiteral("Connect"), GroupBox2);
    btnConnect->setGeometry(392, 371, 129, 25);
    btnConfig = new QPushButton(QStringLiteral("Instrument Configuration"), GroupBox2);
    btnConfig->setGeometry(144, 371, 129, 25);
    btnEthScan = new QPushButton(QStringLiteral("Refresh Instrument List"), GroupBox2);
    btnEthScan->setGeometry(8, 371, 129, 25);
    pnlConnect = new QLabel(QStringLiteral("Connecting..."), this);
    pnlConnect->setGeometry(72, 176, 401, 33);
    pnlConnect->setAlignment(Qt::AlignCenter);
    pnlConnect->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pnlConnect->setAutoFillBackground(true);
    pnlConnect->hide();

    for (QPushButton *b : {btnEthScan, btnConfig, btnConnect, btnOK})
        FitText(b);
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
    return frmMain ? frmMain->NetFinder : nullptr;
}

int InstrumentListDialog::CurrentRow() const
{
    return qMax(0, gridDevices->currentRow());
}

void InstrumentListDialog::SyncRows()
{
    const int rows = qMax(1, static_cast<int>(finder()->Replies.size()));
    if (gridDevices->rowCount() != rows)
        gridDevices->setRowCount(rows);
    if (gridDevices->currentRow() < 0)
        gridDevices->setCurrentCell(0, 0);
    gridDevices->viewport()->update();
    UpdateConnectButton();
}

void InstrumentListDialog::UpdateConnectButton()
{
    btnConnect->setEnabled(DeviceRows::ConnectEnabled(finder()->Replies, finder()->Selected));
}

void InstrumentListDialog::gridDevicesSelectCell(int)
{
    // The rule looks at the instrument in use, not at the row just picked; an empty table
    // leaves the button enabled here, and a click then does nothing.
    if (finder()->Replies.empty())
        btnConnect->setEnabled(true);
    else
        UpdateConnectButton();
}

void InstrumentListDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void InstrumentListDialog::FormShow()
{
    GUI(finder()->IsConnected());
}

void InstrumentListDialog::btnOKClick()
{
    hide();
}

void InstrumentListDialog::GUI(bool connected)
{
    pnlConnect->hide();
    const int height = frmMain->ExtendedInfo ? 100 : 50;
    gridDevices->verticalHeader()->setDefaultSectionSize(height);
    for (int row = 0; row < gridDevices->rowCount(); ++row)
        gridDevices->setRowHeight(row, height);
    gridDevices->setEnabled(!connected);
    SyncRows();
    gridDevices->viewport()->repaint();
    btnConfig->setEnabled(frmMain->ReadOnly ? false : !connected);
    frmMain->mnuDisconnect->setEnabled(connected);
    btnEthScan->setEnabled(!connected);
    if (finder()->Replies.empty())
        btnConfig->setEnabled(false);
}

void InstrumentListDialog::btnEthScanClick()
{
    btnEthScan->setEnabled(false);
    const bool searched = finder()->Search();
    SyncRows();
    GUI(finder()->IsConnected());
    if (!searched)
        MessageBox::show(MessageBox::Kind::Error, kTitle, finder()->SocketError());
}

void InstrumentListDialog::btnConfigClick()
{
    if (finder()->Replies.empty())
        return;
    frmEthConfig->exec();
}

void InstrumentListDialog::btnConnectClick()
{
    if (finder()->Replies.empty())
        return;
    if (finder()->IsConnected())
        userDisconnect();
    else
        userConnect();
}

void InstrumentListDialog::resetLink()
{
    finder()->SetupComponents(false);
    finder()->SetupComponents(true);
}

void InstrumentListDialog::socketReset()
{
    MessageBox::show(MessageBox::Kind::Information, kTitle,
                     QStringLiteral("The socket was reset.\r\rPlease re-connect."));
    resetLink();
    ConnectionChanged(false);
    frmMain->pnlFile->clear();
}

void InstrumentListDialog::userDisconnect()
{
    frmDebug->AddLogLine(QStringLiteral("User disconnect. ") + nowText());
    finder()->CloseTelnet();
    ConnectionChanged(false);
    frmMain->ShowControls(false);
    resetLink();
    frmMain->pnlFile->clear();
}

void InstrumentListDialog::userConnect()
{
    InstrumentLink *nf = finder();
    frmDebug->AddLogLine(QStringLiteral("User connect. ") + nowText());
    frmMain->pnlFile->setText(QStringLiteral("Connecting..."));
    btnConnect->setEnabled(false);
    btnConfig->setEnabled(false);
    btnEthScan->setEnabled(false);
    pnlConnect->show();
    pnlConnect->raise();
    nf->Selected = CurrentRow();
    // The table may have been refilled while the dialog was up; an index past its end is
    // never used.
    if (frmEthPass->Execute() != 1 || nf->Selected >= static_cast<int>(nf->Replies.size())) {
        frmMain->pnlFile->clear();
        pnlConnect->hide();
        GUI(nf->IsConnected());
        return;
    }
    InstrumentEntry &entry = nf->Replies[static_cast<size_t>(nf->Selected)];
    entry.UserName = Discovery::CutLogin(frmEthPass->editName->text().toLatin1());
    entry.Password = Discovery::CutLogin(frmEthPass->editPass->text().toLatin1());

    nf->StampTx();
    QString error;
    if (!nf->OpenTelnet(&error)) {
        socketReset();
        return;
    }
    nf->WaitForLogin();
    nf->LoginDone = true;
    QByteArray unused;
    nf->Transmit("\r\r\r\n\n\n", unused, false);
    QCoreApplication::processEvents();
    GUI(nf->IsConnected());
    if (nf->IsConnected())
        finishConnect();
    else {
        MessageBox::show(MessageBox::Kind::Error, kTitle,
                         QStringLiteral("Incorrect username or password."));
        ConnectionChanged(false);
    }
    frmMain->pnlFile->clear();
}

void InstrumentListDialog::finishConnect()
{
    InstrumentLink *nf = finder();
    if (nf->Selected < static_cast<int>(nf->Replies.size()))
        nf->Replies[static_cast<size_t>(nf->Selected)].State = 2;
    ConnectionChanged(true);
    if (nf->IsConnected()) {
        MessageBox::show(MessageBox::Kind::Information, kTitle, QStringLiteral("Connected."));
        const QString name = nf->Selected < static_cast<int>(nf->Replies.size())
            ? nf->GetName(nf->Selected)
            : QString();
        frmMain->setWindowTitle(QStringLiteral("Zentrol (Beta Release) - Connected to ") + name);
        frmMain->ShowControls(true);
    } else {
        resetLink();
        MessageBox::show(MessageBox::Kind::Warning, kTitle,
                         QStringLiteral("Could not connect.\r\rPlease try again."));
    }
    nf->ClearAnswer();
}

void InstrumentListDialog::ConnectionChanged(bool connected)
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
    if (nf->IsConnected())
        nf->CloseTelnet();
    btnConnect->setText(QStringLiteral("Connect"));
    frmMain->setWindowTitle(QStringLiteral("Zentrol (Beta Release)"));
    if (!nf->Replies.empty() && nf->Selected >= 0
        && nf->Selected < static_cast<int>(nf->Replies.size()))
        nf->Replies[static_cast<size_t>(nf->Selected)].State = 1;
    GUI(false);
}

void InstrumentListDialog::readBack()
{
    pnlConnect->hide();
    frmMain->ShowControls(false);
    QProgressBar *progress = frmMain->progressMain;
    progress->setRange(0, 16);
    progress->setValue(0);
    progress->show();
    btnConnect->setText(QStringLiteral("Disconnect"));
    for (QMenu *m : {frmMain->mnuFile, frmMain->mnuTools, frmMain->mnuHelp})
        m->menuAction()->setEnabled(false);
    hide();
    ReadBackStages(*finder(), *frmMain, [progress] { progress->setValue(progress->value() + 1); });
}

void ReadBackStages(InstrumentLink &nf, MainWindow &main, const std::function<void()> &step)
{
    QByteArray answer;
    auto ask = [&](const QByteArray &command) { return nf.Transmit(command, answer, true); };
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
        main.cboGenlock->setCurrentIndex(MainWindow::IndexOfText(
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
            MainWindow::ParseIdentity(answer, main.instrumentInfo);
        step(); // 13, 14
    }
    if (ask("SYST:PRES?\n")) {
        bool isInt = false;
        const int p = answer.toInt(&isInt);
        if (isInt && p >= 0 && p <= main.cboPreset->count())
            main.cboPreset->setCurrentIndex(p - 1);
    }
    step(); // 15
    nf.Transmit("\r\r\r", answer, false);
    if (nf.ModuleCommandMode(true) == MODULE_MODE_OK) {
        ask("STATUS\r");
        MainWindow::ParseModuleStatus("RX: " + answer + " ", main.instrumentInfo);
        ask("GPSSTATUS\r");
    }
    step(); // 16
    nf.ModuleCommandMode(false);
    nf.Transmit("\r\r\r", answer, false);
    step(); // 17
}
