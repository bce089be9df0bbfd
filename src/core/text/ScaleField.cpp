/*
 * Keeps the separator of a scale field in step with its symbol lists and picks the number of
 * decimals from the size of the scale.
 */
#include "core/text/ScaleField.h"

void tScaleField::SetSymbolList(int kind, const QString& list)
{
    CtValueField::SetSymbolList(kind, list);
    if (kind == CtFormatSettings::kAcceptedSeparators) {
        const QStringList entries = SplitSymbolList(list);
        m_separator = entries.isEmpty() ? QStringLiteral(":") : entries.front();
    }
}

QString tScaleField::GetSeparator() const
{
    return m_separator;
}

int ComputeScaleClass(tScaleField& field)
{
    const double a = field.GetValue().GetPaper();
    const double b = field.GetValue().GetGround();
    double r = kUnset;
    if (field.GetKind() == 2) {
        // One inch of paper for 15.24 m of ground is 50 feet per inch, which gives 1 decimal. With
        // no paper the ratio stays unset and gives 0.
        const double inches = a * 39.37007874015748;  // inches per metre
        if (inches != 0.0) {
            r = b * 3.2808398950131235 / inches;  // feet per metre
        }
    } else {
        if (a == 0.0) {
            field.SetDecimals(0);
            return 0;
        }
        r = b / a;
    }
    int decimals = 0;
    // Both sides are tested as well, since a quotient with an unset side need not count as unset
    // itself.
    if (!IsSet(r) || !IsSet(a) || !IsSet(b)) {
        decimals = 0;
    } else if (r < 1.0) {
        decimals = 4;
    } else if (r < 10.0) {
        decimals = 2;
    } else if (r < 100.0) {
        decimals = 1;
    }
    field.SetDecimals(decimals);
    return decimals;
}
