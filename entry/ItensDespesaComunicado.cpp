/*
 * Builds a view of a communication's franchise items on the shared item form. It adds value,
 * percentage and note columns to gdItem, disables the grid, hides the confirm button and adds an
 * explanatory label. It also supplies the item rules used here: which cells are closed, how an
 * item's values are zeroed, and the colouring that greys those cells. ValidaExameTerapia scans
 * cdsItemDespReaj and refuses a consolidated exam or therapy item filled together with its group
 * items.
 */
#include "entry/ItensDespesaComunicado.h"

#include "app/udmKWS.h"
#include "platform/ui/Application.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace itens_despesa;

namespace {

const QString kValor = QStringLiteral("VL_FRANQUIA_ITEM");
const QString kPerc = QStringLiteral("PC_FRANQUIA_ITEM");

// Something given on the current item row.
bool Informado(TDataSet& ds)
{
    // A row counts as given when either its value or its percentage is non-zero; a row with 0 and
    // 0 is skipped by the validation.
    return ds.FieldByName(kValor).AsFloat() != 0 || ds.FieldByName(kPerc).AsFloat() != 0;
}

}  // namespace

TfrmItensDespesaComunicado::TfrmItensDespesaComunicado(QWidget* parent)
    : TfrmItensDespesaComunicadoBase(parent, QStringLiteral("frmItensDespesaComunicado"), QSize(640, 480))
{
    TColumn& valor = gdItem->AddColumn(kValor, QStringLiteral("Valor"));
    valor.TitleAlignment = Qt::AlignHCenter;
    valor.Width = 90;
    TColumn& perc = gdItem->AddColumn(kPerc, QStringLiteral("%"));
    perc.TitleAlignment = Qt::AlignHCenter;
    perc.Width = 70;
    TColumn& obs = gdItem->AddColumn(kObs, QStringLiteral("Observação"));
    obs.ButtonStyle = TColumnButtonStyle::cbsEllipsis;
    obs.Width = 180;
    // Older communications are only looked at.
    gdItem->setEnabled(false);

    Label1 = new QLabel(QStringLiteral("Quando os valores ou percentuais forem iguais para os exames ou terapias do "
                                       "grupo 1 e do grupo 2, informe-os uma única vez no item \"Exames "
                                       "Complementares\" e/ou \"Terapias\", deixando os itens dos grupos em branco."),
                        pnlBotoes);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Textos()->addWidget(Label1);
    // The confirm button is hidden but stays connected, so GravaItens runs only if the button is
    // shown or clicked elsewhere.
    btnConfirma->setVisible(false);

    connect(btnConfirma, &QPushButton::clicked, this, [this] { Guarded([this] { btnConfirmaClick(btnConfirma); }); });
    SetActiveControl(btnCancela);
    Conclui();
}

TfrmItensDespesaComunicado::~TfrmItensDespesaComunicado() = default;

void TfrmItensDespesaComunicado::ZeraValores(TDataSet& itens, int item)
{
    // Header items keep what they hold; any other item gets 0 in both value and percentage.
    if (Cabecalho(item))
        return;
    itens.FieldByName(kValor).SetAsFloat(0);
    itens.FieldByName(kPerc).SetAsFloat(0);
}

bool TfrmItensDespesaComunicado::CelulaFechada(int item, int coluna) const
{
    // Item 5 is closed only in column 2, and header items in columns 1 to 3; item 5 in column 3
    // stays open.
    return (item == 5 && coluna == 2) || (Cabecalho(item) && coluna >= 1 && coluna <= 3);
}

void TfrmItensDespesaComunicado::btnConfirmaClick(QObject*)
{
    GravaItens();
}

bool TfrmItensDespesaComunicado::ValidaExameTerapia()
{
    TClientDataSet* cds = dmKWS->cdsItemDespReaj;
    bool exames = false, gruposExames = false, terapias = false, gruposTerapias = false;
    // The flags record which kinds of item are filled: 3 and 4 are the consolidated exams and
    // therapies, 9 and 10 the exam groups, and 11 and 12 the therapy groups.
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
    // A refusal shows the warning, focuses the grid and moves the item cursor onto the
    // consolidated item. For example, a value on item 3 with a percentage on item 9 sets exames
    // and gruposExames, so the cursor lands on item 3 and the method returns false.
    auto recusa = [&](int consolidado, const QString& texto) {
        MessageDlg(texto, mtWarning, {mbOK});
        gdItem->setFocus();
        cds->Locate(kCodigo, consolidado);
        return false;
    };
    // Exams are checked first, so when both exams and therapies conflict, only the exam refusal is
    // shown.
    if (exames && gruposExames)
        return recusa(3, QStringLiteral("Não  poderá  ser informado o consolidado\r\"Exames Complementares\" "
                                        "juntamente com as informações\rdos grupos 1 e 2 de exames, conforme a\r"
                                        "observação abaixo."));
    if (terapias && gruposTerapias)
        return recusa(4, QStringLiteral("Não  poderá  ser informado o consolidado\r\"Terapias\" juntamente com as "
                                        "informações\rdos grupos 1 e 2 de terapias, conforme a observação abaixo."));
    return true;
}

void TfrmItensDespesaComunicado::gdItemGetCellParams(QObject*, TField* Field, TCellFont& AFont, QColor& Background,
                                                     bool)
{
    // A call without a field leaves the cell's font and background as they came.
    if (!Field)
        return;
    const QColor cinza = TCtlDBGrid::ColorFromTColor(kCinza);
    const QString nome = Field->FieldName();
    const int item = ItemAtual();
    // Item 5's percentage is painted grey on grey, which hides its text in the closed cell.
    if (item == 5 && nome == kPerc) {
        Background = cinza;
        AFont.Color = cinza;
    }
    // On header rows the item name is bold on grey, and the value, percentage and note cells are
    // grey on grey.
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
