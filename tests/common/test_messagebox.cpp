/*
 * Checks the message box seam and two text helpers. A handler set with setHandler gets the kind
 * and the text unchanged, and show returns its answer. displayText turns each carriage return, or
 * a CR-LF pair, into one line break. formatVersion gives four or two parts, and an empty string
 * for a default version.
 */
#include "FileVersion.h"
#include "MessageBox.h"

#include <gtest/gtest.h>

TEST(MessageBox, SeamRecordsKindAndExactTextAndAnswers)
{
    MessageBox::Kind kind {};
    QString text;
    auto previous
        = MessageBox::setHandler([&](MessageBox::Kind k, const QString &, const QString &t) {
              kind = k;
              text = t;
              return MessageBox::Answer::Yes;
          });
    EXPECT_EQ(MessageBox::show(MessageBox::Kind::Confirmation, "T", "Sure?\rReally"),
              MessageBox::Answer::Yes);
    EXPECT_EQ(kind, MessageBox::Kind::Confirmation);
    EXPECT_EQ(text, QString("Sure?\rReally"));
    // Putting the earlier handler back keeps later tests from getting this one's Yes answer.
    MessageBox::setHandler(previous);
}

TEST(MessageBox, CarriageReturnsDisplayAsLineBreaks)
{
    EXPECT_EQ(MessageBox::displayText("Could not connect.\r\rPlease try again."),
              QString("Could not connect.\n\nPlease try again."));
    EXPECT_EQ(MessageBox::displayText("a\r\nb"), QString("a\nb"));
}

TEST(FileVersion, Formats)
{
    FileVersion v {true, 1, 0, 0, 2};
    EXPECT_EQ(formatVersion(v, true), QString("1.0.0.2"));
    EXPECT_EQ(formatVersion(v, false), QString("1.0"));
    EXPECT_EQ(formatVersion(FileVersion {}, true), QString());
}
