#include "entry/TeclasContrato.h"

#include "app/Utilitarios.h"
#include "app/udmKWS.h"
#include "entry/ExtStrGdUtil.h"
#include "entry/Quadro6.h"
#include "grid/ExtGrid.h"
#include "grid/GridCombo.h"
#include "platform/rtl/Codec.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <cstring>
#include <utility>

namespace Regras = RegrasContrato;
using enum RegrasContrato::Coluna;
using Regras::kComPatrocinador;
using Regras::kSemPatrocinador;
using Regras::kSemRegistro;
using Regras::TextoModalidade;

namespace {

bool PodeFocar(QWidget* w)
{
    return w->isEnabled() && w->isVisible();
}

}  // namespace

TTeclasContrato::TTeclasContrato(TfraContratoColetivo& pagina) : p_(pagina) {}

// The key filter of a column; a refused key becomes character 0.
QChar TTeclasContrato::FiltraTecla(int coluna, QChar k)
{
    const bool controle = k == QChar(8) || k == QChar(9) || k == QChar(13) || k == QChar(7);
    auto umDe = [&](const char* aceitos) { return controle || (k.unicode() < 128 && k != QChar(0) &&
                                                                std::strchr(aceitos, char(k.unicode())) != nullptr); };
    switch (coluna) {
    case colModalidade:
        return umDe("12") ? k : QChar(0);
    case colPercentual:
    case colPercentualFranquia:
        return (k != QChar(9) && (umDe("0123456789,-"))) ? k : QChar(0);
    case colBeneficiarios:
        return k == QLatin1Char('-') ? QChar(0) : k;
    case colUF:
    case colCodigoPlano:
        // These cells go to the submission file: a capital the code page
        // cannot hold ("µ" would become Greek) leaves the key as typed.
        return Win1252::UpperCase(k);
    case colDispersao:
        return umDe("EMem") ? k.toUpper() : QChar(0);
    case colLinear:
    case colFranquia:
        return umDe("NSns") ? k.toUpper() : QChar(0);
    default:
        return k;
    }
}

int TTeclasContrato::TamanhoMaximo(int coluna)
{
    switch (coluna) {
    case colContrato:
    case colCodigoPlano:
        return 20;
    case colModalidade:
    case colDispersao:
    case colLinear:
    case colFranquia:
        return 1;
    case colPercentual:
    case colPercentualFranquia:
        return 7;
    case colBeneficiarios:
        return 10;
    case colUF:
        return 2;
    default:
        return 0;
    }
}

QString TTeclasContrato::AlternaModalidade(const QString& texto)
{
    if (texto == QLatin1String("1"))
        return kComPatrocinador;
    if (texto == QLatin1String("2"))
        return kSemPatrocinador;
    if (texto == kComPatrocinador)
        return QStringLiteral("1");
    if (texto == kSemPatrocinador)
        return QStringLiteral("2");
    return texto;
}

void TTeclasContrato::GetEditMask(int ACol, int ARow, QString& Value)
{
    if (ACol == colModalidade)
        Value = QStringLiteral("9");
    else if (ARow < 1)
        return;
    else if (ACol >= colInicioAplicacao && ACol <= colFimAnalise)
        Value = QStringLiteral("!99\\/9999;1");
    else if (ACol == colUF)
        Value = QStringLiteral("AA");
    else if (ACol == colDispersao || ACol == colFranquia)
        Value = QStringLiteral("A");
}

void TTeclasContrato::GetEditorType(int ACol, int, int& AEditor)
{
    if (ACol == colBeneficiarios)
        AEditor = 11;
    else if (ACol == colMotivo) {
        // The reasons are reloaded at every activation of the program. The
        // list is refilled only when they changed: refilling it under an
        // open list would close it.
        QStringList nomes;
        for (size_t i = 0; i < p_.nomesMotivo_.size(); ++i) {
            const QString& nome = NomesMotivoReajuste[i].isEmpty() ? p_.nomesMotivo_[i] : NomesMotivoReajuste[i];
            if (!nome.isEmpty())
                nomes << nome;
        }
        if (p_.stgContrato->Combobox()->Items() != nomes) {
            p_.stgContrato->ClearComboItems();
            for (const QString& nome : nomes)
                p_.stgContrato->AddComboItem(nome);
        }
        AEditor = 3;
    } else if (ACol == colLinear || ACol == colFranquia)
        AEditor = 19;
}

