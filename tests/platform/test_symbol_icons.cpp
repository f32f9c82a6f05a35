// The symbol icon table: every symbol the views use has an icon that exists in the
// resources and draws, and the icon set's licence travels with it.
#include "platform/SymbolIcons.h"

#include <QFile>
#include <QSvgRenderer>

#include <gtest/gtest.h>

// The list must be non-empty, so the loop cannot pass vacuously. For each symbol, the resource
// must exist and parse as a valid SVG with a non-empty view box. Its iconSource must be the qrc
// URL of that same path, and the shared SymbolIcons instance must agree.
TEST(SymbolIcons, everyKnownSymbolHasADrawableSvgInTheResources) {
    ASSERT_FALSE(knownSymbolNames().isEmpty());
    for (const QString& symbol : knownSymbolNames()) {
        SCOPED_TRACE(symbol.toStdString());
        const QString path = iconResourcePath(symbol);
        ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
        QSvgRenderer renderer(path);
        EXPECT_TRUE(renderer.isValid());
        EXPECT_FALSE(renderer.viewBoxF().isEmpty());
        // Prefixing "qrc" to the resource path must give the URL, so iconResourcePath returns a
        // path that starts with the resource prefix ":".
        EXPECT_EQ(iconSource(symbol), QUrl(QStringLiteral("qrc") + path));
        EXPECT_EQ(SymbolIcons::shared().source(symbol), iconSource(symbol));
    }
}

// Naming each view's symbols explicitly means that dropping one from the table fails here, even
// though the table-wide test above would still pass.
TEST(SymbolIcons, symbolsOfTheFirstViewsAreCovered) {
    const char* const symbols[] = {// integrity failure screen
                                   "exclamationmark.triangle.fill", "power",
                                   // file kinds of device files
                                   "folder.fill", "photo.fill", "film.fill", "music.note",
                                   "doc.richtext.fill", "archivebox.fill", "doc.fill",
                                   // sidebar locations
                                   "internaldrive.fill", "arrow.down.circle.fill",
                                   "photo.on.rectangle.angled", "doc.text.fill",
                                   // battery levels
                                   "battery.0percent", "battery.25percent", "battery.50percent",
                                   "battery.75percent", "battery.100percent",
                                   "battery.100percent.bolt",
                                   // device card
                                   "iphone"};
    for (const char* symbol : symbols)
        EXPECT_FALSE(iconSource(QString::fromLatin1(symbol)).isEmpty()) << symbol;
}

TEST(SymbolIcons, unknownSymbolsHaveNoIcon) {
    // Lookup is exact. An empty name, an extra suffix, different letter case and a relative path
    // all give an empty source and an empty path, so there is no fallback and no case folding.
    for (const char* symbol : {"", "folder.fill.extra", "Folder.Fill", "../icons/power"}) {
        EXPECT_TRUE(iconSource(QString::fromLatin1(symbol)).isEmpty()) << symbol;
        EXPECT_TRUE(iconResourcePath(QString::fromLatin1(symbol)).isEmpty()) << symbol;
    }
}

TEST(SymbolIcons, licenceTextIsBundled) {
    // The bundled text must carry both the icon set's name and its licence's permission grant.
    const QString licence = iconSetLicenseText();
    EXPECT_TRUE(licence.contains(QStringLiteral("Bootstrap Icons")));
    EXPECT_TRUE(licence.contains(QStringLiteral("Permission is hereby granted")));
}
