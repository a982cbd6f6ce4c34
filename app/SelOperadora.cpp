/*
 * Fills a combo box from the data module's operator table, showing each company name with the
 * operator code as its item data, and keeps that table's current row in step with the user's
 * choice. On creation it refreshes the table, shows the operator of the current row and hands that
 * row's code and CNPJ to the callback. The include and change buttons open the operator window and
 * then read the list again. The confirm button sets mrOk, which ExecutaSelOperadora returns from
 * the modal run.
 */
#include "app/SelOperadora.h"

#include "app/NovaOperadora.h"
#include "app/udmKWS.h"
#include "platform/db/Table.h"
#include "platform/ui/Application.h"
#include "platform/ui/BorderIcons.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

// Operator table columns: the code is each entry's key, the company name its text, and the CNPJ
// goes only to the callback.
const QString kCodigo = QStringLiteral("NR_REGS_OPER");
const QString kRazao = QStringLiteral("NM_RAZAO_SOCIAL");
const QString kCNPJ = QStringLiteral("CD_CNPJ_OPER");

} // namespace

TfrmSelOperadora::TfrmSelOperadora(QWidget* parent, CopiaOperadora copiaOperadora)
    : TForm(parent), copiaOperadora_(std::move(copiaOperadora))
{
    setObjectName(QStringLiteral("frmSelOperadora"));
    SetCaption(QStringLiteral("Selecionar Operadora"));
    // Dialog border and no border icons: no cancel, the window closes on its button.
    setWindowFlags(FlagsBordaDialogo({}));
    setFixedSize(440, 96);
    SetPosition(poScreenCenter);

    auto* rotulo = new QLabel(QStringLiteral("Operadora:"), this);
    rotulo->setGeometry(12, 8, 300, 16);

    dblOperadora = new QComboBox(this);
    dblOperadora->setObjectName(QStringLiteral("dblOperadora"));
    dblOperadora->setEditable(false);
    dblOperadora->setToolTip(QStringLiteral("Razão Social da Operadora"));
    dblOperadora->setGeometry(12, 26, 416, 22);
    rotulo->setBuddy(dblOperadora);

    // Buttons share one row of 100x25; with auto-default off, a focused button does not become the
    // default one.
    auto botao = [this](const char* nome, const QString& texto, const QString& dica, int x) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setToolTip(dica);
        b->setGeometry(x, 60, 100, 25);
        b->setAutoDefault(false);
        return b;
    };
    btnAdicionaOper = botao("btnAdicionaOper", QStringLiteral("Incluir"), QStringLiteral("Incluir nova Operadora"), 12);
    btnEditaOper = botao("btnEditaOper", QStringLiteral("Alterar"),
                         QStringLiteral("Alterar identificação da Operadora"), 116);
    btnCria = botao("btnCria", QStringLiteral("Confirmar"), QStringLiteral("Confirmar"), 328);

    connect(btnCria, &QPushButton::clicked, this, [this] { Guarded([this] { btnCriaClick(btnCria); }); });
    connect(btnAdicionaOper, &QPushButton::clicked, this,
            [this] { Guarded([this] { btnAdicionaOperClick(btnAdicionaOper); }); });
    connect(btnEditaOper, &QPushButton::clicked, this,
            [this] { Guarded([this] { btnEditaOperClick(btnEditaOper); }); });
    connect(dblOperadora, &QComboBox::activated, this,
            [this] { Guarded([this] { dblOperadoraClick(dblOperadora); }); });

    // FormCreate is bound as OnCreate before DoCreate is called, so the handler is in place when
    // creation is signalled.
    OnCreate = [this] { FormCreate(this); };
    SetActiveControl(dblOperadora);
    DoCreate();
}

TfrmSelOperadora::~TfrmSelOperadora()
{
    DoDestroy();
}

QString TfrmSelOperadora::CodigoAtual() const
{
    // Empty when there is no data module or the table is closed or empty; otherwise the code of
    // the table's current row.
    const TTable* tabela = dmKWS ? dmKWS->tblOper : nullptr;
    if (!tabela || !tabela->Active() || tabela->IsEmpty())
        return QString();
    return tabela->FieldByName(kCodigo).AsString();
}

void TfrmSelOperadora::CarregaLista()
{
    // Keeps the combo's signals quiet while it is cleared and refilled.
    const QSignalBlocker bloqueio(dblOperadora);
    dblOperadora->clear();
    TTable* tabela = dmKWS ? dmKWS->tblOper : nullptr;
    if (!tabela || !tabela->Active() || tabela->IsEmpty())
        return;
    // The list walks the operator table itself: the row that was current is
    // put back afterwards.
    const int atual = tabela->RecNo();
    // On an exception the row is put back and controls enabled before rethrowing, so the table is
    // not left with its controls disabled.
    tabela->DisableControls();
    try {
        for (tabela->First(); !tabela->Eof(); tabela->Next())
            dblOperadora->addItem(tabela->FieldByName(kRazao).AsString(), tabela->FieldByName(kCodigo).AsString());
        tabela->SetRecNo(atual);
    } catch (...) {
        tabela->SetRecNo(atual);
        tabela->EnableControls();
        throw;
    }
    tabela->EnableControls();
}

QString TfrmSelOperadora::KeyValue() const
{
    // Index -1 means no entry is shown.
    return dblOperadora->currentIndex() < 0 ? QString() : dblOperadora->currentData().toString();
}

void TfrmSelOperadora::SetKeyValue(const QString& codigo)
{
    CarregaLista();
    const QSignalBlocker bloqueio(dblOperadora);
    // findData gives -1 for a code not in the list, so an unknown code shows nothing, just as an
    // empty one does.
    dblOperadora->setCurrentIndex(codigo.isEmpty() ? -1 : dblOperadora->findData(codigo));
}

void TfrmSelOperadora::FormCreate(QObject*)
{
    if (dmKWS)
        dmKWS->AtualizaTabelaOperadora();
    SetKeyValue(CodigoAtual());
    if (copiaOperadora_) {
        const TTable* tabela = dmKWS ? dmKWS->tblOper : nullptr;
        const bool tem = tabela && tabela->Active() && !tabela->IsEmpty();
        copiaOperadora_(tem ? tabela->FieldByName(kCodigo).AsString() : QString(),
                        tem ? tabela->FieldByName(kCNPJ).AsString() : QString());
    }
}

void TfrmSelOperadora::dblOperadoraClick(QObject*)
{
    const QString codigo = KeyValue();
    // Moving the table's current row is what makes the choice: CodigoAtual and the caller read the
    // operator from that row.
    if (!codigo.isEmpty() && dmKWS && dmKWS->tblOper->Active())
        dmKWS->tblOper->Locate(kCodigo, codigo);
}

void TfrmSelOperadora::btnCriaClick(QObject*)
{
    SetModalResult(mrOk);
}

void TfrmSelOperadora::btnAdicionaOperClick(QObject*)
{
    // The entry shown afterwards is the table's current row, whatever row the operator window
    // leaves current.
    ExecutaNovaOperadora(this, false);
    SetKeyValue(CodigoAtual());
}

void TfrmSelOperadora::btnEditaOperClick(QObject*)
{
    ExecutaNovaOperadora(this, true);
    SetKeyValue(CodigoAtual());
}

int ExecutaSelOperadora(QWidget* parent, TfrmSelOperadora::CopiaOperadora copiaOperadora)
{
    TfrmSelOperadora frm(parent, std::move(copiaOperadora));
    // Only the confirm button sets a result here (mrOk).
    return frm.ShowModal();
}
