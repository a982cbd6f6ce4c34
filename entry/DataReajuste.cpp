/*
 * Modal window asking for a communication date. ShowForm clears the confirmed flag, runs the
 * window, and copies the stored date to its argument only when Confirmar accepted a date.
 * Confirmar stores the date without its time and closes with mrOk; Cancelar clears the flag and
 * closes.
 */
#include "entry/DataReajuste.h"

#include "controls/ToolEdit.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/BorderIcons.h"

#include <QLabel>
#include <QPushButton>
#include <cmath>

TfrmDataReajuste::TfrmDataReajuste(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("frmDataReajuste"));
    SetCaption(QStringLiteral("Comunicado de Reajuste"));
    setWindowFlags(FlagsBordaDialogo({}));
    setFixedSize(LarguraParaLegenda(*this, 236), 100);
    SetPosition(poScreenCenter);

    auto* rotulo = new QLabel(QStringLiteral("Data"), this);
    rotulo->setObjectName(QStringLiteral("Label1"));
    rotulo->setGeometry(16, 12, 80, 16);

    medDataReajuste = new TDateEdit(this);
    medDataReajuste->setObjectName(QStringLiteral("medDataReajuste"));
    medDataReajuste->SetYearDigits(dyFour);
    medDataReajuste->setToolTip(QStringLiteral("Selecione a data de comunicado"));
    medDataReajuste->setGeometry(16, 30, 121, 22);
    rotulo->setBuddy(medDataReajuste);

    auto botao = [this](const char* nome, const QString& texto, const QString& dica, int x) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setToolTip(dica);
        b->setGeometry(x, 66, 100, 25);
        b->setAutoDefault(false);
        return b;
    };
    btnConfirma = botao("btnConfirma", QStringLiteral("&Confirmar"), QStringLiteral("Confirmar"), 16);
    btnCancela = botao("btnCancela", QStringLiteral("C&ancelar"), QStringLiteral("Cancelar"), 120);
    SetCancelButton(btnCancela, mrNone);

    connect(btnConfirma, &QPushButton::clicked, this, [this] { Guarded([this] { btnConfirmaClick(btnConfirma); }); });
    connect(btnCancela, &QPushButton::clicked, this, [this] { Guarded([this] { btnCancelaClick(btnCancela); }); });

    SetActiveControl(medDataReajuste);
    DoCreate();
}

TfrmDataReajuste::~TfrmDataReajuste()
{
    DoDestroy();
}

bool TfrmDataReajuste::ShowForm(TDateTime& data)
{
    // Cleared first so a reused window cannot report an earlier confirmation.
    confirmado_ = false;
    ShowModal();
    if (confirmado_)
        data = data_;
    return confirmado_;
}

void TfrmDataReajuste::btnConfirmaClick(QObject*)
{
    // The edit's own reading: a partly typed date ("25/12/202 ") is no date,
    // where a plain conversion would take the year 202.
    const TDateTime data = medDataReajuste->Date();
    // The edit's reading gives 0 for text that is no complete date, and 0 is refused.
    if (data == 0) {
        MessageDlg(QStringLiteral("Data Inválida"), mtError, {mbOK});
        medDataReajuste->setFocus();
        return;
    }
    // Keeps the whole day, e.g. 45000.75 becomes 45000.
    data_ = std::floor(data);
    confirmado_ = true;
    SetModalResult(mrOk);
}

void TfrmDataReajuste::btnCancelaClick(QObject*)
{
    // Clears the flag so ShowForm leaves its argument untouched.
    confirmado_ = false;
    SetModalResult(mrCancel);
}
