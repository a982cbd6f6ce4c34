#pragma once
// The rules of a contract row of the contract page, without a window: the row
// check made before the user may leave a row, the end-of-edit checks of a
// cell, the percentage checks and the state of the moderating-factor button.
//
// A rule does not show anything itself. Its answer says what the page must do:
// the box to show (text, caption, icon or box flags, whether it asks), where
// the focus goes (a column of the grid, the justification memo, or nowhere)
// and which cells of the row change. Where a rule needs the user's answer or
// the database half-way (the franchise question and the deletion of a row's
// items, the state table), it asks through the callbacks it is given, at the
// point where the answer decides what follows.
#include "platform/ui/Dialogs.h"

#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace RegrasContrato {

// Grid columns of the contract page.
enum Coluna {
    colIndicador = 0,
    colJustificativa = 1,
    colRegistroPlano = 2,
    colContrato = 3,
    colModalidade = 4,
    colInicioAplicacao = 5,
    colFimAplicacao = 6,
    colInicioAnalise = 7,
    colFimAnalise = 8,
    colPercentual = 9,
    colBeneficiarios = 10,
    colUF = 11,
    colDispersao = 12,
    colMotivo = 13,
    colLinear = 14,
    colFranquia = 15,
    colPercentualFranquia = 16,
    colCodigoPlano = 17,
    colSeqReajuste = 18,
    NumColunas = 19
};

// The texts of one grid row (or of the header row), by column.
using TLinha = std::array<QString, NumColunas>;

extern const QString kComPatrocinador;
extern const QString kSemPatrocinador;
extern const QString kSemRegistro;  // "999999999"

// One box. A message dialog (MessageDlg) has a type and buttons; a message box
// (MessageBox) has a caption and the box flags. A question's Yes is mrYes or IDYES.
struct TAviso {
    enum class Caixa { Dialogo, MessageBox };
    Caixa caixa = Caixa::Dialogo;
    QString texto;
    QString titulo;              // MessageBox only; empty takes the application's title
    int flags = MB_OK;           // MessageBox only
    TMsgDlgType tipo = mtError;  // Dialogo only
    TMsgDlgButtons botoes{mbOK}; // Dialogo only
    bool pergunta = false;
    // The page's message-in-progress flag is on while this box is shown.
    bool emAndamento = false;

    static TAviso Dialogo(const QString& texto, TMsgDlgType tipo = mtError, TMsgDlgButtons botoes = {mbOK});
    static TAviso Box(const QString& texto, const QString& titulo, int flags);
};

enum class TFoco { Nenhum, Coluna, Memo };

// What the page does after a rule.
struct TResposta {
    bool aceita = true;
    std::optional<TAviso> aviso;  // shown first
    TFoco foco = TFoco::Nenhum;
    int coluna = -1;              // with TFoco::Coluna
    // Cells of the row that change, in order (column, new text).
    std::vector<std::pair<int, QString>> celulas;
    // The memo's text is replaced by its trimmed text.
    bool aparaMemo = false;
    // The moderating-factor button follows the row afterwards.
    bool habilitaFator = false;
};

// Shows a box and answers true for the Yes of a question (any box that is no
// question answers true).
using TMostra = std::function<bool(const TAviso&)>;

// ---- percentages ---------------------------------------------------------------
// Each answers nothing when the text passes silently; otherwise the box to
// show: a question (the text passes when the user answers Yes) or a refusal.
std::optional<TAviso> ConfirmaPercentual(const QString& texto);
std::optional<TAviso> ValidaPercentualReajuste(const QString& texto);
std::optional<TAviso> ValidaPercentualCopart(const QString& texto);
// Runs a check through the box it answers: true when the text passes.
bool Passa(const std::optional<TAviso>& aviso, const TMostra& mostra);

// The "Zero" question of column 16 when leaving it with the editor open:
// asked only while column 15 is "S", column 16 is zero and not below column 9.
std::optional<TAviso> PerguntaZeroFranquia(const TLinha& linha);

// The moderating-factor button: enabled when column 15 is neither empty nor
// "N" and column 16 is greater than column 9; nothing when a number does not
// convert (the button stays as it is).
std::optional<bool> FatorModeradorHabilitado(const TLinha& linha);

// The smallest adjustment sequence (1 up) that no row holds in column 18.
int ProximoSeqReajuste(const std::vector<int>& usados);

// The key an Up or Down becomes once the empty row it was pressed on is
// removed: `removida` is that row's index, `atual` the row the cursor then
// stands on and `ultima` the new last row. Enter moves nothing.
int TeclaAposRemocao(int tecla, int removida, int atual, int ultima);

// The modality text of a code ("1", "2"); any other text stays.
QString TextoModalidade(const QString& valor);

// ---- the row check ----------------------------------------------------------------
struct TContextoLinha {
    std::array<QString, 4> nomesMotivo;
    QString registroPlano;         // NR_REG_PLANO of the current plan
    bool regraTabelaItens = true;  // the missing-items rule is on
    double valorColuna16 = 0;      // column 16 when its editing began
    bool linhaAtual = true;        // the row is the grid's current row
    std::function<int()> proximoSeq;
    // TotalizaItensDespReaj of the row's sequence; asked only at its rule.
    std::function<bool(int seqReajuste)> temItens;
};

// Checks a row in order and stops at the first problem. The header row gives
// the column names of the messages. A number that does not convert ends the
// check with the row accepted.
TResposta ValidaLinha(const TLinha& cabecalho, const TLinha& linha, const TContextoLinha& ctx);

// ---- the end of a cell edit -------------------------------------------------------------
struct TContextoCelula {
    bool mensagemEmAndamento = false;
    double valorColuna16 = 0;
    TMostra mostra;
    std::function<bool(const QString& uf)> ufExiste;  // TB_UF look-up of column 11
    std::function<int()> proximoSeq;
    // Column 15 set to "N" on a row whose items exist (temItens of its
    // sequence) asks zeraFatorModerador, which deletes them on Yes; it is
    // given the cells changed so far, which the grid holds before it asks.
    std::function<bool(int seqReajuste)> temItens;
    std::function<bool(const std::vector<std::pair<int, QString>>& celulas)> zeraFatorModerador;
};

// Boxes are shown through the context's mostra while the edit is checked, so
// the answer carries only what the page does afterwards.
struct TRespostaCelula {
    bool valida = true;
    QString valor;
    // Cells of the row that change, in order (column, new text).
    std::vector<std::pair<int, QString>> celulas;
    // The memo's text is replaced by its trimmed text and takes the focus.
    bool aparaMemo = false;
    bool focaMemo = false;
    // The moderating-factor button follows the row afterwards.
    bool habilitaFator = false;
    bool enviaTab = false;
};

// The checks and conversions at the end of an edit of (column, row) with the
// value typed; linha holds the row as it is (the value not yet stored).
TRespostaCelula ValidaCelula(int coluna, const QString& valor, const TLinha& linha, TContextoCelula& ctx);

// The franchise question of a row with items: "Yes" deletes them (through
// exclui), assigns the sequence when missing and zeroes the saved value; "No"
// puts the saved value back into column 16. valorColuna16 is updated.
TAviso PerguntaZeraFator();
bool ZeraFatorModerador(const TLinha& linha, double& valorColuna16, const TMostra& mostra,
                        const std::function<int()>& proximoSeq, const std::function<void(int seqReajuste)>& exclui,
                        std::vector<std::pair<int, QString>>& celulas);

}  // namespace RegrasContrato
