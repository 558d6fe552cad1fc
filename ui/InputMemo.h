// The input memo: a plain text edit that holds at most a given number of UTF-16 units, however text arrives.
#pragma once

#include "FramedMemo.h"

// Typing, pasting, dropping and setPlainText are all cut to the limit: what would go beyond it is
// dropped from the end of the inserted text. Change fires once per edit, with the text already cut.
class TInputMemo : public TFramedMemo {
    Q_OBJECT
public:
    explicit TInputMemo(QWidget* Parent);

    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int MaxLength);

signals:
    void Change();

private:
    void CutToLimit();

    int FMaxLength = 0; // 0: no limit
    QString FText;       // the text after the last edit, to find what an edit inserted
};
