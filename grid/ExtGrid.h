#pragma once
// TExtStringGrid: the string grid every data grid of the program is built on.
// On top of the string grid it chooses a typed in-place editor per cell
// (OnGetEditorType answers an editor number 0-26), asks its user before a cell
// becomes current and validates each edit when it ends (OnCellValidate), and
// inserts, removes and clears rows and columns carrying their cells, objects
// and heights along.
//
// The grid reports real column numbers to every event; the editing session
// (GridEditSession.h) keeps which cell is being edited and with what text it
// started.
#include "grid/ExtStringGridCheck.h"
#include "grid/GridEditSession.h"
#include "grid/GridOptions.h"
#include "grid/IntList.h"
#include "grid/PictureContainer.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/GridStringGrid.h"

#include <QBrush>
#include <QFont>
#include <QPen>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QDrag;
class QMimeData;
class QPainter;
class TArrowWindow;
class THTMLHintWindow;
class TExtInplaceEdit;
class TExtRichEdit;
class TGridButton;
class TGridCheckBox;
class TGridCombo;
class TGridDatePicker;
class TGridEditBtn;
class TGridSpin;
class TGridUnitEditBtn;
class TPopupButton;
class QTextDocument;
class QTextEdit;
class TExtStringGrid;

enum TGridLook { glStandard, glSoft };
enum TVAlignment { vtaCenter, vtaTop, vtaBottom };
enum TSortDirection { sdAscending, sdDescending };
enum TSortBlankPosition { blFirst, blLast };
enum TIntelliPan { ipVertical, ipHorizontal, ipBoth, ipNone };
enum TScrollType { ssNormal, ssFlat, ssEncarta };
enum TScrollHintType { shNone, shVertical, shHorizontal, shBoth };
using TSortStyle = int;
// Sides of a cell border: 1 left, 2 top, 4 right, 8 bottom.
using TCellBorders = int;

// A picture drawn behind the cells.
enum TBackGroundDisplay { bdTile, bdFixed };
enum TBackGroundCells { bcNormal, bcFixed, bcAll };
class TBackGround {
public:
    QPixmap Bitmap;
    int Top = 0;
    int Left = 0;
    TBackGroundDisplay Display = bdTile;
    TBackGroundCells Cells = bcNormal;
};

// One row-filter condition on one column (its matching: ExtUtil::MatchFilter).
class TFilterData {
public:
    int Column = 0;
    QString Condition;
    bool CaseSensitive = true;
};
using TFilter = std::vector<TFilterData>;

// A graphic kept with a cell: a bitmap, a check box, a radio group, ...; the
// kind numbers are the painter's.
class TCellGraphic {
public:
    int Kind = 10;       // 10: none
    bool State = false;  // check box (kind 4)
    int Index = -1;      // radio choice (kinds 6, 9)
    QStringList Strings; // radio options, text list (kind 16)
    quint16 Value1 = 0;
    quint16 Value2 = 0;
    bool Flat = false;
    QPixmap Picture;
    int Width = 0;
    int Height = 0;
    int HorzPos = 0;
    int VertPos = 0;
};

// An external editor for editor number 25: the grid creates its control on
// the cell (or on a borderless pop-up) and hands it the cell's text.
class TEditLink : public QObject {
    Q_OBJECT
public:
    explicit TEditLink(QObject* owner = nullptr) : QObject(owner) {}
    TExtStringGrid* Grid() const { return grid_; }
    int EditCol() const { return editCol_; }
    int EditRow() const { return editRow_; }
    bool PopupEdit() const { return popupEdit_; }
    void SetPopupEdit(bool v) { popupEdit_ = v; }
    int PopupWidth() const { return popupWidth_; }
    void SetPopupWidth(int v) { popupWidth_ = v; }
    int PopupHeight() const { return popupHeight_; }
    void SetPopupHeight(int v) { popupHeight_ = v; }

    // The control, created once with the given parent.
    virtual QWidget* CreateControl(QWidget* parent) = 0;
    virtual QWidget* GetControl() const = 0;
    virtual void SetEditorValue(const QString& s) = 0;
    virtual QString GetEditorValue() const = 0;

private:
    friend class TExtStringGrid;
    TExtStringGrid* grid_ = nullptr;
    int editCol_ = -1;
    int editRow_ = -1;
    bool popupEdit_ = false;
    int popupWidth_ = 100;
    int popupHeight_ = 100;
};

// What the painter decided for one cell: the text as shown, its kind, colours,
// font and alignment.
struct TCellPaint {
    QString Text;      // password cells show stars, URLs may lose their protocol
    int Kind = 0;      // 0 plain, 1 markup, 2 rich text, 3 formula
    QColor Background;
    QColor TextColor;
    QFont Font;
    Qt::Alignment Alignment = Qt::AlignLeft;
    bool Fixed = false; // painted as a fixed cell
    bool URL = false;
    bool ShowText = true; // the cell's graphic lets the text be drawn
    int GraphicKind = 10;
    bool Checked = false; // check boxes (kinds 4 and 5)
};

