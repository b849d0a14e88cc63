#pragma once

#include <QString>
#include <functional>

// The one way both programs tell the user something. Windows call show(); the executables
// install the dialog backend, and tests install a script that records and answers.
namespace MessageBox {

enum class Kind { Information, Warning, Error, Confirmation };
enum class Answer { Ok, Yes, No };

using Handler = std::function<Answer(Kind kind, const QString &title, const QString &text)>;

// Shows text exactly as given; a carriage return is displayed as a line break.
Answer show(Kind kind, const QString &title, const QString &text);

// Replaces the backend and returns the previous one.
Handler setHandler(Handler handler);

// Text as displayed: "\r" (alone or before "\n") becomes one line break.
QString displayText(const QString &text);

} // namespace MessageBox
