// The rule by which a search matches a name: case-insensitive; a text without `*` or `?` is
// found anywhere in the name, one with them is a glob of the whole name in which every other
// character stands for itself.
#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>

class SearchPattern {
public:
    explicit SearchPattern(const QString& text);

    bool matches(const QString& name) const;
    bool isGlob() const { return isGlob_; }

private:
    bool isGlob_ = false;
    QRegularExpression expression_;
};

// The characters the rule takes for `character` when it ignores case, itself among them: those of
// the same simple case folding ("д": д, Д and ᲁ; "k": k, K and the Kelvin sign).
QList<char32_t> caselessVariants(char32_t character);

// Hidden by the phone's convention: the name starts with a dot.
bool isHiddenName(const QString& name);
