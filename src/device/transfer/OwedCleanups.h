// Clean-ups that a failed transfer still owes a device: when a connection drops, the removal of
// the transfer's temporary items cannot reach the phone. They are kept in memory and in a small
// JSON file, so that a restart does not lose them, and run once the device answers again.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct OwedCleanup {
    QString deviceID;
    // The folder the transfer wrote into.
    QString folder;
    // Exactly the temporary items the transfer created.
    QStringList removals;
    // A swap that may have been cut half way: the previous item waits at `backup` and comes
    // back to `final` unless something took its place. Both empty otherwise.
    QString final;
    QString backup;

    bool operator==(const OwedCleanup&) const = default;
};

class OwedCleanups {
public:
    // An empty path keeps them in memory only.
    explicit OwedCleanups(QString filePath);

    void add(OwedCleanup cleanup);
    QList<OwedCleanup> owedBy(const QString& deviceID) const;
    // Done: forgets it.
    void settle(const OwedCleanup& cleanup);

    // Where the application keeps them.
    static QString standardFilePath();

private:
    void load();
    void save() const;

    QString filePath_;
    QList<OwedCleanup> cleanups_;
};
