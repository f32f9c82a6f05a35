// Qt's own texts (the file dialogs, message box buttons) in the interface language: Qt's
// Russian catalogue is installed while the interface speaks Russian, and removed for English.
#pragma once

#include <QObject>
#include <QTranslator>

class AppLanguageManager;

class QtOwnTexts : public QObject {
public:
    // Follows `languages` from now on, starting with its current language.
    explicit QtOwnTexts(AppLanguageManager& languages, QObject* parent = nullptr);
    ~QtOwnTexts() override;

private:
    void follow();

    AppLanguageManager& languages_;
    QTranslator russian_;
    bool installed_ = false;
};
