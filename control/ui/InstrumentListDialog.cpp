/*
 * Shows the instruments found on the network in a table whose rows a custom delegate paints
 * entirely from the model's roles. It drives searching, configuring, connecting and disconnecting
 * through the shared link and session. Button and row states come from updateForConnection and
 * updateConnectButton, and syncRows refreshes the model whenever the link reports a table change.
 * Connecting selects the current row on the link, asks for a login through the supplied prompt,
 * and hands off to the session. The session's signals then hide the dialog when read-back starts,
 * or reset the buttons on disconnect.
 */
#include "InstrumentListDialog.h"

#include "DeviceRows.h"
#include "DiscoveryProtocol.h"
#include "Fonts.h"
#include "InstrumentLink.h"
#include "InstrumentListModel.h"
#include "InstrumentSession.h"
#include "ListOptions.h"
#include "MessageBox.h"
#include "NetworkConfigDialog.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadialGradient>
#include <QStyledItemDelegate>
#include <QTableView>

namespace {

// This is the caption of the error box shown when a search fails.
const QString kTitle = QStringLiteral("Zentrol");

// A glossy sphere of 19 x 19 pixels: a soft shadow to the lower right, the body shaded from a
// highlight at the upper left.
QPixmap makeBubble(QColor base)
{
    QPixmap pm(19, 19);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The shadow is centred two pixels right and down from the body's centre and is one pixel
    // larger in radius, so it shows only at the lower right.
    QRadialGradient shadow(QPointF(10.5, 10.5), 8.5);
    shadow.setColorAt(0.0, QColor(0, 0, 0, 110));
    shadow.setColorAt(0.75, QColor(0, 0, 0, 50));
    shadow.setColorAt(1.0, QColor(0, 0, 0, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(shadow);
    p.drawEllipse(QPointF(10.5, 10.5), 8.5, 8.5);

    // The focal point sits near the upper left, so the lightest colour falls where the gloss spot
    // is drawn.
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

const QList<QPixmap> &bubbleImages()
{
    // The images are built once on first use and shared. BubbleRole indexes them 0 to 4 in the
    // order red, yellow, green, blue, grey.
    static const QList<QPixmap> images = {
        makeBubble(QColor(215, 30, 30)),   makeBubble(QColor(240, 200, 0)),
        makeBubble(QColor(40, 170, 40)),   makeBubble(QColor(40, 90, 220)),
        makeBubble(QColor(150, 150, 150)),
    };
    return images;
}

// Paints every row completely from the model: frame, title, details, bubble and state text.
class DeviceRowDelegate : public QStyledItemDelegate
{
public:
    DeviceRowDelegate(const ListOptions *options, QObject *parent)
        : QStyledItemDelegate(parent), m_options(options)
    {
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        using Model = InstrumentListModel;
        const QRect r = option.rect;
        const bool selected = option.state & QStyle::State_Selected;
        p->save();
        // The whole cell is filled navy when selected, then all but a 5-pixel border is refilled
        // white, so selection shows as a frame.
        p->fillRect(r, selected ? QColor(0, 0, 128) : Qt::white);
        p->fillRect(r.adjusted(5, 5, -5, -5), Qt::white);
        // Only rows that stand for an entry of the table carry data.
        if (!index.data(Model::TitleRole).isValid()) {
            p->restore();
            return;
        }
        const int L = r.left(), T = r.top();
        auto text = [p](int x, int y, const QString &s) {
            // Each string is drawn into a 2000 x 200 box anchored at its top left, wide enough
            // that the box does not clip it.
            p->drawText(QRect(x, y, 2000, 200), Qt::AlignLeft | Qt::AlignTop, s);
        };
        auto value = [&index](int role) { return index.data(role).toString(); };
        p->setPen(Qt::black);
        QFont font = namedFont(QStringLiteral("Arial"), 13);
        font.setBold(true);
        p->setFont(font);
        text(L + 30, T + 8, value(Model::TitleRole));
        font.setPointSize(10);
        p->setFont(font);
        // Extended rows show the network details in six label/value pairs; otherwise only the
        // title, bubble and state are drawn.
        const bool extended = m_options->extendedInfo;
        if (extended) {
            // A serial number of 0 hides both the serial label and its value.
            const bool hasSerial = index.data(Model::SerialNumberRole).toInt() != 0;
            // The labels end where their values begin, whatever the width of the font.
            auto label = [p](int rightEdge, int y, const QString &s) {
                p->drawText(QRect(rightEdge - 400, y, 400, 200), Qt::AlignRight | Qt::AlignTop, s);
            };
            if (hasSerial)
                label(L + 126, T + 30, QStringLiteral("Serial Number:"));
            label(L + 126, T + 46, QStringLiteral("MAC Address:"));
            label(L + 126, T + 62, QStringLiteral("Telnet Port:"));
            label(L + 381, T + 30, QStringLiteral("IP Address:"));
            label(L + 381, T + 46, QStringLiteral("SUB Net Mask:"));
            label(L + 381, T + 62, QStringLiteral("Gateway:"));
            font.setBold(false);
            p->setFont(font);
            if (hasSerial)
                text(L + 130, T + 30, value(Model::SerialNumberRole));
            text(L + 129, T + 46, value(Model::MacAddressRole));
            text(L + 129, T + 62, value(Model::TelnetPortRole));
            text(L + 385, T + 30, value(Model::IpAddressRole));
            text(L + 385, T + 46, value(Model::SubnetMaskRole));
            text(L + 385, T + 62, value(Model::GatewayRole));
        }
        p->drawPixmap(L + 9, T + 9, bubbleImages().at(index.data(Model::BubbleRole).toInt()));
        font.setBold(true);
        font.setItalic(true);
        p->setFont(font);
        p->setPen(QColor(128, 128, 128));
        // The state line moves up to 28 pixels below the top when the detail block is not drawn.
        text(L + 30, T + (extended ? 78 : 28), value(Model::StateTextRole));
        p->restore();
    }

private:
    const ListOptions *m_options;
};

} // namespace

InstrumentListDialog::InstrumentListDialog(InstrumentSession *session, InstrumentListModel *model,
                                           const ListOptions *options, LoginPrompt askLogin,
                                           QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_session(session)
    , m_link(session->link())
    , m_model(model)
    , m_options(options)
    , m_askLogin(std::move(askLogin))
{
    setWindowTitle(QStringLiteral("Instruments on the network."));
    setFont(formFont());
    setFixedSize(553, 450);

    m_closeButton = new QPushButton(QStringLiteral("Close"), this);
    m_closeButton->setGeometry(216, 418, 129, 25);
    m_closeButton->setDefault(true);
    m_listGroup = new QGroupBox(
        QStringLiteral("Please select a Instrument from the list and press connect."), this);
    m_listGroup->setGeometry(8, 8, 529, 404);
    m_instrumentView = new QTableView(m_listGroup);
    m_instrumentView->setModel(m_model);
    m_instrumentView->setGeometry(8, 16, 513, 348);
    m_instrumentView->horizontalHeader()->hide();
    m_instrumentView->verticalHeader()->hide();
    m_instrumentView->setColumnWidth(0, 490);
    m_instrumentView->horizontalHeader()->setStretchLastSection(true);
    // This is a first height only; updateForConnection sets 100 or 50 each time it runs.
    m_instrumentView->verticalHeader()->setDefaultSectionSize(100);
    m_instrumentView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_instrumentView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_instrumentView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_instrumentView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_instrumentView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_instrumentView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_instrumentView->setShowGrid(true);
    // The delegate keeps the options pointer, so a change to extendedInfo shows on the next
    // repaint, though row heights change only in updateForConnection.
    m_instrumentView->setItemDelegate(new DeviceRowDelegate(m_options, m_instrumentView));
    pickRow(0);
    m_connectButton = new QPushButton(QStringLiteral("Connect"), m_listGroup);
    m_connectButton->setGeometry(392, 371, 129, 25);
    m_configureButton = new QPushButton(QStringLiteral("Instrument Configuration"), m_listGroup);
    m_configureButton->setGeometry(144, 371, 129, 25);
    m_refreshButton = new QPushButton(QStringLiteral("Refresh Instrument List"), m_listGroup);
    m_refreshButton->setGeometry(8, 371, 129, 25);
    m_connectingLabel = new QLabel(QStringLiteral("Connecting..."), this);
    m_connectingLabel->setGeometry(72, 176, 401, 33);
    m_connectingLabel->setAlignment(Qt::AlignCenter);
    m_connectingLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_connectingLabel->setAutoFillBackground(true);
    m_connectingLabel->hide();

    // This runs after the captions are set, because fitText measures each caption against its
    // button's width.
    for (QPushButton *b : {m_refreshButton, m_configureButton, m_connectButton, m_closeButton})
        fitText(b);
    setTabOrder(m_closeButton, m_instrumentView);
    setTabOrder(m_instrumentView, m_connectButton);
    setTabOrder(m_connectButton, m_configureButton);
    setTabOrder(m_configureButton, m_refreshButton);

    connect(m_closeButton, &QPushButton::clicked, this, &InstrumentListDialog::hide);
    connect(m_refreshButton, &QPushButton::clicked, this, &InstrumentListDialog::refreshList);
    connect(m_configureButton, &QPushButton::clicked, this,
            &InstrumentListDialog::configureSelected);
    connect(m_connectButton, &QPushButton::clicked, this,
            &InstrumentListDialog::connectOrDisconnect);
    // This is connected after pickRow(0) above, so that first selection does not run rowPicked.
    connect(m_instrumentView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &InstrumentListDialog::rowPicked);
    connect(m_link, &InstrumentLink::tableChanged, this, &InstrumentListDialog::syncRows);

    m_configDialog = new NetworkConfigDialog(m_link, m_askLogin, this);
    // The row is asked for when the configuration dialog runs, so it works on whichever row is
    // current at that moment.
    m_configDialog->setRowSource([this] { return currentRow(); });
    connect(m_configDialog, &NetworkConfigDialog::configurationAccepted, this,
            &InstrumentListDialog::configurationAccepted);
    followSession();
    nameWidgets();
}

void InstrumentListDialog::followSession()
{
    connect(m_session, &InstrumentSession::loginAnswered, this,
            &InstrumentListDialog::updateForConnection);
    // Read-back starting means the connection is up: the list hides itself and the button offers
    // Disconnect.
    connect(m_session, &InstrumentSession::readBackStarted, this, [this] {
        m_connectingLabel->hide();
        m_connectButton->setText(QStringLiteral("Disconnect"));
        hide();
    });
    connect(m_session, &InstrumentSession::disconnected, this, [this] {
        m_connectingLabel->hide();
        m_connectButton->setText(QStringLiteral("Connect"));
        updateForConnection(false);
    });
}

int InstrumentListDialog::currentRow() const
{
    // A view with no current row reports -1, which becomes 0, so row 0 is used when nothing is
    // picked.
    return qMax(0, m_instrumentView->currentIndex().row());
}

void InstrumentListDialog::pickRow(int row)
{
    m_instrumentView->setCurrentIndex(m_model->index(row));
}

void InstrumentListDialog::syncRows()
{
    m_model->refresh();
    // This keeps a row current after the table is refilled, so currentRow and the Connect rule
    // have an entry to act on.
    if (!m_instrumentView->currentIndex().isValid())
        pickRow(0);
    m_instrumentView->viewport()->update();
    updateConnectButton();
}

void InstrumentListDialog::updateConnectButton()
{
    m_connectButton->setEnabled(DeviceRows::connectEnabled(m_link->entries(), m_link->selected()));
}

void InstrumentListDialog::rowPicked()
{
    // The rule looks at the instrument in use, not at the row just picked; an empty table
    // leaves the button enabled here, and a click then does nothing.
    if (m_link->entryCount() == 0)
        m_connectButton->setEnabled(true);
    else
        updateConnectButton();
}

void InstrumentListDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    updateForConnection(m_link->isConnected());
}

void InstrumentListDialog::updateForConnection(bool connected)
{
    m_connectingLabel->hide();
    // Rows are 100 pixels high when extended and 50 otherwise; every existing row is set
    // explicitly as well as the default.
    const int height = m_options->extendedInfo ? 100 : 50;
    m_instrumentView->verticalHeader()->setDefaultSectionSize(height);
    for (int row = 0; row < m_model->rowCount(); ++row)
        m_instrumentView->setRowHeight(row, height);
    // While connected the list is frozen: no other row can be picked, and refresh and
    // configuration are off.
    m_instrumentView->setEnabled(!connected);
    syncRows();
    m_instrumentView->viewport()->repaint();
    // Read-only options keep configuration off even when disconnected, and an empty table turns it
    // off below whatever was decided here.
    m_configureButton->setEnabled(m_options->readOnly ? false : !connected);
    m_refreshButton->setEnabled(!connected);
    if (m_link->entryCount() == 0)
        m_configureButton->setEnabled(false);
}

void InstrumentListDialog::refreshList()
{
    // The button is off during the search; updateForConnection turns it back on only if the
    // program is not connected.
    m_refreshButton->setEnabled(false);
    const bool searched = m_link->search();
    syncRows();
    updateForConnection(m_link->isConnected());
    // Rows and buttons are brought up to date whether or not the search succeeded; only a failed
    // search shows the link's socket error.
    if (!searched)
        MessageBox::show(MessageBox::Kind::Error, kTitle, m_link->socketError());
}

void InstrumentListDialog::configureSelected()
{
    // With no entries there is nothing to configure, and updateForConnection keeps the button
    // disabled in that case as well.
    if (m_link->entryCount() == 0)
        return;
    m_configDialog->execute();
}

void InstrumentListDialog::configurationAccepted()
{
    // The instrument restarts its interface; the listed settings are no longer true.
    syncRows();
    // Both buttons stay off until the next updateForConnection, for example after a refresh or
    // when the dialog is shown again.
    m_instrumentView->viewport()->update();
    m_configureButton->setEnabled(false);
    m_connectButton->setEnabled(false);
}

void InstrumentListDialog::connectOrDisconnect()
{
    if (m_link->entryCount() == 0)
        return;
    if (m_link->isConnected())
        m_session->disconnectByUser();
    else
        userConnect();
}

void InstrumentListDialog::userConnect()
{
    // The session is told first, so the early return below must call abandonUserConnect to undo
    // it.
    m_session->beginUserConnect();
    m_connectButton->setEnabled(false);
    m_configureButton->setEnabled(false);
    m_refreshButton->setEnabled(false);
    m_connectingLabel->show();
    m_connectingLabel->raise();
    // The link's selection is set before the login prompt, so the check after it can tell whether
    // that entry still exists.
    m_link->select(currentRow());
    // This blocks while the user answers; an empty result means the login was cancelled.
    const std::optional<LoginAnswer> login = m_askLogin();
    // The table may have been refilled while the dialog was up; an index past its end is
    // never used.
    if (!login || !m_link->hasEntry(m_link->selected())) {
        m_session->abandonUserConnect();
        m_connectingLabel->hide();
        updateForConnection(m_link->isConnected());
        return;
    }
    // Name and password go as Latin-1 bytes, each passed through Discovery::cutLogin before the
    // session connects.
    m_session->connectSelected(Discovery::cutLogin(login->user.toLatin1()),
                               Discovery::cutLogin(login->password.toLatin1()));
}

void InstrumentListDialog::nameWidgets()
{
    // Named for what they are, so that tests and accessibility tools find them.
    m_listGroup->setObjectName(QStringLiteral("listGroup"));
    m_instrumentView->setObjectName(QStringLiteral("instrumentView"));
    m_refreshButton->setObjectName(QStringLiteral("refreshButton"));
    m_configureButton->setObjectName(QStringLiteral("configureButton"));
    m_connectButton->setObjectName(QStringLiteral("connectButton"));
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    m_connectingLabel->setObjectName(QStringLiteral("connectingLabel"));
}
