#include "entry/ItensDespesaComunicado.h"

#include "app/udmKWS.h"
#include "entry/EditaObservacao.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/ui/Application.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const int kCinza = 14869218;  // $E2E2E2

const QString kCodigo = QStringLiteral("CD_ITEM_DESP_ASST");
const QString kItem = QStringLiteral("DE_ITEM_DESP_ASST");
const QString kValor = QStringLiteral("VL_FRANQUIA_ITEM");
const QString kPerc = QStringLiteral("PC_FRANQUIA_ITEM");
const QString kObs = QStringLiteral("TX_OBSERVACAO");

bool ColunaValor(int coluna)
{
    return coluna == 1 || coluna == 2;
}

// Something given on the current item row.
bool Informado(TDataSet& ds)
{
    return ds.FieldByName(kValor).AsFloat() != 0 || ds.FieldByName(kPerc).AsFloat() != 0;
}

}  // namespace

TfrmItensDespesaComunicado::TfrmItensDespesaComunicado(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("frmItensDespesaComunicado"));
    SetCaption(QStringLiteral("Fator Moderador"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    SetPosition(poScreenCenter);
    resize(640, 480);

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
    TColumn& valor = gdItem->AddColumn(kValor, QStringLiteral("Valor"));
    valor.TitleAlignment = Qt::AlignHCenter;
    valor.Width = 90;
    TColumn& perc = gdItem->AddColumn(kPerc, QStringLiteral("%"));
    perc.TitleAlignment = Qt::AlignHCenter;
    perc.Width = 70;
    TColumn& obs = gdItem->AddColumn(kObs, QStringLiteral("Observação"));
    obs.ButtonStyle = TColumnButtonStyle::cbsEllipsis;
    obs.Width = 180;
    gdItem->SetDataSource(dsItemDespReaj);
    // Older communications are only looked at.
    gdItem->setEnabled(false);
    layout->addWidget(gdItem, 1);

    pnlBotoes = new QWidget(this);
    pnlBotoes->setObjectName(QStringLiteral("pnlBotoes"));
    auto* painel = new QHBoxLayout(pnlBotoes);
    auto* textos = new QVBoxLayout;
    Label1 = new QLabel(QStringLiteral("Quando os valores ou percentuais forem iguais para os exames ou terapias do "
                                       "grupo 1 e do grupo 2, informe-os uma única vez no item \"Exames "
                                       "Complementares\" e/ou \"Terapias\", deixando os itens dos grupos em branco."),
                        pnlBotoes);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    textos->addWidget(Label1);
    painel->addLayout(textos, 1);
    btnConfirma = new QPushButton(QStringLiteral("&Confirmar"), pnlBotoes);
    btnConfirma->setObjectName(QStringLiteral("btnConfirma"));
    btnConfirma->setToolTip(QStringLiteral("Confirma"));
    btnConfirma->setAutoDefault(false);
    btnConfirma->setVisible(false);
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
    SetActiveControl(btnCancela);
    DoCreate();
}

TfrmItensDespesaComunicado::~TfrmItensDespesaComunicado()
{
    DoDestroy();
    if (transacao_ && dmKWS && dmKWS->adoconKWS->InTransaction()) {
        dmKWS->cdsItemDespReaj->Cancel();
        dmKWS->cdsItemDespReaj->CancelUpdates();
        dmKWS->adoconKWS->RollbackTrans();
    }
}

void TfrmItensDespesaComunicado::FormCreate()
{
    gdItem->SetSelectedIndex(0);
    gdItemColEnter(gdItem);
}

void TfrmItensDespesaComunicado::FormShow()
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
            const int codigo = tipos->FieldByName(kCodigo).AsInteger();
            if (!tipos->FieldByName(QStringLiteral("ID_TOTL_DESP")).AsBoolean() || codigo == 1)
                continue;
            cds->Append();
            cds->FieldByName(QStringLiteral("NR_REGS_OPER")).SetAsString(operadora);
            cds->FieldByName(QStringLiteral("DT_INIC_VIGN")).SetAsDateTime(DataComunicado);
            cds->FieldByName(QStringLiteral("SEQ_COMUNICADO")).SetAsInteger(seqComunicado_);
            cds->FieldByName(QStringLiteral("SEQ_PLANO")).SetAsInteger(seqPlano_);
            cds->FieldByName(QStringLiteral("SEQ_REAJUSTE")).SetAsInteger(seqReajuste_);
            cds->FieldByName(kCodigo).SetAsInteger(codigo);
            cds->FieldByName(kItem).SetAsString(tipos->FieldByName(kItem).AsString());
            cds->FieldByName(kObs).SetAsString(QString());
            if (!Cabecalho(codigo)) {
                cds->FieldByName(kValor).SetAsFloat(0);
                cds->FieldByName(kPerc).SetAsFloat(0);
            }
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

void TfrmItensDespesaComunicado::FormClose(TCloseAction&)
{
    if (!transacao_)
        return;
    transacao_ = false;
    dmKWS->cdsItemDespReaj->Cancel();
    dmKWS->cdsItemDespReaj->CancelUpdates();
    if (dmKWS->adoconKWS->InTransaction())
        dmKWS->adoconKWS->RollbackTrans();
}

void TfrmItensDespesaComunicado::btnConfirmaClick(QObject*)
{
    TClientDataSet* cds = dmKWS->cdsItemDespReaj;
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

bool TfrmItensDespesaComunicado::ValidaExameTerapia()
{
    TClientDataSet* cds = dmKWS->cdsItemDespReaj;
    bool exames = false, gruposExames = false, terapias = false, gruposTerapias = false;
    for (cds->First(); !cds->Eof(); cds->Next()) {
        if (!Informado(*cds))
            continue;
        switch (cds->FieldByName(kCodigo).AsInteger()) {
        case 3: exames = true; break;
        case 4: terapias = true; break;
        case 9:
        case 10: gruposExames = true; break;
        case 11:
        case 12: gruposTerapias = true; break;
        default: break;
        }
    }
    auto recusa = [&](int consolidado, const QString& texto) {
        MessageDlg(texto, mtWarning, {mbOK});
        gdItem->setFocus();
        cds->Locate(kCodigo, consolidado);
        return false;
    };
    if (exames && gruposExames)
        return recusa(3, QStringLiteral("Não  poderá  ser informado o consolidado\r\"Exames Complementares\" "
                                        "juntamente com as informações\rdos grupos 1 e 2 de exames, conforme a\r"
                                        "observação abaixo."));
    if (terapias && gruposTerapias)
        return recusa(4, QStringLiteral("Não  poderá  ser informado o consolidado\r\"Terapias\" juntamente com as "
                                        "informações\rdos grupos 1 e 2 de terapias, conforme a observação abaixo."));
    return true;
}

int TfrmItensDespesaComunicado::ItemAtual() const
{
    TClientDataSet* cds = dmKWS ? dmKWS->cdsItemDespReaj : nullptr;
    if (!cds || !cds->Active())
        return 0;
    return cds->FieldByName(kCodigo).AsInteger();
}

void TfrmItensDespesaComunicado::gdItemEditButtonClick(QObject*)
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

void TfrmItensDespesaComunicado::gdItemKeyPress(QObject*, QChar& Key)
{
    const int coluna = gdItem->SelectedIndex();
    const int item = ItemAtual();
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
    if (item == 5 && coluna == 2)
        Key = QChar();
    if (Cabecalho(item) && coluna >= 1 && coluna <= 3)
        Key = QChar();
    if (ColunaValor(coluna) && !Key.isNull()) {
        const ushort c = Key.unicode();
        const bool passa = c == 8 || c == 7 || c == 13 || Key == QLatin1Char(',') || (c >= '0' && c <= '9');
        if (!passa)
            Key = QChar();
    }
}

void TfrmItensDespesaComunicado::AjustaEdicao()
{
    const int coluna = gdItem->SelectedIndex();
    const int item = ItemAtual();
    TDBGridOptions opcoes = gdItem->Options();
    if (coluna == 0 || (item == 5 && coluna == 2) || (Cabecalho(item) && coluna >= 1 && coluna <= 3))
        opcoes &= ~unsigned(dgEditing);
    else
        opcoes |= dgEditing;
    gdItem->SetOptions(opcoes);
}

void TfrmItensDespesaComunicado::gdItemCellClick(TColumn&)
{
    AjustaEdicao();
}

void TfrmItensDespesaComunicado::gdItemColEnter(QObject*)
{
    AjustaEdicao();
}

void TfrmItensDespesaComunicado::gdItemGetCellParams(QObject*, TField* Field, TCellFont& AFont, QColor& Background,
                                                     bool)
{
    if (!Field)
        return;
    const QColor cinza = TCtlDBGrid::ColorFromTColor(kCinza);
    const QString nome = Field->FieldName();
    const int item = ItemAtual();
    if (item == 5 && nome == kPerc) {
        Background = cinza;
        AFont.Color = cinza;
    }
    if (Cabecalho(item)) {
        if (nome == kItem) {
            Background = cinza;
            AFont.Font.setBold(true);
        } else if (nome == kValor || nome == kPerc || nome == kObs) {
            Background = cinza;
            AFont.Color = cinza;
        }
    }
}

void TfrmItensDespesaComunicado::gdItemGetCellProps(QObject*, TField* Field, TCellFont& AFont, QColor& Background)
{
    // Never called while OnGetCellParams is set; the same rules.
    gdItemGetCellParams(gdItem, Field, AFont, Background, false);
}
