/*
 * Prints the conference report of a stored adjustment communication. The constructor places a date
 * combo and a sequence combo, both driven by TEscolhaComunicado, a three-way layout choice and
 * three buttons. On showing, the chosen layout becomes the data module's print order and the
 * current operator's dates are loaded; picking a date enables printing and loads that date's
 * sequences. A print or preview opens the window's own communication query, then the plan x
 * adjustment rows in layout order, and hands both to the report of the chosen layout. Hiding or
 * destroying the window clears the print order again.
 */
#include "import_validation/ImprimeReajuste.h"

#include "app/EscolhaComunicado.h"
#include "app/Utilitarios.h"
#include "app/udmKWS.h"
#include "import_validation/RelReajusteContrato.h"
#include "import_validation/RelReajusteGeral.h"
#include "import_validation/RelReajustePlano.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/report/ReportLabel.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/BorderIcons.h"
#include "platform/ui/Botao.h"
#include "platform/ui/Dialogs.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>
#include <memory>

namespace {

// Stored in VersaoComunicado by FormCreate and shown on the by-plan report; the other two layouts
// show the application's version instead.
const QString kVersaoPrograma = QStringLiteral("3.1.5");

}  // namespace

TfrmImprimeReajuste::TfrmImprimeReajuste(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("frmImprimeReajuste"));
    SetCaption(QStringLiteral("Imprime Relatório de Comunicado de Reajuste"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The size is fixed because every child below is placed by absolute coordinates, the lowest
    // buttons ending at y 203 inside the 214 height.
    setFixedSize(LarguraParaLegenda(*this, 352), 214);
    SetPosition(poScreenCenter);

    // CriaCombo returns the combo and writes its caption label through the last argument, so
    // Label2 already exists on the next line.
    dblComboPeriodo = TEscolhaComunicado::CriaCombo(this, "dblComboPeriodo",
                                                    QStringLiteral("Selecione a data do comunicado"),
                                                    QRect(8, 26, 220, 22), QStringLiteral("Data"),
                                                    QRect(8, 8, 150, 16), &Label2);
    Label2->setObjectName(QStringLiteral("Label2"));
    cbSequencia = TEscolhaComunicado::CriaCombo(this, "cbSequencia", QStringLiteral("Selecione a seqüência"),
                                                QRect(244, 26, 80, 22), QStringLiteral("Comunicado Nº"),
                                                QRect(244, 8, 100, 16), &Label5);
    Label5->setObjectName(QStringLiteral("Label5"));
    // Sequence numbers typed here are limited to four characters.
    cbSequencia->setProperty("MaxLength", 4);
    // Transmitted communications are printed too.
    escolha_ = std::make_unique<TEscolhaComunicado>(dblComboPeriodo, cbSequencia, TEscolhaComunicado::dtTodas);

    rgopcao = new QGroupBox(QStringLiteral(" Opções de Relatório "), this);
    rgopcao->setObjectName(QStringLiteral("rgopcao"));
    rgopcao->setGeometry(8, 58, 336, 104);
    opcoes_ = new QButtonGroup(this);
    const QString textos[] = {QStringLiteral("Por Plano"), QStringLiteral("Por Contrato ou Apólice"),
                              QStringLiteral("Geral")};
    // The button ids 0, 1 and 2 are the values ItemIndex returns and CriaRelatorio switches on.
    for (int i = 0; i < 3; ++i) {
        auto* rb = new QRadioButton(textos[i], rgopcao);
        rb->setObjectName(QStringLiteral("rgopcao%1").arg(i));
        rb->setGeometry(12, 22 + 26 * i, 300, 20);
        opcoes_->addButton(rb, i);
    }
    // By plan starts checked, so checkedId is never -1 when the window first shows.
    opcoes_->button(0)->setChecked(true);

    btnImprime = CriaBotao(this, "btnImprime", QStringLiteral("&Imprimir"), QStringLiteral("Imprimir relatório"),
                           QRect(8, 176, 104, 27));
    btnPreview = CriaBotao(this, "btnPreview", QStringLiteral("&Visualizar"),
                           QStringLiteral("Visualizar impressão do relatório"), QRect(124, 176, 104, 27));
    btnCancela = CriaBotao(this, "btnCancela", QStringLiteral("&Cancelar"), QStringLiteral("Cancelar"),
                           QRect(240, 176, 104, 27));
    // Printing waits for a date the user has picked; the preview shows the one offered.
    btnImprime->setEnabled(false);
    // btnCancela answers Esc with no modal result; the window closes through btnCancelaClick.
    SetCancelButton(btnCancela, mrNone);

    // A chosen date first enables printing and then loads its sequences, in that order.
    connect(dblComboPeriodo, &QComboBox::activated, this, [this] {
        Guarded([this] {
            dblComboPeriodoClick(dblComboPeriodo);
            dblComboPeriodoCloseUp(dblComboPeriodo);
        });
    });
    connect(opcoes_, &QButtonGroup::idClicked, this, [this] { Guarded([this] { rgopcaoClick(rgopcao); }); });
    connect(btnImprime, &QPushButton::clicked, this, [this] { Guarded([this] { btnImprimeClick(btnImprime); }); });
    connect(btnPreview, &QPushButton::clicked, this, [this] { Guarded([this] { btnImprimeClick(btnPreview); }); });
    connect(btnCancela, &QPushButton::clicked, this, [this] { Guarded([this] { btnCancelaClick(btnCancela); }); });

    // Set before DoCreate so FormCreate runs during creation and VersaoComunicado holds the
    // version from the start.
    OnCreate = [this] { FormCreate(this); };
    OnShow = [this] { Guarded([this] { FormShow(this); }); };
    SetActiveControl(dblComboPeriodo);
    DoCreate();
}

TfrmImprimeReajuste::~TfrmImprimeReajuste()
{
    DoDestroy();
    // The print order set while the window was shown is not left behind in the data module.
    if (dmKWS)
        dmKWS->LimpaOrdemImpressao();
}

void TfrmImprimeReajuste::hideEvent(QHideEvent* e)
{
    // Once hidden, the layout here no longer decides the order in which the data module opens the
    // join.
    if (dmKWS)
        dmKWS->LimpaOrdemImpressao();
    TForm::hideEvent(e);
}

int TfrmImprimeReajuste::ItemIndex() const
{
    // -1 only when no button is checked, which the constructor rules out.
    return opcoes_->checkedId();
}

void TfrmImprimeReajuste::SetItemIndex(int index)
{
    // An id with no button leaves the current choice as it was.
    if (QAbstractButton* b = opcoes_->button(index))
        b->setChecked(true);
    // Only a shown window sets the order; a hidden one gets it from FormShow when shown.
    if (dmKWS && isVisible())
        dmKWS->SetOrdemImpressao(ItemIndex());
}

TDateTime TfrmImprimeReajuste::KeyValue() const
{
    return escolha_->KeyValue();
}

void TfrmImprimeReajuste::SetKeyValue(TDateTime data)
{
    escolha_->SetKeyValue(data);
}

QString TfrmImprimeReajuste::CodigoOperadora() const
{
    return CodigoOperadoraAtual();
}

void TfrmImprimeReajuste::FormCreate(QObject*)
{
    VersaoComunicado = kVersaoPrograma;
}

void TfrmImprimeReajuste::FormShow(QObject*)
{
    // The order is set before the dates load, so everything opened afterwards follows the layout.
    if (dmKWS)
        dmKWS->SetOrdemImpressao(ItemIndex());
    escolha_->CarregaDatas(CodigoOperadora());
}

void TfrmImprimeReajuste::dblComboPeriodoClick(QObject*)
{
    // Enabling happens on the user's pick, never on the date offered at showing.
    btnImprime->setEnabled(true);
}

void TfrmImprimeReajuste::dblComboPeriodoCloseUp(QObject*)
{
    escolha_->CarregaSequencias();
}

void TfrmImprimeReajuste::rgopcaoClick(QObject*)
{
    if (dmKWS && isVisible())
        dmKWS->SetOrdemImpressao(ItemIndex());
}

void TfrmImprimeReajuste::btnImprimeClick(QObject* Sender)
{
    if (!dmKWS)
        return;
    const QString codigo = CodigoOperadora();
    const TDateTime data = KeyValue();
    int sequencia = 0;
    // Without a date and a sequence there is no communication to print.
    const bool escolhido = dblComboPeriodo->currentIndex() >= 0 &&
                           TryStrToInt(cbSequencia->currentText().trimmed(), sequencia);

    // The two queries belong to the window (parent this) and are made once, then reused.
    CriaConsultas();
    TQuery* tx = qryTxComunicado;
    // The communication is opened even when nothing was chosen; with no date KeyValue is 0 and the
    // sequence stays 0.
    dmKWS->AbreComunicadoImpressao(*tx, codigo, data, sequencia);

    // The report walks the rows once, forward: they are read as its pages
    // are laid out, and the statement closes with the preview or the print.
    struct Fecha {
        TQuery* q;
        ~Fecha()
        {
            if (q)
                q->Close();
        }
    } fecha{nullptr};
    // The rows are opened for the operator and date of the communication row found, not of the
    // screen's values.
    if (escolhido && !tx->IsEmpty()) {
        const QString operadora = tx->FieldByName(QStringLiteral("NR_REGS_OPER")).AsString();
        const TDateTime dataComunicado = tx->FieldByName(QStringLiteral("DT_INIC_VIGN")).AsDateTime();
        AbreQueryReajuste(operadora, sequencia, dataComunicado);
        fecha.q = qryReajContr;
    }
    // Reached when nothing was chosen, no communication was found or it has no rows; e.g. a date
    // with no typed sequence ends here.
    if (!fecha.q || qryReajContr->IsEmpty()) {
        ShowMessage(QStringLiteral("Comunicado não preenchido"));
        return;
    }

    // Declared after the closer, the report is destroyed before the rows it read are closed.
    std::unique_ptr<TRelConferenciaReajuste> relatorio(CriaRelatorio(ItemIndex()));
    // Only the sender named btnPreview previews; any other sender, null included, prints.
    if (Sender && Sender->objectName() == QLatin1String("btnPreview"))
        relatorio->Preview();
    else
        relatorio->Print();
}

void TfrmImprimeReajuste::CriaConsultas()
{
    if (!qryTxComunicado)
        qryTxComunicado = dmKWS->NovaConsulta(QStringLiteral("qryTxComunicado"), this);
    if (!qryReajContr)
        qryReajContr = dmKWS->NovaJuncao(this);
}

TRelConferenciaReajuste* TfrmImprimeReajuste::CriaRelatorio(int opcao)
{
    CriaConsultas();
    TRelConferenciaReajuste* relatorio = nullptr;
    // 1 builds the by-contract report, 2 the general one, and any other value, 0 and -1 included,
    // the by-plan one.
    switch (opcao) {
    case 1:
        relatorio = new TfrmRelReajusteContrato(*dmKWS, *qryTxComunicado, *qryReajContr);
        // The contract and general reports carry the application's version; only the plan report
        // carries kVersaoPrograma.
        relatorio->QRLabel36->SetCaption(Utilitarios::VersaoAplicativo());
        break;
    case 2:
        relatorio = new TfrmRelReajusteGeral(*dmKWS, *qryTxComunicado, *qryReajContr);
        relatorio->QRLabel36->SetCaption(Utilitarios::VersaoAplicativo());
        break;
    default:
        relatorio = new TfrmRelReajustePlano(*dmKWS, *qryTxComunicado, *qryReajContr);
        relatorio->QRLabel36->SetCaption(kVersaoPrograma);
        break;
    }
    return relatorio;
}

void TfrmImprimeReajuste::AbreQueryReajuste(const QString& codigo, int sequencia, TDateTime data)
{
    CriaConsultas();
    // ItemIndex is passed so the rows come back in the order the chosen layout reads them.
    dmKWS->AbreReajustesImpressao(*qryReajContr, codigo, data, sequencia, ItemIndex());
}

void TfrmImprimeReajuste::btnCancelaClick(QObject*)
{
    Close();
}
