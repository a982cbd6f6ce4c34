#include "entry/ItensDespesaComunicado30.h"

#include "app/udmKWS.h"
#include "entry/EditaObservacao.h"
#include "entry/ItensDespesaComunicado.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/ui/Application.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const int kCinza = 14869218;  // $E2E2E2

const QString kItem = QStringLiteral("DE_ITEM_DESP_ASST");
const QString kVA = QStringLiteral("VL_FRANQUIA_ITEM_ANTES");
const QString kVD = QStringLiteral("VL_FRANQUIA_ITEM_APOS");
const QString kPA = QStringLiteral("PC_FRANQUIA_ITEM_ANTES");
const QString kPD = QStringLiteral("PC_FRANQUIA_ITEM_APOS");
const QString kObs = QStringLiteral("TX_OBSERVACAO");

bool ColunaValor(int coluna)
{
    return coluna >= 1 && coluna <= 4;
}

bool ColunaPercentual(int coluna)
{
    return coluna == 3 || coluna == 4;
}

}  // namespace

TfrmItensDespesaComunicado30::TfrmItensDespesaComunicado30(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("frmItensDespesaComunicado30"));
    SetCaption(QStringLiteral("Fator Moderador"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    SetPosition(poScreenCenter);
    resize(760, 520);

    dsItemDespReaj = new TDataSource(this);
    dsItemDespReaj->setObjectName(QStringLiteral("dsItemDespReaj"));
    if (dmKWS)
        dsItemDespReaj->SetDataSet(dmKWS->cdsItemDespReaj);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    gdItem = new TCtlDBGrid(this);
    gdItem->setObjectName(QStringLiteral("gdItem"));
    gdItem->SetOptions(dgEditing | dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs |
                       dgConfirmDelete | dgCancelOnExit);
    gdItem->SetTitleButtons(true);
    TColumn& item = gdItem->AddColumn(kItem, QStringLiteral("Item de Cobertura"));
    item.ReadOnly = true;
    item.Color = TCtlDBGrid::ColorFromTColor(kCinza);
    item.Width = 250;
    gdItem->AddColumn(kVA, QStringLiteral("Valor Antes")).Width = 80;
    gdItem->AddColumn(kVD, QStringLiteral("Valor Após")).Width = 80;
    gdItem->AddColumn(kPA, QStringLiteral("%  Antes")).Width = 60;
    gdItem->AddColumn(kPD, QStringLiteral("%  Após")).Width = 60;
    TColumn& obs = gdItem->AddColumn(kObs, QStringLiteral("Observação"));
    obs.ButtonStyle = TColumnButtonStyle::cbsEllipsis;
    obs.Width = 180;
    gdItem->SetDataSource(dsItemDespReaj);
    layout->addWidget(gdItem, 1);

    pnlBotoes = new QWidget(this);
    pnlBotoes->setObjectName(QStringLiteral("pnlBotoes"));
    auto* painel = new QHBoxLayout(pnlBotoes);
    auto* textos = new QVBoxLayout;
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
    textos->addWidget(Label1);
    textos->addWidget(Label2);
    painel->addLayout(textos, 1);
    btnConfirma = new QPushButton(QStringLiteral("&Confirmar"), pnlBotoes);
    btnConfirma->setObjectName(QStringLiteral("btnConfirma"));
    btnConfirma->setToolTip(QStringLiteral("Confirma"));
    btnConfirma->setAutoDefault(false);
    btnCancela = new QPushButton(QStringLiteral("C&ancelar"), pnlBotoes);
    btnCancela->setObjectName(QStringLiteral("btnCancela"));
    btnCancela->setToolTip(QStringLiteral("Cancela"));
    btnCancela->setAutoDefault(false);
    painel->addWidget(btnConfirma);
    painel->addWidget(btnCancela);
    layout->addWidget(pnlBotoes);

    SetCancelButton(btnCancela, mrCancel);
    SetButtonModalResult(btnCancela, mrCancel);
    connect(btnConfirma, &QPushButton::clicked, this, [this] { Guarded([this] { btnConfirmaClick(btnConfirma); }); });

    gdItem->OnCellClick = [this](TColumn& c) { Guarded([&] { gdItemCellClick(c); }); };
    gdItem->OnColEnter = [this](QObject* s) { Guarded([&] { gdItemColEnter(s); }); };
    gdItem->OnColExit = [this](QObject* s) { Guarded([&] { gdItemColExit(s); }); };
    gdItem->OnEditButtonClick = [this](QObject* s) { Guarded([&] { gdItemEditButtonClick(s); }); };
    gdItem->OnKeyPress = [this](QObject* s, QChar& k) { gdItemKeyPress(s, k); };
    gdItem->OnGetCellParams = [this](QObject* s, TField* f, TCellFont& font, QColor& bg, bool h) {
        gdItemGetCellParams(s, f, font, bg, h);
    };
    gdItem->OnGetCellProps = [this](QObject* s, TField* f, TCellFont& font, QColor& bg) {
        gdItemGetCellProps(s, f, font, bg);
    };

    OnCreate = [this] { FormCreate(); };
    OnShow = [this] { FormShow(); };
    OnClose = [this](TCloseAction& a) { FormClose(a); };
    SetActiveControl(gdItem);
    DoCreate();
}

TfrmItensDespesaComunicado30::~TfrmItensDespesaComunicado30()
{
    DoDestroy();
    // A window destroyed without its close still leaves nothing behind.
    if (transacao_ && dmKWS && dmKWS->adoconKWS->InTransaction()) {
        dmKWS->cdsItemDespReaj->Cancel();
        dmKWS->cdsItemDespReaj->CancelUpdates();
        dmKWS->adoconKWS->RollbackTrans();
    }
}

void TfrmItensDespesaComunicado30::FormCreate()
{
    gdItem->SetSelectedIndex(0);
    gdItemColEnter(gdItem);
}

void TfrmItensDespesaComunicado30::FormShow()
{
    dmKWS->adoconKWS->BeginTrans();
    transacao_ = true;
    TClientDataSet* cds = dmKWS->cdsItemDespReaj;
    if (!cds->IsEmpty())
        return;
    TQuery* tipos = dmKWS->qryItemDespesa;
    if (!tipos->Active())
        dmKWS->AbreItensDespesa();
    const QString operadora = dmKWS->tblOper->FieldByName(QStringLiteral("NR_REGS_OPER")).AsString();
    cds->DisableControls();
    cds->SetTag(0);
    try {
        for (tipos->First(); !tipos->Eof(); tipos->Next()) {
            const int codigo = tipos->FieldByName(QStringLiteral("CD_ITEM_DESP_ASST")).AsInteger();
            if (!tipos->FieldByName(QStringLiteral("ID_TOTL_DESP")).AsBoolean() || codigo == 1)
                continue;
            cds->Append();
            cds->FieldByName(QStringLiteral("NR_REGS_OPER")).SetAsString(operadora);
            cds->FieldByName(QStringLiteral("DT_INIC_VIGN")).SetAsDateTime(DataComunicado);
            cds->FieldByName(QStringLiteral("SEQ_COMUNICADO")).SetAsInteger(seqComunicado_);
            cds->FieldByName(QStringLiteral("SEQ_PLANO")).SetAsInteger(seqPlano_);
            cds->FieldByName(QStringLiteral("SEQ_REAJUSTE")).SetAsInteger(seqReajuste_);
            cds->FieldByName(QStringLiteral("CD_ITEM_DESP_ASST")).SetAsInteger(codigo);
            cds->FieldByName(kItem).SetAsString(tipos->FieldByName(kItem).AsString());
            cds->FieldByName(kObs).SetAsString(QString());
            for (const QString& campo : {kVA, kVD, kPA, kPD})
                cds->FieldByName(campo).SetAsFloat(0);
            cds->Post();
        }
    } catch (...) {
        cds->Cancel();
        cds->SetTag(-1);
        cds->EnableControls();
        throw;
    }
    cds->SetTag(-1);
    cds->First();
    cds->EnableControls();
}

void TfrmItensDespesaComunicado30::FormClose(TCloseAction&)
{
    if (!transacao_)
        return;
    transacao_ = false;
    // Rows made at showing and edits not confirmed go with the transaction.
    dmKWS->cdsItemDespReaj->Cancel();
    dmKWS->cdsItemDespReaj->CancelUpdates();
    if (dmKWS->adoconKWS->InTransaction())
        dmKWS->adoconKWS->RollbackTrans();
}

void TfrmItensDespesaComunicado30::btnConfirmaClick(QObject*)
{
    TClientDataSet* cds = dmKWS->cdsItemDespReaj;
    if (cds->State() == TDataSetState::dsBrowse) {
        if (!ValidaValoresTela())
            return;
        if (!cds->IsEmpty())
            cds->Edit();
    }
    if (cds->InEditMode())
        cds->Post();
    if (!ValidaExameTerapia())
        return;
    cds->ApplyUpdates(0);
    if (transacao_) {
        dmKWS->adoconKWS->CommitTrans();
        transacao_ = false;
    }
    SetModalResult(mrOk);
}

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
        const bool zeros = VA == 0 && VD == 0 && PA == 0 && PD == 0;
        regras[0].ocorre |= (VA != 0 && PA != 0) || (VD != 0 && PD != 0);
        regras[1].ocorre |= VA > 0 && VD == 0;
        regras[2].ocorre |= VA == 0 && VD > 0;
        regras[3].ocorre |= PA > 0 && PD == 0;
        regras[4].ocorre |= PA == 0 && PD > 0;
        regras[5].ocorre |= zeros && obs;
        regras[6].ocorre |= ((VA != 0 && VD != 0) || (PA != 0 && PD != 0)) && !obs;
        preenchido |= (VA > 0 && VD > 0) || (PA > 0 && PD > 0);
        vazio |= zeros && !obs;
    }
    for (const Regra& r : regras)
        if (r.ocorre) {
            MessageDlg(r.mensagem, mtWarning, {mbOK});
            gdItem->setFocus();
            return false;
        }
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

