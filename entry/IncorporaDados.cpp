/*
 * Builds a fixed-size modal dialog where the user picks, in order, a layout family with the radio
 * buttons and then a date and a sequence of the operator's communications through
 * TEscolhaComunicado. Showing the form or clicking either family reloads the dates, and closing up
 * the date combo reloads its sequences. Confirming opens the source rows with AbreIncReajuste, and
 * the dialog closes with mrOk only when those rows exist. ShowForm reports the outcome through
 * confirmado_, and Versao gives the family of the last load. Each signal and OnShow handler runs
 * inside Guarded.
 */
#include "entry/IncorporaDados.h"

#include "app/EscolhaComunicado.h"
#include "app/udmKWS.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/BorderIcons.h"
#include "platform/ui/Botao.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

TfrmIncorporaDados::TfrmIncorporaDados(const QString& codigo, QWidget* parent) : TForm(parent), codigo_(codigo)
{
    setObjectName(QStringLiteral("frmIncorporaDados"));
    SetCaption(QStringLiteral("Copiar dados de outro comunicado"));
    setWindowFlags(FlagsBordaDialogo({}));
    // Wide enough for the caption beside the title bar's icon and buttons; the
    // frame and the buttons keep to the right edge.
    const int largura = LarguraParaLegenda(*this, 330);
    // extra is how much wider than 330 the caption made the form. It widens the frame and shifts
    // both buttons right: with a width of 360, extra is 30, Panel1 is 344 wide, and the buttons
    // sit at x 144 and 252.
    const int extra = largura - 330;
    setFixedSize(largura, 196);
    SetPosition(poScreenCenter);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    Panel1->setGeometry(8, 8, 314 + extra, 64);
    auto* base = new QLabel(QStringLiteral("Base de dados a  ser  utilizada"), Panel1);
    base->setGeometry(8, 4, 290, 16);
    RB_VersaoTres = new QRadioButton(QStringLiteral("Versão Igual ou superior a  3.0.0"), Panel1);
    RB_VersaoTres->setObjectName(QStringLiteral("RB_VersaoTres"));
    RB_VersaoTres->setGeometry(8, 22, 290, 18);
    RB_MenorTres = new QRadioButton(QStringLiteral("Anteriores a  versão 3.0.0"), Panel1);
    RB_MenorTres->setObjectName(QStringLiteral("RB_MenorTres"));
    RB_MenorTres->setGeometry(8, 40, 290, 18);

    dblComboPeriodo = TEscolhaComunicado::CriaCombo(this, "dblComboPeriodo",
                                                    QStringLiteral("Selecione a data do comunicado"),
                                                    QRect(8, 100, 200, 22), QStringLiteral("Data"),
                                                    QRect(8, 82, 150, 16));
    cbSequencia = TEscolhaComunicado::CriaCombo(this, "cbSequencia", QStringLiteral("Selecione a seqüência"),
                                                QRect(222, 100, 60, 22), QStringLiteral("Comunicado Nº"),
                                                QRect(222, 82, 100, 16));
    cbSequencia->setProperty("MaxLength", 4);
    // Any communication of the family chosen may be copied, transmitted or not.
    escolha_ = std::make_unique<TEscolhaComunicado>(dblComboPeriodo, cbSequencia, TEscolhaComunicado::dtTodas,
                                                    true);

    btnConfirma = CriaBotao(this, "btnConfirma", QStringLiteral("&Confirmar"), QStringLiteral("Confirmar"),
                            QRect(114 + extra, 160, 100, 25));
    btnCancela = CriaBotao(this, "btnCancela", QStringLiteral("C&ancelar"), QStringLiteral("Cancelar"),
                           QRect(222 + extra, 160, 100, 25));
    SetCancelButton(btnCancela, mrNone);

    // Both radio buttons share one handler, and CarregaDatas reads whichever button is now
    // checked.
    for (QRadioButton* rb : {RB_VersaoTres, RB_MenorTres})
        connect(rb, &QRadioButton::clicked, this, [this, rb] { Guarded([this, rb] { RB_VersaoTresClick(rb); }); });
    connect(dblComboPeriodo, &QComboBox::activated, this,
            [this] { Guarded([this] { dblComboPeriodoCloseUp(dblComboPeriodo); }); });
    connect(btnConfirma, &QPushButton::clicked, this, [this] { Guarded([this] { btnConfirmaClick(btnConfirma); }); });
    connect(btnCancela, &QPushButton::clicked, this, [this] { Guarded([this] { btnCancelaClick(btnCancela); }); });

    // OnCreate is assigned before DoCreate, so FormCreate checks the version 3 button before the
    // first show loads any dates; it is the one handler not run through Guarded.
    OnCreate = [this] { FormCreate(this); };
    OnShow = [this] { Guarded([this] { FormShow(this); }); };
    SetActiveControl(dblComboPeriodo);
    // DoCreate is called last, when every widget FormCreate touches already exists.
    DoCreate();
}

TfrmIncorporaDados::~TfrmIncorporaDados()
{
    DoDestroy();
}

bool TfrmIncorporaDados::ShowForm()
{
    // Reset on each show, so a form shown again does not report an earlier confirmation.
    confirmado_ = false;
    ShowModal();
    return confirmado_;
}

TDateTime TfrmIncorporaDados::KeyValue() const
{
    return escolha_->KeyValue();
}

void TfrmIncorporaDados::SetKeyValue(TDateTime data)
{
    escolha_->SetKeyValue(data);
}

void TfrmIncorporaDados::FormCreate(QObject*)
{
    RB_VersaoTres->setChecked(true);
}

void TfrmIncorporaDados::FormShow(QObject*)
{
    CarregaDatas();
}

void TfrmIncorporaDados::RB_VersaoTresClick(QObject*)
{
    CarregaDatas();
}

void TfrmIncorporaDados::CarregaDatas()
{
    // The family is taken from the radio button on each load, so Versao always names the family
    // whose dates are listed.
    versao_ = RB_VersaoTres->isChecked() ? QStringLiteral("3") : QStringLiteral("2");
    escolha_->CarregaDatas(codigo_, versao_);
}

void TfrmIncorporaDados::dblComboPeriodoCloseUp(QObject*)
{
    escolha_->CarregaSequencias();
}

void TfrmIncorporaDados::btnConfirmaClick(QObject*)
{
    int sequencia = 0;
    // A source counts as chosen only with the data module present, a date selected and a sequence
    // text that parses as an integer; for example, a blank sequence makes TryStrToInt fail.
    const bool escolhido = dmKWS && dblComboPeriodo->currentIndex() >= 0 &&
                           TryStrToInt(cbSequencia->currentText().trimmed(), sequencia);
    if (escolhido)
        dmKWS->AbreIncReajuste(codigo_, KeyValue(), sequencia);
    // When nothing was chosen, the || stops before QryIncReajuste is read. Both cases give the
    // same message, and the dialog stays open for another choice.
    if (!escolhido || dmKWS->QryIncReajuste->IsEmpty()) {
        MessageBox(QStringLiteral("Para o período e comunicado informado, não existem dados"),
                   QStringLiteral("Atenção"), MB_OK);
        return;
    }
    // The flag is set before the modal result, so ShowForm returns true.
    confirmado_ = true;
    SetModalResult(mrOk);
}

void TfrmIncorporaDados::btnCancelaClick(QObject*)
{
    // Cancelling clears the flag, so ShowForm returns false.
    confirmado_ = false;
    SetModalResult(mrCancel);
}
