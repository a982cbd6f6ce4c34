/*
 * Current-layout "Fator Moderador" window: the constructor adds four number columns (value before
 * and after, percentage before and after) and the observation column to the base grid, then calls
 * Conclui to bind the shared handlers. Confirming runs ValidaValoresTela over every item row, puts
 * a non-empty browsing data set back in edit mode and hands over to the base's GravaItens, which
 * posts, checks, applies and commits. Item 5 has its percentage columns closed: CelulaFechada
 * refuses typing there and gdItemGetCellParams paints them grey on grey. MostraItensDespesa opens
 * the rows and picks this window or the older viewer by VersaoComunicado.
 */
#include "entry/ItensDespesaComunicado30.h"

#include "app/udmKWS.h"
#include "platform/ui/Application.h"
#include "entry/ItensDespesaComunicado.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace itens_despesa;

namespace {

// Field names of the four number columns, in the order the constructor adds them: grid columns 1
// to 4, after the item column at 0, which is what ColunaValor and ColunaPercentual count on.
const QString kVA = QStringLiteral("VL_FRANQUIA_ITEM_ANTES");
const QString kVD = QStringLiteral("VL_FRANQUIA_ITEM_APOS");
const QString kPA = QStringLiteral("PC_FRANQUIA_ITEM_ANTES");
const QString kPD = QStringLiteral("PC_FRANQUIA_ITEM_APOS");

// Grid columns 3 and 4 hold PC_FRANQUIA_ITEM_ANTES and PC_FRANQUIA_ITEM_APOS.
bool ColunaPercentual(int coluna)
{
    return coluna == 3 || coluna == 4;
}

}  // namespace

TfrmItensDespesaComunicado30::TfrmItensDespesaComunicado30(QWidget* parent)
    : TfrmItensDespesaComunicadoBase(parent, QStringLiteral("frmItensDespesaComunicado30"), QSize(760, 520))
{
    gdItem->AddColumn(kVA, QStringLiteral("Valor Antes")).Width = 80;
    gdItem->AddColumn(kVD, QStringLiteral("Valor Após")).Width = 80;
    gdItem->AddColumn(kPA, QStringLiteral("%  Antes")).Width = 60;
    gdItem->AddColumn(kPD, QStringLiteral("%  Após")).Width = 60;
    // The ellipsis button raises OnEditButtonClick, which Conclui routes to the base's observation
    // editor.
    TColumn& obs = gdItem->AddColumn(kObs, QStringLiteral("Observação"));
    obs.ButtonStyle = TColumnButtonStyle::cbsEllipsis;
    obs.Width = 180;

    Label1 = new QLabel(
        QStringLiteral("Utilize as definições dos itens de despesa do glossário do Sistema de Informações da XOG. "
                       "Informe, por item de despesa, os valores ou percentuais de franquia/co-participação antes e "
                       "após a alteração. Quando houver valores diferentes dentro de um mesmo item, informe-os "
                       "consolidados na linha do item e especifique-os em \"Observação\". O fator moderador médio "
                       "antes e após a alteração deve ser apurado ponderado por prestador e por procedimento."),
        pnlBotoes);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label2 = new QLabel(
        QStringLiteral("Para obter ajuda sobre o conteúdo dos campos, clique sobre a coluna  desejada."), pnlBotoes);
    Label2->setObjectName(QStringLiteral("Label2"));
    // Both labels go into the text column of the bottom panel, left of the buttons.
    Textos()->addWidget(Label1);
    Textos()->addWidget(Label2);

    // The confirm button and OnColExit are bound here because Conclui binds only the grid events
    // both layouts share.
    connect(btnConfirma, &QPushButton::clicked, this, [this] { Guarded([this] { btnConfirmaClick(btnConfirma); }); });
    gdItem->OnColExit = [this](QObject* s) { Guarded([&] { gdItemColExit(s); }); };
    SetActiveControl(gdItem);
    // Conclui must come last: it binds the grid to the data source and runs the creation, whose
    // FormCreate calls this class's gdItemColEnter and needs the columns above.
    Conclui();
}

TfrmItensDespesaComunicado30::~TfrmItensDespesaComunicado30() = default;

// The same zeros for every item, so the item code goes unused.
void TfrmItensDespesaComunicado30::ZeraValores(TDataSet& itens, int)
{
    for (const QString& campo : {kVA, kVD, kPA, kPD})
        itens.FieldByName(campo).SetAsFloat(0);
}

