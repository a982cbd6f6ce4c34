/*
 * Builds the import window on the shared import layout, adds a hidden error grid and hidden
 * leftover widgets, and ties the file edit and buttons to handlers. FormCreate creates and
 * prepares the staging data module and, when the program's data module exists, the reader that
 * does the import. btnCriaClick resets the grid, the staging data and the reader, asks for
 * confirmation, runs the reader under a busy cursor and acts on its result: an unreadable file
 * reports the reason, a file without information shows and prints its errors and leaves the window
 * open, and any other result goes to Finaliza. The step methods forward to the reader and then
 * copy its new error rows into the grid, at most kMaxLinhasGrade of them.
 */
#include "import_validation/ImportaReajuste.h"

#include "app/Utilitarios.h"
#include "app/udmKWS.h"
#include "controls/ToolEdit.h"
#include "grid/ExtGrid.h"
#include "import_validation/JanelaImportacao.h"
#include "import_validation/RelValidaReajuste.h"
#include "import_validation/udmImportaReajuste.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/Query.h"
#include "platform/report/ReportLabel.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Memory.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/Dialogs.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QString Txt(const char* s)
{
    return QString::fromUtf8(s);
}

}  // namespace

TfrmImportaReajuste::TfrmImportaReajuste(QWidget* parent) : TForm(parent)
{
    // MontaJanelaImportacao builds the common label, file edit and buttons, and returns them with
    // the layout the grid joins below.
    const TCamposImportacao campos =
        MontaJanelaImportacao(*this, QStringLiteral("frmImportaReajuste"),
                              {Txt("Comunicados de Reajuste(*.txt)|*.txt"), Txt("Confirmar"), Txt("Cancelar")});
    Label1 = campos.Label1;
    fnArqComunicado = campos.fnArqComunicado;
    btnCria = campos.btnCria;
    btnCancela = campos.btnCancela;
    // Hidden; it keeps a copy of the first error rows and feeds the report only when there is no
    // reader.
    stgValida = new TExtStringGrid(this);
    stgValida->setObjectName(QStringLiteral("stgValida"));
    stgValida->SetScrollWidth(16);
    stgValida->setVisible(false);

    // The lambda returns QWidget*, hence the casts back to the type each call just created.
    auto escondido = [](QWidget* w, const char* nome) {
        w->setObjectName(QString::fromLatin1(nome));
        w->setVisible(false);
        return w;
    };
    btnCria1 = static_cast<QPushButton*>(escondido(new QPushButton(this), "btnCria1"));
    btnCria2 = static_cast<QPushButton*>(escondido(new QPushButton(this), "btnCria2"));
    dbmmJustTec = static_cast<QPlainTextEdit*>(escondido(new QPlainTextEdit(this), "dbmmJustTec"));
    mmJustTec = static_cast<QPlainTextEdit*>(escondido(new QPlainTextEdit(this), "mmJustTec"));
    DBGrid1 = static_cast<QTableView*>(escondido(new QTableView(this), "DBGrid1"));
    DBMemo1 = static_cast<QPlainTextEdit*>(escondido(new QPlainTextEdit(this), "DBMemo1"));
    DBGrid2 = static_cast<QTableView*>(escondido(new QTableView(this), "DBGrid2"));
    DataSource2 = new QObject(this);
    DataSource2->setObjectName(QStringLiteral("DataSource2"));

    campos.layout->addWidget(stgValida);
    // Room for a file name some folders deep, and a caption read whole on
    // the title bar; the window keeps that size (single border).
    fnArqComunicado->setMinimumWidth(400);
    campos.layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnCria, &QPushButton::clicked, this, [this] { btnCriaClick(); });
    connect(btnCancela, &QPushButton::clicked, this, [this] { btnCancelaClick(); });
    fnArqComunicado->OnChange = [this](QObject*) { fnArqComunicadoChange(); };

    // The handlers are set before DoCreate, the last step of construction.
    OnCreate = [this] { FormCreate(); };
    OnActivate = [this] { FormActivate(); };
    OnClose = [this](TCloseAction& action) { FormClose(action); };
    OnDestroy = [this] { FormDestroy(); };
    DoCreate();
}

TfrmImportaReajuste::~TfrmImportaReajuste()
{
    DoDestroy();
}

