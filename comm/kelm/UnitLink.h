#pragma once
// What the instrument models need of the communication object: whether a unit is
// connected, and one HOP group exchange for all their unit traffic. cls_KelmComm
// implements it; tests put a scripted unit in its place.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace bw {

class UnitLink {
public:
    virtual ~UnitLink() = default;

    virtual bool IsConnected() const = 0;

    // Exchanges one HOP group: names, write flags and values are parallel lists
    // (entry i writes values[i] to names[i] when isSet[i] is true, else reads
    // names[i] into values[i]). True when the whole group was exchanged; otherwise
    // false with a message in errString and nothing read.
    virtual bool SendHOPGroup(const QStringList& names, const QList<bool>& isSet,
                              QVariantList& values, QString& errString) = 0;
};

// A HOP group being built by a model: add writes and reads, then send it.
class HopGroup {
public:
    HopGroup& set(const QString& name, const QVariant& value)
    {
        names_ << name;
        isSet_ << true;
        values_ << value;
        return *this;
    }
    HopGroup& get(const QString& name)
    {
        names_ << name;
        isSet_ << false;
        values_ << QVariant();
        return *this;
    }

    // Sends the group when `link` is connected. False when not connected or the
    // exchange failed; errString then holds the communication object's text.
    bool send(UnitLink* link, QString& errString)
    {
        if (!link || !link->IsConnected())
            return false;
        return link->SendHOPGroup(names_, isSet_, values_, errString);
    }

    int size() const { return static_cast<int>(names_.size()); }

    // The value of entry i after a successful exchange (a read's result).
    double number(int i) const { return values_.value(i).toDouble(); }
    QString text(int i) const { return values_.value(i).toString(); }

private:
    QStringList names_;
    QList<bool> isSet_;
    QVariantList values_;
};

inline bool isConnected(const UnitLink* link)
{
    return link && link->IsConnected();
}

// The setters' exchange: writes `hop` and reads it back in one group. Offline
// nothing is sent and readBack is the value asked for. False when the group
// failed (errString then holds the communication object's text).
inline bool writeReadBack(UnitLink* link, const QString& hop, const QVariant& value, double& readBack,
                          QString& errString)
{
    if (!isConnected(link)) {
        readBack = value.toDouble();
        return true;
    }
    HopGroup group;
    group.set(hop, value).get(hop);
    if (!group.send(link, errString))
        return false;
    readBack = group.number(1);
    return true;
}

} // namespace bw
