// Containment of the sync service's file access: device paths, "..", and symbolic links inside
// the storage folder (relative, absolute, escaping, looping) never reach beyond it.
#include "sandbox/DeviceStorage.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace devicesim;
namespace fs = std::filesystem;

namespace {

// workspace/sdcard is the storage folder, workspace/outside a host folder beside it.
class StorageFixture : public testing::Test {
protected:
    // Builds a fresh workspace for each test. The storage folder holds DCIM/a.jpg and six links,
    // and outside/secret.txt sits beside it as the host file that no device path may reach. The
    // links cover a relative target inside, a device-absolute target inside, a host-absolute
    // target out, a relative target out, a climb of six ".." levels and a link that names itself.
    void SetUp() override {
        // mkdtemp rewrites the trailing X characters in place, so the pattern must be a writable
        // array rather than a string literal.
        char pattern[] = "/tmp/pavrel-storage-test-XXXXXX";
        // A fatal failure here ends SetUp, and gtest then skips the test body.
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        workspace = pattern;
        root = workspace / "sdcard";
        outside = workspace / "outside";
        fs::create_directories(root / "DCIM");
        fs::create_directories(outside);
        write(root / "DCIM" / "a.jpg", "photo");
        write(outside / "secret.txt", "secret");
        fs::create_directory_symlink("DCIM", root / "inside");
        // The target is a device path. On the host it points at /sdcard/DCIM, not at this folder,
        // so it only works if resolution reads it the way the phone would.
        fs::create_directory_symlink("/sdcard/DCIM", root / "absoluteInside");
        // The target is host-absolute: followed literally on the host, it would land in the
        // outside folder.
        fs::create_directory_symlink(outside, root / "escapeAbsolute");
        fs::create_directory_symlink("../outside", root / "escapeRelative");
        // Six ".." levels climb past the workspace and /tmp to the host's root, so the target
        // becomes the host's /etc.
        fs::create_directory_symlink("../../../../../../etc", root / "escapeUpwards");
        // Resolving this link leads back to itself, so following it can never end.
        fs::create_symlink("loop", root / "loop");
        std::string error;
        // The constructor reports failure through the error string rather than by throwing; an
        // empty string means the root was accepted.
        storage = std::make_unique<DeviceStorage>(root.string(), error);
        ASSERT_EQ(error, "");
    }

    // remove_all deletes links themselves without following them, so the escaping links cannot
    // make it delete files on the host.
    void TearDown() override { fs::remove_all(workspace); }

    static void write(const fs::path& path, const std::string& content) {
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before the caller uses it.
        std::ofstream(path, std::ios::binary) << content;
    }

