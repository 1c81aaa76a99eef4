// grid_controls.cpp -- the kit's cell controls.
#include "uikit/grid/grid_controls.h"

#include <QComboBox>
#include <QLineEdit>
#include <QValidator>

QWidget* CGridControl::CreateEditor(QWidget* parent, const CGridStyle& style) const
{
    auto* edit = new QLineEdit(parent);
    edit->setFrame(false);
    if (style.GetMaxLength() > 0)
        edit->setMaxLength(style.GetMaxLength());
    return edit;
}

void CGridControl::SetEditorValue(QWidget* editor, const CGridStyle& style) const
{
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        edit->setText(style.GetValue());
}

QString CGridControl::GetEditorValue(QWidget* editor) const
{
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        return edit->text();
    return QString();
}

QString CGridEditControl::GetDisplayText(const CGridStyle& style) const
{
    // A password never shows, not even its length beyond what the stars tell.
    if (GetID() == GRID_CTRL_PASSWORD)
        return QString(style.GetValue().size(), QLatin1Char('*'));
    return style.GetValue();
}

QWidget* CGridEditControl::CreateEditor(QWidget* parent, const CGridStyle& style) const
{
    auto* edit = static_cast<QLineEdit*>(CGridControl::CreateEditor(parent, style));
    if (GetID() == GRID_CTRL_PASSWORD)
        edit->setEchoMode(QLineEdit::Password);
    if (GetID() == GRID_CTRL_MASKEDIT && !style.GetMask().isEmpty())
        edit->setInputMask(style.GetMask());
    return edit;
}

void CGridEditControl::SetEditorValue(QWidget* editor, const CGridStyle& style) const
{
    CGridControl::SetEditorValue(editor, style);
}

QString CGridEditControl::GetEditorValue(QWidget* editor) const
{
    return CGridControl::GetEditorValue(editor);
}

namespace {

// What may be typed into a text-fit cell: the beginning of one of its
// choices (any case). While the cell still holds a text of its own that is
// no choice, cutting that text back is allowed too, so the user is never
// stuck in it.
class CChoiceValidator : public QValidator {
public:
    CChoiceValidator(const QStringList& choices, QComboBox* combo) : QValidator(combo), m_choices(choices) {}

    State validate(QString& input, int&) const override
    {
        if (input.isEmpty())
            return Intermediate;
        for (const QString& choice : m_choices) {
            if (choice.compare(input, Qt::CaseInsensitive) == 0)
                return Acceptable;
        }
        for (const QString& choice : m_choices) {
            if (choice.startsWith(input, Qt::CaseInsensitive))
                return Intermediate;
        }
        const QString own = parent()->property("gridValue").toString();
        return own.startsWith(input) ? Intermediate : Invalid;
    }

private:
    QStringList m_choices;
};

}  // namespace

QWidget* CGridComboControl::CreateEditor(QWidget* parent, const CGridStyle& style) const
{
    auto* combo = new QComboBox(parent);
    combo->setEditable(m_bTextFit);
    const QStringList choices = SplitChoiceList(style.GetChoiceList());
    combo->addItems(choices);
    if (m_bTextFit) {
        // Enter must not add what was typed to the choices.
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setValidator(new CChoiceValidator(choices, combo));
        combo->setProperty("gridChoices", choices);
    }
    return combo;
}

void CGridComboControl::SetEditorValue(QWidget* editor, const CGridStyle& style) const
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (!combo)
        return;
    const QString value = style.GetValue();
    int index = combo->findText(value, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (index < 0)
        index = combo->findText(value, Qt::MatchFixedString);
    combo->setCurrentIndex(index);
    if (m_bTextFit) {
        combo->setEditText(value);
        // The first key typed replaces the cell's text, as in any grid.
        combo->lineEdit()->selectAll();
    }
    // Until the user picks another entry the cell keeps its own text, also
    // one that matches an entry only without regard to case, or none.
    combo->setProperty("gridValue", value);
    combo->setProperty("gridIndex", index);
}

QString CGridComboControl::GetEditorValue(QWidget* editor) const
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (!combo)
        return QString();
    if (!m_bTextFit) {
        if (combo->currentIndex() == combo->property("gridIndex").toInt())
            return combo->property("gridValue").toString();
        return combo->currentText();
    }
    // The cell's text must be one of its choices: what fits none (or
    // nothing at all) leaves the cell as it was.
    const QString fitted = FitText(combo->property("gridChoices").toStringList(), combo->currentText());
    if (fitted.isNull())
        return combo->property("gridValue").toString();
    return fitted;
}

QString CGridComboControl::FitText(const QStringList& choices, const QString& text)
{
    if (text.isEmpty())
        return QString();
    for (const QString& choice : choices)
        if (choice.compare(text, Qt::CaseInsensitive) == 0)
            return choice;
    for (const QString& choice : choices)
        if (choice.startsWith(text, Qt::CaseInsensitive))
            return choice;
    return QString();
}
