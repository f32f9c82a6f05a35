// Stands in for the default browser during a test: records the http and https pages the application
// asks to open instead of opening them.
#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

class OpenedWebPages : public QObject {
    Q_OBJECT
public:
    OpenedWebPages();
    ~OpenedWebPages() override;

    const QList<QUrl>& urls() const { return urls_; }

public slots:
    void open(const QUrl& url) { urls_.append(url); }

private:
    QList<QUrl> urls_;
};
