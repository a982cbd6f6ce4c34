/*
 * Builds a smaller window that writes the communication of a chosen year to a destination folder.
 * The controls sit in a grid layout. The writer is created only when the data module exists;
 * without one, the write button does nothing. Each activation rebuilds the year list from
 * ComunicadoSemReajuste::AbreAnos, keeps the earlier choice if it is still listed, and resets the
 * destination. Choosing a year shows the write button, and a write that is not interrupted
 * rebuilds the list and hides the button again.
 */
#include "submission/frmGravaSemReajuste.h"

#include "app/ComunicadoSemReajuste.h"
#include "app/udmKWS.h"
#include "controls/ToolEdit.h"
#include "platform/db/Table.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Files.h"
#include "platform/ui/Application.h"
#include "submission/GravaSemReajuste.h"
#include "submission/Gzip.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <cmath>

namespace {

QString Operadora()
{
    // Returns an empty code when there is no data module or when the operator table is closed or
    // empty.
    if (!dmKWS || !dmKWS->tblOper->Active() || dmKWS->tblOper->IsEmpty())
        return QString();
    return dmKWS->tblOper->FieldByName(QStringLiteral("NR_REGS_OPER")).AsString();
}

}  // namespace

TfrmGravaSemReajuste::TfrmGravaSemReajuste(QWidget* parent)
    : TForm(parent), dirExe_(QCoreApplication::applicationDirPath())
{
    setObjectName(QStringLiteral("frmGravaSemReajuste"));
    SetCaption(QStringLiteral("Gravar Comunicado"));
    SetPosition(poScreenCenter);
    // Qt::CustomizeWindowHint with only the title hint gives a title bar without system buttons,
    // so the Sair button is the way to leave.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);

    Label2 = new QLabel(QStringLiteral("Ano"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    dblcbxData = new QComboBox(this);
    dblcbxData->setObjectName(QStringLiteral("dblcbxData"));
    dblcbxData->setEditable(false);
    dblcbxData->setToolTip(QStringLiteral("Selecione a data do comunicado"));
    Label2->setBuddy(dblcbxData);
    Label1 = new QLabel(QStringLiteral("Destino"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    diredDestino = new TDirectoryEdit(this);
    diredDestino->setObjectName(QStringLiteral("diredDestino"));
    diredDestino->SetDialogKind(dkWin32);
    diredDestino->SetDialogOptions(sdAllowCreate);
    diredDestino->SetDialogText(QStringLiteral("Diretório Destino"));
    diredDestino->setToolTip(QStringLiteral("Selecione o diretório destino"));
    Label1->setBuddy(diredDestino);
    btnCria = new QPushButton(QStringLiteral("Gravar"), this);
    btnCria->setObjectName(QStringLiteral("btnCria"));
    btnCria->setToolTip(QStringLiteral("Confirma Gravação"));
    // Stays hidden until the user chooses a year.
    btnCria->setVisible(false);
    btnCancela = new QPushButton(QStringLiteral("Sair"), this);
    btnCancela->setObjectName(QStringLiteral("btnCancela"));
    btnCancela->setToolTip(QStringLiteral("Sair"));
    dbmmJustTec = new QPlainTextEdit(this);
    dbmmJustTec->setObjectName(QStringLiteral("dbmmJustTec"));
    dbmmJustTec->setVisible(false);

    // Without a data module gravador_ stays null and gzReajuste is never set.
    if (dmKWS) {
        gravador_ = new TGravaSemReajuste(*dmKWS, this);
        gzReajuste = gravador_->gzReajuste;
    }

    auto* grade = new QGridLayout(this);
    grade->addWidget(Label2, 0, 0);
    grade->addWidget(dblcbxData, 1, 0);
    grade->addWidget(Label1, 2, 0);
    grade->addWidget(diredDestino, 3, 0);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(btnCria);
    botoes->addWidget(btnCancela);
    grade->addLayout(botoes, 4, 0);
    setMinimumWidth(380);

    SetCancelButton(btnCancela, mrNone);
    connect(dblcbxData, &QComboBox::activated, this, [this] { Guarded([this] { dblcbxDataCloseUp(dblcbxData); }); });
    connect(btnCria, &QPushButton::clicked, this, [this] { Guarded([this] { btnCriaClick(btnCria); }); });
    // Unlike the other two handlers, Sair is not wrapped in Guarded; closing does not touch the
    // data module.
    connect(btnCancela, &QPushButton::clicked, this, [this] { btnCancelaClick(btnCancela); });
    // Activation is not wrapped in Guarded, and it skips the year list when no data module exists.
    OnActivate = [this] { FormActivate(); };
    SetActiveControl(dblcbxData);
    DoCreate();
}

TfrmGravaSemReajuste::~TfrmGravaSemReajuste()
{
    DoDestroy();
}

TDateTime TfrmGravaSemReajuste::DataEscolhida() const
{
    // The key is the year's date as a double, or 0 when no year is chosen.
    return dblcbxData->currentIndex() < 0 ? 0.0 : dblcbxData->currentData().toDouble();
}

void TfrmGravaSemReajuste::FormActivate()
{
    if (dmKWS) {
        const std::vector<ComunicadoSemReajuste::TAno> anos =
            ComunicadoSemReajuste::AbreAnos(*dmKWS, Operadora(), true);
        // Read before the list is cleared. A value of 0 means nothing was chosen, so nothing is
        // chosen afterwards either.
        const TDateTime anterior = DataEscolhida();
        const QSignalBlocker bloqueio(dblcbxData);
        dblcbxData->clear();
        for (const ComunicadoSemReajuste::TAno& ano : anos)
            dblcbxData->addItem(QString::number(ComunicadoSemReajuste::Ano(ano.data)), ano.data);
        // A year still listed stays chosen; nothing is chosen otherwise.
        dblcbxData->setCurrentIndex(anterior > 0 ? dblcbxData->findData(anterior) : -1);
    }
    diredDestino->SetText(ExcludeTrailingPathDelimiter(dirExe_));
}

void TfrmGravaSemReajuste::dblcbxDataCloseUp(QObject*)
{
    // Choosing a year only shows the button; it is hidden again after a write.
    if (dblcbxData->currentIndex() >= 0)
        btnCria->setVisible(true);
}

void TfrmGravaSemReajuste::btnCancelaClick(QObject*)
{
    Close();
}

void TfrmGravaSemReajuste::btnCriaClick(QObject*)
{
    if (!gravador_)
        return;
    TGravaSemReajuste& g = *gravador_;
    g.SetDestino(diredDestino->text());
    g.SetData(DataEscolhida());
    // An interrupted write keeps the list, the chosen year and the button as they are. Any other
    // result rebuilds the list.
    if (g.Grava() == TGravaSemReajuste::TResultado::Interrompido)
        return;
    // A transmitted year leaves the list.
    FormActivate();
    btnCria->setVisible(false);
}
