// The release check: fetches the manifest from the product web site, compares its version
// with the running one and tells the user through the update dialog. An automatic check
// stays silent unless there is a release the user has not declined; a check the user asked
// for always answers.
#pragma once

#include "async/Task.h"
#include "platform/EphemeralNetworkAccess.h"
#include "settings/ReleaseManifest.h"
#include "settings/UpdateDialog.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

template <typename T> class TaskHandle;

// Lives on the main thread and outlives the checks it runs.
class UpdateChecker : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isChecking READ isChecking NOTIFY isCheckingChanged)

public:
    static constexpr std::chrono::seconds requestTimeout{15};

    using VersionSource = std::function<QString()>;

    // `currentVersion` gives the version every check compares against; the application's
    // display version unless a test says otherwise.
    explicit UpdateChecker(UpdateDialogPresenter& dialogs, VersionSource currentVersion = {},
                           QObject* parent = nullptr);
    ~UpdateChecker() override;

    bool isChecking() const { return isChecking_; }

    // Does nothing while another check runs.
    Task<void> check(bool userInitiated);

    // Starts a check and returns at once: the menu command and the sheets' buttons.
    Q_INVOKABLE void startCheck(bool userInitiated);

signals:
    void isCheckingChanged();

private:
    Task<void> runCheck(bool userInitiated);
    Task<Release> fetchRelease();
    Task<void> offerRelease(const Release& release, const QString& current, bool userInitiated);
    void setChecking(bool checking);

    UpdateDialogPresenter& dialogs_;
    VersionSource currentVersion_;
    EphemeralNetworkAccess network_;
    bool isChecking_ = false;
    // Kept in a pointer so that this header stays readable for moc.
    std::unique_ptr<TaskHandle<void>> startedCheck_;
};
