#pragma once
// The one network request of the update check: a GET of the version file. The
// program uses NetworkTransfer (Qt Network, loaded as a module: NetworkModule.h);
// tests put a scripted transfer in its place.

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace bw::update {

struct TransferResult {
    bool ok = false;
    QByteArray body;
    int errorNumber = 0;       // on failure: the network error's number
    QString errorDescription;  // and its description
};

class VersionTransfer {
public:
    virtual ~VersionTransfer() = default;
    // Fetches `address` (an http or https address). A body longer than maxBytes,
    // or a request not done within timeoutMs, is a failure.
    virtual TransferResult Get(const QString& address, int timeoutMs, std::int64_t maxBytes) = 0;
};

} // namespace bw::update
