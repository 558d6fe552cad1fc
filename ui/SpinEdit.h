// A spin edit that lets the user type freely and keeps its range only when it loses the focus.
#pragma once

#include <QAbstractSpinBox>

// Its text takes digits, signs and the locale's decimal separator; value() is the integer in the
// text or the minimum. An out-of-range integer is replaced by the nearer bound when the field
// loses the focus (or ClampToRange is called), and that replacement is a change like any other.
class TSpinEdit : public QAbstractSpinBox {
    Q_OBJECT
public:
    TSpinEdit(int MinValue, int MaxValue, int Value, QWidget* Parent);

    int minimum() const { return FMinValue; }
    int maximum() const { return FMaxValue; }
    int value() const;
    void setValue(int Value);
    // What losing the focus does: an integer outside the range becomes the nearer bound.
    void ClampToRange();

    QValidator::State validate(QString& Input, int& Pos) const override;
    void stepBy(int Steps) override;

signals:
    // Every change of the text: typing, stepping and clamping.
    void Change();

protected:
    StepEnabled stepEnabled() const override;
    void focusOutEvent(QFocusEvent* Event) override;

private:
    int FMinValue, FMaxValue;
};
