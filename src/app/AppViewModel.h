// The window's top-level state: which screen the route shows, the start-up check that
// decides between the connection screen and the integrity-failure screen, and the hand-over
// of the chosen device between the connection screen and the browser.
#pragma once

#include "adb/ADBIntegrityChecker.h"
#include "app/PhotoServices.h"
#include "browser/FileBrowserViewModel.h"
#include "connection/ConnectionViewModel.h"

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class AppViewModel : public QObject {
    Q_OBJECT
    // The route's case name for the views ("checkingIntegrity", "connection", …).
    Q_PROPERTY(QString route READ routeName NOTIFY routeChanged)
    Q_PROPERTY(QString failureCode READ failureCode NOTIFY routeChanged)
    Q_PROPERTY(ConnectionViewModel* connectionViewModel READ connectionViewModel CONSTANT)
    Q_PROPERTY(FileBrowserViewModel* fileBrowserViewModel READ fileBrowserViewModel CONSTANT)

public:
    enum class Route { integrityFailure, checkingIntegrity, connection, files };

    // Both view models share `repository`, which outlives the view model; `clock` paces their
    // monitors.
    AppViewModel(DeviceRepository& repository,
                 std::shared_ptr<const ADBIntegrityChecking> integrityChecker,
                 Clock& clock = steadyClock(), QObject* parent = nullptr);

    Route route() const { return route_; }
    QString routeName() const;
    // The failure of the integrity-failure route; empty on every other route.
    std::optional<ADBIntegrityFailure> failure() const { return failure_; }
    QString failureCode() const;
    ConnectionViewModel* connectionViewModel() const { return connectionViewModel_; }
    FileBrowserViewModel* fileBrowserViewModel() const { return fileBrowserViewModel_; }

    // Called when the window's content first appears; effective once.
    Q_INVOKABLE void start();

signals:
    void routeChanged();

private:
    void finishIntegrityCheck(const ADBIntegrityResult& result);
    void setRoute(Route route, std::optional<ADBIntegrityFailure> failure = std::nullopt);
    void openChosenDevice();
    void returnToConnection();

    PhotoServices photos_;
    std::shared_ptr<const ADBIntegrityChecking> integrityChecker_;
    ConnectionViewModel* connectionViewModel_;
    FileBrowserViewModel* fileBrowserViewModel_;
    Route route_ = Route::checkingIntegrity;
    std::optional<ADBIntegrityFailure> failure_;
    bool hasStarted_ = false;
};
