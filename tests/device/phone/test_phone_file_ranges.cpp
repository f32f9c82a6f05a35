// Reading a stretch of a file on the simulated phone with the real adb, with the userland of
// Android 14 and of Android 7 (no `head -c`): exact bytes wherever the stretch starts and ends,
// and a connection cut in the middle fails rather than passing for a shorter file.
#include "PhoneIntegration.h"
#include "async/BlockingWait.h"
#include "device/model/DeviceRepositoryError.h"

namespace {

class FileRangeTest : public PhoneIntegrationTest {
protected:
    void readsExactStretchesAndFailsWhenCut() {
        constexpr qint64 size = 300'000;
        const QByteArray bytes = noiseBytes(size);
        writeFile(hostPath(deviceFolder()) + "/photo's.jpg", bytes);
        const DeviceFile photo{"photo's.jpg", deviceFolder() + "/photo's.jpg", false, size, {}};

        struct Case {
            const char* name;
            qint64 offset;
            qint64 length;
        };
        const Case cases[] = {
            {"from the start, less than a block", 0, 4096},
            {"a block boundary off the start", 65536, 65536},
            {"whole blocks and a rest from an odd offset", 100'001, 2 * 65536 + 17},
            {"past the end: what there is", 299'990, 1000},
            {"the rest of the file", 1, size},
            {"at the end", size, 10},
            {"beyond the end", size + 50'000, 10},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(blockingWait(repository->readFileRange(photo, c.offset, c.length, device)),
                      bytes.mid(c.offset, c.length));
        }

        // A read that continues where the head stopped gives the whole file, each byte once.
        const QByteArray head = blockingWait(repository->readFilePrefix(photo, 65536, device));
        EXPECT_EQ(head + blockingWait(repository->readFileRange(photo, head.size(), size, device)),
                  bytes);

        try {
            blockingWait(repository->readFileRange({"gone", deviceFolder() + "/gone", false, 1, {}},
                                                   10, 10, device));
            ADD_FAILURE() << "reading a missing file succeeded";
        } catch (const DeviceRepositoryError& error) {
            EXPECT_EQ(error.errorCase(), DeviceRepositoryError::Case::commandFailed);
        }

        phone->control("drop after 150000");
        try {
            const QByteArray cut =
                blockingWait(repository->readFileRange(photo, 1000, size, device));
            ADD_FAILURE() << "a cut read gave " << cut.size() << " bytes";
        } catch (const DeviceRepositoryError& error) {
            EXPECT_EQ(error.errorCase(), DeviceRepositoryError::Case::commandFailed);
        }
        reconnect();
    }
};

class FileRangeOnAndroid14 : public FileRangeTest {};

class FileRangeOnAndroid7 : public FileRangeTest {
protected:
    static void SetUpTestSuite() {
        DeviceSimulatorFixture::Options options;
        options.androidVersion = QStringLiteral("7");
        startSuite(options);
    }
};

} // namespace

TEST_F(FileRangeOnAndroid14, readsExactStretchesAndFailsWhenCut) {
    readsExactStretchesAndFailsWhenCut();
}

TEST_F(FileRangeOnAndroid7, readsExactStretchesAndFailsWhenCut) {
    readsExactStretchesAndFailsWhenCut();
}
