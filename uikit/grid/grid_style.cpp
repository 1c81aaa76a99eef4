// grid_style.cpp -- merging cell styles.
#include "uikit/grid/grid_style.h"

namespace {

template <typename T>
void take(std::optional<T>& to, const std::optional<T>& from)
{
    if (from)
        to = from;
}

}  // namespace

CGridStyle& CGridStyle::ChangeStyle(const CGridStyle& other)
{
    take(m_value, other.m_value);
    take(m_control, other.m_control);
    take(m_choices, other.m_choices);
    take(m_label, other.m_label);
    take(m_readOnly, other.m_readOnly);
    take(m_enabled, other.m_enabled);
    take(m_interior, other.m_interior);
    take(m_textColor, other.m_textColor);
    take(m_align, other.m_align);
    take(m_mask, other.m_mask);
    take(m_maxLength, other.m_maxLength);
    return *this;
}

QStringList SplitChoiceList(const QString& choices)
{
    QStringList entries = choices.split(QLatin1Char('\n'));
    // Every entry ends in a newline, so the last piece is the empty rest.
    if (!entries.isEmpty() && entries.back().isEmpty())
        entries.removeLast();
    return entries;
}
