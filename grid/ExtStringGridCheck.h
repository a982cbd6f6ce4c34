/*
 * Holds five on/off settings and the virtual hooks a grid calls to check an edited cell. The base
 * Correct and MarkError return the value they are given, and StartCheck and StopCheck do nothing,
 * so a subclass supplies the checking. The settings are only stored here.
 */
#pragma once
// The cell checker a grid links through CellChecker: it may correct an edited
// value and mark its errors. The base checker changes nothing.
#include <QObject>
#include <QString>

class TExtStringGridCheck : public QObject {
    Q_OBJECT
public:
    explicit TExtStringGridCheck(QObject* owner = nullptr) : QObject(owner) {}

    bool AutoCorrect() const { return autoCorrect_; }
    void SetAutoCorrect(bool v) { autoCorrect_ = v; }
    bool AutoMarkError() const { return autoMarkError_; }
    void SetAutoMarkError(bool v) { autoMarkError_ = v; }
    bool GotoCell() const { return gotoCell_; }
    void SetGotoCell(bool v) { gotoCell_ = v; }
    bool UseCorrect() const { return useCorrect_; }
    void SetUseCorrect(bool v) { useCorrect_ = v; }
    bool UseMarkError() const { return useMarkError_; }
    void SetUseMarkError(bool v) { useMarkError_ = v; }

    // An override receives the grid and the cell's column and row and returns the text to keep.
    // The base ignores everything but value.
    virtual QString Correct(QObject* grid, const QString& value, int col, int row)
    {
        Q_UNUSED(grid);
        Q_UNUSED(col);
        Q_UNUSED(row);
        return value;
    }
    virtual QString MarkError(QObject* grid, const QString& value, int col, int row)
    {
        Q_UNUSED(grid);
        Q_UNUSED(col);
        Q_UNUSED(row);
        return value;
    }
    virtual void StartCheck() {}
    virtual void StopCheck() {}

private:
    bool autoCorrect_ = false;
    bool autoMarkError_ = false;
    bool gotoCell_ = false;
    bool useCorrect_ = false;
    bool useMarkError_ = false;
};
