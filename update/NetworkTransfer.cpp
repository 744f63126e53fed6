/*
 * Performs one GET with Qt Network and waits for it in a local event loop. The wait ends early on
 * a time-out, on a body past maxBytes or on a refused redirect. Signal handlers set flags and
 * abort the reply, and once the loop ends the flags are read in a fixed order to pick one error.
 * RedirectAllowed is the rule the redirect handler applies to each hop.
 */
#include "NetworkTransfer.h"

#include "AppInfo.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace bw::update {

// Any valid https target is followed. Otherwise scheme, host and port must match `from`, and Get
// passes the address first asked for, not the previous hop. Ports are compared as QUrl gives them,
// so an explicit :80 and an omitted port differ.
bool NetworkTransfer::RedirectAllowed(const QUrl& from, const QUrl& to)
{
    if (!to.isValid())
        return false;
    if (to.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
        return true;
    return to.scheme().compare(from.scheme(), Qt::CaseInsensitive) == 0
           && to.host().compare(from.host(), Qt::CaseInsensitive) == 0 && to.port() == from.port();
}

TransferResult NetworkTransfer::Get(const QString& address, int timeoutMs, std::int64_t maxBytes)
{
    TransferResult result;
    const QUrl url(address);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
        result.errorNumber = QNetworkReply::ProtocolUnknownError;
        result.errorDescription = "Only https:// and http:// addresses can be fetched: " + address;
        return result;
    }

    QNetworkRequest request(url);
    // With this policy Qt holds each redirect until redirectAllowed is emitted, which the
    // redirected handler does only when RedirectAllowed agrees.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("Benchware/%1.%2.%3")
                          .arg(app_info::kVersionMajor)
                          .arg(app_info::kVersionMinor)
                          .arg(app_info::kVersionRevision));
    // Uncompressed, so that the bytes counted are the bytes of the file.
    request.setRawHeader("Accept-Encoding", "identity");

    QNetworkReply* reply = manager_.get(request);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false, tooLarge = false;
    QString refusedRedirect;

    const auto tooLong = [&](std::int64_t bytes) {
        if (bytes <= maxBytes)
            return false;
        tooLarge = true;
        reply->abort();
        return true;
    };
    // A declared Content-Length over the limit aborts before any body is read.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid())
            tooLong(length.toLongLong());
    });
    QObject::connect(reply, &QIODevice::readyRead, reply, [&] {
        // Reads at most one byte past the limit. With maxBytes 1000 and 600 bytes held, it reads
        // up to 401 more, so a longer body reaches 1001 bytes, just enough to trip tooLong.
        result.body += reply->read(maxBytes + 1 - result.body.size());
        tooLong(result.body.size());
    });
    QObject::connect(reply, &QNetworkReply::redirected, reply, [&](const QUrl& to) {
        if (RedirectAllowed(url, to)) {
            emit reply->redirectAllowed();
        } else {
            refusedRedirect = to.toString();
            reply->abort();
        }
    });
    QObject::connect(&timer, &QTimer::timeout, reply, [&] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(std::max(timeoutMs, 0));
    // A reply that has already finished emitted finished before the connection existed, so the
    // loop would sit until the timer fired.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();

    // Picks up what arrived after the last readyRead. This read has no bound, so the size is
    // checked again below.
    if (!tooLarge && !timedOut && refusedRedirect.isEmpty() && reply->error() == QNetworkReply::NoError)
        result.body += reply->readAll();
    if (!tooLarge && !timedOut && refusedRedirect.isEmpty() && reply->error() == QNetworkReply::NoError
        && result.body.size() > maxBytes)
        tooLarge = true;

    // The flags are tested before reply->error() because abort leaves Qt's operation-canceled
    // error, which would hide the cause. For example, 2500 ms reads "2.5 seconds" and maxBytes
    // 65536 reads "64 KiB".
    if (timedOut) {
        result.errorNumber = QNetworkReply::TimeoutError;
        result.errorDescription = "No answer from " + url.host() + " within "
                                  + QString::number(timeoutMs / 1000.0) + " seconds";
    } else if (tooLarge) {
        result.errorNumber = QNetworkReply::UnknownContentError;
        result.errorDescription = "The version information is larger than "
                                  + QString::number(maxBytes / 1024) + " KiB";
    } else if (!refusedRedirect.isEmpty()) {
        result.errorNumber = QNetworkReply::InsecureRedirectError;
        result.errorDescription = "Redirect to " + refusedRedirect + " refused";
    } else if (reply->error() != QNetworkReply::NoError) {
        result.errorNumber = reply->error();
        result.errorDescription = reply->errorString();
    } else {
        result.ok = true;
    }
    if (!result.ok)
        result.body.clear();
    // The lambdas hold references to this call's locals. Dropping every connection before
    // deleteLater keeps a late signal from reaching them after return.
    reply->disconnect();
    reply->deleteLater();
    return result;
}

} // namespace bw::update
