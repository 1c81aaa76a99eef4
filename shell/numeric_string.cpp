// numeric_string.cpp -- digit tests.
#include "shell/numeric_string.h"

namespace {

bool is_digit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

}  // namespace

bool CNumericString::IsAllDigits() const
{
    for (QChar c : m_strText)
        if (!is_digit(c))
            return false;
    return true;
}

bool CNumericString::IsDigitsAndDots() const
{
    for (QChar c : m_strText)
        if (!is_digit(c) && c != QLatin1Char('.'))
            return false;
    return true;
}

bool CNumericString::IsPort() const
{
    if (!IsAllDigits())
        return false;
    // Counted up digit by digit, so a long text cannot overflow.
    long value = 0;
    for (QChar c : m_strText) {
        value = value * 10 + (c.unicode() - '0');
        if (value > 65535)
            return false;
    }
    return true;
}
