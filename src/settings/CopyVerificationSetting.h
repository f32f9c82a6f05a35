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

    // The phone of the last verified transfer has none of the digest tools. Not stored: it
    // belongs to that phone, not to the user's choice.
    bool isUnavailableOnPhone() const { return isUnavailableOnPhone_; }
    void setUnavailableOnPhone(bool unavailable);

signals:
    void isEnabledChanged(bool enabled);
    void isUnavailableOnPhoneChanged();

private:
    bool isEnabled_;
    bool isUnavailableOnPhone_ = false;
};
