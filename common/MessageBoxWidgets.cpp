/*
 * Installs a MessageBox handler that maps each message kind to the matching QMessageBox call and
 * turns the user's choice into an Answer.
 */
#include "MessageBoxWidgets.h"
#include "MessageBox.h"

#include <QApplication>
#include <QMessageBox>

namespace MessageBox {

void installDialogs()
{
    setHandler([](Kind kind, const QString &title, const QString &text) {
        // The active window, which may be null, parents the box so that it appears over that
        // window.
        QWidget *parent = QApplication::activeWindow();
        const QString shown = displayText(text);
        switch (kind) {
        case Kind::Information:
            QMessageBox::information(parent, title, shown);
            return Answer::Ok;
        case Kind::Warning:
            QMessageBox::warning(parent, title, shown);
            return Answer::Ok;
        case Kind::Error:
            QMessageBox::critical(parent, title, shown);
            return Answer::Ok;
        case Kind::Confirmation:
            // Only an explicit Yes gives Answer::Yes; any other result of the question counts as
            // No.
            return QMessageBox::question(parent, title, shown, QMessageBox::Yes | QMessageBox::No)
                    == QMessageBox::Yes
                ? Answer::Yes
                : Answer::No;
        }
        // Reached only for a Kind value outside the enumerators.
        return Answer::Ok;
    });
}

} // namespace MessageBox