// Only item 5 has closed cells, its two percentage columns: item 5 in column 3 gives true, item 5
// in column 1 or item 6 in column 3 gives false.
bool TfrmItensDespesaComunicado30::CelulaFechada(int item, int coluna) const
{
    return item == 5 && ColunaPercentual(coluna);
}

// In browse state the screen rules run first and a refusal leaves the window open. A non-empty set
// is then put in edit mode, so GravaItens posts the current row before applying. In edit or insert
// state the rules are skipped and GravaItens posts the pending row.
void TfrmItensDespesaComunicado30::btnConfirmaClick(QObject*)
{
    TClientDataSet* cds = dmKWS->cdsItemDespReaj;
    if (cds->State() == TDataSetState::dsBrowse) {
        if (!ValidaValoresTela())
            return;
        if (!cds->IsEmpty())
            cds->Edit();
    }
    GravaItens();
}

// Walks every row and notes which rules any row breaks. Only the first broken rule in array order
// is shown, and focus goes back to the grid. Example: one row with VA 100 and PA 10 breaks rule 0,
// and another row with VA 10 and VD 0 breaks rule 1; only the rule 0 message appears. With no rule
// broken, the check passes when some row has a complete positive before/after pair.
bool TfrmItensDespesaComunicado30::ValidaValoresTela()
{
    struct Regra {
        bool ocorre = false;
        QString mensagem;
    };
    Regra regras[7] = {
        {false, QStringLiteral("As colunas de Valores e Percentuais (%) não podem ser \rpreenchidas ao mesmo tempo "
                               "para um mesmo item de cobertura.")},
        {false, QStringLiteral("Valor Apos a Alteração de Franquia/Co-participação não pode\rser igual a zero quando "
                               "o Valor Antes da Alteração está preenchido.")},
        {false, QStringLiteral("Valor Antes da Alteração de Franquia/Co-participação não pode\rser igual a zero "
                               "quando o Valor Após a Alteração está preenchido.")},
        {false, QStringLiteral("Percentual Após a Alteração de Franquia/Co-participação\rnão pode ser igual a zero "
                               "quando o Percentual Antes da\rAlteração está preenchido.")},
        {false, QStringLiteral("Percentual Antes da Alteração de Franquia/Co-participação\rnão pode ser igual a zero "
                               "quando o Percentual Após a    \rAlteração está preenchido.")},
        {false, QStringLiteral("Observação só pode ser preenchida quando Valores \rou Percentuais(%) foram "
                               "informados")},
        {false, QStringLiteral("Observação deve ser preenchida quando Valores\rou Percentuais(%) forem informados.")},
    };
    bool preenchido = false, vazio = false;
    TClientDataSet* cds = dmKWS->cdsItemDespReaj;
    for (cds->First(); !cds->Eof(); cds->Next()) {
        const double VA = cds->FieldByName(kVA).AsFloat(), VD = cds->FieldByName(kVD).AsFloat();
        const double PA = cds->FieldByName(kPA).AsFloat(), PD = cds->FieldByName(kPD).AsFloat();
        const bool obs = !cds->FieldByName(kObs).AsString().trimmed().isEmpty();
        // A row with all four numbers at zero is one nobody filled in.
        const bool zeros = VA == 0 && VD == 0 && PA == 0 && PD == 0;
        // Rule 0: a value and a percentage given for the same moment, e.g. VA 100 together with PA
        // 10.
        regras[0].ocorre |= (VA != 0 && PA != 0) || (VD != 0 && PD != 0);
        // Rules 1 to 4 pair the before and after of one kind: one of them above zero while the
        // other is zero.
        regras[1].ocorre |= VA > 0 && VD == 0;
        regras[2].ocorre |= VA == 0 && VD > 0;
        regras[3].ocorre |= PA > 0 && PD == 0;
        regras[4].ocorre |= PA == 0 && PD > 0;
        // Rules 5 and 6 tie the observation to the numbers: no observation without numbers, and an
        // observation required as soon as both numbers of a pair are given.
        regras[5].ocorre |= zeros && obs;
        regras[6].ocorre |= ((VA != 0 && VD != 0) || (PA != 0 && PD != 0)) && !obs;
        // preenchido: some row has a complete positive pair. vazio: some row is untouched and has
        // no observation.
        preenchido |= (VA > 0 && VD > 0) || (PA > 0 && PD > 0);
        vazio |= zeros && !obs;
    }
    for (const Regra& r : regras)
        if (r.ocorre) {
            MessageDlg(r.mensagem, mtWarning, {mbOK});
            gdItem->setFocus();
            return false;
        }
    // One complete row is enough to accept, even when other rows are left at zero.
    if (preenchido)
        return true;
    if (vazio) {
        MessageDlg(QStringLiteral("As  informações preenchidas  para este contrato estão incompletas\rQuando houver "
                                  "Alteração  de  Franquia/Co-participação  deve  ser \r preenchido o quadro com os "
                                  "valores de franquia e co-participação\r que foram  efetivamente aplicados."),
                   mtError, {mbOK});
        return true;
    }
    return false;
}

