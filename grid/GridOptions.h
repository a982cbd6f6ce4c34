/*
 * Two macros make each setting a private field with a public getter and setter; the notifying kind
 * compares first and calls OnChange only on a real change, and only when OnChange is set. Only
 * TColumnSize, TCellNode and TBands have an OnChange, and in each only the settings declared with
 * the notifying macro fire it. Both macros are undefined at the end, so including files cannot use
 * them.
 */
#pragma once
// The option objects a TExtStringGrid owns and publishes as dotted properties
// (Navigation.AllowInsertRow, MouseActions.DirectComboDrop, ...). They hold
// settings only; an object whose change the grid must act on at once calls
// its OnChange.
#include "platform/ui/PrinterOrientation.h"

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// A plain stored setting: Name() / SetName(v).
#define KVD_GRID_OPTION(Type, Name, Init)                                                                    \
public:                                                                                                       \
    Type Name() const { return Name##_; }                                                                     \
    void Set##Name(const Type& v) { Name##_ = v; }                                                            \
                                                                                                              \
private:                                                                                                      \
    Type Name##_ = Init;

// A stored setting whose change calls OnChange.
#define KVD_GRID_OPTION_NOTIFY(Type, Name, Init)                                                             \
public:                                                                                                       \
    Type Name() const { return Name##_; }                                                                     \
    void Set##Name(const Type& v)                                                                             \
    {                                                                                                         \
        if (Name##_ == v)                                                                                     \
            return;                                                                                           \
        Name##_ = v;                                                                                          \
        if (OnChange)                                                                                         \
            OnChange();                                                                                       \
    }                                                                                                         \
                                                                                                              \
private:                                                                                                      \
    Type Name##_ = Init;

// Stored as TNavigation's AdvanceDirection; the enumerators count from 0 in the order written.
enum TAdvanceDirection { adLeftRight, adTopBottom };
// InsertPosition starts at pInsertBefore, value 0.
enum TInsertPosition { pInsertBefore, pInsertAfter };

// Each setting is public only through the macro's leading public:; with no OnChange, no change
// here notifies anything.
class TNavigation {
    // Each line expands to a getter, a setter and a private field set to the third argument; every
    // setting here starts false except AdvanceDirection and InsertPosition.
    KVD_GRID_OPTION(bool, AllowInsertRow, false)
    KVD_GRID_OPTION(bool, AllowDeleteRow, false)
    KVD_GRID_OPTION(bool, AdvanceOnEnter, false)
    KVD_GRID_OPTION(bool, AdvanceInsert, false)
    KVD_GRID_OPTION(bool, AutoGotoWhenSorted, false)
    KVD_GRID_OPTION(bool, AutoGotoIncremental, false)
    KVD_GRID_OPTION(bool, AutoComboDropSize, false)
    KVD_GRID_OPTION(TAdvanceDirection, AdvanceDirection, adLeftRight)
    KVD_GRID_OPTION(bool, AllowClipboardShortCuts, false)
    KVD_GRID_OPTION(bool, AllowSmartClipboard, false)
    KVD_GRID_OPTION(bool, AllowRTFClipboard, false)
    KVD_GRID_OPTION(bool, AllowClipboardAlways, false)
    KVD_GRID_OPTION(bool, AllowClipboardRowGrow, false)
    KVD_GRID_OPTION(bool, AllowClipboardColGrow, false)
    KVD_GRID_OPTION(bool, AdvanceAuto, false)
    KVD_GRID_OPTION(TInsertPosition, InsertPosition, pInsertBefore)
    KVD_GRID_OPTION(bool, MoveRowOnSort, false)
    KVD_GRID_OPTION(bool, ImproveMaskSel, false)
    KVD_GRID_OPTION(bool, AlwaysEdit, false)
    KVD_GRID_OPTION(bool, CopyHTMLTagsToClipboard, false)
    KVD_GRID_OPTION(bool, CursorWalkEditor, false)
    KVD_GRID_OPTION(bool, LineFeedOnEnter, false)
};

// Same plain pattern, with no OnChange.
class TMouseActions {
    // All ten settings start false.
    KVD_GRID_OPTION(bool, AllColumnSize, false)
    KVD_GRID_OPTION(bool, AllRowSize, false)
    KVD_GRID_OPTION(bool, AllSelect, false)
    KVD_GRID_OPTION(bool, CaretPositioning, false)
    KVD_GRID_OPTION(bool, ColSelect, false)
    KVD_GRID_OPTION(bool, DirectComboDrop, false)
    KVD_GRID_OPTION(bool, DirectEdit, false)
    KVD_GRID_OPTION(bool, DisjunctRowSelect, false)
    KVD_GRID_OPTION(bool, RowSelect, false)
    KVD_GRID_OPTION(bool, SizeFixedCol, false)
};

// Chosen through TColumnSize's Location, which starts at clRegistry.
enum TColumnSizeLocation { clRegistry, clIniFile };

// OnChange sits under an explicit public: before the macros; a field declared after a macro line
// would fall under that macro's trailing private:.
class TColumnSize {
public:
    // Stretch re-applies the stretch of the last column at once.
    std::function<void()> OnChange;
    // Save, Key, Section, SynchWithGrid and Location are plain, so changing them calls nothing;
    // only Stretch fires OnChange.
    KVD_GRID_OPTION(bool, Save, false)
    KVD_GRID_OPTION(QString, Key, QString())
    KVD_GRID_OPTION(QString, Section, QString())
    KVD_GRID_OPTION_NOTIFY(bool, Stretch, false)
    KVD_GRID_OPTION(bool, SynchWithGrid, false)
    KVD_GRID_OPTION(TColumnSizeLocation, Location, clRegistry)
};

// Chosen through TCellNode's NodeType, which starts at cnFlat.
enum TCellNodeType { cnFlat, cn3D, cnGlyph };

// Only NodeType notifies; changes to Color, NodeColor or either glyph are stored without a call.
class TCellNode {
public:
    std::function<void()> OnChange;
    KVD_GRID_OPTION(QColor, Color, QColor(192, 192, 192))
    KVD_GRID_OPTION_NOTIFY(TCellNodeType, NodeType, cnFlat)
    KVD_GRID_OPTION(QColor, NodeColor, QColor(0, 0, 0))
    KVD_GRID_OPTION(QPixmap, ExpandGlyph, QPixmap())
    KVD_GRID_OPTION(QPixmap, ContractGlyph, QPixmap())
};

// Plain settings with no OnChange; both start false.
class TSizeWhileTyping {
    KVD_GRID_OPTION(bool, Height, false)
    KVD_GRID_OPTION(bool, Width, false)
};

// Alternating row colours of the normal cells.
class TBands {
public:
    // Every band setting except Print fires OnChange; Print is stored without a call.
    std::function<void()> OnChange;
    // A setter given the current value returns before OnChange, so SetActive(false) on a new
    // object fires nothing.
    KVD_GRID_OPTION_NOTIFY(bool, Active, false)
    KVD_GRID_OPTION_NOTIFY(QColor, PrimaryColor, QColor(255, 255, 225))
    KVD_GRID_OPTION_NOTIFY(QColor, SecondaryColor, QColor(255, 255, 255))
    KVD_GRID_OPTION_NOTIFY(int, PrimaryLength, 1)
    KVD_GRID_OPTION_NOTIFY(int, SecondaryLength, 1)
    KVD_GRID_OPTION(bool, Print, false)
};

// Stored and streamed only.
class THTMLSettings {
    // Getters return by value: ColWidths() gives a new vector each call, so changing the stored
    // widths takes SetColWidths.
    KVD_GRID_OPTION(int, BorderSize, 1)
    KVD_GRID_OPTION(int, CellSpacing, 0)
    KVD_GRID_OPTION(int, CellPadding, 0)
    KVD_GRID_OPTION(bool, SaveColor, true)
    KVD_GRID_OPTION(bool, SaveFonts, true)
    KVD_GRID_OPTION(QString, FooterFile, QString())
    KVD_GRID_OPTION(QString, HeaderFile, QString())
    KVD_GRID_OPTION(QString, TableStyle, QString())
    KVD_GRID_OPTION(QString, PrefixTag, QString())
    KVD_GRID_OPTION(QString, SuffixTag, QString())
    KVD_GRID_OPTION(int, Width, 100)
    KVD_GRID_OPTION(std::vector<int>, ColWidths, {})
};

// Where a printed element goes; ppNone is 0 and the default of Time, Date, PageNr and Title.
enum TPrintPosition { ppNone, ppTopLeft, ppTopRight, ppTopCenter, ppBottomLeft, ppBottomRight, ppBottomCenter };
// Borders starts at pbNoborder, value 0; pbCustom is the last enumerator, value 8.
enum TPrintBorders {
    pbNoborder, pbSingle, pbDouble, pbVertical, pbHorizontal, pbAround, pbAroundVertical, pbAroundHorizontal, pbCustom
};
using TPrintOrientation = TPrinterOrientation;
// FitToPage starts at fpNever; the enumerators run from 0 to 4 in the order written.
enum TFitToPage { fpNever, fpGrow, fpShrink, fpAlways, fpCustom };

// Stored and streamed only. Fonts and the title lines are copies.
class TPrintSettings {
    // Plain settings with no OnChange; DateFormat and PageNumSep have text defaults, every other
    // string and the title lines start empty, and each font getter returns a copy, so changing a
    // font takes its setter.
    KVD_GRID_OPTION(int, FooterSize, 0)
    KVD_GRID_OPTION(int, HeaderSize, 0)
    KVD_GRID_OPTION(TPrintPosition, Time, ppNone)
    KVD_GRID_OPTION(TPrintPosition, Date, ppNone)
    KVD_GRID_OPTION(TPrintPosition, PageNr, ppNone)
    KVD_GRID_OPTION(TPrintPosition, Title, ppNone)
    KVD_GRID_OPTION(QString, DateFormat, QStringLiteral("dd/mm/yyyy"))
    KVD_GRID_OPTION(QString, TitleText, QString())
    KVD_GRID_OPTION(QStringList, TitleLines, {})
    KVD_GRID_OPTION(QFont, Font, QFont())
    KVD_GRID_OPTION(QFont, HeaderFont, QFont())
    KVD_GRID_OPTION(QFont, FooterFont, QFont())
    KVD_GRID_OPTION(TPrintBorders, Borders, pbNoborder)
    KVD_GRID_OPTION(Qt::PenStyle, BorderStyle, Qt::SolidLine)
    KVD_GRID_OPTION(bool, Centered, false)
    KVD_GRID_OPTION(bool, RepeatFixedRows, false)
    KVD_GRID_OPTION(bool, RepeatFixedCols, false)
    KVD_GRID_OPTION(int, LeftSize, 0)
    KVD_GRID_OPTION(int, RightSize, 0)
    KVD_GRID_OPTION(int, ColumnSpacing, 0)
    KVD_GRID_OPTION(int, RowSpacing, 0)
    KVD_GRID_OPTION(int, TitleSpacing, 0)
    KVD_GRID_OPTION(TPrintOrientation, Orientation, poPortrait)
    KVD_GRID_OPTION(QString, PagePrefix, QString())
    KVD_GRID_OPTION(QString, PageSuffix, QString())
    KVD_GRID_OPTION(int, FixedWidth, 0)
    KVD_GRID_OPTION(int, FixedHeight, 0)
    KVD_GRID_OPTION(bool, UseFixedHeight, false)
    KVD_GRID_OPTION(bool, UseFixedWidth, false)
    KVD_GRID_OPTION(TFitToPage, FitToPage, fpNever)
    KVD_GRID_OPTION(QString, JobName, QString())
    KVD_GRID_OPTION(QString, PageNumSep, QStringLiteral("/"))
    KVD_GRID_OPTION(bool, NoAutoSize, false)
    KVD_GRID_OPTION(bool, PrintGraphics, false)
};

#undef KVD_GRID_OPTION
#undef KVD_GRID_OPTION_NOTIFY
