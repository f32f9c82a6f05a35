// The browser view model over a scripted phone holding a few folders, scripted photo
// services, a fresh preferences store, a manual clock and a session log of its own.
#pragma once

#include "DiagnosticLogWatch.h"
#include "EventLoop.h"
#include "RecordingStatistics.h"
#include "ScriptedDeviceRepository.h"
#include "ScriptedPhotoServices.h"
#include "async/ManualClock.h"
#include "browser/FileBrowserViewModel.h"
#include "platform/FreshPreferences.h"

#include <gtest/gtest.h>

// This is the one phone the fixture attaches, connected over USB.
inline const AndroidDevice usbPhone{"R58M123", "Pixel 7", AndroidDevice::State::connected,
                                    ConnectionMethod::usb};

class BrowserTest : public testing::Test {
protected:
    // The phone starts with two folders and a text file under /sdcard, plus two photos in DCIM
    // added out of name order and with differently cased extensions.
    BrowserTest() {
        repository.attached = {usbPhone};
        repository.info = {"Pixel 7", "14", 80, false, 1000, 4000};
        repository.addFolder("/sdcard", "DCIM");
        repository.addFolder("/sdcard", "Download");
        repository.addFile("/sdcard", "notes.txt", 12);
        repository.addFile("/sdcard/DCIM", "IMG_2.jpg", 200);
        repository.addFile("/sdcard/DCIM", "IMG_1.HEIC", 100);
    }

    // Lets every queued step and sort run.
    void settle() {
        ::settle([this] { return viewModel.isSorting(); });
    }
    // Opening the device queues its first steps, and settling lets them all run before the test
    // checks anything.
    void attach() {
        viewModel.openDevice(usbPhone);
        settle();
    }
    // Moving the manual clock fires due timers, and settling then lets the work they queued run to
    // completion.
    void advance(std::chrono::milliseconds duration) {
        clock.advance(duration);
        settle();
    }
    const DeviceFile& entry(const QString& name) const {
        for (const DeviceFile& file : viewModel.files()) {
            if (file.name == name) {
                return file;
            }
        }
        // Throwing when no listed file has that name fails the test with the name in the message.
        throw std::out_of_range(name.toStdString());
    }
    QStringList names() const {
        QStringList result;
        for (const DeviceFile& file : viewModel.files()) {
            result.append(file.name);
        }
        return result;
    }
    QStringList selectedNames() const {
        QStringList result;
        for (const DeviceFile& file : viewModel.selectedFiles()) {
            result.append(file.name);
        }
        return result;
    }

    FreshPreferences preferences;
    ScriptedDeviceRepository repository;
    ScriptedPhotoServices photos;
    RecordingStatistics statistics;
    ManualClock clock;
    DiagnosticLogWatch log;
    FavoriteLocationsStore favorites;
    // Members are built in declaration order, so every service the view model takes already
    // exists; photos fills three of its parameters.
    FileBrowserViewModel viewModel{
        {repository, statistics, photos, photos, photos, favorites, clock}};
};
