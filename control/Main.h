/*
 * Declares the main window with its public link object, a scan handler, and pointers to its list,
 * scan button and status label, which start null.
 */
#pragma once

#include <QMainWindow>

class TNetFinder;
class QListWidget;
class QPushButton;
class QLabel;

// The control program's main window.
class TfrmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfrmMain(QWidget *parent = nullptr);
    ~TfrmMain() override;

    // Created by the constructor with the window as parent.
    TNetFinder *NetFinder = nullptr;

    void btnEthScanClick();

private:
    void refreshList();

    QListWidget *m_list = nullptr;
    QPushButton *m_scan = nullptr;
    QLabel *m_status = nullptr;
};
