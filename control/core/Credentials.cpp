#include "Credentials.h"

#include "Wait.h"

#include <qt6keychain/keychain.h>

#include <memory>

namespace Credentials {

namespace {

struct Outcome
{
    bool Finished = false;
    QKeychain::Error Error = QKeychain::NoError;
    QString Text;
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
        outcome->Finished = true;
        outcome->Error = done->error();
        if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(done))
            outcome->Text = read->textData();
    });
    job->start();
    if (!Wait::until([&outcome] { return outcome->Finished; }, passes)) {
        outcome->Error = QKeychain::NoBackendAvailable;
        outcome->Text.clear();
    }
    return outcome;
}

} // namespace

ReadResult ReadPassword(int passes)
{
    const auto outcome = run(new QKeychain::ReadPasswordJob(QString::fromLatin1(Service)), passes);
    ReadResult result;
    result.Status = statusOf(outcome->Error);
    if (result.Status == StoreStatus::Ok)
        result.Password = outcome->Text;
    return result;
}

StoreStatus WritePassword(const QString &password, int passes)
{
    auto *job = new QKeychain::WritePasswordJob(QString::fromLatin1(Service));
    job->setTextData(password);
    return statusOf(run(job, passes)->Error);
}

StoreStatus DeletePassword(int passes)
{
    const StoreStatus status = statusOf(
        run(new QKeychain::DeletePasswordJob(QString::fromLatin1(Service)), passes)->Error);
    return status == StoreStatus::NotFound ? StoreStatus::Ok : status;
}

} // namespace Credentials
