/*
 * Builds the submission window with every control at a fixed position and connects its signals to
 * the named handlers. The data module supplies the operator, the reporting periods and the
 * communications. The writer holds the choices that are copied from the controls at each write.
 * Activation reads the system versions, rebuilds the date list from the period query, opens the
 * first date's communications and fills the sequence list. Choosing another date refills only the
 * sequence list, leaving out transmitted rows. A write that finishes rebuilds both lists.
 */
#include "submission/frmGravaReajuste.h"

#include "app/udmKWS.h"
#include "controls/ToolEdit.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Files.h"
#include "platform/ui/Application.h"
#include "platform/ui/BorderIcons.h"
#include "submission/GravaReajuste.h"
#include "submission/uJQT.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>

#include <cmath>

namespace {

const QString kProtocolo = QStringLiteral("EnvioJQT.KVD");
// Width passed to TdmKWS::AlinhaDireita for each listed sequence, and the value stored as the
// sequence list's MaxLength property.
constexpr int kTamanhoSequencia = 4;

// Every use of the data module goes through here, so a module that was never created raises
// Exception instead of being dereferenced as null.
TdmKWS& Modulo()
{
    if (!dmKWS)
        throw Exception(QStringLiteral("O módulo de dados não foi criado."));
    return *dmKWS;
}

}  // namespace

