// A spin edit that lets the user type freely and keeps its range only when it loses the focus.
#include "SpinEdit.h"

#include <QLineEdit>
#include <QLocale>

#include <algorithm>

// The text is the only store of the value: value() parses it on each call and setValue writes it
// unchecked, so the number can lie outside the range while the user types. Stepping and losing the
// focus bring it back within the bounds.
TSpinEdit::TSpinEdit(int MinValue, int MaxValue, int Value, QWidget* Parent)
    : QAbstractSpinBox(Parent), FMinValue(MinValue), FMaxValue(MaxValue)
{
    // Set before the connection, so the initial value emits no Change.
    setValue(Value);
    connect(lineEdit(), &QLineEdit::textChanged, this, &TSpinEdit::Change);
}

int TSpinEdit::value() const
{
    bool Ok = false;
    const int Value = text().toInt(&Ok);
    return Ok ? Value : FMinValue;
}

void TSpinEdit::setValue(int Value) { lineEdit()->setText(QString::number(Value)); }

void TSpinEdit::ClampToRange()
{
    bool Ok = false;
    // Parsed in 64 bits, so 3000000000, too big for int, is still clamped to the maximum; text
    // that is no integer stays.
    const qlonglong Value = text().toLongLong(&Ok);
    if (Ok && (Value < FMinValue || Value > FMaxValue))
        setValue(static_cast<int>(std::clamp<qlonglong>(Value, FMinValue, FMaxValue)));
}

QValidator::State TSpinEdit::validate(QString& Input, int&) const
{
    const QString Point = locale().decimalPoint();
    for (qsizetype I = 0; I < Input.size(); ++I) {
        const QChar C = Input[I];
        if (!(C >= u'0' && C <= u'9') && C != u'+' && C != u'-' && !Point.contains(C))
            return QValidator::Invalid;
    }
    // Even an empty text or "+-" is accepted; value() then gives the minimum.
    return QValidator::Acceptable;
}

void TSpinEdit::stepBy(int Steps)
{
    // Added in 64 bits, so a step near the limits of int cannot overflow before the clamp.
    setValue(static_cast<int>(std::clamp<qlonglong>(qlonglong{value()} + Steps, FMinValue, FMaxValue)));
    selectAll();
}

QAbstractSpinBox::StepEnabled TSpinEdit::stepEnabled() const
{
    if (isReadOnly())
        return StepNone;
    const int Value = value();
    StepEnabled Result = StepNone;
    if (Value < FMaxValue)
        Result |= StepUpEnabled;
    if (Value > FMinValue)
        Result |= StepDownEnabled;
    return Result;
}

void TSpinEdit::focusOutEvent(QFocusEvent* Event)
{
    ClampToRange();
    QAbstractSpinBox::focusOutEvent(Event);
}
