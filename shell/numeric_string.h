// numeric_string.h -- digit tests on a text.
#pragma once

#include <QString>

class CNumericString {
public:
    explicit CNumericString(const QString& text) : m_strText(text) {}
    virtual ~CNumericString() = default;

    // Every character a decimal digit (an empty text passes).
    bool IsAllDigits() const;
    // Every character a digit or '.' (an empty text passes).
    bool IsDigitsAndDots() const;
    // All digits with a value of 0 to 65535 (an empty text passes).
    bool IsPort() const;

private:
    QString m_strText;
};
