// The start-up check of the bundled adb and the distribution manifest.
#include "FakeBundle.h"
#include "adb/ADBIntegrityChecker.h"
#include "platform/ADBDistributionInfo.h"

#include <QCryptographicHash>
#include <QList>
#include <gtest/gtest.h>

namespace {

// Every case that writes an executable writes these bytes or an altered copy of them. adbDigest is
// their SHA-256 as lowercase hex, because QByteArray::toHex emits lowercase, and the matching case
// stores it in that form.
const QByteArray adbContent = QByteArrayLiteral("#!/bin/sh\necho adb\n");
const QByteArray adbDigest =
    QCryptographicHash::hash(adbContent, QCryptographicHash::Sha256).toHex();

// One row of the parameter table. writeDigest and writeExecutable decide whether each file exists
// at all, digestFile and content are their bytes, executable is the permission flag handed to the
// fake, and expected is the result verify() must return.
struct IntegrityCase {
    const char* name;
    bool writeDigest;
    QByteArray digestFile;
    bool writeExecutable;
    bool executable;
    QByteArray content;
    ADBIntegrityResult expected;
};

class IntegrityTest : public testing::TestWithParam<IntegrityCase> {};

// Each case gets a fresh FakeBundle and writes only what it asks for, so an absent file is really
// absent rather than empty. The rows pin the order of the checks: a blank digest with no
// executable yields integrityDataMissing rather than executableMissing.
TEST_P(IntegrityTest, verifiesTheBundledExecutable) {
    const IntegrityCase& c = GetParam();
    FakeBundle fake;
    if (c.writeDigest) {
        fake.writeResource(QStringLiteral("adb-integrity.sha256"), c.digestFile);
    }
    if (c.writeExecutable) {
        // Only not_executable_whatever_its_content passes false here, and its content matches the
        // digest, so notExecutable cannot come from the checksum.
        fake.writeExecutable(c.content, c.executable);
    }
    // ADBIntegrityResult is built from both ADBIntegrityValid and ADBIntegrityFailure values in
    // the table, and EXPECT_EQ compares the whole result.
    EXPECT_EQ(ADBIntegrityChecker(fake.bundle()).verify(), c.expected);
}

// The name generator makes each case's name the test suffix, so names must be unique and use only
// letters, digits and underscores. Read together, the rows show that the digest comparison ignores
// case and a trailing line feed. A digest followed by two spaces and a file name is a mismatch, so
// no first field is parsed out of the line. An existing zero-byte executable is hashed and
// mismatches instead of counting as missing.
INSTANTIATE_TEST_SUITE_P(
    Cases, IntegrityTest,
    testing::Values(IntegrityCase{"matching_digest", true, adbDigest, true, true, adbContent,
                                  ADBIntegrityValid{}},
                    IntegrityCase{"upper_case_digest_with_line_feed", true,
                                  adbDigest.toUpper() + "\n", true, true, adbContent,
                                  ADBIntegrityValid{}},
                    IntegrityCase{"altered_executable", true, adbDigest, true, true,
                                  adbContent + "#", ADBIntegrityFailure::checksumMismatch},
                    IntegrityCase{"digest_followed_by_file_name", true, adbDigest + "  adb\n", true,
                                  true, adbContent, ADBIntegrityFailure::checksumMismatch},
                    IntegrityCase{"no_digest_resource",
                                  false,
                                  {},
                                  true,
                                  true,
                                  adbContent,
                                  ADBIntegrityFailure::integrityDataMissing},
                    // A digest file that is not UTF-8 text cannot be read as a digest at all.
                    IntegrityCase{"digest_file_not_utf8", true, adbDigest + "\xff\xfe", true, true,
                                  adbContent, ADBIntegrityFailure::integrityDataMissing},
                    IntegrityCase{"blank_digest_checked_before_missing_executable",
                                  true,
                                  " \n\t",
                                  false,
                                  true,
                                  {},
                                  ADBIntegrityFailure::integrityDataMissing},
                    IntegrityCase{"missing_executable",
                                  true,
                                  adbDigest,
                                  false,
                                  true,
                                  {},
                                  ADBIntegrityFailure::executableMissing},
                    IntegrityCase{"not_executable_whatever_its_content", true, adbDigest, true,
                                  false, adbContent, ADBIntegrityFailure::notExecutable},
                    IntegrityCase{"empty_executable",
                                  true,
                                  adbDigest,
                                  true,
                                  true,
                                  {},
                                  ADBIntegrityFailure::checksumMismatch}),
    [](const testing::TestParamInfo<IntegrityCase>& info) { return std::string(info.param.name); });

// The libraries beside adb: adb loads what lies in Helpers/lib before the system's copies.
struct LibrariesCase {
    const char* name;
    QList<std::pair<const char*, QByteArray>> files; // under Contents/Helpers/lib
    std::optional<QByteArray> list;                  // adb-libraries.sha256
    ADBIntegrityResult expected;
};

class LibrariesIntegrityTest : public testing::TestWithParam<LibrariesCase> {};

// The literal is split in two because a hex escape keeps consuming hex digits, and the character
// that follows would otherwise be taken into it.
const QByteArray libraryContent = QByteArrayLiteral("\x7f"
                                                    "ELF library");
// One line of the library list: 64 hex digits of the SHA-256, two spaces, the path relative to
// Contents/Helpers, then a line feed. The rows below cut it with left(64) for the digest alone and
// left(66) for the digest with its two spaces.
const QByteArray libraryLine =
    QCryptographicHash::hash(libraryContent, QCryptographicHash::Sha256).toHex() +
    "  lib/libbase.so.0\n";

// adb itself is written valid in every case, so any failure here comes from the library folder or
// its list. The list resource is written only when the case holds one, which keeps an absent list
// apart from an empty one.
TEST_P(LibrariesIntegrityTest, verifiesEveryLibraryBesideADB) {
    const LibrariesCase& c = GetParam();
    FakeBundle fake;
    fake.writeResource(QStringLiteral("adb-integrity.sha256"), adbDigest);
    fake.writeExecutable(adbContent);
    for (const auto& [name, content] : c.files) {
        fake.writeFile(QStringLiteral("Contents/Helpers/lib/") + QLatin1String(name), content);
    }
    if (c.list) {
        fake.writeResource(QStringLiteral("adb-libraries.sha256"), *c.list);
    }
    EXPECT_EQ(ADBIntegrityChecker(fake.bundle()).verify(), c.expected);
}

// In listed_library_missing, both libbase.so.0 and libcutils.so.0 are listed under the same
// digest, but only libcutils is written. The listed but absent libbase therefore gives
// executableMissing. list_line_naming_a_path_outside_lib keeps the digest and spaces but names
// ../adb, and the list then counts as missing data. With no files and no list, the result is
// valid.
INSTANTIATE_TEST_SUITE_P(
    Cases, LibrariesIntegrityTest,
    testing::Values(LibrariesCase{"listed_and_matching",
                                  {{"libbase.so.0", libraryContent}},
                                  libraryLine,
                                  ADBIntegrityValid{}},
                    LibrariesCase{"upper_case_digest",
                                  {{"libbase.so.0", libraryContent}},
                                  libraryLine.left(64).toUpper() + libraryLine.mid(64),
                                  ADBIntegrityValid{}},
                    LibrariesCase{"altered_library",
                                  {{"libbase.so.0", libraryContent + "#"}},
                                  libraryLine,
                                  ADBIntegrityFailure::checksumMismatch},
                    // A library adb would load in place of the system's must not slip in unlisted.
                    LibrariesCase{"unlisted_library_added",
                                  {{"libbase.so.0", libraryContent}, {"libzstd.so.1", "injected"}},
                                  libraryLine,
                                  ADBIntegrityFailure::checksumMismatch},
                    LibrariesCase{"listed_library_missing",
                                  {{"libcutils.so.0", libraryContent}},
                                  libraryLine + libraryLine.left(64) + "  lib/libcutils.so.0\n",
                                  ADBIntegrityFailure::executableMissing},
                    LibrariesCase{"libraries_without_a_list",
                                  {{"libbase.so.0", libraryContent}},
                                  std::nullopt,
                                  ADBIntegrityFailure::integrityDataMissing},
                    LibrariesCase{"list_line_naming_a_path_outside_lib",
                                  {{"libbase.so.0", libraryContent}},
                                  libraryLine.left(66) + "../adb\n",
                                  ADBIntegrityFailure::integrityDataMissing},
                    LibrariesCase{
                        "no_library_folder_needs_no_list", {}, std::nullopt, ADBIntegrityValid{}}),
    [](const testing::TestParamInfo<LibrariesCase>& info) { return std::string(info.param.name); });

// Pins the diagnostic string for each of the four failures the cases above produce.
TEST(IntegrityDiagnosticCode, namesEachFailure) {
    EXPECT_EQ(diagnosticCode(ADBIntegrityFailure::integrityDataMissing),
              "ADB_INTEGRITY_DATA_MISSING");
    EXPECT_EQ(diagnosticCode(ADBIntegrityFailure::executableMissing), "ADB_EXECUTABLE_MISSING");
    EXPECT_EQ(diagnosticCode(ADBIntegrityFailure::notExecutable), "ADB_NOT_EXECUTABLE");
    EXPECT_EQ(diagnosticCode(ADBIntegrityFailure::checksumMismatch), "ADB_CHECKSUM_MISMATCH");
}

// sourceURL comes back as a QUrl, so its host can be read. sha256 is kept as given: a
// two-character value is accepted with no length or hex check.
TEST(DistributionManifest, decodesAllFourKeys) {
    const auto info = decodeADBDistributionInfo(
        R"({"version":"29.0.6","revision":"debian","sourceURL":"https://android.googlesource.com/platform/packages/modules/adb","sha256":"ab"})");
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->version, "29.0.6");
    EXPECT_EQ(info->revision, "debian");
    EXPECT_EQ(info->sourceURL.host(), "android.googlesource.com");
    EXPECT_EQ(info->sha256, "ab");
}

// The rejected inputs are, in order: sourceURL absent, version given as a number instead of a
// string, a top-level array, text that is not JSON, and empty input. A key of the wrong type
// therefore fails just as a missing key does.
TEST(DistributionManifest, rejectsIncompleteOrMalformedJson) {
    for (const QByteArray& json : {
             QByteArray(R"({"version":"1","revision":"r","sha256":"x"})"),
             QByteArray(R"({"version":1,"revision":"r","sourceURL":"https://a.b","sha256":"x"})"),
             QByteArray(R"(["version"])"),
             QByteArray("not json"),
             QByteArray(),
         }) {
        // Streaming the input names the failing case in the report.
        EXPECT_FALSE(decodeADBDistributionInfo(json).has_value()) << json.constData();
    }
}

// An empty fake bundle gives no value. Once adb-distribution.json is written, the same call
// decodes it, and the revision is taken as free text.
TEST(DistributionManifest, loadsFromTheBundleOrGivesNothing) {
    FakeBundle fake;
    EXPECT_FALSE(loadADBDistributionInfo(fake.bundle()).has_value());
    fake.writeResource(
        QStringLiteral("adb-distribution.json"),
        R"({"version":"1.0.41","revision":"29.0.6-debian","sourceURL":"https://x.org/adb","sha256":"00"})");
    const auto info = loadADBDistributionInfo(fake.bundle());
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->revision, "29.0.6-debian");
}

} // namespace
