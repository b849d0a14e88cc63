#include "Wait.h"

#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

TEST(Wait, GivesUpNoEarlierThanTheBudget)
{
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(Wait::until([] { return false; }, 5));
    EXPECT_GE(t.elapsed(), 50);
}

TEST(Wait, WakesWhenTheEventArrivesNotAtTheDeadline)
{
    bool done = false;
    QTimer::singleShot(20, [&] { done = true; });
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(Wait::until([&] { return done; }, 1000));
    EXPECT_LT(t.elapsed(), 5000); // far below the 10 s budget
}

TEST(Wait, ConditionAlreadyTrueReturnsAtOnce)
{
    EXPECT_TRUE(Wait::until([] { return true; }, 0));
}

TEST(Wait, HandlersRunInsideTheWaitAndNestedWaitsWork)
{
    bool inner = false, outer = false;
    QTimer::singleShot(5, [&] {
        QTimer::singleShot(5, [&] { inner = true; });
        EXPECT_TRUE(Wait::until([&] { return inner; }, 300));
        outer = true;
    });
    EXPECT_TRUE(Wait::until([&] { return outer; }, 300));
}
