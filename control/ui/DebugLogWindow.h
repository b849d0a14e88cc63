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

    void clearLog();
    // Follows the "Stay on top." box.
    void applyStayOnTop();

    // Placement as the settings file keeps it.
    void readPlacement();
    void writePlacement();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPlainTextEdit *m_logView = nullptr;
    QPushButton *m_clearLogButton = nullptr;
    QPushButton *m_closeButton = nullptr;
    QCheckBox *m_stayOnTopCheck = nullptr;
    QStringList m_lines;
};
