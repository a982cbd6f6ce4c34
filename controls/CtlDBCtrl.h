#pragma once
// A data grid bound to a data source: one row per record, one column per
// field (or per declared column), editing that goes through the dataset
// (leaving a row posts it, Esc cancels it), title cells that can act as push
// buttons, per-cell colour and font callbacks, a multi-record selection and a
// column layout that can be kept in an INI file.
#include "controls/Placemnt.h"
#include "platform/db/DataSource.h"

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QTableView>
#include <functional>
#include <set>
#include <vector>

class QStyledItemDelegate;

enum TDBGridOption : unsigned {
    dgEditing = 1u << 0,
    dgAlwaysShowEditor = 1u << 1,
    dgTitles = 1u << 2,
    dgIndicator = 1u << 3,
    dgColumnResize = 1u << 4,
    dgColLines = 1u << 5,
    dgRowLines = 1u << 6,
    dgTabs = 1u << 7,
    dgRowSelect = 1u << 8,
    dgAlwaysShowSelection = 1u << 9,
    dgConfirmDelete = 1u << 10,
    dgCancelOnExit = 1u << 11,
    dgMultiSelect = 1u << 12,
};
using TDBGridOptions = unsigned;

enum class TColumnButtonStyle { cbsAuto, cbsEllipsis, cbsNone };

// The font a cell is painted with and its colour.
struct TCellFont {
    QFont Font;
    QColor Color;
};

// One column of the grid. Unset colours take the grid's.
struct TColumn {
    QString FieldName;
    QString Title;  // empty: the field's display label
    Qt::Alignment TitleAlignment = Qt::AlignLeft;
    QColor Color;
    bool ReadOnly = false;
    TColumnButtonStyle ButtonStyle = TColumnButtonStyle::cbsAuto;
    int Width = 64;
};

class TCtlDBGrid : public QTableView {
    Q_OBJECT
public:
    explicit TCtlDBGrid(QWidget* parent = nullptr);
    ~TCtlDBGrid() override;

    // ---- binding and columns ----------------------------------------------------
    TDataSource* DataSource() const { return dataSource_; }
    void SetDataSource(TDataSource* source);
    TDataSet* DataSet() const;
    // Without declared columns the grid shows every visible field.
    TColumn& AddColumn(const QString& fieldName, const QString& title = {});
    void ClearColumns();
    int ColumnCount() const;
    TColumn& Columns(int i);
    // The field shown in a column; null when the dataset lacks it.
    TField* ColumnField(int i) const;

    // ---- properties ---------------------------------------------------------------
    TDBGridOptions Options() const;
    void SetOptions(TDBGridOptions value);
    int FixedCols() const { return fixedCols_; }
    void SetFixedCols(int value);
    bool DefaultDrawing() const { return defaultDrawing_; }
    void SetDefaultDrawing(bool value) { defaultDrawing_ = value; }
    bool ShowGlyphs() const { return showGlyphs_; }
    // The glyph a field of the type shows instead of its text, empty for text.
    static QString FieldGlyph(TFieldType type);
    void SetShowGlyphs(bool value);
    bool MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool value);
    bool ClearSelection() const { return clearSelection_; }
    void SetClearSelection(bool value) { clearSelection_ = value; }
    bool TitleButtons() const { return titleButtons_; }
    void SetTitleButtons(bool value);
    int RowsHeight() const { return rowsHeight_; }
    void SetRowsHeight(int value);
    TFormPlacement* IniStorage() const { return iniStorage_; }
    void SetIniStorage(TFormPlacement* storage) { iniStorage_ = storage; }
    QString Hint() const { return toolTip(); }
    void SetHint(const QString& hint) { setToolTip(hint); }
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool value) { showHint_ = value; }

    // The selected column (0 is the first data column) and its field.
    int SelectedIndex() const;
    void SetSelectedIndex(int column);
    TField* SelectedField() const;
    // Records (0-based positions) of the multi-selection, in order.
    std::vector<int> SelectedRows() const { return {selected_.begin(), selected_.end()}; }
    bool RowSelected(int row) const { return selected_.count(row) > 0; }
    // The title button held down, -1 when none.
    int PressedTitle() const { return pressedTitle_; }

    // ---- operations -------------------------------------------------------------
    // Runs the cell-colour step for a data cell: OnGetCellParams when set,
    // else OnGetCellProps (whose font colour change a highlighted cell undoes).
    void GetCellProps(TField* field, TCellFont& font, QColor& background, bool highlight);
    // Deletes the current record (or the selection) after the confirmation
    // that the options ask for.
    void DeleteRecords();
    // The ellipsis button of the current cell.
    void EditButtonClick();
    // Column order and widths under "<grid>.<field>" = "index,width".
    void SaveLayout(const QString& section = {});
    void RestoreLayout(const QString& section = {});
    // The key text typed to the grid or its editor; a key set to 0 is dropped.
    bool FilterKey(QChar& key);

    // ---- events -------------------------------------------------------------------
    std::function<void(QObject* Sender, int ACol, TField* Field, bool& Enabled)> OnCheckButton;
    std::function<void(QObject* Sender, TField* Field, TCellFont& AFont, QColor& Background)> OnGetCellProps;
    std::function<void(QObject* Sender, TField* Field, TCellFont& AFont, QColor& Background, bool Highlight)>
        OnGetCellParams;
    std::function<void(QObject* Sender, TField* Field, TCellFont& AFont, QColor& Background, bool IsDown)>
        OnGetBtnParams;
    std::function<void(QObject* Sender)> OnEditChange;
    std::function<void(QObject* Sender, TField* Field, bool& AllowEdit)> OnShowEditor;
    std::function<void(QObject* Sender, int ACol, TField* Field)> OnTitleBtnClick;
    std::function<void(QObject* Sender, QChar& Key)> OnKeyPress;
    std::function<void(QObject* Sender)> OnTopLeftChanged;
    std::function<void(TColumn& Column)> OnCellClick;
    std::function<void(QObject* Sender)> OnColEnter;
    std::function<void(QObject* Sender)> OnColExit;
    std::function<void(QObject* Sender)> OnEditButtonClick;

    // Used by the grid's own title row and delegate.
    void TitleMousePress(int section, Qt::MouseButton button);
    void TitleMouseMove(int section);
    void TitleMouseRelease(int section);
    bool CellEditable(int column) const;
    bool CellHighlighted(int row, int column) const;
    static QColor ColorFromTColor(int bgr);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* e) override;
    void updateGeometries() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

