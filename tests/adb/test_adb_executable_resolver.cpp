// Resolving Contents/Helpers/adb of a bundle: only an executable file counts.
#include "FakeBundle.h"
#include "adb/ADBExecutableResolver.h"

#include <QDir>

#include <gtest/gtest.h>

#include <functional>

// Only a file at exactly Contents/Helpers/adb with execute permission resolves. A directory there
// is refused even though directories carry execute bits, and an adb elsewhere in the bundle is
// ignored. The resolved value is the bundle path joined with that relative path.
TEST(ADBExecutableResolver, acceptsOnlyAnExecutableFileAtHelpersADB) {
    struct Case {
        const char* name;
        std::function<void(const FakeBundle&)> prepare;
        bool resolves;
    };
    const Case cases[] = {
        {"executable file", [](const FakeBundle& b) { b.writeExecutable("#!/bin/sh\n"); }, true},
        {"missing file", [](const FakeBundle&) {}, false},
        {"file without execute permission",
         [](const FakeBundle& b) { b.writeExecutable("#!/bin/sh\n", false); }, false},
        {"directory in its place",
         [](const FakeBundle& b) { QDir().mkpath(b.path() + "/Contents/Helpers/adb"); }, false},
        {"adb elsewhere in the bundle",
         [](const FakeBundle& b) { b.writeFile("Contents/MacOS/adb", "#!/bin/sh\n"); }, false},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        FakeBundle bundle;
        testCase.prepare(bundle);
        const auto resolved = ADBExecutableResolver(bundle.bundle()).resolveExecutable();
        if (testCase.resolves) {
            ASSERT_TRUE(resolved.has_value());
            EXPECT_EQ(*resolved, bundle.path() + "/Contents/Helpers/adb");
        } else {
            EXPECT_FALSE(resolved.has_value());
        }
    }
}
