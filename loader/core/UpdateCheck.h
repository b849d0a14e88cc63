#pragma once

#include "FileVersion.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>
#include <array>
#include <optional>

// Where the update server lives. The server must match these, so they come from the build.
struct UpdateEndpoint
{
    QString webHost;
    QString port;
    QString basePath;
    QString downloadPage;
    QByteArray requestPrefix; // 22 characters shared with the server

    static UpdateEndpoint fromBuild();
};

namespace UpdateField {
inline constexpr char Major[] = "EXEVerMajor";
inline constexpr char Minor[] = "EXEVerMinor";
inline constexpr char Release[] = "EXEVerRelease";
inline constexpr char Build[] = "EXEVerBuild";
inline constexpr char ReleaseDate[] = "EXEReleaseDate";
} // namespace UpdateField

using VersionParts = std::array<int, 4>;

// MD5 of the text's bytes as 32 lower-case hexadecimal digits.
QString requestId(const QByteArray &text);

QString requestUrl(const UpdateEndpoint &endpoint, const char *field);

// Decimal digits, optionally after blanks and a sign, nothing after them. Digit runs too long
// for any integer still count as a number; they come back clamped beyond 65535 so that the
// range check rejects them.
std::optional<long long> parseWholeNumber(const QByteArray &body);

// Each part written with at least two digits, joined, read as a signed 32-bit number; none when
// the joined digits do not fit.
std::optional<qint32> versionKey(const VersionParts &parts);

QString userAgent(const QString &versionLabel);

// Asks the maker's server whether a newer loader exists. The check owns its network access;
// each request waits with the window alive and gives up after the time-out.
class UpdateCheck : public QObject
{
    Q_OBJECT
public:
    static constexpr int DefaultTimeoutMs = 15000;

    explicit UpdateCheck(QObject *parent = nullptr);

    // The server asked; the one the build names unless set.
    const UpdateEndpoint &endpoint() const { return m_endpoint; }
    void setEndpoint(const UpdateEndpoint &endpoint) { m_endpoint = endpoint; }
    // The version compared with the server's; the program's own unless set.
    void setRunningVersion(const FileVersion &version) { m_runningVersion = version; }
    // How long each request may take, in milliseconds.
    void setTimeout(int ms) { m_timeoutMs = ms; }

    // The click on "Check for updates...": the query, then what the user is told.
    void checkForUpdate(const QString &versionLabel);

    // True when the server's version is newer. Version comes in as a format with four "%d"
    // places and goes out as the server's version formatted with it ("0.0.0.0" on failure).
    bool queryLatestVersion(QString &version, QString &releaseDate);

    bool isRunning() const { return m_busy; }

signals:
    // A newer loader exists and the user has been told; the page is where it is downloaded.
    void newerVersionAvailable(const QUrl &downloadPage);

private:
    std::optional<QByteArray> fetchField(const char *field);
    bool queryParts(VersionParts &server);
    void reportFailure(VersionParts &server);

    UpdateEndpoint m_endpoint = UpdateEndpoint::fromBuild();
    FileVersion m_runningVersion;
    int m_timeoutMs = DefaultTimeoutMs;
    QString m_userAgent;
    QNetworkAccessManager m_network;
    bool m_busy = false;
};
