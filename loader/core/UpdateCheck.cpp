#include "UpdateCheck.h"

#include "MessageBox.h"
#include "ProgramVersion.h"
#include "Wait.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <memory>

namespace {

const QString MessageTitle = QStringLiteral("VG2218 Software Loader");
const QString ProductName = QStringLiteral("VG2218 Firmware Loader");
constexpr int PartMax = 65535;

struct ReplyDeleter
{
    // The event loop deletes the reply later, not inside the call that drops it.
    void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
};

VersionParts partsOf(const FileVersion &v)
{
    return {v.major, v.minor, v.release, v.build};
}

FileVersion versionOf(const VersionParts &p)
{
    // A version built from the server's parts always counts as valid.
    return {true, p[0], p[1], p[2], p[3]};
}

} // namespace

UpdateEndpoint UpdateEndpoint::fromBuild()
{
    // The values come from the build's macros; the port is always 80.
    return {QStringLiteral(VG2218_WEB_HOST), QStringLiteral("80"), QStringLiteral("/"),
            QStringLiteral(VG2218_DOWNLOAD_PAGE), QByteArrayLiteral(VG2218_REQUEST_PREFIX)};
}

QString requestId(const QByteArray &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex());
}

QString requestUrl(const UpdateEndpoint &endpoint, const char *field)
{
    // The id is the MD5 of the shared prefix followed by the field name, so each field has its own
    // id. The field name also goes along in plain text.
    return QStringLiteral("HTTP://") + endpoint.webHost + QLatin1Char(':') + endpoint.port
        + endpoint.basePath + QStringLiteral("get_vg2218_fwloader_info.php?id=")
        + requestId(endpoint.requestPrefix + field) + QStringLiteral("&field=")
        + QLatin1String(field);
}

std::optional<long long> parseWholeNumber(const QByteArray &body)
{
    qsizetype i = 0;
    while (i < body.size() && (body[i] == ' ' || body[i] == '\t'))
        ++i;
    bool negative = false;
    // At most one sign is accepted. A lone sign, or blanks alone, leave nothing to read and give
    // no number.
    if (i < body.size() && (body[i] == '+' || body[i] == '-'))
        negative = body[i++] == '-';
    if (i == body.size())
        return std::nullopt;
    long long value = 0;
    // Once the value passes 65535, further digits are ignored: "123456789" stops at 123456, which
    // is still out of range.
    for (; i < body.size(); ++i) {
        // Any other character, a trailing newline included, makes the whole body not a number.
        if (body[i] < '0' || body[i] > '9')
            return std::nullopt;
        // Anything past the largest part is rejected anyway; stop growing before it overflows.
        if (value <= PartMax)
            value = value * 10 + (body[i] - '0');
    }
    return negative ? -value : value;
}

std::optional<qint32> versionKey(const VersionParts &parts)
{
    QByteArray digits;
    for (int part : parts)
        digits += QByteArray::number(part).rightJustified(2, '0');
    bool ok = false;
    const int key = digits.toInt(&ok);
    // Joined digits beyond the signed 32-bit range fail the conversion.
    if (!ok)
        return std::nullopt;
    return key;
}

QString userAgent(const QString &versionLabel)
{
    return QStringLiteral("Mozilla/3.0 (compatible; VG2218-FW-LOADER v.") + versionLabel
        + QLatin1Char(')');
}

UpdateCheck::UpdateCheck(QObject *parent)
    : QObject(parent), m_runningVersion(fileVersion(QCoreApplication::applicationFilePath()))
{
    // Never through a proxy named in the environment: the request goes to the host as built.
    m_network.setProxy(QNetworkProxy::NoProxy);
    m_network.setCookieJar(nullptr);
}

void UpdateCheck::checkForUpdate(const QString &versionLabel)
{
    // The waits below keep the window alive; a second click must not start a nested check.
    if (m_busy)
        return;
    m_busy = true;
    m_userAgent = userAgent(versionLabel);
    // The format goes to queryLatestVersion and comes back as the server's version text.
    QString version = QStringLiteral("%d.%d.%d.%d");
    QString releaseDate;
    if (queryLatestVersion(version, releaseDate)) {
        MessageBox::show(
            MessageBox::Kind::Information, MessageTitle,
            QStringLiteral("A new version of %1 is available. (Version: %2, Releasedate: %3)")
                .arg(ProductName, version, releaseDate));
        emit newerVersionAvailable(QUrl(m_endpoint.downloadPage));
    } else if (version != QLatin1String("0.0.0.0")) {
        MessageBox::show(MessageBox::Kind::Information, MessageTitle,
                         QStringLiteral("This is the current version of %1.").arg(ProductName));
    }
    m_busy = false;
}

bool UpdateCheck::queryLatestVersion(QString &version, QString &releaseDate)
{
    VersionParts server {0, 0, 0, 0};
    bool newer = false;
    std::optional<QByteArray> date;
    // The date is fetched only after every part request has answered.
    if (!queryParts(server) || !(date = fetchField(UpdateField::ReleaseDate))) {
        reportFailure(server);
    } else {
        releaseDate = QString::fromLatin1(*date);
        const std::optional<qint32> ours = versionKey(partsOf(m_runningVersion));
        const std::optional<qint32> theirs = versionKey(server);
        if (ours && theirs)
            newer = *ours < *theirs;
        else
            reportFailure(server);
    }
    // Formatted in every case; on any failure reportFailure has already zeroed the parts.
    version = formatVersionParts(versionOf(server), version);
    return newer;
}

// A part that is not a number ends the questions: it and the parts after it stay 0. A number
// out of range fails the check like a failed request.
bool UpdateCheck::queryParts(VersionParts &server)
{
    static const char *const fields[]
        = {UpdateField::Major, UpdateField::Minor, UpdateField::Release, UpdateField::Build};
    for (int i = 0; i < 4; ++i) {
        const std::optional<QByteArray> body = fetchField(fields[i]);
        if (!body)
            return false;
        const std::optional<long long> part = parseWholeNumber(*body);
        if (!part)
            return true;
        // A negative part, or one above 65535, ends the check as a failure, and reportFailure then
        // zeroes the parts already stored.
        if (*part < 0 || *part > PartMax)
            return false;
        server[i] = static_cast<int>(*part);
    }
    return true;
}

void UpdateCheck::reportFailure(VersionParts &server)
{
    server = {0, 0, 0, 0};
    MessageBox::show(
        MessageBox::Kind::Error, MessageTitle,
        QStringLiteral("Could not connect to \"%1\". Please check your network settings.")
            .arg(m_endpoint.webHost));
}

std::optional<QByteArray> UpdateCheck::fetchField(const char *field)
{
    QNetworkRequest request(QUrl(requestUrl(m_endpoint, field)));
    request.setRawHeader("Accept", "text/html, */*");
    request.setHeader(QNetworkRequest::UserAgentHeader, m_userAgent);
    // No redirect is followed, and no cookie is sent or stored automatically.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setTransferTimeout(m_timeoutMs);
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(m_network.get(request));
    QNetworkReply *r = reply.get();
    // Gives enough event-loop passes to cover the time-out, plus one, so a time-out shorter than
    // one pass still waits once. A request still running is aborted before the reply is dropped.
    if (!Wait::until([r] { return r->isFinished(); }, m_timeoutMs / Wait::PassMs + 1)) {
        r->abort();
        return std::nullopt;
    }
    // A missing status attribute gives 0, which fails the range test.
    const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A redirection is not followed, so it brings no answer either.
    if (r->error() != QNetworkReply::NoError || status < 200 || status > 299)
        return std::nullopt;
    return r->readAll();
}
