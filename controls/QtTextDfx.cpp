/*
 * Converts between one-byte ANSI strings and QString one character at a time, mapping each byte to
 * a code point through DfxAnsiCodePoint and each code unit back through DfxAnsiFromCodePoint, so
 * lengths match both ways.
 */
#include "QtTextDfx.h"

#include "support/StrUtilsDfx.h"

QString ToQt(const std::string& text) {
    QString out;
    out.reserve(static_cast<qsizetype>(text.size()));
    for (char c : text) {
        out.append(QChar(static_cast<char16_t>(DfxAnsiCodePoint(c))));
    }
    return out;
}

std::string FromQt(const QString& text) {
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (QChar ch : text) {
        out.push_back(DfxAnsiFromCodePoint(ch.unicode()));
    }
    return out;
}