QString TfrmImportaReajuste::NomeArquivo() const
{
    return fnArqComunicado->text();
}

void TfrmImportaReajuste::SetOperadoraAtiva(const QString& codigo, const QString& cnpj)
{
    codigoOperadora_ = codigo;
    cnpjOperadora_ = cnpj;
    // The reader exists only after FormCreate and only with dmKWS; the values are kept so
    // FormCreate can pass them on.
    if (leitor_)
        leitor_->SetOperadoraAtiva(codigo, cnpj);
}

TDateTime TfrmImportaReajuste::DataComunicadoArquivo() const
{
    return leitor_ ? leitor_->DataComunicado() : 0;
}

// ---- events ----------------------------------------------------------------------

void TfrmImportaReajuste::FormCreate()
{
    VersaoComunicado = Utilitarios::VersaoAplicativo();
    // Without dmKWS the staging module gets no connection.
    dtmImportaReajuste = new TdtmImportaReajuste(dmKWS ? dmKWS->adoconKWS : nullptr, this);
    dtmImportaReajuste->PreparaImportacao();
    // Freshly prepared, so the first click does not prepare it again.
    stagingPreparado_ = true;

    stgValida->SetColCount(4);
    stgValida->SetRowCount(2);
    stgValida->SetFixedCols(1);
    stgValida->SetFixedRows(1);
    stgValida->SetOptions(stgValida->Options() | goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine |
                          goRangeSelect);
    const int larguras[] = {10, 215, 130, 406};
    for (int c = 0; c < 4; ++c)
        stgValida->SetColWidths(c, larguras[c]);
    stgValida->SetCells(1, 0, Txt("Plano"));
    stgValida->SetCells(2, 0, Txt("Contrato"));
    stgValida->SetCells(3, 0, Txt("Erro"));

    if (dmKWS) {
        leitor_ = std::make_unique<TLeitorReajuste>(*dmKWS, *dtmImportaReajuste);
        leitor_->SetOperadoraAtiva(codigoOperadora_, cnpjOperadora_);
    }
}

void TfrmImportaReajuste::FormActivate()
{
    IniciaPastaImportacao(*fnArqComunicado);
}

void TfrmImportaReajuste::FormClose(TCloseAction& /*action*/)
{
    // Nothing to clean when creation did not make the staging module.
    if (!dtmImportaReajuste)
        return;
    TClientDataSet* cds = dtmImportaReajuste->cdsImportacao;
    if (cds->Active()) {
        cds->EmptyDataSet();
        cds->Close();
    }
    const QString arquivo = dtmImportaReajuste->ArquivoImportacao();
    // The staging file is deleted once its dataset is emptied and closed.
    if (!arquivo.isEmpty() && QFile::exists(arquivo))
        QFile::remove(arquivo);
}

void TfrmImportaReajuste::FormDestroy()
{
    // The reader goes first, since it was built on a reference to dtmImportaReajuste.
    leitor_.reset();
    delete dtmImportaReajuste;
    dtmImportaReajuste = nullptr;
    // A large file took the import a multiple of its size; the allocator
    // would keep that heap for the rest of the run.
    ReturnFreedMemory();
}

void TfrmImportaReajuste::fnArqComunicadoChange()
{
    ArquivoImportacaoMudou(*fnArqComunicado, *btnCria);
}

void TfrmImportaReajuste::btnCancelaClick()
{
    Close();
}