public:
    // The fixed data columns answer for their own place, not the scrolled one.
    QModelIndex indexAt(const QPoint& pos) const override;
    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;

private:
    class Model;
    class Header;
    class Delegate;

    void DataSetChanged();
    void Rebind();
    void SyncCurrent();
    // The declared widths: a width set on the column AddColumn returned
    // reaches the view only through here.
    void ApplyColumnWidths();
    // Posts or cancels the pending edit; false (after telling) when refused.
    bool LeaveRow();
    // Insert or the Down key past the last record: a new record where the
    // options and the dataset allow it; false when the grid has no say.
    bool AddRecord(bool append);
    void FocusMoved(QWidget* from, QWidget* to);
    void ApplyOptions();
    // The fixed data columns are drawn by a view of their own laid over the
    // left of the grid, which scrolls only up and down with it.
    void UpdateFixedView();
    int FixedWidth() const;
    // Beside fixed columns the grid scrolls by whole columns, so that the
    // first one in sight starts at the fixed ones' edge, title and cells:
    // the sideways positions that do, and the one a scroll to Value from
    // From settles on.
    std::vector<int> ColumnStops() const;
    int SnapScroll(int Value, int From, bool Nearest) const;
    void SnapHorizontal(int value);
    // An arrow of the bar steps to the neighbouring column, not by pixels.
    void StepHorizontal(int action);
    void UpdateTitles();
    QString IniFile() const;
    QString LayoutKey(int column) const;

    Model* model_;
    Header* header_;
    Delegate* delegate_;
    QTableView* fixedView_ = nullptr;
    QObject* fixedViewport_ = nullptr;  // compared only, never called
    QPointer<TDataSource> dataSource_;
    QPointer<TDataSet> boundDataSet_;
    std::vector<TColumn> columns_;
    std::vector<TColumn> autoColumns_;  // one per visible field, while none is declared
    TDBGridOptions options_ = dgEditing | dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines |
                              dgConfirmDelete | dgCancelOnExit;
    int fixedCols_ = 0;
    bool defaultDrawing_ = true;
    bool showGlyphs_ = true;
    bool multiSelect_ = false;
    bool clearSelection_ = true;
    bool titleButtons_ = false;
    bool showHint_ = false;
    int rowsHeight_ = 0;
    QPointer<TFormPlacement> iniStorage_;
    std::set<int> selected_;
    int pressedTitle_ = -1;
    bool pressedDown_ = false;
    bool syncing_ = false;
    bool rightResize_ = false;
    int lastColumn_ = -1;
    int scrolledTo_ = 0;      // the sideways position last settled on
    bool snapping_ = false;
    bool secondClick_ = false;  // the press fell on the current cell
    bool clickEdit_ = false;    // the grid itself opens the editor on a second click
    friend class TCtlDBGridTest;
};
