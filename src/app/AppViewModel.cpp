#include "app/AppViewModel.h"

#include "statistics/AppAnalytics.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

AppViewModel::AppViewModel(DeviceRepository& repository,
                           std::shared_ptr<const ADBIntegrityChecking> integrityChecker,
                           Clock& clock, QObject* parent)
    : QObject(parent), photos_(repository), integrityChecker_(std::move(integrityChecker)),
      connectionViewModel_(
          new ConnectionViewModel(repository, AppAnalytics::shared(), clock, nullptr, this)),
      fileBrowserViewModel_(
          new FileBrowserViewModel({repository, AppAnalytics::shared(), photos_, photos_, photos_,
                                    FavoriteLocationsStore::shared(), clock},
                                   this)) {
    connect(connectionViewModel_, &ConnectionViewModel::connectedDeviceChanged, this,
            &AppViewModel::openChosenDevice);
    fileBrowserViewModel_->onDisconnect = [self = QPointer<AppViewModel>(this)] {
        if (self) {
            self->returnToConnection();
        }
    };
}

void AppViewModel::openChosenDevice() {
    const std::optional<AndroidDevice>& device = connectionViewModel_->connectedDevice();
    if (!device) {
        return;
    }
    // The browser starts listing before its screen appears.
    fileBrowserViewModel_->openDevice(*device);
    setRoute(Route::files);
}

void AppViewModel::returnToConnection() {
    setRoute(Route::connection);
    connectionViewModel_->resetAfterDisconnect();
}

QString AppViewModel::routeName() const {
    switch (route_) {
    case Route::integrityFailure:
        return QStringLiteral("integrityFailure");
    case Route::checkingIntegrity:
        return QStringLiteral("checkingIntegrity");
    case Route::connection:
        return QStringLiteral("connection");
    case Route::files:
        return QStringLiteral("files");
    }
    Q_UNREACHABLE();
}

QString AppViewModel::failureCode() const {
    return failure_ ? diagnosticCode(*failure_) : QString();
}

void AppViewModel::start() {
    if (hasStarted_) {
        return;
    }
    hasStarted_ = true;
    if (route_ == Route::connection) {
        connectionViewModel_->startMonitoring();
    }
    if (route_ != Route::checkingIntegrity) {
        return;
    }
    // Hashing adb takes a noticeable moment: keep it off the interface thread. The watcher
    // is a child of the view model, so a view model that is gone never hears the result.
    auto* watcher = new QFutureWatcher<ADBIntegrityResult>(this);
    connect(watcher, &QFutureWatcher<ADBIntegrityResult>::finished, this, [this, watcher] {
        finishIntegrityCheck(watcher->result());
        watcher->deleteLater();
    });
    watcher->setFuture(
        QtConcurrent::run([checker = integrityChecker_] { return checker->verify(); }));
}

void AppViewModel::finishIntegrityCheck(const ADBIntegrityResult& result) {
    if (const auto* failure = std::get_if<ADBIntegrityFailure>(&result)) {
        setRoute(Route::integrityFailure, *failure);
        return;
    }
    setRoute(Route::connection);
    connectionViewModel_->startMonitoring();
}

void AppViewModel::setRoute(Route route, std::optional<ADBIntegrityFailure> failure) {
    if (route_ == route && failure_ == failure) {
        return;
    }
    route_ = route;
    failure_ = failure;
    emit routeChanged();
}
