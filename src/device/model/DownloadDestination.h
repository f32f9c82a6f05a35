// Where a download lands: inside a local folder under the name given to the download, or at
// an exact local item.
#pragma once

#include <QUrl>

class DownloadDestination {
public:
    enum class Kind { directory, item };

    static DownloadDestination directory(const QUrl& folder) { return {Kind::directory, folder}; }
    static DownloadDestination item(const QUrl& url) { return {Kind::item, url}; }

    Kind kind() const { return kind_; }
    const QUrl& url() const { return url_; }

    bool operator==(const DownloadDestination&) const = default;

private:
    DownloadDestination(Kind kind, QUrl url) : kind_(kind), url_(std::move(url)) {}

    Kind kind_;
    QUrl url_;
};