void TfrmImportaReajuste::btnCriaClick()
{
    // Back to the header plus one empty row, and the count reset, so MostraErros starts again at
    // row 1.
    stgValida->ClearRows(1, stgValida->RowCount() - 1);
    stgValida->SetRowCount(2);
    errosMostrados_ = 0;
    if (dtmImportaReajuste->cdsImportacao->Active())
        dtmImportaReajuste->cdsImportacao->EmptyDataSet();
    if (leitor_)
        leitor_->Limpa();
    // Staging datasets that no import has used since they were prepared (at
    // the window's creation, or by a click that stopped before reading) are
    // as a new preparation would leave them; preparing them writes and syncs
    // the staging file.
    if (!stagingPreparado_)
        dtmImportaReajuste->PreparaImportacao();
    // Early returns below leave this set, so a click that never reads does not make the next one
    // prepare again.
    stagingPreparado_ = true;

    const QString nome = NomeArquivo();
    if (nome.isEmpty()) {
        MessageDlg(Txt("Informe o nome do arquivo de comunicado!"), mtInformation, {mbOK});
        return;
    }
    if (!QFileInfo(nome).isFile()) {
        MessageDlg(Txt("Arquivo não preenchido!"), mtInformation, {mbOK});
        return;
    }
    if (MessageDlg(Txt("Confirma a importação do arquivo ") + nome + Txt(" ?"), mtConfirmation, {mbYes, mbNo}) !=
        mrYes)
        return;
    // Without the program's data module the click does nothing more after confirmation.
    if (!leitor_)
        return;

    TLeitorReajuste::TResultado resultado;
    // Marked used before reading, so the next click prepares again whatever the result.
    stagingPreparado_ = false;
    {
        BusyCursorGuard ampulheta;
        resultado = leitor_->Importa(nome);
    }
    // Returns the memory the reader freed once the import ends, before any message is shown.
    ReturnFreedMemory();
    switch (resultado) {
    case TLeitorReajuste::TResultado::Ilegivel:
        MessageDlg(Txt("Não foi possível ler o arquivo ") + nome + Txt(": ") + leitor_->Motivo() + Txt("."), mtError,
                   {mbOK});
        return;
    case TLeitorReajuste::TResultado::SemInformacoes:
        // The window stays open for another file.
        MessageDlg(Txt("Foram encontrados erros na importação!"), mtError, {mbOK});
        MostraErros();
        ImprimeLista(Txt("Erros na importação de arquivo"));
        return;
    // Gravado, ErrosGravacao and any other result end the window through Finaliza.
    default:
        Finaliza(resultado);
    }
}

// ---- the reader's steps -------------------------------------------------------------

void TfrmImportaReajuste::LeArquivo()
{
    if (leitor_)
        leitor_->LeArquivo();
}

void TfrmImportaReajuste::ValidaArquivo()
{
    if (leitor_)
        leitor_->ValidaArquivo();
    // Each step refreshes the grid with the rows it added.
    MostraErros();
}

bool TfrmImportaReajuste::ValidaLinha(const QString& tipo)
{
    // False when there is no reader, as with the other checks.
    const bool r = leitor_ && leitor_->ValidaLinha(tipo);
    MostraErros();
    return r;
}

bool TfrmImportaReajuste::ValidaItensCobertura(int id)
{
    const bool r = leitor_ && leitor_->ValidaItensCobertura(id);
    MostraErros();
    return r;
}

bool TfrmImportaReajuste::ProcuraCodigoItem(const QStringList& lista, const QString& codigo, int& indice) const
{
    if (!leitor_) {
        indice = -1;
        return false;
    }
    return leitor_->ProcuraCodigoItem(lista, codigo, indice);
}

void TfrmImportaReajuste::IncluiErro(const QString& mensagem, bool comLinha)
{
    if (!leitor_)
        return;
    leitor_->IncluiErro(mensagem, comLinha);
    MostraErros();
}

bool TfrmImportaReajuste::ValidaUF(const QString& uf)
{
    return leitor_ && leitor_->ValidaUF(uf);
}

bool TfrmImportaReajuste::ValidaMotivoReajuste(int codigo)
{
    return leitor_ && leitor_->ValidaMotivoReajuste(codigo);
}

// ---- the error rows ---------------------------------------------------------------------

void TfrmImportaReajuste::MostraErros()
{
    if (!leitor_)
        return;
    const TErrosImportacao& erros = leitor_->Erros();
    // 30 rows with 10 shown gives 20 new ones; 1500 rows with 1000 shown gives 0, since the grid
    // stops at kMaxLinhasGrade.
    const qsizetype novas = std::min<qsizetype>(erros.Count(), kMaxLinhasGrade) - errosMostrados_;
    if (novas <= 0)
        return;
    // The rows go after the last one written; the grid grows once.
    int linha = stgValida->RowCount() - 1;
    // The blank row left by the reset is reused; otherwise writing starts after the last filled
    // row.
    if (!stgValida->Cells(3, linha).isEmpty())
        ++linha;
    // RowCount 2 with row 1 blank and 20 new rows: linha 1, so RowCount becomes 21, the header
    // plus 20.
    stgValida->SetRowCount(linha + int(novas));
    TErrosImportacao::Cursor cursor(erros);
    QString texto;
    // The cursor decodes from the first row every time, because line numbers are relative to
    // earlier rows; rows already shown are skipped.
    while (cursor.Lidas() < errosMostrados_ + novas && cursor.Proximo(texto))
        if (cursor.Lidas() > errosMostrados_)
            stgValida->SetCells(3, linha++, texto);
    errosMostrados_ += novas;
}

