#pragma once
// The base grid: rows and columns of cells that the grid paints itself on a
// scroll area, fixed rows and columns at the top and left, a current cell and
// a rectangular selection, sizing and moving of rows and columns by mouse, and
// an in-place editor over the current cell. Every step a derived grid may
// change is a virtual operation; the cell texts are the string grid's
// (GridStringGrid.h).
//
// Geometry: a cell takes its width (height) plus the grid line width; a width
// below 0 hides the column completely (the row likewise), while its cells keep
// their data. Scrolling is by whole rows and columns: TopRow and LeftCol are
// the first non-fixed row and column shown.
//
// Keys follow the old two-step order: KeyDown (OnKeyDown, then navigation) for
// every key, KeyPress (OnKeyPress, then Enter/Escape handling) for keys that
// type a character. While the in-place editor is open, it forwards navigation
// keys to the grid's KeyDown and every character to the grid's KeyPress first.
#include <QAbstractScrollArea>
#include <QColor>
#include <QFlags>
#include <QPointer>
#include <QRect>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

class QPainter;
class TInplaceEdit;

enum TGridOption : unsigned {
    goFixedVertLine = 1u << 0,
    goFixedHorzLine = 1u << 1,
    goVertLine = 1u << 2,
    goHorzLine = 1u << 3,
    goRangeSelect = 1u << 4,
    goDrawFocusSelected = 1u << 5,
    goRowSizing = 1u << 6,
    goColSizing = 1u << 7,
    goRowMoving = 1u << 8,
    goColMoving = 1u << 9,
    goEditing = 1u << 10,
    goTabs = 1u << 11,
    goRowSelect = 1u << 12,
    goAlwaysShowEditor = 1u << 13,
    goThumbTracking = 1u << 14
};
Q_DECLARE_FLAGS(TGridOptions, TGridOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TGridOptions)

enum TGridDrawStateFlag : unsigned { gdSelected = 1u << 0, gdFocused = 1u << 1, gdFixed = 1u << 2 };
Q_DECLARE_FLAGS(TGridDrawState, TGridDrawStateFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TGridDrawState)

enum TGridState { gsNormal, gsSelecting, gsRowSizing, gsColSizing, gsRowMoving, gsColMoving };
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

struct TGridCoord {
    int X = 0;
    int Y = 0;
    friend bool operator==(const TGridCoord&, const TGridCoord&) = default;
};

// Inclusive column (Left..Right) and row (Top..Bottom) ranges.
struct TGridRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool Contains(int col, int row) const { return col >= Left && col <= Right && row >= Top && row <= Bottom; }
    friend bool operator==(const TGridRect&, const TGridRect&) = default;
};

class TCustomGrid : public QAbstractScrollArea {
    Q_OBJECT
    friend class TInplaceEdit;

public:
    explicit TCustomGrid(QWidget* parent = nullptr);
    ~TCustomGrid() override;

    // ---- size -------------------------------------------------------------
    // Counts are at least 1; a count at or below the fixed count lowers the
    // fixed count. Fixed counts must stay below the counts: otherwise
    // Exception "Fixed column count must be less than column count" (rows
    // likewise).
    int ColCount() const { return colCount_; }
    void SetColCount(int value);
    int RowCount() const { return rowCount_; }
    void SetRowCount(int value);
    int FixedCols() const { return fixedCols_; }
    void SetFixedCols(int value);
    int FixedRows() const { return fixedRows_; }
    void SetFixedRows(int value);

    int DefaultColWidth() const { return defaultColWidth_; }
    void SetDefaultColWidth(int value);  // resets every column's width
    int DefaultRowHeight() const { return defaultRowHeight_; }
    void SetDefaultRowHeight(int value);  // resets every row's height
    int ColWidths(int col) const;
    void SetColWidths(int col, int value);  // below 0: the column is hidden
    int RowHeights(int row) const;
    void SetRowHeights(int row, int value);  // below 0: the row is hidden
    int GridLineWidth() const { return gridLineWidth_; }
    void SetGridLineWidth(int value);
    bool TabStops(int col) const;
    void SetTabStops(int col, bool value);