// The writer is built on the data module, so constructing the window raises Exception when no
// module exists. OnCreate is assigned before DoCreate runs, once all controls and connections are
// in place.
TfrmGravaReajuste::TfrmGravaReajuste(TExtStringGrid* gradeErros, QWidget* parent)
    : TForm(parent), dirExe_(QCoreApplication::applicationDirPath())
{
    setObjectName(QStringLiteral("frmGravaReajuste"));
    SetCaption(QStringLiteral("Gravar Arquivo de Comunicado de Reajuste"));
    setWindowFlags(FlagsBordaDialogo({}));
    setFixedSize(LarguraParaLegenda(*this, 360), 212);
    SetPosition(poScreenCenter);

    rgTipoTransmissao = new QGroupBox(QStringLiteral(" Modo de Envio à XOG "), this);
    rgTipoTransmissao->setObjectName(QStringLiteral("rgTipoTransmissao"));
    rgTipoTransmissao->setGeometry(8, 6, 344, 48);
    modos_ = new QButtonGroup(this);
    const QString itens[] = {QStringLiteral("Internet (JQT)"), QStringLiteral("Manual")};
    // Each radio button's id is its index. ItemIndex reads it back through checkedId, and
    // FormCreate and the mode handler store it in modo_.
    for (int i = 0; i < 2; ++i) {
        auto* rb = new QRadioButton(itens[i], rgTipoTransmissao);
        rb->setObjectName(QStringLiteral("rgTipoTransmissao%1").arg(i));
        rb->setGeometry(12 + 168 * i, 20, 156, 20);
        modos_->addButton(rb, i);
    }
    // Starting with a button checked means checkedId is not -1 when FormCreate reads the initial
    // mode.
    modos_->button(0)->setChecked(true);

    Label2 = new QLabel(QStringLiteral("Data do Comunicado"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(8, 62, 200, 16);
    dblcbxData = new QComboBox(this);
    dblcbxData->setObjectName(QStringLiteral("dblcbxData"));
    dblcbxData->setEditable(false);
    dblcbxData->setToolTip(QStringLiteral("Selecione a data do comunicado"));
    dblcbxData->setGeometry(8, 80, 232, 22);
    Label2->setBuddy(dblcbxData);

    Label5 = new QLabel(QStringLiteral("Comunicado Nº"), this);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setGeometry(252, 62, 100, 16);
    cbSequencia = new QComboBox(this);
    cbSequencia->setObjectName(QStringLiteral("cbSequencia"));
    cbSequencia->setEditable(false);
    cbSequencia->setProperty("MaxLength", kTamanhoSequencia);
    cbSequencia->setToolTip(QStringLiteral("Selecione a seqüência"));
    cbSequencia->setGeometry(252, 80, 100, 22);
    Label5->setBuddy(cbSequencia);

    // The directory and the password share one place; the mode shows one of them.
    lbDiretorioDestino = new QLabel(QStringLiteral("Destino"), this);
    lbDiretorioDestino->setObjectName(QStringLiteral("lbDiretorioDestino"));
    lbDiretorioDestino->setGeometry(8, 110, 200, 16);
    diredDestino = new TDirectoryEdit(this);
    diredDestino->setObjectName(QStringLiteral("diredDestino"));
    diredDestino->SetDialogKind(dkWin32);
    diredDestino->SetDialogOptions(sdAllowCreate);
    diredDestino->SetDialogText(QStringLiteral("Diretório Destino"));
    diredDestino->setToolTip(QStringLiteral("Selecione o diretório destino"));
    diredDestino->setGeometry(8, 128, 344, 22);
    lbDiretorioDestino->setBuddy(diredDestino);

    lbSenha = new QLabel(QStringLiteral("Senha"), this);
    lbSenha->setObjectName(QStringLiteral("lbSenha"));
    lbSenha->setGeometry(8, 110, 200, 16);
    edSenha = new QLineEdit(this);
    edSenha->setObjectName(QStringLiteral("edSenha"));
    edSenha->setEchoMode(QLineEdit::Password);
    edSenha->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    QFont negrito = edSenha->font();
    negrito.setBold(true);
    edSenha->setFont(negrito);
    edSenha->setGeometry(8, 128, 160, 22);
    lbSenha->setBuddy(edSenha);

    btnCria = new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("&Gravar"), this);
    btnCria->setObjectName(QStringLiteral("btnCria"));
    btnCria->setToolTip(QStringLiteral("Gravar"));
    btnCria->setGeometry(136, 170, 104, 30);
    btnCria->setAutoDefault(false);
    // Hidden until both the date list and the sequence list have a current text;
    // AtualizaBotaoGravar decides this.
    btnCria->setVisible(false);
    btnCancela =
        new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("&Cancelar"), this);
    btnCancela->setObjectName(QStringLiteral("btnCancela"));
    btnCancela->setToolTip(QStringLiteral("Cancelar"));
    btnCancela->setGeometry(248, 170, 104, 30);
    btnCancela->setAutoDefault(false);
    SetCancelButton(btnCancela, mrCancel);

    dbmmJustTec = new QPlainTextEdit(this);
    dbmmJustTec->setObjectName(QStringLiteral("dbmmJustTec"));
    dbmmJustTec->setVisible(false);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(-400, -400, 100, 40);
    Memo1->setVisible(false);

    gravador_ = new TGravaReajuste(Modulo(), this);
    gravador_->SetGradeErros(gradeErros);
    // The form only points at the writer's own compression and checksum objects; the writer
    // created them.
    gzReajuste = gravador_->gzReajuste;
    Crc321 = gravador_->Crc321;
    // Used only when the data module's protocol reader is not a TJQT, to find the transmitter's
    // protocol directory.
    JQT1 = new TJQT(this);
    JQT1->setObjectName(QStringLiteral("JQT1"));

    // Apart from FormCreate and FormClose, every handler runs inside Guarded.
    // QButtonGroup::idClicked is emitted even when the clicked button was already checked, so
    // clicking transmission again re-runs the protocol registration.
    connect(modos_, &QButtonGroup::idClicked, this,
            [this] { Guarded([this] { rgTipoTransmissaoClick(rgTipoTransmissao); }); });
    // QComboBox::activated is emitted only for a choice made by the user. Programmatic selections
    // in SetKeyValue and SelecionaPeriodoReajuste do not reach dblcbxDataCloseUp.
    connect(dblcbxData, &QComboBox::activated, this, [this] { Guarded([this] { dblcbxDataCloseUp(dblcbxData); }); });
    connect(btnCria, &QPushButton::clicked, this, [this] { Guarded([this] { btnCriaClick(btnCria); }); });
    connect(btnCancela, &QPushButton::clicked, this, [this] { Guarded([this] { btnCancelaClick(btnCancela); }); });

    OnCreate = [this] { FormCreate(this); };
    OnShow = [this] { Guarded([this] { FormShow(this); }); };
    OnActivate = [this] { Guarded([this] { FormActivate(this); }); };
    OnClose = [this](TCloseAction& action) { FormClose(this, action); };
    SetActiveControl(dblcbxData);
    DoCreate();
}

TfrmGravaReajuste::~TfrmGravaReajuste()
{
    DoDestroy();
}

int TfrmGravaReajuste::ItemIndex() const
{
    // Returns -1 if no button is checked.
    return modos_->checkedId();
}

void TfrmGravaReajuste::SetItemIndex(int index)
{
    // An index with no button is ignored. Checking a button from code emits no idClicked, so modo_
    // and the visible controls keep the old mode until FormCreate or a click reads it again.
    if (QAbstractButton* b = modos_->button(index))
        b->setChecked(true);
}

