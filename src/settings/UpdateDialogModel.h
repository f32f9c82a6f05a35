// The update dialog as the window shows it: the process-wide presenter that the release
// check asks, and what the dialog view binds to while it is shown.
#pragma once

#include "async/OneShotWaiters.h"
#include "settings/UpdateDialog.h"

#include <QObject>
#include <QUuid>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;
class UpdateChecker;

class UpdateDialogModel : public QObject, public UpdateDialogPresenter {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isPresented READ isPresented NOTIFY presentedChanged)
    // "available", "upToDate" or "failed".
    Q_PROPERTY(QString kind READ kindName NOTIFY presentedChanged)
    // Text pairs { russian, english }, picked by the view when it draws them.
    Q_PROPERTY(QVariantMap title READ title NOTIFY presentedChanged)
    Q_PROPERTY(QVariantMap message READ message NOTIFY presentedChanged)
    Q_PROPERTY(QString latest READ latest NOTIFY presentedChanged)
    Q_PROPERTY(QString current READ current NOTIFY presentedChanged)
    // Already in the language of the check; empty when the release has no date.
    Q_PROPERTY(QString dateLine READ dateLine NOTIFY presentedChanged)

public:
    // Not default-constructible, so that QML takes the shared instance from create().
    explicit UpdateDialogModel(QObject* parent);

    static UpdateDialogModel& shared();
    static UpdateDialogModel* create(QQmlEngine*, QJSEngine*);

    // Shows the dialog until the view calls finish(). A request that arrives while a dialog
    // is shown ends the older one as dismissed.
    Task<UpdateDialogResult> showUpdateDialog(const UpdateDialogKind& kind) override;

    bool isPresented() const { return pending_.has_value(); }
    QString kindName() const;
    QVariantMap title() const;
    QVariantMap message() const;
    QString latest() const { return kind_.latest; }
    QString current() const { return kind_.current; }
    QString dateLine() const { return kind_.date.value_or(QString()); }

    // The main button (true), or "Later", Escape and any other close (false).
    Q_INVOKABLE void finish(bool primary);

signals:
    void presentedChanged();

private:
    UpdateDialogKind kind_ = UpdateDialogKind::failed();
    std::optional<QUuid> pending_;
    OneShotWaiters<UpdateDialogResult> answers_;
};

// The application's one release check, answering through the shared dialog model.
UpdateChecker& applicationUpdateChecker();