    TGridOptions Options() const { return options_; }
    void SetOptions(TGridOptions value);
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle value);
    bool DefaultDrawing() const { return defaultDrawing_; }
    void SetDefaultDrawing(bool value);
    // The cells' background and the fixed cells' one (the palette's by default).
    QColor Color() const;
    void SetColor(const QColor& value);
    QColor FixedColor() const;
    void SetFixedColor(const QColor& value);

    // ---- current cell, selection, scrolling --------------------------------
    // Col and Row move the current cell as the user would (SelectCell is
    // asked) and bring it into view.
    int Col() const { return current_.X; }
    void SetCol(int value);
    int Row() const { return current_.Y; }
    void SetRow(int value);
    // The anchor is the selection's top-left corner and the current cell its
    // bottom-right one; setting it asks nothing (an empty grid may park the
    // selection outside the cells).
    TGridRect Selection() const;
    void SetSelection(const TGridRect& value);
    int TopRow() const { return topLeft_.Y; }
    void SetTopRow(int value);
    int LeftCol() const { return topLeft_.X; }
    void SetLeftCol(int value);
    // Non-fixed rows (columns) shown completely from TopRow (LeftCol).
    int VisibleRowCount() const;
    int VisibleColCount() const;
    // Pixel extent of the cells shown (up to the client size).
    int GridWidth() const;
    int GridHeight() const;

    // ---- editing ----------------------------------------------------------
    bool EditorMode() const { return editorMode_; }
    void SetEditorMode(bool value);
    TInplaceEdit* InplaceEditor() const;

    // ---- geometry (viewport coordinates) ------------------------------------
    // The cell's rectangle without its grid lines; empty when not shown.
    QRect CellRect(int ACol, int ARow) const;
    // -1 for a point outside the cells.
    void MouseToCell(int X, int Y, int& ACol, int& ARow) const;
    TGridCoord MouseCoord(int X, int Y) const;

    // ---- repainting -------------------------------------------------------
    void InvalidateCell(int ACol, int ARow);
    void InvalidateCol(int ACol);
    void InvalidateRow(int ARow);
    void InvalidateGrid();
    void InvalidateEditor();

    // ---- row and column moves ---------------------------------------------
    // Moves carry widths (heights) along and end in ColumnMoved (RowMoved).
    void MoveColumn(int FromIndex, int ToIndex);
    void MoveRow(int FromIndex, int ToIndex);
    // Moves the column (row) to the end and drops the last one.
    virtual void DeleteColumn(int ACol);
    virtual void DeleteRow(int ARow);
    // Block operations whose cost does not grow with the count: rows of the
    // default height are inserted before Index (Index may be RowCount), or
    // Count rows from Index are dropped (at least one row always remains).
    // The current cell and selection keep their indexes (clamped to the rows
    // left), so the rows move under them. RowsInserted/RowsDeleted tell
    // derived grids, then SizeChanged.
    void InsertBlankRows(int Index, int Count);
    void DeleteRows(int Index, int Count);

    // Paints the part of the grid the viewport shows (used by paint events,
    // and by anyone rendering the grid elsewhere).
    void PaintVisible(QPainter& painter, const QRect& area);

    // ---- events -------------------------------------------------------------
    std::function<void(QObject* Sender, int ACol, int ARow, const QRect& Rect, TGridDrawState State)> OnDrawCell;
    std::function<void(QObject* Sender, int ACol, int ARow, bool& CanSelect)> OnSelectCell;
    std::function<void(QObject* Sender, int ACol, int ARow, QString& Value)> OnGetEditMask;
    std::function<void(QObject* Sender, int ACol, int ARow, QString& Value)> OnGetEditText;
    std::function<void(QObject* Sender, int ACol, int ARow, const QString& Value)> OnSetEditText;
    std::function<void(QObject* Sender)> OnTopLeftChanged;
    std::function<void(QObject* Sender, int FromIndex, int ToIndex)> OnColumnMoved;
    std::function<void(QObject* Sender, int FromIndex, int ToIndex)> OnRowMoved;
    std::function<void(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift)> OnKeyDown;
    std::function<void(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift)> OnKeyUp;
    std::function<void(QObject* Sender, QChar& Key)> OnKeyPress;
    std::function<void(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)> OnMouseDown;
    std::function<void(QObject* Sender, Qt::KeyboardModifiers Shift, int X, int Y)> OnMouseMove;
    std::function<void(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)> OnMouseUp;
    std::function<void(QObject* Sender)> OnClick;
    std::function<void(QObject* Sender)> OnDblClick;
    std::function<void(QObject* Sender)> OnEnter;
    std::function<void(QObject* Sender)> OnExit;

    // ---- operations a derived grid overrides ---------------------------------
    // Paints one cell on Canvas(); the background is filled and the pen and
    // font set for the cell's state before the call. Base: fires OnDrawCell.
    virtual void DrawCell(int ACol, int ARow, const QRect& ARect, TGridDrawState AState);
    // Asked before a cell becomes current. Base: fires OnSelectCell.
    virtual bool SelectCell(int ACol, int ARow);
    // Asked whenever the editor is about to show.
    virtual bool CanEditShow();
    virtual bool CanEditModify();
    // Whether a key may reach the grid's navigation.
    virtual bool CanGridAcceptKey(int Key, Qt::KeyboardModifiers Shift);
    virtual QString GetEditText(int ACol, int ARow);  // base: "" through OnGetEditText
    virtual void SetEditText(int ACol, int ARow, const QString& Value);  // base: OnSetEditText
    virtual QString GetEditMask(int ACol, int ARow);  // base: "" through OnGetEditMask
    virtual int GetEditLimit();  // 0: no limit
    virtual void KeyDown(int& Key, Qt::KeyboardModifiers Shift);
    virtual void KeyUp(int& Key, Qt::KeyboardModifiers Shift);
    virtual void KeyPress(QChar& Key);
    virtual void MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    virtual void MouseMove(Qt::KeyboardModifiers Shift, int X, int Y);
    virtual void MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    virtual void Click();
    virtual void DblClick();
    virtual void ShowEditor();
    virtual void HideEditor();
    // Opens the editor and types Ch into it (replacing the selected text).
    virtual void ShowEditorChar(QChar Ch);