TDateTime TfrmGravaReajuste::KeyValue() const
{
    return dblcbxData->currentIndex() < 0 ? 0.0 : dblcbxData->currentData().toDouble();
}

void TfrmGravaReajuste::SetKeyValue(TDateTime data)
{
    const QSignalBlocker bloqueio(dblcbxData);
    // The floor drops the time of day, so a date-time matches the whole-day key stored in each
    // item. For example, 45000.75 finds the item keyed 45000. A date that is not listed gives
    // index -1 and clears the choice. The blocker keeps the change from emitting signals.
    dblcbxData->setCurrentIndex(dblcbxData->findData(std::floor(data)));
}

QString TfrmGravaReajuste::VersaoSistemaTabela() const
{
    return gravador_->VersaoSistema();
}

QString TfrmGravaReajuste::VersaoBancoTabela() const
{
    return gravador_->VersaoBanco();
}

QString TfrmGravaReajuste::CodigoOperadora() const
{
    TTable* oper = Modulo().tblOper;
    // With the operator table closed or empty the code is empty, and the period and communication
    // queries are then opened with an empty operator.
    if (!oper->Active() || oper->IsEmpty())
        return {};
    return oper->FieldByName(QStringLiteral("NR_REGS_OPER")).AsString();
}

void TfrmGravaReajuste::AtualizaBotaoGravar()
{
    // Without a sequence there is nothing to write; a button left over from an
    // earlier choice would only lead to a failed conversion.
    btnCria->setVisible(!dblcbxData->currentText().isEmpty() && !cbSequencia->currentText().isEmpty());
}

// ---- events ---------------------------------------------------------------------

void TfrmGravaReajuste::FormCreate(QObject*)
{
    VersaoComunicado = VersaoSistema;
    modo_ = ItemIndex();
}

void TfrmGravaReajuste::FormShow(QObject*)
{
    // modo_ was read from the radio group in FormCreate.
    MostraControlesModo(modo_ == TGravaReajuste::mdTransmissao);
}

void TfrmGravaReajuste::FormActivate(QObject*)
{
    // Also called directly by btnCriaClick after a write. Each call rebuilds both lists and puts
    // the destination back to dirExe_, discarding a folder the user picked.
    gravador_->LeVersoesSistema();
    SelecionaPeriodoReajuste();
    diredDestino->SetText(ExcludeTrailingPathDelimiter(dirExe_));
}

void TfrmGravaReajuste::FormClose(QObject*, TCloseAction&)
{
    // Checks dmKWS directly rather than through Modulo, so closing the window never raises when
    // the module is gone.
    if (dmKWS)
        dmKWS->qrySistema->Close();
}

void TfrmGravaReajuste::dblcbxDataCloseUp(QObject*)
{
    if (dblcbxData->currentIndex() < 0)
        return;
    // The communications of the chosen date must be open before PreparaComboSeq walks
    // qryComunicado.
    Modulo().AbreComunicadosData(CodigoOperadora(), KeyValue());
    PreparaComboSeq();
    AtualizaBotaoGravar();
}

void TfrmGravaReajuste::rgTipoTransmissaoClick(QObject*)
{
    modo_ = ItemIndex();
    const bool transmissao = modo_ == TGravaReajuste::mdTransmissao;
    MostraControlesModo(transmissao);
    // A write in progress holds the communication it marks in the query that
    // storing the protocol rebuilds: the protocol waits for the next choice
    // of the mode or the next transmission.
    if (!transmissao || gravador_->Gravando())
        return;
    TdmKWS& dm = Modulo();
    // Every driver finds the transmitter through the same machine setting.
    auto* jqt = dynamic_cast<TJQT*>(dm.LeitorProtocolo());
    // The driver registered in the data module is preferred; JQT1 serves when that driver is of
    // another type.
    const QString diretorio = (jqt ? jqt : JQT1)->DiretorioProtocolos();
    // When the protocol file is absent, nothing is registered and no message is given.
    if (FileExists(diretorio + kProtocolo))
        dm.RegistraProtocolo();
}

