#pragma once
// The contract page's keys and moves: what each column lets the user type
// and how its editor opens, the key steps of the grid and of the
// justification memo, and the row and column changes with the moves the
// page makes on the way (an Enter after a move that leaves an open editor,
// an empty row dropped, Tab from the plan code to the memo and back to a
// new row). The page's handlers hand over to it; what it needs of the page
// (the row check, the justification shown, the loading flags) it asks the
// page. The column rules that need no page are static and stand alone.
#include <QChar>
#include <QString>
#include <Qt>

class TfraContratoColetivo;

class TTeclasContrato {
public:
    explicit TTeclasContrato(TfraContratoColetivo& pagina);
    TTeclasContrato(const TTeclasContrato&) = delete;
    TTeclasContrato& operator=(const TTeclasContrato&) = delete;

    // ---- column rules ------------------------------------------------------------
    // The key filter of a column; a refused key becomes character 0.
    static QChar FiltraTecla(int coluna, QChar k);
    // The editor's length limit in a column (0: none).
    static int TamanhoMaximo(int coluna);
    // Enter on a closed modality cell: the code becomes its text and the
    // text its code; anything else stays.
    static QString AlternaModalidade(const QString& texto);

    // ---- the grid's events -------------------------------------------------------
    void GetEditMask(int ACol, int ARow, QString& Value);
    void GetEditorType(int ACol, int ARow, int& AEditor);
    void GetEditText(int ACol, int ARow, QString& Value);
    void GetAlignment(int ARow, int ACol, Qt::Alignment& AAlignment);
    void KeyPress(QChar& Key);
    void KeyDown(int& Key, Qt::KeyboardModifiers Shift);
    void CanEditCell(int ARow, int ACol, bool& CanEdit);
    void ColChanging(int OldCol, int NewCol, bool& Allow);
    void RowChanging(int OldRow, int NewRow, bool& Allow);
    void CellChanging(int OldCol, int NewCol, bool& Allow);
    void AutoInsertRow(int ARow);
    void Enter();
    void Exit();

    // ---- the justification memo ----------------------------------------------------
    void MemoEnter();
    void MemoExit();
    void MemoKeyDown(int& Key, Qt::KeyboardModifiers Shift);
    void MemoKeyPress(QChar& Key);

    // A key the page types itself, taken at once by the grid (or its
    // editor) before any key the user typed behind the current one.
    void TeclaAgora(int key);

    // The cursor may go on from the plan code to the contract of the next
    // row (the memo's Tab, a row added with the button).
    void PermiteVoltaParaColuna3() { voltaParaColuna3_ = true; }
    // A refused row sent the grid's cursor to the column its message names,
    // and the grid has yet to receive the focus: its entry keeps that column.
    void SetColunaDaRecusa(bool v) { colunaDaRecusa_ = v; }

private:
    TfraContratoColetivo& p_;
    int linhaCopiada_ = -1;
    QString justificativaCopiada_;
    bool codigoPlanoDigitado_ = false;
    // Column and row of the last key press on the grid (-1: none).
    int ultimaColunaTecla_ = -1;
    int ultimaLinhaTecla_ = -1;
    // Where Tab left the grid for the justification.
    int colunaTab_ = -1;
    int linhaTab_ = -1;
    // "stgContrato" or "mmJustif": the control last left.
    QString controleDeixado_;
    bool vindoDoMemo_ = false;
    bool colunaDaRecusa_ = false;
    // The row of the move under way (told by the row-change event, the first
    // of a move's events; -1 when the row stays).
    int linhaDestino_ = -1;
    // A move the page made itself while the grid's own was being judged:
    // the grid's move is refused, and the rest of its events change nothing.
    bool movendoComEditor_ = false;
    bool movimentoFeito_ = false;
    bool remocaoFeita_ = false;
    // The Enter whose key-down the page replaced: its character goes nowhere.
    bool engoleEnter_ = false;
    bool voltaParaColuna3_ = false;
};