void TfrmImportaReajuste::MontaRelatorioErros(TfrmRelValidaReajuste& relatorio, const QString& titulo,
                                              const QString& rotuloData) const
{
    relatorio.SetModo(TfrmRelValidaReajuste::ModoImportacao);
    // With a reader the report reads every row from its compact rows; the grid's capped copy is
    // only a fallback.
    if (leitor_)
        relatorio.SetLinhas(std::make_unique<TLinhasErrosImportacao>(leitor_->Erros()));
    else
        relatorio.SetGrade(stgValida);
    relatorio.SetErrosImportacao(true);
    relatorio.QRLabel2->SetCaption(titulo);
    relatorio.QRLabel4->SetCaption(Txt("Arquivo:"));
    relatorio.SetNomeArquivo(NomeArquivo());
    relatorio.QRLabel10->SetCaption(rotuloData);
    relatorio.QRLabel11->SetCaption(QString());
}

void TfrmImportaReajuste::ImprimeLista(const QString& titulo)
{
    const TDateTime data = DataComunicadoArquivo();
    // An empty date label when the header gave no date.
    const QString rotuloData = data > 0 ? FormatDateTime(QStringLiteral("dd/mm/yyyy"), data) : QString();
    // Stays set after printing until Finaliza clears it at its start.
    imprimindoErros_ = true;
    // A caller-supplied printer replaces the default preview.
    if (ImprimeErros) {
        ImprimeErros(*this, titulo, rotuloData);
        return;
    }
    TfrmRelValidaReajuste relatorio;
    MontaRelatorioErros(relatorio, titulo, rotuloData);
    relatorio.Preview();
}

void TfrmImportaReajuste::Finaliza(TLeitorReajuste::TResultado resultado)
{
    imprimindoErros_ = false;
    TdmKWS* dm = dmKWS;
    const bool errosGravacao = resultado == TLeitorReajuste::TResultado::ErrosGravacao;
    if (resultado != TLeitorReajuste::TResultado::Gravado) {
        MessageDlg(errosGravacao ? Txt("Foram encontrados erros na gravação dos dados!")
                                 : Txt("Foram encontrados erros na importação!"),
                   mtError, {mbOK});
        // The grid holds each row as text: it is filled from the reader's
        // compact rows only now, and only its first rows.
        MostraErros();
        // A recording failure and an import failure get different titles on the printed list.
        ImprimeLista(errosGravacao ? Txt("Erros na Gravação dos arquivos") : Txt("Erros na importação do arquivo"));
    } else {
        MessageDlg(Txt("Importação concluída!"), mtInformation, {mbOK});
    }
    if (dm) {
        // These read whole tables: left closed, whoever needs them next reads
        // them as they are now, and the rows of a large communication are not
        // held for the rest of the run.
        for (TQuery* q : {dm->qryReajusteIncl, dm->qryReajusteDespesaIncl, dm->qryPlanoIncl})
            q->Close();
        // The rows were written past these datasets: whatever they hold is old.
        for (TClientDataSet* c : {dm->cdsPlanoInc, dm->cdsReajusteIncl, dm->cdsReajusteDespesaIncl})
            if (c->Active()) {
                // Pending changes are dropped and the dataset reopened, so it shows what was
                // written.
                c->CancelUpdates();
                c->Close();
                c->Open();
            }
        dm->AtualizaTabelaOperadora();
        QString codigo = codigoOperadora_;
        if (dm->tblOper->Active() && !dm->tblOper->IsEmpty())
            codigo = dm->tblOper->FieldByName(QStringLiteral("NR_REGS_OPER")).AsString();
        dm->ObtemUltimaVigencia(Trim(codigo));
    }
    // Unlike the SemInformacoes path, the window closes whatever the result.
    Close();
}
