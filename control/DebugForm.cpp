/*
 * A debug window that collects log lines in a list. The Qt::Window flag makes it a separate
 * top-level window while its parent still owns and deletes it.
 */
#include "DebugForm.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>

TfrmDebug *frmDebug = nullptr;

TfrmDebug::TfrmDebug(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    memoLog = new QPlainTextEdit(this);
}
TfrmDebug::~TfrmDebug() = default;
void TfrmDebug::AddLogLine(const QByteArray &text)
{
    // Each byte becomes one character, so no byte sequence is rejected.
    AddLogLine(QString::fromLatin1(text));
}
void TfrmDebug::AddLogLine(const QString &text)
{
    // Lines are appended in arrival order.
    m_lines << text;
}
QStringList TfrmDebug::Lines() const
{
    return m_lines;
}
void TfrmDebug::Button1Click() {}
void TfrmDebug::Button2Click() {}
void TfrmDebug::chkStayOnTopClick() {}
void TfrmDebug::keyPressEvent(QKeyEvent *event)
{
    QWidget::keyPressEvent(event);
}
