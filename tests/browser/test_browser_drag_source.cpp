// What a drag out of the file list carries, and when no drag starts: without the phone (the
// disconnected alert instead) and on a platform without X Direct Save (offscreen here, as under
// Wayland), where nothing is dragged or copied.
#include "BrowserTest.h"
#include "browser/FileDragSource.h"
#include "platform/DirectSaveDrag.h"

#include <QGuiApplication>

namespace {

using namespace std::chrono_literals;

class DragSource : public BrowserTest {
protected:
    DragSource() {
        source.setViewModel(&viewModel);
        attach();
    }
    int row(const QString& name) const { return int(names().indexOf(name)); }
    QStringList dragged(int fromRow) const {
        QStringList result;
        for (const DeviceFile& file : source.itemsDraggedFrom(fromRow)) {
            result.append(file.name);
        }
        return result;
    }

    FileDragSource source;
};

TEST_F(DragSource, carriesTheRowOrTheWholeSelectionItBelongsTo) {
    viewModel.select(entry("notes.txt"), Qt::NoModifier);
    viewModel.select(entry("DCIM"), Qt::ControlModifier);
    const struct {
        const char* reason;
        int row;
        QStringList expected;
    } cases[] = {
        {"a selected row takes the selection along, in list order",
         row("notes.txt"),
         {"DCIM", "notes.txt"}},
        {"a row outside the selection goes alone", row("Download"), {"Download"}},
        {"no row, nothing", int(names().size()), {}},
        {"no row before the first", -1, {}},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(dragged(item.row), item.expected) << item.reason;
    }
}

TEST_F(DragSource, withoutThePhoneShowsTheDisconnectedAlertInstead) {
    repository.attached.clear();
    advance(3s);
    ASSERT_FALSE(viewModel.isConnected());
    source.dragRow(row("notes.txt"));
    settle();
    EXPECT_TRUE(viewModel.showingDisconnectedAlert());
    EXPECT_FALSE(viewModel.transferState());
}

TEST_F(DragSource, withoutXDirectSaveNothingIsDraggedOrCopied) {
    ASSERT_EQ(QGuiApplication::platformName(), "offscreen");
    EXPECT_FALSE(DirectSaveDrag::isAvailable());
    source.dragRow(row("notes.txt"));
    settle();
    EXPECT_FALSE(viewModel.showingDisconnectedAlert());
    EXPECT_FALSE(viewModel.transferState());
    EXPECT_TRUE(repository.downloads.isEmpty());
}

} // namespace
