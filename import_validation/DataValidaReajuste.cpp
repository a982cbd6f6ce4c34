/*
 * Builds the modal dialog where the user picks a stored communication by date and sequence, and
 * hands both combos to a TEscolhaComunicado that fills and reads them. ShowForm clears the
 * confirmation flag, loads the current operator's dates, runs the window modally and returns
 * whether Confirmar closed it, giving the chosen date's key either way. Closing the date list
 * reloads that date's sequences. Every handler runs through Guarded.
 */
#include "import_validation/DataValidaReajuste.h"

#include "app/EscolhaComunicado.h"
#include "platform/ui/Application.h"
#include "platform/ui/BorderIcons.h"
#include "platform/ui/Botao.h"
#include "platform/ui/Dialogs.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

TfrmDataValidaReajuste::TfrmDataValidaReajuste(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("frmDataValidaReajuste"));
    SetCaption(QStringLiteral("Validar Comunicado de Reajuste"));
    setWindowFlags(FlagsBordaDialogo(biHelp));
    setFixedSize(LarguraParaLegenda(*this, 300), 130);
    SetPosition(poScreenCenter);

    // CriaCombo also creates the caption label above the combo and hands it back through the last
    // argument, which is why Label1 is only named after the call.
    dblComboPeriodo = TEscolhaComunicado::CriaCombo(this, "dblComboPeriodo",
                                                    QStringLiteral("Selecione a data do comunicado"),
                                                    QRect(12, 28, 180, 22), QStringLiteral("Data"),
                                                    QRect(12, 10, 170, 16), &Label1);
    Label1->setObjectName(QStringLiteral("Label1"));
    cbSequencia = TEscolhaComunicado::CriaCombo(this, "cbSequencia",
                                                QStringLiteral("Selecione a seqüência do comunicado"),
                                                QRect(204, 28, 80, 22), QStringLiteral("Comunicado Nº"),
                                                QRect(204, 10, 90, 16), &Label5);
    Label5->setObjectName(QStringLiteral("Label5"));
    cbSequencia->setProperty("MaxLength", 4);
    // Only dates with something left to submit; their transmitted sequences
    // are listed all the same.
    escolha_ = std::make_unique<TEscolhaComunicado>(dblComboPeriodo, cbSequencia,
                                                    TEscolhaComunicado::dtNaoTransmitidas);

    btnConfirma = CriaBotao(this, "btnConfirma", QStringLiteral("&Confirmar"), QStringLiteral("Confirmar"),
                            QRect(100, 92, 88, 25));
    btnCancela = CriaBotao(this, "btnCancela", QStringLiteral("C&ancelar"), QStringLiteral("Cancelar"),
                           QRect(196, 92, 88, 25));
    // The cancel button carries no modal result of its own: btnCancelaClick is what sets mrCancel
    // and clears confirmado_.
    SetCancelButton(btnCancela, mrNone);

    // activated fires when the user picks an item, so the sequence list follows the date chosen.
    connect(dblComboPeriodo, &QComboBox::activated, this,
            [this] { Guarded([this] { dblComboPeriodoCloseUp(dblComboPeriodo); }); });
    connect(btnConfirma, &QPushButton::clicked, this, [this] { Guarded([this] { btnConfirmaClick(btnConfirma); }); });
    connect(btnCancela, &QPushButton::clicked, this, [this] { Guarded([this] { btnCancelaClick(btnCancela); }); });

    OnShow = [this] { Guarded([this] { FormShow(this); }); };
    SetActiveControl(dblComboPeriodo);
    DoCreate();
}

TfrmDataValidaReajuste::~TfrmDataValidaReajuste()
{
    DoDestroy();
}

TDateTime TfrmDataValidaReajuste::KeyValue() const
{
    return escolha_->KeyValue();
}

void TfrmDataValidaReajuste::SetKeyValue(TDateTime data)
{
    escolha_->SetKeyValue(data);
}

int TfrmDataValidaReajuste::Sequencia() const
{
    return escolha_->Sequencia();
}

void TfrmDataValidaReajuste::CarregaListas()
{
    escolha_->CarregaDatas(CodigoOperadoraAtual());
}

bool TfrmDataValidaReajuste::ShowForm(TDateTime& data)
{
    // Cleared first so a confirmation from an earlier showing of the same window is not reported
    // again.
    confirmado_ = false;
    CarregaListas();
    ShowModal();
    // The date is read even after a cancel, so callers must check the returned flag before using
    // it.
    data = KeyValue();
    return confirmado_;
}

void TfrmDataValidaReajuste::FormShow(QObject*)
{
    // ShowForm loads the lists before ShowModal, so this sees them filled; the button is not
    // re-evaluated when the user later changes the date.
    btnConfirma->setEnabled(escolha_->TemData() && escolha_->TemSequencia());
}

void TfrmDataValidaReajuste::dblComboPeriodoCloseUp(QObject*)
{
    escolha_->CarregaSequencias();
}

void TfrmDataValidaReajuste::btnConfirmaClick(QObject*)
{
    // Only the date is checked here; a missing sequence is not rejected at this point.
    if (dblComboPeriodo->currentIndex() < 0) {
        MessageDlg(QStringLiteral("Selecione uma data"), mtInformation, {mbOK});
        dblComboPeriodo->setFocus();
        return;
    }
    confirmado_ = true;
    SetModalResult(mrOk);
}

void TfrmDataValidaReajuste::btnCancelaClick(QObject*)
{
    confirmado_ = false;
    SetModalResult(mrCancel);
}