    static std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        // Returns the whole file as bytes; a file that cannot be opened yields an empty string.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path workspace, root, outside;
    std::unique_ptr<DeviceStorage> storage;
};

// One expected outcome of resolve: the device path and whether a link in the last component is
// followed. The outcome is either an errno value or, when that is 0, the kind of place reached
// and, for storage, the path inside it.
struct ResolveCase {
    const char* reason;
    const char* devicePath;
    bool followFinalLink;
    DeviceLocation::Kind kind;
    const char* inside; // components joined with "/", for storage locations
    int error;
};

// Test names show the reason rather than the bytes of the case.
void PrintTo(const ResolveCase& c, std::ostream* out) {
    *out << c.reason;
}

class ResolveTest : public StorageFixture, public testing::WithParamInterface<ResolveCase> {};

// Joins components with "/" and no leading slash, so {"DCIM", "a.jpg"} gives "DCIM/a.jpg". An
// empty list gives "", which is how the cases spell the storage root itself.
std::string joined(const std::vector<std::string>& components) {
    std::string text;
    for (const auto& c : components) {
        text += (text.empty() ? "" : "/") + c;
    }
    return text;
}

// Compares the error first. The kind is checked only when resolution succeeded, and the components
// only for locations in storage.
TEST_P(ResolveTest, leadsWhereTheDeviceWould) {
    const auto& c = GetParam();
    const auto location = storage->resolve(c.devicePath, c.followFinalLink);
    EXPECT_EQ(location.error, c.error) << c.reason;
    // In failing cases the kind and inside fields are placeholders, so nothing else is compared.
    if (c.error != 0) {
        return;
    }
    EXPECT_EQ(location.kind, c.kind) << c.reason << " (" << location.devicePath << ")";
    if (c.kind == DeviceLocation::Kind::storage) {
        EXPECT_EQ(joined(location.components), c.inside) << c.reason;
    }
}

using K = DeviceLocation::Kind;
// Some cases traced: "sdcard//DCIM/./" drops the empty and "." components and resolves from "/",
// giving DCIM. "/sdcard/inside/.." applies ".." to DCIM, the link's target, giving the root "".
// "/sdcard/missing/../../.." needs no existing folder: it goes back to the root, then to "/", and
// stays at "/", which is above storage. "loop" fails with ELOOP only when the final link is
// followed.
INSTANTIATE_TEST_SUITE_P(
    Paths, ResolveTest,
    testing::Values(
        ResolveCase{"plain file", "/sdcard/DCIM/a.jpg", true, K::storage, "DCIM/a.jpg", 0},
        ResolveCase{"second name of storage", "/storage/emulated/0/DCIM", true, K::storage, "DCIM",
                    0},
        ResolveCase{"third name of storage", "/storage/self/primary", true, K::storage, "", 0},
        ResolveCase{"relative paths start at the root", "sdcard//DCIM/./", true, K::storage, "DCIM",
                    0},
        ResolveCase{"dot-dot out of storage reaches the folders above", "/sdcard/../..", true,
                    K::folderAboveStorage, "", 0},
        ResolveCase{"dot-dot and back in", "/sdcard/DCIM/../../sdcard/DCIM", true, K::storage,
                    "DCIM", 0},
        ResolveCase{"dot-dot into the rest of the phone", "/sdcard/../etc/passwd", true,
                    K::elsewhere, "", 0},
        ResolveCase{"relative link inside", "/sdcard/inside/a.jpg", true, K::storage, "DCIM/a.jpg",
                    0},
        ResolveCase{"absolute device link inside", "/sdcard/absoluteInside/a.jpg", true, K::storage,
                    "DCIM/a.jpg", 0},
        ResolveCase{"dot-dot after a link is taken from the link's target", "/sdcard/inside/..",
                    true, K::storage, "", 0},
        ResolveCase{"host path in a link means a device path", "/sdcard/escapeAbsolute/secret.txt",
                    true, K::elsewhere, "", 0},
        ResolveCase{"relative link out of storage", "/sdcard/escapeRelative/secret.txt", true,
                    K::elsewhere, "", 0},
        ResolveCase{"link climbing far up", "/sdcard/escapeUpwards/passwd", true, K::elsewhere, "",
                    0},
        ResolveCase{"final link kept when not followed", "/sdcard/escapeRelative", false,
                    K::storage, "escapeRelative", 0},
        ResolveCase{"looping link", "/sdcard/loop", true, K::storage, "", ELOOP},
        ResolveCase{"looping link itself", "/sdcard/loop", false, K::storage, "loop", 0},
        ResolveCase{"missing folder then dot-dot", "/sdcard/missing/../../..", true,
                    K::folderAboveStorage, "", 0}));

// Every escaping route must look absent rather than forbidden. Reading and status both answer
// ENOENT, so files on the host cannot be told apart from missing ones.
TEST_F(StorageFixture, readingThroughEscapingLinksFindsNothing) {
    for (const char* path :
         {"/sdcard/escapeAbsolute/secret.txt", "/sdcard/escapeRelative/secret.txt",
          "/sdcard/../outside/secret.txt", "/sdcard/escapeUpwards/hostname"}) {
        int error = 0;
        EXPECT_FALSE(storage->openForReading(path, error).valid()) << path;
        EXPECT_EQ(error, ENOENT) << path;
        EXPECT_EQ(storage->status(path, true).error, ENOENT) << path;
    }
}

// Creation outside storage is refused with EACCES, whether it goes through links, through "..",
// into the folders above storage or elsewhere on the device. createSymbolicLink returns that code
// directly instead of through an out-parameter.
TEST_F(StorageFixture, creatingOutsideStorageIsRefusedAndLeavesHostAlone) {
    for (const char* path :
         {"/sdcard/escapeAbsolute/new.txt", "/sdcard/escapeRelative/new.txt",
          "/sdcard/../../new.txt", "/storage/new.txt", "/data/local/tmp/new.txt"}) {
        int error = 0;
        EXPECT_FALSE(storage->createFile(path, 0644, error).file.valid()) << path;
        EXPECT_EQ(error, EACCES) << path;
        EXPECT_EQ(storage->createSymbolicLink(path, "x", 0), EACCES) << path;
    }
    // Afterwards outside must hold only an unchanged secret.txt, and the workspace only its two
    // folders, so no attempt created anything on the host.
    EXPECT_EQ(fs::directory_entry(outside).exists(), true);
    EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 1);
    EXPECT_EQ(std::distance(fs::directory_iterator(workspace), fs::directory_iterator()), 2);
    EXPECT_EQ(read(outside / "secret.txt"), "secret");
}

