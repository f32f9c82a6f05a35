/*
 * Builds the connection and browser view models on the shared repository. When start() first runs,
 * it checks adb's integrity off the main thread, then moves the route from CheckingIntegrity to
 * Connection or IntegrityFailure. A device chosen on the connection screen is opened in the
 * browser and switches the route to Files. The browser's disconnect callback sends the route back
 * to Connection and resets the connection screen. Every route change goes through setRoute, which
 * emits routeChanged only when the route or the failure actually differs.
 */
#include "app/AppViewModel.h"

#include "async/OffMainThread.h"

#include "statistics/AppAnalytics.h"

#include <QPointer>
#include <QtQml/QQmlExtensionPlugin>

// The files screen opens the photo windows, so whatever shows the route needs their module.
Q_IMPORT_QML_PLUGIN(Pavrel_PhotoPlugin)

AppViewModel::AppViewModel(DeviceRepository& repository,
                           std::shared_ptr<const ADBIntegrityChecking> integrityChecker,
                           Clock& clock, QObject* parent)
    : QObject(parent), photos_(repository), integrityChecker_(std::move(integrityChecker)),
      connectionViewModel_(
          new ConnectionViewModel(repository, AppAnalytics::shared(), clock, this)),
      fileBrowserViewModel_(
          new FileBrowserViewModel({repository, AppAnalytics::shared(), photos_, photos_, photos_,
                                    FavoriteLocationsStore::shared(), clock},
                                   this)),
      sheetRouter_(new AppSheetRouter(this)) {
    connect(connectionViewModel_, &ConnectionViewModel::connectedDeviceChanged, this,
            &AppViewModel::openChosenDevice);
    // The browser keeps this callback, so it may run while the view model is being torn down; the
    // guard turns such a late call into nothing.
    fileBrowserViewModel_->onDisconnect = [self = QPointer<AppViewModel>(this)] {
        if (self) {
            self->returnToConnection();
        }
    };
}

void AppViewModel::openChosenDevice() {
    const std::optional<AndroidDevice>& device = connectionViewModel_->connectedDevice();
    // A change to no device, as when the connection is reset, leaves the route where it is.
    if (!device) {
        return;
    }
    // The browser starts listing before its screen appears.
    fileBrowserViewModel_->openDevice(*device);
    setRoute(Route::Files);
}

void AppViewModel::returnToConnection() {
    setRoute(Route::Connection);
    connectionViewModel_->resetAfterDisconnect();
}

AppViewModel::~AppViewModel() {
    // Present only once start() has spawned the check.
    if (integrityCheck_) {
        integrityCheck_->cancel();
    }
}

QString AppViewModel::failureCode() const {
    return failure_ ? diagnosticCode(*failure_) : QString();
}

void AppViewModel::start() {
    // Later calls, for example when the content appears again, do nothing.
    if (hasStarted_) {
        return;
    }
    hasStarted_ = true;
    // Start-up normally finds CheckingIntegrity here; if the route has already moved to
    // Connection, monitoring starts at once and no check runs.
    if (route_ == Route::Connection) {
        connectionViewModel_->startMonitoring();
    }
    if (route_ != Route::CheckingIntegrity) {
        return;
    }
    // The handle is kept so that the destructor can cancel a check that is still running.
    integrityCheck_.emplace(spawn(checkIntegrity()));
}

Task<void> AppViewModel::checkIntegrity() {
    // Hashing adb takes a noticeable moment: keep it off the interface thread. A view model
    // that is gone has cancelled this task, which then never reaches it again.
    std::function<ADBIntegrityResult()> verify = [checker = integrityChecker_] {
        return checker->verify();
    };
    const ADBIntegrityResult result = co_await OffMainThread<ADBIntegrityResult>(verify);
    finishIntegrityCheck(result);
}

void AppViewModel::finishIntegrityCheck(const ADBIntegrityResult& result) {
    // Only the failure alternative leads to the failure screen; any other result counts as a pass.
    if (const auto* failure = std::get_if<ADBIntegrityFailure>(&result)) {
        setRoute(Route::IntegrityFailure, *failure);
        return;
    }
    setRoute(Route::Connection);
    connectionViewModel_->startMonitoring();
}

void AppViewModel::setRoute(Route route, std::optional<ADBIntegrityFailure> failure) {
    // For example, setRoute(Connection) while already on Connection with no failure emits nothing.
    if (route_ == route && failure_ == failure) {
        return;
    }
    route_ = route;
    failure_ = failure;
    emit routeChanged();
}