// A stored property that repaints the grid when it changes.
#define KVD_EXTGRID_PROP(Type, Name, Init)                                                                    \
public:                                                                                                       \
    Type Name() const { return Name##_; }                                                                     \
    void Set##Name(const Type& v)                                                                             \
    {                                                                                                         \
        if (Name##_ == v)                                                                                     \
            return;                                                                                           \
        Name##_ = v;                                                                                          \
        InvalidateGrid();                                                                                     \
    }                                                                                                         \
                                                                                                              \
private:                                                                                                      \
    Type Name##_ = Init;

// The same for pictures, which do not compare.
#define KVD_EXTGRID_PICTURE(Name)                                                                             \
public:                                                                                                       \
    QPixmap Name() const { return Name##_; }                                                                  \
    void Set##Name(const QPixmap& v)                                                                          \
    {                                                                                                         \
        Name##_ = v;                                                                                          \
        InvalidateGrid();                                                                                     \
    }                                                                                                         \
                                                                                                              \
private:                                                                                                      \
    QPixmap Name##_;

class TExtStringGrid : public TStringGrid, private TGridEditHost {
    Q_OBJECT
    friend class TExtInplaceEdit;
    friend class TGridCombo;
    friend class TGridSpin;
    friend class TGridDatePicker;
    friend class TGridCheckBox;
    friend class TGridEditBtn;
    friend class TGridUnitEditBtn;
    friend class TGridButton;
    friend class TExtRichEdit;
    friend struct GridEditorExit;

public:
    explicit TExtStringGrid(QWidget* parent = nullptr);
    ~TExtStringGrid() override;

    // ---- sizes ----------------------------------------------------------------
    // RowCount of 2 or more with FixedRowAlways makes FixedRows 1 (columns
    // likewise); FixedRows reads 1 while it is 0 and FixedRowAlways is set.
    int RowCount() const { return TStringGrid::RowCount(); }
    void SetRowCount(int value);
    int ColCount() const { return TStringGrid::ColCount(); }
    void SetColCount(int value);
    int FixedRows() const;
    void SetFixedRows(int value) { TStringGrid::SetFixedRows(value); }
    int FixedCols() const;
    void SetFixedCols(int value) { TStringGrid::SetFixedCols(value); }
    // Every row gets the height again.
    void SetDefaultRowHeight(int value)
    {
        TStringGrid::SetDefaultRowHeight(value);
        rowHeightsTouched_ = false;
    }
    int FixedFooters() const { return fixedFooters_; }
    void SetFixedFooters(int v);
    int FixedRightCols() const { return fixedRightCols_; }
    void SetFixedRightCols(int v);
    bool FixedRowAlways() const { return fixedRowAlways_; }
    void SetFixedRowAlways(bool v) { fixedRowAlways_ = v; }
    bool FixedColAlways() const { return fixedColAlways_; }
    void SetFixedColAlways(bool v) { fixedColAlways_ = v; }
    // Every fixed column gets this width (row: height).
    int FixedColWidth() const { return fixedColWidth_; }
    void SetFixedColWidth(int v);
    int FixedRowHeight() const { return fixedRowHeight_; }
    void SetFixedRowHeight(int v);

    // ---- hidden columns and rows ------------------------------------------------------
    // Hidden columns keep their cells (parked past ColCount, which counts only
    // the visible ones) and move with their rows. RemapCol turns a visible
    // column into the real one, RemapColInv the reverse.
    int RemapCol(int ACol) const;
    int RemapColInv(int ACol) const;
    int NumHiddenColumns() const { return static_cast<int>(hiddenCols_.size()); }
    // Real column indexes.
    void HideColumn(int ACol);
    void HideColumns(int AFrom, int ATo);
    void UnHideColumn(int ACol);
    void UnHideColumns(int AFrom, int ATo);
    void UnHideColumnsAll();
    bool IsHiddenColumn(int ACol) const;
    // Hidden rows leave the grid with a copy of their cells, graphics, marks
    // and heights and come back at their place. Real row indexes; rows
    // already hidden are skipped.
    void HideRows(int AFrom, int ATo);
    void HideRow(int ARow) { HideRows(ARow, ARow); }
    void UnHideRows(int AFrom, int ATo);
    void UnHideRow(int ARow) { UnHideRows(ARow, ARow); }
    void UnHideRowsAll();
    bool IsHiddenRow(int ARow) const;
    int NumHiddenRows() const { return static_cast<int>(hiddenRows_.size()); }
    // Display row -> real row, and real row -> display row.
    int RealRowIndex(int ARow) const;
    int DisplRowIndex(int ARow) const;
    // Brings the cell into view (centred when it was outside) and makes it current.
    void GotoCell(int ACol, int ARow);
    // The last column takes what the others leave of the view.
    void StretchLastColumn();
    // Moves the selection outside the cells (no normal row is left).
    void ClearSelection();
    // The hint shown while the vertical thumb is dragged to ARow ("Row : n",
    // after OnScrollHint); the horizontal one gives "Col : n".
    QString ScrollHintText(int ARow) const;
    QString ScrollHintColText(int ACol) const;

    // ---- editing ----------------------------------------------------------------
    // 0 = no limit; passed to the text editor.
    int MaxEditLength() const { return maxEditLength_; }
    void SetMaxEditLength(int v);
    QString FloatFormat() const { return floatFormat_; }
    void SetFloatFormat(const QString& v) { floatFormat_ = v; }
    // The combo item list of editor numbers 2 and 3.
    void ClearComboItems();
    void AddComboItem(const QString& s);
    // The item a list-only combo opens on when the cell's text is not in the
    // list (-1: the first item).
    int DefaultComboIndex() const { return defaultComboIndex_; }
    void SetDefaultComboIndex(int v) { defaultComboIndex_ = v; }
    // Puts the text the cell had when editing began back into the cell.
    void RestoreEditText();
    // The editor number of the edit in progress.
    TEditorType EditorType() const { return session_.Kind(); }
    // True while one of the editor controls (not the text editor) is up.
    bool SpecialEditorActive() const { return session_.SpecialEditor(); }
    // Hides a special editor, writing its value through CellValidate.
    void HideCellEditor();
    // Writes an external editor's value into the current cell (no
    // validation: the editor answers for its value).
    void EditorValueToCell(const QString& Value);
    // An external editor (number 25) is done: its value goes into the current
    // cell, the in-place editor is hidden and the editor's window closed.
    void FinishEditLink();
    TEditLink* EditLink() const { return editLink_; }
    void SetEditLink(TEditLink* link) { editLink_ = link; }
    QString PasswordChar() const { return passwordChar_; }
    void SetPasswordChar(const QString& c) { passwordChar_ = c; }

    TExtInplaceEdit* NormalEdit() const;
    TGridCombo* Combobox() const { return combo_; }
    TGridSpin* SpinEdit() const { return spin_; }
    TGridDatePicker* DateTimePicker() const { return datePicker_; }
    TGridCheckBox* CheckBox() const { return checkBox_; }
    TGridEditBtn* BtnEdit() const { return editBtn_; }
    TGridUnitEditBtn* BtnUnitEdit() const { return unitEditBtn_; }
    TGridButton* GridButton() const { return gridButton_; }
    TExtRichEdit* RichEdit() const { return richEdit_; }

    // ---- typed cell access (real columns) ----------------------------------------
    int IntCells(int ACol, int ARow) const;
    void SetIntCells(int ACol, int ARow, int Value);
    double FloatCells(int ACol, int ARow) const;
    void SetFloatCells(int ACol, int ARow, double Value);
    TDateTime DateCells(int ACol, int ARow) const;
    void SetDateCells(int ACol, int ARow, TDateTime Value);

    // ---- rows and columns ---------------------------------------------------------
    virtual void RemoveRows(int RowIndex, int RCount);
    virtual void RemoveRowsKeepFooters(int RowIndex, int RCount);
    virtual void InsertRows(int RowIndex, int RCount);
    virtual void RemoveCols(int ColIndex, int CCount);
    virtual void InsertCols(int ColIndex, int CCount);
    virtual void SwapRows(int ARow1, int ARow2);
    // Row p receives row order[p] (cells, marks, graphics and heights), as
    // exchanges by SwapRows would leave it; `order` holds every row once.
    void PermuteRows(const std::vector<int>& order);
    virtual void ClearRect(int ACol1, int ARow1, int ACol2, int ARow2);
    void ClearRows(int RowIndex, int RCount);
    void ClearCols(int ColIndex, int CCount);
    void ClearAll();
    void RemoveSelectedRows();

    // The disjunct row selection: one mark per row. Rows outside the grid
    // raise EExtGridError "Invalid Row accessed".
    bool RowSelected(int ARow) const;
    void SetRowSelected(int ARow, bool Value);
    void ClearRowSelect();
    int RowSelectCount() const;

    // The whole rows between the anchor row of a range and the current row
    // are marked in disjunct-row mode (Shift); otherwise the current row.
    void SelectRows(Qt::KeyboardModifiers Shift);

    // ---- keyboard and mouse ---------------------------------------------------------
    // Moves on from (ACol, ARow) as Enter does with AdvanceOnEnter (Force
    // moves on without it), past cells that cannot be edited; at the last
    // cell a row (column) is added with AdvanceInsert, else the walk wraps.
    void AdvanceCell(int ACol, int ARow, bool Forward, bool ShowEditor, bool Force);
    // The typed-ahead search text.
    QString SearchText() const { return searchText_; }
    // The zone under the mouse: 0 none, 1 column select, 2 row select, 3 the
    // whole grid.
    int MouseZone() const { return mouseZone_; }
    // A node row's rows below it leave (contract) or come back (expand).
    void ContractNode(int ARow);
    void ExpandNode(int ARow);
    bool IsNodeExpanded(int ARow) const;
    // The cell a "CELL://" anchor names ("CELL://R3C2": row 3, column 2,
    // display indexes); false when the text names none.
    static bool ParseCellAnchor(const QString& Anchor, int& ACol, int& ARow);
    // Clipboard text of the selection (cells by TAB, rows by CR LF).
    virtual void CopySelectionToClipboard();
    virtual void CutSelectionToClipboard();
    virtual void PasteFromClipboard();
    // The rectangle's text (display columns) on the clipboard; with
    // AllowRTFClipboard its top-left cell also as rich text when it holds some.
    void CopyRangeToClipboard(const TGridRect& R);
    // Pastes the clipboard from the cell on; the number of values written.
    int PasteAt(int ACol, int ARow);
    int PasteTextAt(int ACol, int ARow, const QString& Text);
    // Columns: the most TAB fields of a line; rows: the lines (0 for no text).
    void MeasureClipboardText(const QString& Text, int& Cols, int& Rows) const;
    // Loads a delimited text file (Windows-1252); the separator is detected
    // while FieldSeparator is the null character. EExtGridError when the file
    // cannot be read.
    void ImportTextFile(const QString& FileName, bool DoAppend);
    void ImportCsvFile(const QString& FileName) { ImportTextFile(FileName, false); }
    // Writes every cell as a delimited text file (Windows-1252) through a
    // temporary file, so a failed save leaves the old file whole. Fields with
    // the separator or a double quote are quoted; line breaks become "~"
    // (read back with TildeLineBreaks). EExtGridError when it cannot be written.
    void SaveToCSV(const QString& FileName, QChar Separator = u';');
    // No spreadsheet automation exists here: always EExtGridError.
    void ImportSpreadsheet(const QString& FileName, const QString& SheetName);
    void ImportSpreadsheetFile(const QString& FileName) { ImportSpreadsheet(FileName, QString()); }
    // The selected rows as TAB-separated lines, each ending with CR LF.
    QString SelectionAsText();
    QChar FieldSeparator() const { return fieldSeparator_; }
    void SetFieldSeparator(QChar v) { fieldSeparator_ = v; }
    bool TildeLineBreaks() const { return tildeLineBreaks_; }
    void SetTildeLineBreaks(bool v) { tildeLineBreaks_ = v; }
    bool IncludeFixedCells() const { return includeFixedCells_; }
    void SetIncludeFixedCells(bool v) { includeFixedCells_ = v; }
    bool SpreadsheetClipboardFormat() const { return spreadsheetClipboardFormat_; }
    void SetSpreadsheetClipboardFormat(bool v) { spreadsheetClipboardFormat_ = v; }
    // A cell's rich text into the control (cleared for an empty cell), and
    // the control's text back into the cell as rich text.
    void CellToRichEdit(int ACol, int ARow, QTextEdit* RichEdit) const;
    void RichEditToCell(int ACol, int ARow, const QTextEdit* RichEdit);
    // The cell text without its markup.
    QString CellPlainText(int ACol, int ARow) const;
    // What dropping the data on the cell does (text, rich text, .csv/.xls
    // files, a column); true when the drop was taken. Runs for real drops on
    // the grid while OleDropTarget is set.
    bool OleDropAt(const QMimeData* data, int ACol, int ARow);
    // The rectangle the last paste wrote.
    TGridRect LastExchangedRange() const { return lastExchanged_; }
    // One tick of the grid's timer: hovering, then the blink phase.
    void TimerTick();

    // ---- sizing ------------------------------------------------------------------------
    void AutoSizeColumns(bool DoFixedCols, int Padding);
    void AutoSizeCol(int ACol, bool GrowOnly = false);
    void AutoSizeRow(int ARow);
    void SetRowLines(int ARow, int Lines, int Extra);
    int RowLineCount(int ARow);
    // Adds Delta to every column width and row height that stays positive
    // while the level stays within -10 .. 10.
    void Zoom(int Delta);
    int ZoomLevel() const { return zoomLevel_; }
    int ZoomStep() const { return zoomStep_; }
    void SetZoomStep(int v) { zoomStep_ = v; }
    // Ctrl+wheel zooms.
    bool WheelZoom() const { return wheelZoom_; }
    void SetWheelZoom(bool v) { wheelZoom_ = v; }
    bool IsCellSelected(int ACol, int ARow) const;
    void InvalidateCellRange(const TGridRect& R);
    // The text of the cell hint at (X, Y) of the viewport; false when no
    // cell is there. Pos receives the hint's place in viewport coordinates.
    bool CellHint(int X, int Y, QString& Hint, QPoint& Pos);
    // The hint while a column (row) is sized.
    static QString SizingHintText(bool Column, int Size);
    // True while middle-button panning runs.
    bool Panning() const { return panning_; }
    // The markup hint window of sizing and scroll-position hints (made on
    // first use).
    THTMLHintWindow* HintWindow();

    // ---- sorting ------------------------------------------------------------------------
    // 1 when ARow1 sorts after ARow2, -1 before, 0 equal, by the column's sort
    // style (OnGetFormat; 0 detects it from the ARow1 cell).
    int CompareCells(int ACol, int ARow1, int ARow2);
    // CompareCells with ties broken on the columns to the right (SortFull).
    int CompareRows(int ACol, int ARow1, int ARow2);
    // The comparison on entry k of SortIndexes and the entries after it.
    int CompareIndexed(int k, int ARow1, int ARow2);
    // Sorts the normal rows on SortColumn in SortDirection.
    void QSort();
    // The same for each group of rows below a node row.
    void QSortGroup();
    // Sorts on the columns of SortIndexes; EExtGridError "No indexes specified
    // for indexed sort" when the list is empty.
    void QSortIndexed();
    // Milliseconds the last sort started by a header click took.
    qint64 SortTime() const { return sortTime_; }
    // Painting is suspended while the count is above 0.
    void BeginUpdate() { ++updateCount_; }
    void EndUpdate();
    int UpdateCount() const { return updateCount_; }

    // ---- painting ------------------------------------------------------------------------
    // The decisions of DrawCell for a cell in the given state (fonts,
    // colours, OnGetCellColor, selection colours, text and alignment).
    TCellPaint CellPaint(int ACol, int ARow, TGridDrawState AState);
    // The text colour that goes with the font OnGetCellColor receives; a
    // handler may change it for the cell being asked.
    QColor CellFontColor() const { return cellFontColor_; }
    void SetCellFontColor(const QColor& c) { cellFontColor_ = c; }
    // Invalidates one cell's rectangle.
    void RepaintCell(int ACol, int ARow) { InvalidateCell(ACol, ARow); }
    // Pixels between the cell's edge and its plain text.
    int XOffset() const { return xOffset_; }
    void SetXOffset(int v) { xOffset_ = v; InvalidateGrid(); }
    int YOffset() const { return yOffset_; }
    void SetYOffset(int v) { yOffset_ = v; InvalidateGrid(); }
    // The blink phase of markup with blinking text.
    bool BlinkOn() const { return blinkOn_; }
    void SetBlinkOn(bool v) { blinkOn_ = v; InvalidateGrid(); }
    // Images of "IDX:n" markup pictures and image graphics.
    std::vector<QPixmap>& ImageList() { return imageList_; }

    // ---- node rows ----------------------------------------------------------------------
    // A node row carries a node graphic in column 0; Span is the number of
    // rows it groups (0: up to the next node row).
    void AddNode(int ARow, int Span);
    void RemoveNode(int ARow);
    bool IsNode(int ARow) const;
    int NodeCount() const;

    // ---- cell graphics (answer nothing while EnableGraphics is off) -----------
    void AddCheckBox(int ACol, int ARow, bool State);
    void RemoveGraphic(int ACol, int ARow);
    bool HasCheckBox(int ACol, int ARow) const;
    bool IsRadio(int ACol, int ARow) const;
    bool GetCheckBoxState(int ACol, int ARow) const;
    bool ToggleCheckBox(int ACol, int ARow, bool Ask);

    // Column widths from and to the store named by ColumnSize (Key and
    // Section both set, Save on); a missing value leaves the width alone.
    // The grid loads them when first shown and saves them when destroyed.
    void LoadColumnSizes();
    void SaveColumnSizes();

    // ---- option objects ---------------------------------------------------------------
    TNavigation& Navigation() { return navigation_; }
    TMouseActions& MouseActions() { return mouseActions_; }
    TColumnSize& ColumnSize() { return columnSize_; }
    TCellNode& CellNode() { return cellNode_; }
    TSizeWhileTyping& SizeWhileTyping() { return sizeWhileTyping_; }
    TBands& Bands() { return bands_; }
    THTMLSettings& HTMLSettings() { return htmlSettings_; }
    TPrintSettings& PrintSettings() { return printSettings_; }
    TBackGround& BackGround() { return backGround_; }
    TFilter& Filter() { return filter_; }
    TSortIndexList& SortIndexes() { return sortIndexes_; }
    THTMLPictureCache& PictureCache() { return pictureCache_; }

    // ---- published properties -------------------------------------------------------
    KVD_EXTGRID_PROP(bool, ActiveCellShow, false)
    KVD_EXTGRID_PROP(QFont, ActiveCellFont, QFont())
    // The text colour of the header cells of the current row and column.
    KVD_EXTGRID_PROP(QColor, ActiveCellFontColor, QColor(0, 0, 0))
    KVD_EXTGRID_PROP(bool, AnchorHint, false)
    KVD_EXTGRID_PROP(bool, AutoNumAlign, false)
public:
    // Switching it on sizes the columns to their contents, 10 pixels to spare.
    bool AutoSize() const { return AutoSize_; }
    void SetAutoSize(bool v);

private:
    bool AutoSize_ = false;

public:
    KVD_EXTGRID_PROP(TVAlignment, VAlignment, vtaTop)
    KVD_EXTGRID_PROP(bool, EnhTextSize, false)
    KVD_EXTGRID_PROP(bool, EditWithTags, false)
    KVD_EXTGRID_PROP(bool, EnhRowColMove, false)
    KVD_EXTGRID_PROP(bool, SortFixedCols, false)
    KVD_EXTGRID_PROP(bool, SortNormalCellsOnly, false)
    KVD_EXTGRID_PROP(bool, SizeWithForm, false)
    KVD_EXTGRID_PROP(bool, Multilinecells, false)
    KVD_EXTGRID_PROP(TSortDirection, SortDirection, sdAscending)
    KVD_EXTGRID_PROP(bool, SortFull, true)
    KVD_EXTGRID_PROP(bool, SortAutoFormat, true)
    KVD_EXTGRID_PROP(bool, SortShow, false)
    KVD_EXTGRID_PROP(bool, SortSingleColumn, false)
    KVD_EXTGRID_PROP(bool, SortIgnoreBlanks, false)
    KVD_EXTGRID_PROP(TSortBlankPosition, SortBlankPosition, blFirst)
    KVD_EXTGRID_PROP(bool, SortIndexShow, false)
    KVD_EXTGRID_PROP(bool, EnableGraphics, false)
    KVD_EXTGRID_PROP(bool, EnableHTML, true)
    KVD_EXTGRID_PROP(bool, EnableWheel, true)
    KVD_EXTGRID_PROP(bool, ExcelStyleDecimalSeparator, false)
    KVD_EXTGRID_PROP(bool, Flat, false)
    KVD_EXTGRID_PROP(bool, FlatRadioButton, false)
    KVD_EXTGRID_PROP(int, SortColumn, 0)
    KVD_EXTGRID_PROP(QColor, HintColor, QColor(255, 255, 225))
    KVD_EXTGRID_PROP(QColor, SelectionColor, QColor())
    KVD_EXTGRID_PROP(QColor, SelectionTextColor, QColor())
    KVD_EXTGRID_PROP(bool, SelectionRectangle, false)
    KVD_EXTGRID_PROP(bool, SelectionRTFKeep, false)
    KVD_EXTGRID_PROP(bool, HintShowCells, false)
    KVD_EXTGRID_PROP(bool, HintShowLargeText, false)
    KVD_EXTGRID_PROP(bool, HintShowSizing, false)
    KVD_EXTGRID_PROP(bool, OleAcceptFiles, true)
    KVD_EXTGRID_PROP(bool, OleAcceptText, true)
    KVD_EXTGRID_PROP(bool, OleDropTarget, false)
    KVD_EXTGRID_PROP(bool, OleDropSource, false)
    KVD_EXTGRID_PROP(bool, OleEntireRows, false)
    KVD_EXTGRID_PROP(bool, OleInsertRows, false)
    KVD_EXTGRID_PROP(bool, OleRemoveRows, false)
    KVD_EXTGRID_PROP(bool, OleDropRTF, false)
    KVD_EXTGRID_PROP(TIntelliPan, IntelliPan, ipVertical)
    KVD_EXTGRID_PROP(bool, IntelliZoom, true)
    KVD_EXTGRID_PROP(QColor, URLColor, QColor(0, 0, 255))
    KVD_EXTGRID_PROP(bool, URLShow, false)
    KVD_EXTGRID_PROP(bool, URLFull, false)
    KVD_EXTGRID_PROP(bool, URLEdit, false)
    KVD_EXTGRID_PROP(TScrollType, ScrollType, ssNormal)
    KVD_EXTGRID_PROP(QColor, ScrollColor, QColor())
    KVD_EXTGRID_PROP(bool, ScrollSynch, false)
    KVD_EXTGRID_PROP(bool, ScrollProportional, false)
    KVD_EXTGRID_PROP(TScrollHintType, ScrollHints, shNone)
    KVD_EXTGRID_PROP(bool, OemConvert, false)
    KVD_EXTGRID_PROP(QFont, FixedFont, QFont())
    KVD_EXTGRID_PROP(bool, FixedAsButtons, false)
    KVD_EXTGRID_PROP(bool, WordWrap, false)
    KVD_EXTGRID_PROP(bool, Lookup, false)
    KVD_EXTGRID_PROP(bool, LookupCaseSensitive, false)
    KVD_EXTGRID_PROP(bool, LookupHistory, false)
    KVD_EXTGRID_PROP(bool, ShowSelection, true)
    KVD_EXTGRID_PROP(bool, HideFocusRect, false)
    KVD_EXTGRID_PICTURE(SortUpGlyph)
    KVD_EXTGRID_PICTURE(SortDownGlyph)
    KVD_EXTGRID_PICTURE(RowIndicator)
    KVD_EXTGRID_PROP(bool, Hovering, false)

public:
    // The soft look draws the fixed cells flat and the window's frame flat in
    // one colour.
    TGridLook Look() const { return Look_; }
    void SetLook(TGridLook v);
    // Copied into every check box graphic of the grid.
    bool FlatCheckBox() const { return FlatCheckBox_; }
    void SetFlatCheckBox(bool v);
    // Width of the vertical scroll bar and height of the horizontal one.
    int ScrollWidth() const { return ScrollWidth_; }
    void SetScrollWidth(int v);
    // True hides the rows that fail the Filter conditions; False brings back
    // every hidden row.
    bool FilterActive() const { return FilterActive_; }
    void SetFilterActive(bool v);

private:
    TGridLook Look_ = glSoft;
    bool FlatCheckBox_ = false;
    int ScrollWidth_ = 16;
    bool FilterActive_ = false;

public:
    QStringList ColumnHeaders() const { return columnHeaders_; }
    void SetColumnHeaders(const QStringList& v);
    QStringList RowHeaders() const { return rowHeaders_; }
    void SetRowHeaders(const QStringList& v);
    QStringList LookupItems() const { return lookupItems_; }
    void SetLookupItems(const QStringList& v) { lookupItems_ = v; }
    QStringList& LookupItemsRef() { return lookupItems_; }
    QObject* GridImages() const { return gridImages_; }
    void SetGridImages(QObject* v) { gridImages_ = v; }
    TPictureContainer* PictureContainer() const { return pictureContainer_; }
    void SetPictureContainer(TPictureContainer* v) { pictureContainer_ = v; }
    TExtStringGridCheck* CellChecker() const { return cellChecker_; }
    void SetCellChecker(TExtStringGridCheck* v) { cellChecker_ = v; }
    Qt::CursorShape Cursor() const { return cursor().shape(); }
    void SetCursor(Qt::CursorShape c) { setCursor(c); }

    // ---- virtual operations ------------------------------------------------------------
    virtual int GetCellGraphicKind(int ACol, int ARow) const;
    virtual TCellGraphic* GetCellGraphic(int ACol, int ARow) const;
    virtual QSize GetCellGraphicSize(int ACol, int ARow) const;
    // The editor's text and caret after a mouse release and when the edit ends.
    virtual int EditorCaretHook(const QString& text, int caret);
    // Fires OnEllipsClick with the text and returns the text it leaves.
    virtual QString EllipsClick(const QString& S);
    // True when the row's text of every filter column matches its condition.
    virtual bool MatchFilterRow(int ARow);
    virtual void GetDisplText(int ACol, int ARow, QString& Value);
    virtual void GetFormula(int ACol, int ARow, QString& Value);
    // Remembers the cell about to be edited and its text.
    virtual void MarkEditCell(int ACol, int ARow);
    // Fires OnCellsChanged.
    virtual void CellsChanged(const TGridRect& R);
    // Band colours for normal cells, the header font for the current row and
    // column with ActiveCellShow, then OnGetCellColor.
    virtual void GetCellColor(int ACol, int ARow, TGridDrawState AState, QBrush& ABrush, QFont& AFont);
    virtual void GetCellPrintColor(int ACol, int ARow, TGridDrawState AState, QBrush& ABrush, QFont& AFont);
    virtual void GetCellBorder(int ACol, int ARow, QPen& APen, TCellBorders& Borders);
    virtual void GetCellPrintBorder(int ACol, int ARow, QPen& APen, TCellBorders& Borders);
    virtual void GetCellAlignment(int ACol, int ARow, Qt::Alignment& AAlignment);
    virtual void GetCellFormat(int ACol, TSortStyle& AStyle, QString& aPrefix, QString& aSuffix);
    virtual void GetCellEditor(int ACol, int ARow, TEditorType& AEditor);
    // Row 0 while RowCount is 1 with FixedRowAlways (column 0 likewise), the
    // footer rows and right fixed columns, then OnIsFixedCell.
    virtual bool IsFixedCell(int ARow, int ACol);
    virtual void CanEditCell(int ARow, int ACol, bool& CanEdit);
    virtual bool IsPasswordCell(int ARow, int ACol);
    virtual void GetCheckTrue(int ACol, int ARow, QString& Value);
    virtual void GetCheckFalse(int ACol, int ARow, QString& Value);
    virtual int GetVersionNr() const;
    virtual QString GetVersionString() const;
    // Ends the pending edit with the editor's value (see GridEditSession.h).
    virtual bool CellValidate(const QString& Value);
    // Ends the edit in progress as leaving its cell would, before an
    // operation that moves rows under it or takes them away: a special
    // editor hands back its value, a text edit goes through CellValidate and
    // closes. False when the value was refused (the user is back in the
    // cell's editor).
    bool EndPendingEdit();

    // ---- base grid overrides ------------------------------------------------------------
    bool SelectCell(int ACol, int ARow) override;
    bool CanEditShow() override;
    void KeyPress(QChar& Key) override;
    // Tells the cell under a press (OnClickCell, OnRightClickCell) after the
    // base grid handled it; with MouseActions.DirectEdit a press inside a
    // normal cell opens its editor at once.
    void MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y) override;
    // A click on a header cell sorts on its column (SortShow).
    void MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y) override;
    void DblClick() override;
    int GetEditLimit() override;
    void HideEditor() override;
    // Held back while a press that may still become a drag is handled.
    void ShowEditor() override;
    void ShowEditorChar(QChar Ch) override;
    // The text editor's changes reach the cell here (not while an abandoned
    // edit is being put back).
    void SetEditText(int ACol, int ARow, const QString& Value) override;

    // ---- events ---------------------------------------------------------------------------
    std::function<void(QObject* Sender, int ARow, int ACol, Qt::Alignment& AAlignment)> OnGetAlignment;
    std::function<void(QObject* Sender, int ARow, int ACol, QString& hintstr)> OnGridHint;
    std::function<void(QObject* Sender, int OldRow, int NewRow, bool& Allow)> OnRowChanging;
    std::function<void(QObject* Sender, int OldCol, int NewCol, bool& Allow)> OnColChanging;
    std::function<void(QObject* Sender, int OldRow, int OldCol, int NewRow, int NewCol, bool& Allow)> OnCellChanging;
    std::function<void(QObject* Sender, int ARow, bool& CanInsert)> OnCanInsertRow;
    std::function<void(QObject* Sender, int ARow)> OnAutoInsertRow;
    std::function<void(QObject* Sender, int ARow, bool& CanDelete)> OnCanDeleteRow;
    std::function<void(QObject* Sender, int ARow)> OnAutoDeleteRow;
    std::function<void(QObject* Sender, int ARow, int ACol)> OnClickCell;
    std::function<void(QObject* Sender, int ARow, int ACol, bool& CanEdit)> OnCanEditCell;
    std::function<void(QObject* Sender, int Col, int Row, QString& Value, bool& Valid)> OnCellValidate;
    std::function<void(QObject* Sender, const TGridRect& R)> OnCellsChanged;
    std::function<void(QObject* Sender, int ACol, int ARow, TEditorType& AEditor)> OnGetEditorType;

    std::function<void(QObject* Sender, int ARow, int ACol, TGridDrawState AState, QBrush& ABrush, QFont& AFont)>
        OnGetCellColor;
    std::function<void(QObject* Sender, int ARow, int ACol, TGridDrawState AState, QBrush& ABrush, QFont& AFont)>
        OnGetCellPrintColor;
    std::function<void(QObject* Sender, int ARow, int ACol, QPen& APen, TCellBorders& Borders)> OnGetCellBorder;
    std::function<void(QObject* Sender, int ARow, int ACol, QPen& APen, TCellBorders& Borders)> OnGetCellPrintBorder;
    std::function<void(QObject* Sender, int ACol, TSortStyle& AStyle, QString& aPrefix, QString& aSuffix)> OnGetFormat;
    std::function<void(QObject* Sender, int ACol, int ARow, QString& Value)> OnGetCheckTrue;
    std::function<void(QObject* Sender, int ACol, int ARow, QString& Value)> OnGetCheckFalse;
    std::function<void(QObject* Sender, QPainter* Canvas, int PageNr, int PageXSize, int PageYSize)> OnPrintPage;
    std::function<void(QObject* Sender, QPainter* Canvas, int LastRow, int LastRowOffset, int LastPage, int PageXSize,
                       int PageYSize)>
        OnPrintPageDone;
    std::function<void(QObject* Sender, int NrOfPages, int& FromPage, int& ToPage)> OnPrintStart;
    std::function<void(QObject* Sender, double& ScaleFactor, bool& Allow)> OnFitToPage;
    std::function<void(QObject* Sender, int ARow, bool& NewPage)> OnPrintNewPage;
    std::function<void(QObject* Sender, int ACol, int& Width)> OnPrintSetColumnWidth;
    std::function<void(QObject* Sender, int ARow, int& Height)> OnPrintSetRowHeight;
    std::function<void(QObject* Sender, bool& CanAdd)> OnCanAddRow;
    std::function<void(QObject* Sender, int ARow)> OnAutoAddRow;
    std::function<void(QObject* Sender, int ACol)> OnAutoInsertCol;
    std::function<void(QObject* Sender, int ACol)> OnClickSort;
    std::function<void(QObject* Sender, int ACol, bool& DoSort)> OnCanSort;
    std::function<void(QObject* Sender, int ARow, int ARowreal)> OnExpandNode;
    std::function<void(QObject* Sender, int ARow, int ARowreal)> OnContractNode;
    std::function<void(QObject* Sender, const QString& str1, const QString& str2, int& Res)> OnCustomCompare;
    std::function<void(QObject* Sender, int Col, int Row1, int Row2, int& Res)> OnRawCompare;
    std::function<void(QObject* Sender, int ARow, int ACol)> OnRightClickCell;
    std::function<void(QObject* Sender, int ARow, int ACol)> OnDblClickCell;
    std::function<void(QObject* Sender, int ARow, int ACol, bool& IsFixed)> OnIsFixedCell;
    std::function<void(QObject* Sender, int ARow, int ACol, bool& IsPassword)> OnIsPasswordCell;
    std::function<void(QObject* Sender, int ARow, int ACol, const QString& Anchor, bool& AutoHandle)> OnAnchorClick;
    std::function<void(QObject* Sender, int ARow, int ACol, const QString& Anchor)> OnAnchorEnter;
    std::function<void(QObject* Sender, int ARow, int ACol, const QString& Anchor)> OnAnchorExit;
    std::function<void(QObject* Sender, int ARow, int ACol, QString& Anchor)> OnAnchorHint;
    std::function<void(QObject* Sender, bool& Allow)> OnClipboardPaste;
    std::function<void(QObject* Sender, bool& Allow)> OnClipboardCopy;
    std::function<void(QObject* Sender, bool& Allow)> OnClipboardCut;
    std::function<void(QObject* Sender, qint16 progress)> OnFileProgress;
    std::function<void(QObject* Sender, qint16 progress)> OnFilterProgress;
    std::function<void(QObject* Sender, int ACol, int ARow, TEditLink* AEditLink)> OnGetEditorProp;
    std::function<void(QObject* Sender, int ACol, int ARow, QString& S)> OnEllipsClick;
    std::function<void(QObject* Sender, int ACol, int ARow)> OnButtonClick;
    std::function<void(QObject* Sender, int ACol, int ARow, bool State)> OnCheckBoxClick;
    std::function<void(QObject* Sender, int ACol, int ARow, bool State)> OnCheckBoxMouseUp;
    std::function<void(QObject* Sender, int ACol, int ARow, int AIdx)> OnRadioClick;
    std::function<void(QObject* Sender, int ACol, int ARow, int AIdx)> OnRadioMouseUp;
    std::function<void(QObject* Sender, int ACol, int ARow, int AItemIndex, const QString& ASelection)> OnComboChange;
    std::function<void(QObject* Sender, int ACol, int ARow, int AItemIndex, const QString& ASelection,
                       QObject* AObject)>
        OnComboObjectChange;
    std::function<void(QObject* Sender, int ACol, int ARow, int AValue, bool UpDown)> OnSpinClick;
    std::function<void(QObject* Sender, int ACol, int ARow, double AValue, bool UpDown)> OnFloatSpinClick;
    std::function<void(QObject* Sender, int ACol, int ARow, TDateTime AValue, bool UpDown)> OnTimeSpinClick;
    std::function<void(QObject* Sender, int ACol, int ARow, TDateTime AValue, bool UpDown)> OnDateSpinClick;
    std::function<void(QObject* Sender)> OnRichEditSelectionChange;
    std::function<void(QObject* Sender, int ARow, int ACol, const QMimeData* data, bool& Allow)> OnOleDrop;
    std::function<void(QObject* Sender, int ARow, int ACol, const QMimeData* data, bool& Allow)> OnOleDrag;
    std::function<void(QObject* Sender, const TGridRect& ARect)> OnOleDropped;
    std::function<void(QObject* Sender, int ARow, int ACol, bool& Allow)> OnOleDragOver;
    std::function<void(QObject* Sender, int ARow, int ACol)> OnOleDragStart;
    std::function<void(QObject* Sender, int OLEEffect)> OnOleDragStop;
    std::function<void(QObject* Sender, int ARow, int ACol, int DropCol)> OnOleDropCol;
    std::function<void(QObject* Sender, int ARow, QString& hintstr)> OnScrollHint;
    std::function<void(QObject* Sender, int ACol, bool& Allow)> OnColumnSize;
    std::function<void(QObject* Sender, int ACol, bool& Allow)> OnColumnMove;
    std::function<void(QObject* Sender, int ARow, bool& Allow)> OnRowSize;
    std::function<void(QObject* Sender, int ARow, bool& Allow)> OnRowMove;
    std::function<void(QObject* Sender, int ACol)> OnEndColumnSize;
    std::function<void(QObject* Sender, int ARow)> OnEndRowSize;

    // Paints one cell: colours, selection, text by its kind, borders, fixed
    // edges, the cell graphic and the sort indicator, then OnDrawCell.
    void DrawCell(int ACol, int ARow, const QRect& ARect, TGridDrawState AState) override;

protected:
    // Nothing is painted while the update count is above 0; afterwards the
    // grid lines of footer rows and right fixed columns are drawn.
    void Paint() override;
    bool ShowFocusRect() const override { return !HideFocusRect(); }
    TInplaceEdit* CreateEditor() override;
    void DoEnter() override;
    void DoExit() override;
    void SizeChanged(int OldColCount, int OldRowCount) override;
    // Cells, graphics and marks move with the row (column); the height
    // (width) and a hidden column's place go along with EnhRowColMove,
    // otherwise they stay where they were.
    void RowMoved(int FromIndex, int ToIndex) override;
    void ColumnMoved(int FromIndex, int ToIndex) override;
    // OnColumnMove (OnRowMove) may refuse the move a press starts.
    bool BeginColumnDrag(int& Origin, int& Destination, const QPoint& MousePt) override;
    bool BeginRowDrag(int& Origin, int& Destination, const QPoint& MousePt) override;
    void RowHeightsChanged() override;
    void ColWidthsChanged() override;
    void resizeEvent(QResizeEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void KeyDown(int& Key, Qt::KeyboardModifiers Shift) override;
    void WMChar(QChar Ch) override;
    void MouseMove(Qt::KeyboardModifiers Shift, int X, int Y) override;
    void CalcSizingState(int X, int Y, TGridState& State, int& Index, int& SizingPos, int& SizingOfs) override;
    void timerEvent(QTimerEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    bool viewportEvent(QEvent* e) override;
    bool event(QEvent* e) override;
    // The header and active-cell fonts follow the widget's font (the
    // program's font) until they are set to something else.
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;


    // Runs a drag the grid starts and answers its effect (IgnoreAction when
    // it was cancelled).
    virtual Qt::DropAction ExecDrag(QDrag* drag, Qt::DropActions actions, Qt::DropAction defaultAction);

    // Receives the rectangle a paste wrote; nothing happens in the grid itself.
    virtual void AfterPaste(const TGridRect& R) { (void)R; }

    // True while the grid is being destroyed: no event fires any more.
    bool Destroying() const { return destroying_; }

private:
    // TGridEditHost: the editing session's view of the grid.
    QString HostCellText(int col, int row) const override;
    void HostSetCellText(int col, int row, const QString& text) override;
    void HostValidate(int col, int row, QString& value, bool& valid) override;
    void HostCellsChanged(int col, int row) override;
    void HostReopen(int col, int row) override;

    void ShowCellEditor();
    // The value a special editor hands back (table by editor number); false
    // for the editors that write nothing.
    bool SpecialEditorValue(QString& value) const;
    void HideSpecialControls();
    // Ends a special editor's edit on one of its leaving keys. Enter, Up and
    // Down validate first; a refused value leaves the editor up (false).
    bool EndSpecialEdit(int Key, Qt::KeyboardModifiers Shift);
    // Opens the list editor of the current cell with its list dropped; false
    // when the cell has no list editor (or may not be edited).
    bool OpenComboList(int ACol, int ARow);
    // Makes a special editor's value the cell's text again (Escape).
    void RestoreSpecialEditor();
    QRect EditorRect(int ACol, int ARow) const;
    QWidget* SpecialControl() const;
    void FocusGrid();
    // The edit is over: the grid is idle again, and only typing, F2 or a
    // click that edits opens an editor (unless the editor always shows).
    void LeaveEditorMode();
    // Puts a text into the special editor up, read as its kind reads it.
    void LoadSpecialEditor(const QString& text);
    // Removes rows [index, index + count) with their heights, marks and
    // graphics; the current cell moves to keepRow first when it would fall
    // outside the grid.
    void DeleteRowRange(int index, int count, int keepRow);
    void ApplyHeaders();
    // Row heights follow the rows a row operation moved.
    int LastColumnIncludingHidden() const { return ColCount() - 1 + NumHiddenColumns(); }

    TNavigation navigation_;
    TMouseActions mouseActions_;
    TColumnSize columnSize_;
    TCellNode cellNode_;
    TSizeWhileTyping sizeWhileTyping_;
    TBands bands_;
    THTMLSettings htmlSettings_;
    TPrintSettings printSettings_;
    TBackGround backGround_;
    TFilter filter_;
    TSortIndexList sortIndexes_;
    THTMLPictureCache pictureCache_;
    QStringList columnHeaders_;
    QStringList rowHeaders_;
    QStringList lookupItems_;
    QStringList comboItems_;
    QPointer<QObject> gridImages_;
    QPointer<TPictureContainer> pictureContainer_;
    QPointer<TExtStringGridCheck> cellChecker_;
    QPointer<TEditLink> editLink_;

    int fixedFooters_ = 0;
    int fixedRightCols_ = 0;
    bool fixedRowAlways_ = false;
    bool fixedColAlways_ = false;
    int fixedColWidth_ = 0;
    int fixedRowHeight_ = 0;
    int maxEditLength_ = 0;
    QString floatFormat_ = QStringLiteral("%.2f");
    int defaultComboIndex_ = -1;
    QString checkTrue_ = QStringLiteral("Y");
    QString checkFalse_ = QStringLiteral("N");
    QString passwordChar_ = QStringLiteral("*");

    // Sorting: the quicksort's recursion with the comparison it uses.
    void QSortRows(int ACol, int Left, int Right, int D, bool indexed);
    // Runs a sort of the normal rows with painting suspended (see QSort).
    template <class F>
    void RunSort(int keyCol, F&& sortBody);
    // The style of a text whose column asked for automatic detection.
    static int DetectSortStyle(QStringView text1);
    // While a sort runs the rows stay where they are: the quicksort orders
    // these entries by position, and each row moves once at the end to the
    // position its entry reached. On the sort's own column an entry carries
    // its row's text, so that a comparison reaches the characters without
    // going through the row records.
    struct TSortEntry {
        const char16_t* text = nullptr;
        int size = 0;
        int row = 0;
        QStringView Key() const { return QStringView(text, size); }
    };
    std::vector<TSortEntry> sortOrder_;
    int sortKeyCol_ = -1;
    // The cells' version when the entries were read; a handler that changes
    // cells during the sort stops it (the entries would point at old texts).
    quint64 sortVersion_ = 0;
    void CheckSortUntouched();
    void SortSwap(int APos1, int APos2);
    // Moves every row to the position of its entry in sortOrder_.
    void ApplySortOrder();
    // CompareCells on texts already read.
    int CompareTexts(int ACol, int ARow1, int ARow2, QStringView v1, QStringView v2, QString& prefix,
                     QString& suffix);
    // CompareCells for the styles other than the byte-wise one.
    int CompareStyled(int style, int ACol, int ARow1, int ARow2, const QString& prefix, const QString& suffix);
    // Press position of a possible header click.
    int sortPressCol_ = -1;
    int sortPressRow_ = -1;
    qint64 sortTime_ = 0;
    int updateCount_ = 0;

    // Painting helpers.
    // TextLeft and TextWidth: where the header's text lies, for the
    // indicator to keep its distance.
    void DrawSortIndicator(QPainter& p, int ACol, const QRect& r, Qt::Alignment align, int TextLeft, int TextWidth);
    void DrawNodeLine(QPainter& p, int ARow, const QRect& r);
    // The soft look's flat window frame.
    void PaintSoftFrame();
    // The document rich-text cells are laid out in while painted.
    std::unique_ptr<QTextDocument> richPaintDoc_;
    void DrawCellGraphic(QPainter& p, int ACol, int ARow, const QRect& r, const TCellGraphic& g, const TCellPaint& cp);
    void DrawFixedEdges(QPainter& p, const QRect& r);
    bool IsSortHeader(int ACol, int ARow) const;
    QColor cellFontColor_;
    int xOffset_ = 2;
    int yOffset_ = 2;
    bool blinkOn_ = true;
    std::vector<QPixmap> imageList_;

    // Hidden columns (real indexes, ascending) with the widths they had.
    std::vector<int> hiddenCols_;
    std::vector<int> hiddenColWidths_;
    // Hidden rows in real-row order.
    struct THiddenRow {
        int Real = 0;
        QStringList Texts;
        std::vector<QObject*> Objects;
        std::vector<std::shared_ptr<TCellGraphic>> Graphics;
        bool Mark = false;
        int Height = 0;
    };
    std::vector<THiddenRow> hiddenRows_;
    // Removes the display rows of real rows [AFrom, ATo] keeping their copies.
    void HideRowRange(int AFrom, int ATo, bool keepFooters);
    int filterFixedRows_ = -1;
    bool filterRowAdded_ = false;
    bool stretching_ = false;
    void ApplyFilter();
    void ScrollHintMoved(Qt::Orientation o, int value);

    // A row or column sizing started by the press: its index, old size and
    // the offset from the pointer to the border being dragged.
    TGridState sizingState_ = gsNormal;
    int sizingIndex_ = -1;
    int sizingOld_ = 0;
    int sizingOfs_ = 0;
    void EndUserSizing();

    // Keyboard and mouse state.
    int mouseZone_ = 0;
    int zoomLevel_ = 0;
    int zoomStep_ = 1;
    bool wheelZoom_ = false;
    // Wheel turns short of a notch (high-resolution wheels).
    int wheelRest_ = 0;
    int blinkTimer_ = 0;
    int panTimer_ = 0;
    bool panning_ = false;
    QPoint panOrigin_;
    QPoint pressPoint_;
    bool pressOnCell_ = false;
    bool numpadDot_ = false;
    int pressedButtonCol_ = -1;
    int pressedButtonRow_ = -1;
    int unmarkRow_ = -1;
    TGridRect lastSelection_{-1, -1, -1, -1};
    QString lastAnchor_;
    int hintCol_ = -1;
    int hintRow_ = -1;
    bool UrlCell(int ACol, int ARow) const;
    QString AnchorAt(int ACol, int ARow, int X, int Y);
    bool HandleZonePress(int col, int row);
    bool HandleLeftPress(int col, int row, Qt::KeyboardModifiers Shift, int X, int Y);
    bool HandleAnchorPress(int col, int row, int X, int Y);
    bool HandleRadioPress(int col, int row, int X, int Y);
    void SearchTyped(QChar Key);
    bool ClipboardShortCut(int Key, Qt::KeyboardModifiers Shift);
    void PanStep();
    // Drag events on the cells while the grid is a drop target.
    bool DropEvent(QEvent* e);
    void HideDropArrows();
    // The arrows marking where the dragged column (rows) would land.
    void ShowDropArrows(const QMimeData* data, int ACol, int ARow);
    // A drag from the pressed cell: a header cell of the fixed row drags its
    // column, a normal cell the selection's text.
    void StartOleDrag(int ACol, int ARow, Qt::KeyboardModifiers Shift);
    QPixmap ColumnDragPixmap(int ACol) const;
    // A press inside a selection of several cells keeps it for a drag; the
    // release without a drag makes the pressed cell current.
    bool pressKeptSelection_ = false;
    // A press on a cell of a grid whose cells can be dragged opens no
    // editor: one it would have opened is held for the release, which opens
    // it when no drag came and it ends on that cell.
    bool holdPressEdit_ = false;
    bool pressEditHeld_ = false;
    void OpenHeldPressEditor(int X, int Y);
    // The fixed cell drawn as a pressed button (FixedAsButtons).
    int pressedFixedCol_ = -1;
    int pressedFixedRow_ = -1;
    THTMLHintWindow* hintWindow_ = nullptr;
    // Clipboard and file exchange helpers.
    QString ExchangeCellText(int ACol, int ARow) const;
    bool ExchangeWritable(int ACol, int ARow);
    void SmartPaste(const TGridRect& Sel, int Pasted);
    TGridRect DataArea() const;
    QChar fieldSeparator_ = QChar(0);
    bool tildeLineBreaks_ = false;
    bool includeFixedCells_ = false;
    bool spreadsheetClipboardFormat_ = false;
    TGridRect lastExchanged_{-1, -1, -1, -1};
    bool closingEditor_ = false;
    void EndPanning();
    void DrawPanMarker(QPainter& p);

    TGridEditSession session_;
    bool editingSwitchedOff_ = false;
    bool advancing_ = false;
    bool destroying_ = false;
    QFont widgetFont_;
    bool hidingEditor_ = false;
    bool reopening_ = false;
    // Keys typed while an edit ends (a validation's box may come up).
    // While an abandoned edit is put back: the editor's echo of its starting
    // text is not the user's value.
    bool restoringEdit_ = false;
    // The typed-ahead search text.
    QString searchText_;
    // Row heights were set one by one since construction: row operations
    // must carry them along (otherwise every row has the default height).
    bool rowHeightsTouched_ = false;
    // Kept empty until the first mark (graphic) is set, one entry per row after.
    std::vector<bool> rowMarks_;
    // Cell graphics by row, then column.
    std::vector<std::vector<std::shared_ptr<TCellGraphic>>> graphics_;

    TGridCombo* combo_ = nullptr;
    TGridSpin* spin_ = nullptr;
    TGridDatePicker* datePicker_ = nullptr;
    TGridCheckBox* checkBox_ = nullptr;
    TGridEditBtn* editBtn_ = nullptr;
    TGridUnitEditBtn* unitEditBtn_ = nullptr;
    TGridButton* gridButton_ = nullptr;
    TExtRichEdit* richEdit_ = nullptr;
    TPopupButton* popupButton_ = nullptr;
    TArrowWindow* arrows_[4] = {nullptr, nullptr, nullptr, nullptr};
    QWidget* linkPopup_ = nullptr;
    bool windowCreated_ = false;
    QPointer<QWidget> form_;
    QSize formSize_;
};

#undef KVD_EXTGRID_PROP
#undef KVD_EXTGRID_PICTURE
