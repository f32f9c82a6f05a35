// Whether copies are checked by digest after they land. Off unless the user turned it on;
// read once at creation, every assignment stored at once.
#pragma once

#include <QObject>

class CopyVerificationSetting : public QObject {
    Q_OBJECT

public:
    // A setting over the standard preferences store; the application uses the shared one.
    explicit CopyVerificationSetting(QObject* parent = nullptr);

    static CopyVerificationSetting& shared();

    bool isEnabled() const { return isEnabled_; }
    void setEnabled(bool enabled);

signals:
    void isEnabledChanged(bool enabled);

private:
    bool isEnabled_;
};
