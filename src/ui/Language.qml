// Picks the Russian or English member of a text pair. Reading LanguageManager.current here
// makes every binding that calls text() follow a change of the interface language.
pragma Singleton
import QtQuick
import Pavrel.Interface

QtObject {
    function text(russian, english) {
        return LanguageManager.current === "english" ? english : russian
    }

    // A pair given as { russian, english }.
    function pair(texts) {
        return text(texts.russian, texts.english)
    }
}