void TTeclasContrato::GetEditText(int ACol, int ARow, QString& Value)
{
    if (ACol == colBeneficiarios)
        Value = Utilitarios::RetiraPontos(p_.stgContrato->Cells(ACol, ARow));
    else if (ACol == colPercentualFranquia && !p_.mensagemEmAndamento_) {
        double v = 0;
        if (TryStrToFloat(Trim(Utilitarios::RetiraPontos(p_.stgContrato->Cells(ACol, ARow))), v))
            p_.valorColuna16_ = v;
    } else if (ACol == colModalidade && ARow >= 1) {
        const QString t = p_.stgContrato->Cells(ACol, ARow);
        Value = (t == kSemPatrocinador || t == QLatin1String("S") || t == QLatin1String("2")) ? QStringLiteral("2")
                                                                                               : QStringLiteral("1");
    }
}

void TTeclasContrato::GetAlignment(int ARow, int ACol, Qt::Alignment& AAlignment)
{
    if (ARow == 0) {
        if ((ACol >= colContrato && ACol <= colPercentual) || (ACol >= colUF && ACol <= colCodigoPlano))
            AAlignment = Qt::AlignHCenter | Qt::AlignVCenter;
        return;
    }
    switch (ACol) {
    case colContrato:
        AAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        break;
    case colModalidade:
    case colUF:
    case colDispersao:
    case colMotivo:
    case colLinear:
    case colFranquia:
        AAlignment = Qt::AlignHCenter | Qt::AlignVCenter;
        break;
    case colCodigoPlano:
        AAlignment = Qt::AlignRight | Qt::AlignVCenter;
        break;
    default:
        break;
    }
}

void TTeclasContrato::KeyPress(QChar& Key)
{
    TExtStringGrid& g = *p_.stgContrato;
    if (std::exchange(engoleEnter_, false) && Key == QChar(13)) {
        // The Enter whose key-down was replaced by other keys.
        Key = QChar();
        return;
    }
    const int linha = g.Row();
    const int coluna = g.Col();
    if (linha >= 1 && Trim(g.Cells(colPercentual, linha)).isEmpty()) {
        const bool antes = p_.carregando_;
        p_.carregando_ = true;
        g.SetCells(colPercentual, linha, Trim(FormatFloat(QStringLiteral("##0.00;;##0.00"), 0)));
        p_.carregando_ = antes;
    }
    Key = FiltraTecla(coluna, Key);
    const bool enter = Key == QChar(13);
    if (coluna == colModalidade && enter && !g.EditorMode() && linha >= 1) {
        const QString t = g.Cells(colModalidade, linha);
        const QString novo = AlternaModalidade(t);
        if (novo != t) {
            const bool antes = p_.carregando_;
            p_.carregando_ = true;
            g.SetCells(colModalidade, linha, novo);
            p_.carregando_ = antes;
        }
    }
    if (enter && ultimaColunaTecla_ == colCodigoPlano) {
        // The plan code just typed is kept in view: the cursor stays on it.
        if (!g.EditorMode() && g.Col() != colCodigoPlano)
            g.SetCol(colCodigoPlano);
        ultimaColunaTecla_ = -1;
        ultimaLinhaTecla_ = -1;
        return;
    }
    if (coluna == colCodigoPlano && Key != QChar(0) && !enter && Key != QLatin1Char('&') && Key != QLatin1Char('('))
        codigoPlanoDigitado_ = true;
    ultimaColunaTecla_ = g.Col();
    ultimaLinhaTecla_ = g.Row();
}

