#include "Credentials.h"

#include "Wait.h"

#include <qt6keychain/keychain.h>

#include <memory>

namespace Credentials {

namespace {

struct Outcome
{
    bool finished = false;
    QKeychain::Error error = QKeychain::NoError;
    QString text;
};

StoreStatus statusOf(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::NoError:
        return StoreStatus::Ok;
    case QKeychain::EntryNotFound:
        return StoreStatus::NotFound;
    default:
        return StoreStatus::NotAvailable;
    }
}

// Starts the job and waits for its answer. The outcome is shared with the job's handler, so a
// store that answers after the wait has given up writes into live memory; the job deletes
// itself once it has finished.
std::shared_ptr<Outcome> run(QKeychain::Job *job, int passes)
{
    auto outcome = std::make_shared<Outcome>();
    job->setAutoDelete(true);
    // Never the library's plain-text fallback file.
    job->setInsecureFallback(false);
    job->setKey(QString::fromLatin1(Key));
    QObject::connect(job, &QKeychain::Job::finished, job, [outcome](QKeychain::Job *done) {
        outcome->finished = true;
        outcome->error = done->error();
        if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(done))
            outcome->text = read->textData();
    });
    job->start();
    if (!Wait::until([&outcome] { return outcome->finished; }, passes)) {
        outcome->error = QKeychain::NoBackendAvailable;
        outcome->text.clear();
    }
    return outcome;
}

} // namespace

ReadResult readPassword(int passes)
{
    const auto outcome = run(new QKeychain::ReadPasswordJob(QString::fromLatin1(Service)), passes);
    ReadResult result;
    result.status = statusOf(outcome->error);
    if (result.status == StoreStatus::Ok)
        result.password = outcome->text;
    return result;
}

StoreStatus writePassword(const QString &password, int passes)
{
    auto *job = new QKeychain::WritePasswordJob(QString::fromLatin1(Service));
    job->setTextData(password);
    return statusOf(run(job, passes)->error);
}

StoreStatus deletePassword(int passes)
{
    const StoreStatus status = statusOf(
        run(new QKeychain::DeletePasswordJob(QString::fromLatin1(Service)), passes)->error);
    return status == StoreStatus::NotFound ? StoreStatus::Ok : status;
}

} // namespace Credentials
