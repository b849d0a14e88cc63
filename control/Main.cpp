#include "Main.h"

#include "MessageBox.h"
#include "NetFinderUnit.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>

TfrmMain::TfrmMain(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Zentrol"));
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    m_scan = new QPushButton(QStringLiteral("Refresh Instrument List"), central);
    m_list = new QListWidget(central);
    m_status = new QLabel(central);
    layout->addWidget(m_scan);
    layout->addWidget(m_list);
    layout->addWidget(m_status);
    setCentralWidget(central);
    resize(520, 360);

    NetFinder = new TNetFinder(this);
    connect(NetFinder, &TNetFinder::TableChanged, this, &TfrmMain::refreshList);
    connect(m_scan, &QPushButton::clicked, this, &TfrmMain::btnEthScanClick);
    if (!NetFinder->SocketError().isEmpty()) {
        m_status->setText(NetFinder->SocketError());
        MessageBox::Show(MessageBox::Kind::Error, QStringLiteral("Zentrol"), NetFinder->SocketError());
    }
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::btnEthScanClick()
{
    m_scan->setEnabled(false);
    m_status->setText(QStringLiteral("Searching..."));
    m_list->clear();
    const bool ok = NetFinder->Search();
    refreshList();
    m_scan->setEnabled(true);
    if (!ok) {
        m_status->setText(NetFinder->SocketError());
        MessageBox::Show(MessageBox::Kind::Error, QStringLiteral("Zentrol"), NetFinder->SocketError());
        return;
    }
    m_status->setText(QStringLiteral("%1 instrument(s) found.").arg(NetFinder->Replies.size()));
    for (int i = 0; i < static_cast<int>(NetFinder->Replies.size()); ++i)
        std::printf("found: %s %s %s\n", qPrintable(NetFinder->GetIPAddress(i)),
                    qPrintable(NetFinder->GetMACAddress(i)), qPrintable(NetFinder->GetName(i)));
    std::fflush(stdout);
}

void TfrmMain::refreshList()
{
    m_list->clear();
    for (int i = 0; i < static_cast<int>(NetFinder->Replies.size()); ++i) {
        const TReply &r = NetFinder->Replies[static_cast<size_t>(i)];
        m_list->addItem(QStringLiteral("%1 - %2   %3   %4   port %5")
                            .arg(QString::fromLatin1(r.Heading), NetFinder->GetName(i),
                                 NetFinder->GetIPAddress(i), NetFinder->GetMACAddress(i))
                            .arg(NetFinder->GetTelnetPort(i)));
    }
}
