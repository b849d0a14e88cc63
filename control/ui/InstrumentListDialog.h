#pragma once

#include "LoginPrompt.h"

#include <QDialog>

struct ListOptions;
class InstrumentLink;
class InstrumentListModel;
class InstrumentSession;
class NetworkConfigDialog;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableView;

// The instrument list: one drawn row per discovered instrument, refresh, configuration,
// connect and disconnect.
class InstrumentListDialog : public QDialog
{
    Q_OBJECT
public:
    InstrumentListDialog(InstrumentSession *session, InstrumentListModel *model,
                         const ListOptions *options, LoginPrompt askLogin,
                         QWidget *parent = nullptr);

    // Buttons, rows and options as they are for a connected or a disconnected program.
    void updateForConnection(bool connected);
    void refreshList();
    void configureSelected();
    // Connect when disconnected, disconnect when connected.
    void connectOrDisconnect();
    // Applies the Connect-button rule to the selected entry.
    void updateConnectButton();
    // The view's current row (the instrument the user picked); 0 when none.
    int currentRow() const;
    // Picks a row, as a click on it does.
    void pickRow(int row);
    // Makes the rows follow the instrument table.
    void syncRows();
    NetworkConfigDialog *configDialog() const { return m_configDialog; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void nameWidgets();
    void followSession();
    void rowPicked();
    void userConnect();
    void configurationAccepted();

    InstrumentSession *m_session;
    InstrumentLink *m_link;
    InstrumentListModel *m_model;
    const ListOptions *m_options;
    LoginPrompt m_askLogin;
    NetworkConfigDialog *m_configDialog = nullptr;
    QGroupBox *m_listGroup = nullptr;
    QTableView *m_instrumentView = nullptr;
    QPushButton *m_refreshButton = nullptr;
    QPushButton *m_configureButton = nullptr;
    QPushButton *m_connectButton = nullptr;
    QPushButton *m_closeButton = nullptr;
    QLabel *m_connectingLabel = nullptr;
};
