#include "device/model/SearchPattern.h"

namespace {

// Literal runs are escaped whole so that a character outside the basic plane stays one piece.
QString globExpression(const QString& text) {
    QString expression;
    QString literal;
    for (const QChar character : text) {
        if (character != QLatin1Char('*') && character != QLatin1Char('?')) {
            literal += character;
            continue;
        }
        expression += QRegularExpression::escape(literal);
        literal.clear();
        expression += character == QLatin1Char('*') ? QStringLiteral(".*") : QStringLiteral(".");
    }
    expression += QRegularExpression::escape(literal);
    return QRegularExpression::anchoredPattern(expression);
}

} // namespace

SearchPattern::SearchPattern(const QString& text)
    : isGlob_(text.contains(QLatin1Char('*')) || text.contains(QLatin1Char('?'))),
      expression_(isGlob_ ? globExpression(text) : QRegularExpression::escape(text),
                  QRegularExpression::CaseInsensitiveOption |
                      QRegularExpression::DotMatchesEverythingOption |
                      QRegularExpression::UseUnicodePropertiesOption) {}

bool SearchPattern::matches(const QString& name) const {
    return expression_.match(name).hasMatch();
}

bool isHiddenName(const QString& name) {
    return name.startsWith(QLatin1Char('.'));
}
