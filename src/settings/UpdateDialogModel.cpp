/*
 * Holds the one update dialog on screen and turns the view's button press into the result that the
 * waiting release check receives. showUpdateDialog stores the kind, marks a fresh id as pending
 * and suspends on answers_ under that id. finish clears the pending id and resumes that waiter
 * with the chosen answer. Every QML property reads kind_ or pending_ and shares the
 * presentedChanged notification, so each change to either emits it. shared() and create() hand out
 * the same instance.
 */
#include "settings/UpdateDialogModel.h"

#include "settings/UpdateChecker.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQmlEngine>

namespace {
// Builds the {russian, english} map from which the view picks the language it draws.
QVariantMap pair(const BilingualText& text) {
    return {{QStringLiteral("russian"), text.russian}, {QStringLiteral("english"), text.english}};
}
} // namespace

UpdateDialogModel::UpdateDialogModel(QObject* parent) : QObject(parent) {}

UpdateDialogModel& UpdateDialogModel::shared() {
    // Parented to the application, so that a dialog still open at exit ends before Qt does.
    static auto* instance = new UpdateDialogModel(QCoreApplication::instance());
    return *instance;
}

UpdateDialogModel* UpdateDialogModel::create(QQmlEngine*, QJSEngine*) {
    UpdateDialogModel* model = &shared();
    // Keeps the QML engine from deleting the process-wide instance when the engine is torn down.
    QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);
    return model;
}

Task<UpdateDialogResult> UpdateDialogModel::showUpdateDialog(const UpdateDialogKind& kind) {
    if (pending_) {
        // The older request's waiter is resolved as dismissed before its id is replaced, so its
        // caller does not wait forever.
        answers_.resume(*pending_, UpdateDialogResult::dismissed);
    }
    const QUuid id = QUuid::createUuid();
    kind_ = kind;
    pending_ = id;
    // pending_ is already set here, so a view that reacts to the signal reads isPresented as true
    // and the new kind's texts.
    emit presentedChanged();
    // After a cancellation the model may already be gone, so the handler checks this guard before
    // touching members.
    const QPointer<UpdateDialogModel> self(this);
    UpdateDialogResult result = UpdateDialogResult::dismissed;
    try {
        result = co_await answers_.wait(id);
    } catch (...) {
        // Cancelled: the dialog must not stay on screen for a check that is gone.
        if (self && pending_ == id) {
            // The dialog is cleared only while it still belongs to this request; a newer request
            // that replaced it stays shown.
            pending_.reset();
            emit presentedChanged();
        }
        // Rethrown so that the cancellation reaches the caller rather than turning into a
        // dismissed result.
        throw;
    }
    co_return result;
}

QString UpdateDialogModel::kindName() const {
    // The failed case, and any value outside the enum, falls through to "failed".
    switch (kind_.kind) {
    case UpdateDialogKind::Case::available:
        return QStringLiteral("available");
    case UpdateDialogKind::Case::upToDate:
        return QStringLiteral("upToDate");
    case UpdateDialogKind::Case::failed:
        break;
    }
    return QStringLiteral("failed");
}

QVariantMap UpdateDialogModel::title() const {
    return pair(updateDialogTitle(kind_));
}

QVariantMap UpdateDialogModel::message() const {
    return pair(updateDialogMessage(kind_));
}

void UpdateDialogModel::finish(bool primary) {
    // With no dialog pending, for example on a second close, nothing happens.
    if (!pending_) {
        return;
    }
    const QUuid id = *pending_;
    // The dialog is marked closed and the view notified before the answer is delivered to the
    // waiting check.
    pending_.reset();
    emit presentedChanged();
    answers_.resume(id, primary ? UpdateDialogResult::primary : UpdateDialogResult::dismissed);
}

UpdateChecker& applicationUpdateChecker() {
    // Created on first use with the shared dialog model as its presenter and parented to the
    // application.
    static auto* checker =
        new UpdateChecker(UpdateDialogModel::shared(), {}, QCoreApplication::instance());
    return *checker;
}