// createFile makes the missing folders new and new/deep. It follows a link that stays inside
// storage, so b.txt lands in DCIM.
TEST_F(StorageFixture, creatingMakesMissingParentsAndFollowsInsideLinks) {
    int error = 0;
    auto created = storage->createFile("/storage/emulated/0/new/deep/file.txt", 0644, error);
    ASSERT_TRUE(created.file.valid()) << error;
    EXPECT_TRUE(fs::is_regular_file(root / "new" / "deep" / "file.txt"));

    auto throughLink = storage->createFile("/sdcard/inside/b.txt", 0644, error);
    ASSERT_TRUE(throughLink.file.valid()) << error;
    EXPECT_TRUE(fs::is_regular_file(root / "DCIM" / "b.txt"));

    // A file where a folder is needed stops the creation.
    EXPECT_FALSE(storage->createFile("/sdcard/DCIM/a.jpg/c.txt", 0644, error).file.valid());
    // a.jpg is a regular file, so it cannot be a parent folder, and creation stops with ENOTDIR.
    EXPECT_EQ(error, ENOTDIR);
}

// Opening a FIFO for reading the plain way waits for a writer, so mishandling the pipe would hang
// the test instead of failing it.
TEST_F(StorageFixture, specialFilesAreRefusedWithoutBlocking) {
    ASSERT_EQ(::mkfifo((root / "pipe").c_str(), 0644), 0);
    int error = 0;
    EXPECT_FALSE(storage->openForReading("/sdcard/pipe", error).valid());
    EXPECT_EQ(error, EINVAL);
    auto created = storage->createFile("/sdcard/pipe", 0644, error);
    EXPECT_FALSE(created.file.valid());
    // Creating over a pipe only has to report some error; the exact code is not fixed.
    EXPECT_NE(error, 0);
    // The result's name stays empty when the create is refused, and the pipe must still be there
    // afterwards.
    EXPECT_TRUE(created.name.empty()) << "a refused push must not remove what is there";
    EXPECT_TRUE(fs::is_fifo(root / "pipe"));

    // Folders are refused with EISDIR for both reading and creating, and DCIM must survive the
    // attempted create.
    EXPECT_FALSE(storage->openForReading("/sdcard/DCIM", error).valid());
    EXPECT_EQ(error, EISDIR);
    EXPECT_FALSE(storage->createFile("/sdcard/DCIM", 0644, error).file.valid());
    EXPECT_EQ(error, EISDIR);
    EXPECT_TRUE(fs::is_directory(root / "DCIM"));
}

// lstat reads the link's own time rather than a.jpg's, so the check shows the time was set on the
// link itself.
TEST_F(StorageFixture, pushedLinkIsCreatedAsLinkWithItsTime) {
    ASSERT_EQ(storage->createSymbolicLink("/sdcard/DCIM/latest", "a.jpg", 1600000000), 0);
    EXPECT_EQ(fs::read_symlink(root / "DCIM" / "latest"), "a.jpg");
    struct stat info {};
    ASSERT_EQ(::lstat((root / "DCIM" / "latest").c_str(), &info), 0);
    EXPECT_EQ(info.st_mtime, 1600000000);
    // A link pointing out is stored as written but leads nowhere outside.
    ASSERT_EQ(storage->createSymbolicLink("/sdcard/out", outside.string(), 0), 0);
    EXPECT_EQ(storage->status("/sdcard/out/secret.txt", true).error, ENOENT);
}

TEST_F(StorageFixture, listsTheFoldersAboveStorageAndNothingElse) {
    // Sorts the names so the check does not depend on listing order.
    auto names = [&](const char* path, int& error) {
        std::vector<std::string> found;
        for (const auto& entry : storage->list(path, error)) {
            found.push_back(entry.name);
        }
        std::sort(found.begin(), found.end());
        return found;
    };
    // error is reused across calls. The check after the inside listing expects list to reset it to
    // 0 after the earlier ENOENT.
    int error = 0;
    // The root shows only the two names that lead toward storage, plus "." and "..".
    EXPECT_EQ(names("/", error), (std::vector<std::string>{".", "..", "sdcard", "storage"}));
    EXPECT_EQ(names("/storage/emulated", error), (std::vector<std::string>{".", "..", "0"}));
    // An escaping link lists as empty with ENOENT, matching how reads through it behave.
    EXPECT_TRUE(names("/sdcard/escapeAbsolute", error).empty());
    EXPECT_EQ(error, ENOENT);
    const auto inside = names("/sdcard/inside", error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(inside, (std::vector<std::string>{".", "..", "a.jpg"}));
}

// 5 GiB + 1 is 5368709121 bytes. Cut to 32 bits it would read 1073741825, so the comparison
// catches a truncated size.
TEST_F(StorageFixture, reportsSizesBeyondThirtyTwoBits) {
    const auto size = (std::uintmax_t{5} << 30) + 1;
    { std::ofstream create(root / "huge.bin"); }
    // resize_file extends the file to the full size without writing its bytes.
    fs::resize_file(root / "huge.bin", size);
    const FileStatus status = storage->status("/sdcard/huge.bin", true);
    ASSERT_EQ(status.error, 0);
    EXPECT_EQ(static_cast<std::uintmax_t>(status.info.st_size), size);
}

} // namespace
