/*
 * Window that edits the TX_OBSERVACAO field of the current row of the data module's item set. The
 * constructor binds a data source to that set, loads the field's text into a plain-text editor and
 * hooks FormCreate to OnCreate before DoCreate runs. Each later text change goes back into the
 * row, putting it into edit state if it is browsing, cut to the field's size once that size is
 * known. Confirmar only closes the window with mrOk.
 */
#include "entry/EditaObservacao.h"

#include "app/udmKWS.h"
#include "platform/ui/Application.h"

#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

TfrmEditaObservacao::TfrmEditaObservacao(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("frmEditaObservacao"));
    SetCaption(QStringLiteral("Observação"));
    SetPosition(poScreenCenter);
    resize(420, 220);

    dsItemDespReaj = new TDataSource(this);
    dsItemDespReaj->setObjectName(QStringLiteral("dsItemDespReaj"));
    if (dmKWS)
        dsItemDespReaj->SetDataSet(dmKWS->cdsItemDespReaj);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    TX_OBSERVACAO = new QTextEdit(this);
    TX_OBSERVACAO->setObjectName(QStringLiteral("TX_OBSERVACAO"));
    TX_OBSERVACAO->setAcceptRichText(false);
    layout->addWidget(TX_OBSERVACAO, 1);

    pnlBotoes = new QWidget(this);
    pnlBotoes->setObjectName(QStringLiteral("pnlBotoes"));
    auto* botoes = new QHBoxLayout(pnlBotoes);
    botoes->addStretch(1);
    btnConfirma = new QPushButton(QStringLiteral("&Confirmar"), pnlBotoes);
    btnConfirma->setObjectName(QStringLiteral("btnConfirma"));
    btnConfirma->setToolTip(QStringLiteral("Confirma"));
    btnConfirma->setAutoDefault(false);
    botoes->addWidget(btnConfirma);
    layout->addWidget(pnlBotoes);

    connect(btnConfirma, &QPushButton::clicked, this, [this] { Guarded([this] { btnConfirmaClick(btnConfirma); }); });
    connect(TX_OBSERVACAO, &QTextEdit::textChanged, this, [this] { Guarded([this] { TextoAlterado(); }); });

    OnCreate = [this] { FormCreate(); };
    CarregaTexto();
    SetActiveControl(TX_OBSERVACAO);
    DoCreate();
}

TfrmEditaObservacao::~TfrmEditaObservacao()
{
    DoDestroy();
}

void TfrmEditaObservacao::FormCreate()
{
    TDataSet* ds = dsItemDespReaj->DataSet();
    // The field's size becomes the limit; with no set or no such field maxLength_ stays 0.
    if (TField* f = ds ? ds->FindField(QStringLiteral("TX_OBSERVACAO")) : nullptr)
        SetMaxLength(f->Size());
}

void TfrmEditaObservacao::CarregaTexto()
{
    TDataSet* ds = dsItemDespReaj->DataSet();
    TField* f = ds && ds->Active() ? ds->FindField(QStringLiteral("TX_OBSERVACAO")) : nullptr;
    // Raised while loading so the textChanged handler writes nothing back into the row.
    carregando_ = true;
    TX_OBSERVACAO->setPlainText(f ? f->AsString() : QString());
    carregando_ = false;
}

void TfrmEditaObservacao::TextoAlterado()
{
    if (carregando_)
        return;
    QString texto = TX_OBSERVACAO->toPlainText();
    // A limit of 0 means no limit. Example: limit 200 and 250 characters pasted keep the first
    // 200, cursor at the end.
    if (maxLength_ > 0 && texto.size() > maxLength_) {
        // Text beyond the field's size is refused where it is typed.
        texto.truncate(maxLength_);
        carregando_ = true;
        TX_OBSERVACAO->setPlainText(texto);
        TX_OBSERVACAO->moveCursor(QTextCursor::End);
        carregando_ = false;
    }
    TDataSet* ds = dsItemDespReaj->DataSet();
    // Without an open, non-empty set the text stays only in the editor.
    if (!ds || !ds->Active() || ds->IsEmpty())
        return;
    // Only a browsing row is switched to edit; a row already in edit or insert is written
    // directly.
    if (ds->State() == TDataSetState::dsBrowse)
        ds->Edit();
    ds->FieldByName(QStringLiteral("TX_OBSERVACAO")).SetAsString(texto);
}

void TfrmEditaObservacao::btnConfirmaClick(QObject*)
{
    SetModalResult(mrOk);
}
