/*
 * Expands numbered markers in one pass from left to right: "%2 of %1" with the inserts a and b
 * gives "b of a".
 */
#include "core/messages/FormatMessage.h"

QString FormatMessage(const QString& pattern, const QStringList& inserts)
{
    QString result;
    result.reserve(pattern.size());
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == u'%' && i + 1 < pattern.size()) {
            const QChar next = pattern.at(i + 1);
            if (next >= u'1' && next <= u'9') {
                const qsizetype index = next.unicode() - u'1';
                if (index < inserts.size()) {
                    result += inserts.at(index);
                }
                // Skips the digit, whether or not an insert was found.
                ++i;
                continue;
            }
        }
        result += c;
    }
    return result;
}
