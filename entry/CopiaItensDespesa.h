#pragma once
// The copy of franchise and co-participation items: every item of the open
// source set (qryIncItemDespesa of the data module) is appended to the open
// target set (cdsItemDespReaj) and applied to the database. The caller owns
// the transaction and the Tag of the target set (0 while items are appended).
#include <QString>

enum class TCopiaItens {
    ciComunicado,  // a whole communication: the items go to the new communication
    ciLinha,       // one row of the grid: the items go to the new row
};

// tipo ciComunicado: novaSequencia is the new communication's SEQ_COMUNICADO
// and each item keeps its SEQ_REAJUSTE; ciLinha: novaSequencia is the new
// row's SEQ_REAJUSTE and each item keeps its SEQ_COMUNICADO.
// versaoOrigem: "3" when the source is of the current layout, "2" when older.
// An older source (or an older target) keeps only the item codes of both
// layouts; the others become 37, then 38, and any further one is dropped.
// Raises on a failed write, with the database's text: an item whose code the
// target already holds (a converted item meeting the source's own 37 or 38)
// is such a failure, and the caller rolls the whole copy back.
void CopiaItensDespesa(TCopiaItens tipo, int novaSequencia, const QString& versaoOrigem);

// The code an item of an older layout takes in the current one; foraDaLista
// counts the items already moved to 37 and 38. 0: the item is dropped.
int CodigoItemConvertido(int codigo, int& foraDaLista);
