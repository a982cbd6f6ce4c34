#pragma once
// The date and time picker of editor numbers 6 (date with a drop-down
// calendar), 7 (date with up-down buttons) and 8 (time).
#include "platform/rtl/DateTime.h"

#include <QDateTimeEdit>

class TExtStringGrid;

class TGridDatePicker : public QDateTimeEdit {
    Q_OBJECT
public:
    enum TKind { dkDate, dkDateUpDown, dkTime };
    explicit TGridDatePicker(TExtStringGrid* grid);
    TExtStringGrid* Grid() const { return grid_; }
    void SetKind(TKind k);
    TKind Kind() const { return kind_; }
    TDateTime Date() const;
    void SetDate(TDateTime d);
    TDateTime Time() const;
    void SetTime(TDateTime t);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    TExtStringGrid* grid_;
    TKind kind_ = dkDate;
};