void TfrmGravaReajuste::btnCriaClick(QObject*)
{
    TGravaReajuste& g = *gravador_;
    // A click that arrives while the write runs must not change its choices.
    if (g.Gravando())
        return;
    // Any mode other than transmission, including -1 with no button checked, is passed to the
    // writer as manual.
    g.SetModo(modo_ == TGravaReajuste::mdTransmissao ? TGravaReajuste::mdTransmissao : TGravaReajuste::mdManual);
    g.SetSenha(edSenha->text());
    g.SetDestino(diredDestino->text());
    g.SetData(KeyValue());
    g.SetSequencia(cbSequencia->currentText());
    g.SetHandle(QString::number(quintptr(winId())));
    // The chosen date is captured before Grava so that it can be chosen again after FormActivate
    // rebuilds the lists.
    const TDateTime chave = KeyValue();

    switch (g.Grava()) {
    case TGravaReajuste::TResultado::SemSenha:
        // The write stopped for want of a password, so the focus goes to the password field and
        // every choice stays as it was.
        edSenha->setFocus(Qt::OtherFocusReason);
        return;
    case TGravaReajuste::TResultado::Interrompido:
        return;
    case TGravaReajuste::TResultado::ErrosValidacao:
        // The caller shows the validation page with the rows just written.
        Close();
        return;
    case TGravaReajuste::TResultado::Gravado:
    // In both cases the lists are rebuilt, so a communication transmitted by this write no longer
    // appears among the sequences.
    case TGravaReajuste::TResultado::NaoGravado:
        FormActivate(this);
        SetKeyValue(chave);
        btnCria->setVisible(false);
        SelecionaPeriodoReajuste();
        return;
    }
}

void TfrmGravaReajuste::btnCancelaClick(QObject*)
{
    Close();
}

// ---- operations -------------------------------------------------------------------

void TfrmGravaReajuste::SelecionaPeriodoReajuste()
{
    TdmKWS& dm = Modulo();
    const QString operadora = CodigoOperadora();
    TQuery* q = dm.qrySelPeriodoReajuste;
    // Loads qrySelPeriodoReajuste, which the loop below walks from its first row.
    dm.AbrePeriodosReajuste(operadora, true, true);

    {
        // The lists always follow the query: a communication transmitted
        // since the last rebuild leaves no stale sequence behind.
        const QSignalBlocker bloqueioData(dblcbxData);
        const QSignalBlocker bloqueioSeq(cbSequencia);
        dblcbxData->clear();
        cbSequencia->clear();
        // Each period row gives an item that shows PERIODOREAJ and carries its DT_INIC_VIGN
        // floored to a whole day as the key that KeyValue returns.
        for (q->First(); !q->Eof(); q->Next())
            dblcbxData->addItem(q->FieldByName(QStringLiteral("PERIODOREAJ")).AsString(),
                                std::floor(q->FieldByName(QStringLiteral("DT_INIC_VIGN")).AsDateTime()));
    }
    // When periods exist, the first one is chosen, its communications are opened and the data
    // module fills the sequence list. The blocker keeps this from reaching any handler. With no
    // periods both lists stay empty and the write button is hidden.
    if (!q->IsEmpty()) {
        q->First();
        SetKeyValue(q->FieldByName(QStringLiteral("DT_INIC_VIGN")).AsDateTime());
        dm.AbreComunicadosData(operadora, KeyValue());
        const QSignalBlocker bloqueio(cbSequencia);
        dm.PreencheComboSequencia(cbSequencia, false);
    }
    AtualizaBotaoGravar();
}

void TfrmGravaReajuste::PreparaComboSeq()
{
    const QSignalBlocker bloqueio(cbSequencia);
    cbSequencia->clear();
    TQuery* q = Modulo().qryComunicado;
    for (q->First(); !q->Eof(); q->Next()) {
        // Transmitted communications cannot be sent again, so they are left out of the list.
        if (q->FieldByName(QStringLiteral("IN_TRANSMITIDO")).AsBoolean())
            continue;
        cbSequencia->addItem(TdmKWS::AlinhaDireita(
            kTamanhoSequencia, QString::number(q->FieldByName(QStringLiteral("SEQ_COMUNICADO")).AsInteger())));
    }
    // Selects the last listed sequence. An empty list gives count() - 1 = -1, which leaves nothing
    // chosen and keeps the write button hidden.
    cbSequencia->setCurrentIndex(cbSequencia->count() - 1);
}

void TfrmGravaReajuste::MostraControlesModo(bool transmissao)
{
    lbDiretorioDestino->setVisible(!transmissao);
    diredDestino->setVisible(!transmissao);
    lbSenha->setVisible(transmissao);
    edSenha->setVisible(transmissao);
}

bool TfrmGravaReajuste::ValidaGravacao()
{
    // Only the date and sequence reach the writer here. Its check runs without writing, and the
    // mode, password and destination keep whatever the last write set.
    gravador_->SetData(KeyValue());
    gravador_->SetSequencia(cbSequencia->currentText());
    return gravador_->ValidaGravacao();
}
