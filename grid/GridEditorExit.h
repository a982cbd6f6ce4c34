#pragma once
// How a grid-bound editor lets the user out: losing the focus to anything
// but its own pop-up hides it through the grid (common to every editor), and
// the keys of the editor's own set end the edit through the grid.
#include <initializer_list>

class QFocusEvent;
class QKeyEvent;
class QWidget;
class TExtStringGrid;

struct GridEditorExit {
    // True when this loss of focus means the user left the shown editor: the
    // editor's own pop-up or another application taking the focus does not.
    static bool LeftByUser(const QWidget* editor, const QFocusEvent* e);

    // Hides the editor through the grid when the user left it.
    static void FocusLost(TExtStringGrid* grid, const QWidget* editor, const QFocusEvent* e);

    // When the key is one of the editor's ending keys, the grid ends the edit
    // with it and the key goes no further; false otherwise.
    static bool EndOnKey(TExtStringGrid* grid, QKeyEvent* e, std::initializer_list<int> keys);
};
