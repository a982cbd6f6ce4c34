#pragma once
// Routines over the contract grid shared by the contract page and the main
// window: the empty-row test that exempts a row from validation, the removal
// of the current row, the integer of a number typed with separators, and the
// hint of each contract column for the layout being handled.
#include <QString>

class TExtStringGrid;

namespace ExtStrGdUtil {

// True when every cell of the grid's current row is empty: hidden columns and
// the indicator column count too. The row argument is kept for the callers'
// sake; the current row is the one looked at.
bool LinhaVazia(const TExtStringGrid& grid, int linha);

// Removes the current row. The only data row is emptied instead, so the grid
// always keeps its header and one row.
void ExcluiLinhaAtual(TExtStringGrid& grid);

// 0 for a blank text; otherwise the integer of the text without its "," and
// "." (EConvertError when what is left is no integer).
int StrToIntSemPontos(const QString& texto);

// The hint of a contract column (3 to 17) for the layout in VersaoComunicado;
// empty for any other column.
QString DicaColuna(int coluna);

}  // namespace ExtStrGdUtil