void TTeclasContrato::KeyDown(int& Key, Qt::KeyboardModifiers Shift)
{
    TExtStringGrid& g = *p_.stgContrato;
    const Qt::KeyboardModifiers mods = Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (mods == Qt::ControlModifier && Key == Qt::Key_C) {
        linhaCopiada_ = g.Row();
        justificativaCopiada_ = p_.mmJustif->toPlainText();
        return;
    }
    if (mods == Qt::ControlModifier && Key == Qt::Key_V) {
        if (linhaCopiada_ >= 1 && linhaCopiada_ < g.RowCount() && p_.LayoutAtual() && p_.ValidaLinha(g, g.Row())) {
            p_.CopiaLinha(linhaCopiada_);
            Key = 0;
        }
        return;
    }
    if (mods != Qt::NoModifier || !p_.LayoutAtual())
        return;
    // Right on the last column is taken as the Tab that follows it.
    const bool direitaNoFim = Key == Qt::Key_Right && g.Col() == colCodigoPlano && !g.EditorMode();
    if (direitaNoFim)
        Key = Qt::Key_Tab;
    if (Key == Qt::Key_Tab && g.Col() == colCodigoPlano && g.Row() >= 1) {
        // The justification follows the last column of the row.
        colunaTab_ = g.Col();
        linhaTab_ = g.Row();
        controleDeixado_ = QStringLiteral("stgContrato");
        if (PodeFocar(p_.mmJustif)) {
            Key = 0;
            p_.mmJustif->setFocus(Qt::TabFocusReason);
        }
        return;
    }
    if (Key == Qt::Key_Tab && g.Col() == colFranquia && g.Row() >= 1 &&
        Trim(g.Cells(colFranquia, g.Row())).toUpper() == QLatin1String("N")) {
        // Without a franchise change its percentage is locked at zero: Tab
        // goes on to the plan code.
        Key = 0;
        g.SetCol(colCodigoPlano);
        return;
    }
    if (direitaNoFim)
        return;
    if ((Key == Qt::Key_Up || Key == Qt::Key_Down) && g.Row() >= 1 && ExtStrGdUtil::LinhaVazia(g, g.Row())) {
        // An empty row is dropped on the way out rather than checked; the
        // key then goes on as the one that leads where the user was going.
        const int removida = g.Row();
        const bool antes = p_.colunasProntas_;
        p_.colunasProntas_ = false;
        ExtStrGdUtil::ExcluiLinhaAtual(g);
        p_.colunasProntas_ = antes;
        p_.MostraJustificativa(g.Row());
        Key = Regras::TeclaAposRemocao(Key, removida, g.Row(), g.RowCount() - 1);
        return;
    }
    if (Key == Qt::Key_Backspace && g.Col() == colModalidade && g.Row() >= 1 && !g.EditorMode()) {
        g.SetCells(colModalidade, g.Row(), QString());
    } else if (Key == Qt::Key_Delete && !g.EditorMode() && g.Row() >= 1) {
        Key = 0;
        if (MessageDlg(QStringLiteral("Confirma exclusão do registro?"), mtConfirmation, {mbYes, mbNo}) != mrYes)
            return;
        const bool antes = p_.colunasProntas_;
        p_.colunasProntas_ = false;
        ExtStrGdUtil::ExcluiLinhaAtual(g);
        p_.colunasProntas_ = antes;
        p_.MostraJustificativa(g.Row());
        p_.HabilitaFatorModerador(g.Row());
    } else if (g.Col() == colCodigoPlano) {
        if (Key == Qt::Key_Up || Key == Qt::Key_Down) {
            codigoPlanoDigitado_ = false;
        } else if (codigoPlanoDigitado_ && (Key == Qt::Key_Return || Key == Qt::Key_Enter)) {
            // A plan code just typed is confirmed as Left and Enter confirm it,
            // at once: the keys typed behind this one come after them.
            codigoPlanoDigitado_ = false;
            Key = 0;
            engoleEnter_ = true;
            TeclaAgora(Qt::Key_Left);
            TeclaAgora(Qt::Key_Return);
        }
    }
}

