#include "Credentials.h"

#include "Wait.h"

#include <qt6keychain/keychain.h>

#include <memory>

namespace Credentials {

namespace {

struct TOutcome
{
    bool Finished = false;
    QKeychain::Error Error = QKeychain::NoError;
    QString Text;
};

TStatus statusOf(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::NoError:
        return TStatus::Ok;
    case QKeychain::EntryNotFound:
        return TStatus::NotFound;
    default:
        return TStatus::NotAvailable;
    }
}

// Starts the job and waits for its answer. The outcome is shared with the job's handler, so a
// store that answers after the wait has given up writes into live memory; the job deletes
// itself once it has finished.
std::shared_ptr<TOutcome> run(QKeychain::Job *job, int passes)
{
    auto outcome = std::make_shared<TOutcome>();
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
    if (!Wait::Until([&outcome] { return outcome->Finished; }, passes)) {
        outcome->Error = QKeychain::NoBackendAvailable;
        outcome->Text.clear();
    }
    return outcome;
}

} // namespace

TReadResult ReadPassword(int passes)
{
    const auto outcome = run(new QKeychain::ReadPasswordJob(QString::fromLatin1(Service)), passes);
    TReadResult result;
    result.Status = statusOf(outcome->Error);
    if (result.Status == TStatus::Ok)
        result.Password = outcome->Text;
    return result;
}

TStatus WritePassword(const QString &password, int passes)
{
    auto *job = new QKeychain::WritePasswordJob(QString::fromLatin1(Service));
    job->setTextData(password);
    return statusOf(run(job, passes)->Error);
}

TStatus DeletePassword(int passes)
{
    const TStatus status = statusOf(
        run(new QKeychain::DeletePasswordJob(QString::fromLatin1(Service)), passes)->Error);
    return status == TStatus::NotFound ? TStatus::Ok : status;
}

} // namespace Credentials
