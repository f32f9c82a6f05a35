// Finding items by name below a folder on the device: one find on the phone, whose stat records
// are read while they stream in and handed over in batches.
#include "device/repository/ADBDeviceRepository.h"

#include "async/CancelledError.h"
#include "async/Spawn.h"
#include "device/commands/ADBArguments.h"
#include "device/commands/CommandStatus.h"
#include "device/commands/DeviceCommands.h"
#include "device/commands/StatLineParser.h"
#include "device/model/DevicePath.h"
#include "device/model/DeviceRepositoryError.h"
#include "device/model/SearchPattern.h"
#include "device/transfer/RemoteItems.h"
#include "diagnostics/DiagnosticLogger.h"

#include <chrono>

namespace {

// The first items go at once; later ones gather for this long or up to this many, so that a
// search finding 100,000 items does not redraw the view for each.
constexpr std::chrono::milliseconds batchInterval{200};
constexpr qsizetype largestBatch = 2000;

// What the output callback, the periodic flush and the search share.
struct SearchStream {
    SearchStream(QString folder, const QString& pattern, int limit, SearchResultsHandler found)
        : folder(std::move(folder)), rule(pattern), limit(limit), found(std::move(found)) {}

    const QString folder;
    const SearchPattern rule;
    const int limit;
    const SearchResultsHandler found;

    // The text after the last whole record.
    QString rest;
    QList<DeviceFile> batch;
    // Links found, kept until it is known which lead somewhere: listings leave out the others.
    QList<DeviceFile> links;
    SearchOutcome outcome;
    bool handedOverAny = false;
    // Past the limit, or the search was cancelled: nothing more is handed over.
    bool stopped = false;
    std::function<void()> stopRun;
    std::optional<Clock::Instant> firstFound;

    void read(const QString& text, Clock::Instant now) {
        if (stopped) {
            return;
        }
        rest += text;
        const StatRecords records = parseStatRecords(rest, QStringLiteral("."));
        rest = records.rest;
        for (const StatRecord& record : records.records) {
            std::optional<DeviceFile> file = deviceFileOf(record);
            if (!file || !rule.matches(file->name)) {
                continue;
            }
            file->path = appendingPathComponent(folder, record.path.mid(2));
            if (record.kind() == StatRecord::Kind::link) {
                links.append(*file);
            } else if (!add(*file, now)) {
                return;
            }
        }
        if (!handedOverAny || batch.size() >= largestBatch) {
            handOver();
        }
    }

    // False once past the limit.
    bool add(const DeviceFile& file, Clock::Instant now) {
        if (outcome.found == limit) {
            outcome.moreExist = true;
            handOver();
            stopped = true;
            stopRun();
            return false;
        }
        batch.append(file);
        ++outcome.found;
        firstFound = firstFound.value_or(now);
        return true;
    }

    void handOver() {
        if (stopped || batch.isEmpty()) {
            return;
        }
        handedOverAny = true;
        if (found) {
            found(std::exchange(batch, {}));
        } else {
            batch.clear();
        }
    }
};

Task<void> handOverPeriodically(std::shared_ptr<SearchStream> stream, Clock& clock) {
    for (;;) {
        co_await clock.sleep(batchInterval);
        stream->handOver();
    }
}

// Adds the links that lead somewhere, as listings show them.
Task<void> addLinksLeadingSomewhere(const DeviceShell& shell, SearchStream& stream, Clock& clock) {
    QStringList paths;
    for (const DeviceFile& link : stream.links) {
        paths.append(link.path);
    }
    const QHash<QString, RemoteTarget> targets =
        co_await remoteLinkTargets(shell, stream.folder, paths);
    for (const DeviceFile& link : stream.links) {
        if (targets.contains(link.path) && !stream.add(link, clock.now())) {
            co_return;
        }
    }
}

QString milliseconds(Clock::Duration duration) {
    return QString::number(std::chrono::duration_cast<std::chrono::milliseconds>(duration).count());
}

} // namespace

Task<SearchOutcome> ADBDeviceRepository::search(QString folder, QString pattern, bool includeHidden,
                                                int limit, AndroidDevice device,
                                                SearchResultsHandler found) {
    const DeviceShell shell = co_await shellFor(device);
    if (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) {
        folder.chop(1);
    }
    const Clock::Instant start = clock_.now();
    const auto stream = std::make_shared<SearchStream>(folder, pattern, limit, std::move(found));
    const QStringList arguments =
        ADBArguments::shell(device.id, DeviceCommands::withEndMarker(DeviceCommands::search(
                                           folder, pattern, stream->rule.isGlob(), includeHidden)));
    Clock& clock = clock_;
    const TaskHandle<ADBCommandResult> run = spawn(runner_.run(
        arguments, [stream, &clock](const QString& text) { stream->read(text, clock.now()); }));
    stream->stopRun = [run] { run.cancel(); };
    const TaskHandle<void> periodicHandOver = spawn(handOverPeriodically(stream, clock_));
    CancellationToken::Registration cancellation = currentCancellationToken()->onCancel([stream] {
        stream->stopped = true;
        stream->stopRun();
    });

    std::optional<ADBCommandResult> result;
    std::exception_ptr failure;
    try {
        result = co_await run;
    } catch (...) {
        failure = std::current_exception();
    }
    periodicHandOver.cancel();
    cancellation.reset();
    checkCancelled();

    DiagnosticFields fields{{QStringLiteral("duration_ms"), milliseconds(clock_.now() - start)}};
    if (stream->firstFound) {
        fields.insert(QStringLiteral("first_found_ms"), milliseconds(*stream->firstFound - start));
    }
    try {
        if (!stream->outcome.moreExist) {
            if (failure) {
                std::rethrow_exception(failure);
            }
            wholeAnswer(*result);
            // Standard error mixed into the stream, or records that did not end whole.
            if (stream->rest != DeviceCommands::endMarker() + QLatin1Char('\n')) {
                throw DeviceRepositoryError::commandFailed(
                    DeviceRepositoryError::Reason::connectionLost);
            }
            co_await addLinksLeadingSomewhere(shell, *stream, clock_);
            stream->handOver();
        }
    } catch (const CancelledError&) {
        throw;
    } catch (...) {
        DiagnosticLogger::shared().logError(DiagnosticEvent::searchFailed, QStringLiteral("search"),
                                            std::current_exception(), fields);
        throw;
    }
    fields.insert(QStringLiteral("found"), QString::number(stream->outcome.found));
    fields.insert(QStringLiteral("more_exist"),
                  stream->outcome.moreExist ? QStringLiteral("true") : QStringLiteral("false"));
    DiagnosticLogger::shared().log(DiagnosticEvent::searchFinished, fields);
    co_return stream->outcome;
}