void TTeclasContrato::CanEditCell(int ARow, int ACol, bool& CanEdit)
{
    // Older communications are only browsed; the hidden columns are filled by the page.
    CanEdit = CanEdit && p_.LayoutAtual() && ACol >= colContrato && ACol <= colCodigoPlano;
    if (!CanEdit || ARow < 1 || ARow >= p_.stgContrato->RowCount())
        return;
    if (ACol == colPercentualFranquia && p_.stgContrato->Cells(colFranquia, ARow) == QLatin1String("N"))
        CanEdit = false;
    else if (ACol == colCodigoPlano && Trim(p_.registroPlanoAtual_) != kSemRegistro &&
             p_.stgContrato->Cells(colCodigoPlano, ARow) == kSemRegistro)
        CanEdit = false;
}

void TTeclasContrato::ColChanging(int OldCol, int NewCol, bool& Allow)
{
    TExtStringGrid& g = *p_.stgContrato;
    const int linha = g.Row();
    if (Allow && !movendoComEditor_ && p_.colunasProntas_ && !p_.carregando_ && g.EditorMode() && linha >= 1 &&
        NewCol != colBeneficiarios && OldCol != colFranquia && OldCol != colPercentualFranquia) {
        // Leaving an open editor the Enter that follows the move opens the
        // editor of the new cell. The move is made here, the Enter after it,
        // before the grid takes another key.
        const int destino = linhaDestino_ >= 0 ? linhaDestino_ : linha;
        Allow = false;
        {
            // The column first: its events act on the row being left, as
            // they do in one move to another row.
            const QScopedValueRollback guarda(movendoComEditor_, true);
            g.SetCol(NewCol);
            if (g.Col() == NewCol && destino != g.Row())
                g.SetRow(destino);
        }
        movimentoFeito_ = true;
        if (g.Row() == destino && g.Col() == NewCol)
            TeclaAgora(Qt::Key_Return);
        return;
    }
    if (remocaoFeita_) {
        // An empty row was dropped on the way down: the cursor stands on the
        // row the user was going to and takes the column too.
        Allow = false;
        remocaoFeita_ = false;
        if (g.Col() != NewCol)
            g.SetCol(NewCol);
        remocaoFeita_ = true;
        return;
    }
    if (linha < 1 || linha >= g.RowCount() || p_.carregando_) {
        // A move the page makes itself (a pasted or added row brought up on
        // its contract) still gives the editor the new column's limit.
        g.SetMaxEditLength(TamanhoMaximo(NewCol));
        return;
    }
    auto fixa = [&](int c, const QString& texto) {
        const bool antes = p_.carregando_;
        p_.carregando_ = true;
        g.SetCells(c, linha, texto);
        p_.carregando_ = antes;
    };
    if (OldCol == colModalidade)
        fixa(colModalidade, TextoModalidade(g.Cells(colModalidade, linha)));
    if (OldCol == colPercentualFranquia && (NewCol == colFranquia || NewCol == colCodigoPlano) &&
        !p_.ConfirmaZeroFranquia(linha)) {
        Allow = false;
        if (PodeFocar(p_.stgContrato))
            p_.stgContrato->setFocus();
        return;
    }
    // The limit belongs to the editor opened in the new column (the grid
    // hands it over when it fills the editor there).
    g.SetMaxEditLength(TamanhoMaximo(NewCol));
    if (NewCol == colCodigoPlano && !p_.registroPlanoAtual_.isEmpty() && Trim(p_.registroPlanoAtual_) != kSemRegistro)
        fixa(colCodigoPlano, kSemRegistro);
    if (OldCol == colPercentualFranquia && NewCol == colFranquia &&
        g.Cells(colFranquia, linha) == QLatin1String("S") &&
        g.Cells(colPercentualFranquia, linha) == QLatin1String("0,00"))
        g.SetMaxEditLength(7);
}