bool TfrmItensDespesaComunicado30::ValidaExameTerapia()
{
    // The current item table has no group items under "Exames Complementares"
    // and "Terapias": nothing can be given twice.
    return true;
}

// The base first turns editing on or off for the entered column. The hint is then rebuilt from the
// selected field's name and shown only when there is text, so the item column shows none.
void TfrmItensDespesaComunicado30::gdItemColEnter(QObject*)
{
    TfrmItensDespesaComunicadoBase::gdItemColEnter(gdItem);
    gdItem->SetHint(QString());
    TField* campo = gdItem->SelectedField();
    const QString nome = campo ? campo->FieldName() : QString();
    QString dica;
    if (nome == kVA)
        dica = QStringLiteral("Deve ser preenchido com o valor anterior a alteração da franquia/co-participação");
    else if (nome == kVD)
        dica = QStringLiteral("Deve ser preenchido com o valor posterior a alteração da franquia/co-participação");
    else if (nome == kPA)
        dica = QStringLiteral("Deve ser preenchido com o percentual anterior a alteração da franquia/co-participação");
    else if (nome == kPD)
        dica =
            QStringLiteral("Deve ser preenchido com o percentual posterior a alteração da franquia/co-participação");
    else if (nome == kObs)
        dica = QStringLiteral("Campo de preenchimento obrigatório com a fundamentação técnica  \rda metodologia da "
                              "alteração de franquia/co-participação e demais\rinformações que julgar necessário.");
    gdItem->SetHint(dica);
    gdItem->SetShowHint(!dica.isEmpty());
}

// Clearing the hint on leaving a column keeps the previous column's text from showing over the
// next one; the viewport is then repainted.
void TfrmItensDespesaComunicado30::gdItemColExit(QObject*)
{
    gdItem->SetHint(QString());
    gdItem->SetShowHint(false);
    gdItem->viewport()->update();
}

// Item 5's percentage cells get the grey background and a font of the same colour, so any number
// there cannot be seen, matching the cells CelulaFechada closes.
void TfrmItensDespesaComunicado30::gdItemGetCellParams(QObject*, TField* Field, TCellFont& AFont, QColor& Background,
                                                       bool)
{
    if (Field && ItemAtual() == 5 && (Field->FieldName() == kPA || Field->FieldName() == kPD)) {
        Background = TCtlDBGrid::ColorFromTColor(kCinza);
        AFont.Color = Background;
    }
}

// The item rows are opened before the window exists, so its FormShow finds them and creates zero
// rows only when the set is empty.
void MostraItensDespesa(const QString& codigoOperadora, int seqPlano, int seqReajuste, int seqComunicado,
                        double percentualContrato, QWidget* parent)
{
    dmKWS->AbreItensDespReaj(codigoOperadora, DataComunicado, seqComunicado, seqPlano, seqReajuste);
    // A string comparison, character by character: "3.1.0" passes and "2.9.9" does not.
    if (VersaoComunicado >= QLatin1String("3.0.0")) {
        TfrmItensDespesaComunicado30 janela(parent);
        // The sequence numbers must be set before ShowModal, because FormShow writes them into the
        // rows it creates.
        janela.SetSeqPlano(seqPlano);
        janela.SetSeqReajuste(seqReajuste);
        janela.SetSeqComunicado(seqComunicado);
        janela.SetPercentualContrato(percentualContrato);
        janela.ShowModal();
    } else {
        TfrmItensDespesaComunicado janela(parent);
        janela.SetSeqPlano(seqPlano);
        janela.SetSeqReajuste(seqReajuste);
        janela.SetSeqComunicado(seqComunicado);
        janela.SetPercentualContrato(percentualContrato);
        janela.ShowModal();
    }
}
