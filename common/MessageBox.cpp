/*
 * Routes every message through one replaceable handler held in a function-local static, which
 * starts empty. With no handler installed, show() logs the message and returns a default answer.
 */
#include "MessageBox.h"

#include <QtGlobal>

namespace MessageBox {

namespace {
Handler &current()
{
    static Handler handler;
    return handler;
}
} // namespace

Answer show(Kind kind, const QString &title, const QString &text)
{
    if (!current()) {
        qWarning("%s: %s", qPrintable(title), qPrintable(displayText(text)));
        // Without a backend a confirmation counts as refused, so nothing proceeds unasked; the
        // other kinds report Ok.
        return kind == Kind::Confirmation ? Answer::No : Answer::Ok;
    }
    return current()(kind, title, text);
}

Handler setHandler(Handler handler)
{
    // Moving out first hands the old handler to the caller, who can put it back later.
    Handler previous = std::move(current());
    current() = std::move(handler);
    return previous;
}

QString displayText(const QString &text)
{
    QString out = text;
    // The pair must be replaced before the lone "\r", because the other order would turn "a\r\nb"
    // into two line breaks; "a\r\nb\rc" becomes "a\nb\nc".
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

} // namespace MessageBox