void TTeclasContrato::TeclaAgora(int key)
{
    QString texto;
    if (key == Qt::Key_Tab)
        texto = QStringLiteral("\t");
    else if (key == Qt::Key_Return)
        texto = QStringLiteral("\r");
    // Where the key would go if typed now: the grid or its editor.
    QWidget* alvo = p_.window()->focusWidget();
    if (!alvo || (alvo != p_.stgContrato && !p_.stgContrato->isAncestorOf(alvo)))
        alvo = p_.stgContrato;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, texto);
    QCoreApplication::sendEvent(alvo, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, texto);
    QCoreApplication::sendEvent(alvo, &release);
}

void TTeclasContrato::RowChanging(int OldRow, int NewRow, bool& Allow)
{
    TExtStringGrid& g = *p_.stgContrato;
    if (movendoComEditor_)
        return;  // the move was judged when it began
    if (p_.selecionaPrimeiroPlano_ || !p_.colunasProntas_ || p_.carregando_ || !p_.LayoutAtual())
        return;
    if (OldRow < 1 || OldRow >= g.RowCount() || OldRow != g.Row())
        return;
    linhaDestino_ = NewRow;
    if (ExtStrGdUtil::LinhaVazia(g, OldRow)) {
        // An empty row is dropped on the way out rather than checked. Rows
        // below it move up: the row the user was going to is then one
        // higher. That move is made here, and the grid's own (to the old
        // index) is refused.
        if (g.RowCount() <= 2)
            return;
        const bool acima = NewRow < OldRow;
        {
            const QScopedValueRollback pronto(p_.colunasProntas_, false);
            g.RemoveRows(OldRow, 1);
        }
        if (acima) {
            p_.MostraJustificativa(NewRow);
            p_.HabilitaFatorModerador(NewRow);
            return;
        }
        Allow = false;
        const int alvo = std::min(NewRow - 1, g.RowCount() - 1);
        if (alvo != g.Row())
            g.SetRow(alvo);
        // The column of the move follows (its event comes next).
        remocaoFeita_ = g.Row() == alvo;
        linhaDestino_ = -1;
        p_.MostraJustificativa(g.Row());
        p_.HabilitaFatorModerador(g.Row());
        return;
    }
    Allow = p_.ValidaLinha(g, OldRow);
    if (!Allow)
        return;
    p_.MostraJustificativa(NewRow);
    p_.HabilitaFatorModerador(NewRow);
    if (g.EditorMode() && g.Col() == colModalidade) {
        const bool antes = p_.carregando_;
        p_.carregando_ = true;
        g.SetCells(colModalidade, OldRow, TextoModalidade(g.Cells(colModalidade, OldRow)));
        p_.carregando_ = antes;
    }
    if (g.Col() == colPercentualFranquia && !p_.ConfirmaZeroFranquia(OldRow)) {
        Allow = false;
        if (PodeFocar(p_.stgContrato))
            p_.stgContrato->setFocus();
    }
}

void TTeclasContrato::CellChanging(int OldCol, int NewCol, bool& Allow)
{
    // The last of the move's events: what the first ones left for it ends here.
    linhaDestino_ = -1;
    if (std::exchange(movimentoFeito_, false) || std::exchange(remocaoFeita_, false))
        return;
    if (OldCol == colCodigoPlano && NewCol == colContrato && voltaParaColuna3_) {
        Allow = true;
        voltaParaColuna3_ = false;
    }
}