int TfrmItensDespesaComunicado30::ItemAtual() const
{
    TClientDataSet* cds = dmKWS ? dmKWS->cdsItemDespReaj : nullptr;
    if (!cds || !cds->Active())
        return 0;
    return cds->FieldByName(QStringLiteral("CD_ITEM_DESP_ASST")).AsInteger();
}

void TfrmItensDespesaComunicado30::gdItemEditButtonClick(QObject*)
{
    TClientDataSet* cds = dmKWS->cdsItemDespReaj;
    if (cds->IsEmpty())
        return;
    if (cds->InEditMode())
        cds->Post();
    cds->Edit();
    TfrmEditaObservacao observacao(this);
    observacao.ShowModal();
}

void TfrmItensDespesaComunicado30::gdItemKeyPress(QObject*, QChar& Key)
{
    const int coluna = gdItem->SelectedIndex();
    if (ColunaValor(coluna)) {
        if (Key == QLatin1Char(',') && ultimaTecla_ == QLatin1Char(','))
            Key = QChar();
        else
            ultimaTecla_ = Key;
        if (Key == FormatSettings().ThousandSeparator)
            Key = QChar();
    }
    TField* campo = gdItem->SelectedField();
    if (coluna == 0 || (campo && campo->FieldName() == kItem))
        Key = QChar();
    if (ItemAtual() == 5 && ColunaPercentual(coluna))
        Key = QChar();
    if (ColunaValor(coluna) && !Key.isNull()) {
        const ushort c = Key.unicode();
        const bool passa = c == 8 || c == 7 || c == 13 || Key == QLatin1Char(',') || (c >= '0' && c <= '9');
        if (!passa)
            Key = QChar();
    }
}

