/*
 * Builds the case-insensitive regular expression a search matches names with: a plain text is
 * escaped and may match anywhere, while a text with wildcards becomes a pattern anchored to the
 * whole name. Separately it builds, once, a table grouping characters by their simple case
 * folding, which caselessVariants reads. isHiddenName stands apart as a dot-prefix test.
 */
#include "device/model/SearchPattern.h"

#include <QHash>

namespace {

// Literal runs are escaped whole so that a character outside the basic plane stays one piece.
QString globExpression(const QString& text) {
    // Example: "a*b?.txt" gives escape("a") + ".*" + escape("b") + "." + escape(".txt"), then
    // anchored at both ends.
    QString expression;
    QString literal;
    for (const QChar character : text) {
        if (character != QLatin1Char('*') && character != QLatin1Char('?')) {
            literal += character;
            continue;
        }
        // The pending literal is flushed before each wildcard; escaping an empty literal adds
        // nothing, so "**" gives ".*.*".
        expression += QRegularExpression::escape(literal);
        literal.clear();
        expression += character == QLatin1Char('*') ? QStringLiteral(".*") : QStringLiteral(".");
    }
    expression += QRegularExpression::escape(literal);
    return QRegularExpression::anchoredPattern(expression);
}

// The characters of each case folding that more than one character has, by that folding; made
// once, on first use, by folding every code point.
const QHash<char32_t, QList<char32_t>>& caselessClasses() {
    // A function-local static, so the scan over every code point up to QChar::LastValidCodePoint
    // runs once, on the first call, and later calls reuse the table.
    static const QHash<char32_t, QList<char32_t>> classes = [] {
        QHash<char32_t, QList<char32_t>> found;
        for (char32_t character = 0; character <= QChar::LastValidCodePoint; ++character) {
            const char32_t folded = QChar::toCaseFolded(character);
            if (folded == character) {
                continue;
            }
            // The folded form is put first, once, followed by each character that folds to it: 'K'
            // and the Kelvin sign both fold to 'k', giving the class k, K, Kelvin sign.
            QList<char32_t>& members = found[folded];
            if (members.isEmpty()) {
                members.append(folded);
            }
            members.append(character);
        }
        return found;
    }();
    return classes;
}

} // namespace

// isGlob_ is declared before expression_, so it is set first; the expression's initializer reads
// it. DotMatchesEverythingOption lets the wildcards also match line breaks.
SearchPattern::SearchPattern(const QString& text)
    : isGlob_(text.contains(QLatin1Char('*')) || text.contains(QLatin1Char('?'))),
      expression_(isGlob_ ? globExpression(text) : QRegularExpression::escape(text),
                  QRegularExpression::CaseInsensitiveOption |
                      QRegularExpression::DotMatchesEverythingOption |
                      QRegularExpression::UseUnicodePropertiesOption) {}

bool SearchPattern::matches(const QString& name) const {
    return expression_.match(name).hasMatch();
}

QList<char32_t> caselessVariants(char32_t character) {
    // Folding first finds the class whether the character is the folded form or one of its
    // variants; a character in no class comes back alone.
    const QList<char32_t> members = caselessClasses().value(QChar::toCaseFolded(character));
    return members.isEmpty() ? QList<char32_t>{character} : members;
}

// "." and ".." count as hidden too; an empty name does not.
bool isHiddenName(const QString& name) {
    return name.startsWith(QLatin1Char('.'));
}
