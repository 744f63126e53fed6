#pragma once
// The update check's request over Qt Network: one GET, certificates verified
// (the system's trust store), a time-out over the whole request, at most the
// given number of bytes read, and redirects followed only to https addresses or
// to the scheme and host first asked for.

#include "VersionTransfer.h"

#include <QNetworkAccessManager>

namespace bw::update {

class NetworkTransfer : public VersionTransfer {
public:
    static constexpr int kMaxRedirects = 5;

    // Waits for the answer with a local event loop: the windows keep painting and
    // timers keep running meanwhile.
    TransferResult Get(const QString& address, int timeoutMs, std::int64_t maxBytes) override;

    // Whether a redirect from `from` to `to` is followed.
    static bool RedirectAllowed(const QUrl& from, const QUrl& to);

private:
    QNetworkAccessManager manager_;
};

} // namespace bw::update