void TTeclasContrato::AutoInsertRow(int ARow)
{
    TExtStringGrid& g = *p_.stgContrato;
    if (ARow < 1 || ARow >= g.RowCount())
        return;
    const bool antes = p_.carregando_;
    p_.carregando_ = true;
    if (g.Cells(colSeqReajuste, ARow).isEmpty())
        g.SetCells(colSeqReajuste, ARow, QString::number(p_.ProximoSeqReajuste()));
    // What most contracts answer, so a new row needs only its own data.
    for (auto [c, v] : {std::pair{colPercentual, "0"}, {colDispersao, "M"}, {colLinear, "S"}, {colFranquia, "S"},
                        {colPercentualFranquia, "0"}})
        g.SetCells(c, ARow, QString::fromLatin1(v));
    p_.carregando_ = antes;
    g.SetCol(colContrato);
    if (g.RowCount() > 10)
        g.setFixedWidth(614);
}

void TTeclasContrato::Enter()
{
    TExtStringGrid& g = *p_.stgContrato;
    const bool mantemColuna = std::exchange(colunaDaRecusa_, false);
    if (p_.carregando_ || !p_.colunasProntas_ || g.Row() < 1)
        return;
    if (vindoDoMemo_ && p_.LayoutAtual() && !ExtStrGdUtil::LinhaVazia(g, g.Row())) {
        vindoDoMemo_ = false;
        if (g.Row() == g.RowCount() - 1) {
            if (p_.ValidaLinha(g, g.Row())) {
                g.InsertRows(g.RowCount(), 1);
                if (g.RowCount() > 10)
                    g.setFixedWidth(614);
                voltaParaColuna3_ = true;
                g.SetRow(g.RowCount() - 1);
                g.SetCol(colContrato);
                voltaParaColuna3_ = true;
            }
        } else {
            voltaParaColuna3_ = true;
            g.SetRow(g.Row() + 1);
            g.SetCol(colContrato);
        }
    } else {
        vindoDoMemo_ = false;
        if (!mantemColuna && g.Col() != colContrato)
            g.SetCol(colContrato);
    }
    p_.MostraJustificativa(g.Row());
}

void TTeclasContrato::Exit()
{
    TExtStringGrid& g = *p_.stgContrato;
    if (controleDeixado_ != QLatin1String("stgContrato") || colunaTab_ < 0 || linhaTab_ < 1)
        return;
    const int linha = std::min(linhaTab_, g.RowCount() - 1);
    if (g.Row() != linha)
        g.SetRow(linha);
    if (g.Col() != colunaTab_)
        g.SetCol(colunaTab_);
}

void TTeclasContrato::MemoEnter()
{
    // Tab reaches the memo's own key handling instead of moving the focus.
    p_.mmJustif->setTabChangesFocus(false);
}

void TTeclasContrato::MemoExit()
{
    p_.mmJustif->setTabChangesFocus(true);
    controleDeixado_ = QStringLiteral("mmJustif");
}

void TTeclasContrato::MemoKeyDown(int& Key, Qt::KeyboardModifiers Shift)
{
    const Qt::KeyboardModifiers mods = Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (mods == Qt::NoModifier)
        p_.mmJustifChange();
    const bool noFim = p_.mmJustif->textCursor().atEnd() && !p_.mmJustif->textCursor().hasSelection();
    if ((Key == Qt::Key_Tab && mods == Qt::NoModifier) || (Key == Qt::Key_Right && mods == Qt::NoModifier && noFim)) {
        vindoDoMemo_ = true;
        voltaParaColuna3_ = true;
        Key = 0;
        if (PodeFocar(p_.stgContrato))
            p_.stgContrato->setFocus(Qt::TabFocusReason);
    } else if (Key == Qt::Key_Tab && mods == Qt::ShiftModifier) {
        // Back to the grid, on the row's contract.
        Key = 0;
        if (PodeFocar(p_.stgContrato))
            p_.stgContrato->setFocus(Qt::BacktabFocusReason);
    }
}

void TTeclasContrato::MemoKeyPress(QChar& Key)
{
    // The justification is one paragraph: Enter types no line break.
    if (Key == QChar(13))
        Key = QChar();
}