protected:
    virtual TInplaceEdit* CreateEditor();
    // A character typed on the grid itself: with goEditing it opens the editor
    // with the character, otherwise it goes to KeyPress.
    virtual void WMChar(QChar Ch);
    virtual void DoEnter();
    virtual void DoExit();
    virtual void TopLeftChanged();
    virtual void SizeChanged(int OldColCount, int OldRowCount);
    virtual void ColumnMoved(int FromIndex, int ToIndex);
    virtual void RowMoved(int FromIndex, int ToIndex);
    virtual void RowsInserted(int Index, int Count);
    virtual void RowsDeleted(int Index, int Count);
    virtual void ColWidthsChanged();
    virtual void RowHeightsChanged();
    virtual void Paint();
    // Whether the focused cell gets its dotted focus rectangle.
    virtual bool ShowFocusRect() const { return true; }
    // Moves the current cell (SelectCell asked). MoveAnchor false extends the
    // selection (goRangeSelect); Show brings the cell into view.
    virtual void MoveColRow(int ACol, int ARow, bool MoveAnchor, bool Show);
    // MoveColRow as the user's keys and clicks do it, then Click.
    virtual void FocusCell(int ACol, int ARow, bool MoveAnchor);
    // Whether the point starts a row or column sizing, and where.
    virtual void CalcSizingState(int X, int Y, TGridState& State, int& Index, int& SizingPos, int& SizingOfs);
    virtual bool BeginColumnDrag(int& Origin, int& Destination, const QPoint& MousePt);
    virtual bool EndColumnDrag(int& Origin, int& Destination, const QPoint& MousePt);
    virtual bool BeginRowDrag(int& Origin, int& Destination, const QPoint& MousePt);
    virtual bool EndRowDrag(int& Origin, int& Destination, const QPoint& MousePt);
    virtual bool DoMouseWheelDown(Qt::KeyboardModifiers Shift, const QPoint& MousePos);
    virtual bool DoMouseWheelUp(Qt::KeyboardModifiers Shift, const QPoint& MousePos);

    // The painter of the paint in progress (nullptr outside painting).
    QPainter* Canvas() const { return canvas_; }
    // True while the grid or anything inside it (the editor) has the focus.
    bool IsActiveControl() const;
    TGridState GridState() const { return gridState_; }
    // While a column or row is being moved: true once it is over another place.
    bool MoveChangesPlace() const { return moveFrom_ != moveTo_; }
    // Pushes the editor's value into the cell through SetEditText.
    void UpdateText();
    // The cell's text now stands for the editor's (a validation wrote it):
    // closing the editor leaves the cell as it is.
    void MarkEditorSynced();
    // Opens the editor on the current cell when allowed, refilling it when
    // the current cell changed.
    void UpdateEdit();
    // The cell the editor was filled for (-1 when none).
    int InplaceCol() const { return inplaceCol_; }
    int InplaceRow() const { return inplaceRow_; }
    // Brings the cell into view by moving TopRow/LeftCol.
    void ClampInView(int ACol, int ARow);

    bool event(QEvent* e) override;
    bool viewportEvent(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    // Pixel extent of a column (row) including its grid line; 0 when hidden.
    int ColExtent(int col) const;
    int RowExtent(int row) const;
    int FixedWidth() const;
    int FixedHeight() const;
    // Left (top) pixel of a column (row) in the viewport, or INT_MIN when the
    // column lies left of LeftCol.
    int ColLeft(int col) const;
    int RowTop(int row) const;
    // Last column (row) at least partly shown.
    int LastVisibleCol() const;
    int LastVisibleRow() const;
    // The largest LeftCol (TopRow) that still fills the view.
    int MaxLeftCol() const;
    int MaxTopRow() const;
    void MoveTopLeft(int ALeft, int ATop);
    void UpdateScrollBars();
    void ChangeSize(int newColCount, int newRowCount);
    void MoveCurrent(int ACol, int ARow, bool MoveAnchor, bool Show);
    void SelectionMoved(const TGridRect& oldSel);
    void InvalidateRect(const TGridRect& r);
    void HideEdit();
    void UpdateEditor();
    void PlaceEditor();
    void RestoreEditorText();
    void OnApplicationFocusChanged(QWidget* oldWidget, QWidget* newWidget);
    bool Owns(const QWidget* w) const;
    int NextVisibleCol(int col, int step) const;
    int NextVisibleRow(int row, int step) const;
    QChar CharOf(const QKeyEvent* e) const;
    void DrawMarkers(QPainter& p);
    void Initialize();
    bool IsEditorOpen() const;

    int colCount_ = 5;
    int rowCount_ = 5;
    int fixedCols_ = 1;
    int fixedRows_ = 1;
    int defaultColWidth_ = 64;
    int defaultRowHeight_ = 24;
    int gridLineWidth_ = 1;
    std::vector<int> colWidths_;
    std::vector<int> rowHeights_;
    std::vector<bool> tabStops_;
    TGridOptions options_ = goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect;
    TScrollStyle scrollBars_ = ssBoth;
    bool defaultDrawing_ = true;
    QColor color_;
    QColor fixedColor_;

    TGridCoord current_{1, 1};
    TGridCoord anchor_{1, 1};
    TGridCoord topLeft_{1, 1};

    bool editorMode_ = false;
    QPointer<TInplaceEdit> inplaceEdit_;
    int inplaceCol_ = -1;
    int inplaceRow_ = -1;
    QString editStartText_;
    QString pushedText_;  // the editor's text as last written to its cell
    // Typed into without a change of its text (a character typed over the
    // same one): the editor's value still belongs in the cell.
    bool editorDirty_ = false;
    bool canEditModify_ = true;

    TGridState gridState_ = gsNormal;
    int sizingIndex_ = -1;
    int sizingPos_ = 0;
    int sizingOfs_ = 0;
    int moveFrom_ = -1;
    int moveTo_ = -1;
    bool focusedAtPress_ = false;

    bool doublePress_ = false;
    int wheelAccum_ = 0;

    QPainter* canvas_ = nullptr;
    QRect paintArea_;
    std::vector<std::pair<int, int>> paintCols_;  // (index, left) of the columns painted
    std::vector<std::pair<int, int>> paintRows_;
    bool focusInside_ = false;
    bool syncingScrollBars_ = false;
    bool forwardingKey_ = false;
    bool destroying_ = false;
    bool paintErrorShowing_ = false;

    // The first column and row past the view, kept while nothing that moves
    // cells changes (layoutVersion_ counts such changes), so that repainting
    // one cell far from the view costs nothing.
    struct VisibleEnds {
        int version = -1;
        TGridCoord topLeft{-1, -1};
        QSize size;
        int colsEnd = 0;
        int rowsEnd = 0;
    };
    const VisibleEnds& CurrentVisibleEnds() const;
    int layoutVersion_ = 0;
    mutable VisibleEnds visibleEnds_;
};
