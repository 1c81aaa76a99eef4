// ip_address_edit.h -- the IP address edit: four fields of 0 to 255 in one
// control, with get, set and clear and a notice when the user changes a field.
#pragma once

#include <QFrame>

#include <cstdint>

class QLineEdit;

class CIPAddressCtrl : public QFrame {
    Q_OBJECT
public:
    explicit CIPAddressCtrl(QWidget* parent = nullptr);

    static constexpr int FIELD_COUNT = 4;

    // The fields, first first; a blank field reads as 0. Answers how many
    // fields are not blank.
    int GetAddress(uint8_t& field0, uint8_t& field1, uint8_t& field2, uint8_t& field3) const;
    // The same packed with field 0 in the top byte (host order).
    int GetAddress(uint32_t& address) const;
    void SetAddress(uint8_t field0, uint8_t field1, uint8_t field2, uint8_t field3);
    void SetAddress(uint32_t address);
    // Every field blank.
    void ClearAddress();
    // True when every field is blank.
    bool IsBlank() const;
    // Puts the focus into a field (0 to 3), its text selected.
    void SetFieldFocus(int field);

    QLineEdit* Field(int field) const { return m_Fields[field]; }

signals:
    // The user changed field's text; value is what it reads as now (-1 blank).
    void FieldChanged(int field, int value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A typed value past 255 becomes 255 at once, as the control always did.
    void OnFieldEdited(int field);

    QLineEdit* m_Fields[FIELD_COUNT] = {};
    // The field a full field just handed on to, until the next key: the dot
    // typed after a full part belongs to the part before.
    int m_nAdvancedTo = -1;
};
