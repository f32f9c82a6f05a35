// The fields of session.started, read from the application bundle.
#include "FakeBundle.h"
#include "diagnostics/DiagnosticSessionStart.h"

#include <QSysInfo>

#include <gtest/gtest.h>

namespace {

struct ManifestCase {
    const char* reason;
    QByteArray manifest; // null: no manifest file at all
    QString version;
    QString revision;
};

class SessionStartedManifest : public testing::TestWithParam<ManifestCase> {};

TEST_P(SessionStartedManifest, takesADBVersionAndRevisionFromTheBundle) {
    FakeBundle fake;
    // A null array means no file is written. An empty but non-null one would still create an empty
    // manifest.
    if (!GetParam().manifest.isNull()) {
        fake.writeResource("adb-distribution.json", GetParam().manifest);
    }
    const DiagnosticFields fields = sessionStartedFields(fake.bundle());
    EXPECT_EQ(fields.value("adb_version"), GetParam().version);
    EXPECT_EQ(fields.value("adb_revision"), GetParam().revision);
    // Exactly these four keys, in alphabetical order, whatever the manifest holds.
    EXPECT_EQ(fields.keys(), (QStringList{"adb_revision", "adb_version", "app_version", "macos"}));
}

// The fields take values only from a manifest that parses and has both keys. Without a revision,
// even the version that is present reads unknown. Extra keys in the manifest do not add fields.
INSTANTIATE_TEST_SUITE_P(
    Manifests, SessionStartedManifest,
    testing::Values(
        ManifestCase{"manifest_read", R"({"version":"34.0.4","revision":"debian","sourceURL":
                     "https://android.googlesource.com/platform/packages/modules/adb",
                     "sha256":"ab"})",
                     "34.0.4", "debian"},
        ManifestCase{"manifest_missing", QByteArray(), "unknown", "unknown"},
        ManifestCase{"manifest_not_json", "{version:", "unknown", "unknown"},
        ManifestCase{"manifest_without_revision", R"({"version":"34.0.4"})", "unknown", "unknown"}),
    [](const testing::TestParamInfo<ManifestCase>& info) { return info.param.reason; });

TEST(SessionStartedFields, nameTheApplicationAndSystemVersions) {
    FakeBundle fake;
    // app_version comes from the DisplayVersion string of this plist resource.
    fake.writeResource("GitVersion.plist",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                       "<key>DisplayVersion</key><string>2.318</string></dict></plist>");
    const DiagnosticFields fields = sessionStartedFields(fake.bundle());
    EXPECT_EQ(fields.value("app_version"), "2.318");
    EXPECT_EQ(fields.value("macos"), QSysInfo::productType() + " " + QSysInfo::productVersion());
    // The system field joins product type and version with one space and must contain no slash.
    EXPECT_FALSE(fields.value("macos").contains('/'));
}

} // namespace