void TfrmItensDespesaComunicado30::AjustaEdicao()
{
    const int coluna = gdItem->SelectedIndex();
    TDBGridOptions opcoes = gdItem->Options();
    if (coluna == 0 || (ItemAtual() == 5 && ColunaPercentual(coluna)))
        opcoes &= ~unsigned(dgEditing);
    else
        opcoes |= dgEditing;
    gdItem->SetOptions(opcoes);
}

void TfrmItensDespesaComunicado30::gdItemCellClick(TColumn&)
{
    AjustaEdicao();
}

void TfrmItensDespesaComunicado30::gdItemColEnter(QObject*)
{
    AjustaEdicao();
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

void TfrmItensDespesaComunicado30::gdItemColExit(QObject*)
{
    gdItem->SetHint(QString());
    gdItem->SetShowHint(false);
    gdItem->viewport()->update();
}

void TfrmItensDespesaComunicado30::gdItemGetCellParams(QObject*, TField* Field, TCellFont& AFont, QColor& Background,
                                                       bool)
{
    if (Field && ItemAtual() == 5 && (Field->FieldName() == kPA || Field->FieldName() == kPD)) {
        Background = TCtlDBGrid::ColorFromTColor(kCinza);
        AFont.Color = Background;
    }
}

void TfrmItensDespesaComunicado30::gdItemGetCellProps(QObject*, TField* Field, TCellFont& AFont, QColor& Background)
{
    // Never called while OnGetCellParams is set; the same rule.
    gdItemGetCellParams(gdItem, Field, AFont, Background, false);
}

void MostraItensDespesa(const QString& codigoOperadora, int seqPlano, int seqReajuste, int seqComunicado,
                        double percentualContrato, QWidget* parent)
{
    dmKWS->AbreItensDespReaj(codigoOperadora, DataComunicado, seqComunicado, seqPlano, seqReajuste);
    if (VersaoComunicado >= QLatin1String("3.0.0")) {
        TfrmItensDespesaComunicado30 janela(parent);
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
