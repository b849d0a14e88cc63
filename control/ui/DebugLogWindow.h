#pragma once

#include <QWidget>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

// The debug log: every transmission, every received piece with its round trip, every user
// connect and disconnect. It logs from program start, shown or not.
class DebugLogWindow : public QWidget
{
    Q_OBJECT
public:
    explicit DebugLogWindow(QWidget *parent = nullptr);
    ~DebugLogWindow() override;

    // Appends text as a new line, unchanged.
    void addLogLine(const QByteArray &text);
    void addLogLine(const QString &text);
    // The whole log, line by line.
    QStringList lines() const;

    QPlainTextEdit *memoLog = nullptr;
    QPushButton *button1 = nullptr; // "Clear Log"
    QPushButton *button2 = nullptr; // "Close"
    QCheckBox *chkStayOnTop = nullptr;

    void button1Click();
    void button2Click();
    void chkStayOnTopClick();

    // Placement as the settings file keeps it.
    void readPlacement();
    void writePlacement();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QStringList m_lines;
};

extern DebugLogWindow *frmDebug;
